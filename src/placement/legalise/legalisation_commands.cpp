// The row legalisation commands: the parameter setters and their report, the row and core-side
// listings, legalise_components, the legality check and the region listings.
#include <tcl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "placement/legalise/legalisation_args.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "io/floorplan_scripts.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "io/output_file.h"
#include "netlist/design/placement_state.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_report.h"
#include "placement/legalise/legalisation_timing.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/reports/async_timing.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legality_check.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/switches.h"
#include "shell/table_limits.h"

namespace {

const char* const FLOORPLAN_ACTION = "Components Placement Legalisation";

// A setter of one integer parameter with its accepted range.
struct int_setter {
  const char* command;
  const char* usage;
  int* value;
  int lo, hi;
  const char* readerror;
  const char* rangeerror;
  const char* success;
};
const int_setter int_setters[] = {
    {"set_legalisation_displacementcostfunction",
     "<0 (total cell displacement) | 1 (mean cell displacement) | 2 (single cell displacement)>",
     &displacementcostfunction, 0, 2, "ERROR: TCL Error reading displacementcostfunctionvalue.\n",
     "ERROR: Invalid Component Displacement Cost Function Type Value.\n",
     "INFO: Setting Component Legalisation Displacent Cost Function to %d.\n"},
    {"set_legalisation_componentsorttype", "<0 (x-coordinate) | 1 (area)>", &componentsorttype, 0, 1,
     "ERROR: TCL Error reading componentsorttypevalue.\n", "ERROR: Invalid Component Sort Type Value.\n",
     "INFO: Setting the Components Sort Type to %d.\n"},
    {"set_legalisation_clustersorttype", "<0 (x-coordinate) | 1 (area)>", &clustersorttype, 0, 1,
     "ERROR: TCL Error reading clustersorttypevalue.\n", "ERROR: Invalid Cluster BBs Sort Type Value.\n",
     "INFO: Setting the Cluster BBs Sort Type to %d.\n"},
    {"set_legalisation_mlclustersorttype", "<0 (x-coordinate) | 1 (area)>", &mlclustersorttype, 0, 1,
     "ERROR: TCL Error reading mlclustersorttypevalue.\n", "ERROR: Invalid Cluster BBs Sort Type Value.\n",
     "INFO: Setting the Cluster BBs Sort Type to %d.\n"},
    {"set_legalisation_clustershalos", "<0 (off) | 1 (on)>", &clustershalos, 0, 1,
     "ERROR: TCL Error reading clustershalosvalue.\n", "ERROR: Invalid Clusters BBs Halo Value.\n",
     "INFO: Setting the Clusters BBs Halo to %d.\n"},
    {"set_legalisation_clustershalostype",
     "<0 (percentage of cluster width, height) | 1 (additional horizontal, vertical distance)>", &clustershalostype,
     0, 1, "ERROR: TCL Error reading clustershalostypevalue.\n", "ERROR: Invalid Clusters BBs Halos Type Value.\n",
     "INFO: Setting the Clusters BBs Halo Type to %d.\n"},
    {"set_legalisation_mlclustersallowedoverlap", "<0 (off) | 1 (on)>", &mlclustersallowableoverlap, 0, 1,
     "ERROR: TCL Error reading mlclustersallowableoverlapvalue.\n", "ERROR: Invalid Clusters BBs Halo Value.\n",
     "INFO: Setting the Clusters BBs Halo to %d.\n"},
    {"set_legalisation_density_bins", "<0 (off) | 1 (on)>", &lgdensitymodeflag, 0, 1,
     "ERROR: TCL Error reading Density Bins activation flag.\n", "ERROR: Invalid Density Bins Activation Flag Value.\n",
     "INFO: Setting the Density Bins Activation Flag to %d.\n"},
    {"set_legalisation_MRHCtimingdrivenlegalisationcostfunction",
     "<0 (improve the all-pin negative slack) | 1 (with WNS as bound, improve the all-pin negative slack)>",
     &MRHCtimingdrivenlegalisationcostfunction, 0, 1,
     "ERROR: TCL Error reading MRHCtimingdrivenlegalisationcostfunction.\n",
     "ERROR: Invalid MRHC Timing-Driven Legalisation Cost Function Value!\n",
     "INFO: Setting the MRHC Timing-Driven Legalisation Cost Function to %d.\n"},
};

// A setter of one number parameter with its accepted range (lo excluded when `open`).
struct double_setter {
  const char* command;
  const char* usage;
  double* value;
  double lo, hi;
  bool open;
  const char* readerror;
  const char* rangeerror;
  const char* success;
};
const double_setter double_setters[] = {
    {"set_legalisation_displacementweight", "<displacementweightvalue>", &displacementweight, 0, 1, false,
     "ERROR: TCL Error reading displacementweightvalue.\n", "ERROR: displacementweightvalue must be between 0 and 1.\n",
     "INFO: Setting Legalisation Displacement Weight (to HPWL) to %.3lf.\n"},
    {"set_legalisation_boundweight", "<boundweightvalue>", &boundweight, 0, 1, false,
     "ERROR: TCL Error reading boundweightvalue.\n", "ERROR: boundweightvalue must be between 0 and 1.\n",
     "INFO: Setting Legalisation Bound Weight (to HPWL) to %.3lf.\n"},
    {"set_legalisation_subrow_density_constraint", "<subrowtargetdensity>", &subrowtargetdensity, 0, 1, true,
     "ERROR: TCL Error reading Subrow Target Density Value.\n",
     "ERROR: Subrow Target Density Value must be between 0.0 and 1.0.\n", "INFO: Setting Subrow Target Density to %.3f.\n"},
};


// The two orders of the radiation-hardened legaliser exclude each other: choosing one puts the
// other back to 0 (with a warning) before the new value is confirmed.
void reset_other_sort_type(int& other, const char* warning) {
  if (other == 0) return;
  print_warning("%s", warning);
  other = 0;
}

void rh_group_sort_line(const value_list& v) {
  reset_other_sort_type(RHcomponentsorttype,
                        "WARNING: RADHARD Component Sort Type, RHcomponentsorttype is NOT 0! It will be reset to its "
                        "default value of 0!\n");
  print_info("INFO: Setting the RADHARD Group Sort Type to %d.\n", int(v[0]));
}

void rh_component_sort_line(const value_list& v) {
  reset_other_sort_type(RHgroupsorttype,
                        "WARNING: RADHARD Group Sort Type, RHgroupsorttype is NOT 0! It will be reset to its default "
                        "value of 0!\n");
  print_info("INFO: Setting the RADHARD Component Sort Type to %d.\n", int(v[0]));
}

void rh_reconfigurable_line(const value_list& v) {
  print_info(v[0] == 1 ? "INFO: RADHARD max spacing constraint is reconfigurable\n"
                       : "INFO: RADHARD max spacing constraint is NOT reconfigurable\n");
}

// A setter of one integer taken as it is: the engine reads any value (the order types).
setter_row any_int_setter(const char* name, const char* usage, int* target, const char* readerror,
                          void (*confirmation)(const value_list&)) {
  setter_row r{name, usage, value_type::i32, {target}, {readerror}, {}, nullptr};
  r.confirmation_by_value = confirmation;
  r.switches = SwitchCheck::usage;
  return r;
}

// The setter rows of both tables and the radiation-hardened ones, served by the one setter procedure.
const std::vector<setter_row>& setter_rows() {
  static const std::vector<setter_row> rows = [] {
    std::vector<setter_row> out;
    for (const int_setter& x : int_setters) {
      out.push_back(int_range_setter(x.command, x.usage, x.value, x.lo, x.hi, x.readerror, x.rangeerror, x.success));
      out.back().usage_after_refusal = x.value == &MRHCtimingdrivenlegalisationcostfunction;
    }
    for (const double_setter& x : double_setters)
      out.push_back(double_range_setter(x.command, x.usage, x.value, x.lo, x.hi, x.open, x.readerror, x.rangeerror,
                                        x.success));
    out.push_back(any_int_setter(
        "set_legalisation_RHgroupsorttype",
        "<0 (minimum group spacing and mean x-coordinate) | 1 (minimum group spacing and order dependent (increasing, "
        "decreasing, centre-outwards) x-coordinate) | 2 (mean x-coordinate only) | 3 (order dependent (increasing, "
        "decreasing, centre-outwards) x-coordinate)>",
        &RHgroupsorttype, "ERROR: TCL Error reading RHgroupsorttypevalue.\n", rh_group_sort_line));
    out.push_back(any_int_setter(
        "set_legalisation_RHcomponentsorttype",
        "<0 (no component-based sorting) | 1 (number of RADHARD groups each cell is member of)>", &RHcomponentsorttype,
        "ERROR: TCL Error reading RHcomponentsorttypevalue.\n", rh_component_sort_line));
    out.push_back(int_range_setter("set_RH_max_spacing_constraint_mode", "<mode>", &RHmaxspacingconstraintmode, 0, 1,
                                   "ERROR: TCL Error reading RADHARD max spacing constraint mode.\n",
                                   "ERROR: RADHARD max spacing constraint mode must be either 0 or 1.\n",
                                   "INFO: Setting RADHARD max spacing constraint mode to %d.\n"));
    out.push_back(int_range_setter("set_RH_max_spacing_constraint_reconfigurable", "<0|1>",
                                   &RHmaxspacingconstraintreconfigurable, 0, 1,
                                   "ERROR: TCL Error reading RADHARD max spacing constraint reconfigurable mode.\n",
                                   "ERROR: RADHARD max spacing constraint reconfigurable mode must be either 0 or 1.\n",
                                   nullptr));
    out.back().confirmation_by_value = rh_reconfigurable_line;
    return out;
  }();
  return rows;
}

// The two numbers of a {<h> <v>} list: false after the reading error.
bool read_pair(Tcl_Interp* interp, Tcl_Obj* list, double& h, double& v) {
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(interp, list, &n, &items) != TCL_OK) n = 0;
  auto first_word = [&](int i, double& out) {
    if (i >= n) return false;
    Tcl_Obj** words = nullptr;
    int m = 0;
    if (Tcl_ListObjGetElements(interp, items[i], &m, &words) != TCL_OK || m < 1) return false;
    return read_number(words[0], out) == number_read::ok;
  };
  if (!first_word(0, h)) {
    print_error("ERROR: TCL Error reading hhalovalue.\n");
    return false;
  }
  if (!first_word(1, v)) {
    print_error("ERROR: TCL Error reading vhalovalue.\n");
    return false;
  }
  return true;
}

int set_legalisation_clustershalosvalues_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<hhalo width percentage/value> <vhalo height percentage/value>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  double h = 0, v = 0;
  if (!read_pair(interp, args.obj(1), h, v)) return TCL_ERROR;
  if (clustershalostype == 0) {
    if (h < 0 || h > 100 || v < 0 || v > 100) {
      print_error("ERROR: Invalid Cluster BBs Halo Percentage Values. Must be between 0 and 100!\n");
      return TCL_ERROR;
    }
    hhalo = h / 100.0;
    vhalo = v / 100.0;
    print_info("INFO: Setting the Cluster BBs Halos Values as (%.1f%%, %.1f%%).\n", h, v);
  } else {
    if (h < 0 || v < 0) {
      print_error("ERROR: Invalid Cluster BBs Halos Values. Must be greater than 0!\n");
      return TCL_ERROR;
    }
    hhalo = h;
    vhalo = v;
    print_info("INFO: Setting the Cluster BBs Halo Values as (%.3f, %.3f).\n", h, v);
  }
  return TCL_OK;
}

int set_legalisation_mlclustersallowedoverlapvalues_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                        Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<hhalo width percentage> <vhalo height percentage>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  double h = 0, v = 0;
  if (!read_pair(interp, args.obj(1), h, v)) return TCL_ERROR;
  if (h < 0 || h > 100 || v < 0 || v > 100) {
    print_error("ERROR: Invalid Multi-Level Cluster Allowed Overlap Percentage Values. Must be between 0 and 100!\n");
    return TCL_ERROR;
  }
  hmlclusteroverlap = h / 100.0;
  vmlclusteroverlap = v / 100.0;
  print_info("INFO: Setting the Multi-Level Cluster Allowed Overlap Values as (%.3lf%%, %.3lf%%).\n", h, v);
  return TCL_OK;
}

int set_legalisation_density_bins_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-horizontal <lgdensitybinsxvalue> -vertical <lgdensitybinsyvalue> -target <targetlgbindensityvalue>");
  if (!args.count_between(7, 7)) return TCL_ERROR;
  long h = 0, v = 0;
  double t = 0;
  if (!read_density_bins_switches(args, h, v, t)) return TCL_ERROR;
  if (!user_table_fits(uint64_t(h), uint64_t(v), "Legalisation Density Bins")) return TCL_ERROR;
  lgdensitybinsx = uint64_t(h);
  lgdensitybinsy = uint64_t(v);
  targetlgbindensity = t;
  print_info("INFO: Setting Legalisation Density Bins as (%d x %d) with a Target Density of %.3lf.\n", int(h), int(v), t);
  return TCL_OK;
}

int report_legalisation_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const char* dcf[] = {"Total", "Mean", "Single"};
  if (displacementcostfunction >= 0 && displacementcostfunction <= 2)
    print_info("INFO: Component Legalisation Displacent Cost Function is %s Cell Displacement.\n",
               dcf[displacementcostfunction]);
  print_info("INFO: Legalisation Displacement Cost Weight (to HPWL) is %.3f.\n", displacementweight);
  print_info("INFO: Legalisation Bound Weight (to HPWL) is %.3f.\n", boundweight);
  auto sortline = [](int t) {
    if (t == 0) print_info("INFO: Components Sort Type is x-coordinate.\n");
    if (t == 1) print_info("INFO: Component Sort Type is Area.\n");
  };
  sortline(componentsorttype);
  print_info(lgdensitymodeflag == 1 ? "INFO: Legalisation Density Bins Enabled.\n"
                                    : "INFO: Legalisation Density Bins Disabled.\n");
  if (lgtimingdrivenmodeflag == 1) print_info("INFO: Legalisation Timing-Driven Mode Enabled for Longest (Max) Analysis.\n");
  if (lgtimingdrivenmodeflag == 2)
    print_info("INFO: Legalisation Timing-Driven Mode Enabled for Shortest (Min) Analysis.\n");
  if (lgtimingdrivenmodeflag == 0) print_info("INFO: Legalisation Timing-Driven Mode Disabled.\n");
  print_info(MRHCtimingdrivenlegalisationcostfunction == 1
                 ? "INFO: MRHC Legalisation uses WNS as bound and All-Pin Negative Slack as Cost Function.\n"
                 : "INFO: MRHC Legalisation uses All-Pin Negative Slack as Cost Function.\n");
  print_info("INFO: Cluster BBs Halos is %d.\n", clustershalos);
  if (clustershalostype == 0) {
    print_info("INFO: Cluster BBs Halos Type is Percentage of Cluster Width, Height.\n");
    print_info("INFO: Cluster BBs Halo Values are (%.1f%%, %.1f%%)\n", hhalo * 100, vhalo * 100);
  } else {
    print_info("INFO: Cluster BBs Halos Type is Additional Horizontal, Vertical Distance.\n");
    print_info("INFO: Cluster BBs Halo Values are (%.3f, %.3f)\n", hhalo, vhalo);
  }
  print_info(clustersorttype == 0 ? "INFO: Cluster BBs Sort Type is x-coordinate.\n"
                                  : "INFO: Cluster BBs Sort Type is Area.\n");
  const char* rhg[] = {"minimum group spacing and mean x-coordinate",
                       "minimum group spacing and order dependent (increasing, decreasing, centre-outwards) x-coordinate",
                       "mean x-coordinate only",
                       "order dependent (increasing, decreasing, centre-outwards) x-coordinate"};
  if (RHgroupsorttype >= 0 && RHgroupsorttype <= 3) print_info("INFO: RADHARD Groups Sort Type is %s.\n", rhg[RHgroupsorttype]);
  if (RHcomponentsorttype == 0) print_info("INFO: Sort RADHARD Components based on RHgroupsorttype.\n");
  if (RHcomponentsorttype == 1)
    print_info("INFO: Sort RADHARD Components based on the number of RADHARD groups they are members of.\n");
  print_info("INFO: Multi-level Cluster Allowed Overlap is %d.\n", mlclustersallowableoverlap);
  print_info("INFO: Multi-level Cluster Allowed Overlap is Percentage of Cluster Width, Height.\n");
  print_info("INFO: Multi-level Cluster Allowed Overlap Values are (%.1f%%, %.1f%%)\n", hmlclusteroverlap * 100,
             vmlclusteroverlap * 100);
  sortline(mlclustersorttype);
  return TCL_OK;
}

int list_row_contents_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-row <rowindex>?");
  if (objc != 1 && objc != 3) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  // Rows not made yet are a missing flow step, not an empty listing. (A tier's step holds rows
  // but no design of its own: the rows are what is asked for.)
  auto no_rows = [step] {
    if (!rows[step].empty()) return false;
    print_error("ERROR: Row Contents are Empty!\n");
    return true;
  };
  if (objc == 1) {
    if (no_rows()) return TCL_ERROR;
    dump_row_contents(step);
    return TCL_OK;
  }
  if (!args.has("-row") || args.find("-row") + 1 >= objc) return args.usage(), TCL_ERROR;
  long r = 0;
  if (!args.long_after("-row", r, "ERROR: TCL Error reading -row argument\n", {0, LONG_MAX, "ERROR: TCL Error reading -row argument\n"}))
    return TCL_ERROR;
  if (no_rows()) return TCL_ERROR;
  if (uint64_t(r) >= rownum(step) || uint64_t(r) >= rows[step].size()) {
    print_error("ERROR: Specified Row, %lu, exceeds the Existing Number of Rows, %lu\n", (unsigned long)r,
                (unsigned long)rownum(step));
    return TCL_ERROR;
  }
  static const char* const names[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};
  const rows_record& row = rows[step][uint64_t(r)];
  const defrows_record& dr = design[step].rows[uint64_t(r)];
  printf("Row #%lu, Orientation:%s\n", (unsigned long)r, row.orientation >= 0 && row.orientation < 8 ? names[row.orientation] : "");
  printf("Row Name: %s, Type: %s, Layout Location: (%.3f, %.3f), Width and Height: (%.3f, %.3f)\n", dr.name.c_str(),
         dr.site.c_str(), dr.x, dr.y, dr.width, dr.height);
  for (const rows_element_record& e : row.elements) {
    if (e.kind == ROWELEMENT_COMPONENT)
      printf("COMPONENT: %s, X-offset: %.3f, Width: %.3f\n",
             design[currentvintegrationmode != VINTEGRATION_2D ? initialtierindex : step]
                 .components.name(hashref{e.bucket, e.slot})
                 .c_str(),
             e.x, e.width);
    else
      printf("PLACEMENT BLOCKAGE, X-offset: %.3f, Width: %.3f\n", e.x, e.width);
  }
  return TCL_OK;
}

// All four sides, or with "-side" the one named (each side answers to two names).
int list_coresides_contents_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-side <West/Left | South/Bottom | East/Right | North/Top>?\n");
  if (!args.count_between(1, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (objc == 1) {
    dump_coresides_contents(step);
    return TCL_OK;
  }
  if (objc != 3 || args.find("-side") != 1) return args.usage(), TCL_ERROR;
  static const char* const names[8] = {"West", "Left", "South", "Bottom", "East", "Right", "North", "Top"};
  const std::string word = args.word(2);
  int side = -1;
  for (int i = 0; i < 8 && side < 0; ++i)
    if (word == names[i]) side = i / 2;
  if (side < 0) {
    printf("Invalid Side %s\n", word.c_str());
    return args.usage(), TCL_ERROR;
  }
  dump_coreside_contents(side, step);
  return TCL_OK;
}

int save_row_contents_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (rows[currentflowstep].empty()) {
    print_error("ERROR: Row Contents are Empty! Cannot Save Row Contents.\n");
    return TCL_ERROR;
  }
  const std::string file = args.word(1);
  if (file.empty() || file[0] == '-') return args.usage(), TCL_ERROR;
  print_info("INFO: Saving Row Contents (Components) to File: %s\n", file.c_str());
  if (saverowcontentstcl(file, currentflowstep) != 0) return TCL_ERROR;
  print_info("INFO: Saving Row Contents Complete.\n");
  return TCL_OK;
}

const char* const LEGALISE_USAGE =
    "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n-blockagesmethod <0 (Subrow "
    "Assignment - SRA) | 1 (Subrow ReAssignment - SRR)>\n?-timingdriven <longest | shortest>?\n?-htmlreport "
    "<filename>?";

int legalise_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LEGALISE_USAGE);
  if (!args.count_between(5, 9)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_floorplan_initialised(step, FLOORPLAN_ACTION)) return TCL_ERROR;
  int order = 0, method = 0;
  if (!read_legalisation_order_and_method(args, order, method)) return TCL_ERROR;
  std::string reportname;
  if (args.has("-htmlreport") &&
      !args.string_after("-htmlreport", reportname, "ERROR: TCL Error reading htmlreport parameter\n"))
    return TCL_ERROR;
  if (!check_rows_exist(currentflowstep)) return TCL_ERROR;
  // The report file is opened before anything runs: one that cannot be written refuses the run.
  OutputFile report;
  if (!reportname.empty() && !report.open(reportname)) {
    print_error("ERROR: Unable to open the HTML report file %s.\n", reportname.c_str());
    return TCL_ERROR;
  }
  if (!read_legalisation_timing_mode(interp, args)) return TCL_ERROR;
  if (report.get()) htmlreport_head(report.get(), order, method, lgtimingdrivenmodeflag);
  print_info("INFO: Attempting to perform SRHC and MRHC Components Legalisation based on %s\n",
             legalisation_order_text(order));
  print_info(method == 1 ? "INFO: Component Legalisation Blockages Method: SRR\n"
                         : "INFO: Component Legalisation Blockages Method: SRA\n");
  const char* timingtext[] = {"Disabled", "Enabled, Longest/Max Analysis", "Enabled, Shortest/Min Analysis"};
  print_info("INFO: Timing-driven Legalisation Mode: %s\n", timingtext[lgtimingdrivenmodeflag]);
  const bool ok = legalise_components_2D(step, order, method, report.get());
  if (report.get()) {
    htmlreport_tail(report.get());
    if (!report.commit("HTML legalisation report")) return TCL_ERROR;
  }
  if (!ok) {
    print_error("ERROR: Components Legalisation Failed. Placement and Row Contents Restored.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

const char* const LEGALISE_MRHC_USAGE =
    "-order <0 (all) | 1 (increasing) | 2 (decreasing) | 3 (centre-outwards)>\n?-timingdriven <longest | "
    "shortest>?\n";

int legalise_MRHC_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LEGALISE_MRHC_USAGE);
  if (!args.count_between(3, 5)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_floorplan_initialised(step, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (placementstate[step] < 4 || placementstate[step] > 9) {
    print_placement_state_refusal(step,
                                  "ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! "
                                  "Cannot Run Component Legalisation at this point.\n");
    return TCL_ERROR;
  }
  int order = 0;
  if (!read_legalisation_order(args, order)) return TCL_ERROR;
  if (!check_rows_exist(currentflowstep)) return TCL_ERROR;
  if (!read_legalisation_timing_mode(interp, args)) return TCL_ERROR;
  print_info("INFO: Attempting to perform MRHC Components Legalisation based on %s\n", legalisation_order_text(order));
  const int mode = lgtimingdrivenmodeflag, fn = MRHCtimingdrivenlegalisationcostfunction;
  if (mode == 0)
    print_info("INFO: Timing-driven Legalisation Mode: Disabled\n");
  else
    print_info("INFO: Timing-driven Legalisation Mode: Enabled [%s | %s]\n",
               mode == 1 ? "Longest/Max Analysis" : "Shortest/Min Analysis",
               fn == 1 ? "cost metrics : WNS, All-Pin Negative Slack" : "cost metric : All-Pin Negative Slack");
  if (!legalise_MRHC_components_2D(step, order)) {
    print_error("ERROR: Multi-Row Height Components Legalisation Failed. Placement Unchanged.\n");
    return TCL_ERROR;
  }
  return TCL_OK;
}

int check_placement_is_legal_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!check_rows_exist(currentflowstep)) return TCL_ERROR;
  // The verdict is the result, 1 legal and 0 not, so that a flow script can stop on it.
  const bool legal = is_placement_legal(currentflowstep) == 1;
  if (legal)
    print_info("INFO: Current Placement is legal.\n");
  else
    dump_illegalcomponenthash(currentflowstep);
  Tcl_SetObjResult(interp, Tcl_NewIntObj(legal ? 1 : 0));
  return TCL_OK;
}

int report_placed_components_between_bounds_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-startingx <value> -startingy <value> -endingx <value> -endingy <value>");
  if (!args.count_between(9, 9)) return TCL_ERROR;
  if (!check_design_loaded() || !check_floorplan_initialised(currentflowstep, FLOORPLAN_ACTION)) return TCL_ERROR;
  const char* names[] = {"startingx", "startingy", "endingx", "endingy"};
  double v[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const std::string sw = std::string("-") + names[i];
    if (!args.has(sw.c_str())) {
      print_error("ERROR: %s parameter is necessary to check components overlap\n", names[i]);
      return args.usage(), TCL_ERROR;
    }
  }
  for (int i = 0; i < 4; ++i) {
    const std::string sw = std::string("-") + names[i];
    const std::string err = formatted_text("ERROR: TCL Error reading %s parameter\n", names[i]);
    if (!args.double_after(sw.c_str(), v[i], err.c_str())) return TCL_ERROR;
  }
  if (v[0] > v[2]) {
    print_error("ERROR: startingx value must be smaller than endingx\n");
    return TCL_ERROR;
  }
  if (v[1] > v[3]) {
    print_error("ERROR: startingy value must be smaller than endingy\n");
    return TCL_ERROR;
  }
  if (!check_rows_exist(currentflowstep)) return TCL_ERROR;
  print_info("INFO: Reporting Placed Components in Region (x, y) (%.3lf, %.3lf) (%.3lf %.3lf)\n", v[0], v[1], v[2], v[3]);
  const int step = currentflowstep;
  const double x1 = std::max(v[0], corexoffset[step]), y1 = std::max(v[1], coreyoffset[step]);
  const double x2 = std::min(v[2], corexoffset[step] + coreareax[step]),
               y2 = std::min(v[3], coreyoffset[step] + coreareay[step]);
  list_placed_components_inside_region(step, x1, x2 - x1, y1, y2 - y1, 0, 0);
  return TCL_OK;
}

int report_placed_components_within_region_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-startingx <x_coordinate> -startingy <y_coordinate>/-startingrow <row> -width <value> -height "
                   "<value>/-heightinrows <value>");
  if (!args.count_between(9, 9)) return TCL_ERROR;
  if (!check_design_loaded() || !check_floorplan_initialised(currentflowstep, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (!args.has("-startingx")) {
    print_error("ERROR: No region starting x-coordinate was specified.\n");
    return TCL_ERROR;
  }
  if (!args.has("-width")) {
    print_error("ERROR: No region width was specified.\n");
    return TCL_ERROR;
  }
  const bool sy = args.has("-startingy"), sr = args.has("-startingrow");
  const bool hh = args.has("-height"), hr = args.has("-heightinrows");
  if (sy && sr) {
    print_error("ERROR: Region starting y-coordinate should be defined either by the exact value or in rows (not both of them).\n");
    return TCL_ERROR;
  }
  if (!sy && !sr) {
    print_error("ERROR: Neither region starting y-coordinate or starting row was specified.\n");
    return TCL_ERROR;
  }
  if (hh && hr) {
    print_error("ERROR: Region height should be defined either by the exact value or in rows (not both of them).\n");
    return TCL_ERROR;
  }
  if (!hh && !hr) {
    print_error("ERROR: Neither region exact height or height in rows was specified.\n");
    return TCL_ERROR;
  }
  double x = 0, y = 0, w = 0, h = 0;
  long row = 0, rowsn = 0;
  if (!args.double_after("-startingx", x, "ERROR: TCL Error reading startingx parameter\n")) return TCL_ERROR;
  if (sy && !args.double_after("-startingy", y, "ERROR: TCL Error reading startingy parameter\n")) return TCL_ERROR;
  if (sr && !args.long_after("-startingrow", row, "ERROR: TCL Error reading startingrow parameter\n")) return TCL_ERROR;
  if (!args.double_after("-width", w, "ERROR: TCL Error reading width parameter\n")) return TCL_ERROR;
  if (hh && !args.double_after("-height", h, "ERROR: TCL Error reading height parameter\n")) return TCL_ERROR;
  if (hr && !args.long_after("-heightinrows", rowsn, "ERROR: TCL Error reading heightinrows parameter\n"))
    return TCL_ERROR;
  if (w <= 0) {
    print_error("ERROR: Region width must be a positive number\n");
    return TCL_ERROR;
  }
  if (hh && h <= 0) {
    print_error("ERROR: Region height must be a positive number\n");
    return TCL_ERROR;
  }
  if (hr && rowsn <= 0) {
    print_error("ERROR: Region height in rows must be a positive number\n");
    return TCL_ERROR;
  }
  // A starting row below 0 is no row: refused rather than wrapped round.
  if (sr && (row < 0 || uint64_t(row) >= rownum(currentflowstep))) {
    print_error("ERROR: Specified Row, %ld, exceeds the Existing Number of Rows, %lu\n", row,
                (unsigned long)rownum(currentflowstep));
    return TCL_ERROR;
  }
  if (!check_rows_exist(currentflowstep)) return TCL_ERROR;
  list_placed_components_inside_region(currentflowstep, x, w, sr ? 0 : y, hh ? h : 0, uint64_t(row), uint64_t(rowsn));
  return TCL_OK;
}

const CommandRegistrar setters(setter_bindings(setter_rows()));

const CommandRegistrar registrar({
    {"set_legalisation_clustershalosvalues", set_legalisation_clustershalosvalues_TCL},
    {"set_legalisation_mlclustersallowedoverlapvalues", set_legalisation_mlclustersallowedoverlapvalues_TCL},
    {"set_legalisation_density_bins_constraints", set_legalisation_density_bins_constraints_TCL},
    {"report_legalisation_parameters", report_legalisation_parameters_TCL},
    {"list_row_contents", list_row_contents_TCL},
    {"list_coresides_contents", list_coresides_contents_TCL},
    {"list_placed_IOs", list_coresides_contents_TCL},
    {"save_row_contents", save_row_contents_TCL},
    {"legalise_components", legalise_components_TCL},
    {"legalise_MRHC_components", legalise_MRHC_components_TCL},
    {"check_placement_is_legal", check_placement_is_legal_TCL},
    {"report_placed_components_between_bounds", report_placed_components_between_bounds_TCL},
    {"report_placed_components_within_region", report_placed_components_within_region_TCL},
});

}  // namespace
