// Commands that list successors and predecessors of components and gatepins, and the
// design check.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/connectivity/successors.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// Direction switches of the listings: -1 when absent.
struct DirectionSwitches {
  int predecessors = 0;  // positions (0 = absent)
  int successors = 0;
  int allios = 0;
};

DirectionSwitches scan_switches(const CommandArgs& args) {
  return DirectionSwitches{args.find("-predecessors"), args.find("-successors"), args.find("-allios")};
}

// ---- whole-design listings ---------------------------------------------------------------

// The directions a whole-design listing runs: predecessors then successors without a switch.
std::vector<int> directions_of(const DirectionSwitches& s) {
  if (s.predecessors) return {0};
  if (s.successors) return {1};
  return {0, 1};
}

// "?-predecessors | -successors?": at most one word, and it must be one of the two.
bool two_switch_words(const CommandArgs& args, DirectionSwitches& s) {
  if (!args.count_between(1, 2)) return false;
  if (!check_design_loaded()) return false;
  s = scan_switches(args);
  if (args.count() == 2 && !s.predecessors && !s.successors) return args.usage();
  return true;
}

// "?-allios? ?-predecessors | -successors?": any order, other words beside a switch ignored.
bool allios_words(const CommandArgs& args, DirectionSwitches& s) {
  if (!args.count_between(1, 3)) return false;
  if (!check_design_loaded()) return false;
  s = scan_switches(args);
  if (s.predecessors && s.successors) return args.usage();
  if (args.count() > 1 && !s.predecessors && !s.successors && !s.allios) return args.usage();
  if (s.allios) printf("(All Top-Level I/Os Enabled.)\n");
  return true;
}

enum class ComponentListing { Plain, Pins, All };

int components_connections(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], ComponentListing kind, bool twin) {
  const bool all = kind == ComponentListing::All;
  CommandArgs args(interp, objc, objv, all ? "?-allios? ?-predecessors | -successors?" : "?-predecessors | -successors?");
  DirectionSwitches s;
  if (!(all ? allios_words(args, s) : two_switch_words(args, s))) return TCL_ERROR;
  const int step = currentflowstep;
  const int allios = s.allios ? 1 : 0;
  VisitMarks marks;  // the command's own marks for the twins
  int flag = 0;
  for (int direction : directions_of(s)) {
    switch (kind) {
      case ComponentListing::Plain:
        if (twin)
          dump_component_connected_successors_or_predecessors_MT(direction, 0, 0, step, marks, flag);
        else
          dump_component_connected_successors_or_predecessors(direction, 0, 0, step);
        break;
      case ComponentListing::Pins:
        if (twin)
          dump_component_connected_successors_or_predecessors_pins_MT(direction, 0, 0, step, marks, flag);
        else
          dump_component_connected_successors_or_predecessors_pins(direction, 0, 0, step);
        break;
      case ComponentListing::All:
        if (twin)
          dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(direction, 0, 0, allios,
                                                                                           step, marks, flag);
        else
          dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins(direction, 0, 0, allios,
                                                                                        step);
        break;
    }
  }
  return TCL_OK;
}

int list_components_connections_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::Plain, false);
}
int list_components_connections_MT_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::Plain, true);
}
int list_components_connections_pins_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::Pins, false);
}
int list_components_connections_pins_MT_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::Pins, true);
}
int list_components_connections_pins_all_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::All, false);
}
int list_components_connections_pins_all_MT_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return components_connections(i, c, v, ComponentListing::All, true);
}

int gatepins_connections(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool twin) {
  CommandArgs args(interp, objc, objv, "?-allios? ?-predecessors | -successors?");
  DirectionSwitches s;
  if (!allios_words(args, s)) return TCL_ERROR;
  VisitMarks marks;
  int flag = 0;
  for (int direction : directions_of(s)) {
    if (twin)
      dump_gatepin_connected_successors_or_predecessors_MT(direction, s.allios ? 1 : 0, currentflowstep, marks, flag);
    else
      dump_gatepin_connected_successors_or_predecessors(direction, s.allios ? 1 : 0, currentflowstep);
  }
  return TCL_OK;
}

int list_gatepins_connections_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return gatepins_connections(i, c, v, false);
}
int list_gatepins_connections_MT_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return gatepins_connections(i, c, v, true);
}

// ---- single-object listings ----------------------------------------------------------------

// Word rules: switches first, the name last (or, with `afterswitch`, right after the
// direction switch); no name that looks like a switch.
bool single_object_words(const CommandArgs& args, int maxwords, bool afterswitch, DirectionSwitches& s,
                         std::string& name) {
  if (!args.count_between(2, maxwords)) return false;
  if (!check_design_loaded()) return false;
  s = scan_switches(args);
  if (s.predecessors && s.successors) return args.usage();
  const int dirpos = s.predecessors ? s.predecessors : s.successors;
  if (dirpos && dirpos + 1 >= args.count()) return args.usage();
  const int namepos = afterswitch ? (dirpos ? dirpos + 1 : 1) : args.count() - 1;
  name = args.word(namepos);
  if (name.empty() || name[0] == '-') return args.usage();
  return true;
}

bool find_named(const char* what, const std::string& name, hashref& out, int step) {
  const bool isgatepin = what[0] == 'G';
  bool found = false;
  if (isgatepin) {
    // A key, or the name through the hierarchy that the other commands take.
    const auto& t = design[step].gatepins;
    found = t.built() && t.bucketcount() > 0 && get_gatepinhash_indices(name.c_str(), out, step) == 1;
  } else {
    const auto& t = design[step].components;
    found = t.built() && t.bucketcount() > 0 && t.find(name, out);
  }
  if (!found) print_error("ERROR: Specified %s %s, does not exist!\n", what, name.c_str());
  return found;
}

void print_or_empty(const hashref_list& entries, const std::vector<int>* pins, const char* empty, int step) {
  if (entries.empty())
    printf("%s\n", empty);
  else
    print_reach_entries(entries, pins, step);
}

int component_connections(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], ComponentListing kind) {
  const bool all = kind == ComponentListing::All;
  CommandArgs args(interp, objc, objv,
                   all ? "?-allios? ?-predecessors | -successors? <componentname>"
                       : "?-predecessors | -successors? <componentname>");
  DirectionSwitches s;
  std::string name;
  if (!single_object_words(args, all ? 4 : 3, !all, s, name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref c;
  if (!find_named("Component", name, c, step)) return TCL_ERROR;
  const int direction = s.predecessors ? 0 : 1;
  init_gatepinhashv(step);
  print_divider_line();
  const char* pinstext = kind == ComponentListing::Plain ? "" : " (pins)";
  printf(direction == 0 ? "Component %s Predecessors%s:\n" : "Component %s Successors%s:\n", name.c_str(), pinstext);
  if (all && s.allios) printf("(All Top-Level I/Os Enabled.)\n");
  hashref_list entries;
  std::vector<int> pins;
  switch (kind) {
    case ComponentListing::Plain:
      get_component_connected_successors_or_predecessors(c.bucket, c.slot, direction, 0, 0, entries, step);
      break;
    case ComponentListing::Pins:
      get_component_connected_successors_or_predecessors_pins(c.bucket, c.slot, direction, 0, 0, entries, pins, step);
      break;
    case ComponentListing::All:
      get_component_connected_successors_or_predecessors_topmodulemoduleports_pins(
          c.bucket, c.slot, direction, 0, 0, s.allios ? 1 : 0, entries, pins, step);
      break;
  }
  print_or_empty(entries, kind == ComponentListing::Plain ? nullptr : &pins, "No Connected Components.", step);
  print_divider_line();
  clear_gatepinhashv();
  return TCL_OK;
}

int list_component_connections_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return component_connections(i, c, v, ComponentListing::Plain);
}
int list_component_connections_pins_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return component_connections(i, c, v, ComponentListing::Pins);
}
int list_component_connections_pins_all_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return component_connections(i, c, v, ComponentListing::All);
}

enum class GatepinListing { Walk, WalkTwin, Stored };

int gatepin_connections(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], GatepinListing kind) {
  const bool stored = kind == GatepinListing::Stored;
  CommandArgs args(interp, objc, objv,
                   stored ? "?-predecessors | -successors? <gatepinname>"
                          : "?-allios? ?-predecessors | -successors? <gatepinname>");
  DirectionSwitches s;
  std::string name;
  if (!single_object_words(args, stored ? 3 : 4, false, s, name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!find_named("Gatepin", name, g, step)) return TCL_ERROR;
  const int direction = s.predecessors ? 0 : 1;
  const int allios = !stored && s.allios ? 1 : 0;
  print_divider_line();
  printf(direction == 0 ? "Gatepin %s Predecessors:\n" : "Gatepin %s Successors:\n", name.c_str());
  if (allios) printf("(All Top-Level I/Os Enabled.)\n");
  if (kind == GatepinListing::Stored) {
    init_gatepinhashv(step);
    const gatepinflatconns_record* lists = nullptr;
    if (direction == 0)
      get_gatepin_predecessors(g.bucket, g.slot, lists, step);
    else
      get_gatepin_successors(g.bucket, g.slot, lists, step);
    if (lists)
      print_reach_entries(lists->gatepins.data(), lists->libpins.data(), lists->gatepins.size(), step);
    else
      printf("No Connected Gatepins.\n");
    print_divider_line();
    clear_gatepinhashv();
    return TCL_OK;
  }
  hashref_list entries;
  std::vector<int> pins;
  if (kind == GatepinListing::WalkTwin) {
    VisitMarks marks;
    int flag = 0;
    init_gatepinhashv_MT(step, marks);
    gatepin_reachable_components_topmodulemoduleports_gatepins_MT(g.bucket, g.slot, direction, allios, entries, pins,
                                                                  step, marks, flag);
    clear_gatepinhashv_MT(marks);
  } else {
    init_gatepinhashv(step);
    gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, allios, entries, pins,
                                                               step);
    clear_gatepinhashv();
  }
  print_or_empty(entries, &pins, "No Connected Gatepins.", step);
  print_divider_line();
  return TCL_OK;
}

int list_gatepin_connections_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return gatepin_connections(i, c, v, GatepinListing::Walk);
}
int list_gatepin_connections_MT_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return gatepin_connections(i, c, v, GatepinListing::WalkTwin);
}
int list_stored_gatepin_connections_TCL(ClientData, Tcl_Interp* i, int c, Tcl_Obj* const v[]) {
  return gatepin_connections(i, c, v, GatepinListing::Stored);
}

// ---- top-level pins ----------------------------------------------------------------------

int list_toplevel_pins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const DesignStep& d = design[currentflowstep];
  print_info("INFO: Top-Level Module is %s.\n", d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule).c_str() : "");
  dump_topmodulemoduleportshash(currentflowstep);
  return TCL_OK;
}

// ---- design check ------------------------------------------------------------------------------

int check_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  check_design(currentflowstep);
  print_info("INFO: Check Design Complete.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_components_connections", list_components_connections_TCL},
    {"list_components_connections_MT", list_components_connections_MT_TCL},
    {"list_components_connections_pins", list_components_connections_pins_TCL},
    {"list_components_connections_pins_MT", list_components_connections_pins_MT_TCL},
    {"list_components_connections_pins_all", list_components_connections_pins_all_TCL},
    {"list_components_connections_pins_all_MT", list_components_connections_pins_all_MT_TCL},
    {"list_gatepins_connections", list_gatepins_connections_TCL},
    {"list_gatepins_connections_MT", list_gatepins_connections_MT_TCL},
    {"list_component_connections", list_component_connections_TCL},
    {"list_component_connections_pins", list_component_connections_pins_TCL},
    {"list_component_connections_pins_all", list_component_connections_pins_all_TCL},
    {"list_gatepin_connections", list_gatepin_connections_TCL},
    {"list_gatepin_connections_MT", list_gatepin_connections_MT_TCL},
    {"list_stored_gatepin_connections", list_stored_gatepin_connections_TCL},
    {"list_toplevel_pins", list_toplevel_pins_TCL},
    {"check_design", check_design_TCL},
});

}  // namespace
