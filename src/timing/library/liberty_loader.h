// Loading a timing library: corners of Liberty files, each file parsed twice.
#pragma once

#include <string>
#include <vector>

// 1 while a timing library is loaded.
extern int libloaded;
// The files of the loaded (or last attempted) library: one list per corner, in load order.
extern std::vector<std::vector<std::string>> libfilenames;
// Number of library cells used to size the cell table when no LEF data exist.
extern unsigned long librarycompnum_liberty;

// Cell pre-count of one file: every "cell" word between blanks and brackets. 0 when the
// file cannot be read (after its error line).
int count_lib_cells(const char* path);

// Loads the corners into the timing library. On any failure the partial library is
// discarded, the library cell table is as it was before the call, and false is returned.
// Refuses (false, nothing changed but the error line) lists beyond the supported limits.
bool load_liberty_library(const std::vector<std::vector<std::string>>& corners);

// Frees the timing library, its templates and wire loads; libloaded = 0.
void clear_liberty_library_data();
