#include "gui/dialogs/load_actions.h"

#include <gtk/gtk.h>
#include <tcl.h>

#include "gui/dialogs/clear_design_dialog.h"
#include "gui/dialogs/dialog_widgets.h"
#include "gui/main_window.h"
#include "io/def_reader.h"
#include "io/design_directory.h"
#include "io/lef_commands.h"
#include "io/verilog_reader.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"
#include "timing/outside/outside_annotation.h"
#include "timing/outside/sdf_reader.h"
#include "timing/outside/sta_report_reader.h"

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
const char* const lefquestion =
    "WARNING: LEF design data Exist in Memory!\n\nLoading a new LEF file requires clearing any loaded LEF, LIB,\n "
    "VERILOG, DEF, SDF and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new LEF "
    "file.\n\nPress CANCEL to keep existing design data.\n";
const char* const libquestion =
    "WARNING: LIB design data Exist in Memory!\n\nLoading a new LIB file adds a library corner and requires "
    "clearing the loaded\n VERILOG, DEF, SDF and STA design data of the current flow step.\n\nPress OK to clear "
    "loaded design data, and subsequently load a new LIB file.\n\nPress CANCEL to keep existing design data.\n";
const char* const staquestion =
    "WARNING: STA design data Exist in Memory!\n\nLoading a new STA report requires clearing any loaded DEF,\n SDF "
    "and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new STA report "
    "file.\n\nPress CANCEL to keep existing design data.\n";
const char* const sdfquestion =
    "WARNING: SDF design data Exist in Memory!\n\nLoading a new SDF file requires clearing any loaded DEF,\n SDF "
    "and STA design data.\n\nPress OK to clear loaded design data, and subsequently load a new SDF "
    "file.\n\nPress CANCEL to keep existing design data.\n";
const char* const lefemptyfile = "ERROR: LEF File Error! No Library Elements, Sites Layers or Vias Declared.\n";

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

// The same for the library loads, whose chooser takes several files.
template <typename Guard, typename Body>
void load_files_frame(const char* title, Guard guard, Body body) {
  setcursor(1);
  if (guard()) {
    const std::vector<std::string> paths = choose_load_paths(title, false, true);
    if (!paths.empty()) run_on_console_thread([body, paths] { body(paths); });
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
  if (gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) paths = chosen_filenames(chooser);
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

int loadlefbody(const std::vector<std::string>& paths) {
  if (paths.size() > size_t(MAXLEFFILES)) {
    print_error("ERROR: Too many LEF Files Selected. Supported maximum in current version is %d.\n"
                "Please contact the EDA Tool developers for fixing this problem.\n",
                MAXLEFFILES);
    errorbox("ERROR: Too many LEF Files Selected!");
    return -1;
  }
  // The library before stays loaded when a file fails, and so does its timing library.
  const int status = load_lef_library(tclinterp, paths, lefemptyfile);
  if (status == LEF_LOAD_FAILED) errorbox(lefemptyfile);
  view_follows();
  return status == 0 ? 0 : -1;
}

int loadlibbody(const std::vector<std::string>& paths) {
  if (paths.size() > size_t(MAXLIBFILESPERCORNER)) {
    print_error("ERROR: Too many LIB Files Selected. Supported maximum in current version is %d.\n"
                "Please contact the EDA Tool developers for fixing this problem.\n",
                MAXLIBFILESPERCORNER);
    errorbox("ERROR: Too many LIB Files Selected!");
    return -1;
  }
  // A library already loaded gets the files as one more corner: the corners before are read
  // again with it, and again alone should the new one fail, so that nothing loaded is lost.
  std::vector<std::vector<std::string>> before;
  if (libloaded == 1) before = libfilenames;
  std::vector<std::vector<std::string>> corners = before;
  corners.push_back(paths);
  const int corner = int(corners.size()) - 1;
  for (size_t i = 0; i < paths.size(); ++i)
    printf("DEBUG: libfilenames[%d][%d] = %s\n", int(i), corner, paths[i].c_str());
  if (!before.empty()) clear_liberty_library_data();
  const bool loaded = load_liberty_library(corners);
  if (!loaded && !before.empty()) {
    print_info("INFO: Reloading the previously loaded Library Corners.\n");
    load_liberty_library(before);
  }
  view_follows();
  return loaded ? 0 : -1;
}

int load_annotation_file(const std::string& path, int step, bool sdf, bool refusesmalltable) {
  auto reader = sdf ? processSDF : processSTAreport;
  (sdf ? sdffilenames : stafilenames)[step] = path;
  const uint64_t count = reader(path, step, 1, 0);
  if (count == OUTSIDE_READ_FAILED || count == 0) return -1;
  const bool fresh = !design[step].gatepins.built() || gatepinnum(step) == 0;
  if (fresh) {
    init_gatepinhash(step, count);
  } else if (refusesmalltable && gatepinnum(step) < count) {
    print_error("ERROR: Insufficient Memory Allocated during %s loading for design's Gates.\n%s\n",
                sdf ? "SDF" : "STA Report",
                sdf ? "Please use the Import Wizard, or Clear Data and Manually Reload DEF/SDF Data in the opposite "
                      "order."
                    : "Please use the Import Wizard, or Clear Data and Reload STA Report Data last.");
    return -1;
  } else {
    printf("Appending Gate Data.\n");
  }
  if (reader(path, step, 2, gatepinnum(step)) == OUTSIDE_READ_FAILED) {
    // A table built for this file alone goes with it.
    if (fresh) clear_gatepinhash(step);
    return -1;
  }
  (sdf ? sdfloaded : staloaded)[step] = 1;
  flowdata[step] = 1;
  return 0;
}

int loadstabody(const std::string& path) {
  const int status = load_annotation_file(path, currentflowstep, false, true);
  if (status == 0) refreshrhscanvas();
  view_follows();
  return status;
}

int loadsdfbody(const std::string& path) {
  const int status = load_annotation_file(path, currentflowstep, true, true);
  view_follows();
  return status;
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

void loadlefaction() {
  load_files_frame(
      "Manually Load LEF File", [] { return lefloaded != 1 || cleardesigndatadialog(lefquestion, 0) == 0; },
      loadlefbody);
}

void loadlibaction() {
  load_files_frame(
      "Manually Load LIB File",
      [] { return libloaded != 1 || cleardesigndatadialog_keeplibrary(libquestion) == 0; }, loadlibbody);
}

void loadstaaction() {
  load_frame(
      "Manually Load STA Report File", false,
      [] { return staloaded[currentflowstep] != 1 || cleardesigndatadialog_keeplibrary(staquestion) == 0; },
      loadstabody);
}

void loadsdfaction() {
  load_frame(
      "Manually Load SDF File", false,
      [] { return sdfloaded[currentflowstep] != 1 || cleardesigndatadialog_keeplibrary(sdfquestion) == 0; },
      loadsdfbody);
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
