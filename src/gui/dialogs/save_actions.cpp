#include "gui/dialogs/save_actions.h"

#include <gtk/gtk.h>
#include <tcl.h>

#include <cstring>

#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/tables/design_tables.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

enum save_guard { GUARD_NONE, GUARD_GROUPS, GUARD_PLACEMENT, GUARD_ROWS_GROUPS, GUARD_FLOORPLAN };

struct export_row {
  const char* action;
  save_guard guard;
  const char* object;  // what the cell-group guard says cannot be saved
  const char* title;
  const char* command;  // the console command that writes the file
};

const export_row exports[] = {
    {"SaveCellGroups", GUARD_GROUPS, "Cell Groups", "Save Cell Groups TCL Script", "save_cellgroups"},
    {"SaveCellGroupsReport", GUARD_GROUPS, "Cell Groups Report", "Save Cell Groups Report",
     "save_cellgroups_report_file"},
    {"SaveCellGroupsComponentsList", GUARD_GROUPS, "Cell Groups Components List", "Save Cell Groups Components List",
     "save_cellgroups_components_list"},
    {"SaveCellGroupsPlacementTcl", GUARD_GROUPS, "Cell Groups Placement", "Save Cell Groups Placement TCL Script",
     "save_cellgroups_placement"},
    {"SaveCellGroupsParametersTcl", GUARD_GROUPS, "Cell Groups Parameters", "Save Cell Groups Parameters TCL Script",
     "save_cellgroups_parameters"},
    {"SaveComponentsPlacementTcl", GUARD_NONE, nullptr, "Save Components Placement TCL Script",
     "save_components_placement"},
    {"SaveTopLevelIOPlacementTcl", GUARD_NONE, nullptr, "Save Top-level I/O Pin TCL Script", "save_io_placement"},
    {"SaveDEFAction", GUARD_PLACEMENT, nullptr, "Export Data to DEF File", "save_def"},
    {"SaveSDPAction", GUARD_ROWS_GROUPS, "SDP", "Export SDP File", "save_cellgroups_SDP"},
    {"SaveFloorplanTclAction", GUARD_FLOORPLAN, nullptr, "Export Floorplan to TCL Script", "save_floorplan"},
};

const export_row* find_export(const char* action) {
  for (const export_row& r : exports)
    if (!strcmp(r.action, action)) return &r;
  return nullptr;
}

// A refused guard: the console line in red, then its box.
bool refuse(const std::string& line, const std::string& box) {
  print_error("%s\n", line.c_str());
  errordialog(box.c_str());
  return false;
}

bool netlist_guard() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  return false;
}

bool groups_guard(const char* object) {
  if (get_total_cellgroups(currentflowstep) != 0) return true;
  return refuse(std::string("ERROR: No Cell Groups exist in the Design. Cannot Save ") + object + ".",
                std::string("ERROR: No Cell Groups exist in the Design.\n Cannot Save ") + object + ".\n");
}

// The guards that come before the busy cursor.
bool export_guards(const export_row& r) {
  if (!netlist_guard()) return false;
  const int step = currentflowstep;
  switch (r.guard) {
    case GUARD_PLACEMENT:
      if (placementstate[step] == PLACEMENT_NODATA)
        return refuse("ERROR: No Component Placement Data Exists For the Current Flow Step! Cannot Save DEF.",
                      "ERROR: No Component Placement Data Exists For the Current Flow Step!\n\nCannot Save DEF.\n");
      return true;
    case GUARD_ROWS_GROUPS:
      if (design[step].rows.empty())
        return refuse("ERROR: Core Rows do not exist in the Design. Cannot Save Cell Groups SDP File.",
                      "ERROR: No Component Placement Data Exists For the Current Flow Step!\n\nCannot Save SDP.\n");
      return true;
    case GUARD_FLOORPLAN:
      if (fptreesize() == 0)
        return refuse("ERROR: No Floorplan Data Exists For the Current Flow Step! Cannot Save Floorplan TCL Script.",
                      "ERROR: No Floorplan Data Exists For the Current Flow Step!\n\nCannot Save Floorplan TCL "
                      "Script.\n");
      return true;
    default:
      return true;
  }
}

// The console command with the path as one word, on the console thread's interpreter.
int run_writer(const char* command, const std::string& path) {
  if (!tclinterp) return -1;
  Tcl_Obj* words[2] = {Tcl_NewStringObj(command, -1), Tcl_NewStringObj(path.c_str(), -1)};
  const int ok = tclwrapeval(tclinterp, Tcl_NewListObj(2, words));
  fflush(stdout);
  return ok == 1 ? 0 : -1;
}

}  // namespace

std::string choose_save_path(const char* title, bool folder) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title, qelwindow ? GTK_WINDOW(qelwindow) : nullptr,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_SAVE, "gtk-cancel",
      GTK_RESPONSE_CANCEL, folder ? "gtk-open" : "gtk-save", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_widget_set_name(chooser, "savefilechooser");
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), ".");
  std::string path;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser))) {
      path = name;
      g_free(name);
    }
  }
  gtk_widget_destroy(chooser);
  return path;
}

int savedesignactionbody(const std::string& folder) { return run_writer("save_design", folder); }

int saveexportbody(const char* action, const std::string& path) {
  const export_row* r = find_export(action);
  return r ? run_writer(r->command, path) : -1;
}

void savedesignaction() {
  if (lefloaded != 1) {
    refuse("ERROR: No LEF Library Loaded.", "ERROR: No LEF Library Loaded.\n");
    return;
  }
  if (!design_loaded(currentflowstep)) {
    refuse("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.",
           "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
    return;
  }
  setcursor(1);
  const std::string folder = choose_save_path("Save Design", true);
  if (!folder.empty()) run_on_console_thread([folder] { savedesignactionbody(folder); });
  setcursor(0);
}

void saveexportaction(const char* action) {
  const export_row* r = find_export(action);
  if (!r || !export_guards(*r)) return;
  setcursor(1);
  if (r->guard == GUARD_GROUPS || r->guard == GUARD_ROWS_GROUPS) {
    if (!groups_guard(r->object)) {
      setcursor(0);
      return;
    }
  }
  const std::string path = choose_save_path(r->title, false);
  if (!path.empty()) {
    const std::string command = r->command;
    run_on_console_thread([command, path] { run_writer(command.c_str(), path); });
  }
  setcursor(0);
}
