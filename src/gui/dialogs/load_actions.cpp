#include "gui/dialogs/load_actions.h"

#include <gtk/gtk.h>
#include <tcl.h>

#include "gui/dialogs/clear_design_dialog.h"
#include "gui/main_window.h"
#include "io/def_reader.h"
#include "io/design_directory.h"
#include "io/verilog_reader.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

const char* const verilogquestion =
    "WARNING: VERILOG design data Exist in Memory!\n\nLoading a new VERILOG file requires clearing any loaded "
    "VERILOG,\n DEF, SDF and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new "
    "VERILOG file.\n\nPress CANCEL to keep existing design data.\n";
const char* const defquestion =
    "WARNING: VERILOG/DEF design data Exist in Memory!\n\nLoading a new DEF file requires clearing any loaded DEF,\n "
    "SDF and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new DEF file.\n\nPress "
    "CANCEL to keep existing design data.\n";
const char* const designlefquestion =
    "WARNING: LEF design data Exist in Memory!\n\nLoading a new LEF file requires clearing any loaded LEF, DEF,\n SDF "
    "and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new LEF file.\n\nPress "
    "CANCEL to keep existing design data.\n";

// The error box, from whichever thread runs the body.
void errorbox(const char* message) {
  GdkGuard hold;
  errordialog(message);
}

// What the console does after each line: the browser and the layout view follow the load.
void view_follows() {
  if (!after_console_command) return;
  GdkGuard hold;
  after_console_command();
}

// The frame of every load: busy cursor, the question, the chooser, the body on the console
// thread, the cursor back on every way out.
template <typename Guard, typename Body>
void load_frame(const char* title, bool folder, Guard guard, Body body) {
  setcursor(1);
  if (guard()) {
    const std::vector<std::string> paths = choose_load_paths(title, folder, false);
    if (!paths.empty()) {
      const std::string path = paths.front();
      run_on_console_thread([body, path] { body(path); });
    }
  }
  setcursor(0);
}

bool netlist_question() {
  const int s = currentflowstep;
  if (verilogloaded[s] != 1 && defloaded[s] != 1 && sdfloaded[s] != 1) return true;
  return cleardesigndatadialog_keeplibrary(verilogquestion) == 0;
}

}  // namespace

std::vector<std::string> choose_load_paths(const char* title, bool folder, bool multiple) {
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      title, qelwindow ? GTK_WINDOW(qelwindow) : nullptr,
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "gtk-cancel",
      GTK_RESPONSE_CANCEL, "gtk-open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_widget_set_name(chooser, "loadfilechooser");
  gtk_window_set_modal(GTK_WINDOW(chooser), TRUE);
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), ".");
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(chooser), multiple ? TRUE : FALSE);
  std::vector<std::string> paths;
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    for (GSList* n = names; n; n = n->next) {
      paths.emplace_back(static_cast<char*>(n->data));
      g_free(n->data);
    }
    g_slist_free(names);
  }
  gtk_widget_destroy(chooser);
  return paths;
}

int loadverilogbody(const std::string& path) {
  if (load_verilog_netlist(path.c_str(), currentflowstep) != 0) {
    errorbox("ERROR: VERILOG File Error!");
    view_follows();
    return -1;
  }
  view_follows();
  return 0;
}

int loaddefbody(const std::string& path) {
  const int step = currentflowstep;
  if (!check_lef_loaded()) {
    errorbox("ERROR: No LEF Library Loaded For the Current Flow Step.\n");
    return -1;
  }
  // Onto a Verilog netlist of the step the DEF is read in incremental mode (the reader says so).
  const int status = load_def_file(path, step, tclinterp, false, false);
  if (status == DEF_INVALID) errorbox("ERROR: Invalid DEF File!");
  else if (status != 0) errorbox("ERROR: DEF File Error!");
  view_follows();
  return status == 0 ? 0 : -1;
}

int loaddesignactionbody(const std::string& folder) {
  if (!tclinterp) return -1;
  const int status = load_design_directory(tclinterp, folder);
  view_follows();
  return status == TCL_OK ? 0 : -1;
}

void sourcetclscriptbody(const std::string& path) {
  if (!tclinterp) return;
  print_info("INFO: Sourcing TCL Script from File: %s\n", path.c_str());
  // The file is sourced by name: nothing in the path is substituted.
  tclfileeval(tclinterp, path);
  print_info("INFO: TCL Script Sourcing Complete.\n");
  view_follows();
}

void loadverilogaction() { load_frame("Manually Load VERILOG File", false, netlist_question, loadverilogbody); }

void loaddefaction() {
  // A Verilog netlist alone is no refusal: the DEF then places it (incremental mode).
  load_frame(
      "Manually Load DEF File", false,
      [] {
        const int s = currentflowstep;
        if (defloaded[s] != 1 && sdfloaded[s] != 1) return true;
        return cleardesigndatadialog_keeplibrary(defquestion) == 0;
      },
      loaddefbody);
}

void loaddesignaction() {
  load_frame(
      "Load Design", true,
      [] {
        if (lefloaded == 1 && cleardesigndatadialog(designlefquestion, 0) != 0) return false;
        return netlist_question();
      },
      loaddesignactionbody);
}

void sourcetclscriptaction() {
  load_frame("Source TCL Script", false, [] { return true; }, sourcetclscriptbody);
}
