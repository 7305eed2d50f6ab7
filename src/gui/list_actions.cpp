// The list and report rows of the menus: each checks that its data exist (the guard line, and a
// box for some) and then prints what its console twin prints, by running that command.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/library_tables.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

enum guard_kind { no_guard, lef, design, design_or_sdf, sta, placeable, blockages };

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
    {"ReportDesignAction", design, kNoNetlist, false, "report_design", false},
    {"ListLibraryInformationAction", lef, "ERROR: No LEF Library Loaded For the Current Flow Step.", false,
     "list_library_info", true},
    {"ListVerilogModulesAction", design, kNoNetlist, false, "list_verilog_modules", true},
    {"ListPhysicalComponentsAction", design, "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.",
     false, "list_components", true},
    {"ListGatePinsAction", design_or_sdf, "ERROR: No DEF, SDF or VERILOG File Loaded For the Current Flow Step.", false,
     "list_gatepins", true},
    {"ListSpecialNetsAction", design, kNoNetlist, false, "list_specialnets", true},
    {"ListNetsAction", design, kNoNetlist, false, "list_nets", true},
    {"ListCellGroupsSummaryAction", placeable, kNoNetlist, false, "report_cellgroups_summary", true},
    {"ListCellGroupsDetailsAction", placeable, kNoNetlist, false, "report_cellgroups_details", true},
    {"ListPlacementModulesAction", placeable, kNoNetlist, true, "list_placeable_modules", true},
    {"ListPlacementBlockagesAction", blockages, kNoNetlist, true, "list_placement_blockages", true},
    {"ListPlacedIO", no_guard, nullptr, false, nullptr, true},
    {"ReportFloorplanAction", no_guard, nullptr, false, "report_floorplan", false},
    {"ListFloorplanConnectionsAction", no_guard, nullptr, false, nullptr, false},
    {"ListMLClustersHierarchyAction", design, kNoNetlist, true, "report_mlclusters_hierarchy", false},
    {"ListMLClustersAction", design, kNoNetlist, true, "report_mlclusters", false},
};

void refuse(const char* message, bool box) {
  print_error("%s\n", message);
  if (box) errordialog((std::string(message) + "\n").c_str());
}

bool guard(const list_action& a) {
  const int fs = currentflowstep;
  switch (a.guard) {
    case no_guard: return true;
    case lef:
      if (lefloaded == 1) return true;
      break;
    case design:
      if (design_loaded(fs)) return true;
      break;
    case design_or_sdf:
      if (design_loaded(fs) || sdfloaded[fs] == 1) return true;
      break;
    case sta:
      if (staloaded[fs] == 1) return true;
      break;
    case placeable:
    case blockages:
      if (!design_loaded(fs)) break;
      if (a.guard == placeable && plmodulesexist[fs] != 1) {
        refuse("ERROR: Placeable Modules do not exist For the Current Flow Step.", false);
        return false;
      }
      if (a.guard == blockages && plblockages[fs].empty()) {
        refuse("ERROR: Placement Blockages do not exist For the Current Flow Step.", false);
        return false;
      }
      return true;
  }
  refuse(a.message, a.box);
  return false;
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
  } else if (std::string(a.action) == "ListPlacedIO") {
    dump_coresides_contents(currentflowstep);
  } else {
    dump_fptree_connections(currentflowstep);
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
