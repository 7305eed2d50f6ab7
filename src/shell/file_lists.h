// File names given on the command line: one word, or a Tcl list whose elements are lists led by
// the name. A name may hold blanks or characters that mean something to Tcl lists.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

// The file a word names: the word itself when a file of that name exists (a path with blanks
// typed as one word); else, when the word is a list of one element, the name that element gives
// (a braced name, "{my dir/x.lef}"); else, for a file to be read, the name the first element of
// the list gives (a list led by the name), and for a file to be made (`create`), the word.
std::string file_name_of(Tcl_Obj* word, bool create = false);

// The files a list argument names, appended to `files`: the argument itself when it names an
// existing file, else each element by file_name_of. -1 when the argument is no list (the caller
// prints its usage); 0 after `error` when an element is empty; else 1.
int filenames_of_argument(Tcl_Obj* argument, std::vector<std::string>& files,
                          const char* error = "ERROR: Could not determine filename from TCL List.\n");

// Whether a file (of any kind) of that name exists.
bool file_exists(const std::string& name);
