// The multi-threaded Verilog load: a syntax pre-pass that lists the modules with their
// byte offsets (pieces of the file, cut between statements, checked side by side), then the
// module, counting and building passes on several threads, each
// thread parsing whole modules with its own parse tables; a large module (a flat netlist)
// is cut between its statements and its parts read by all the threads together. The
// tables built are those of the single-threaded load, record for record and slot for slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/verilog_parse.h"

// Loads `path` into `step` with at most `threads` threads. 0 when loaded; -1 after its
// messages, with the step emptied.
int load_verilog_netlist_MT(const std::string& path, int step, int threads);

// The syntax pre-pass over a file held in memory, on up to `threads` threads: checks the
// whole file and lists its modules in file order (also in verilogmodulelist and
// verilogmodulewireslist). maxwires is the largest wire estimate + 2. 0, or -1 after its message.
int preprocessVERILOG(std::string_view data, int step, int threads, std::vector<verilog_module_span>& modules,
                      uint64_t& maxwires, uint64_t& modulekeywords);
