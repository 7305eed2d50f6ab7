// File names given as a Tcl list whose elements are lists led by the name.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

// The first word of each of the n elements, appended to `files`. False after `error` when an
// element is no list or an empty one.
bool filenames_of_list(Tcl_Obj* const* elems, int n, std::vector<std::string>& files,
                       const char* error = "ERROR: Could not determine filename from TCL List.\n");
