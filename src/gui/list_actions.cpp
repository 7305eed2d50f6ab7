// The list and report rows of the menus: each checks that its data exist (the guard line, and a
// box for some) and then prints what its console twin prints, by running that command.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "gui/gui_actions.h"
#include "gui/hierarchy_browser.h"
#include "gui/main_window.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/ccnets/transitive_connections.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/outside/path_records.h"

namespace {

enum guard_kind {
  need_no_guard,
  need_lef,
  need_design,
  need_design_or_sdf,
  need_sta,
  need_placeable,
  need_blockages,
  need_lef_and_design
};

struct list_action {
  const char* action;
  guard_kind guard;
  const char* message;  // the guard's line
  bool box;             // the guard also shows its box
  const char* command;  // the console twin (null: done here)
  bool busy;
};

const char* const kNoNetlist = "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.";

const list_action actions[] = {
    {"ReportDesignAction", need_design, kNoNetlist, false, "report_design", false},
    {"ListLibraryInformationAction", need_lef, "ERROR: No LEF Library Loaded For the Current Flow Step.", false,
     "list_library_info", true},
    {"ListVerilogModulesAction", need_design, kNoNetlist, false, "list_verilog_modules", true},
    {"ListPhysicalComponentsAction", need_design, "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.",
     false, "list_components", true},
    {"ListGatePinsAction", need_design_or_sdf, "ERROR: No DEF, SDF or VERILOG File Loaded For the Current Flow Step.", false,
     "list_gatepins", true},
    {"ListSpecialNetsAction", need_design, kNoNetlist, false, "list_specialnets", true},
    {"ListNetsAction", need_design, kNoNetlist, false, "list_nets", true},
    {"ListCellGroupsSummaryAction", need_placeable, kNoNetlist, false, "report_cellgroups_summary", true},
    {"ListCellGroupsDetailsAction", need_placeable, kNoNetlist, false, "report_cellgroups_details", true},
    {"ListPlacementModulesAction", need_placeable, kNoNetlist, true, "list_placeable_modules", true},
    {"ListPlacementBlockagesAction", need_blockages, kNoNetlist, true, "list_placement_blockages", true},
    {"ListPlacedIO", need_no_guard, nullptr, false, nullptr, true},
    {"ReportFloorplanAction", need_no_guard, nullptr, false, "report_floorplan", false},
    {"ListFloorplanConnectionsAction", need_no_guard, nullptr, false, nullptr, false},
    {"ListMLClustersHierarchyAction", need_design, kNoNetlist, true, "report_mlclusters_hierarchy", false},
    {"ListMLClustersAction", need_design, kNoNetlist, true, "report_mlclusters", false},
    {"ListTopLevelIOsAction", need_design, kNoNetlist, false, nullptr, false},
    {"ListInterComponentTransitiveConnections", need_design, "ERROR: No VERILOG File Loaded For the Current Flow Step.", false,
     nullptr, true},
    {"ListPathsAction", need_sta, "ERROR: No STA Report File Loaded For the Current Flow Step.", false, nullptr, true},
    {"DebugAction", need_lef_and_design, kNoNetlist, false, nullptr, true},
    {"DebugAction2", need_lef_and_design, kNoNetlist, false, nullptr, true},
};

void refuse(const char* message, bool box) {
  print_error("%s\n", message);
  if (box) errordialog((std::string(message) + "\n").c_str());
}

bool guard(const list_action& a) {
  const int fs = currentflowstep;
  switch (a.guard) {
    case need_no_guard: return true;
    case need_lef:
      if (lefloaded == 1) return true;
      break;
    case need_design:
      if (design_loaded(fs)) return true;
      break;
    case need_design_or_sdf:
      if (design_loaded(fs) || sdfloaded[fs] == 1) return true;
      break;
    case need_sta:
      if (staloaded[fs] == 1) return true;
      break;
    case need_lef_and_design:
      if (lefloaded != 1) {
        refuse("ERROR: No LEF Library Loaded.", false);
        return false;
      }
      if (design_loaded(fs)) return true;
      break;
    case need_placeable:
    case need_blockages:
      if (!design_loaded(fs)) break;
      if (a.guard == need_placeable && plmodulesexist[fs] != 1) {
        refuse("ERROR: Placeable Modules do not exist For the Current Flow Step.", false);
        return false;
      }
      if (a.guard == need_blockages && plblockages[fs].empty()) {
        refuse("ERROR: Placement Blockages do not exist For the Current Flow Step.", false);
        return false;
      }
      return true;
  }
  refuse(a.message, a.box);
  return false;
}

// The module tables the connection listings walk, once per flow step; the browser follows them.
void prepare_modules(int fs) {
  extract_module_areas(fs);
  copy_hierarchynames_to_globalhierarchy_names(fs);
  create_physicalcontainer_modules(fs);
  if (showgui == 1) create_hierarchybrowser_tree(fs);
}

// The rows without a console twin run their listings here.
void run_here(const std::string& action) {
  const int fs = currentflowstep;
  if (action == "ListPlacedIO") {
    dump_coresides_contents(fs);
  } else if (action == "ListFloorplanConnectionsAction") {
    dump_fptree_connections(fs);
  } else if (action == "ListTopLevelIOsAction") {
    print_info("INFO: Top-Level Module is \"%s\"\n", design[fs].modules.name(design[fs].topmodule).c_str());
    dump_moduleportscc(fs);
  } else if (action == "ListInterComponentTransitiveConnections") {
    prepare_modules(fs);
    init_vgatepinhash_lcomponenthash(fs);
    dump_component_transitive_connections(0, 0, 0, fs);
    clear_vgatepinhash_lcomponenthash();
  } else if (action == "ListPathsAction") {
    dump_paths(fs);
  } else if (action == "DebugAction") {
    prepare_modules(fs);
    extract_intermodule_connections(0, fs);
    extract_group_connected_components(2, 0, fs);
    dump_cccomponenthash(fs);
  } else if (action == "DebugAction2") {
    prepare_modules(fs);
    extract_intermodule_connections(0, fs);
    dump_component_connected_successors_or_predecessors(0, 0, 0, fs);
    printf("****\n");
    dump_component_connected_successors_or_predecessors(1, 0, 0, fs);
    dump_component_connected_successors_or_predecessors_pins(0, 0, 0, fs);
    printf("****\n");
    dump_component_connected_successors_or_predecessors_pins(1, 0, 0, fs);
  }
}

void run_list_action(const list_action& a) {
  if (!guard(a)) return;
  if (a.busy) setcursor(1);
  if (a.command) {
    const std::string command = a.command;
    run_on_console_thread([command] {
      if (tclinterp) tclwrapeval(tclinterp, Tcl_NewStringObj(command.c_str(), -1));
      fflush(stdout);
    });
  } else {
    run_here(a.action);
  }
  fflush(stdout);
  if (a.busy) setcursor(0);
}
}  // namespace

void list_action_activated(GtkAction* action, gpointer) {
  const std::string name = gtk_action_get_name(action);
  for (const list_action& a : actions)
    if (name == a.action) run_list_action(a);
}
