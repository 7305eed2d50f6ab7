// The floorplan module dialogs: the utilisation of one module (from the hierarchy browser's menu)
// and the filter of floorplan modules by their properties (main menu).
#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/gui_actions.h"
#include "gui/hierarchy_browser.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

GtkWidget* question(const char* name, const char* markup, int width, int height) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, width, height);
  return dialog;
}

GtkWidget* spin(const char* name, double value, double lo, double hi, int digits) {
  GtkAdjustment* adj = GTK_ADJUSTMENT(gtk_adjustment_new(value, lo, hi, 1, 0, 0));
  GtkWidget* s = gtk_spin_button_new(adj, 1, guint(digits));
  gtk_widget_set_name(s, name);
  return s;
}

// The floorplan after utilisations or flags changed, and the view back at the whole die.
void refresh_floorplan(int step) {
  rebuild_fptree(step, false);
  refresh_floorplan_drawbuffer(step);
  if (showgui == 1) fit();
}

// Every module's utilisation, to put back when the new core cannot be made.
std::vector<std::pair<hashref, double>> utilisations(int step) {
  std::vector<std::pair<hashref, double>> saved;
  design[step].modules.for_each([&](hashref r, const auto&) { saved.emplace_back(r, plmodule(step, r).utilisation); });
  return saved;
}
}  // namespace

void hierarchybrowserfloorplanoptionsdialog(hashref m) {
  const int step = currentflowstep;
  DesignStep& d = design[step];
  if (Fptree.empty()) {
    print_warning("WARNING: Cannot Set Module Floorplanning Options - You must Initialise the Floorplan before Setting "
                  "Module Floorplanning Options.\n");
    errordialog("ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan before\n Setting Module "
                "Floorplanning Options.");
    return;
  }
  double sw = 0, sh = 0;
  if (!lefsite_getsite(plsitename.c_str(), &sw, &sh)) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    errordialog("ERROR: Unable to Identify Placement Site.\n");
    return;
  }
  print_info("INFO: LEF Placement Selected Site: %s (%.3f x %.3f)\n", plsitename.c_str(), sw, sh);
  plmodule_record& pm = plmodule(step, m);
  if (pm.floorplanmodule == 0) {
    errordialog("ERROR: Selected Module is Toggled out of the Floorplan.\n\nThe Selected Module must be Toggled in, to "
                "adjust its Utilisation.\n");
    return;
  }
  setcursor(1);
  const std::string name = d.modules.name(m);
  GtkWidget* dialog = question("floorplanoptionsdialog",
                               "Individual Module Floorplanning Options:\n\nPlease Specify Module's Floorplan Utilisation.",
                               400, 250);
  GtkWidget* box = gtk_vbox_new(TRUE, 0);
  const std::string text = "Module: " + name + "\nHierarchical Instance Name: " +
                           (d.modules[m].physicalcontainer ? std::string("*") : d.modules[m].hierarchyname);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(text.c_str()), TRUE, TRUE, 0);
  GtkWidget* frame = gtk_frame_new("Module Utilisation");
  GtkWidget* row = gtk_hbox_new(TRUE, 0);
  GtkWidget* value = spin("utilisationspin", 100 * pm.utilisation, 0.001, 100, 2);
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new("Utilisation %"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), value, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), row);
  gtk_box_pack_start(GTK_BOX(box), frame, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const double v = gtk_spin_button_get_value(GTK_SPIN_BUTTON(value));
    print_info("INFO: Setting Utilisation of Module %s to %.2f%%\n", name.c_str(), v);
    const double factor = v / 100 / pm.utilisation;
    printf("DEBUG: utilisationscalingfactor = %.3f\n", factor);
    const auto saved = utilisations(step);
    update_module_utilisations_down(m, step, factor);
    const double A = update_module_utilisations_up(d.topmodule, step);
    const plmodule_record& top = plmodule(step, d.topmodule);
    printf("DEBUG: topmodulearea = %.3f\n", top.area);
    const double W = coreareax[step], H = coreareay[step], aspect = W / H;
    print_info("INFO: Current Core Dimensions are (%.3f, %.3f)\n", W, H);
    print_info("INFO: Top-Level Utilisation is to be Updated to %.2f%%\n", 100 * top.utilisation);
    const double side = std::sqrt(A * aspect);
    const double across = std::round(side / sw), rows = std::round(side / aspect / sh);
    const uint64_t n = across > 0 ? uint64_t(across) : 0, r = rows > 0 ? uint64_t(rows) : 0;
    if (n == 0 || r == 0) {
      if (n == 0)
        print_error("ERROR: Core Area cannot be Covered Vertically by Site %s Rows. Please appropriately Re-Initialise "
                    "Floorplan.\n",
                    plsitename.c_str());
      else
        print_error("ERROR: Core Area cannot be Covered Horizontally by Site %s. Please appropriately Re-Initialise "
                    "Floorplan.\n",
                    plsitename.c_str());
      // A refused change leaves the floorplan as it was, utilisations included.
      for (const auto& [module, u] : saved) plmodule(step, module).utilisation = u;
      update_module_utilisations_up(d.topmodule, step);
    } else {
      coreareax[step] = double(n) * sw;
      coreareay[step] = double(r) * sh;
      const double u = top.area / (coreareax[step] * coreareay[step]);
      print_info("INFO: Top-Level Utilisation Updated to %.2f%%\n", 100 * u);
      coreutilisation = u;
      dieareax[step] = 2 * corexoffset[step] + coreareax[step];
      dieareay[step] = 2 * coreyoffset[step] + coreareay[step];
      print_info("INFO: Re-Setting Core Dimensions to (%.3f, %.3f)\n", coreareax[step], coreareay[step]);
      print_info("INFO: Re-Setting Die Dimensions to (%.3f, %.3f)\n", dieareax[step], dieareay[step]);
      refresh_floorplan(step);
    }
  }
  gtk_widget_destroy(dialog);
  setcursor(0);
}

void filterfloorplanmodulesaction() {
  const int step = currentflowstep;
  if (!design_loaded(step)) {
    print_error("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
    errordialog("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
    return;
  }
  if (Fptree.empty()) {
    print_error("ERROR: No Floorplan Data Exists For the Current Flow Step! Cannot Filter Floorplan Modules.\n");
    errordialog("ERROR: No Floorplan Data Exists For the Current Flow Step!\n\nCannot Filter Floorplan Modules.\n");
    return;
  }
  setcursor(1);
  GtkWidget* dialog = question("filterfloorplanmodulesdialog", "Filter Floorplan Modules Parameters:\n\nPlease Specify.",
                               360, 280);
  GtkWidget* frame = gtk_frame_new("Filter Floorplan Modules Settings");
  GtkWidget* box = gtk_vbox_new(TRUE, 0);
  GtkWidget* nogroups = gtk_check_button_new_with_label("Toggle Out Modules without Cell Groups");
  GtkWidget* bysize = gtk_check_button_new_with_label("Toggle Out Modules based on Minimum Cell Size");
  gtk_widget_set_name(nogroups, "nocellgroupscheck");
  gtk_widget_set_name(bysize, "minimumcellsizecheck");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(nogroups), TRUE);
  GtkWidget* row = gtk_hbox_new(TRUE, 0);
  GtkWidget* size = spin("minimumcellsizespin", 10, 1, 50000, 0);
  gtk_box_pack_start(GTK_BOX(row), gtk_label_new("Minimum Cell Size"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), size, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), nogroups, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bysize, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), box);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), frame, TRUE, TRUE, 0);
  gtk_widget_show_all(dialog);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const int g = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(nogroups)) ? 1 : 0;
    const int h = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(bysize)) ? 1 : 0;
    const uint64_t m = uint64_t(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(size)));
    printf("DEBUG: toggleoutnocellgroupsvalue = %d\n", g);
    printf("DEBUG: toggleoutbysizevalue = %d\n", h);
    printf("DEBUG: minimumcellsizevalue = %lu\n", (unsigned long)m);
    if (g == 1) print_info("INFO: Setting Floorplan Module Filtering Criterion as without Cell Groups.\n");
    if (h == 1) print_info("INFO: Setting Floorplan Module Filtering Criterion as Minimum Cell Size of %lu.\n", (unsigned long)m);
    filter_floorplan_modules(g, h, m, step);
    if (showgui == 1) create_hierarchybrowser_tree(step);
    clear_intermodule_connections();
    reset_placed_pins(step);
    rebuild_fptree(step, true);
    refresh_floorplan_drawbuffer(step);
    if (showgui == 1) fit();
  }
  gtk_widget_destroy(dialog);
  setcursor(0);
}
