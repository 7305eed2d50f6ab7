// The global placement parameter setters: one table row per command, served by one procedure.
// A row names the command, its usage, the type and the globals of its one, two or four values,
// the read error of each value, the range tests in the order they refuse, the confirmation line
// and what else a store or a refusal does. Every setter reads: one argument word (a list of the
// row's length for pairs); each value converted in turn (a list element through its own first
// element); the tests; the confirmation; the store.
#include <tcl.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_setup.h"
#include "placement/netmetrics/density_map.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// i32 and u64 values are integers read as 32- and 64-bit numbers; f64 doubles.
enum class value_type { f64, i32, u64 };

// Refuses a value when: v <= a, v < a, v >= a, v > a, v outside [a, b], v neither -1 nor 1.
enum class refuse { at_most, below, at_least, above, outside, not_unit };

struct range_test {
  refuse when;
  double a, b;
  const char* message;
};

using target = std::variant<int*, int64_t*, double*>;

struct setter_row {
  const char* name;
  const char* usage;
  value_type type;
  std::vector<target> targets;           // one per value
  std::vector<const char*> readerrors;   // one per value
  std::vector<range_test> tests;         // each applied to every value, in row order
  const char* confirmation;              // its % fields take the new values
  const char* resetline = nullptr;       // a refused range unsets the values and prints this
  void (*after)(const std::vector<double>&) = nullptr;  // more that a store does
};

bool refused(const range_test& t, double v) {
  switch (t.when) {
    case refuse::at_most: return v <= t.a;
    case refuse::below: return v < t.a;
    case refuse::at_least: return v >= t.a;
    case refuse::above: return v > t.a;
    case refuse::outside: return v < t.a || v > t.b;
    case refuse::not_unit: return v != -1 && v != 1;
  }
  return true;
}

void store(const target& t, double v) {
  if (auto p = std::get_if<int*>(&t)) **p = int(v);
  if (auto p = std::get_if<int64_t*>(&t)) **p = int64_t(v);
  if (auto p = std::get_if<double*>(&t)) **p = v;
}

// The confirmation with its fields typed as the row's values are.
void confirm(const setter_row& r, const std::vector<double>& v) {
  const char* f = r.confirmation;
  if (r.type == value_type::f64) {
    if (v.size() == 1) print_info(f, v[0]);
    else print_info(f, v[0], v[1]);
  } else if (r.type == value_type::i32) {
    if (v.size() == 1) print_info(f, int(v[0]));
    else if (v.size() == 2) print_info(f, int(v[0]), int(v[1]));
    else print_info(f, int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  } else {
    if (v.size() == 1) print_info(f, (unsigned long)int64_t(v[0]));
    else print_info(f, (unsigned long)int64_t(v[0]), (unsigned long)int64_t(v[1]));
  }
}

// Reads one value of the row's type from a word.
bool read_value(value_type type, Tcl_Obj* word, double& out) {
  if (type == value_type::f64) return read_number(word, out) == number_read::ok;
  if (type == value_type::i32) {
    int v = 0;
    if (read_number(word, v) != number_read::ok) return false;
    out = v;
    return true;
  }
  long v = 0;
  if (read_number(word, v) != number_read::ok) return false;
  out = double(v);
  return true;
}

void reset_final_dynamic_bins(const std::vector<double>&) {
  if (dynamicbins == 1) dynamicbinsfinalbinnumx = dynamicbinsfinalbinnumy = -1;
}

void congestion_bins_follow(const std::vector<double>& v) {
  densitybinsx = int64_t(v[0]);
  densitybinsy = int64_t(v[1]);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
const std::vector<setter_row>& setter_table() {
  using V = value_type;
  using R = refuse;
  static const std::vector<setter_row> rows = {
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
       {&dynamicbinsfinalbinnumx, &dynamicbinsfinalbinnumy},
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
  };
  return rows;
}

int parameter_setter_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  static const std::unordered_map<std::string, const setter_row*> byname = [] {
    std::unordered_map<std::string, const setter_row*> m;
    for (const setter_row& r : setter_table()) m[r.name] = &r;
    return m;
  }();
  const setter_row& r = *byname.at(Tcl_GetString(objv[0]));
  CommandArgs args(interp, objc, objv, r.usage, SwitchCheck::none);
  if (objc != 2) return args.usage(), TCL_ERROR;
  const size_t n = r.targets.size();
  std::vector<Tcl_Obj*> words(1, objv[1]);
  if (n > 1) {
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[1], &count, &items) != TCL_OK || size_t(count) != n)
      return args.usage(), TCL_ERROR;
    words.clear();
    for (int k = 0; k < count; ++k) {
      Tcl_Obj* first = nullptr;
      if (Tcl_ListObjIndex(nullptr, items[k], 0, &first) != TCL_OK || !first) first = items[k];
      words.push_back(first);
    }
  }
  std::vector<double> values(n, 0.0);
  for (size_t k = 0; k < n; ++k)
    if (!read_value(r.type, words[k], values[k])) {
      print_error("%s", r.readerrors[k]);
      return TCL_ERROR;
    }
  for (const range_test& t : r.tests)
    for (double v : values)
      if (refused(t, v)) {
        print_error("%s", t.message);
        if (r.resetline) {
          for (const target& g : r.targets) store(g, -1);
          print_info(r.resetline, (unsigned long)int64_t(-1));
        }
        return TCL_ERROR;
      }
  confirm(r, values);
  for (size_t k = 0; k < n; ++k) store(r.targets[k], values[k]);
  if (r.after) r.after(values);
  return TCL_OK;
}
#pragma GCC diagnostic pop

std::vector<CommandBinding> setter_bindings() {
  std::vector<CommandBinding> out;
  for (const setter_row& r : setter_table()) out.push_back({r.name, parameter_setter_TCL});
  return out;
}

const CommandRegistrar registrar(setter_bindings());

}  // namespace
