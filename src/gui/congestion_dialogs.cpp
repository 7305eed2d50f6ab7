// Report Net Congestion, Report Placement Density and Remove Congestion Map: the dialogs that set
// the bin grid and run the congestion and density engines of the current flow step, and the
// congestion bins shown in the layout view.
#include <gtk/gtk.h>
#include <tcl.h>

#include <cstdio>
#include <mutex>
#include <string>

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

GtkWidget* dialog_with_box(const char* name, const char* markup, int w, int h, GtkWidget*& box) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, w, h);
  box = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
  return dialog;
}

// A frame of labelled rows in `box`.
GtkWidget* frame(GtkWidget* box, const char* title) {
  GtkWidget* f = gtk_frame_new(title);
  GtkWidget* rows = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f), rows);
  gtk_box_pack_start(GTK_BOX(box), f, TRUE, TRUE, 0);
  return rows;
}

void row(GtkWidget* rows, const char* label, GtkWidget* widget) {
  GtkWidget* r = gtk_hbox_new(TRUE, 0);
  gtk_box_pack_start(GTK_BOX(r), gtk_label_new(label), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(r), widget, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(rows), r, TRUE, TRUE, 0);
}

// A bin count; the unset count (-1) shows clamped to the range, as any value outside it.
GtkWidget* spin(const char* name, double value, double lo, double hi) {
  GtkWidget* s = gtk_spin_button_new(GTK_ADJUSTMENT(gtk_adjustment_new(lo, lo, hi, 1, 0, 0)), 1, 0);
  gtk_widget_set_name(s, name);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), value);
  return s;
}

GtkWidget* combo(const char* name, std::initializer_list<const char*> texts, int active) {
  GtkWidget* c = gtk_combo_box_new_text();
  gtk_widget_set_name(c, name);
  for (const char* t : texts) gtk_combo_box_append_text(GTK_COMBO_BOX(c), t);
  gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
  return c;
}

int value_of(GtkWidget* s) { return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(s)); }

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
  GtkWidget* bx = spin("congestionbinsx", double(uint64_t(densitybinsx)), 5, 100);
  GtkWidget* by = spin("congestionbinsy", double(uint64_t(densitybinsy)), 5, 100);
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
  GtkWidget* bx = spin("densitybinsx", double(uint64_t(densitybinsx)), 5, 100);
  GtkWidget* by = spin("densitybinsy", double(uint64_t(densitybinsy)), 5, 100);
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
