// get_ports, all_inputs, all_outputs: module ports as a Tcl list of gatepin names, for scripts
// and constraint files.
#include <fnmatch.h>
#include <regex.h>
#include <strings.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "io/design_guards.h"
#include "netlist/design_tables.h"
#include "netlist/flow_step.h"
#include "netlist/netlist_names.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const GET_PORTS_USAGE =
    "<patterns> | -of_objects {<objects_list>} ?-quiet? ?-regexp | -exact? ?-nocase? ?-filter <expression>? "
    "?-hierarchical? ?-inputs | -outputs?";

const char* const GET_PORTS_SWITCHES[] = {"-quiet",      "-regexp",       "-nocase", "-filter", "-exact",
                                          "-of_objects", "-hierarchical", "-inputs", "-outputs"};

struct port_matcher {
  bool exact, regexp, nocase, hierarchical;
  std::string top;  // the top module's hierarchical name

  // Appends the matching candidates of one pattern; false after a regular-expression error.
  bool match(const std::string& pattern, const DesignStep& d, bool inputs, bool outputs, Tcl_Obj* result) const {
    regex_t re;
    if (regexp && regcomp(&re, pattern.c_str(), nocase ? REG_ICASE | REG_NOSUB : REG_NOSUB) != 0) {
      print_error("Regular Expression Compile Error!\n");
      return false;
    }
    std::string glob;
    if (!hierarchical)
      glob = pattern.find(top) != std::string::npos ? "/" + pattern : top + "/" + pattern;
    else
      glob = "*/" + pattern;
    d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>& slot) {
      const ModuleRec& mod = slot.rec;
      if (mod.hierarchyname.empty()) return;
      if (!hierarchical && !(m == d.topmodule)) return;
      for (const ModulePortEntry& port : mod.ports) {
        if (inputs && port.direction != PORT_INPUT) continue;
        if (outputs && port.direction != PORT_OUTPUT) continue;
        std::string portname = port.name;
        replace_busexpansion(portname, 0);
        const std::string candidate = mod.hierarchyname + "/" + portname;
        bool hit;
        if (exact) {
          const std::string& text = hierarchical ? candidate : portname;
          hit = nocase ? strcasecmp(text.c_str(), pattern.c_str()) == 0 : text == pattern;
        } else if (regexp) {
          hit = regexec(&re, candidate.c_str(), 0, nullptr, 0) == 0;
        } else {
          hit = fnmatch(glob.c_str(), candidate.c_str(), FNM_NOESCAPE | (nocase ? FNM_CASEFOLD : 0)) == 0;
        }
        if (hit) Tcl_ListObjAppendElement(nullptr, result, Tcl_NewStringObj(candidate.c_str(), -1));
      }
    });
    if (regexp) regfree(&re);
    return true;
  }
};

int get_ports_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_PORTS_USAGE);
  if (objc < 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string last = args.word(objc - 1);
  for (const char* sw : GET_PORTS_SWITCHES)
    if (last == sw) return args.usage(), TCL_ERROR;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_SetObjResult(interp, result);
  if (args.has("-of_objects")) {
    print_error("ERROR: Parameter -of_objects NOT Supported on Current Version.\n");
    return TCL_OK;
  }
  if (args.has("-exact") && args.has("-regexp")) {
    print_error("ERROR: Parameters -exact and -regex are Mutually Exclusive.\n");
    return TCL_OK;
  }
  const DesignStep& d = design[currentflowstep];
  port_matcher matcher{args.has("-exact"), args.has("-regexp"), args.has("-nocase"), args.has("-hierarchical"), {}};
  if (d.modules.valid(d.topmodule)) matcher.top = d.modules[d.topmodule].hierarchyname;
  const int filter = args.find("-filter");
  for (int i = 1; i < objc; ++i) {
    if (filter > 0 && i == filter + 1) continue;
    bool isswitch = false;
    for (const char* sw : GET_PORTS_SWITCHES) isswitch = isswitch || args.find(sw) == i;
    if (isswitch) continue;
    if (!matcher.match(args.word(i), d, args.has("-inputs"), args.has("-outputs"), result)) {
      Tcl_ResetResult(interp);
      return TCL_ERROR;
    }
  }
  return TCL_OK;
}

// all_inputs / all_outputs: get_ports over every top-level input or output.
int all_ports(Tcl_Interp* interp, const char* direction) {
  Tcl_Obj* words[] = {Tcl_NewStringObj("get_ports", -1), Tcl_NewStringObj(direction, -1), Tcl_NewStringObj("*", -1)};
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  const int status = Tcl_EvalObjv(interp, 3, words, 0);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  const char* text = Tcl_GetStringResult(interp);
  if (*text) printf("%s\n", text);
  return status;
}

int all_inputs_TCL(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) { return all_ports(interp, "-inputs"); }
int all_outputs_TCL(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) { return all_ports(interp, "-outputs"); }

const CommandRegistrar registrar({
    {"get_ports", get_ports_TCL},
    {"all_inputs", all_inputs_TCL},
    {"all_outputs", all_outputs_TCL},
});

}  // namespace
