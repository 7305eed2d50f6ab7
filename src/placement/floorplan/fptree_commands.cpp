// The floorplan commands: initialisation, the choice of floorplan modules and build modes, the
// tree's rebuild, report, edits and optimisation, and its replay script.
#include <tcl.h>

#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "io/floorplan_scripts.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer_refresh.h"
#include "placement/floorplan/default_floorplan.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/fptree_connections.h"
#include "placement/floorplan/fptree_optimise.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// A floorplan number: unreadable or not finite, its read error; outside [lo, hi], the usage answer.
bool read_fp_number(const CommandArgs& args, Tcl_Obj* o, double& v, const char* error, double lo, double hi) {
  const number_read r = read_number(o, v, lo, hi);
  if (r == number_read::unreadable) print_error("%s", error);
  if (r == number_read::out_of_range) args.usage();
  return r == number_read::ok;
}

// The die is the core plus twice each offset.
constexpr double LARGEST_LENGTH = DBL_MAX / 4;

int initialise_floorplan_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-corewidth <corewidth> -coreheight <coreheight> | -utilisation <utilisation> -aspectratio "
                   "<aspectratio>\n?-dietocoreoffset {<hoffset> <voffset>}? ?-exactcore?\n");
  if (objc < 5) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (currentvintegrationmode != 0) {
    if (step != 0) {
      print_error("ERROR: Selected Vertical Integration Mode: 2.5D/3D - Floorplan Initialisation must be performed on "
                  "Tier: %d.\n",
                  0);
      return TCL_ERROR;
    }
    if (!design_loaded(step)) {
      print_error("ERROR: No Design Information Loaded For the Tier: %d.\n Please load VERILOG Netlist or DEF!\n", 0);
      return TCL_ERROR;
    }
  } else if (!check_design_loaded()) {
    return TCL_ERROR;
  }
  floorplan_request q;
  const int cw = args.find("-corewidth"), ch = args.find("-coreheight");
  const int ut = args.find("-utilisation"), ar = args.find("-aspectratio");
  if (cw > 0 ? (ch == 0 || ut > 0 || ar > 0) : (ch > 0 || ut == 0 || ar == 0)) return args.usage(), TCL_ERROR;
  q.explicitsize = cw > 0;
  // Sizes and offsets are not negative, and small enough that the die they add up to stays a
  // finite number; a utilisation is a percentage.
  auto value = [&](int at, double& v, const char* error, double hi = LARGEST_LENGTH) {
    if (at + 1 >= objc) {
      print_error("%s", error);
      return false;
    }
    return read_fp_number(args, objv[at + 1], v, error, 0.0, hi);
  };
  if (q.explicitsize) {
    if (!value(cw, q.width, "ERROR: TCL Error reading corewidth parameter\n")) return TCL_ERROR;
    if (!value(ch, q.height, "ERROR: TCL Error reading coreheight parameter\n")) return TCL_ERROR;
  } else {
    if (!value(ut, q.utilisation, "ERROR: TCL Error reading utilisation parameter\n")) return TCL_ERROR;
    if (!value(ar, q.aspectratio, "ERROR: TCL Error reading aspect parameter\n")) return TCL_ERROR;
    // A core smaller than the cells it holds can never be placed.
    if (!(q.utilisation <= 100.0)) {
      print_error("ERROR: Utilisation %g%% is above 100%%: the cells would not fit in the core.\n", q.utilisation);
      return TCL_ERROR;
    }
  }
  const int off = args.find("-dietocoreoffset");
  if (off > 0) {
    int n = 0;
    Tcl_Obj** items = nullptr;
    if (off + 1 >= objc || Tcl_ListObjGetElements(interp, objv[off + 1], &n, &items) != TCL_OK || n != 2)
      return args.usage(), TCL_ERROR;
    if (!read_fp_number(args, items[0], q.hoffset, "ERROR: TCL Error reading diehoffsetvalue coordinate\n", 0.0,
                        LARGEST_LENGTH) ||
        !read_fp_number(args, items[1], q.voffset, "ERROR: TCL Error reading dievoffsetvalue coordinate\n", 0.0,
                        LARGEST_LENGTH))
      return TCL_ERROR;
  }
  q.exactcore = args.has("-exactcore");
  return initialise_floorplan(q, step) == 0 ? TCL_OK : TCL_ERROR;
}

bool tree_ready(int step, const char* action) {
  return check_design_loaded() && check_floorplan_initialised(step, action);
}

int set_floorplan_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<floorplanmodulename1> <floorplanmodulename2> ... <floorplanmodulenamen>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[1], &n, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  std::vector<hashref> modules;
  for (int k = 0; k < n; ++k) {
    int m = 0;
    Tcl_Obj** parts = nullptr;
    if (Tcl_ListObjGetElements(interp, items[k], &m, &parts) != TCL_OK) {
      clear_userdefinedfpmodules();
      print_error("ERROR: TCL Error reading Module Name at list index %d\n", k);
      return TCL_ERROR;
    }
    const std::string name = Tcl_GetString(items[k]);
    hashref r;
    if (name.empty()) {
      clear_userdefinedfpmodules();
      print_error("ERROR: Invalid, or Unspecified Module Name!\n");
      return TCL_ERROR;
    }
    if (!d.modules.find(name, r)) {
      clear_userdefinedfpmodules();
      print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
      return TCL_ERROR;
    }
    modules.push_back(r);
  }
  userdefinedfpmodules = modules;
  if (n > 0 && check_module_submodules_down(d.topmodule, step) != uint64_t(n)) {
    clear_userdefinedfpmodules();
    print_error("ERROR: Invalid Module Hierarchy!\n");
    return TCL_ERROR;
  }
  for (hashref m : modules) print_info("INFO: Setting Floorplan Module %s.\n", d.modules.name(m).c_str());
  return TCL_OK;
}

int get_floorplan_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<mincellsize> <maxcellsize>}");
  if (objc != 2) return args.usage(), TCL_ERROR;
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, objv[1], &n, &items) != TCL_OK || n != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  long lo = 0, hi = 0;
  if (read_number(items[0], lo) != number_read::ok) {
    print_error("ERROR: TCL Error reading mincellsize.\n");
    return TCL_ERROR;
  }
  if (read_number(items[1], hi) != number_read::ok) {
    print_error("ERROR: TCL Error reading maxcellsize.\n");
    return TCL_ERROR;
  }
  if (lo < 100 || hi > 100000 || lo > hi) {
    print_error("ERROR: mincellsize, maxcellsize must be between 1 and 100000, and maxcellsize must be greater than "
                "mincellsize.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Floorplan Size min, max Constraints: (%lu, %lu)\n", (unsigned long)lo, (unsigned long)hi);
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  std::vector<hashref> modules;
  get_top_floorplan_modules_size_constraint(d.topmodule, uint64_t(hi), uint64_t(lo), modules, step);
  print_divider_line();
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (size_t k = 0; k < modules.size(); ++k) {
    printf(k + 1 < modules.size() ? "%s (%lu), " : "%s (%lu).", d.modules.name(modules[k]).c_str(),
           (unsigned long)d.modules[modules[k]].totalcomponents);
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(d.modules.name(modules[k]).c_str(), -1));
  }
  printf("\n");
  print_divider_line();
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int flatten_floorplan_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!tree_ready(step, "Flattening it")) return TCL_ERROR;
  print_info("INFO: Toggling Floorplanning Module Status to OFF for All Modules.\n");
  toggle_all_floorplan_modules(0, step);
  store_coreutilisation_in_plmodules(step);
  update_physicalcontainers_hierarchy(design[step].topmodule, step);
  clear_intermodule_connections();
  reset_placed_pins(step);
  rebuild_fptree(step, false);
  return TCL_OK;
}

int filter_floorplan_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-toggleoutnocellgroups? | ?-toggleoutbysize <minimumcellsize>?");
  if (objc < 2 || objc > 4) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!tree_ready(step, "Flattening it")) return TCL_ERROR;
  if (!check_no_placement_data(step, "ERROR: Design is NOT in No Placement Data State! FP filtering cannot be "
                                     "performed this point."))
    return TCL_ERROR;
  const bool nogroups = args.has("-toggleoutnocellgroups");
  const int at = args.find("-toggleoutbysize");
  long minimum = 0;
  if (!nogroups && at == 0) return args.usage(), TCL_ERROR;
  if (at > 0) {
    if (at + 1 >= objc) {
      print_error("ERROR: Unspecified <minimumcellsize>!\n");
      return args.usage(), TCL_ERROR;
    }
    if (read_number(objv[at + 1], minimum) != number_read::ok) {
      print_error("ERROR: TCL Error reading -toggleoutbysize argument\n");
      return TCL_ERROR;
    }
  }
  if (nogroups) print_info("INFO: Setting Floorplan Module Filtering Criterion as without Cell Groups.\n");
  if (at > 0)
    print_info("INFO: Setting Floorplan Module Filtering Criterion as Minimum Cell Size of %lu.\n",
               (unsigned long)minimum);
  filter_floorplan_modules(nogroups ? 1 : 0, at > 0 ? 1 : 0, uint64_t(minimum), step);
  clear_intermodule_connections();
  reset_placed_pins(step);
  rebuild_fptree(step, true);
  return TCL_OK;
}

int toggle_floorplan_module_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<modulename> ?-onlycontaineron?");
  if (objc < 2 || objc > 3) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!tree_ready(step, "Toggling Floorplan Modules")) return TCL_ERROR;
  if (!check_no_placement_data(step, "ERROR: Design is NOT in No Placement Data State! FP changes cannot be performed "
                                     "this point."))
    return TCL_ERROR;
  const bool containeronly = args.has("-onlycontaineron");
  const std::string name = args.word(1);
  if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
  const DesignStep& d = design[step];
  hashref m;
  if (!d.modules.find(name, m)) {
    print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const bool on = plmodule(step, m).floorplanmodule != 1;
  print_info(on ? "INFO: Toggling Floorplanning Module Status to ON for Module %s.\n"
                : "INFO: Toggling Floorplanning Module Status to OFF for Module %s.\n",
             name.c_str());
  if (m == d.topmodule) {
    print_error("ERROR: Top-level Module's Floorplan Presence cannot be Toggled.\n");
    return TCL_ERROR;
  }
  if (d.modules[m].physicalcontainer) {
    print_error("ERROR: Selected Module %s is a Physical Container. Its Floorplan Presence cannot be Toggled.\n",
                name.c_str());
    return TCL_ERROR;
  }
  hashref parent;
  if (get_submodule_parent_module(m, parent, step) != 1) {
    print_error("ERROR: Parent Module of Module %s could NOT be identified!\n", name.c_str());
    return TCL_ERROR;
  }
  if (on && plmodule(step, parent).floorplanmodule != 1) {
    print_error("ERROR: Selected Module's Parent Module (%s) is Toggled out of the Floorplan. The Selected Module %s "
                "cannot be Toggled in, independently of its Parent.\n",
                d.modules.name(parent).c_str(), name.c_str());
    return TCL_ERROR;
  }
  if (!on && containeronly) {
    print_error("ERROR: -onlycontaineron is only valid when a module is Toggled into the Floorplan!\n");
    return TCL_ERROR;
  }
  // Only an accepted toggle drops the placed pins: a refused one leaves the I/O placement.
  reset_placed_pins(step);
  if (on) {
    update_physicalcontainer_utilisation(m, 1, step);
    set_floorplanmodule_flag_down(m, 1, step);
    if (containeronly)
      for (hashref s : d.modules[m].submodules)
        if (!d.modules[s].physicalcontainer) {
          set_floorplanmodule_flag_down(s, 0, step);
          update_physicalcontainer_utilisation(s, 0, step);
        }
  } else {
    set_floorplanmodule_flag_down(m, 0, step);
    update_physicalcontainer_utilisation(m, 0, step);
  }
  clear_intermodule_connections();
  rebuild_fptree(step, true);
  return TCL_OK;
}

int clear_floorplan_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Clearing all User-Defined Floorplan Modules.\n");
  clear_userdefinedfpmodules();
  return TCL_OK;
}

int report_floorplan_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  for (hashref m : userdefinedfpmodules)
    print_info("INFO: User-Defined Floorplan Module %s.\n", design[currentflowstep].modules.name(m).c_str());
  return TCL_OK;
}

// The node argument of the two tree edits: 0 after the refusal.
uint64_t eco_node(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<FPtreenode>");
  if (objc != 2) return args.usage(), 0;
  const int step = currentflowstep;
  if (!tree_ready(step, "specifying a FP ECO")) return 0;
  if (fptreesize() == 2) {
    print_error("ERROR: Floorplan is Flat. Cannot Perform FP ECO on a Flat Floorplan.\n");
    return 0;
  }
  if (!check_no_placement_data(step, "ERROR: Design is NOT in No Placement Data State! FP ECO cannot be performed "
                                     "this point."))
    return 0;
  long node = 0;
  if (read_number(objv[1], node) != number_read::ok) {
    print_error("ERROR: TCL Error reading FPtreenode argument\n");
    return 0;
  }
  if (node < 1 || uint64_t(node) >= fptreesize()) {
    print_error("ERROR: Invalid FP Tree Node. Must be between 1 and %lu\n", (unsigned long)fptreesize());
    return 0;
  }
  return uint64_t(node);
}

void after_eco(int step) {
  update_fptree_connections();
  Fpcost = compute_fptree_connections_cost();
  print_info("INFO: Current FP Cost = %.3f\n", Fpcost);
  extract_fptree_BB_to_plmodules(step);
  reset_placed_pins(step);
}

int eco_FP_swap_cut_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const uint64_t node = eco_node(interp, objc, objv);
  if (node == 0) return TCL_ERROR;
  print_coloured(COLOUR_OPTINFO, "Swapping FP Cut Type at Tree Node %d\n", int(node));
  swap_fptreenode_cut_type(node);
  after_eco(currentflowstep);
  return TCL_OK;
}

int eco_FP_swap_node_children_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const uint64_t node = eco_node(interp, objc, objv);
  if (node == 0) return TCL_ERROR;
  print_coloured(COLOUR_OPTINFO, "Swapping FP Subtrees at Tree Node %d\n", int(node));
  swap_fptreenode_children(node, currentflowstep);
  after_eco(currentflowstep);
  return TCL_OK;
}

int optimise_FP_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-maxiterations <maxiterations> (if <=0: (Fptreesize * 2 * 10))\n?-deltaiter <deltaiterations> "
                   "(default: 20)?\n?-deltacutoff <deltacutoff> (default: 2%)?\n?-costcutoff <costcutoff> (default: "
                   "2)?\n?-ARbound <ARbound> (default: 15.0)?\n?-seed <seed>?");
  if (objc < 3 || objc > 13) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!tree_ready(step, "performing FP optimisation")) return TCL_ERROR;
  if (fptreesize() == 2) {
    print_error("ERROR: Floorplan is Flat. Cannot Perform FP Optimisation on a Flat Floorplan.\n");
    return TCL_ERROR;
  }
  if (!check_no_placement_data(step, "ERROR: Design is NOT in No Placement Data State! FP ECO cannot be performed "
                                     "this point."))
    return TCL_ERROR;
  if (!args.has("-maxiterations")) return args.usage(), TCL_ERROR;
  long maxiterations = 0, deltaiter = 20;
  double deltacutoff = 2.0, costcutoff = 2.0, arbound = 15.0;
  if (!args.long_after("-maxiterations", maxiterations, "ERROR: TCL Error reading maxiterations argument\n"))
    return TCL_ERROR;
  if (maxiterations <= 0) {
    maxiterations = long(fptreesize() * 20);
    print_info("INFO: Specified Number of Maximum Iterations is Negative or Zero! Setting Maximum Iterations to "
               "Default Value of %lu.\n",
               (unsigned long)maxiterations);
  }
  if (args.has("-deltaiter")) {
    if (!args.long_after("-deltaiter", deltaiter, "ERROR: TCL Error reading deltaiter argument\n")) return TCL_ERROR;
    if (deltaiter < 2) {
      deltaiter = 2;
      print_info("INFO: Specified Number of Delta Iterations is Less than 2! Setting Delta Iterations to 2.\n");
    }
  }
  if (args.has("-deltacutoff")) {
    if (!args.double_after("-deltacutoff", deltacutoff, "ERROR: TCL Error reading deltacutoff argument\n"))
      return TCL_ERROR;
    if (deltacutoff < 0.01) {
      print_refusal(COLOUR_INFO, "INFO: Specified Value of Delta Cut Off is too small!\n");
      return TCL_ERROR;
    }
  }
  if (args.has("-costcutoff")) {
    if (!args.double_after("-costcutoff", costcutoff, "ERROR: TCL Error reading costcutoff argument\n"))
      return TCL_ERROR;
    if (costcutoff < 1) {
      print_refusal(COLOUR_INFO, "INFO: Specified Value of Cost Cut Off is too small!\n");
      return TCL_ERROR;
    }
  }
  if (args.has("-ARbound")) {
    if (!args.double_after("-ARbound", arbound, "ERROR: TCL Error reading ARbound argument\n")) return TCL_ERROR;
    if (arbound < 1) {
      print_refusal(COLOUR_INFO, "INFO: Specified Value of ARbound is too small!\n");
      return TCL_ERROR;
    }
  }
  // A seed makes the search repeat itself; without one it goes on from the sequence left.
  if (args.has("-seed")) {
    long seed = 0;
    if (!args.long_after("-seed", seed, "ERROR: TCL Error reading seed argument\n")) return TCL_ERROR;
    if (seed < 0) {
      print_error("ERROR: Specified Seed must not be negative.\n");
      return TCL_ERROR;
    }
    seed_fptree_random(uint64_t(seed));
  }
  optimise_fptree(step, uint64_t(maxiterations), uint64_t(deltaiter), deltacutoff, costcutoff, arbound);
  extract_fptree_BB_to_plmodules(step);
  reset_placed_pins(step);
  return TCL_OK;
}

int report_FP_cost_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const double cost = compute_fptree_connections_cost();
  print_info("INFO: Current FP Cost = %.3f\n", cost);
  return TCL_OK;
}

int report_floorplan_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_floorplan_depth_line(fptreesize());
  dump_fptree(fptreestep >= 0 ? fptreestep : currentflowstep);
  return TCL_OK;
}

int report_floorplan_connections_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_fptree_connections(currentflowstep);
  return TCL_OK;
}

int save_floorplan_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string file;
  if (!args.one_name(file)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!floorplan_exists(step)) {
    print_error("ERROR: No Floorplan Data Exists For the Current Flow Step! Cannot Save Floorplan TCL Script.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Exporting Floorplan Data to TCL Script File: %s\n", file.c_str());
  if (savefloorplantcl(file, step) != 0) return TCL_ERROR;
  print_info("INFO: Floorplan TCL Export Complete.\n");
  return TCL_OK;
}

// The three 0-or-1 settings of the tree build share their reading.
int set_flag(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, const char* readerror,
             const char* rangeerror, int& target) {
  CommandArgs args(interp, objc, objv, usage);
  if (objc != 2) return args.usage(), TCL_ERROR;
  int v = 0;
  if (read_number(objv[1], v) != number_read::ok) {
    print_error("%s", readerror);
    return TCL_ERROR;
  }
  if (unsigned(v) > 1) {
    print_error("%s", rangeerror);
    return TCL_ERROR;
  }
  target = v;
  return TCL_OK;
}

int set_floorplan_first_cut_method_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (set_flag(interp, objc, objv, "< 0 (separate greater area module) | 1 (area balance bisection)>",
               "ERROR: TCL Error reading firstcutmethodtype.\n",
               "ERROR: Floorplan First Cut Method Type must be 0 (separate greater area module) or 1 (area balance "
               "bisection)\n",
               fpfirstcutmethodtype) != TCL_OK)
    return TCL_ERROR;
  print_info("INFO: Setting Floorplan First Cut Method Type to %d.\n", fpfirstcutmethodtype);
  return TCL_OK;
}

int report_floorplan_first_cut_method_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Floorplan First Cut Method Type is %d\n", fpfirstcutmethodtype);
  return TCL_OK;
}

int set_floorplan_flat_mode_cut_method_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (set_flag(interp, objc, objv, "<0 (evenly split area modules) | 1 (area balance bipartition)>",
               "ERROR: TCL Error reading flatmodecutmethodtype.\n",
               "ERROR: Floorplan Flat Mode Cut Method Type must be 0 (evenly split area modules) or 1 (area balance "
               "bipartition)\n",
               fpflatmodecutmethodtype) != TCL_OK)
    return TCL_ERROR;
  print_info(fpflatmodecutmethodtype == 0
                 ? "INFO: Setting Floorplan Flat Mode Cut Method Type to Evenly Split Area Modules - %d.\n"
                 : "INFO: Setting Floorplan Flat Mode Cut Method Type to Area Balance Bipartition - %d.\n",
             fpflatmodecutmethodtype);
  return TCL_OK;
}

int report_floorplan_flat_mode_cut_method_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info(fpflatmodecutmethodtype == 0 ? "INFO: Floorplan Mode is Evenly Split Area Modules - %d\n"
                                          : "INFO: Floorplan Mode is Area Balance Bipartition - %d\n",
             fpflatmodecutmethodtype);
  return TCL_OK;
}

int set_floorplan_mode_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (set_flag(interp, objc, objv, "<0 (Flat) | 1 (Hierarchical)>", "ERROR: TCL Error reading floorplanphierarchymode.\n",
               "ERROR: Floorplan Mode must be 0 (Flat) or 1 (Hierarchical)\n", fphierarchymode) != TCL_OK)
    return TCL_ERROR;
  print_info(fphierarchymode == 0 ? "INFO: Setting Floorplan Mode to Flat - %d\n"
                                  : "INFO: Setting Floorplan Mode to Hierarchical - %d\n",
             fphierarchymode);
  return TCL_OK;
}

int report_floorplan_mode_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info(fphierarchymode == 0 ? "INFO: Floorplan Mode is Flat - %d\n" : "INFO: Floorplan Mode is Hierarchical - %d\n",
             fphierarchymode);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"initialise_floorplan", refreshing_floorplan<initialise_floorplan_TCL>},
    {"set_floorplan_modules", refreshing_floorplan<set_floorplan_modules_TCL>},
    {"get_floorplan_modules", get_floorplan_modules_TCL},
    {"flatten_floorplan", refreshing_floorplan<flatten_floorplan_TCL>},
    {"filter_floorplan", refreshing_floorplan<filter_floorplan_TCL>},
    {"toggle_floorplan_module", refreshing_floorplan<toggle_floorplan_module_TCL>},
    {"clear_floorplan_modules", refreshing_floorplan<clear_floorplan_modules_TCL>},
    {"report_floorplan_modules", report_floorplan_modules_TCL},
    {"eco_FP_swap_cut_type", refreshing_floorplan<eco_FP_swap_cut_type_TCL>},
    {"eco_FP_swap_node_children", refreshing_floorplan<eco_FP_swap_node_children_TCL>},
    {"optimise_FP", refreshing_floorplan<optimise_FP_TCL>},
    {"optimise_floorplan", refreshing_floorplan<optimise_FP_TCL>},
    {"report_FP_cost", report_FP_cost_TCL},
    {"report_floorplan", report_floorplan_TCL},
    {"report_floorplan_connections", report_floorplan_connections_TCL},
    {"save_floorplan", save_floorplan_TCL},
    {"set_floorplan_first_cut_method_type", set_floorplan_first_cut_method_type_TCL},
    {"report_floorplan_first_cut_method_type", report_floorplan_first_cut_method_type_TCL},
    {"set_floorplan_flat_mode_cut_method_type", set_floorplan_flat_mode_cut_method_type_TCL},
    {"report_floorplan_flat_mode_cut_method_type", report_floorplan_flat_mode_cut_method_type_TCL},
    {"set_floorplan_mode_type", set_floorplan_mode_type_TCL},
    {"report_floorplan_mode_type", report_floorplan_mode_type_TCL},
});

}  // namespace

bool ensure_default_floorplan(Tcl_Interp* interp) {
  if (fptreesize() != 0) return true;
  if (Tcl_Eval(interp, "initialise_floorplan -utilisation 70 -aspectratio 1") != TCL_OK ||
      Tcl_Eval(interp, "io_place") != TCL_OK)
    return false;
  Tcl_ResetResult(interp);
  return true;
}
