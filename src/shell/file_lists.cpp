#include "shell/file_lists.h"

#include <sys/stat.h>

#include "shell/messages.h"

bool file_exists(const std::string& name) {
  struct stat st;
  return !name.empty() && stat(name.c_str(), &st) == 0;
}

std::string file_name_of(Tcl_Obj* word, bool create) {
  const std::string text = Tcl_GetString(word);
  if (file_exists(text)) return text;
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, word, &n, &elems) != TCL_OK || n == 0) return text;
  if (n == 1) return Tcl_GetString(elems[0]) == text ? text : file_name_of(elems[0], create);
  // A file to be made is the whole word; a list led by a name reads the named file.
  return create ? text : file_name_of(elems[0], create);
}

int filenames_of_argument(Tcl_Obj* argument, std::vector<std::string>& files, const char* error) {
  if (file_exists(Tcl_GetString(argument))) {
    files.emplace_back(Tcl_GetString(argument));
    return 1;
  }
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, argument, &n, &elems) != TCL_OK) return -1;
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK || m == 0) {
      // A name that is no list (an unbalanced brace) is still a name when the file exists.
      if (file_exists(Tcl_GetString(elems[i]))) {
        files.emplace_back(Tcl_GetString(elems[i]));
        continue;
      }
      print_error("%s", error);
      return 0;
    }
    files.push_back(file_name_of(elems[i]));
  }
  return 1;
}
