// The cluster placement parameter setters (one table row per command, shell/parameter_setters.h)
// and their reports.
#include <tcl.h>

#include <cmath>
#include <string>
#include <vector>

#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/global/loop_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"

namespace {

// A maximum size of zero or less means no maximum (stored as -1, which is never printed).
const char* unbounded_group_size(value_list& v) {
  if (v[0] <= 0) {
    print_info("INFO: Specified Maximum Group Size is Negative or Zero! Setting Maximum Group Size to its Default: No "
               "Maximum.\n");
    v[0] = -1;
  }
  return nullptr;
}

const char* unbounded_cluster_size(value_list& v) {
  if (v[0] <= 0) {
    print_info("INFO: Specified Maximum Cluster Size is Negative or Zero! Setting Maximum Cluster Size to its "
               "Default: No Maximum.\n");
    v[0] = -1;
  }
  return nullptr;
}

// The confirmations of a size that was given (the default has said so above).
void confirm_group_size(const value_list& v) {
  if (v[0] > 0) print_info("INFO: Setting Maximum Groups Size to %lu\n", (unsigned long)v[0]);
}
void confirm_cluster_size(const value_list& v) {
  if (v[0] > 0) print_info("INFO: Setting Maximum Cluster Size to %lu\n", (unsigned long)v[0]);
}

// A size bound as the reports print it.
std::string size_bound(int64_t size) { return size < 0 ? "not bounded" : std::to_string(size); }

// The spacing is a whole number of sites of the placement site.
const char* whole_sites(value_list& v) {
  static std::string refusal;
  if (lefloaded == 0) return "ERROR: No LEF Library Loaded For the Current Flow Step.\n";
  double width = 0, height = 0;
  // The site named for the rows, or the one the design load fell back to when it names none.
  if ((!lefsite_getsite(plsitename.c_str(), &width, &height) &&
       (plsite.name.empty() || !lefsite_getsite(plsite.name.c_str(), &width, &height))) ||
      !(width > 0)) {
    refusal = "ERROR: Unable to find Site " + plsitename + " in Declared LEF Sites!\n";
    return refusal.c_str();
  }
  v[0] = width * std::floor(v[0] / width);
  return nullptr;
}

const char* clamped_temperature(value_list& v) {
  if (v[0] > 1.0) {
    print_warning("WARNING: Specified Value of Placement Optimisation Temperature Ratio is greater than 1.0! Setting to "
                  "1.0\n");
    v[0] = 1.0;
  } else if (v[0] < 0.0) {
    print_warning("WARNING: Specified Value of Placement Optimisation Temperature Ratio is Negative! Setting to 0.0\n");
    v[0] = 0.0;
  }
  return nullptr;
}

setter_row unit_flag(const char* name, const char* usage, int* target, const char* readerror, const char* rangeerror,
                     const char* confirmation) {
  return int_range_setter(name, usage, target, 0, 1, readerror, rangeerror, confirmation);
}

// The rows of one setter under two names.
void both_names(std::vector<setter_row>& rows, const setter_row& row, const char* alias) {
  rows.push_back(row);
  rows.push_back(row);
  rows.back().name = alias;
}

const std::vector<setter_row>& setter_table() {
  using V = value_type;
  using R = refuse;
  static const std::vector<setter_row> rows = [] {
    std::vector<setter_row> t;
    setter_row groups{"set_cluster_place_groupsmaxsize", "<groupsmaxsizevalue>", V::u64, {&groupsmaxsize},
                      {"ERROR: TCL Error reading groupsmaxsizevalue.\n"}, {}, "INFO: Setting Maximum Groups Size to %lu\n"};
    groups.adjust = unbounded_group_size;
    groups.confirmation_by_value = confirm_group_size;
    both_names(t, groups, "set_groupsmaxsize");
    setter_row clusters{"set_cluster_place_clustermaxsize", "<clustermaxsizevalue>", V::u64, {&clustermaxsize},
                        {"ERROR: TCL Error reading clustermaxsizevalue.\n"}, {},
                        "INFO: Setting Maximum Cluster Size to %lu\n"};
    clusters.adjust = unbounded_cluster_size;
    clusters.confirmation_by_value = confirm_cluster_size;
    both_names(t, clusters, "set_clustermaxsize");
    both_names(t,
               unit_flag("set_cluster_place_verifycellgroupcomponentsunique", "<verifycellgroupcomponentsuniquevalue>",
                         &verifycellgroupcomponentsunique,
                         "ERROR: TCL Error reading verifycellgroupcomponentsuniquevalue.\n",
                         "ERROR: verifycellgroupcomponentsuniquevalue must be 0 or 1.\n",
                         "INFO: Setting Verify Group Components are Unique post Cluster Extraction to %d.\n"),
               "set_verifycellgroupcomponentsunique");
    both_names(t,
               unit_flag("set_cluster_place_enableinternalgroupconnections", "<enableinternalgroupconnectionsvalue>",
                         &enableinternalgroupconnections,
                         "ERROR: TCL Error reading enableinternalgroupconnectionsvalue.\n",
                         "ERROR: enableinternalgroupconnectionsvalue must be 0 or 1.\n",
                         "INFO: Setting Extract Internal Group Connections to %d.\n"),
               "set_enableinternalgroupconnections");
    both_names(t,
               int_range_setter("set_cluster_place_intragroupconnectionslevels", "<intragroupconnectionslevelsvalue>",
                                &intragroupconnectionslevels, 0, 50,
                                "ERROR: TCL Error reading intragroupconnectionslevelsvalue.\n",
                                "ERROR: intragroupconnectionslevelsvalue must be between 0 and 50.\n",
                                "INFO: Setting Intra Group Connections Backwards Levels to %d.\n"),
               "set_intragroupconnectionslevels");
    both_names(t,
               unit_flag("set_cluster_place_enableintragroupconnections", "<enableintragroupconnectionsvalue>",
                         &enableintragroupconnections, "ERROR: TCL Error reading enableintragroupconnectionsvalue.\n",
                         "ERROR: enableintragroupconnectionsvalue must be 0 or 1.\n",
                         "INFO: Setting Extract Intra Group Connections to %d.\n"),
               "set_enableintragroupconnections");
    both_names(t,
               unit_flag("set_cluster_place_enableintergroupconnections", "<enableintergroupconnectionsvalue>",
                         &enableintergroupconnections, "ERROR: TCL Error reading enableintergroupconnectionsvalue.\n",
                         "ERROR: enableintergroupconnectionsvalue must be 0 or 1.\n",
                         "INFO: Setting Extract Inter Group Connections to %d.\n"),
               "set_enableintergroupconnections");
    both_names(t,
               unit_flag("set_cluster_place_storecommoncomponents", "<savecommoncomponentsvalue>",
                         &storecommoncomponents, "ERROR: TCL Error reading savecommoncomponentsvalue.\n",
                         "ERROR: savecommoncomponentsvalue must be 0 or 1.\n",
                         "INFO: Setting Save Common Components to %d.\n"),
               "set_storecommoncomponents");
    both_names(t,
               unit_flag("set_cluster_place_commoncomponentsmatchingmethod", "<commoncomponentsmatchingmethodvalue>",
                         &commoncomponentsmatchingmethod,
                         "ERROR: TCL Error reading commoncomponentsmatchingmethodvalue.\n",
                         "ERROR: commoncomponentsmatchingmethodvalue must be 0 or 1.\n",
                         "INFO: Setting Isomorphism Common Component Matching Method to %d.\n"),
               "set_commoncomponentsmatchingmethod");
    t.push_back(int_range_setter("set_cluster_place_initialplacementtotalsort", "<0 | 1 | 2>",
                                 &initialplacementtotalsort, 0, 2,
                                 "ERROR: TCL Error reading initialplacementtotalsortvalue.\n",
                                 "ERROR: initialplacementtotalsortvalue must be 0, 1 or 2.\n",
                                 "INFO: Setting the Initial Placement Total Sort to %d.\n"));
    t.push_back(unit_flag("set_cluster_place_initialplacementsort", "<0 | 1>", &initialplacementsort,
                          "ERROR: TCL Error reading initialplacementsortvalue.\n",
                          "ERROR: initialplacementsortvalue must be 0 or 1.\n",
                          "INFO: Setting the Initial Placement Sort to %d.\n"));
    t.push_back(unit_flag("set_cluster_place_initialplacementdistance", "<0 | 1>", &initialplacementdistance,
                          "ERROR: TCL Error reading initialplacementdistancevalue.\n",
                          "ERROR: initialplacementdistancevalue must be 0 or 1.\n",
                          "INFO: Setting the Initial Placement Distance to %d.\n"));
    t.push_back({"set_cluster_place_level0intersectioniterationlimit", "<level0intersectioniterationlimitvalue>", V::i32,
                 {&level0intersectioniterationlimit},
                 {"ERROR: TCL Error reading level0intersectioniterationlimitvalue.\n"},
                 {{R::outside, 1, 1000, "ERROR: level0intersectioniterationlimitvalue must be between 1 and 1000.\n"}},
                 "INFO: Setting the Level 0 Group Iteration Limit to %d.\n"});
    t.push_back({"set_cluster_place_localspread0", "<localspread0value>", V::i32, {&localspread0},
                 {"ERROR: TCL Error reading localspread0value.\n"},
                 {{R::at_most, 1, 0, "ERROR: localspread0value must be greater than 1.\n"}},
                 "INFO: Setting the Initial Placement Local Level 0 Group Spread to %d.\n"});
    t.push_back({"set_cluster_place_localspread", "<localspreadvalue>", V::i32, {&localspread},
                 {"ERROR: TCL Error reading localspreadvalue.\n"},
                 {{R::at_most, 1, 0, "ERROR: localspreadvalue must be greater than 1.\n"}},
                 "INFO: Setting the Initial Placement Local non-Level 0 Group Spread to %d.\n"});
    t.push_back({"set_cluster_place_centroidrowspan", "<centroidrowspanvalue>", V::i32, {&centroidrowspan},
                 {"ERROR: TCL Error reading centroidrowspanvalue.\n"},
                 {{R::below, 0, 0, "ERROR: centroidrowspanvalue must be greater, or equal than 0.\n"}},
                 "INFO: Setting the Centroid Row Span to %d.\n"});
    t.push_back(unit_flag("set_cluster_place_autocentroidrowspan", "<autocentroidrowspanvalue>", &autocentroidrowspan,
                          "ERROR: TCL Error reading autocentroidrowspanvalue.\n",
                          "ERROR: autocentroidrowspanvalue must be 0 or 1.\n",
                          "INFO: Setting the Automatic Centroid Row Span Parameter to %d.\n"));
    t.push_back({"set_cluster_place_maxrelativegrouprowdistanceBB", "<maxrelativegrouprowdistanceBBvalue>", V::i32,
                 {&maxrelativegrouprowdistanceBB}, {"ERROR: TCL Error reading maxrelativegrouprowdistanceBBvalue.\n"},
                 {{R::at_most, 0, 0, "ERROR: maxrelativegrouprowdistanceBBvalue must be greater than zero.\n"}},
                 "INFO: Setting the Maximum Relative Group BB row upper bound (random spread only) to %d.\n"});
    t.push_back({"set_cluster_place_maxrelativegroupxdistanceBBperc", "<maxrelativegroupxdistanceBBpercvalue>", V::i32,
                 {&maxrelativegroupxdistanceBBperc},
                 {"ERROR: TCL Error reading maxrelativegroupxdistanceBBpercvalue.\n"},
                 {},
                 "INFO: Setting the Maximum Relative Group BB groupx percentage bound (random spread only) to %d.\n"});
    t.push_back(unit_flag("set_cluster_place_minimumclusterstrides", "<minimumclusterstridesvalue>",
                          &minimumclusterstrides, "ERROR: TCL Error reading minimumclusterstridesvalue.\n",
                          "ERROR: minimumclusterstridesvalue must be 0 or 1.\n",
                          "INFO: Setting the Minimum Cluster Strides Parameter to %d.\n"));
    t.push_back(int_range_setter("set_cluster_place_specialRCconfiguration", "<specialRCconfigurationvalue>",
                                 &specialRCconfiguration, 0, 2,
                                 "ERROR: TCL Error reading specialRCconfigurationvalue.\n",
                                 "ERROR: specialRCconfigurationvalue must be between 0 and 2.\n",
                                 "INFO: Setting the Special (R, C) Configuration to %d.\n"));
    t.push_back(double_range_setter("set_cluster_place_clusterutil", "<clusterutilvalue>", &clusterutil, 0.0, 2.0, true,
                                    "ERROR: TCL Error reading clusterutilvalue.\n",
                                    "ERROR: clusterutilvalue must be between 0.0 and 2.0.\n",
                                    "INFO: Setting the Cluster Utilisation to %.3f.\n"));
    both_names(t,
               double_range_setter("set_groupaspectratiomultiplier", "<groupaspectratiomultipliervalue>",
                                   &groupaspectratiomultiplier, 0.1, 10.0, false,
                                   "ERROR: TCL Error reading groupaspectratiomultipliervalue.\n",
                                   "ERROR: groupaspectratiomultipliervalue must be between 0.1 and 10.0.\n",
                                   "INFO: Setting the Group Aspect Ratio Multiplier to %.3f.\n"),
               "set_cluster_place_groupaspectratiomultiplier");
    setter_row spacing{"set_cluster_place_minimumcellspacinginrow", "<minimumcellspacinginrowvalue>", V::f64,
                       {&minimumcellspacinginrow}, {"ERROR: TCL Error reading minimumcellspacinginrowvalue.\n"},
                       {{R::below, 0, 0, "ERROR: minimumcellspacinginrowvalue must be positive.\n"}},
                       "INFO: Setting the Minimum Cell Spacing to %.3f.\n"};
    spacing.adjust = whole_sites;
    t.push_back(spacing);
    t.push_back(unit_flag("set_cluster_place_preplacecompaction", "<preplacecompactionvalue>", &preplacecompaction,
                          "ERROR: TCL Error reading preplacecompactionvalue.\n",
                          "ERROR: preplacecompactionvalue must be 0 or 1.\n",
                          "INFO: Setting Pre-Placement Cluster Compaction to %d.\n"));
    t.push_back(int_range_setter("set_cluster_place_preplacemaxcompactionperc", "<preplacemaxcompactionpercvalue>",
                                 &preplacemaxcompactionperc, 1, 50,
                                 "ERROR: TCL Error reading preplacemaxcompactionpercvalue.\n",
                                 "ERROR: preplacemaxcompactionpercvalue must be between 0 and 50.\n",
                                 "INFO: Setting Pre-Placement Maximum Compaction Percentage to %d.\n"));
    t.push_back({"set_cluster_place_preplacecompactionreductionrate", "<preplacecompactionreductionrate>", V::i32,
                 {&preplacecompactionreductionrate},
                 {"ERROR: TCL Error reading preplacecompactionreductionratevalue.\n"},
                 {{R::below, 0, 0, "ERROR: preplacecompactionreductionratevalue must be greater than 0.\n"}},
                 "INFO: Setting Pre-Placement Compaction Percentage Reduction per Iteration to %d.\n"});
    t.push_back({"set_cluster_place_preplacecompactioniterations", "<preplacecompactioniterationsvalue>", V::i32,
                 {&preplacecompactioniterations}, {"ERROR: TCL Error reading preplacecompactioniterationsvalue.\n"},
                 {{R::below, 0, 0, "ERROR: preplacecompactioniterationsvalue must be greater than 0.\n"}},
                 "INFO: Setting Pre-Placement Compaction Iterations to %d.\n"});
    t.push_back(unit_flag("set_cluster_place_preplacewidthcheck", "<preplacewidthcheck>", &preplacewidthcheck,
                          "ERROR: TCL Error reading preplacewidthcheckvalue.\n",
                          "ERROR: preplacewidthcheckvalue must be 0 or 1.\n",
                          "INFO: Setting Pre-Placement Excess Width Check to %d.\n"));
    t.push_back({"set_cluster_place_preplaceexcesswidthratio", "<preplaceexcesswidthratio>", V::f64,
                 {&preplaceexcesswidthratio}, {"ERROR: TCL Error reading preplaceexcesswidthratiovalue.\n"},
                 {{R::at_most, 1.0, 0, "ERROR: preplaceexcesswidthratiovalue must be greater than 1.0.\n"}},
                 "INFO: Setting Pre-Placement Excess Width Ratio to %.3f.\n"});
    t.push_back({"set_cluster_place_preplacegroupystridemultiplier", "<preplacegroupystridemultipliervalue>", V::f64,
                 {&preplacegroupystridemultiplier},
                 {"ERROR: TCL Error reading preplacegroupystridemultipliervalue.\n"},
                 {{R::at_most, 1.0, 0, "ERROR: preplacegroupystridemultipliervalue must be greater than 1.0.\n"}},
                 "INFO: Setting Pre-Placement groupystride Multiplier to %.3f.\n"});
    t.push_back(unit_flag("set_cluster_place_preplacedensityconstraint", "<preplacedensityconstraintvalue>",
                          &preplacedensityconstraint, "ERROR: TCL Error reading preplacedensityconstraintvalue.\n",
                          "ERROR: preplacedensityconstraintvalue must be 0 or 1.\n",
                          "INFO: Setting Pre-Placement Density Constraint to %d.\n"));
    both_names(t,
               unit_flag("set_placementoptimisationcosttype", "<0 (P2PWL/FI) | 1 (HPWL)>",
                         &placementoptimisationcosttype,
                         "ERROR: TCL Error reading placementoptimisationcosttypevalue.\n",
                         "ERROR: placementoptimisationcosttypevalue must be 0 or 1.\n",
                         "INFO: Setting the Placement Optimisation Cost Type to %d.\n"),
               "set_cluster_place_placementoptimisationcosttype");
    setter_row temperature{"set_placementoptimisationtemperatureratio", "<placementoptimisationtemperatureratiovalue>",
                           V::f64, {&placementoptimisationtemperatureratio},
                           {"ERROR: TCL Error reading placementoptimisationtemperatureratiovalue.\n"}, {},
                           "INFO: Setting the Placement Optimisation Temperature Ratio to %.3f.\n"};
    temperature.adjust = clamped_temperature;
    both_names(t, temperature, "set_cluster_place_placementoptimisationtemperatureratio");
    t.push_back({"set_listcellgroups_maxcolumnwidth", "<integer>", V::i32, {&listcellgroupsmaxcolumnwidth},
                 {"ERROR: TCL Error reading integer argument.\n"}, {},
                 "INFO: Setting the Maximum Column Width of the List Extracted Structural Cell Groups Tabular Report to "
                 "%d.\n"});
    return t;
  }();
  return rows;
}

const CommandRegistrar setters(setter_bindings(setter_table()));

// A value other than 0 or 1 is not one of the two types the usage names.
int set_initialplacementtype_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "0 (random) | 1 (member cluster centroid)", SwitchCheck::none);
  if (objc != 2) return args.usage(), TCL_ERROR;
  int v = 0;
  if (read_number(objv[1], v) != number_read::ok) {
    print_error("ERROR: TCL Error reading initialplacementtype.\n");
    return TCL_ERROR;
  }
  if (v != 0 && v != 1) return args.usage(), TCL_ERROR;
  print_info(v == 0 ? "INFO: Setting Initial Placement Type to 0 (random spread).\n"
                    : "INFO: Setting Initial Placement Type to 1 (member cluster centroid).\n");
  initialplacementtype = v;
  return TCL_OK;
}

int set_placementoptimisationnumHPWLnets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<placementoptimisationnumHPWLnetsvalue>", SwitchCheck::none);
  if (objc != 2) return args.usage(), TCL_ERROR;
  long v = 0;
  if (read_number(objv[1], v) != number_read::ok) {
    print_error("ERROR: TCL Error reading placementoptimisationnumHPWLnetsvalue.\n");
    return TCL_ERROR;
  }
  if (v <= 10) {
    // The refusal is an INFO line, which the dispatcher does not take for the result: the result
    // carries the line itself, so that a script's catch learns why.
    static const char refusal[] =
        "INFO: Placement Optimisation Number of Largest HPWL Nets Optimised per Iteration must be greater than 10!";
    print_info("%s\n", refusal);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(refusal, -1));
    return TCL_ERROR;
  }
  print_info("INFO: Setting Placement Optimisation Number of Largest HPWL Nets Optimised per Iteration to %lu\n",
             (unsigned long)v);
  placementoptimisationnumHPWLnets = v;
  return TCL_OK;
}

int report_groupaspectratiomultiplier_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_info("INFO: Group Aspect Ratio Multiplier is %.3f.\n", groupaspectratiomultiplier);
  return TCL_OK;
}

int report_placementoptimisationtemperatureratio_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_plain("INFO: Placement Optimisation Cost Temperature Ratio is %.3f\n", placementoptimisationtemperatureratio);
  return TCL_OK;
}

const char* cost_type_line(int type) {
  if (type == 0) return "INFO: Placement Optimisation Cost Type is P2PWL/FI.\n";
  if (type == 1) return "INFO: Placement Optimisation Cost Type is HPWL.\n";
  return nullptr;
}

int report_placementoptimisationcosttype_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (const char* line = cost_type_line(placementoptimisationcosttype)) print_plain("%s", line);
  return TCL_OK;
}

// The line of a coded parameter; a code without a text prints nothing.
void coded_line(int value, std::initializer_list<const char*> lines) {
  if (value >= 0 && size_t(value) < lines.size()) print_info("%s", lines.begin()[value]);
}

int report_cluster_place_parameters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  print_info("INFO: Pre-Placement Cluster Compaction is %d.\n", preplacecompaction);
  print_info("INFO: Pre-Placement Maximum Compaction Percentage is %d%%.\n", preplacemaxcompactionperc);
  print_info("INFO: Pre-Placement Compaction Percentage Reduction per Iteration is %d.\n",
             preplacecompactionreductionrate);
  print_info("INFO: Pre-Placement Compaction Iterations is %d.\n", preplacecompactioniterations);
  print_info("INFO: Pre-Placement Excess Width Check is %d.\n", preplacewidthcheck);
  print_info("INFO: Pre-Placement Excess Width Ratio is %.3f.\n", preplaceexcesswidthratio);
  print_info("INFO: Pre-Placement groupystride Multiplier is %.3f.\n", preplacegroupystridemultiplier);
  print_info("INFO: Pre-Placement Density Constraint is %d.\n", preplacedensityconstraint);
  coded_line(initialplacementtype, {"INFO: Initial Placement Type is 0 (random spread).\n",
                                    "INFO: Initial Placement Type is 1 (member cluster centroid).\n"});
  coded_line(initialplacementtotalsort,
             {"INFO: Initial Placement Total Sort is 0 (do not total sort initial placement, place per module, group "
              "by group, in stored groups order).\n",
              "INFO: Initial Placement Total Sort is 1 (do not total sort initial placement, place per module, group "
              "by group, in cluster tree order).\n",
              "INFO: Initial Placement Total Sort is 2 (total sort cell groups independent of module, and place in "
              "total sort order, by cell group).\n"});
  coded_line(initialplacementsort, {"INFO: Initial Placement Sort is 0 (disabled).\n",
                                    "INFO: Initial Placement Sort is 1 (sort clusters, per module, by decreasing "
                                    "size).\n"});
  print_info("INFO: Minimum Cell Spacing in Rows is %.3f\n", minimumcellspacinginrow);
  print_info("INFO: Group Aspect Ratio Multiplier is %.3f.\n", groupaspectratiomultiplier);
  print_info("INFO: Level 0 Group Iteration Limit (iteration limit for obtaining optimal (minimum intersection cost) "
             "level 0 group parameters) is %lu.\n",
             (unsigned long)level0intersectioniterationlimit);
  coded_line(initialplacementdistance,
             {"INFO: Initial Placement Distance is 0 (do not take into account 2nd order distance parameter, but only "
              "group intersection).\n",
              "INFO: Initial Placement Distance is 1 (take into account both group intersection and group "
              "distance).\n"});
  print_info("INFO: Maximum Cluster Size, i.e. Maximum total number of Cluster Components, is %s.\n",
             size_bound(clustermaxsize).c_str());
  print_info("INFO: Maximum Group Size, i.e. Datapath Width, is %s.\n", size_bound(groupsmaxsize).c_str());
  coded_line(commoncomponentsmatchingmethod, {"INFO: Isomorphism Common Component Matching Method is across all "
                                              "Levels.\n",
                                              "INFO: Isomorphism Common Component Matching Method is per Level.\n"});
  print_info("INFO: Level 0 Group Local Spread Parameter is %d.\n", localspread0);
  print_info("INFO: Non Level 0 Group Local Spread Parameter (member cluster centroid only) is %d.\n", localspread);
  print_info("INFO: Centroid Row Span Parameter (number of rows +/- to consider for placement above and below centroid "
             "row) (member cluster centroid only) is %d.\n",
             centroidrowspan);
  print_info("INFO: Automatic Centroid Row Span Parameter is %d.\n", autocentroidrowspan);
  coded_line(specialRCconfiguration,
             {"INFO: Special (R, C) Configuration is Centroid Row Span Parameter is 0 (default, aspect-ratio based (R, "
              "C) organisation).\n",
              "INFO: Special (R, C) Configuration is Centroid Row Span Parameter is 1 (single-column (R, C) "
              "organisation, i.e. (R = groupsize, C = 1)).\n",
              "INFO: Special (R, C) Configuration is Centroid Row Span Parameter is 2 (single-row (R, C) organisation, "
              "i.e. (R = 1, C = groupsize)).\n"});
  print_info("INFO: Cluster Utilisation is %.3f.\n", clusterutil);
  print_info("INFO: Minimum Cluster Strides Parameter is %d.\n", minimumclusterstrides);
  print_info("INFO: Maximum Relative Group BB percentage upper bound horizontally (random spread only) is %d.\n",
             maxrelativegroupxdistanceBBperc);
  print_info("INFO: Maximum Relative Group BB upper bound vertically (random spread only) is %d.\n",
             maxrelativegrouprowdistanceBB);
  print_info("INFO: Verify Group Components are Unique post Cluster Extraction is %d.\n",
             verifycellgroupcomponentsunique);
  print_info("INFO: Extract Internal Group Connections is %d.\n", enableinternalgroupconnections);
  print_info("INFO: Extract Intra Group Connections is %d.\n", enableintragroupconnections);
  print_info("INFO: Intra Group Connections Backwards Levels is %d.\n", intragroupconnectionslevels);
  print_info("INFO: Extract Inter Group Connections is %d.\n", enableintergroupconnections);
  if (const char* line = cost_type_line(placementoptimisationcosttype)) print_info("%s", line);
  print_info(HPWLtype == 0 ? "INFO: HPWL Type is Component CCs.\n" : "INFO: HPWL Type is Net-based, pin to pin CCs.\n");
  print_info("INFO: Placement Optimisation Cost Temperature Ratio is %.3f (0.0 implies greedy behaviour in CPO).\n",
             placementoptimisationtemperatureratio);
  print_info("INFO: Placement Optimisation Number of Largest HPWL Nets Optimised per Iteration is %lu.\n",
             (unsigned long)placementoptimisationnumHPWLnets);
  print_info("INFO: Store Common Components is %d.\n", storecommoncomponents);
  return TCL_OK;
}

const CommandRegistrar others({
    {"set_initialplacementtype", set_initialplacementtype_TCL},
    {"set_cluster_place_initialplacementtype", set_initialplacementtype_TCL},
    {"set_placementoptimisationnumHPWLnets", set_placementoptimisationnumHPWLnets_TCL},
    {"set_cluster_place_placementoptimisationnumHPWLnets", set_placementoptimisationnumHPWLnets_TCL},
    {"report_groupaspectratiomultiplier", report_groupaspectratiomultiplier_TCL, ""},
    {"report_placementoptimisationtemperatureratio", report_placementoptimisationtemperatureratio_TCL, ""},
    {"report_placementoptimisationcosttype", report_placementoptimisationcosttype_TCL, ""},
    {"report_cluster_place_parameters", report_cluster_place_parameters_TCL, ""},
});

}  // namespace
