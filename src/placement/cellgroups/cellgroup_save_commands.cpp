// The commands that write the cell groups of the current flow step to files: the replay
// scripts of the groups, their parameters and placement, the report and member list, the
// structured datapath file and the scripts for an outside place-and-route tool.
#include <tcl.h>

#include <string>

#include "io/design_directory.h"
#include "io/floorplan_scripts.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_pnr_scripts.h"
#include "placement/cellgroups/cellgroup_writers.h"
#include "placement/global/loop_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

constexpr int PHASE_GP = 12;

const char* const LEVEL0_USAGE = "?-level0only? <filename>";
const char* const FILE_USAGE = "<filename>";
const char* const TOGGLED_USAGE = "-file <filename> -grouptype <0 (Guide) | 1 (Fence) | 2 (Region) | 3 (Soft Guide)>";

bool no_groups(const char* error, int step) {
  if (get_total_cellgroups(step) > 0) return false;
  print_error("%s", error);
  return true;
}

// A writer's failure: a file it could not create gives the command its warning as the result (the
// writers' other refusals print an ERROR line, which becomes the result).
int write_failed(Tcl_Interp* interp) {
  const std::string& why = unwritable_file_warning();
  if (!why.empty()) Tcl_SetObjResult(interp, Tcl_NewStringObj(why.data(), int(why.size())));
  return TCL_ERROR;
}

// The file name of a command; false after the usage answer when it looks like a switch.
bool file_name(const CommandArgs& args, int at, std::string& file) {
  file = args.word(at);
  if (file.empty() || file[0] == '-') return args.usage();
  return true;
}

// The words of save_cellgroups and save_cellgroups_placement: the file name alone, or
// -level0only before it.
bool level0_words(const CommandArgs& args, int& level0only) {
  if (args.count() == 3 && std::string(args.word(1)) != "-level0only") return args.usage();
  level0only = args.count() == 3 ? 1 : 0;
  return true;
}

int save_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LEVEL0_USAGE);
  if (!args.count_between(2, 3)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  int level0only = 0;
  std::string file;
  if (!level0_words(args, level0only) ||
      no_groups("ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups.\n", step) ||
      !file_name(args, objc - 1, file))
    return TCL_ERROR;
  print_info("INFO: Saving Cell Groups to File: %s\n", file.c_str());
  if (savecellgroupstcl(file, level0only, step) != 0) return write_failed(interp);
  print_info("INFO: Saving Cell Groups Complete.\n");
  return TCL_OK;
}

int save_cellgroups_placement_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LEVEL0_USAGE);
  if (!args.count_between(2, 3)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (placementstate[step] == PLACEMENT_NODATA) {
    print_error("ERROR: No Component Placement Data Exists For the Current Flow Step! Cannot Save Group Placement.\n");
    return TCL_ERROR;
  }
  int level0only = 0;
  std::string file;
  if (!level0_words(args, level0only) ||
      no_groups("ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Placement!\n", step) ||
      !file_name(args, objc - 1, file))
    return TCL_ERROR;
  if (level0only == 1)
    print_info("INFO: Saving Cell Groups Placement, of Level 0 Groups only, to File: %s\n", file.c_str());
  else
    print_info("INFO: Saving Cell Groups Placement, of all Groups, to File: %s\n", file.c_str());
  if (placementstate[step] == PHASE_GP) {
    if (originxrange != 0)
      print_info("INFO: Saving Group Placement with Origin (x, row) Ranges (%d%%, %d%%).\n", originxrange,
                 originrowrange);
    if (stridexrange != 0)
      print_info("INFO: Saving Group Placement with Stride (x, row) Ranges (%d%%, %d%%).\n", stridexrange,
                 striderowrange);
  }
  if (savecellgroupsplacementtcl(file, level0only, step) != 0) return write_failed(interp);
  print_info("INFO: Saving Cell Groups Placement Complete.\n");
  return TCL_OK;
}

// The saves of one file name: their preconditions, lines and writer.
struct single_save {
  const char* name;
  const char* nogroups;  // null: no group test
  const char* start;
  const char* complete;
  int (*writer)(const std::string&, int);
  bool rows = false;  // placement rows needed (tested before the groups)
};

const single_save single_saves[] = {
    {"save_cellgroups_parameters", "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Parameters!\n",
     "INFO: Saving Cell Groups Parameters to File: %s\n", "INFO: Saving Cell Groups Parameters Complete.\n",
     savecellgroupsparameterstcl},
    {"save_cellgroups_report_file", "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Report.\n",
     "INFO: Saving Cell Groups Report to File: %s\n", "INFO: Saving Cell Groups Report Complete.\n",
     savecellgroupsreport},
    {"save_cellgroups_components_list",
     "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Components List!\n",
     "INFO: Saving Cell Groups Components List to File: %s\n", "INFO: Saving Cell Groups Components List Complete.\n",
     savecellgroupscomponentslist},
    {"save_cellgroups_components_Innovus_softfix_tcl",
     "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Components List!\n",
     "INFO: Saving Cell Groups Components Innovus SoftFix TCL Script to File: %s\n",
     "INFO: Saving Cell Groups Components List Complete.\n", saveInnovuscellgroupscomponentssoftfixedtcl},
    {"save_cellgroups_SDP", "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups SDP File.\n",
     "INFO: Saving Cell Groups Placement in SDP Format to File: %s\n",
     "INFO: Saving Cell Groups in Placement in SDP Format Complete.\n", savecellgroupsSDPformat, true},
    {"save_cellgroups_floorplan", nullptr, "INFO: Saving Cell Groups Floorplan to File: %s\n",
     "INFO: Saving Cell Groups Floorplan Complete.\n", savecellgroupsfloorplantcl},
};

int single_save_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FILE_USAGE);
  const single_save* save = nullptr;
  for (const single_save& s : single_saves)
    if (std::string(args.command()) == s.name) save = &s;
  if (!save || objc != 2) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (save->rows && design[step].rows.empty()) {
    print_error("ERROR: Core Rows do not exist in the Design. Cannot Save Cell Groups SDP File.\n");
    return TCL_ERROR;
  }
  std::string file;
  if ((save->nogroups && no_groups(save->nogroups, step)) || !file_name(args, 1, file)) return TCL_ERROR;
  print_info(save->start, file.c_str());
  if (save->writer(file, step) != 0) return write_failed(interp);
  print_info("%s", save->complete);
  return TCL_OK;
}

int save_Innovus_group_instances_toggled_on_modules_tcl_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                            Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, TOGGLED_USAGE);
  if (objc != 5) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const int atfile = args.find("-file");
  if (atfile == 0 || atfile + 1 >= objc || args.word(atfile + 1)[0] == '-' || args.word(atfile + 1)[0] == 0) {
    print_error("ERROR: TCL Error reading file parameter\n");
    return args.usage(), TCL_ERROR;
  }
  const std::string file = args.word(atfile + 1);
  int grouptype = 0;
  if (!args.has("-grouptype") || !args.int_after("-grouptype", grouptype)) {
    print_error("ERROR: TCL Error reading grouptype parameter\n");
    return args.usage(), TCL_ERROR;
  }
  if (grouptype < INNOVUS_GUIDE || grouptype > INNOVUS_SOFTGUIDE) {
    print_error("ERROR: Group Instances type must be 0 (Guide), 1 (Fence), 2 (Region) or 3 (Soft Guide)!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Saving Toggled On Modules as Innovus Group Instances TCL Script to File: %s\n", file.c_str());
  // A script that could not be made is a failure, not a completion.
  if (saveInnovusgroupinstancestoggledonmodulestcl(grouptype, file, step) != 0) return write_failed(interp);
  print_info("INFO: Saving Toggled On Modules as Innovus Group Instances TCL Script Complete.\n");
  return TCL_OK;
}

std::vector<CommandBinding> bindings() {
  std::vector<CommandBinding> b = {
      {"save_cellgroups", save_cellgroups_TCL},
      {"save_cellgroups_placement", save_cellgroups_placement_TCL},
      {"save_Innovus_group_instances_toggled_on_modules_tcl", save_Innovus_group_instances_toggled_on_modules_tcl_TCL},
  };
  for (const single_save& s : single_saves) b.push_back({s.name, single_save_TCL});
  return b;
}

const CommandRegistrar registrar(bindings());

// A design directory holds the groups of all levels with their parameters and placement.
int save_design_cellgroups(const std::string& groups, const std::string& parameters, const std::string& placement,
                           int step) {
  if (savecellgroupstcl(groups, 0, step) != 0 || savecellgroupsparameterstcl(parameters, step) != 0) return -1;
  return savecellgroupsplacementtcl(placement, 0, step);
}

const bool directorywriter = (set_design_directory_cellgroups_writer(save_design_cellgroups), true);

}  // namespace
