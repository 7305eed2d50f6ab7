// The global placement parameter setters: one table row per command (shell/parameter_setters.h).
#include <tcl.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/tables/flow_step.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/floorplan/fptree_connections.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/solvers/solver_parameters.h"
#include "timing/propagation/timing_weights.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"

namespace {

void reset_final_dynamic_bins(const std::vector<double>&) {
  if (dynamicbins == 1) kw2state->dynamicbinsfinalbinnumx = kw2state->dynamicbinsfinalbinnumy = -1;
}

void congestion_bins_follow(const std::vector<double>& v) {
  densitybinsx = int64_t(v[0]);
  densitybinsy = int64_t(v[1]);
}

// A weight cap of zero or less means no cap.
const char* uncapped_weight(value_list& v) {
  if (v[0] <= 0) {
    print_info("INFO: Negative or Zero Maximum Weight. Setting Maximum Weight to the Largest Double Value.\n");
    v[0] = DBL_MAX;
  }
  return nullptr;
}

// The exponential multiplier interpolates from the lower bound toward 1: a lower bound of 1 or
// more leaves it no real value (the logarithm of a ratio at or below zero).
const char* exponential_bounds(value_list& v) {
  if (v[0] < 0) return "ERROR: Lower Bound must be greater or equal to 0.0.\n";
  if (v[1] <= v[0]) return "ERROR: Upper Bound must be greater than Lower Bound.\n";
  if (v[0] >= 1) return "ERROR: Lower Bound must be less than 1.0.\n";
  return nullptr;
}

const char* minimum_timing_weight(value_list& v) {
  return v[0] > 1 ? "ERROR: Timing-Driven Minimum Timing Weight must be less than 1.0.\n" : nullptr;
}

const char* cluster_ranges(value_list& v) {
  auto percent = [](double a) { return a < 0 || a > 100; };
  auto unpaired = [](double a, double b) { return (a == 0) != (b == 0); };
  if (percent(v[0]) || percent(v[1])) return "ERROR: Origin x and row Ranges must be a percentage.\n";
  if (unpaired(v[0], v[1]))
    return "ERROR: Origin x and row Ranges must both either be zero, or be assigned a non-zero value.\n";
  if (percent(v[2]) || percent(v[3])) return "ERROR: Stride x and row Ranges must be a percentage.\n";
  if (unpaired(v[2], v[3]))
    return "ERROR: Stride x and row Ranges must both either be zero, or be assigned a non-zero value.\n";
  return nullptr;
}

// Sizes become counts over the current step's core, halves rounded away from zero; a size
// larger than twice the core would leave no bin, and the congestion map divides by the counts.
const char* bins_from_sizes(value_list& v) {
  const int step = currentflowstep;
  v[0] = std::round(coreareax[step] / v[0]);
  v[1] = std::round(coreareay[step] / v[1]);
  if (!(v[0] >= 1) || !(v[1] >= 1)) return "ERROR: Negative or Zero Density Bin Size.\n";
  return nullptr;
}

void congestion_bins_line(const value_list& v) {
  print_info("INFO: Setting the Placement Congestion Density Bins x and y to %lu and %lu.\n",
             (unsigned long)int64_t(v[0]), (unsigned long)int64_t(v[1]));
}

// New counts describe another map: the one built for the old counts goes.
void discard_congestion_map(const value_list&) { clear_netbins(); }

// The cache is rebuilt by its next user under the new setting.
void clear_ccbb_cache(const value_list&) { clear_componentccBBshash(currentflowstep); }

void cg_solver_line(const value_list& v) {
  static const char* const lines[3] = {"INFO: Setting the Conjugate Gradient Solver type to CG method\n",
                                       "INFO: Setting the Conjugate Gradient Solver type to BiCG method\n",
                                       "INFO: Setting the Conjugate Gradient Solver type to CG_CH method\n"};
  print_info("%s", lines[int(v[0]) - 1]);
}

void cg_preconditioner_line(const value_list& v) {
  static const char* const lines[3] = {
      "INFO: Setting the Conjugate Gradient Solver Preconditioning type to Jacobi\n",
      "INFO: Setting the Conjugate Gradient Solver Preconditioning type to SSOR (Symmetric Successive Over "
      "Relaxation) \n",
      "INFO: Setting the Conjugate Gradient Solver Preconditioning type to ICHOL (Incomplete Cholesky "
      "Factorisation) \n"};
  print_info("%s", lines[int(v[0]) - 1]);
}

// The setters whose counts size the bin grids, with the name their refusal gives the grid.
std::vector<setter_row> with_grid_bounds(std::vector<setter_row> rows) {
  static const struct {
    const char* command;
    const char* table;
  } grids[] = {{"set_global_place_binnum", "Manual Number of Bins"},
               {"set_global_place_mlglobalscopebinnum", "Global MLGP Scope Manual Number of Bins"},
               {"set_global_place_dynamicbinsinitialbinnum", "Initial Dynamic Number of Bins"},
               {"set_global_place_dynamicbinsfinalbinnum", "Final Dynamic Number of Bins"},
               {"set_global_place_densitybinsnum", "Number of Density Bins"},
               {"set_global_place_densitybinssize", "Number of Density Bins"}};
  for (setter_row& r : rows)
    for (const auto& g : grids)
      if (std::string(r.name) == g.command) r.table = g.table;
  return rows;
}

const std::vector<setter_row>& setter_table() {
  using V = value_type;
  using R = refuse;
  static const std::vector<setter_row> rows = with_grid_bounds({
      // Exit tests of the loop.
      {"set_global_place_overlapmetricexit", "<overlapmetricexit (default: 0.2)>", V::f64, {&overlapmetricexit},
       {"ERROR: TCL Error reading overlapmetricexit.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Overlap Metric.\n"},
        {R::at_least, 1, 0, "ERROR: Overlap Metric should be less than 1.\n"}},
       "INFO: Setting the Overlap Metric Exit to %.3f.\n"},
      {"set_global_place_overlapmetrictargetutilisationexit", "<overlapmetrictargetutilisationexit (default: 0.1)>",
       V::f64, {&overlapmetrictargetutilisationexit},
       {"ERROR: TCL Error reading overlapmetrictargetutilisationexitvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Overlap Target Utilisation Metric.\n"},
        {R::at_least, 1, 0, "ERROR: Overlap Target Utilisation Metric should be less than 1.\n"}},
       "INFO: Setting the Overlap Target Utilisation Metric Exit to %.3f.\n"},
      {"set_global_place_maximumdensityexit", "<maximumdensityexit (default: 5.0)>", V::f64, {&maximumdensityexit},
       {"ERROR: TCL Error reading maximumdensityexit.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Maximum Density.\n"}},
       "INFO: Setting the Maximum Density Exit to %.3f.\n"},
      {"set_global_place_totaldensityexit", "<totaldensityexit (default: 0.2)>", V::f64, {&totaldensityexit},
       {"ERROR: TCL Error reading totaldensityexit.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Total.\n"}},
       "INFO: Setting the Total Density Exit to %.3f.\n"},
      {"set_global_place_mltdeltaoverlapperc", "<mltdeltaoverlappercvalue>", V::f64, {&mltdeltaoverlapperc},
       {"ERROR: TCL Error reading mltdeltaoverlappercvalue.\n"},
       {{R::outside, 0.01, 0.99, "ERROR: mltdeltaoverlappercvalue must be between [0.01, 0.99].\n"}},
       "INFO: Setting MLGP Delta (Overlap) Terminator Percentage to %.3f%%.\n"},
      {"set_global_place_mltdeltaoverlapprogressperc", "<mltdeltaoverlapprogresspercvalue>", V::f64,
       {&mltdeltaoverlapprogressperc},
       {"ERROR: TCL Error reading mltdeltaoverlapprogresspercvalue.\n"},
       {{R::outside, 0.0, 0.99, "ERROR: mltdeltaoverlapprogresspercvalue must be between [0.0, 0.99].\n"}},
       "INFO: Setting MLGP Delta (Overlap) Terminator Progress Percentage to %.3f%%.\n"},
      {"set_global_place_mltdeltamaxfailures", "<mltdeltamaxfailuresvalue>", V::i32, {&mltdeltamaxfailures},
       {"ERROR: TCL Error reading mltdeltamaxfailuresvalue.\n"},
       {{R::outside, 0, 5000, "ERROR: mltdeltamaxfailuresvalue must be between 0 and 5000.\n"}},
       "INFO: Setting MLGP Delta (Overlap) Maximum Failures Number to %d%%.\n"},
      // Density bins.
      {"set_global_place_binnum", "{<binnumxvalue> <binnumyvalue>}", V::u64, {&binnumx, &binnumy},
       {"ERROR: TCL Error reading binnumxvalue.\n", "ERROR: TCL Error reading binnumyvalue.\n"},
       {{R::below, 5, 0, "ERROR: Manual Number of Bins must be greater than or equal to 5.\n"}},
       "INFO: Setting Manual Number of Bins to (%lu, %lu).\n",
       "INFO: Resetting Manual Number of Bins to %lu, for both x and y directions.\n", congestion_bins_follow},
      {"set_global_place_mlglobalscopebinnum", "{<binnumxvalue> <binnumyvalue>}", V::u64,
       {&mlglobalscopebinnumx, &mlglobalscopebinnumy},
       {"ERROR: TCL Error reading mlglobalscopebinnumxvalue.\n", "ERROR: TCL Error reading mlglobalscopebinnumyvalue.\n"},
       {{R::below, 5, 0, "ERROR: Global MLGP Scope Manual Number of Bins must be greater than or equal to 5.\n"}},
       "INFO: Setting Manual Number of MLGP Global Scope Bins to (%lu, %lu).\n",
       "INFO: Resetting Manual Number of MLGP Global Scope Bins to %lu, for both x and y directions.\n"},
      {"set_global_place_localMLGPscopebinsmultiplier", "<localMLGPscopebinsmultipliervalue>", V::f64,
       {&localMLGPscopebinsmultiplier}, {"ERROR: TCL Error reading localMLGPscopebinsmultipliervalue.\n"},
       {{R::below, 1, 0, "ERROR: localMLGPscopebinsmultipliervalue must be greater than 1.0.\n"}},
       "INFO: Setting Local MLGP Scope Bins Multiplier to %.3f.\n"},
      {"set_global_place_dynamicbins", "<dynamicbinsvalue>", V::i32, {&dynamicbins},
       {"ERROR: TCL Error reading dynamicbinsvalue.\n"},
       {{R::outside, 0, 1, "ERROR: dynamicbinsvalue must be 0 or 1.\n"}}, "INFO: Setting Dynamic Bins to %d.\n"},
      {"set_global_place_dynamicbinsinitialbinnum", "{<dynamicbinsinitialbinnumx> <dynamicbinsinitialbinnumy>}",
       V::u64, {&dynamicbinsinitialbinnumx, &dynamicbinsinitialbinnumy},
       {"ERROR: TCL Error reading dynamicbinsinitialbinnumxvalue.\n",
        "ERROR: TCL Error reading dynamicbinsinitialbinnumyvalue.\n"},
       {{R::below, 5, 0, "ERROR: Initial Dynamic Number of Bins must be greater than or equal to 5.\n"}},
       "INFO: Setting Initial Dynamic Number of Bins to (%lu, %lu).\n"},
      {"set_global_place_dynamicbinsfinalbinnum", "{<dynamicbinsfinalbinnumxx> <dynamicbinsfinalbinnumy>}", V::u64,
       {&kw2state->dynamicbinsfinalbinnumx, &kw2state->dynamicbinsfinalbinnumy},
       {"ERROR: TCL Error reading dynamicbinsfinalbinnumxvalue.\n",
        "ERROR: TCL Error reading dynamicbinsfinalbinnumyvalue.\n"},
       {{R::below, 5, 0, "ERROR: Final Dynamic Number of Bins must be greater than or equal to 5.\n"}},
       "INFO: Setting Final Dynamic Number of Bins to (%lu, %lu).\n",
       "INFO: Resetting Dynamic Number of Bins to %lu, for both x and y directions.\n"},
      {"set_global_place_maximumbiniteration", "<maximumbiniterationvalue>", V::i32, {&maximumbiniteration},
       {"ERROR: TCL Error reading maximumbiniterationvalue.\n"},
       {{R::below, 5, 0, "ERROR: maximumbiniterationvalue must be greater than or equal to 5.\n"}},
       "INFO: Setting Maximum Bin Number Iteration to %d.\n"},
      {"set_global_place_staticbinstype",
       "<0 (average cell area based) | 1 (sqrt of placed objects based) | 2 (minimum width, height based) | 3 "
       "(average width, height based)>",
       V::i32, {&staticbinstype}, {"ERROR: TCL Error reading staticbinstypevalue.\n"},
       {{R::outside, 0, 3, "ERROR: staticbinstypevalue must be between 0 and 3.\n"}},
       "INFO: Setting Static Bins Type to %d.\n", nullptr, reset_final_dynamic_bins},
      {"set_global_place_targetbinutilisation", "<targetbinutilisationvalue>", V::f64, {&targetbinutilisation},
       {"ERROR: TCL Error reading targetbinutilisationvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Target Bin Utilisation Value.\n"},
        {R::at_least, 1, 0, "ERROR: Target Bin Utilisation value should be less than 1.\n"}},
       "INFO: Setting the Target Bin Utilisation Value to %.3f.\n"},
      // Density map, smoothing and gradients.
      {"set_global_place_densitymapinflation", "<densitymapinflationvalue (0 | 1 | 2)>", V::i32,
       {&densitymapinflation}, {"ERROR: TCL Error reading densitymapinflationvalue.\n"},
       {{R::outside, 0, 2, "ERROR: Density Map Inflation Flag must be 0, 1 or 2.\n"}},
       "INFO: Setting the Density Map Inflation Flag to %d.\n"},
      {"set_global_place_densitymapnotation", "<densitymapnotationvalue (0 | 1)>", V::i32, {&densitymapnotation},
       {"ERROR: TCL Error reading densitymapnotationvalue.\n"},
       {{R::outside, 0, 1, "ERROR: Density Map Notation Flag must be 0 or 1.\n"}},
       "INFO: Setting the Density Map Notation Flag to %d.\n"},
      {"set_global_place_object_inflation_strategy",
       "<placementobjectinflationstrategyvalue (0 (none) | 1 (inflate small objects))>", V::i32,
       {&placementobjectinflationstrategy}, {"ERROR: TCL Error reading placementobjectinflationstrategyvalue.\n"},
       {{R::outside, 0, 1, "ERROR: Placement Objects Inflation Flag must be 0 or 1.\n"}},
       "INFO: Setting the Placement Objects Inflation Flag to %d.\n"},
      {"set_global_place_overlapmetricinflation", "<overlapmetricinflation (0 | 1)>", V::i32,
       {&overlapmetricinflation}, {"ERROR: TCL Error reading overlapmetricinflationvalue.\n"},
       {{R::outside, 0, 1, "ERROR: Overlap Metric Inflation Flag must be 0 or 1.\n"}},
       "INFO: Setting Overlap Metric Inflation Flag to %d.\n"},
      {"set_global_place_boundarytype", "<boundarytypevalue>", V::i32, {&boundarytype},
       {"ERROR: TCL Error reading boundarytypevalue.\n"},
       {{R::outside, 0, 1, "ERROR: Boundary Type must be 0 or 1.\n"}}, "INFO: Setting the Boundary Type to %d.\n"},
      {"set_global_place_boundarygradient", "<boundarygradient (default: 0.0)>", V::f64, {&boundarygradient},
       {"ERROR: TCL Error reading boundarygradient.\n"},
       {{R::below, 0, 0, "ERROR: Negative Boundary Gradient.\n"},
        {R::at_least, 1, 0, "ERROR: Boundary Gradient should be less than 1.\n"}},
       "INFO: Setting the Boundary Gradient to %.3f.\n"},
      {"set_global_place_boundaryvalue", "<boundaryvaluevalue>", V::f64, {&boundaryvalue},
       {"ERROR: TCL Error reading boundaryvaluevalue.\n"}, {}, "INFO: Setting the Boundary Value to %.3f.\n"},
      {"set_global_place_densitysign", "<densitysign (default: +1)>", V::i32, {&positiveDS},
       {"ERROR: TCL Error reading densitysign.\n"},
       {{R::not_unit, 0, 0, "ERROR: Density sign value must be +1 or -1.\n"}},
       "INFO: Setting the Density Sign to %d\n"},
      {"set_global_place_gradientstrategy", "<gradientstrategy>", V::i32, {&gradientstrategy},
       {"ERROR: TCL Error reading gradientstrategyvalue.\n"},
       {{R::outside, 0, 2, "ERROR: gradientstrategyvalue must be 0, 1 or 2.\n"}},
       "INFO: Setting Gradient Strategy to %d.\n"},
      {"set_global_place_fft_gradient_computation_scheme", "<fftgradientcomputationscheme>", V::i32,
       {&fftgradientcomputationscheme}, {"ERROR: TCL Error reading fftgradientcomputationschemevalue.\n"},
       {{R::outside, 0, 1, "ERROR: fftgradientcomputationschemevalue must be 0 or 1.\n"}},
       "INFO: Setting FFT Gradient Computation Scheme to %d.\n"},
      {"set_global_place_Dbingradientsnegativecontrol",
       "<0 (Negative Delta Bin Gradients control disabled) | 1 (Negative Delta Bin Gradients control enabled)>",
       V::i32, {&Dbingradientsnegativecontrol}, {"ERROR: TCL Error reading Dbingradientsnegativecontrolvalue.\n"},
       {{R::outside, 0, 1, "ERROR: Dbingradientsnegativecontrolvalue must be 0 or 1.\n"}},
       "INFO: Setting Negative Delta Bin Gradients control to %d.\n"},
      {"set_global_place_largemoduleadjustabledemand", "<largemoduleadjustabledemandvalue>", V::i32,
       {&largemoduleadjustabledemand}, {"ERROR: TCL Error reading largemoduleadjustabledemandvalue.\n"},
       {{R::outside, 0, 1, "ERROR: largemoduleadjustabledemandvalue must be 0 or 1.\n"}},
       "INFO: Setting Large Module Adjustable Demand to %d.\n"},
      {"set_global_place_largemoduleavgareamultiplier", "<largemoduleavgareamultipliervalue>", V::i32,
       {&largemoduleavgareamultiplier}, {"ERROR: TCL Error reading largemoduleavgareamultipliervalue.\n"},
       {{R::at_most, 5, 0, "ERROR: largemoduleavgareamultipliervalue must greater than 5.\n"}},
       "INFO: Setting Large Module Average Area Ratio Multiplier to %d.\n"},
      {"set_global_place_blurdensitymap", "<blurdensitymapvalue>", V::i32, {&blurdensitymap},
       {"ERROR: TCL Error reading blurdensitymapvaluevalue.\n"},
       {{R::outside, 0, 1, "ERROR: blurdensitymapvalue must be 0 or 1.\n"}},
       "INFO: Setting Density Map Blur parameter to %d.\n"},
      // A negative radius multiplier would give a negative blur radius.
      {"set_global_place_initialgaussianblurradiuscoremultiplier", "<initialgaussianblurradiuscoremultipliervalue>",
       V::f64, {&initialgaussianblurradiuscoremultiplier},
       {"ERROR: TCL Error reading initialgaussianblurradiuscoremultipliervalue.\n"},
       {{R::below, 0, 0, "ERROR: initialgaussianblurradiuscoremultipliervalue must not be negative.\n"},
        {R::at_least, 0.65, 0, "ERROR: initialgaussianblurradiuscoremultipliervalue must be less than 0.65.\n"}},
       "INFO: Setting Initial Gaussian Blur Radius/Sigma Core Multiplier to %.3f.\n"},
      {"set_global_place_maximumbluriteration", "<maximumbluriterationvalue>", V::i32, {&maximumbluriteration},
       {"ERROR: TCL Error reading maximumbluriterationvalue.\n"},
       {{R::below, 5, 0, "ERROR: maximumbluriterationvalue must be greater than or equal to 5.\n"}},
       "INFO: Setting Maximum Gaussian Blur Iteration to %d.\n"},
      // Movement targets and bounds.
      {"set_global_place_targetavgmovetype", "<0 (SITE) | 1 (CORE)>", V::i32, {&targetavgmovetype},
       {"ERROR: TCL Error reading targetavgmovetypevalue.\n"},
       {{R::outside, 0, 1, "ERROR: targetavgmovetypevalue must be 0 or 1.\n"}},
       "INFO: Setting the Target Average Movement Type to %d.\n"},
      {"set_global_place_targetmovesitemultiplier", "{<targetxmovesitemultiplier> <targetymovesitemultiplier>}",
       V::f64, {&targetxmovesitewmultiplier, &targetymovesitehmultiplier},
       {"ERROR: TCL Error reading targetxmovesitemultiplier.\n", "ERROR: TCL Error reading targetymovesitemultiplier.\n"},
       {{R::at_most, 0, 0, "ERROR: Target Move Site Multipliers must be greater than 0.0.\n"}},
       "INFO: Setting the Target Move x and y Site Multipliers to %.3f and %.3f.\n"},
      {"set_global_place_targetmovecoremultiplier", "{<targetxmovecoremultiplier> <targetymovecoremultiplier>}",
       V::f64, {&targetxmovecoremultiplier, &targetymovecoremultiplier},
       {"ERROR: TCL Error reading targetxmovecoremultiplier.\n", "ERROR: TCL Error reading targetymovecoremultiplier.\n"},
       {{R::at_most, 0, 0, "ERROR: Target Move Core Multipliers must be greater than 0.0.\n"},
        {R::at_least, 1, 0, "ERROR: Target Move Core Multipliers must be greater than 0.0.\n"}},
       "INFO: Setting the Target Move x and y Core Multipliers to %.3f and %.3f.\n"},
      {"set_global_place_stricttargetmove", "<stricttargetmovevalue>", V::i32, {&stricttargetmove},
       {"ERROR: TCL Error reading stricttargetmovevalue.\n"},
       {{R::outside, 0, 1, "ERROR: stricttargetmovevalue must be 0 or 1.\n"}},
       "INFO: Setting Strict Target Move Control to %d\n"},
      {"set_global_place_upperboundtype", "<0 (SITE) | 1 (CORE) | 2 (Move Force)>", V::i32, {&upperboundtype},
       {"ERROR: TCL Error reading upperboundtypevalue.\n"},
       {{R::outside, -1, 2, "ERROR: upperboundtypevalue must be between 0 and 2.\n"}},
       "INFO: Setting Upper Bound Type to %d.\n"},
      {"set_global_place_uppermoveboundsitemultiplier",
       "{<upperxmoveboundmultiplier (default: 100)> <upperymoveboundmultiplier (default: 100)>}", V::f64,
       {&upperxmoveboundsitewmultiplier, &upperymoveboundsitehmultiplier},
       {"ERROR: TCL Error reading upperxmoveboundmultiplier.\n", "ERROR: TCL Error reading upperymoveboundmultiplier.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Move Upper Bound Site Multiplier.\n"}},
       "INFO: Setting the Move Upper Bound x and y Site Multipliers to %.3f and %.3f.\n"},
      {"set_global_place_uppermoveboundcoremultiplier",
       "{<upperxmovecoreboundmultiplier (default: 0.44)> <upperymovecoreboundmultiplier (default: 0.44)>}", V::f64,
       {&upperxmoveboundcoremultiplier, &upperymoveboundcoremultiplier},
       {"ERROR: TCL Error reading upperxmoveboundmultiplier.\n", "ERROR: TCL Error reading upperymoveboundmultiplier.\n"},
       {{R::at_most, 0, 0, "ERROR: Move Upper Bound Core Multipliers must be between 0 and 1.\n"},
        {R::at_least, 1, 0, "ERROR: Move Upper Bound Core Multipliers must be between 0 and 1.\n"}},
       "INFO: Setting the Move Upper Bound x and y Core Multipliers to %.3f and %.3f.\n"},
      {"set_global_place_uppermoveboundviolationscale", "<upperboundviolationscale (default: 0.5)>", V::f64,
       {&uppermoveboundviolationscale}, {"ERROR: TCL Error reading upperboundviolationscale.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Upper Bound Violation Scale Value.\n"},
        {R::at_least, 1, 0, "ERROR: Violation Scale Value should be less than 1.\n"}},
       "INFO: Setting the Violation Scale Value to %.3f.\n"},
      {"set_global_place_persistentupperbound", "<persistentupperboundvalue>", V::i32, {&persistentupperbound},
       {"ERROR: TCL Error reading persistentupperboundvalue.\n"},
       {{R::outside, 0, 1, "ERROR: persistentupperboundvalue must be 0 or 1.\n"}},
       "INFO: Setting Persistent Upper Bound to %d.\n"},
      {"set_global_place_persistentupperboundadjustmentscale", "<persistentupperboundadjustmentscalevalue>", V::f64,
       {&persistentupperboundadjustmentscale},
       {"ERROR: TCL Error reading persistentupperboundadjustmentscalevalue.\n"},
       {{R::at_least, 1, 0, "ERROR: persistentupperboundadjustmentscalevalue must be less than 1.0.\n"}},
       "INFO: Setting Persistent Upper Bound Adjustment Scale to %.3f.\n"},
      // Quality control, weights and state smoothing.
      {"set_global_place_qcstrategy", "<0 (global QC) | 1 (individual QC)>", V::i32, {&qcstrategy},
       {"ERROR: TCL Error reading qcstrategyvalue.\n"},
       {{R::outside, 0, 1, "ERROR: qcstrategyvalue must be 0 or 1.\n"}}, "INFO: Setting QC Strategy to %d.\n"},
      {"set_global_place_exponentialqcweightbounds",
       "{<qcexponentiallowerboundvalue> <qcexponentialupperboundvalue>}", V::f64,
       {&qcexponentiallowerbound, &qcexponentialupperbound},
       {"ERROR: TCL Error reading qcexponentiallowerboundvalue.\n",
        "ERROR: TCL Error reading qcexponentialupperboundvalue.\n"},
       {}, "INFO: Setting the Lower and Upper Exponential Quality Control Bounds to %.3f and %.3f.\n", nullptr,
       nullptr, exponential_bounds},
      {"set_global_place_maximumweight", "<maximumweightvalue>", V::f64, {&maximumweight},
       {"ERROR: TCL Error reading maximumweightvalue.\n"}, {}, "INFO: Setting Maximum Weight to %.3f.\n", nullptr,
       nullptr, uncapped_weight},
      {"set_global_place_DHPWLcontrol",
       "<0 (Delta HPWL control disabled) | 1 (Delta HPWL control enabled)>", V::i32, {&DHPWLcontrol},
       {"ERROR: TCL Error reading DHPWLcontrolvalue.\n"},
       {{R::outside, 0, 1, "ERROR: DHPWLcontrolvalue must be 0 or 1.\n"}},
       "INFO: Setting Delta HPWL control to %d.\n"},
      {"set_global_place_DHPWLratio", "<DHPWLratiovalue>", V::f64, {&DHPWLratio},
       {"ERROR: TCL Error reading DHPWLratiovalue.\n"},
       {{R::outside, 1.5, 10, "ERROR: DHPWLratiovalue must be between 1.5 and 10.0.\n"}},
       "INFO: Setting the Delta HPWL ratio to %.3f.\n"},
      {"set_global_place_usefanoutinweightmatrix", "<usefanoutinweightmatrixvalue>", V::i32,
       {&usefanoutinweightmatrix}, {"ERROR: TCL Error reading usefanoutinweightmatrixvalue.\n"},
       {{R::outside, 0, 1, "ERROR: usefanoutinweightmatrixvalue must be 0 or 1.\n"}},
       "INFO: Setting the Use Fanout in Weight Matrix Flag to %d\n"},
      {"set_global_place_statesmoothing", "<statesmoothingvalue>", V::i32, {&statesmoothing},
       {"ERROR: TCL Error reading statesmoothingvalue.\n"},
       {{R::outside, 0, 1, "ERROR: statesmoothingvalue must be 0 or 1.\n"}},
       "INFO: Setting State Space Smoothing to %d.\n"},
      {"set_global_place_initialstatesmoothingfactor", "<initialstatesmoothingfactorvalue>", V::i32,
       {&initialstatesmoothingfactor}, {"ERROR: TCL Error reading initialstatesmoothingfactorvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: initialstatesmoothingfactorvalue must greater than 0.\n"}},
       "INFO: Setting Initial State Space Smoothing Factor to %d.\n"},
      // The smoothing factor ramps over this many iterations: zero would divide by it.
      {"set_global_place_statesmoothingfactorlastiteration", "<statesmoothingfactorlastiterationvalue>", V::i32,
       {&statesmoothingfactorlastiteration}, {"ERROR: TCL Error reading statesmoothingfactorlastiterationvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: statesmoothingfactorlastiterationvalue must be greater than 0.\n"}},
       "INFO: Setting State Space Smoothing Factor Last Iteration to %d\n"},
      // Net models, B2B and HPWL kinds.
      {"set_global_place_qpnetmodel", "<0 (P2P) | 1 (CLIQUE) | 2 (B2B)>", V::i32, {&qpnetmodel},
       {"ERROR: TCL Error reading qpnetmodelvalue.\n"}, {{R::outside, 0, 2, "ERROR: Invalid QP Net Model Value.\n"}},
       "INFO: Setting the QP Net Model to %d.\n"},
      {"set_global_place_gpnetmodel", "<0 (P2P) | 1 (CLIQUE) | 2 (B2B) | 3 (HYBRID)>", V::i32, {&gpnetmodel},
       {"ERROR: TCL Error reading gpnetmodelvalue.\n"},
       {{R::outside, 0, 3, "ERROR: Invalid Global Placement Net Model Value.\n"}},
       "INFO: Setting the Global Placement Net Model to %d.\n"},
      {"set_global_place_qpb2biterations", "<qpb2biterationsvalue>", V::i32, {&qpb2biterations},
       {"ERROR: TCL Error reading qpb2biterationsvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: qpb2biterationsvalue must be greater than 0.\n"}},
       "INFO: Setting the QP Net Model B2B Iterations to %d.\n"},
      {"set_global_place_b2berrorthresholdmult", "<b2berrorthresholdmultvalue>", V::f64, {&b2berrorthresholdmult},
       {"ERROR: TCL Error reading b2berrorthresholdmultvalue.\n"},
       {{R::outside, 0.05, 100, "ERROR: b2berrorthresholdmultvalue must be between 1.0 and 100.0.\n"}},
       "INFO: Setting B2B error threshold multiplier to %.3f.\n"},
      {"set_global_place_b2berrorthresholdcliqueeqmult", "<b2berrorthresholdcliqueeqmult>", V::f64,
       {&b2berrorthresholdcliqueeqmult}, {"ERROR: TCL Error reading b2berrorthresholdcliqueeqmultvalue.\n"},
       {{R::outside, 0, 1001, "ERROR: b2berrorthresholdcliqueeqmultvalue must be between 0.0 and 1001.0.\n"}},
       "INFO: Setting B2B error threshold for clique equality multiplier to %.3f.\n"},
      {"set_global_place_useallcliqueedges", "<useallcliqueedgesvalue>", V::i32, {&useallcliqueedges},
       {"ERROR: TCL Error reading useallcliqueedgesvalue.\n"},
       {{R::outside, 0, 1, "ERROR: useallcliqueedgesvalue must be 0 or 1.\n"}},
       "INFO: Setting the GP Use All Clique Edges Flag to %d\n"},
      {"set_global_place_enableccBBs", "<enableccBBsvalue>", V::i32, {&enableccBBs},
       {"ERROR: TCL Error reading enableccBBsvalue.\n"},
       {{R::outside, 0, 1, "ERROR: enableccBBsvalue must be 0 or 1.\n"}},
       "INFO: Setting the GP Enable BB CCs Flag to %d\n", nullptr, clear_ccbb_cache},
      {"set_HPWLtype", "<0 (CCs HPWL) | 1 (Net-based HPWL)>", V::i32, {&HPWLtype},
       {"ERROR: TCL Error reading HPWL type.\n"},
       {{R::outside, 0, 1, "ERROR: HPWLtype value must be either 0 or 1!\n"}}, "INFO: Setting the HPWL Type to %d.\n"},
      {"set_GPHPWLtype", "<0 (CCs HPWL) | 1 (Net-based HPWL)>", V::i32, {&GPHPWLtype},
       {"ERROR: TCL Error reading GP HPWL type.\n"},
       {{R::outside, 0, 1, "ERROR: GPHPWLtype value must be either 0 or 1!\n"}},
       "INFO: Setting the GP HPWL Type to %d.\n"},
      // Iterative solvers.
      {"set_global_place_nestsolvertype", "<nestsolvertypevalue>", V::i32, {&nestsolvertype},
       {"ERROR: TCL Error reading nestsolvertypevalue.\n"},
       {{R::outside, 0, 1, "ERROR: nestsolvertypevalue must be 0 or 1.\n"}},
       "INFO: Setting the Nesterov Solver Type to %d\n"},
      {"set_global_place_nestmaxiterations", "<nestmaxiterationsvalue>", V::u64, {&nestmaxiterations},
       {"ERROR: TCL Error reading nestmaxiterationsvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: nestmaxiterationsvalue must be greater than 0.\n"}},
       "INFO: Setting the Nesterov Solver Maximum Number of Iterations to %ld\n"},
      {"set_global_place_nestmaxivariableiterations", "<nestmaxivariableiterationsvalue>", V::u64,
       {&nestmaxivariableiterations}, {"ERROR: TCL Error reading nestmaxivariableiterationsvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: nestmaxivariableiterationsvalue must be greater than 0.\n"}},
       "INFO: Setting the Nesterov Solver i Parameter Computation Maximum Number of Iterations to %ld\n"},
      {"set_global_place_nestistep", "<nestistepvalue>", V::f64, {&nestistep},
       {"ERROR: TCL Error reading nestistepvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: nestistepvalue must be greater than 0.0.\n"}},
       "INFO: Setting the Nesterov Solver i Parameter Computation Minimum Step to %.19lf\n"},
      {"set_global_place_nesterrorexitcondition", "<nesterrorexitconditionvalue>", V::f64, {&nesterrorexitcondition},
       {"ERROR: TCL Error reading nesterrorexitconditionvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: nesterrorexitconditionvalue must be greater than 0.0 and less than 1.0.\n"},
        {R::above, 1, 0, "ERROR: nesterrorexitconditionvalue must be greater than 0.0 and less than 1.0.\n"}},
       "INFO: Setting the Nesterov Solver Average Error Exit Condition to %g\n"},
      {"set_global_place_neststeplengtherror", "<neststeplengtherrorvalue>", V::f64, {&neststeplengtherror},
       {"ERROR: TCL Error reading neststeplengtherrorvalue.\n"},
       {{R::outside, 0.5, 1,
         "ERROR: neststeplengtherrorvalue must be greater than or equal to 0.5 and less than 1.0.\n"}},
       "INFO: Setting the Nesterov Solver Dynamic Steplength Recomputation Error Parameter to %.3f\n"},
      {"set_global_place_nestmaxiterationswhilebestsolutionnotimproving",
       "<nestmaxiterationswhilebestsolutionnotimprovingvalue>", V::u64,
       {&nestmaxiterationswhilebestsolutionnotimproving},
       {"ERROR: TCL Error reading nestmaxiterationswhilebestsolutionnotimprovingvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: nestmaxiterationswhilebestsolutionnotimprovingvalue must be greater than 0.\n"}},
       "INFO: Setting the Nesterov Solver Maximum Number of Iterations from Last Best Solution Update to %lu\n"},
      {"set_global_place_cgsolvertype", "<1 (CG (default)) | 2 (BiCG) | 3 (CG_CH)>", V::i32, {&cgsolvertype},
       {"ERROR: TCL Error reading cgsolvertypevalue.\n"},
       {{R::outside, 1, 3, "ERROR: cgsolvertypevalue must be either 1 (CG), 2 (BiCG), or 3 (CG_CH).\n"}}, "",
       nullptr, nullptr, nullptr, cg_solver_line},
      {"set_global_place_cgsolverpreconditionertype", "<1 (Jacobi) | 2 (SSOR) | 3 (ICHOL (default))>", V::i32,
       {&cgsolverpreconditionertype}, {"ERROR: TCL Error reading cgsolverpreconditionertypevalue.\n"},
       {{R::outside, 1, 3,
         "ERROR: cgsolverpreconditionertypevalue must be either 1 (Jacobi), 2 (SSOR), or 3 (ICHOL (default)).\n"}},
       "", nullptr, nullptr, nullptr, cg_preconditioner_line},
      {"set_global_place_cgmaxiterations", "<cgmaxiterationsvalue>", V::u64, {&cgmaxiterations},
       {"ERROR: TCL Error reading cgmaxiterationsvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: cgmaxiterationsvalue must be greater than 0.\n"}},
       "INFO: Setting the Conjugate Gradient Solver Maximum Number of Iterations to %ld\n"},
      {"set_global_place_cgerrorexitcondition", "<cgerrorexitconditionvalue>", V::f64, {&cgerrorexitcondition},
       {"ERROR: TCL Error reading cgerrorexitconditionvalue.\n"},
       {{R::at_most, 0, 0,
         "ERROR: cgerrorexitconditionvalue must be greater than 0.0 and less or equal to 1.0.\n"},
        {R::above, 1, 0, "ERROR: cgerrorexitconditionvalue must be greater than 0.0 and less or equal to 1.0.\n"}},
       "INFO: Setting the Conjugate Gradient Solver Average Error Exit Condition to %g\n"},
      {"set_global_place_cgicholdroptolerance", "<cgicholdroptolerancevalue>", V::f64, {&cgicholdroptolerance},
       {"ERROR: TCL Error reading cgicholdroptolerancevalue.\n"},
       {{R::at_most, 0, 0,
         "ERROR: cgicholdroptolerancevalue must be greater than 0.0 and less or equal to 1.0.\n"},
        {R::above, 1, 0, "ERROR: cgicholdroptolerancevalue must be greater than 0.0 and less or equal to 1.0.\n"}},
       "INFO: Setting the Conjugate Gradient Solver ICHOL Preconditioner Drop Tolerance Threshold to %.6f\n"},
      // Timing-driven runs.
      {"set_global_place_tdplacestaiterationinterval", "<tdplacestaiterationintervalvalue>", V::i32,
       {&tdplacestaiterationinterval}, {"ERROR: TCL Error reading tdplacestaiterationintervalvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: tdplacestaiterationintervalvalue must be greater than 0.\n"}},
       "INFO: Setting the Timing-Driven Global Placement STA Iterations Interval to %d.\n"},
      {"set_global_place_tdplacemaxstaiterations", "<tdplacemaxstaiterationsvalue>", V::i32,
       {&tdplacemaxstaiterations}, {"ERROR: TCL Error reading tdplacemaxstaiterationsvalue.\n"},
       {{R::outside, 1, 40, "ERROR: tdplacemaxstaiterationsvalue must be between 1 and 40.\n"}},
       "INFO: Setting the Timing-Driven Global Placement Maximum Number of STA Iterations to %d.\n"},
      {"set_global_place_tdplacetimingweights", "{<tdplacemintimingweightvalue> <tdplacemaxtimingweightvalue>}",
       V::f64, {&tdplacemintimingweight, &tdplacemaxtimingweight},
       {"ERROR: TCL Error reading tdplacemintimingweightvalue.\n",
        "ERROR: TCL Error reading tdplacemaxtimingweightvalue.\n"},
       {{R::at_most, 0, 0, "ERROR: Timing-Driven Minimum and Maximum Timing Weights must be greater than 0.0.\n"}},
       "INFO: Setting the Timing-Driven Minimum and Maximum Timing Weights to %.3f and %.3f.\n", nullptr, nullptr,
       minimum_timing_weight},
      {"set_global_place_tdplaceslacktoweightmaptype", "<tdplaceslacktoweightmaptypevalue>", V::i32,
       {&tdplaceslacktoweightmaptype}, {"ERROR: TCL Error reading tdplaceslacktoweightmaptypevalue.\n"},
       {{R::outside, 0, 3, "ERROR: tdplaceslacktoweightmaptypevalue must be 0, 1, 2 or 3.\n"}},
       "INFO: Setting the Timing-Driven Global Placement Slack to Weight Function Type to %d.\n"},
      {"set_global_place_tdplacecriticalslackperc", "<tdplacecriticalslackpercvalue>", V::f64,
       {&tdplacecriticalslackperc}, {"ERROR: TCL Error reading tdplacecriticalslackpercvalue.\n"},
       {{R::outside, 0, 0.95, "ERROR: tdplacecriticalslackpercvalue must be between 0.0 and 0.95.\n"}},
       "INFO: Setting the Timing-Driven Global Placement Fast Exponential Critical Slack Percentage Value to %.3f\n"},
      // Filler cells.
      {"set_global_place_placementfillersiterations", "<placementfillersiterationsvalue>", V::i32,
       {&placementfillersiterations}, {"ERROR: TCL Error reading placementfillersiterationsvalue.\n"},
       {{R::below, 0, 0, "ERROR: placementfillersiterationsvalue must be greater than 0.\n"}},
       "INFO: Setting the GP Placement Fillers Iterations to %d\n"},
      {"set_global_place_fillerspiralstepmultiplier",
       "{<fillerspiralstepxmultiplier (default: 5)> <fillerspiralstepymultiplier (default: 5)>}", V::f64,
       {&fillerspiralstepxmultiplier, &fillerspiralstepymultiplier},
       {"ERROR: TCL Error reading fillerspiralstepxmultiplier.\n",
        "ERROR: TCL Error reading fillerspiralstepymultiplier.\n"},
       {{R::at_most, 0, 0, "ERROR: Placement Fillers Spiral Step Multipliers must be greater than 0.0.\n"}},
       "INFO: Setting the Placement Fillers Spiral Step Multipliers to %.3f and %.3f.\n"},
      {"set_global_place_fillers_initial_placement_strategy", "<0 | 1>", V::i32, {&fillersinitialplacementstrategy},
       {"ERROR: TCL Error reading fillersinitialplacementstrategyvalue.\n"},
       {{R::outside, 0, 1, "ERROR: fillersinitialplacementstrategy must be 0 or 1.\n"}},
       "INFO: Setting Fillers Initial Placement Strategy to %d.\n"},
      // Clusters (cell groups).
      {"set_global_place_incrementalclusters", "<0 | 1>", V::i32, {&incrementalclusters},
       {"ERROR: TCL Error reading incrementalclustersvalue.\n"},
       {{R::outside, 0, 1, "ERROR: incrementalclustersvalue must be 0 or 1.\n"}},
       "INFO: Setting Incremental Clusters to %d.\n"},
      {"set_global_place_uniquifyclusterccs", "<uniquifyclusterccsvalue>", V::i32, {&uniquifyclusterccs},
       {"ERROR: TCL Error reading uniquifyclusterccsvalue.\n"},
       {{R::outside, 0, 1, "ERROR: uniquifyclusterccsvalue must be 0 or 1.\n"}},
       "INFO: Setting Uniquify Cluster CCs to %d.\n"},
      {"set_global_place_clusterranges", "{<originxrange> <originrowrange> <stridexrange> <striderowrange>}", V::i32,
       {&originxrange, &originrowrange, &stridexrange, &striderowrange},
       {"ERROR: TCL Error reading originxrange.\n", "ERROR: TCL Error reading originrowrange.\n",
        "ERROR: TCL Error reading stridexrange.\n", "ERROR: TCL Error reading striderowrange.\n"},
       {}, "INFO: Setting Origin (x, row) Ranges to (%d%%, %d%%), Stride (x, row) Ranges to (%d%%, %d%%)\n", nullptr,
       nullptr, cluster_ranges},
      // Placement congestion.
      {"set_global_place_densitybinsnum", "{<densitybinsx> <densitybinsy>}", V::u64, {&densitybinsx, &densitybinsy},
       {"ERROR: TCL Error reading densitybinsx.\n", "ERROR: TCL Error reading densitybinxy.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Number of Density Bins.\n"}},
       "INFO: Setting the Placement Congestion Density Bins x and y to %lu and %lu.\n", nullptr,
       discard_congestion_map},
      {"set_global_place_densitybinssize", "{<densitybinsxsize> <densitybinsysize>}", V::f64,
       {&densitybinsx, &densitybinsy},
       {"ERROR: TCL Error reading densitybinsxsize.\n", "ERROR: TCL Error reading densitybinsysize.\n"},
       {{R::at_most, 0, 0, "ERROR: Negative or Zero Density Bin Size.\n"}}, "", nullptr, discard_congestion_map,
       bins_from_sizes, congestion_bins_line},
      {"set_global_place_maximumdensityconstraint", "<maximumdensityconstraintvalue>", V::f64,
       {&maximumdensityconstraint}, {"ERROR: TCL Error reading maximumdensityconstraintvalue.\n"},
       {{R::outside, 0.4, 1, "ERROR: Placement Congestion Density Constraint must be between 0.4 and 1.0.\n"}},
       "INFO: Setting the Placement Congestion Density Constraint to %.3f.\n"},
      {"set_global_place_congestionnetdirection", "<0 (clockwise) | 1 (counterclockwise)>", V::i32,
       {&congestionnetdirection}, {"ERROR: TCL Error reading congestionnetdirectionvalue.\n"},
       {{R::outside, 0, 1, "ERROR: congestionnetdirection must be 0 or 1.\n"}},
       "INFO: Setting Congestion Net Direction to %d.\n"},
      // Connection-cost weights.
      {"set_WLweightparam", "<WLweightparam (default: 2.0)>", V::f64, {&WLweightparam},
       {"ERROR: TCL Error reading WLweightparam.\n"},
       {{R::outside, 0, 200, "ERROR: Negative or Out of Bound (200.0) WL weight parameter.\n"}},
       "INFO: Setting the WL weight parameter to %.3f.\n"},
      {"set_FIweightparam", "<FIweightparam (default: 1.0)>", V::f64, {&FIweightparam},
       {"ERROR: TCL Error reading FIweightparam.\n"},
       {{R::outside, 0, 50, "ERROR: Negative or Out of Bound (50.0) FI weight parameter.\n"}},
       "INFO: Setting the FI weight parameter to %.3f.\n"},
      // Display refresh during runs.
      {"set_global_place_uiqpiterationinterval", "<uiqpiterationintervalvalue>", V::i32, {&uiqpiterationinterval},
       {"ERROR: TCL Error reading uiqpiterationintervalvalue.\n"},
       {{R::outside, 0, 1, "ERROR: uiqpiterationintervalvalue must be 0 or 1.\n"}},
       "INFO: Setting the UI QP Iterations Interval to %d\n"},
      {"set_global_place_uigpiterationinterval", "<uigpiterationintervalvalue>", V::i32, {&uigpiterationinterval},
       {"ERROR: TCL Error reading uigpiterationintervalvalue.\n"},
       {{R::outside, 0, 1, "ERROR: uigpiterationintervalvalue must be 0 or 1.\n"}},
       "INFO: Setting the UI GP Iterations Interval to %d\n"},
  });
  return rows;
}

const CommandRegistrar registrar(setter_bindings(setter_table()));

}  // namespace
