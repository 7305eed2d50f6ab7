// The temporary output directory: where the files made for inspection go (progress curves,
// plots, decks, drawings, backtraces). Every process makes a private folder of its own (mode
// 0700, a unique name under $TMPDIR, else /tmp) and removes it when it ends, so that two runs
// side by side never read or overwrite each other's files and nobody else can plant a link in
// it. A folder the user chooses (set_tempoutputdirectory) is the user's: never removed.
#pragma once

#include <string>

// The folder, with a trailing "/". Makes the private folder on the first call when none was made
// or chosen yet (start-up calls it first); from then on it is only read.
const std::string& temp_output_directory();

// Takes `folder` (a trailing "/" is added) as the temporary output directory from now on. The
// folder must exist already. The private folder itself, given back, is the private folder again.
void choose_temp_output_directory(const std::string& folder);

// The private folder this process made ("" when none), with its trailing "/".
std::string private_temp_folder();

// Removes the private folder and everything in it, when this process made it (a forked child
// leaves its parent's alone) and no chosen folder lies inside it; a file of the folder named
// `keep` (a bare name) stays, and the folder with it.
void remove_private_temp_folder(const char* keep = nullptr);

// Removes `folder` and everything in it, links without following them; an entry of the folder
// named `keep` stays, and the folder with it. Only system calls on fixed buffers: safe in a
// signal handler and after memory ran out.
void remove_folder_tree(const char* folder, const char* keep = nullptr);
