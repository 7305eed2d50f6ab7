// The multi-level clustering parameter setters (one table row per command and its alias) and
// the parameter reports.
#include <tcl.h>

#include <string>
#include <vector>

#include "placement/clustering/mlclustering_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"

namespace {

setter_row int_row(const char* name, const char* usage, int* target, int lo, int hi, const char* readerror,
                   const char* rangeerror, const char* confirmation) {
  setter_row r = int_range_setter(name, usage, target, lo, hi, readerror, rangeerror, confirmation);
  r.switches = SwitchCheck::none;  // -1 is a value of some of them
  return r;
}

setter_row u64_row(const char* name, const char* usage, uint64_t* target, double lo, double hi, const char* readerror,
                   const char* rangeerror, const char* confirmation) {
  return setter_row{name, usage, value_type::u64, {target}, {readerror}, {{refuse::outside, lo, hi, rangeerror}},
                    confirmation};
}

setter_row double_row(const char* name, const char* usage, double* target, double lo, double hi, bool open,
                      const char* readerror, const char* rangeerror, const char* confirmation) {
  setter_row r = double_range_setter(name, usage, target, lo, hi, open, readerror, rangeerror, confirmation);
  r.switches = SwitchCheck::none;
  return r;
}

void no_confirmation(const value_list&) {}

// Each row under its long name and its short alias.
std::vector<setter_row> with_aliases(const std::vector<std::pair<const char*, setter_row>>& rows) {
  std::vector<setter_row> out;
  for (const auto& [alias, row] : rows) {
    out.push_back(row);
    setter_row a = row;
    a.name = alias;
    out.push_back(a);
  }
  return out;
}

const std::vector<setter_row>& rows() {
  static const std::vector<setter_row> table = with_aliases({
      {"set_mlupperareaboundratio",
       double_row("set_global_mlplace_mlupperareaboundratio", "<mlupperareaboundratiovalue>", &mlupperareaboundratio,
                  2.0, 1000.0, false, "ERROR: TCL Error reading mlupperareaboundratiovalue.\n",
                  "ERROR: mlupperareaboundratiovalue must be between 2.0 and 1000.0.\n",
                  "INFO: Setting the Multi-Level Clustering Area Bound Ratio to %.3f.\n")},
      {"set_mllevelreduction",
       double_row("set_global_mlplace_mllevelreduction", "<mllevelreductionvalue>", &mllevelreduction, 1.0, 4000.0,
                  true, "ERROR: TCL Error reading mllevelreductionvalue.\n",
                  "ERROR: mllevelreductionvalue must be between 1.0 and 4000.0.\n",
                  "INFO: Setting the Multi-Level Clustering Reduction Value to %.3f.\n")},
      {"set_mllevelupperareaboundratio",
       double_row("set_global_mlplace_mllevelupperareaboundratio", "<mllevelupperareaboundratiovalue>",
                  &mllevelupperareaboundratio, 1.0, 1000.0, false,
                  "ERROR: TCL Error reading mllevelupperareaboundratiovalue.\n",
                  "ERROR: mllevelupperareaboundratiovalue must be between 1.0 and 1000.0.\n",
                  "INFO: Setting the Multi-Level Clustering Level Area Bound Ratio to %.3f.\n")},
      {"set_mllevelreductionreference",
       int_row("set_global_mlplace_mllevelreductionreference", "<mllevelreductionreferencevalue>",
               &mllevelreductionreference, 0, 1, "ERROR: TCL Error reading mllevelreductionreferencevalue.\n",
               "ERROR: mllevelreductionreferencevalue must be 0 or 1.\n",
               "INFO: Setting the Multi-Level Clustering Reduction Reference to %d.\n")},
      {"set_mlsaturation",
       int_row("set_global_mlplace_mlsaturation", "<mlsaturationvalue>", &mlsaturation, 1, 10000,
               "ERROR: TCL Error reading mlsaturationvalue.\n", "ERROR: mlsaturationvalue must be between 1 and 10000.\n",
               "INFO: Setting the Multi-Level Saturation Value to %d.\n")},
      {"set_mlaffinitytype",
       int_row("set_global_mlplace_mlaffinitytype", "<0 (none) | 1 (netsize/netarea) | 2 (1/(netsize x netarea))>",
               &mlaffinitytype, 0, 2, "ERROR: TCL Error reading mlaffinitytypevalue.\n",
               "ERROR: mlaffinitytypevalue must be between 0 and 2.\n",
               "INFO: Setting Multi-Level Clustering Affinity Type to %d.\n")},
      {"set_mlnetsorder",
       int_row("set_global_mlplace_mlnetsorder", "<0 (decreasing net size) | 1 (increasing net size)>", &mlnetsorder,
               0, 1, "ERROR: TCL Error reading mlnetsordervalue.\n",
               "ERROR: Multi-Level Clustering Nets Order must be 0 (decreasing net size) or 1 (increasing net size).\n",
               "INFO: Setting Multi-level Clusters Nets Order to %d.\n")},
      {"set_mlareaboundtype",
       int_row("set_global_mlplace_mlareaboundtype", "<mlareaboundtypevalue>", &mlareaboundtype, 0, 3,
               "ERROR: TCL Error reading mlareaboundtypevalue.\n",
               "ERROR: mlareaboundtypevalue must be between 0 and 3.\n",
               "INFO: Setting the Multi-Level Clustering Area Bound Type to %d.\n")},
      {"set_mlflatten", int_row("set_global_mlplace_mlflatten", "<mlflattenvalue>", &mlflatten, 0, 1,
                                "ERROR: TCL Error reading mlflattenvalue.\n", "ERROR: mlflattenvalue must be 0 or 1.\n",
                                "INFO: Setting the Multi-Level Clustering Flattening Flag to %d.\n")},
      {"set_mlflattentype",
       int_row("set_global_mlplace_mlflattentype", "<mlflattentypevalue>", &mlflattentype, 0, 1,
               "ERROR: TCL Error reading mlflattentypevalue.\n", "ERROR: mlflattentypevalue must be 0 or 1.\n",
               "INFO: Setting the Multi-Level Clustering Flattening Type to %d.\n")},
      {"set_topdownflatteningarearange",
       int_row("set_global_mlplace_topdownflatteningarearange", "<topdownflatteningarearangevalue",
               &topdownflatteningarearange, 1, 5, "ERROR: TCL Error reading topdownflatteningarearangevalue.\n",
               "ERROR: topdownflatteningarearangevalue must be between 1 and 5.\n",
               "INFO: Setting the Multi-Level Clustering Top-Down Flattening Area Range to %d.\n")},
      {"set_cleanupperc",
       int_row("set_global_mlplace_cleanupperc", "<cleanuppercvalue>", &cleanupperc, INT32_MIN, INT32_MAX,
               "ERROR: TCL Error reading cleanuppercvalue.\n", "",
               "INFO: Setting the Multi-Level Clustering Clean-Up Percentage to %d%%.\n")},
      {"set_mlalgorithmtype",
       int_row("set_global_mlplace_mlalgorithmtype", "<mlalgorithmtypevalue>", &mlalgorithmtype, 0, 1,
               "ERROR: TCL Error reading mlalgorithmtypevalue.\n", "ERROR: mlalgorithmtypevalue must be 0 or 1.\n",
               "INFO: Setting the Multi-Level Clustering Algorithm Type to %d.\n")},
      {"set_multinetterminateearly",
       int_row("set_global_mlplace_multinetterminateearly", "<multinetterminateearlyvalue>", &multinetterminateearly,
               0, 1, "ERROR: TCL Error reading multinetterminateearlyvalue.\n",
               "ERROR: multinetterminateearlyvalue must be 0 or 1.\n",
               "INFO: Setting the Multi-Level Clustering Terminate Early Value (for Multi Net) to %d.\n")},
      {"set_mlmultinetgreedy",
       int_row("set_global_mlplace_mlmultinetgreedy", "<mlmultinetgreedyvalue>", &mlmultinetgreedy, 0, 1,
               "ERROR: TCL Error reading mlmultinetgreedyvalue.\n", "ERROR: mlmultinetgreedyvalue must be 0 or 1.\n",
               "INFO: Setting the Multi Net Greedy Mode to %d.\n")},
      {"set_multinetsorttype",
       int_row("set_global_mlplace_multinetsorttype", "<multinetsorttypevalue>", &multinetsorttype, 0, 2,
               "ERROR: TCL Error reading multinetsorttypevalue.\n",
               "ERROR: multinetsorttypevalue must be 0, 1 or 2.\n", "INFO: Setting the Multi Net Sorting Type to %d.\n")},
      {"set_multinettimingtype",
       [] {
         setter_row r = int_row("set_global_mlplace_multinettimingtype", "<multinettimingtypevalue>",
                                &multinettimingtype, 0, 1, "ERROR: TCL Error reading multinettimingtypevalue.\n",
                                "ERROR: multinettimingtypevalue must be 0 or 1.\n", "");
         r.confirmation_by_value = no_confirmation;
         return r;
       }()},
      {"set_mlobjectsCCtype",
       int_row("set_global_mlplace_mlobjectsCCtype", "<mlobjectsCCtypevalue>", &mlobjectsCCtype, -1, 3,
               "ERROR: TCL Error reading mlobjectsCCtypevalue.\n",
               "ERROR: mlobjectsCCtypevalue must be -1, 0, 1, 2 or 3.\n",
               "INFO: Setting the Multi-Level Objects CCs Type to %d.\n")},
      {"set_mlobjectCCsincludecomponents",
       int_row("set_global_mlplace_mlobjectCCsincludecomponents", "<mlobjectCCsincludecomponentsvalue>",
               &mlobjectCCsincludecomponents, 0, 1, "ERROR: TCL Error reading mlobjectCCsincludecomponentsvalue.\n",
               "ERROR: mlobjectCCsincludecomponentsvalue must be 0 or 1.\n",
               "INFO: Setting the Multi-Level Objects CCs Include Components Flag to %d.\n")},
      {"set_mlfinallevelclustersnum",
       u64_row("set_global_mlplace_mlfinallevelclustersnum", "<mlfinallevelclustersnumvalue>",
               &mlfinallevelclustersnum, 2, 1000000, "ERROR: TCL Error reading mlfinallevelclustersnumvalue.\n",
               "ERROR: mlfinallevelclustersnumvalue must be between 2 and 1000000.\n",
               "INFO: Setting the Multi-Level Clustering Final Number Value to %ld.\n")},
      {"set_mlminimumnumberofmembers",
       u64_row("set_global_mlplace_mlminimumnumberofmembers", "<mlminimumnumberofmembersvalue>",
               &mlminimumnumberofmembers, 2, 1000, "ERROR: TCL Error reading mlminimumnumberofmembersvalue.\n",
               "ERROR: mlminimumnumberofmembersvalue must be between 2 and 1000.\n",
               "INFO: Setting the Multi-Level Clustering Level Minimum Number of Members to %lu.\n")},
  });
  return table;
}

const CommandRegistrar setters(setter_bindings(rows()));
const CommandRegistrar reports({
    {"report_mlobjects_parameters", parameter_report_TCL<report_mlobjects_parameters>},
    {"report_mlplace_parameters", parameter_report_TCL<report_mlplace_parameters>},
    {"report_mlclustering_parameters", parameter_report_TCL<report_mlclustering_parameters>},
});

}  // namespace
