// The detailed placement commands: the parameter setters and their report, the density-bin
// grid and its reports, detail_place and the refinement by swaps, reorders, shifts and
// mirrored cells.
#include <tcl.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/detailed/detail_place.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/row_refinement.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/legalise/legalisation_args.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/switches.h"
#include "shell/table_limits.h"

namespace {

const char* const FLOORPLAN_ACTION = "Components Placement Legalisation";
// The most cells a detailed-placement density bin holds on average. The recommended flow takes
// about 75; a cell's search costs about as many candidate rows and positions as its window
// holds cells.
constexpr double DP_MAX_CELLS_PER_BIN = 200.0;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void overlap_method_line(const value_list& v) {
  static const char* const lines[] = {
      "INFO: Setting Overlap Handling Method to %d (Skip position in case of overlap with larger component).\n",
      "INFO: Setting Overlap Handling Method to %d (Discard chain move in case of overlap with larger component).\n",
      "INFO: Setting Overlap Handling Method to %d (Allow overlap with larger component).\n"};
  print_info(lines[int(v[0])], int(v[0]));
}

void annealing_line(const value_list& v) {
  static const char* const lines[] = {
      "INFO: Setting Annealing Phase Flag to %d (Do not allow annealing phase (greedy approach)).\n",
      "INFO: Setting Annealing Phase Flag to %d (Allow annealing phase).\n"};
  print_info(lines[int(v[0])], int(v[0]));
}
#pragma GCC diagnostic pop

void sorting_method_line(const value_list& v) {
  print_info("INFO: Setting Detailed Placement Critical Components Sorting Method to %d (%s).\n", int(v[0]),
             dp_sorting_method_name(int(v[0])));
}

// A setter of one 64-bit count from `lo` up.
setter_row count_setter(const char* name, const char* usage, uint64_t* target, long lo, const char* readerror,
                        const char* rangeerror, const char* confirmation) {
  setter_row r{name, usage, value_type::u64, {target}, {readerror}, {{refuse::below, double(lo), 0, rangeerror}},
               confirmation};
  r.switches = SwitchCheck::usage;
  return r;
}

const std::vector<setter_row>& setter_rows() {
  static const std::vector<setter_row> rows = [] {
    std::vector<setter_row> out = {
        int_range_setter("set_detail_place_density_bins", "<0 (off) | 1 (on)>", &dpdensitymodeflag, 0, 1,
                         "ERROR: TCL Error reading Density Bins activation flag.\n",
                         "ERROR: Invalid Density Bins Activation Flag Value.\n",
                         "INFO: Setting the Density Bins Activation Flag to %d.\n"),
        // A step of 0 would never leave the first position of a row.
        int_range_setter("set_detail_place_dplocationsextractionstep", "<locationsextractionstep>",
                         &dplocationsextractionstep, 1, INT_MAX, "ERROR: TCL Error reading locationsextractionstep!\n",
                         "ERROR: Step should be a positive value!\n",
                         "INFO: Setting Detailed Placement Locations Extraction Step to %d.\n"),
        int_range_setter("set_detail_place_dpmaxiterations", "<maximumiterations (default: 100)>", &dpmaxiterations, 0,
                         INT_MAX, "ERROR: TCL Error reading maximumiterations!\n",
                         "ERROR: Maximum number of iterations should be a positive value!\n",
                         "INFO: Setting Detailed Placement Maximum Number of Iterations to %d.\n"),
        int_range_setter("set_detail_place_dpmaxiterationsunderthreshold", "<maxiterationsunderthreshold>",
                         &dpmaxiterationsunderthreshold, 0, INT_MAX,
                         "ERROR: TCL Error reading maxiterationsunderthreshold!\n",
                         "ERROR: Maximum iterations under threshold should be a positive value!\n",
                         "INFO: Setting Detailed Placement Maximum Iterations under Threshold to %d.\n"),
        int_range_setter("set_detail_place_dpoverlaphandlingmethod", "<overlaphandlingmethod>",
                         &dpoverlaphandlingmethod, 0, 2, "ERROR: TCL Error reading overlaphandlingmethod!\n",
                         "ERROR: Overlap Handling Method should be (0, 1, 2)!\n", nullptr),
        int_range_setter("set_detail_place_dpacceptbadmoves", "<dpacceptbadmovesvalue>", &dpacceptbadmoves, 0, 1,
                         "ERROR: TCL Error reading dpacceptbadmovesvalue!\n",
                         "ERROR: Annealing Phase Flag should be should be either 0 or 1!\n", nullptr),
        int_range_setter("set_detail_place_dpcriticalcomponentssortingmethod",
                         "<criticalcomponentssortingmethod [0 (center-of-mass distance) | 1 (weighted center-of-mass "
                         "distance (product with number of component instances)) | 2 (slack)]>",
                         &dpcriticalcomponentssortingmethod, 0, 2,
                         "ERROR: TCL Error reading criticalcomponentssortingmethod!\n",
                         "ERROR: Critical Components Sorting Method should be (0, 1, 2)!\n", nullptr),
        double_range_setter("set_detail_place_dpcostimprovementterminalcondition",
                            "<dpcostimprovementterminalconditionvalue>", &dpcostimprovementterminalcondition, 0.0,
                            DBL_MAX, false, "ERROR: TCL Error reading dpcostimprovementterminalconditionvalue!\n",
                            "ERROR: Wirelength Improvement should be a positive value!\n",
                            "INFO: Setting Detailed Placement Wirelength Improvement Exit to %.3lf.\n"),
        // A chain must hold at least one displaced cell; a negative value is no size at all.
        count_setter("set_detail_place_dpmaximumchainsize", "<dpmaximumchainsizevalue>", &dpmaximumchainsize, 1,
                     "ERROR: TCL Error reading maximumchainize!\n",
                     "ERROR: Maximum chain size should be a positive value!\n",
                     "INFO: Setting Detailed Placement Maximum Chain Size to %lu.\n"),
        count_setter("set_detail_place_dptopcriticalpathsnum", "<criticalpathsnum>", &dptopcriticalpathsnum, 0,
                     "ERROR: TCL Error reading criticalpathsnum!\n",
                     "ERROR: Number of examined critical paths should be a possitive value!\n",
                     "INFO: Setting Detailed Placement Top Critical Paths Num to %lu\n"),
        int_range_setter("set_detail_place_dptoplevelpins", "<0 (cells only) | 1 (cells and top-level pins)>",
                         &dptoplevelpins, 0, 1, "ERROR: TCL Error reading toplevelpins!\n",
                         "ERROR: Top-Level Pins Flag should be either 0 or 1!\n",
                         "INFO: Setting Detailed Placement Top-Level Pins Flag to %d.\n"),
    };
    out[4].confirmation_by_value = overlap_method_line;
    out[5].confirmation_by_value = annealing_line;
    out[6].confirmation_by_value = sorting_method_line;
    return out;
  }();
  return rows;
}

void print_sorting_method_line() {
  if (dpcriticalcomponentssortingmethod < 0 || dpcriticalcomponentssortingmethod > 2) return;
  print_info("INFO: Components Sorting Method: %s\n", dp_sorting_method_name(dpcriticalcomponentssortingmethod));
}

int report_detail_place_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: Locations Extraction Step is %d\n", dplocationsextractionstep);
  print_info("INFO: Cost Improvement Terminal Condition is %.3lf\n", dpcostimprovementterminalcondition);
  print_info("INFO: Maximum Number of Iterations for Cost Improvement Condition is %d\n", dpmaxiterationsunderthreshold);
  print_info("INFO: Maximum Chain Size is %lu\n", (unsigned long)dpmaximumchainsize);
  print_info("INFO: Maximum Number of Iterations is %d\n", dpmaxiterations);
  print_sorting_method_line();
  return TCL_OK;
}

int set_detail_place_density_bins_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-horizontal <dpdensitybinsxvalue> -vertical <dpdensitybinsyvalue> -target <targetdpbindensityvalue>");
  if (!args.count_between(7, 7)) return TCL_ERROR;
  long h = 0, v = 0;
  double t = 0;
  if (!read_density_bins_switches(args, h, v, t)) return TCL_ERROR;
  if (!user_table_fits(uint64_t(h), uint64_t(v), "Detailed Placement Density Bins")) return TCL_ERROR;
  const int step = currentflowstep;
  // Without a core the grid has no extent to fit, and without rows it has no contents to count.
  if (!check_design_loaded() || !check_floorplan_initialised(step, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (coreareax[step] <= 0 || coreareay[step] <= 0 || plsite.width <= 0 || plsite.height <= 0) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before %s.\n", FLOORPLAN_ACTION);
    return TCL_ERROR;
  }
  if (!check_rows_exist(step)) return TCL_ERROR;
  // A cell's candidate window is whole bins: with bins of many cells each, every cell's search
  // covers a fixed share of the design and a pass grows with the square of it (one 1 x 1 grid
  // on 6,810 cells: 320 s for a pass that gained nothing). The grid is refused, with the
  // smallest square one that bounds a cell's window.
  const double cells = double(design[step].components.count());
  if (cells > DP_MAX_CELLS_PER_BIN * double(h) * double(v)) {
    const long side = long(std::ceil(std::sqrt(cells / DP_MAX_CELLS_PER_BIN)));
    print_error("ERROR: Detailed Placement Density Bins of (%ld x %ld) hold %.0f Cells each, more than %.0f: every "
                "Cell would seek its Moves over that many. Use at least (%ld x %ld) Bins.\n",
                h, v, cells / (double(h) * double(v)), DP_MAX_CELLS_PER_BIN, side, side);
    return TCL_ERROR;
  }
  print_info("INFO: Setting Detailed Placement Density Bins as (%d x %d) with a Target Density of %.3lf.\n", int(h),
             int(v), t);
  free_dpdensitybins(step);
  targetdpbindensity = t;
  dpdensitybinsy = uint64_t(v);
  dpdensitybinsx = uint64_t(h);
  set_dpdensitybins_dimensions(step, coreareax[step], coreareay[step]);
  init_dpdensitybins(step, 0, coreareax[step], coreareay[step]);
  create_dpdensitybins_for_row_contents(step, 0, uint64_t(std::llround(coreareay[step] / plsite.height)),
                                        std::round(corexoffset[step] / plsite.width) * plsite.width, coreareax[step],
                                        coreareay[step]);
  return TCL_OK;
}

bool check_dp_bins_set(int step) {
  if (dpdensitymodeflag == 1 && dpdensitybins_exist(step)) return true;
  print_error("ERROR: Detailed Placement Density Bins NOT Set! You must Set the Detailed Placement Density Bins.\n");
  return false;
}

int report_detail_place_density_bins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded() || !check_floorplan_initialised(currentflowstep, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (!check_dp_bins_set(currentflowstep)) return TCL_ERROR;
  dump_dpdensitybins(currentflowstep);
  return TCL_OK;
}

int report_region_detail_place_density_bins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-startingx <value> -startingy <value> -endingx <value> -endingy <value>");
  if (!args.count_between(9, 9)) return TCL_ERROR;
  if (!check_design_loaded() || !check_floorplan_initialised(currentflowstep, FLOORPLAN_ACTION)) return TCL_ERROR;
  const char* names[] = {"startingx", "startingy", "endingx", "endingy"};
  double v[4] = {0, 0, 0, 0};
  for (const char* n : names)
    if (!args.has((std::string("-") + n).c_str())) {
      print_error("ERROR: %s parameter is necessary to check components overlap\n", n);
      return args.usage(), TCL_ERROR;
    }
  for (int i = 0; i < 4; ++i) {
    const std::string err = formatted_text("ERROR: TCL Error reading %s parameter\n", names[i]);
    if (!args.double_after((std::string("-") + names[i]).c_str(), v[i], err.c_str())) return TCL_ERROR;
  }
  if (v[0] > v[2]) {
    print_error("ERROR: startingx value must be smaller than endingx\n");
    return TCL_ERROR;
  }
  if (v[1] > v[3]) {
    print_error("ERROR: startingy value must be smaller than endingy\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  if (!dpdensitybins_exist(step)) {
    print_error("ERROR: Detailed Placement Density Bins NOT Set! You must Set the Detailed Placement Density Bins.\n");
    return TCL_ERROR;
  }
  if (dpdensitymodeflag != 1) {
    print_error("ERROR: Detailed Placement Density Bins DISABLED! You must Enable the Detailed Placement Density Bins.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Region ([%.3lf, %.3lf], [%.3lf, %.3lf]) lies in %lu Detailed Placement Density Bins\n", v[0], v[1],
             v[2], v[3], (unsigned long)find_region_dpdensitybins(step, v[0], v[2], v[1], v[3]));
  return TCL_OK;
}

// 1 when the rows hold every component of the step; else the component left out, in red, and 0.
bool every_component_in_rows(int step) {
  const hashref outside = first_component_outside_rows(step);
  if (outside.none()) return true;
  print_error("ERROR: Component %s is not in the placement rows - load the DEF with -fillrows or legalise first!\n",
              design[step].components.name(outside).c_str());
  return false;
}

int detail_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-optmode <0 (WL) | 1 (TIMING) | 2 (RH)>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded() || !check_floorplan_initialised(step, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (placementstate[step] != PLACEMENT_FINALISED) {
    print_one_attr(0, COLOUR_ERROR);
    print_plain("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_plain(".\n");
    print_one_attr(0, COLOUR_RESET);
    print_error("ERROR: Design is NOT in Finalised State! Cannot Run Detailed Placement at this point.\n");
    return TCL_ERROR;
  }
  int mode = 0;
  const int at = args.find("-optmode");
  const char* readerror = "ERROR: TCL Error reading optimisation mode parameter\n";
  if (at > 0 ? !args.int_after("-optmode", mode, readerror) : !args.int_at(1, mode, readerror)) return TCL_ERROR;
  if (mode < 0 || mode > 2) {
    print_error("ERROR: Unsupported Detailed Placement Mode\n");
    return TCL_ERROR;
  }
  if (!dpdensitybins_exist(step)) {
    print_error("ERROR: Detailed Placement density bins need to be initialised before perfoming Detailed Placement!\n");
    return TCL_ERROR;
  }
  // The chain moves lift cells out of the rows where they stand: cells the rows do not hold
  // would stay behind as unseen obstacles and the result would overlap.
  if (!every_component_in_rows(step)) return TCL_ERROR;
  if (mode == 0 && dpcriticalcomponentssortingmethod != 0) {
    print_warning("WARNING: Critical Components Sorting Method has been set to %d. This parameter is ignored in "
                  "HPWL-driven mode!\n",
                  dpcriticalcomponentssortingmethod);
    dpcriticalcomponentssortingmethod = 0;
  }
  const char* const modenames[] = {"HPWL-driven mode.", "Timing-driven mode.", "RADHARD mode."};
  print_info("INFO: Perfoming Detailed Placement in %s\n", modenames[mode]);
  print_info("INFO: Locations Extraction Step: %d\n", dplocationsextractionstep);
  print_sorting_method_line();
  if (detail_place_components_2D(mode, step) != 1) return TCL_ERROR;
  return TCL_OK;
}

// The passes stop when one shortens the wire by less than this share of it (one part in 2,000,
// as the recommended flow's detailed placement stops).
constexpr double REFINE_STOP = 5e-4;
constexpr int REFINE_MAX_PASSES = 20;

int detail_place_refine_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded() || !check_floorplan_initialised(step, FLOORPLAN_ACTION)) return TCL_ERROR;
  if (placementstate[step] != PLACEMENT_FINALISED) {
    print_error("ERROR: Design is NOT in Finalised State! Cannot Refine the Placement at this point.\n");
    return TCL_ERROR;
  }
  if (!every_component_in_rows(step)) return TCL_ERROR;
  print_info("INFO: Refining the Legal Placement by Swaps, Reorders, Shifts and Mirrored Cells (cell-pin HPWL).\n");
  const row_refinement_result r = refine_legal_placement(step, REFINE_MAX_PASSES, REFINE_STOP);
  print_report("REPORT: Refinement Passes: %lu, Swaps: %lu, Gap Moves: %lu, Reorders: %lu, Shifts: %lu, Flips: %lu\n",
               (unsigned long)r.passes, (unsigned long)r.swaps, (unsigned long)r.gapmoves,
               (unsigned long)r.reorders, (unsigned long)r.shifts, (unsigned long)r.flips);
  print_report("REPORT: Cell-Pin HPWL %.3lf -> %.3lf (%.3lf%%)\n", r.before, r.after,
               r.before > 0 ? (r.after - r.before) / r.before * 100.0 : 0.0);
  eco_update_drawbuffer();
  return TCL_OK;
}

std::vector<CommandBinding> bindings() {
  std::vector<CommandBinding> b = setter_bindings(setter_rows());
  b.push_back({"report_detail_place_parameters", report_detail_place_parameters_TCL});
  b.push_back({"set_detail_place_density_bins_constraints", set_detail_place_density_bins_constraints_TCL});
  b.push_back({"report_detail_place_density_bins", report_detail_place_density_bins_TCL});
  b.push_back({"report_region_detail_place_density_bins", report_region_detail_place_density_bins_TCL});
  b.push_back({"detail_place", detail_place_TCL});
  b.push_back({"detail_place_refine", detail_place_refine_TCL});
  return b;
}

const CommandRegistrar registrar(bindings());

}  // namespace
