#include "shell/file_lists.h"

#include "shell/messages.h"

bool filenames_of_list(Tcl_Obj* const* elems, int n, std::vector<std::string>& files, const char* error) {
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK || m == 0) {
      print_error("%s", error);
      return false;
    }
    files.emplace_back(Tcl_GetString(words[0]));
  }
  return true;
}
