// Which top-N timing path the path view and the layout show (set_ui_currentpath, the path
// buttons): kept in the program, so that the command works before the window module is loaded.
#pragma once

#include <cstdint>

// The number of paths of the shown kind (0 longest, 1 shortest delay paths); 0 for other kinds.
uint64_t current_path_family_size(int type);
// Path k of the shown kind into the path display list.
void show_current_path(uint64_t k);
