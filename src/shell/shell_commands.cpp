// Shell commands (interim: exit/quit only).
#include <tcl.h>

#include <cstdio>
#include <cstdlib>

#include "shell/command_registry.h"

static int exitcommand(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  printf("Thank you. Bye now.\n");
  fflush(stdout);
  exit(0);
}

static const CommandRegistrar registrar({
    {"exit", exitcommand},
    {"quit", exitcommand},
});
