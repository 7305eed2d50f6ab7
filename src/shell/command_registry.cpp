#include "shell/command_registry.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "shell/message_once.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {
std::unordered_map<std::string, TclCommandProc>& bindings() {
  static std::unordered_map<std::string, TclCommandProc> table;
  return table;
}
}  // namespace

CommandRegistrar::CommandRegistrar(std::initializer_list<CommandBinding> list) {
  for (const auto& b : list) bindings()[b.name] = b.proc;
}

CommandRegistrar::CommandRegistrar(const std::vector<CommandBinding>& list) {
  for (const auto& b : list) bindings()[b.name] = b.proc;
}

TclCommandProc find_command_handler(const std::string& name) {
  auto it = bindings().find(name);
  return it == bindings().end() ? nullptr : it->second;
}

const std::vector<std::string>& all_command_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v = {
#include "shell/command_names.inc"
    };
    // Bound commands that are missing from the list still get registered.
    std::unordered_set<std::string> seen(v.begin(), v.end());
    std::vector<std::string> extra;
    for (const auto& b : bindings())
      if (!seen.count(b.first)) extra.push_back(b.first);
    std::sort(extra.begin(), extra.end());
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  }();
  return names;
}

int command_not_available(ClientData, Tcl_Interp*, int, Tcl_Obj* const objv[]) {
  print_error("ERROR: Command %s is not available yet.\n", Tcl_GetString(objv[0]));
  return TCL_ERROR;
}

// Every bound handler runs through here (its binding as client data): a word that the switch
// scanner refused ends the command with its message already printed.
static int run_handler(ClientData binding, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  struct command_messages {
    command_messages() { begin_command_messages(); }
    ~command_messages() { end_command_messages(); }
  } scope;
  try {
    return (*static_cast<TclCommandProc*>(binding))(nullptr, interp, objc, objv);
  } catch (const unknown_switch&) {
    return TCL_ERROR;
  }
}

void tclregistercommands(Tcl_Interp* interp) {
  for (const auto& name : all_command_names()) {
    // Bindings are made once, before main(): the map's entries stay where they are.
    auto it = bindings().find(name);
    if (it == bindings().end())
      Tcl_CreateObjCommand(interp, name.c_str(), command_not_available, nullptr, nullptr);
    else
      Tcl_CreateObjCommand(interp, name.c_str(), run_handler, &it->second, nullptr);
  }
}
