// The setters of the own partitioner's parameters (each writes the current flow step's entry),
// the heap-value weights and the parameter report.
#include <tcl.h>

#include <cmath>
#include <string>
#include <vector>

#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"

namespace {

template <class T, per_flow_step<T>& P>
T* current() {
  return &P[currentflowstep];
}

// Values are read as numbers even when they look like switches: -1 is refused by the range.
setter_row row(const char* name, const char* usage, value_type type, setter_target target, const char* readerror,
               std::vector<range_test> tests, const char* confirmation) {
  setter_row r{name, usage, type, {target}, {readerror}, std::move(tests), confirmation};
  r.switches = SwitchCheck::none;
  return r;
}

setter_row int_row(const char* name, const char* usage, int* (*target)(), int hi, const char* readerror,
                   const char* rangeerror, void (*confirm)(const value_list&)) {
  setter_row r = row(name, usage, value_type::i32, target, readerror, {{refuse::outside, 0, double(hi), rangeerror}}, "");
  r.confirmation_by_value = confirm;
  return r;
}

setter_row double_row(const char* name, const char* usage, double* (*target)(), bool positive, const char* readerror,
                      const char* rangeerror, const char* confirmation) {
  return row(name, usage, value_type::f64, target, readerror,
             {{positive ? refuse::at_most : refuse::below, 0, 0, rangeerror}}, confirmation);
}

void say(const value_list& v, std::initializer_list<const char*> lines) {
  const int i = int(v[0]);
  if (i >= 0 && size_t(i) < lines.size()) print_info("%s\n", lines.begin()[i]);
}

const char* const GAINSUSAGE = "<|0 (cut per flyline) |1 (cut per split net)>";
const char* const ALGORITHMUSAGE = "< 0 (classicFM) | 1 (early exit) | 2 (greedy) >";
const char* const ONOFFUSAGE = "< 0 (deactivated) | 1 (activated) >";

void gains_confirmation(const value_list& v) {
  if (int(v[0]) == 0) print_info("INFO: Setting the Partition gains counting type to COC (%d)\n", int(v[0]));
  else print_info("INFO: Setting the Partition gains counting type to per_net (%d)\n", int(v[0]));
}

const std::vector<setter_row>& rows() {
  static const std::vector<setter_row> table = {
      double_row("set_mlbipartition_arearatio_errorthreshold", "<number>",
                 current<double, mlbipartarearatioerrorthreshold>, false,
                 "ERROR: TCL Error reading partitioning error threshold\n",
                 "ERROR: TCL Error invalid partitioning error threshold. Must be greater than 0\n",
                 "INFO: Setting the Multi-Level Partitioning Recursive Bipartition Area Ratio error threshold to %lf.\n"),
      double_row("set_mlkwaypartition_arearatio_errorthreshold", "<mlkwaypartarearatioerrorthresholdvalue>",
                 current<double, mlkwaypartarearatioerrorthreshold>, false,
                 "ERROR: TCL Error reading mlkwaypartarearatioerrorthresholdvalue.\n",
                 "ERROR: TCL Error invalid Multi-Level, k-way Partitioning area ratio error threshold. Must be greater "
                 "than 0.\n",
                 "INFO: Setting the Multi-Level, k-way Partitioning area ratio error threshold to %lf.\n"),
      double_row("set_mlkwaypartition_arearatio", "<number>", current<double, mlkwaypartarearatio>, false,
                 "ERROR: TCL Error reading partitioning area ratio\n",
                 "ERROR: TCL Error invalid partitioning area ratio. Must be greater than 0\n",
                 "INFO: Setting the Multi-Level Partitioning K-way partition Area Ratio to %lf.\n"),
      int_row("set_mlbipartition_gains_counting_type", GAINSUSAGE, current<int, mlobjectbipartgaincalculationtype>, 1,
              "ERROR: TCL Error reading type.\n", "ERROR: Invalid Partition gains counting type.\n", gains_confirmation),
      int_row("set_mlkwaypartition_gains_counting_type", GAINSUSAGE, current<int, mlobjectkwaypartgaincalculationtype>,
              1, "ERROR: TCL Error reading type.\n", "ERROR: Invalid Partition gains counting type.\n",
              gains_confirmation),
      int_row("set_mlbipartition_algorithm_type", ALGORITHMUSAGE, current<int, bipartFMalgorithmstrategy>, 2,
              "ERROR: TCL Error reading mlpartitioning algorithm type\n",
              "ERROR: TCL Error invalid mlpartitioning algorithm type. Must be 0 (classicFM), 1 (early exit) or 2 "
              "(greedy)\n",
              [](const value_list& v) {
                say(v, {"INFO: Setting the Multi-Level Bi Partitioning algorithm type to classicFM.",
                        "INFO: Setting the Multi-Level Bi Partitioning algorithm type to early exit.",
                        "INFO: Setting the Multi-Level Bi Partitioning algorithm type to greedy."});
              }),
      int_row("set_mlkwaypartition_algorithm_type", ALGORITHMUSAGE, current<int, kwaypartFMalgorithmstrategy>, 2,
              "ERROR: TCL Error reading mlpartitioning algorithm type\n",
              "ERROR: TCL Error invalid mlpartitioning algorithm type. Must be 0 (classicFM), 1 (early exit) or 2 "
              "(greedy)\n",
              [](const value_list& v) {
                say(v, {"INFO: Setting the Multi-Level K-way Partitioning algorithm type to classicFM.",
                        "INFO: Setting the Multi-Level K-way Partitioning algorithm type to early exit.",
                        "INFO: Setting the Multi-Level K-way Partitioning algorithm type to greedy."});
              }),
      int_row("set_mlpartition_weights_active", ONOFFUSAGE, current<int, FMweightsactivated>, 1,
              "ERROR: TCL Error reading mlpartitioning weights mode\n",
              "ERROR: TCL Error invalid mlpartitioning weight mode. Must be 0 (deactivated), 1 (activated)\n",
              [](const value_list& v) {
                say(v, {"INFO: Multi-Level Partitioning weights deactivated",
                        "INFO: Multi-Level Partitioning weights activated"});
              }),
      int_row("set_mlpartition_empty_partitions_policy", "< |0 (not allowed) | 1 (allowed)>",
              current<int, allowemptypartitions>, 1, "ERROR: TCL Error reading type.\n",
              "ERROR: Invalid Partition empty partitions policy.\n",
              [](const value_list& v) {
                say(v, {"INFO: Setting the empty partitions policy to not allowing empty partitions.",
                        "INFO: Setting the empty partitions policy to allowing empty partitions"});
              }),
      int_row("set_mlpartition_heap_creation_scaled_values", ONOFFUSAGE, current<int, mlobjectpartheapscaledvalues>, 1,
              "ERROR: TCL Error reading heap creation scaled values mode\n",
              "ERROR: TCL Error invalid heap creation scaled values mode. Must be 0 (deactivated), 1 (activated)\n",
              [](const value_list& v) {
                say(v, {"INFO: Multi-Level Partitioning heap creation scaled values deactivated",
                        "INFO: Multi-Level Partitioning heap creation scaled values activated"});
              }),
      int_row("set_mlpartition_heap_creation_area_consideration_order", "< 0 (increasing) | 1 (decreasing) >",
              current<int, mlobjectpartheapvalueareaconsiderationorder>, 1,
              "ERROR: TCL Error reading area consideration order\n",
              "ERROR: TCL Error invalid area consideration order. Must be 0 (increasing), 1 (decreasing)\n",
              [](const value_list& v) {
                say(v, {"INFO: Multi-Level Partitioning area consideration order increasing",
                        "INFO: Multi-Level Partitioning area consideration order decreasing"});
              }),
      int_row("set_mlpartition_optimisation_step", "< |0 (disabled) |1 (enabled)>",
              current<int, postmlpartitioningoptimisationstep>, 1, "ERROR: TCL Error reading type.\n",
              "ERROR: Invalid Post Partitioning optimisation policy.\n",
              [](const value_list& v) {
                say(v, {"INFO: Setting post partitioning optimisation policy to disabled ",
                        "INFO: Setting post partitioning optimisation policy to enabled"});
              }),
      int_row("set_mlpartition_movable_objects_type",
              "< 0 (all mlobjects) | 1 (mlobjects on cut) | 2 (unfolded mlobjects and mlobjects on cut) | 3 (unfolded "
              "mlobjects on cut) | 4 (unfolded mlobjects) >",
              current<int, movablemlobjectsstrategy>, 4, "ERROR: TCL Error reading partitioning unfolding type\n",
              "ERROR: TCL Error invalid partitioning unfolding type. Must be greater than 0, 1, 2, 3 or 4\n",
              [](const value_list& v) {
                say(v, {"INFO: Setting the Multi-Level Partitioning Movable Objects Type to All Mlobjects.",
                        "INFO: Setting the Multi-Level Partitioning Movable Objects Type to Mlobjects on Cut.",
                        "INFO: Setting the Multi-Level Partitioning Movable Objects Type to Unfolded mlobjects And "
                        "Mlobjects on Cut.",
                        "INFO: Setting the Multi-Level Partitioning Movable Objects Type to Unfolded Mlobjects on Cut.",
                        "INFO: Setting the Multi-Level Partitioning Movable Objects Type to Unfolded Mlobjects."});
              }),
      int_row("set_mlpartition_randombipartitionbalancetype",
              "<0 (Even Component Counts) | 1 (Even Component Areas) | 2 (Area Balance Constraint)>",
              current<int, mlobjectsCCsrandombipartitionbalancetype>, 2, "ERROR: TCL Error reading randombalancevalue.\n",
              "ERROR: Invalid Partition Random Bipartition Balance Type Value.\n",
              [](const value_list& v) { print_info("INFO: Setting the Random Balance Type to %d.\n", int(v[0])); }),
      int_row("set_mlpartition_exclude_large_objects", "<0 (deactivated) | 1 (activated)>",
              current<int, mlpartitionexcludelargeobjects>, 1,
              "ERROR: TCL Error reading exclude large objects from partitioning mode\n",
              "ERROR: TCL Error invalid mode. Must be 0 (deactivated), 1 (activated)\n",
              [](const value_list& v) {
                say(v, {"INFO: Multi-Level Partitioning excluding large objects is set to deactivated",
                        "INFO: Multi-Level Partitioning excluding large objects is set to activated"});
              }),
      [] {
        setter_row r = int_row(
            "set_mlkwaypartition_heap_size_strategy",
            "< 0 (low density) (default) | 1 (normal density) | 2 (high density)>",
            current<int, mlobjectkwaypartheapsizestartegy>, 3, "ERROR: TCL Error reading heap size strategy\n",
            "ERROR: TCL Error invalid mlpartitioning heap creation strategy\n", [](const value_list& v) {
              say(v, {"INFO: Multi-Level k-way Partitioning heap size strategy set to low density.",
                      "INFO: Multi-Level k-way Partitioning heap size strategy set to normal density.",
                      "INFO: Multi-Level k-way Partitioning heap size strategy set to high density.",
                      "INFO: Multi-Level k-way Partitioning heap size strategy set to ultra density."});
            });
        r.usage_after_refusal = true;
        return r;
      }(),
      row("set_mlpartition_level_mlobjects_bound", "<number>", value_type::u64,
          current<uint64_t, mlpartitioninglevelmlobjectslowerbound>,
          "ERROR: TCL Error reading partitioning Level Mlobjects Lower Bound\n",
          {{refuse::below, 0, 0,
            "ERROR: TCL Error invalid partitioning Level Mlobjects Lower Bound. Must be greater than 0\n"}},
          "INFO: Setting the Multi-Level Partitioning Level Mlobjects Lower Bound to %ld.\n"),
      double_row("set_mlpartition_early_exit_FM_iterations_cutsize_increment_bound", "<number>",
                 current<double, earlyexitFMiterationscutsizeincrementbound>, true,
                 "ERROR: TCL Error reading FM inner loop value parameter\n",
                 "ERROR: Invalid inner loop bound! Must be greater than 0.\n",
                 "INFO: Setting the Multi-Level Partitioning Early Exit FM iterations cutsize increment bound to: %lf\n"),
      double_row("set_mlpartition_early_exit_FM_tentative_moves_cutsize_reduction_bound", "<number>",
                 current<double, earlyexitFMtentativemovescutsizereductionbound>, true,
                 "ERROR: TCL Error reading FM inner loop value parameter\n",
                 "ERROR: Invalid inner loop bound! Must be greater than 0.\n",
                 "INFO: Setting the Multi-Level Partitioning Early Exit FM tentative moves cutsize reduction bound to: "
                 "%lf\n"),
  };
  return table;
}

const char* const MULTIPLIERSUSAGE =
    "-gain <gainpercentage> -area <areapercentage> -timing <timingweightpercentage> -userdefined "
    "<userdefinedweightpercentage>";

// The four heap-value weights, given together in percent; they must make 100 %.
int set_mlpartition_heap_gains_multipliers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MULTIPLIERSUSAGE, SwitchCheck::usage);
  if (objc != 9) return args.usage(), TCL_ERROR;
  struct term {
    const char* sw;
    const char* readerror;
    const char* negative;
    double value = 0;
  } terms[] = {
      {"-gain", "ERROR: TCL Error reading gain impact percentage parameter\n",
       "ERROR: Invalid gain impact percentage! Must be greater than 0.\n"},
      {"-area", "ERROR: TCL Error reading area impact percentage parameter\n",
       "ERROR: Invalid area impact percentage! Must be greater than 0.\n"},
      {"-timing", "ERROR: TCL Error timing weight impact percentage parameter\n",
       "ERROR: Invalid timing weight impact percentage! Must be greater than 0.\n"},
      {"-userdefined", "ERROR: TCL Error userdefined weight impact percentage parameter\n",
       "ERROR: Invalid userdefined weight impact percentage! Must be greater than 0.\n"},
  };
  for (term& t : terms) {
    if (!args.has(t.sw)) return args.usage(), TCL_ERROR;
    if (!args.double_after(t.sw, t.value, t.readerror)) return TCL_ERROR;
    if (t.value < 0) {
      print_error("%s", t.negative);
      return TCL_ERROR;
    }
  }
  // Typed percentages seldom add up to 100 exactly in binary (33.3 + 33.3 + 33.4).
  const double sum = terms[2].value + terms[0].value + terms[1].value + terms[3].value;
  if (std::fabs(sum - 100.0) > 1e-6) {
    print_error("ERROR: Invalid area, gain, timing impact percentage combination. Their sum must be equal to 100%%\n");
    return TCL_ERROR;
  }
  const int fs = currentflowstep;
  per_flow_step<int>* active[] = {&gainconsiderationactive, &areaconsiderationactive, &timingweightconsiderationactive,
                                  &userdefinedweightconsiderationactive};
  per_flow_step<double>* fraction[] = {&gainconsiderationpercentage, &areaconsiderationpercentage,
                                       &timingweightconsiderationpercentage, &userdefinedweightconsiderationpercentage};
  for (int k = 0; k < 4; ++k) {
    (*active[k])[fs] = terms[k].value != 0 ? 1 : 0;
    (*fraction[k])[fs] = terms[k].value != 0 ? terms[k].value / 100.0 : 0.0;
  }
  print_info("INFO: Multi-Level Partitioning Heap Gains Multipliers set as gain: %lf, area: %lf, timing weight: %lf, "
             "userdefined weight: %lf\n",
             terms[0].value, terms[1].value, terms[2].value, terms[3].value);
  return TCL_OK;
}

int report_mlpartition_parameters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  report_mlpartition_parameters();
  return TCL_OK;
}

const CommandRegistrar setters(setter_bindings(rows()));
const CommandRegistrar others({
    {"set_mlpartition_heap_gains_multipliers", set_mlpartition_heap_gains_multipliers_TCL},
    {"report_mlpartition_parameters", report_mlpartition_parameters_TCL, ""},
});

}  // namespace
