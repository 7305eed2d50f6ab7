#include "gui/dialogs/placement_dialogs.h"

#include <gtk/gtk.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/dialogs/dialog_frame.h"
#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/parse_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/detailed/rh_legaliser.h"
#include "placement/floorplan/fptree_connections.h"
#include "placement/floorplan/io_placement.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

bool lef_guard() { return lefloaded == 1 || refuse("ERROR: No LEF Library Loaded.\n", "ERROR: No LEF Library Loaded.\n"); }


const char* const ordertexts[] = {"All", "Increasing", "Decreasing", "Centre-Outwards"};

// One dialog for both component legalisers; `rh` picks the radiation-hardened engine.
void legalise_components_dialog(bool rh) {
  const int step = currentflowstep;
  const int s = placementstate[step];
  if (!netlist_guard() || !floorplan_guard("running Components Placement Legalisation.") ||
      !state_guard(s >= 4 && s <= 9,
                   "ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! Cannot Run "
                   "Component Legalisation at this point.\n",
                   "ERROR: Design is NOT in Global Flat Placement State OR\nPhase II Placement State!\n\nCannot Run "
                   "Component Legalisation at this point."))
    return;
  struct Widgets {
    GtkWidget *dw, *bw, *cost, *order, *method;
  };
  run_dialog(
      "legalisecomponentsdialog", "Legalise Components Parameters:\n\nPlease Specify.", 530, 380,
      [](GtkWidget* box) {
        Widgets w;
        GtkWidget* f = dialog_frame(box, "Global Legalisation Parameters (Displacement vs HPWL)");
        w.dw = dialog_spin("displacementweight", 1, 0, 1, 0.01, 2, 0.01);
        w.bw = dialog_spin("boundweight", 1, 0, 1, 0.01, 2, 0.01);
        dialog_row(f, "Displacement Weight (to HPWL)", w.dw);
        dialog_row(f, "Bound Weight (to HPWL)", w.bw);
        w.cost = dialog_combo("costfunction",
                              {"Total Cell Displacement", "Mean Cell Displacement", "Single Cell Displacement"}, 2);
        dialog_row(dialog_frame(box, "Legalisation Displacement Cost Parameters"),
                   "Legalisation Displacement Cost Function", w.cost);
        w.order = dialog_combo("order", {ordertexts[0], ordertexts[1], ordertexts[2], ordertexts[3]}, 0);
        dialog_row(dialog_frame(box, "Legalisation Order Parameters"), "Legalisation Order Type", w.order);
        w.method = dialog_combo("blockagesmethod", {"Subrow Assignment - SRA", "Subrow ReAssignment - SRR"}, 0);
        dialog_row(dialog_frame(box, "Legalisation Blockages Parameters"), "Legalisation Blockages Method",
                   w.method);
        return w;
      },
      [rh, step](const Widgets& w) {
        const double dw = spin_value(w.dw), bw = spin_value(w.bw);
        const int cost = gtk_combo_box_get_active(GTK_COMBO_BOX(w.cost));
        const int order = gtk_combo_box_get_active(GTK_COMBO_BOX(w.order));
        const int method = gtk_combo_box_get_active(GTK_COMBO_BOX(w.method));
        printf("DEBUG: legalisationdisplacementweightvalue = %.3f\n", dw);
        printf("DEBUG: legalisationboundweightvalue = %.3f\n", bw);
        printf("DEBUG: legalisationdisplacementcostfunctioncomboboxvalue = %d\n", cost);
        printf("DEBUG: legalisationordercomboboxvalue = %d\n", order);
        printf("DEBUG: legalisationblockagesmethodcomboboxvalue = %d\n", method);
        print_info("INFO: Setting Legalisation Displacement Weight (to HPWL) to %.3lf.\n", dw);
        displacementweight = dw;
        print_info("INFO: Setting Legalisation Bound Weight (to HPWL) to %.3lf.\n", bw);
        boundweight = bw;
        print_info("INFO: Setting Component Legalisation Displacent Cost Function to %d.\n", cost);
        displacementcostfunction = cost;
        run_on_console_thread([rh, step, order, method] {
          // The legalisers need rows to legalise into (the console commands' check).
          if (check_rows_exist(step)) {
            if (rh) legalise_RH_components_2D(step, order, method);
            else legalise_components_2D(step, order, method, nullptr);
          }
          view_follows();
        });
      });
}

}  // namespace

std::vector<std::string> split_scanpin_entry(const std::string& text) {
  std::vector<std::string> names;
  std::string piece;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\a' || c == ',') {
      if (!piece.empty()) names.push_back(std::move(piece));
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) names.push_back(std::move(piece));
  return names;
}

void ioplacementrunaction() {
  if (!lef_guard() || !netlist_guard() || !floorplan_guard("invoking Top-Level I/O Pin Placement.")) return;
  setcursor(1);
  const int step = currentflowstep;
  run_on_console_thread([step] {
    // A run whose pins do not fit leaves none placed (the placer says why).
    // The pins extend the display list; without one yet, the whole list is built.
    if (place_toplevel_io_pins(step) == 0) {
      if (drawbuffer) refresh_moduleports_drawbuffer(step);
      else eco_update_drawbuffer();
    }
    reset_views();
    if (showgui == 1 && after_console_command) {
      GdkGuard hold;
      after_console_command();
    }
  });
  setcursor(0);
}

void placementsetupaction() {
  if (!lef_guard()) return;
  struct Widgets {
    GtkWidget *site, *wl, *fi, *scan, *spacing, *hlayer, *hmult, *vlayer, *vmult;
  };
  run_dialog(
      "placementsetupdialog", "Placement Setup Global Parameters:\n\nPlease Specify.", 620, 560,
      [](GtkWidget* box) {
        Widgets w;
        w.site = gtk_combo_box_new_text();
        gtk_widget_set_name(w.site, "site");
        // The site in force is preselected: OK without a change keeps it.
        int current = 0;
        for (size_t i = 0; i < library.lefsites.size(); ++i) {
          gtk_combo_box_append_text(GTK_COMBO_BOX(w.site), library.lefsites[i].name.c_str());
          if (library.lefsites[i].name == plsitename) current = int(i);
        }
        gtk_combo_box_set_active(GTK_COMBO_BOX(w.site), current);
        dialog_row(dialog_frame(box, "Placement LEF Site"), "Core Area LEF Placement Site", w.site);
        GtkWidget* costs = dialog_frame(box, "WL/FI Cost Factors");
        w.wl = dialog_spin("wlweight", WLweightparam, 2, 200, 1, 0);
        w.fi = dialog_spin("fiweight", FIweightparam, 1, 50, 1, 0);
        dialog_row(costs, "WL (Wire Length) Weight", w.wl);
        dialog_row(costs, "FI (Flyline Intersection) Weight", w.fi);
        w.scan = gtk_entry_new();
        gtk_widget_set_name(w.scan, "scanpins");
        GtkWidget* scanrow = gtk_hbox_new(TRUE, 0);
        gtk_box_pack_start(GTK_BOX(scanrow), gtk_label_new("Library Cell Scan Pin Names List"), TRUE, TRUE, 0);
        gtk_box_pack_end(GTK_BOX(scanrow), w.scan, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(dialog_frame(box, "Library Cell Scan Pins Identification")), scanrow, TRUE, TRUE, 0);
        const double grid = library.manufacturinggrid;
        w.spacing = dialog_spin("minimumspacing", minimumcellspacinginrow, 0, 100000 * grid, grid, 3, grid);
        dialog_row(dialog_frame(box, "Row Minimum Cell Spacing"), "Global Minimum Cell Row Spacing", w.spacing);
        GtkWidget* pins = dialog_frame(box, "Top-Level I/O Pin Layers Parameters");
        w.hlayer = gtk_combo_box_new_text();
        w.vlayer = gtk_combo_box_new_text();
        gtk_widget_set_name(w.hlayer, "hlayer");
        gtk_widget_set_name(w.vlayer, "vlayer");
        if (library.librarylayernum() == 0) print_warning("WARNING: No Top-Level I/O Pin Layers Declared!\n");
        // The routing layers in table order, bucket by bucket and slot by slot.
        int n = 0;
        library.liblayerhash.for_each([&](hashref r, const KeyedSlot<liblayer_record>& sl) {
          if (sl.rec.type != LAYER_ROUTING) return;
          const auto& name = library.liblayerhash.name(r);
          gtk_combo_box_append_text(GTK_COMBO_BOX(w.hlayer), name.c_str());
          gtk_combo_box_append_text(GTK_COMBO_BOX(w.vlayer), name.c_str());
          if (name == pinlayernameh) gtk_combo_box_set_active(GTK_COMBO_BOX(w.hlayer), n);
          if (name == pinlayernamev) gtk_combo_box_set_active(GTK_COMBO_BOX(w.vlayer), n);
          ++n;
        });
        w.hmult = dialog_spin("hpitchmultiplier", pitchmultiplier[1], 1, 5, 1, 0);
        w.vmult = dialog_spin("vpitchmultiplier", pitchmultiplier[0], 1, 5, 1, 0);
        dialog_row(pins, "Top-Level Horizontal I/O Pin Layer", w.hlayer);
        dialog_row(pins, "Top-Level Horizontal I/O Pin Layer\n Pitch Multiplier (y)", w.hmult);
        dialog_row(pins, "Top-Level Vertical I/O Pin Layer", w.vlayer);
        dialog_row(pins, "Top-Level Vertical I/O Pin Layer\nPitch Multiplier (x)", w.vmult);
        return w;
      },
      [](const Widgets& w) {
        const int step = currentflowstep;
        gchar* site = gtk_combo_box_get_active_text(GTK_COMBO_BOX(w.site));
        if (site) {
          print_info("INFO: Setting Core Area Placement LEF Site to %s\n", site);
          plsitename = site;
          g_free(site);
        }
        WLweightparam = spin_value(w.wl);
        FIweightparam = spin_value(w.fi);
        printf("INFO: Setting WL (Wire Length) Cost Factor to %.3f\n", WLweightparam);
        printf("INFO: Setting FI (Flyline Intersection) Cost Factor to %.3f\n", FIweightparam);
        std::vector<std::string> names = split_scanpin_entry(gtk_entry_get_text(GTK_ENTRY(w.scan)));
        if (!names.empty()) {
          init_scanpinnames(names.size());
          scanpinnames = std::move(names);
        }
        print_info("INFO: Set Library Cell Scan Pins:\n");
        dump_scanpinnames();
        // Scan pins decide which connections count: the step's connection data and its placed
        // pins are derived again from them.
        for (int s = 0; s < FLOWSTEPNUM; ++s) netlist_connectivity_changed(s);
        clear_cccomponenthash(step);
        clear_cccomponenthashp(step);
        clear_coresides_contents(step);
        init_coresides_contents(step);
        clear_moduleportscc(step);
        if (!moduleportspmhash[step].none()) {
          moduleportspmhash[step] = hashref{};
          print_info("INFO: Cleared Component and Module Port CCs and Removed Top-Level I/O Pins.\n");
          eco_update_drawbuffer();
        }
        // A whole number of site widths, truncated; without the site's width the value stays.
        double sw = 0, sh = 0;
        const double spacing = spin_value(w.spacing);
        if (lefsite_getsite(plsitename.c_str(), &sw, &sh) && sw > 0)
          minimumcellspacinginrow = std::trunc(spacing / sw) * sw;
        else
          minimumcellspacinginrow = spacing;
        print_info("INFO: Set Minimum Cell Spacing to %.3f\n", minimumcellspacinginrow);
        gchar* h = gtk_combo_box_get_active_text(GTK_COMBO_BOX(w.hlayer));
        if (h) {
          pinlayernameh = h;
          print_info("INFO: Set Top-Level Horizontal I/O Pin Layer to %s\n", h);
          g_free(h);
        } else {
          print_warning("WARNING: No Top-Level Horizontal I/O Pin Layer Available!\n");
        }
        gchar* v = gtk_combo_box_get_active_text(GTK_COMBO_BOX(w.vlayer));
        if (v) {
          pinlayernamev = v;
          print_info("INFO: Set Top-Level Vertical I/O Pin Layer to %s\n", v);
          g_free(v);
        } else {
          print_warning("WARNING: No Top-Level Vertical I/O Pin Layer Available!\n");
        }
        pitchmultiplier[0] = spin_int(w.vmult);
        pitchmultiplier[1] = spin_int(w.hmult);
        print_info("INFO: Setting the x and y Pin Metals Pitch Multipliers to (%d, %d).\n", pitchmultiplier[0],
                   pitchmultiplier[1]);
        plioparametersexist = 0;
        check_pinlayers_in_liblayerhash();
        pinlayernames_get_parameters();
      });
}

void legalisecomponentsaction() { legalise_components_dialog(false); }
void legaliseRHcomponentsaction() { legalise_components_dialog(true); }

void legaliseclustersBBsaction() {
  const int step = currentflowstep;
  const int s = placementstate[step];
  if (!netlist_guard()) return;
  if (plmodulecellgroups[step] != 1) {
    refuse("ERROR: Module Groups do NOT exist! You must Extract Groups before running Clusters BB Placement "
           "Legalisation.\n",
           "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Clusters BB Placement "
           "Legalisation.");
    return;
  }
  if (!floorplan_guard("running Clusters BB Placement Legalisation.") ||
      !state_guard(s == 5 || (s >= 10 && s <= 12),
                   "ERROR: Design is NOT in Global Clustered Placement State! Cannot Run Clusters BB Placement "
                   "Legalisation at this point.\n",
                   "ERROR: Design is NOT in Global Clustered Placement State!\n\nCannot Run Clusters BB Placement "
                   "Legalisation at this point."))
    return;
  struct Widgets {
    GtkWidget *order, *halos, *halotype, *hh, *vh, *sort;
  };
  run_dialog(
      "legaliseclustersdialog", "Legalise Cluster BBs Parameters:\n\nPlease Specify.", 570, 400,
      [](GtkWidget* box) {
        Widgets w;
        w.order = dialog_combo("order", {ordertexts[0], ordertexts[1], ordertexts[2], ordertexts[3]}, 0);
        dialog_row(dialog_frame(box, "Legalisation Order"), "Legalisation Order Type", w.order);
        w.halos = gtk_check_button_new_with_label("Legalisation Halos");
        gtk_widget_set_name(w.halos, "halos");
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w.halos), clustershalos == 1);
        dialog_row(dialog_frame(box, "Legalisation Clusters BBs Halo Parameters"), nullptr, w.halos);
        GtkWidget* f = dialog_frame(box, "Legalisation Clusters BBs Halo Parameters");
        w.halotype = dialog_combo("halotype",
                                  {"% of Cluster Width, Height", "Additional Horizontal, Vertical Distance"}, 0);
        dialog_row(f, "Legalisation Clusters BBs Halo Parameters", w.halotype);
        w.hh = dialog_spin("hhalo", 0, 0, 100, 1, 2, 0.1);
        w.vh = dialog_spin("vhalo", 0, 0, 100, 1, 2, 0.1);
        GtkWidget* r = gtk_hbox_new(TRUE, 0);
        gtk_box_pack_start(GTK_BOX(r), gtk_label_new("Horizontal Halo"), TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(r), w.hh, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(r), gtk_label_new("Vertical Halo"), TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(r), w.vh, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(f), r, TRUE, TRUE, 0);
        w.sort = dialog_combo("sorttype", {"x-coordinate", "Area"}, clustersorttype);
        dialog_row(dialog_frame(box, "Legalisation Clusters BBs Sorting Type"), "Sorting Type", w.sort);
        return w;
      },
      [step](const Widgets& w) {
        const int order = gtk_combo_box_get_active(GTK_COMBO_BOX(w.order));
        const int halos = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w.halos)) ? 1 : 0;
        const int type = gtk_combo_box_get_active(GTK_COMBO_BOX(w.halotype));
        const double hv = spin_value(w.hh), vv = spin_value(w.vh);
        const int sort = gtk_combo_box_get_active(GTK_COMBO_BOX(w.sort));
        printf("DEBUG: legalisationordercomboboxvalue = %d\n", order);
        printf("DEBUG: legalisationclustershalosbuttonvalue = %d\n", halos);
        printf("DEBUG: legalisationclustershalostypecomboboxvalue = %d\n", type);
        printf("DEBUG: hhalovalue = %.3f\n", hv);
        printf("DEBUG: vhalovalue = %.3f\n", vv);
        printf("DEBUG: legalisationclusterssorttypecomboboxvalue = %d\n", sort);
        clustershalos = halos;
        print_info("INFO: Setting Cluster BBs Halos to %d.\n", halos);
        clustershalostype = type;
        if (type == 0) {
          print_info("INFO: Setting Cluster BBs Halos Type as Percentage of Cluster Width, Height.\n");
          hhalo = hv / 100;
          vhalo = vv / 100;
          print_info("INFO: Setting Cluster BBs Halo Values as (%.1f%%, %.1f%%)\n", hhalo * 100, vhalo * 100);
        } else {
          print_info("INFO: Setting Cluster BBs Halos Type as Additional Horizontal, Vertical Distance.\n");
          hhalo = hv;
          vhalo = vv;
          print_info("INFO: Setting Cluster BBs Halo Values as (%.3f, %.3f)\n", hhalo, vhalo);
        }
        clustersorttype = sort;
        print_info("INFO: Setting Cluster BBs Sort Type to %d.\n", sort);
        run_on_console_thread([step, order] {
          if (check_rows_exist(step)) legalise_clusters_2D(step, order);
          view_follows();
        });
      });
}
