#include "gui/dialogs/global_place_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/dialogs/dialog_widgets.h"
#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/global_place_driver.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/ml_spreading.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/qp_parameters.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/library/timing_library.h"

namespace {

enum class gp_kind { flat, clustered, mlclustered, flatml };

bool cellgroup_kind(gp_kind k) { return k == gp_kind::clustered || k == gp_kind::mlclustered; }
bool ml_kind(gp_kind k) { return k == gp_kind::mlclustered || k == gp_kind::flatml; }

// A guard that failed: its console line in red, then its box.
bool refuse(const char* console, const char* box) {
  print_error("%s\n", console);
  errordialog(box);
  return false;
}

bool guards(gp_kind k, int step) {
  if (!design_loaded(step))
    return refuse("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.",
                  "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  const bool flatml = k == gp_kind::flatml;
  if (fptreesize() == 0)
    return refuse("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Global Placement.",
                  flatml ? "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking "
                           "Multi-Level Global Placement."
                         : "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking "
                           "Global Placement.");
  if (moduleportspmhash[step].none())
    return flatml ? refuse("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before "
                           "Multi-Level Global Placement.",
                           "ERROR: No Top-Level I/O Pin Placement Exists!\n\nYou must Place the Top-Level I/O Pins "
                           "before Multi-Level Global Placement.")
                  : refuse("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before "
                           "Global Placement.",
                           "ERROR: No Top-Level I/O Pin Placement Exists!\n\nYou must Place the Top-Level I/O Pins "
                           "before Global Placement.");
  if (cellgroup_kind(k) && plmodulecellgroups[step] != 1)
    return refuse("ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based "
                  "Clustered Placement.",
                  "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Global Group-Based "
                  "Clustered Placement.");
  if (ml_kind(k)) {
    if (mlclusters[step].empty())
      return refuse("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running "
                    "Multi-Level Global Clustered Placement.",
                    flatml ? "ERROR: Multi-Level Clusters do NOT exist!\n\nYou must Create Multi-Level Clusters before "
                             "running Multi-Level Global Clustered Placement"
                           : "ERROR: Multi-Level Clusters do NOT exist!\n\nYou must Create Multi-Level Clusters before "
                             "running Multi-Level Global Clustered Placement.");
    const int kind = flatml ? 1 : 2;
    if (plmlclustersexist[step] != kind) {
      print_error("ERROR: Design Multi-Level Clusters Type: %s.\n", mlclusters_type_name(step));
      const std::string with = flatml ? "without" : "with";
      const std::string console = "ERROR: Design Multi-Level Clusters Type is NOT " + with +
                                  " cellgroups! Multi-Level Global Clustered Placement cannot be performed at this "
                                  "point.";
      const std::string box = "ERROR: Design Multi-Level Clusters Type is NOT " + with +
                              " cellgroups!\n\nMulti-Level Global Clustered Placement cannot be performed at this "
                              "point.";
      return refuse(console.c_str(), box.c_str());
    }
  }
  if (placementstate[step] == PLACEMENT_FINALISED) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_plain(".\n");
    print_one_attr(0, COLOUR_RESET);
    return refuse("ERROR: Design is in Finalised State! Cannot Run Global Placement at this point.",
                  "ERROR: Design is in Finalised State!\n\nCannot Run Global Placement at this point.\n");
  }
  return true;
}

// A combo's preselection from a global: a value past its entries shows the nearest entry.
int clamped(int value, int entries) { return std::min(std::max(value, 0), entries - 1); }

// The dialog's widgets, by what they set.
struct gp_widgets {
  GtkWidget *hpwl, *qpnet, *gpnet, *timing, *sized = nullptr, *toplevel = nullptr, *strategy,
      *incremental = nullptr, *solver, *gradient, *weighting, *qc, *staticbins, *mc, *terminator, *iterations, *tx,
      *ty, *ux, *uy, *overlap, *maxdensity, *totaldensity, *boundary;
};

// What the chosen entries stand for: the engine's values of the quality control and terminator
// entries, which differ between the members.
struct gp_choices {
  std::vector<const char*> qc, terminators;
  std::vector<int> qcvalue, terminatorvalue;
};

gp_choices choices_of(gp_kind k) {
  gp_choices c;
  if (k == gp_kind::flat) {
    c.qc = {"None", "Hyperbolic tan, ln of Movement ratio", "Exponential", "Movement Ratio"};
    c.qcvalue = {0, 1, 2, 3};
    c.terminators = {"Any", "Overlap", "Target Density", "Maximum Density", "Total Density"};
    c.terminatorvalue = {0, 1, 2, 3, 4};
    return c;
  }
  c.qc = {"None", "Hyperbolic tan, ln of Movement ratio", "Movement Ratio"};
  c.qcvalue = {0, 1, 3};
  if (k == gp_kind::flatml)
    c.terminators = {"Any", "Overlap", "Maximum Density", "Total Density"};
  else
    c.terminators = {"Any", "Overlap Metric", "Maximum Density", "Total Density"};
  c.terminatorvalue = {0, 1, 3, 4};
  if (k == gp_kind::mlclustered) {
    c.terminators.push_back("Delta(Overlap)");
    c.terminatorvalue.push_back(5);
  }
  return c;
}

GtkWidget* combo_of(const char* name, const std::vector<const char*>& texts, int active) {
  GtkWidget* c = gtk_combo_box_new_text();
  gtk_widget_set_name(c, name);
  for (const char* t : texts) gtk_combo_box_append_text(GTK_COMBO_BOX(c), t);
  gtk_combo_box_set_active(GTK_COMBO_BOX(c), clamped(active, int(texts.size())));
  return c;
}

GtkWidget* check_of(const char* name, const char* label, bool active) {
  GtkWidget* b = gtk_check_button_new_with_label(label);
  gtk_widget_set_name(b, name);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), active);
  return b;
}

GtkWidget* build_dialog(gp_kind k, const gp_choices& c, gp_widgets& w) {
  const bool flat = k == gp_kind::flat, flatml = k == gp_kind::flatml, groups = cellgroup_kind(k);
  const char* text = flatml   ? "Global Flat, Multi-Level Placement Parameters:\n\nPlease Specify."
                     : flat   ? "Global Flat Placement Parameters:\n\nPlease Specify."
                              : "Global Group-Based Clustered Placement Parameters:\n\nPlease Specify.";
  const int height = flat || k == gp_kind::clustered ? 750 : k == gp_kind::mlclustered ? 720 : 710;
  GtkWidget* box = nullptr;
  GtkWidget* dialog = dialog_with_box("globalplacementdialog", text, 700, height, box);
  if (groups) {
    gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  }
  const bool flatframes = flat || flatml;
  GtkWidget* rows = dialog_frame(box, flatframes ? "Global Flat Placement Global Settings"
                                                 : "Global Group-Based Clustered Placement Global Settings");
  w.hpwl = combo_of("gphpwltype", {"Component CCs", "Net-based Pin to Pin CCs"}, GPHPWLtype);
  dialog_row(rows, "GP HPWL Cost Type", w.hpwl);
  {
    GtkWidget* pair = gtk_hbox_new(TRUE, 0);
    w.qpnet = combo_of("qpnetmodel", {"P2P", "CLIQUE", "B2B"}, qpnetmodel);
    std::vector<const char*> gpnets = {"P2P", "CLIQUE", "B2B"};
    if (!groups) gpnets.push_back("HYBRID");
    w.gpnet = combo_of("gpnetmodel", gpnets, gpnetmodel);
    gtk_box_pack_start(GTK_BOX(pair), gtk_label_new("QP Net Model"), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(pair), w.qpnet, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(pair), gtk_label_new("GP Net Model"), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(pair), w.gpnet, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(rows), pair, TRUE, TRUE, 0);
  }
  w.timing = combo_of("timingdriven", {"No (HPWL-Driven)", "Yes"}, 0);
  dialog_row(rows, "Timing-Driven", w.timing);
  if (ml_kind(k)) {
    w.toplevel = check_of("toplevelonly", "Top-Level (Global Scope) Only", true);
    dialog_row(rows, nullptr, w.toplevel);
  } else {
    w.sized = combo_of("sizedmatrix", {"No", "Yes"}, 0);
    dialog_row(rows, "pre-Sized Matrix (Fast)", w.sized);
  }
  // Every member offers the three strategies, so that each opens on the one in force.
  w.strategy = combo_of("gradientstrategy", {"Compute 3 Bins", "Compute 3 Points", "Compute All Points"},
                        gradientstrategy);
  dialog_row(rows, "Gradient Strategy", w.strategy);
  if (groups) {
    w.incremental = check_of("incrementalclusters", "Incremental Cluster BBs", incrementalclusters == 1);
    dialog_row(rows, nullptr, w.incremental);
  }
  w.solver = combo_of("linearsolver",
                      {"GSL (NOT Supported))", "SCS (SuiteSparse CXSparse)", "SUMF (SuiteSparse UMFPACK)",
                       "Custom Nesterov Iterative Solver", "Custom Conjugate Gradient Iterative Solver"},
                      flat ? 4 : 2);
  dialog_row(rows, "Linear Solver Algorithm Library", w.solver);
  // The gradient solver in force; the MKL Poisson solver is not built, FFTW stands in for it.
  w.gradient = combo_of("gradientsolver",
                        {"MKL Poisson Solver", "Custom Poisson Solver", "FFT Poisson Solver", "FFTW Poisson Solver",
                         "Gaussian Blur", "Fast Gaussian Blur", "None"},
                        gradientsolver >= 1 && gradientsolver <= 6 ? gradientsolver : 3);
  dialog_row(rows, "Gradient Solver Algorithm", w.gradient);
  w.weighting = combo_of("weighting", {"(Acell/AvgA)", "(Acell/AvgA)*(1/Number of Placeable Elements)"}, 1);
  dialog_row(rows, "Component Weighting Type", w.weighting);
  w.qc = combo_of("qctype", c.qc, 1);
  dialog_row(rows, "Quality Control Algorithm Type", w.qc);
  w.staticbins = combo_of("staticbins",
                          {"Core Dimensions/average cell area", "SQRT of total objects",
                           "Core Dimensions/minimum cell width, height", "Core Dimensions/average cell width, height"},
                          ml_kind(k) ? 2 : staticbinstype);
  dialog_row(rows, "Static Bins Type", w.staticbins);
  w.mc = combo_of("mctype", {"Maximum Movement", "Average Movement"}, 0);
  dialog_row(rows, "Movement Control Type", w.mc);
  w.terminator = combo_of("terminator", c.terminators, 1);
  dialog_row(rows, "Terminator Type", w.terminator);

  w.iterations = dialog_spin("gpiterations", 100, 1, 1000, 1, 0);
  dialog_row(dialog_frame(box, "Maximum Number of Iterations"), "Number of Global Placement Iterations", w.iterations);

  GtkWidget* p = dialog_frame(box, flatframes ? "Global Flat Placement Parameters"
                                              : "Global Group-Based Clustered Placement Parameters",
                              false);
  auto pair_row = [&](const char* label, GtkWidget* a, const char* label2, GtkWidget* b) {
    GtkWidget* r = gtk_hbox_new(TRUE, 0);
    gtk_box_pack_start(GTK_BOX(r), gtk_label_new(label), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(r), a, TRUE, TRUE, 0);
    if (label2) gtk_box_pack_start(GTK_BOX(r), gtk_label_new(label2), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(r), b, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(p), r, TRUE, TRUE, 0);
  };
  w.tx = dialog_spin("targetx", targetxmovecoremultiplier, 0.1, 0.95, 0.05, 2, 0.01);
  w.ty = dialog_spin("targety", targetymovecoremultiplier, 0.1, 0.95, 0.05, 2, 0.01);
  pair_row("Target Move x, y\n Core Multipliers", w.tx, nullptr, w.ty);
  w.ux = dialog_spin("upperx", upperxmoveboundcoremultiplier, 0.15, 0.95, 0.05, 2, 0.01);
  w.uy = dialog_spin("uppery", upperymoveboundcoremultiplier, 0.15, 0.95, 0.05, 2, 0.01);
  pair_row("Move Upper Bound x, y\n Core Multipliers", w.ux, nullptr, w.uy);
  w.overlap = dialog_spin("overlapexit", overlapmetricexit, 0.1, 0.3, 0.01, 2, 0.01);
  dialog_row(p, "Overlap Metric Exit Value", w.overlap);
  w.maxdensity = dialog_spin("maxdensityexit", maximumdensityexit, 1, 100, 0.1, 2, 0.01);
  w.totaldensity = dialog_spin("totaldensityexit", totaldensityexit, 0.01, 0.2, 0.005, 3, 0.001);
  pair_row("Maximum Density\nExit Value", w.maxdensity, "Total Density\nExit Value", w.totaldensity);
  w.boundary = dialog_spin("boundarygradient", boundarygradient, 0, 0.5, 0.01, 2, 0.01);
  dialog_row(dialog_frame(box, "Boundary Gradient (for MKL Poisson Solver Only)"), "Boundary Gradient", w.boundary);
  gtk_widget_show_all(dialog);
  return dialog;
}

int active(GtkWidget* combo) { return gtk_combo_box_get_active(GTK_COMBO_BOX(combo)); }
bool on(GtkWidget* check) { return check && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check)); }

// Everything read from the widgets at OK, before anything is written.
struct gp_values {
  int hpwl, qpnet, gpnet, timing, sized, toplevel, strategy, incremental, solver, gradient, weighting, qcentry,
      staticbins, mc, terminatorentry, iterations;
  double tx, ty, ux, uy, overlap, maxdensity, totaldensity, boundary;
};

gp_values read_values(const gp_widgets& w) {
  gp_values v{};
  v.hpwl = active(w.hpwl);
  v.qpnet = active(w.qpnet);
  v.gpnet = active(w.gpnet);
  v.timing = active(w.timing);
  v.sized = w.sized ? active(w.sized) : 0;
  v.toplevel = on(w.toplevel) ? 1 : 0;
  v.strategy = active(w.strategy);
  v.incremental = on(w.incremental) ? 1 : 0;
  v.solver = active(w.solver);
  v.gradient = active(w.gradient);
  v.weighting = active(w.weighting);
  v.qcentry = active(w.qc);
  v.staticbins = active(w.staticbins);
  v.mc = active(w.mc);
  v.terminatorentry = active(w.terminator);
  v.iterations = int(spin_value(w.iterations));
  v.tx = spin_value(w.tx), v.ty = spin_value(w.ty), v.ux = spin_value(w.ux), v.uy = spin_value(w.uy);
  v.overlap = spin_value(w.overlap), v.maxdensity = spin_value(w.maxdensity);
  v.totaldensity = spin_value(w.totaldensity), v.boundary = spin_value(w.boundary);
  return v;
}

void print_debug_lines(gp_kind k, const gp_values& v) {
  const bool ml = ml_kind(k), flatml = k == gp_kind::flatml;
  printf("DEBUG: GPHPWLtypevalue = %d\n", v.hpwl);
  if (!flatml) printf("DEBUG: solverlibrarycomboboxvalue = %d\n", v.solver);
  printf("DEBUG: qpnetmodelvalue = %d\n", v.qpnet);
  printf("DEBUG: gpnetmodelvalue = %d\n", v.gpnet);
  printf("DEBUG: timingdrivencomboboxvalue = %d\n", v.timing);
  if (ml)
    printf("DEBUG: toplevelonlyvalue = %d\n", v.toplevel);
  else
    printf("DEBUG: sizedmatrixcomboboxvalue = %d\n", v.sized);
  printf("DEBUG: gradientstrategycomboboxvalue = %d\n", v.strategy);
  if (flatml) printf("DEBUG: solverlibrarycomboboxvalue = %d\n", v.solver);
  if (!flatml) printf("DEBUG: incrementalclustersvalue = %d\n", v.incremental);
  printf("DEBUG: gradientsolvercomboboxvalue = %d\n", v.gradient);
  printf("DEBUG: weightingtypecomboboxvalue = %d\n", v.weighting);
  printf("DEBUG: qccomboboxvalue = %d\n", v.qcentry);
  printf("DEBUG: staticbinscomboboxvalue = %d\n", v.staticbins);
  printf("DEBUG: mccomboboxvalue = %d\n", v.mc);
  printf("DEBUG: terminatorcomboboxvalue = %d\n", v.terminatorentry);
  printf("DEBUG: iterationsvalue = %d\n", v.iterations);
  printf("DEBUG: targetxmovecoremultipliervalue = %.3f, targetymovecoremultipliervalue = %.3f\n", v.tx, v.ty);
  printf("DEBUG: upperxmoveboundcoremultipliervalue = %.3f, upperymoveboundcoremultipliervalue = %.3f\n", v.ux, v.uy);
  printf("DEBUG: overlapmetricexitvalue = %.2f\n", v.overlap);
  printf("DEBUG: maximumdensityexitvalue = %.2f\n", v.maxdensity);
  printf("DEBUG: totaldensityexitvalue = %.2f\n", v.totaldensity);
  printf("DEBUG: boundarygradientvalue = %.2f\n", v.boundary);
}

// The settings lines and the globals they write; the solver chosen (GSL becomes UMFPACK).
int print_and_store(gp_kind k, const gp_choices& c, const gp_values& v) {
  static const char* const netmodels[] = {"P2P", "CLIQUE", "B2B", "HYBRID"};
  print_one_attr(0, COLOUR_INFO);
  GPHPWLtype = v.hpwl;
  printf("INFO: Setting the GP HPWL Type to %s\n", v.hpwl == 1 ? "Net-based, pin to pin CCs." : "Component CCs.");
  qpnetmodel = v.qpnet;
  printf("INFO: Setting the QP Net Model to %s\n", netmodels[std::max(v.qpnet, 0)]);
  auto strategy_lines = [&] {
    gradientstrategy = v.strategy;
    printf("INFO: Setting Gradient Strategy to %d.\n", v.strategy);
  };
  if (cellgroup_kind(k)) {
    strategy_lines();
    incrementalclusters = v.incremental;
    printf("INFO: Setting Incremental Clusters to %d.\n", v.incremental);
  }
  gpnetmodel = v.gpnet;
  printf("INFO: Setting the GP Net Model to %s\n", netmodels[std::max(v.gpnet, 0)]);
  if (!cellgroup_kind(k)) strategy_lines();
  int solver = v.solver;
  switch (v.solver) {
    case 1: printf("INFO: Setting Solver Library to SuiteSparse CXSparse Library.\n"); break;
    case 2: printf("INFO: Setting Solver Library to SuiteSparse UMFPACK Library.\n"); break;
    case 3: printf("INFO: Setting Solver Library to Custom Nesterov Iterative Solver.\n"); break;
    case 4: printf("INFO: Setting Solver Library to Custom Conjugate Gradient Iterative Solver.\n"); break;
    default:
      print_warning("WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                    "UMFPACK.\n");
      print_one_attr(0, COLOUR_INFO);
      solver = 2;
  }
  static const char* const gradients[] = {"MKL Poisson Solver", "Custom", "FFT", "FFTW", "Gaussian Blur",
                                          "Fast Gaussian Blur", "None"};
  printf("INFO: Setting Gradient Solver to %s.\n", gradients[std::max(v.gradient, 0)]);
  printf("INFO: Setting Weighting Type to %s.\n",
         v.weighting == 1 ? "(Acell/AvgA)*(1/Number of Placeable Elements)" : "(Acell/AvgA)");
  const std::string qc = c.qc[size_t(std::max(v.qcentry, 0))];
  if (qc != "Exponential") printf("INFO: Setting Quality Control Algorithm Type to %s.\n", qc.c_str());
  staticbinstype = v.staticbins;
  static const char* const bins[] = {"average cell area", "square root of total number of placed objects",
                                     "minimum cell width, height", "average cell width, height"};
  printf("INFO: Setting Static Bins Type to ratio of Core Width to %s.\n", bins[std::max(v.staticbins, 0)]);
  printf("INFO: Setting Movement Control to %s.\n", v.mc == 1 ? "Average Movement" : "Maximum Movement");
  const std::string term = c.terminators[size_t(std::max(v.terminatorentry, 0))];
  if (term != "Target Density")
    printf("INFO: Setting Terminator Type to %s.\n",
           term == "Overlap" || term == "Overlap Metric" ? "Overlap Metric" : term.c_str());
  printf("INFO: Setting Maximum Number of Iterations to %d.\n", v.iterations);
  printf("INFO: Setting Target Move x, y Multipliers to %.3f and %.3f.\n", v.tx, v.ty);
  targetxmovecoremultiplier = v.tx, targetymovecoremultiplier = v.ty;
  printf("INFO: Setting Move Upper Bound x, y Core Multipliers to %.3f and %.3f.\n", v.ux, v.uy);
  upperxmoveboundcoremultiplier = v.ux, upperymoveboundcoremultiplier = v.uy;
  printf("INFO: Setting Overlap Metric Exit Value to %.2f.\n", v.overlap);
  overlapmetricexit = v.overlap;
  printf("INFO: Setting the Maximum Density Exit to %.3f.\n", v.maxdensity);
  maximumdensityexit = v.maxdensity;
  printf("INFO: Setting the Total Density Exit to %.3f.\n", v.totaldensity);
  totaldensityexit = v.totaldensity;
  printf("INFO: Setting Boundary Gradient to %.2f.\n", v.boundary);
  boundarygradient = v.boundary;
  print_one_attr(0, COLOUR_RESET);
  fflush(stdout);
  return solver;
}

// A refusal or failure after OK: the console line, then the box, from whichever thread.
void fail(const char* console, const char* box) {
  print_error("%s\n", console);
  GdkGuard hold;
  errordialog(box);
}

constexpr const char* kNoLibrary = "ERROR: No Timing Library Loaded.";
constexpr const char* kNoLibraryBox =
    "ERROR: No Timing Library Loaded.\n\nYou must load a Timing Library (.lib) to perform Timing-Driven Placemennt!";
constexpr const char* kFailed = "ERROR: Error in Global Placement!";

// The run of each member with the values chosen: the engine of its console command.
void run(gp_kind k, const gp_choices& c, const gp_values& v, int solver, int step) {
  const int qc = c.qcvalue[size_t(std::max(v.qcentry, 0))];
  const int terminator = c.terminatorvalue[size_t(std::max(v.terminatorentry, 0))];
  const uint64_t iterations = uint64_t(std::max(v.iterations, 1));
  const bool timing = v.timing == 1, sized = v.sized == 1;
  GPsizedmatrix = 0;
  GPtimingdriven = 0;
  if (cellgroup_kind(k)) GPsetclustercomponentsatclustercentreforSTA = 0;
  if (sized) {
    if (enableccBBs == 0)
      return fail("ERROR: Sized Matrix Global Placement is only supported when the enableccBBs global parameter is "
                  "set! Your may Use command set_global_place_enableccBBs to set it.",
                  "ERROR: Sized Matrix Global Placement is only supported when the\nenableccBBs global parameter is "
                  "set!\n\nYou may Use TCL command set_global_place_enableccBBs to set it.");
    GPsizedmatrix = 1;
  }
  if (timing && libcornerscount == 0) return fail(kNoLibrary, kNoLibraryBox);
  int done = 0;
  switch (k) {
    case gp_kind::flat:
      gradientsolver = v.gradient;
      done = global_place_top(solver, v.gradient, iterations, qc, v.mc, v.weighting, terminator, 0, sized ? 1 : 0,
                              timing ? 1 : 0, step);
      break;
    case gp_kind::clustered: {
      if (timing) GPsetclustercomponentsatclustercentreforSTA = 1;
      filter_cellgroups_for_placement(step);
      // The console run's flow; the dialog names its end as the flat run does.
      static placement_run_objects objects = cellgroup_run_objects();
      objects.complete = "INFO: Global QP-based minimum WL, minimum Overlap Analytical Placer Optimisation Complete.\n";
      flat_run_choice choice;
      choice.rounds = choice.incremental = [](int type, int, int, int, int, int s) {
        return rebuild_B2B_cellgroups(type, s);
      };
      choice.objects = &objects;
      if (timing) choice.timing = 1;
      gradientsolver = v.gradient;
      done = global_place_flat_run(choice, solver, v.gradient, iterations, qc, v.mc, v.weighting, terminator, 0, step);
      GPsetclustercomponentsatclustercentreforSTA = 0;
      break;
    }
    case gp_kind::mlclustered:
    case gp_kind::flatml: {
      const bool groups = k == gp_kind::mlclustered;
      if (groups) {
        filter_cellgroups_for_placement(step);
        if (timing) GPsetclustercomponentsatclustercentreforSTA = 1;
      }
      mlplace_options o;
      o.solver = solver;
      o.gradient = v.gradient;
      o.weighting = v.weighting;
      o.qc = qc;
      o.mc = v.mc;
      o.terminator = terminator;
      o.iterations = iterations;
      o.toplevelonly = v.toplevel == 1;
      o.cellgroups = groups;
      o.timingdriven = timing;
      o.phase = groups ? 12 : 9;
      gradientsolver = v.gradient;
      done = global_mlplace_run(o, step);
      GPsetclustercomponentsatclustercentreforSTA = 0;
      break;
    }
  }
  if (!done) fail(kFailed, kFailed);
}

void global_place_dialog(gp_kind k) {
  const int step = currentflowstep;
  if (!guards(k, step)) return;
  printf("Design is in Placement State: ");
  dump_placementstate(step);
  printf(".\n");
  setcursor(1);
  const gp_choices c = choices_of(k);
  gp_widgets w{};
  GtkWidget* dialog = build_dialog(k, c, w);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) != GTK_RESPONSE_OK) {
    gtk_widget_destroy(dialog);
    setcursor(0);
    return;
  }
  const gp_values v = read_values(w);
  gtk_widget_destroy(dialog);
  if (k != gp_kind::flat) print_debug_lines(k, v);
  // The Poisson solver of that library is not built; no member offers it.
  if (v.gradient == 0) {
    print_error("ERROR: Selected Poison Solver is not supported in this version.\nPlease use another solver from the "
                "list: 1 (custom poisson) | 2 (FFT) | 3 (FFTW) | 4 (gaussian-blur) | 5 (fast-gaussian-blur) | 6 "
                "(none)\n");
    setcursor(0);
    return;
  }
  const int solver = print_and_store(k, c, v);
  run_on_console_thread([k, c, v, solver, step] { run(k, c, v, solver, step); });
  setcursor(0);
}

}  // namespace

void globalflatplacementaction() { global_place_dialog(gp_kind::flat); }
void globalplacementaction() { global_place_dialog(gp_kind::clustered); }
void globalmlplacementaction() { global_place_dialog(gp_kind::mlclustered); }
void globalflatmlplacementaction() { global_place_dialog(gp_kind::flatml); }
