// Command registration. Every command name of the system is listed once in
// command_names.inc (with its aliases); a subsystem binds its handlers with
//
//   static const CommandRegistrar registrar({
//       {"load_lef", load_lef_TCL},
//       {"read_lef", load_lef_TCL},
//   });
//
// in its *_commands.cpp. Names without a binding answer
// "ERROR: Command <name> is not available yet." and a Tcl error.
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <vector>

using TclCommandProc = int (*)(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]);

struct CommandBinding {
  const char* name;
  TclCommandProc proc;
};

class CommandRegistrar {
 public:
  CommandRegistrar(std::initializer_list<CommandBinding> bindings);
  // Bindings made from a table of the subsystem (one handler serving many names).
  explicit CommandRegistrar(const std::vector<CommandBinding>& bindings);
};

// The handler bound to a name, or nullptr.
TclCommandProc find_command_handler(const std::string& name);

// Every registered command name of the system, in registration order (aliases included).
const std::vector<std::string>& all_command_names();

// Registers every command into the interpreter.
void tclregistercommands(Tcl_Interp* interp);

// The answer of a command whose subsystem is not built yet.
int command_not_available(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
