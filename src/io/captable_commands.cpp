// load_captable: a capacitance table into the LEF layers.
#include <tcl.h>

#include <string>

#include "io/captable_reader.h"
#include "shell/command_registry.h"
#include "shell/switches.h"

namespace {

int load_captable_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<filename>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  // The argument is a list whose first word names the file.
  int n = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[1], &n, &words) != TCL_OK || n == 0) return args.usage(), TCL_ERROR;
  return load_captable_file(Tcl_GetString(words[0])) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"load_captable", load_captable_TCL},
    {"read_captable", load_captable_TCL},
});

}  // namespace
