// Save files of the program's own commands (the multi-level cluster and partition scripts) read
// back as one step: the whole file or nothing of it. The file must be a regular file whose text
// parses as commands to its end before any of it runs, and when a command of it fails, what the
// commands before it changed is put back.
#pragma once

#include <tcl.h>

#include <functional>
#include <string>

// What replay files may change, in the part of one subsystem: a saver copies it for flow step
// `step` and returns what puts the copy back.
using replay_state_saver = std::function<std::function<void()>(int step)>;
// Each subsystem whose state the commands of replay files write registers its saver once (at
// start-up, before any file is read); they are put back in the reverse order.
void add_replay_state(replay_state_saver saver);

// Evaluates the file for flow step `step`. TCL_OK, or TCL_ERROR after its ERROR line with every
// registered part as it was before: a name that is no regular file, an unreadable file, a
// syntax error (named by its line) or a failed command (after the trace of its failure).
int load_replay_file(Tcl_Interp* interp, const std::string& path, int step);
