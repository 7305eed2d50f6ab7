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
//
// Every word a command is given is checked against the switches its usage shows: the handler's
// CommandArgs does it before the handler reads anything. A handler that never reads its words
// gives its usage with the binding instead ({"all_inputs", all_inputs_TCL, ""}: no words at all),
// and the wrapper checks them before the handler runs. A handler that returns without either
// check after a word that looks like a switch gets the refusal after all (TCL_ERROR).
#pragma once

#include <tcl.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "shell/switches.h"

using TclCommandProc = int (*)(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]);

struct CommandBinding {
  const char* name;
  TclCommandProc proc;
  // For a handler that never reads its words: what they may be ("" for none), checked by the
  // wrapper as SwitchCheck::exact before the handler runs. Null when the handler checks its own.
  const char* usage = nullptr;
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

// CommandArgs reports here that the running command's words were checked, and how, before it
// refuses one (refused) or goes on.
void note_words_checked(SwitchCheck check, bool refused);

// What the check of a command's words says, without running the command: the handler stops at
// its first CommandArgs (after the check) and does nothing else; the refusal, if any, is printed
// as usual. For tests that call every command, some of which would end the program, open a
// window or start another program.
enum class words_verdict {
  refused,    // TCL_ERROR before the handler did anything
  accepted,   // the words passed the check
  passed_on,  // the handler takes the words as they are (SwitchCheck::none)
  unchecked,  // the handler ran to its end without checking its words
  unbound     // no handler: the command is not available yet
};
words_verdict check_command_words(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);

// A failing command's Tcl result says why: when its handler returns TCL_ERROR and leaves no result
// of its own, the result becomes the first ERROR line the command printed (ErrorLineCapture).
// A result that a command it ran left behind on failing is not the handler's own: the handler's
// failure then gets its own first line, and its success an empty result.
// Whether the interpreter's result is such a line, already printed: whoever prints results skips it.
bool result_is_printed_error_line(Tcl_Interp* interp);

// The answer of a command whose subsystem is not built yet.
int command_not_available(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
