#include "gui/dialogs/floorplan_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>

#include "gui/dialogs/dialog_frame.h"
#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/fptree_optimise.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

// After a floorplan change: the display list, the view at the whole die, the browser.
void fitted_view_follows() {
  eco_update_drawbuffer();
  if (showgui != 1) return;
  GdkGuard hold;
  fit();
  if (after_console_command) after_console_command();
}

}  // namespace

void initialisefloorplanaction() {
  if (!netlist_guard()) return;
  const int step = currentflowstep;
  check_placement_site(step);
  double sw = 0, sh = 0;
  if (!lefsite_getsite(plsitename.c_str(), &sw, &sh)) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    errordialog("ERROR: Unable to Identify Placement Site.\n");
    return;
  }
  print_info("INFO: LEF Placement Selected Site: %s (%.3f x %.3f)\n", plsitename.c_str(), sw, sh);
  setcursor(1);
  GtkWidget* box = nullptr;
  GtkWidget* dialog = dialog_with_box("initialisefloorplandialog",
                                      "Initialise Floorplan:\n\nPlease Specify Core Box or Utilisation/Aspect Ratio,\n"
                                      "as well as Die Horizontal and Vertical Offset.",
                                      500, 500, box);
  GtkWidget* sides = gtk_hbox_new(TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), sides, TRUE, TRUE, 0);
  const double grid = library.manufacturinggrid;
  GtkWidget* core = dialog_frame(sides, "Core Box Area");
  GtkWidget* w = dialog_spin("corewidth", 0, 0, 1000000, grid, 3);
  GtkWidget* h = dialog_spin("coreheight", 0, 0, 1000000, grid, 3);
  GtkWidget* exact = gtk_check_button_new_with_label("Exact Core Dimensions");
  gtk_widget_set_name(exact, "exactcore");
  dialog_row(core, "Core Width", w);
  dialog_row(core, "Core Height", h);
  dialog_row(core, nullptr, exact);
  GtkWidget* ratio = dialog_frame(sides, "Utilisation/Aspect Ratio");
  GtkWidget* u = dialog_spin("utilisation", 100 * coreutilisation, 5, 80, 1, 0);
  GtkWidget* ar = dialog_spin("aspectratio", 1, 0.01, 100, 0.01, 2);
  dialog_row(ratio, "Utilisation %", u);
  dialog_row(ratio, "Aspect Ratio (W/H)", ar);
  GtkWidget* offsets = dialog_frame(box, "Die to Core Offset");
  GtkWidget* ho = dialog_spin("hoffset", 0, 0, 1000000, grid, 3);
  GtkWidget* vo = dialog_spin("voffset", 0, 0, 1000000, grid, 3);
  dialog_row(offsets, "Die to Core Horizontal Offset", ho);
  dialog_row(offsets, "Die to Core Vertical Offset", vo);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    floorplan_request q;
    q.width = spin_value(w);
    q.height = spin_value(h);
    q.explicitsize = q.width > 0 && q.height > 0;
    q.utilisation = spin_value(u);
    q.aspectratio = spin_value(ar);
    q.hoffset = spin_value(ho);
    q.voffset = spin_value(vo);
    q.exactcore = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(exact));
    // A width without sites names the rows, a height without rows the sites: the window's words.
    q.nositestext =
        "ERROR: Core Area cannot be Covered Vertically by Site %s Rows. Please appropriately Re-Initialise "
        "Floorplan.\n";
    q.norowstext =
        "ERROR: Core Area cannot be Covered Horizontally by Site %s. Please appropriately Re-Initialise "
        "Floorplan.\n";
    gtk_widget_destroy(dialog);
    dialog = nullptr;
    run_on_console_thread([q, step] {
      const int status = initialise_floorplan(q, step);
      if (status == FLOORPLAN_BAD_UTILISATION) {
        GdkGuard hold;
        errordialog("ERROR: Invalid Utilisation!\n\nCannot Initialise Floorplan\n");
      }
      if (status == 0) fitted_view_follows();
    });
  }
  if (dialog) gtk_widget_destroy(dialog);
  setcursor(0);
}

void floorplanrunaction() {
  if (!netlist_guard()) return;
  if (fptreesize() == 0) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan\nbefore invoking Floorplan "
                "Optimisation.\n");
    errordialog("ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking Floorplan "
                "Optimisation.");
    return;
  }
  setcursor(1);
  const double n = double(fptreesize());
  GtkWidget* box = nullptr;
  GtkWidget* dialog = dialog_with_box("floorplanrundialog",
                                      "Floorplan Optimisation:\n\nPlease Fine-tune FP Optimisation Parameters,\nor "
                                      "select OK to run with current Parameters.",
                                      600, 500, box);
  // A small tree's bound (2n x n^4) would clip the preset 20n: the preset stays reachable.
  const double most = std::max(2 * n * n * n * n * n, 20 * n);
  GtkWidget* it = dialog_spin("fpiterations", 20 * n, 2 * n, most, n, 0);
  dialog_row(dialog_frame(box, "Maximum Number of Iterations"), "Maximum Iterations Bound", it);
  GtkWidget* improvement = dialog_frame(box, "Improvement Termination Parameters");
  GtkWidget* di = dialog_spin("fpdeltaiterations", 20, 10, 5000, 10, 0);
  GtkWidget* dc = dialog_spin("fpdeltaimprovement", 2, 0.01, 20, 0.1, 2, 0.01);
  dialog_row(improvement, "Delta Iterations Interval", di);
  dialog_row(improvement, "Delta Improvement Termination %", dc);
  GtkWidget* cc = dialog_spin("fpmaximumdistance", 200, 100, 5000, 1, 0);
  dialog_row(dialog_frame(box, "Maximum Distance from Best Solution Termination Parameter"),
             "Maximum Distance Termination %", cc);
  GtkWidget* arb = dialog_spin("fparbound", 15, 1, 100000, 0.1, 1);
  dialog_row(dialog_frame(box, "Worst-Case Aspect Ratio Bound"), "Worst-Case AR (W/H or H/W)", arb);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const uint64_t maxiterations = uint64_t(spin_int(it)), deltaiter = uint64_t(spin_int(di));
    const double deltacutoff = spin_value(dc), costcutoff = spin_int(cc) / 100.0, arbound = spin_value(arb);
    const int step = currentflowstep;
    run_on_console_thread([=] {
      optimise_fptree(step, maxiterations, deltaiter, deltacutoff, costcutoff, arbound);
      extract_fptree_BB_to_plmodules(step);
      reset_placed_pins(step);
      fitted_view_follows();
    });
  }
  gtk_widget_destroy(dialog);
  setcursor(0);
}
