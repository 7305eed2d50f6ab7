// The reports of the placement parameters: every global placement parameter in one fixed order
// (enumerations by name), and the two HPWL kinds.
#include <tcl.h>

#include <cstdint>

#include "netlist/design/floorplan_guards.h"
#include "netlist/tables/netlist_settings.h"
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
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/propagation/timing_weights.h"

namespace {

// The name of an enumeration value; the setters keep every value in the list.
const char* named(int value, int first, std::initializer_list<const char*> names) {
  const int k = value - first;
  return k >= 0 && size_t(k) < names.size() ? names.begin()[k] : "";
}

unsigned long u(int64_t v) { return (unsigned long)v; }

void print_parameters() {
  print_info("INFO: QP Net Model: %s\n", named(qpnetmodel, 0, {"P2P", "CLIQUE", "B2B"}));
  print_info("INFO: Global Placement Net Model: %s\n", named(gpnetmodel, 0, {"P2P", "CLIQUE", "B2B", "HYBRID"}));
  print_info("INFO: QP Net Model B2B Iterations Value is %d.\n", qpb2biterations);
  print_info("INFO: B2B error threshold multiplier is %.3f.\n", b2berrorthresholdmult);
  print_info("INFO: B2B error threshold for clique equality multiplier is %.3f.\n", b2berrorthresholdcliqueeqmult);
  print_info("INFO: Incremental Clusters Placement is %d.\n", incrementalclusters);
  print_info("INFO: Target Average Movement Bound Type: %s\n", named(targetavgmovetype, 0, {"SITE", "CORE"}));
  print_info("INFO: Target Move x and y Site Multipliers are (%.3f, %.3f).\n", targetxmovesitewmultiplier,
             targetymovesitehmultiplier);
  print_info("INFO: Target Move x and y Core Multipliers are (%.3f, %.3f).\n", targetxmovecoremultiplier,
             targetymovecoremultiplier);
  print_info("INFO: Upper Movement Bound Type: %s\n",
             named(upperboundtype, -1, {"None.", "SITE.", "CORE.", "Move Force."}));
  print_info("INFO: Strict Target Move Control is %d.\n", stricttargetmove);
  print_info("INFO: QC Strategy is %d.\n", qcstrategy);
  print_info("INFO: Exponential QC Control Weight Bounds are (%3f, %3f).\n", qcexponentiallowerbound,
             qcexponentialupperbound);
  print_info("INFO: Delta HPWL control is %d.\n", DHPWLcontrol);
  print_info("INFO: Delta HPWL ratio is %.3f.\n", DHPWLratio);
  print_info("INFO: Negative Delta Bin Gradients control is %d.\n", Dbingradientsnegativecontrol);
  print_info("INFO: Use Fanout in Weight Matrix Flag is %d.\n", usefanoutinweightmatrix);
  print_info("INFO: Large Module Adjustable Demand is %d.\n", largemoduleadjustabledemand);
  print_info("INFO: Large Module Average Area Ratio Multiplier is %d.\n", int(largemoduleavgareamultiplier));
  print_info("INFO: Move Upper Bound x and y Site Multipliers are (%.3f, %.3f).\n", upperxmoveboundsitewmultiplier,
             upperymoveboundsitehmultiplier);
  print_info("INFO: Move Upper Bound x and y Core Multipliers are (%.3f, %.3f).\n", upperxmoveboundcoremultiplier,
             upperymoveboundcoremultiplier);
  print_info("INFO: Move Upper Bound Violation Scale Value is %.3f.\n", uppermoveboundviolationscale);
  print_info("INFO: Density Map Inflation Flag is %d.\n", densitymapinflation);
  print_info("INFO: Placement Object Inflation Strategy is %d.\n", placementobjectinflationstrategy);
  print_info("INFO: Placement Fillers Iterations is %d.\n", placementfillersiterations);
  print_info("INFO: Placement Fillers Spiral Step Multipliers are (%.3f, %.3f).\n", fillerspiralstepxmultiplier,
             fillerspiralstepymultiplier);
  print_info("INFO: Overlap Metric Inflation Flag is %d.\n", overlapmetricinflation);
  print_info("INFO: Overlap Metric Exit is %.3f.\n", overlapmetricexit);
  print_info("INFO: Overlap Metric Target Utilisation Exit is %.3f.\n", overlapmetrictargetutilisationexit);
  print_info("INFO: Target Bin Utilisation is %.3f\n", targetbinutilisation);
  print_info("INFO: Maximum Density Exit is %.3f.\n", maximumdensityexit);
  print_info("INFO: Total Density Exit is %.3f.\n", totaldensityexit);
  print_info("%s\n", named(boundarytype, 0, {"INFO: Boundary Type is Neumann.", "INFO: Boundary Type is Dirichlet."}));
  print_info("%s\n", named(gradientstrategy, 0,
                           {"INFO: Gradient Strategy is 3 Bins.", "INFO: Gradient Strategy is 3 Points.",
                            "INFO: Gradient Strategy is ALL Points."}));
  print_info("INFO: Boundary Gradient is %.3f.\n", boundarygradient);
  print_info("INFO: Boundary Value is %.3f.\n", boundaryvalue);
  print_info("INFO: Density Sign is %d.\n", positiveDS);
  print_info("INFO: Maximum Weight is %.3f.\n", maximumweight);
  print_info("INFO: Uniquify Cluster CCs is %d.\n", uniquifyclusterccs);
  print_info("INFO: Dynamic Bins is %d.\n", dynamicbins);
  print_info("INFO: Initial Dynamic Number of Bins is (%lu, %lu).\n", u(dynamicbinsinitialbinnumx),
             u(dynamicbinsinitialbinnumy));
  print_info("INFO: Final Dynamic Number of Bins is (%lu, %lu).\n", u(kw2state->dynamicbinsfinalbinnumx),
             u(kw2state->dynamicbinsfinalbinnumy));
  print_info("INFO: Manual Number of Bins is (%lu, %lu).\n", u(binnumx), u(binnumy));
  print_info("INFO: Manual Number of Global MLGP Scope Bins is (%lu, %lu).\n", u(mlglobalscopebinnumx),
             u(mlglobalscopebinnumy));
  print_info("%s\n",
             named(staticbinstype, 0,
                   {"INFO: Static Bins Type is 0 (ratio of Core Dimensions to average cell area).",
                    "INFO: Static Bins Type is 1 (square root of total number of placed objects).",
                    "INFO: Static Bins Type is 2 (ratio of Core Dimensions to minimum cell width, height).",
                    "INFO: Static Bins Type is 3 (ratio of Core Dimensions to average cell width, height)."}));
  print_info("INFO: Nesterov Solver Maximum Number of Iterations is %lu.\n", (unsigned long)nestmaxiterations);
  print_info("INFO: Nesterov Solver i Parameter Computation Maximum Number of Iterations is %lu.\n",
             (unsigned long)nestmaxivariableiterations);
  print_info("INFO: Nesterov Solver i Parameter Computation Minimum Step is %.19lf.\n", nestistep);
  print_info("INFO: Nesterov Solver Average Error Exit Condition is %g.\n", nesterrorexitcondition);
  print_info("INFO: Nesterov Solver Maximum Number of Iterations from Last Best Solution Update is %lu.\n",
             (unsigned long)nestmaxiterationswhilebestsolutionnotimproving);
  print_info("%s\n", named(nestsolvertype, 0,
                           {"INFO: Nesterov Solver Type is 0, i.e. Original Nesterov Solver with i Parameter.",
                            "INFO: Nesterov Solver Type is 1, i.e. Modified Nesterov Solver with Dynamic Steplength "
                            "Recomputation."}));
  print_info("INFO: Nesterov Solver Dynamic Steplength Recomputation Error Parameter is %.3f.\n",
             neststeplengtherror);
  print_info("INFO: Conjugate Gradient Solver Maximum Number of Iterations is %lu.\n",
             (unsigned long)cgmaxiterations);
  print_info("INFO: Conjugate Gradient Solver Average Error Exit Condition is %g.\n", cgerrorexitcondition);
  print_info("%s\n",
             named(cgsolvertype, 1,
                   {"INFO: Conjugate Gradient Solver Type is 1, i.e. Standard Conjugate Gradient Solver.",
                    "INFO: Conjugate Gradient Solver Type is 2, i.e. Bi-Conjugate Conjugate Gradient Solver.",
                    "INFO: Conjugate Gradient Solver Type is 3, i.e. Chronopoulos Conjugate Gradient Solver."}));
  print_info("%s\n", named(cgsolverpreconditionertype, 1,
                           {"INFO: Conjugate Gradient Solver Preconditioner Type is 1, i.e. Jacobi.",
                            "INFO: Conjugate Gradient Solver Preconditioner Type is 2, i.e. Symmetric Successive "
                            "Over Relaxation Approximate inverse (SSOR-AI).",
                            "INFO: Conjugate Gradient Solver Preconditioner Type is 3, i.e. Incomplete Cholesky "
                            "Factorisation (ICHOL)."}));
  print_info("INFO: Conjugate Gradient Solver ICHOL Preconditioner Drop Tolerance Threshold is %.6f.\n",
             cgicholdroptolerance);
  print_info("INFO: Local MLGP Scope Bins Multiplier is %.3f\n", localMLGPscopebinsmultiplier);
  print_info("INFO: MLGP Delta (Overlap) Terminator Percentage is %.3f%%.\n", 100 * mltdeltaoverlapperc);
  print_info("INFO: MLGP Delta (Overlap) Terminator Progress Percentage is %.3f%%.\n",
             100 * mltdeltaoverlapprogressperc);
  print_info("INFO: MLGP Delta (Overlap) Maximum Failures Number is %d.\n", mltdeltamaxfailures);
  print_info(blurdensitymap ? "INFO: Density Map Gaussian Blurring is Enabled.\n"
                            : "INFO: Density Map Gaussian Blurring is Disabled.\n");
  print_info("INFO: Initial Gaussian Blur Radius/Sigma Core Multiplier is %.3f.\n",
             initialgaussianblurradiuscoremultiplier);
  print_info("INFO: Maximum Gaussian Blur Iteration is %d.\n", int(maximumbluriteration));
  print_info("INFO: State Smoothing is %d.\n", statesmoothing);
  print_info("INFO: Initial State Space Smoothing Factor is %d.\n", initialstatesmoothingfactor);
  print_info("INFO: State Space Smoothing Factor Last Iteration is %d.\n", int(statesmoothingfactorlastiteration));
  print_info("INFO: Maximum Bin Number Iteration is %d.\n", int(maximumbiniteration));
  print_info("INFO: Persistent Upper Bound is %d.\n", persistentupperbound);
  print_info("INFO: Persistent Upper Bound Adjustment Scale is %.3f.\n", persistentupperboundadjustmentscale);
  print_info("%s\n", named(placementlocationreference, 0,
                           {"INFO: Placement Location Reference is Top-Left Corner.",
                            "INFO: Placement Location Reference is Centre."}));
  print_info(GPHPWLtype ? "INFO: GP HPWL Type is Net-based, pin to pin CCs.\n"
                        : "INFO: GP HPWL Type is Component CCs.\n");
  print_info("INFO: Separate Multiple Output Component Nets to POs is %d.\n", separatemutipleoutputcomponentnetstoPOs);
  print_info("INFO: Cluster Origin (x, row) Ranges are (%d%%, %d%%), Stride (x, row) Ranges are (%d%%, %d%%).\n",
             originxrange, originrowrange, stridexrange, striderowrange);
  print_info("INFO: Placement Congestion Density x and y Bins are (%lu, %lu).\n", u(densitybinsx), u(densitybinsy));
  print_info("INFO: Maximum Placement Congestion Density Constraint is %.3f.\n", maximumdensityconstraint);
  print_info(congestionnetdirection
                 ? "INFO: Net Congestion Estimation Direction for BB HPWL Routing Prediction is Counter-clockwise.\n"
                 : "INFO: Net Congestion Estimation Direction for BB HPWL Routing Prediction is Clockwise.\n");
  print_info("INFO: UI QP Iterations Interval is %d.\n", uiqpiterationinterval);
  print_info("INFO: UI GP Iterations Interval is %d.\n", uigpiterationinterval);
  print_info("INFO: GP Enable BB CCs Flag is %d.\n", enableccBBs);
  print_info("INFO: GP Use All Clique Edges Flag is %d.\n", useallcliqueedges);
  print_info("INFO: Timing-Driven Global Placement STA Iterations Interval is %d.\n", tdplacestaiterationinterval);
  print_info("INFO: Timing-Driven Global Placement Maximum Number of STA Iterations is %d.\n",
             tdplacemaxstaiterations);
  print_info("INFO: Timing-Driven Minimum and Maximum Timing Weights are (%.3f, %.3f).\n", tdplacemintimingweight,
             tdplacemaxtimingweight);
  print_info("%s\n",
             named(tdplaceslacktoweightmaptype, 0,
                   {"INFO: Timing-Driven Global Placement Slack to Weight Function Type is Linear.",
                    "INFO: Timing-Driven Global Placement Slack to Weight Function Type is Piecewise Linear.",
                    "INFO: Timing-Driven Global Placement Slack to Weight Function Type is Exponential, Linear.",
                    "INFO: Timing-Driven Global Placement Slack to Weight Function Type is Fast Exponential, "
                    "Linear."}));
  print_info("INFO: Timing-Driven Global Placement Fast Exponential Critical Slack Percentage is %.3f.\n",
             tdplacecriticalslackperc);
}

int report_global_place_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_parameters();
  return TCL_OK;
}

template <int* kind, const char* prefix>
int report_hpwl_kind_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("%s%s\n", prefix, *kind ? "Net-based, pin to pin CCs." : "Component CCs.");
  return TCL_OK;
}

constexpr char kHPWLPrefix[] = "INFO: HPWL Type is ";
constexpr char kGPHPWLPrefix[] = "INFO: GP HPWL Type is ";

const CommandRegistrar registrar({
    {"report_global_place_parameters", report_global_place_parameters_TCL},
    {"report_HPWLtype", report_hpwl_kind_TCL<&HPWLtype, kHPWLPrefix>},
    {"report_GPHPWLtype", report_hpwl_kind_TCL<&GPHPWLtype, kGPHPWLPrefix>},
});

}  // namespace
