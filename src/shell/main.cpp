// Process entry point (interim: runs a script with -f; the console comes later).
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/command_registry.h"
#include "shell/messages.h"

Tcl_Interp* tclinterp = nullptr;

int main(int argc, char** argv) {
  const char* script = nullptr;
  bool qamode = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "-f") && i + 1 < argc) script = argv[++i];
    else if (!strcmp(argv[i], "-qamode")) qamode = true;
  }
  Tcl_FindExecutable(argv[0]);
  tclinterp = Tcl_CreateInterp();
  tclregistercommands(tclinterp);
  if (script) {
    int status = Tcl_EvalFile(tclinterp, script);
    const char* result = Tcl_GetStringResult(tclinterp);
    if (*result) printf("%s\n", result);
    if (status != TCL_OK && qamode) {
      print_error("QA MODE ERROR: %s\n", result);
      fflush(stdout);
      exit(13);
    }
  }
  fflush(stdout);
  return 0;
}
