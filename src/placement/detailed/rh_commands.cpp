// The radiation-hardened group commands: groups and their spacing, listings and reports, the
// violator report, fixing the members, the outside tool's fixing script and the legaliser.
// Most are registered under a mixed-case name and its lower-case twin.
#include <tcl.h>

#include <cfloat>
#include <string>
#include <vector>

#include "placement/legalise/legalisation_args.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_legaliser.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const NAME_OR_ALL_USAGE = "-name <groupnamesubstring> | -all";

// The words of a command that takes "-name" with a word after it that is not a switch, or
// "-all", never both, once a design is loaded: the group named (empty for "-all"). False after
// the refusal or the usage.
bool name_or_all(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], std::string& name) {
  CommandArgs args(interp, objc, objv, NAME_OR_ALL_USAGE);
  if (!check_design_loaded()) return false;
  if (objc < 2) return args.usage();
  const int n = args.find("-name"), a = args.find("-all");
  if (a > 0 && n == 0) {
    name.clear();
    return true;
  }
  if (n > 0 && a == 0 && n + 1 < args.count() && args.word(n + 1)[0] != '-') {
    name = args.word(n + 1);
    return true;
  }
  return args.usage();
}

// "-name <group>" present, not last, its value not a switch; false after the usage.
bool group_name(const CommandArgs& args, std::string& name) {
  const int n = args.find("-name");
  if (n == 0 || n + 1 >= args.count() || args.word(n + 1)[0] == '-') return args.usage();
  name = args.word(n + 1);
  return true;
}

int create_RH_group_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <groupname> -members {<instancename1> <instancename2> ... <instancenameN>}");
  if (!check_design_loaded()) return TCL_ERROR;
  if (!args.count_between(5, 5)) return TCL_ERROR;
  std::vector<std::string> members;
  if (!args.list_after("-members", members)) return args.usage(), TCL_ERROR;
  std::string name;
  if (!group_name(args, name)) return TCL_ERROR;
  if (members.empty()) {
    print_error("ERROR: No RADHARD group members.\n");
    return TCL_ERROR;
  }
  return create_RH_group(members, currentflowstep, name) == 1 ? TCL_OK : TCL_ERROR;
}

int set_RH_group_spacing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-name <groupname> ?-min <value>? ?-max <value>?");
  if (!check_design_loaded()) return TCL_ERROR;
  if (objc != 3 && objc != 5 && objc != 7) return args.usage(), TCL_ERROR;
  std::string name;
  if (!group_name(args, name)) return TCL_ERROR;
  double minspacing = 0, maxspacing = DBL_MAX;
  const int mi = args.find("-min"), ma = args.find("-max");
  const bool hasmin = mi > 0 && mi + 1 < objc, hasmax = ma > 0 && ma + 1 < objc;
  // A bound that is not a number must not quietly become "no rule".
  if (hasmin && !args.double_after("-min", minspacing, "ERROR: TCL Error reading min spacing value.\n",
                                   {0.0, DBL_MAX, "ERROR: Spacing constraints must not be negative.\n"}))
    return TCL_ERROR;
  if (hasmax && !args.double_after("-max", maxspacing, "ERROR: TCL Error reading max spacing value.\n",
                                   {0.0, DBL_MAX, "ERROR: Spacing constraints must not be negative.\n"}))
    return TCL_ERROR;
  if (!hasmin && !hasmax)
    print_warning("WARNING: No spacing constraints specified for RADHARD group %s.\n", name.c_str());
  else if (!hasmin)
    print_warning("WARNING: No min spacing constraint specified for RADHARD group %s.\n", name.c_str());
  else if (!hasmax)
    print_warning("WARNING: No max spacing constraint specified for RADHARD group %s.\n", name.c_str());
  return set_RH_group_spacing(name, minspacing, maxspacing) == 1 ? TCL_OK : TCL_ERROR;
}

int get_RH_groups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // "-all(default)" is how the usage shows the default, not a switch of its own.
  CommandArgs args(interp, objc, objv, "?-all(default)? ?-flowstep <flowstep index>?", SwitchCheck::none);
  if (objc > 4) return args.usage_in_red(), TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const int f = args.find("-flowstep"), a = args.find("-all");
  const int expected = 1 + (a > 0 ? 1 : 0) + (f > 0 ? 2 : 0);
  if (objc != expected || (f > 0 && f + 1 >= objc) || (f > 0 && f + 1 == a)) return args.usage_in_red(), TCL_ERROR;
  if (f > 0) {
    int step = 0;
    if (!args.int_after("-flowstep", step, "ERROR: TCL Error reading flowstep value.\n"))
      return args.usage_in_red(), TCL_ERROR;
    if (step < 0 || step > 5) {
      print_error("ERROR: invalid flowstep value.\n");
      return args.usage_in_red(), TCL_ERROR;
    }
  }
  if (RHgroups.empty()) {
    print_error("ERROR: RHgroup-structure is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const RHgroups_record& g : RHgroups)
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(g.name.data(), int(g.name.size())));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int remove_RH_group_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!name_or_all(interp, objc, objv, name)) return TCL_ERROR;
  if (name.empty()) {
    remove_RH_groups();
    return TCL_OK;
  }
  return remove_RH_group_by_name(name) == 1 ? TCL_OK : TCL_ERROR;
}

int report_RH_groups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!name_or_all(interp, objc, objv, name)) return TCL_ERROR;
  const int step = currentflowstep;
  return (name.empty() ? dump_RH_groups(step) : dump_RH_group(step, name)) == 1 ? TCL_OK : TCL_ERROR;
}

int report_RH_group_spacing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!name_or_all(interp, objc, objv, name)) return TCL_ERROR;
  const int step = currentflowstep;
  const int r = name.empty() ? report_RH_groups_members_spacing(step) : report_RH_group_members_spacing(step, name);
  return r == 1 ? TCL_OK : TCL_ERROR;
}

int report_RH_spacing_violators_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-min? ?-max?");
  if (objc > 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool mn = args.has("-min"), mx = args.has("-max");
  const int mode = mn && !mx ? RH_CHECK_MIN : mx && !mn ? RH_CHECK_MAX : RH_CHECK_BOTH;
  report_RH_spacing_violators(mode, currentflowstep);
  return TCL_OK;
}

int fix_RH_groups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (RHgroups.empty())
    print_warning("WARNING: No RADHARD groups have been defined.\n");
  else
    fix_RH_components(currentflowstep);
  return TCL_OK;
}

int save_Innovus_fixed_RH_cells_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-filename <name>");
  if (!check_design_loaded()) return TCL_ERROR;
  if (!args.count_between(3, 3)) return TCL_ERROR;
  std::string file;
  if (!args.string_after("-filename", file)) return args.usage(), TCL_ERROR;
  return saveInnovusfixRHcellstcl(file, currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

int legalise_RH_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n-blockagesmethod <0 "
                   "(Subrow Assignment - SRA) | 1 (Subrow ReAssignment - SRR)>");
  if (!args.count_between(5, 5)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded() ||
      !check_floorplan_initialised(step, "Components Placement Legalisation"))
    return TCL_ERROR;
  const int s = placementstate[step];
  if (s != 4 && s != 5 && s != 6 && s != 9 && s != PLACEMENT_FINALISED) {
    print_placement_state_refusal(step,
                                  "ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! "
                                  "Cannot Run Component Legalisation at this point.\n");
    return TCL_ERROR;
  }
  int order = 0, method = 0;
  if (!read_legalisation_order_and_method(args, order, method)) return TCL_ERROR;
  if (!check_rows_exist(step)) return TCL_ERROR;
  print_info("INFO: Attempting to perform SRHC and MRHC Components Legalisation based on %s\n",
             legalisation_order_text(order));
  print_info("INFO: Component Legalisation Blockages Method: %s\n", method == 0 ? "SRA" : "SRR");
  // A run that kept nothing has put everything back and said why.
  if (!legalise_RH_components_2D(step, order, method)) return TCL_ERROR;
  eco_update_drawbuffer();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"create_RH_group", create_RH_group_TCL},
    {"create_rh_group", create_RH_group_TCL},
    {"set_RH_group_spacing", set_RH_group_spacing_TCL},
    {"set_rh_group_spacing", set_RH_group_spacing_TCL},
    {"get_RH_groups", get_RH_groups_TCL},
    {"remove_RH_group", remove_RH_group_TCL},
    {"remove_rh_group", remove_RH_group_TCL},
    {"report_RH_groups", report_RH_groups_TCL},
    {"report_rh_groups", report_RH_groups_TCL},
    {"report_RH_group_spacing", report_RH_group_spacing_TCL},
    {"report_rh_group_spacing", report_RH_group_spacing_TCL},
    {"report_RH_spacing_violators", report_RH_spacing_violators_TCL},
    {"report_rh_spacing_violators", report_RH_spacing_violators_TCL},
    {"fix_RH_groups", fix_RH_groups_TCL},
    {"fix_rh_groups", fix_RH_groups_TCL},
    {"save_Innovus_fixed_RH_cells", save_Innovus_fixed_RH_cells_TCL},
    {"legalise_RH_components", legalise_RH_components_TCL},
});

}  // namespace
