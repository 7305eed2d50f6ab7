// Report Net Congestion, Report Placement Density and Remove Congestion Map: the dialogs that set
// the bin grid and run the congestion and density engines of the current flow step, and the
// congestion bins shown in the layout view.
#include <gtk/gtk.h>
#include <tcl.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "gui/dialogs/dialog_widgets.h"
#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/netmetrics/density_map.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

bool guard() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  errordialog("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  return false;
}

GtkWidget* frame(GtkWidget* box, const char* title) { return dialog_frame(box, title, false); }
void row(GtkWidget* rows, const char* label, GtkWidget* widget) { dialog_row(rows, label, widget); }
// A spin button of whole numbers.
GtkWidget* spin(const char* name, double value, double lo, double hi) { return dialog_spin(name, value, lo, hi, 1, 0); }
// A bin count: the unset count (-1) holds no value and shows the range's end; a set count shows
// as it is.
GtkWidget* bins_spin(const char* name, int64_t count, double lo, double hi) {
  return spin(name, count < 0 ? hi : double(count), lo, hi);
}
GtkWidget* combo(const char* name, std::initializer_list<const char*> texts, int active) {
  return dialog_combo(name, texts, active);
}
int value_of(GtkWidget* s) { return spin_int(s); }

// The bins as the console shows them, then the view at the whole die.
void show_bins(int step) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    append_netbins_to_drawbuffer(step);
  }
  request_drawbuffer_redraw(false);
  if (showgui == 1) {
    GdkGuard gdk;
    fit();
  }
}
}  // namespace

void reportnetcongestionaction() {
  if (!guard()) return;
  setcursor(1);
  GtkWidget* box = nullptr;
  GtkWidget* dialog = dialog_with_box("netcongestiondialog", "Net Congestion Parameters:\n\nPlease Specify.", 420, 360, box);
  GtkWidget* direction = combo("congestiondirection", {"Clockwise", "Counter Clockwise"}, congestionnetdirection ? 1 : 0);
  row(frame(box, "Estimation Net Direction"), "Net Direction", direction);
  GtkWidget* bins = frame(box, "Density Bins Numbers");
  // The unset counts (-1) are the largest unsigned values; they show clamped.
  GtkWidget* bx = bins_spin("congestionbinsx", densitybinsx, 5, 100);
  GtkWidget* by = bins_spin("congestionbinsy", densitybinsy, 5, 100);
  row(bins, "Horizontal", bx);
  row(bins, "Vertical", by);
  GtkWidget* report = spin("congestionreportbins", 10, 5, 50);
  row(frame(box, "Number of Bins to Report"), "Bins to Report", report);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const int d = gtk_combo_box_get_active(GTK_COMBO_BOX(direction));
    const long x = value_of(bx), y = value_of(by), n = value_of(report);
    print_info("INFO: Setting the Placement Congestion Density Bins x and y to %lu and %lu.\n", (unsigned long)x,
               (unsigned long)y);
    densitybinsx = x;
    densitybinsy = y;
    congestionnetdirection = d;
    printf(d != 0 ? "INFO: Net Congestion Estimation Direction for BB HPWL Routing Prediction is Counter-clockwise.\n"
                  : "INFO: Net Congestion Estimation Direction for BB HPWL Routing Prediction is Clockwise.\n");
    fflush(stdout);
    const int step = currentflowstep;
    // The listing is the console's: the same extraction, map and fullest-first lines.
    run_on_console_thread([n, step] {
      if (!tclinterp) return;
      Tcl_Obj* words[2] = {Tcl_NewStringObj("report_net_congestion", -1), Tcl_NewLongObj(n)};
      tclwrapeval(tclinterp, Tcl_NewListObj(2, words));
      fflush(stdout);
      show_bins(step);
    });
  }
  gtk_widget_destroy(dialog);
  setcursor(0);
}

void reportplacementdensityaction() {
  if (!guard()) return;
  setcursor(1);
  GtkWidget* box = nullptr;
  GtkWidget* dialog =
      dialog_with_box("placementdensitydialog", "Placement Density Parameters:\n\nPlease Specify.", 420, 290, box);
  GtkWidget* bins = frame(box, "Density Bins Numbers");
  GtkWidget* bx = bins_spin("densitybinsx", densitybinsx, 5, 100);
  GtkWidget* by = bins_spin("densitybinsy", densitybinsy, 5, 100);
  row(bins, "Horizontal", bx);
  row(bins, "Vertical", by);
  GtkWidget* cells = combo("densitycells", {"Legal Cells", "All Cells"}, 0);
  row(frame(box, "Density Cells"), "Cells", cells);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const int c = gtk_combo_box_get_active(GTK_COMBO_BOX(cells));
    const long x = value_of(bx), y = value_of(by);
    print_info("INFO: Setting the Placement Congestion Density Bins x and y to %lu and %lu.\n", (unsigned long)x,
               (unsigned long)y);
    densitybinsx = x;
    densitybinsy = y;
    const int step = currentflowstep;
    if (c == 0 && placementstate[step] != PLACEMENT_NODATA && placementstate[step] != PLACEMENT_FINALISED)
      print_warning("WARNING: Computing Placement Density only for Legally Placed Components. Use -all parameter to "
                    "Compute the Placement Density considering all Components.\n");
    density_result d;
    if (compute_placement_density(d, c, 1, step)) {
      print_info("INFO: Overlap Metric = %.3f\n", d.overlapmetric);
      print_info("INFO: Maximum Bin Density/Utilisation = %.3f (%.3f%%)\n", d.maxdensity, 100 * d.maxdensity);
      print_info("INFO: Total Bin Density = %.3f\n", d.meanoverflow);
      print_info("INFO: Total Violating Bins = %lu\n", (unsigned long)d.fullbins);
    }
    fflush(stdout);
  }
  gtk_widget_destroy(dialog);
  setcursor(0);
}

void removecongestionmapaction() {
  const int step = currentflowstep;
  clear_netbins();
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    if (drawbuffer) {
      append_plblockages_to_drawbuffer(step);
      if (mlclustersnum(step) != 0) append_mlcluster_BBs_to_drawbuffer(step);
      append_netbins_to_drawbuffer(step);
    }
  }
  request_drawbuffer_redraw(false);
  if (showgui == 1) fit();
}
