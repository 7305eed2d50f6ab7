#include "placement/global/variant_loops.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/design/design_state.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/progress_files.h"
#include "placement/global/spreading_controllers.h"
#include "placement/global/spreading_hooks.h"
#include "placement/global/spreading_loop.h"
#include "placement/global/spreading_setup.h"
#include "placement/global/timing_passes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_parallel.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/kw2_solve.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/propagation/timing_weights.h"
#include "placement/run_clock.h"

namespace {

using variant = lean_loop_kind;

bool threaded(variant v) { return v == variant::packets || v == variant::openmp || v == variant::timed_packets; }
// The plain loop of a multi-level step re-times too while the run is timing-driven.
bool timed(variant v) {
  return v == variant::timed || v == variant::timed_packets || v == variant::mlscope_timed ||
         (v == variant::mlscope && GPtimingdriven == 1);
}
bool mlstep(variant v) { return v == variant::mlscope || v == variant::mlscope_timed || v == variant::mlscope_worker; }

struct run_files {
  progress_file hpwl, overlap, cellmoves, qcmultipliers, gradients, tns, wns;
};

void open_files(run_files& f, variant v, int step) {
  // The workers of a level run side by side: one file of each name could not hold them all.
  if (v == variant::mlscope_worker) return;
  f.hpwl.open("HPWL.temp", "# Format: <iteration> <HPWLvalue> <HPWLvaluepercentagechange>\n\n",
              "WARNING: Unable to create file %s, to output HPWL progression.\n", false, step);
  f.overlap.open("overlap.temp",
                 v == variant::timed ? "# Format: <iteration> <overlapvalue> <overlapvaluepercentagechange> "
                                       "<overlaptargetdensityvalue> <overlaptargetdensityvaluepercentagechange>\n\n"
                                     : "# Format: <iteration> <overlapvalue> <overlapvaluepercentagechange>\n\n",
                 nullptr, false, step);
  f.cellmoves.open("cellmoves.temp",
                   "# Format: <iteration> <averagemovex> <averagemovey> <minmovex> <minmovey> <maxmovex> "
                   "<maxmovey>\n\n",
                   "WARNING: Unable to create file %s, to output cell moves progression.\n", false, step);
  f.qcmultipliers.open("qcmultipliers.temp", "# Format: <iteration> <qcmultiplerx> <qcmultipliery>\n\n",
                       "WARNING: Unable to create file %s, to output Quality Control Multipliers progression.\n",
                       false, step);
  if (!threaded(v))
    f.gradients.open("gradients.temp",
                     "# Format: <iteration> <minxgradient> <avgxgradient> <maxxgradient> <minygradient> "
                     "<avgygradient> <maxygradient>\n\n",
                     "WARNING: Unable to create file %s, to output Gradients progression.\n", false, step);
  if (timed(v)) open_timing_progress_files(f.tns, f.wns, step);
}

using measurement = spreading_measurement;

void write_rows(run_files& f, uint64_t number, const measurement& m, const movement_statistics* moves) {
  const unsigned long i = (unsigned long)number;
  f.hpwl.row("%lu %.3f %.3f\n", i, m.hpwl, relative_change(m.previoushpwl, m.hpwl));
  f.overlap.row("%lu %.3f %.3f %.3f %.3f\n", i, m.density.overlap,
                relative_change(m.previousdensity.overlap, m.density.overlap), m.density.targetoverlap,
                relative_change(m.referencetargetoverlap, m.density.targetoverlap));
  if (moves)
    f.cellmoves.row("%lu %.3f %.3f %.3f %.3f %.3f %.3f\n", i, moves->averagex, moves->averagey, moves->minimumx,
                    moves->minimumy, moves->maximumx, moves->maximumy);
  f.tns.row("%lu %.3f %.3f\n", i, m.tns, relative_change(m.previoustns, m.tns));
  f.wns.row("%lu %.3f %.3f\n", i, m.wns, relative_change(m.previouswns, m.wns));
}

// Passes in a row whose overlap metric barely moved (the delta-overlap exit of a multi-level step).
struct overlap_progress {
  int64_t stalls = 0;
};

// The exit tests of a multi-level step: A-D by the terminator as in the flat loop, E (terminator
// 0 or 5) when the overlap grew by more than mltdeltaoverlapperc in one pass or stalled for
// mltdeltamaxfailures passes; the saturation message alone does not end the step.
bool mlstep_exit_tests(variant v, int b, const measurement& m, uint64_t i, uint64_t pass, int gradient,
                       overlap_progress& progress) {
  const kw2_density_metrics& d = m.density;
  const double O = d.overlap, P = m.previousdensity.overlap;
  const bool A = (b == 0 || b == 1) && O <= kw2state->KW2overlapmetric;
  const bool B = (b == 0 || b == 2) && d.targetoverlap <= kw2state->KW2overlaptargetutilisationmetric;
  const bool C = (b == 0 || b == 3) && d.maximumdensity <= kw2state->KW2maximumdensity;
  const bool D = (b == 0 || b == 4) && d.totaldensity <= kw2state->KW2totaldensity;
  if (std::fabs(O - P) < P * mltdeltaoverlapprogressperc)
    ++progress.stalls;
  else
    progress.stalls = 0;
  const bool later = pass > 0;
  const bool E = later && (b == 0 || b == 5) &&
                 (O - P > P * mltdeltaoverlapperc || progress.stalls == int64_t(mltdeltamaxfailures));
  const bool S = later && (E || (maximumbiniteration >= 0 && i > uint64_t(maximumbiniteration) && O - P > 0 &&
                                 (gradient == 4 || gradient == 5)));
  if (A) print_success("OPT-INFO: Overlap Metric Termination Satisfied.\n");
  if (B)
    print_success(v == variant::mlscope_timed ? "OPT-INFO: Overlap Metric for Target Density Termination Satisfied.\n"
                                              : "OPT-INFO: Target Density Overlap Metric Termination Satisfied.\n");
  if (C) print_success("OPT-INFO: Maximum Density Termination Satisfied.\n");
  if (D) print_success("OPT-INFO: Total Density Termination Satisfied.\n");
  if (S) print_success("OPT-INFO: Overlap Metric Reduction Saturated. Delta Overlap Metric Termination Satisfied.\n");
  if (!(A || B || C || D || E)) return false;
  print_optinfo("OPT-INFO: Optimisation Complete (overlap metric bound = %.3f), overlap metric = %.3f. Exiting.\n",
                kw2state->KW2overlapmetric, O);
  print_optinfo(
      "OPT-INFO: Optimisation Complete (overlap target density metric bound = %.3f), overlap target "
      "density metric = %.3f. Exiting.\n",
      kw2state->KW2overlaptargetutilisationmetric, d.targetoverlap);
  return true;
}

// The exit tests of the variant's terminator; the lines of the tests that hold. True: leave.
bool exit_tests(variant v, int b, const measurement& m, uint64_t i, int gradient) {
  const kw2_density_metrics& d = m.density;
  bool onA = b == 0 || b == 1, onB = b == 0 || b == 2, onC = b == 0 || b == 3, onD = b == 0 || b == 4;
  bool saturationends = true;
  if (threaded(v)) {
    // 4 selects total density as in the other loops: a terminator that selects no test would
    // leave only the iteration limit.
    onB = onA;
    onC = b == 0 || b == 2;
    onD = b == 0 || b == 3 || b == 4;
  } else if (v == variant::sized) {
    onA = b == 0 || b == 1;
    onB = b == 0 || b == 1 || b == 2;  // 2 alone: the target-density overlap
  } else {
    saturationends = b == 0;
  }
  const bool A = onA && d.overlap <= kw2state->KW2overlapmetric;
  const bool B = onB && d.targetoverlap <= kw2state->KW2overlaptargetutilisationmetric;
  const bool C = onC && d.maximumdensity <= kw2state->KW2maximumdensity;
  const bool D = onD && d.totaldensity <= kw2state->KW2totaldensity;
  const bool E = maximumbiniteration >= 0 && i > uint64_t(maximumbiniteration) &&
                 d.overlap - m.previousdensity.overlap > 0 && (gradient == 4 || gradient == 5);
  if (A) print_success("OPT-INFO: Overlap Metric Termination Satisfied.\n");
  if (B) print_success("OPT-INFO: Overlap Metric for Target Density Termination Satisfied.\n");
  if (C) print_success("OPT-INFO: Maximum Density Termination Satisfied.\n");
  if (D) print_success("OPT-INFO: Total Density Termination Satisfied.\n");
  if (E) print_success("OPT-INFO: Overlap Metric Reduction Saturated. Delta Overlap Metric Termination Satisfied.\n");
  if (!(A || B || C || D || (E && saturationends))) return false;
  print_optinfo("OPT-INFO: Optimisation Complete (overlap metric bound = %.3f), overlap metric = %.3f. Exiting.\n",
                kw2state->KW2overlapmetric, d.overlap);
  print_optinfo(
      "OPT-INFO: Optimisation Complete (overlap target density metric bound = %.3f), overlap target "
      "density metric = %.3f. Exiting.\n",
      kw2state->KW2overlaptargetutilisationmetric, d.targetoverlap);
  return true;
}

// The net-model rebuild of a pass with the spreading weights back on the fresh diagonals.
void rebuild_systems(const spreading_hooks& h, const spreading_frame& f, variant v, int solver,
                     const slack_thresholds& s, int step) {
  if (gpnetmodel == NETMODEL_B2B && h.b2b) {
    print_info("INFO: Re-Computing B2B Connectivity.\n");
    h.b2b(solver, f, step);
  } else if (gpnetmodel == NETMODEL_B2B) {
    print_info("INFO: Re-Computing B2B Connectivity.\n");
    switch (v) {
      case variant::packets: QP_resetup_B2B_all_clique_edges_MT(solver, 0, 0, 0, 0, step); break;
      case variant::openmp: QP_resetup_B2B_all_clique_edges_OpenMP_MT(solver, 0, 0, 0, 0, step); break;
      case variant::timed_packets:
        QP_resetup_B2B_timing_weights_all_clique_edges_MT(solver, 0, 0, 0, 0, step, s.maximum, s.minimum, s.mean);
        break;
      case variant::timed:
        // The enumerator form weights its edges through GPtimingdriven and the published triple.
        if (useallcliqueedges == 1)
          QP_resetup_B2B_timing_weights_all_clique_edges(solver, 0, 0, 0, 0, step, s.maximum, s.minimum, s.mean);
        else
          QP_resetup_B2B(solver, 0, 0, 0, 0, step);
        break;
      case variant::sized: QP_sized_matrix_resetup_B2B(solver, 0, 0, 0, 0, step); break;
      case variant::mlscope:
      case variant::mlscope_timed:
      case variant::mlscope_worker: return;  // only its own rebuild knows the step's rows
    }
  } else if (gpnetmodel == NETMODEL_HYBRID) {
    print_info("INFO: Re-Computing HYBRID Connectivity.\n");
    h.hybrid ? h.hybrid(solver, step) : QP_resetup_hybrid(solver, step);
  } else {
    return;  // the systems of the initial model stay, weights included
  }
  if (threaded(v)) {
    if (!remove_QPmatrices_duplicates(solver))
      print_error("ERROR: Error Removing Duplicate Entries from Global Matrices!\n");
  } else if (solver >= 1 && solver <= 4) {
    remove_QPmatrices_duplicates(solver);
  }
  add_KW2_weights_to_diagonals(f.objects);
}

void spreading_forces(const std::vector<double>& gx, const std::vector<double>& gy, double mx, double my) {
  const uint64_t n = gx.size();
  for (uint64_t r = 0; r < n; ++r) {
    qpsystems->Bvector_X_cs[r] = -kw2state->KW2weightmatrix_X[r] * gx[r] * mx;
    qpsystems->Bvector_Y_cs[r] = -kw2state->KW2weightmatrix_Y[r] * gy[r] * my;
  }
}

// Right-hand sides above the move-force bound of their axis scaled down to it.
void bound_move_forces(variant v, int step) {
  compute_move_force_magnitude();
  const double Fx = coreareax[step] * upperxmoveboundcoremultiplier;
  const double Fy = coreareay[step] * upperymoveboundcoremultiplier;
  if (threaded(v))
    print_plain("DEBUG: maxforcebound = (%.3f, %.3f), KW2maxmoveforce = (%.3f, %.3f)\n", Fx, Fy,
                kw2state->KW2maxmoveforcex, kw2state->KW2maxmoveforcey);
  const double sx = kw2state->KW2maxmoveforcex > Fx ? Fx / kw2state->KW2maxmoveforcex : 1.0;
  const double sy = kw2state->KW2maxmoveforcey > Fy ? Fy / kw2state->KW2maxmoveforcey : 1.0;
  if (kw2state->KW2maxmoveforcex > Fx)
    print_optinfo("OPT-INFO: Move Force in x exceeds Force Bound. Adjusting Move Force (%.3f)\n", sx);
  if (kw2state->KW2maxmoveforcey > Fy)
    print_optinfo("OPT-INFO: Move Force in y exceeds Force Bound. Adjusting Move Force (%.3f)\n", sy);
  if (sx == 1.0 && sy == 1.0) return;
  for (double& b : qpsystems->Bvector_X_cs)
    if (std::fabs(b) > Fx) b *= sx;
  for (double& b : qpsystems->Bvector_Y_cs)
    if (std::fabs(b) > Fy) b *= sy;
}

// The movement multipliers of the axes whose reference movement reached its bound, and the
// right-hand sides scaled by them.
void movement_correction(double refx, double refy, double& mx, double& my) {
  if (refx >= kw2state->KW2Uboundmovex) {
    const double f = std::min(kw2state->KW2movementscale, kw2state->KW2Uboundmovex / refx * kw2state->KW2movementscale);
    print_optinfo("OPT-INFO: Spreading Movement in x exceeds Bound. Re-adjusting Movement Multiplier (%.3f)\n", f);
    mx = f;
    for (double& v : qpsystems->Bvector_X_cs) v *= f;
  }
  if (refy >= kw2state->KW2Uboundmovey) {
    const double f = std::min(kw2state->KW2movementscale, kw2state->KW2Uboundmovey / refy * kw2state->KW2movementscale);
    print_optinfo("OPT-INFO: Spreading Movement in y exceeds Bound. Re-adjusting Movement Multiplier (%.3f)\n", f);
    my = f;
    for (double& v : qpsystems->Bvector_Y_cs) v *= f;
  }
}

void write_back(const spreading_hooks& h, const spreading_frame& f, int solver, const std::vector<double>& dx,
                const std::vector<double>& dy, int step) {
  const uint64_t n = f.objects;
  for (uint64_t r = 0; r < n; ++r) {
    kw2state->KW2xy[r] += dx[r];
    kw2state->KW2xy[n + r] += dy[r];
  }
  move_KW2xy_KW2wh_in_frame(f);
  h.write_back(solver, f, step);
}

}  // namespace

int KW2_lean_loop_hooked(const spreading_hooks& h, const spreading_frame& f, variant v, int solver, int gradient,
                         uint64_t iterations, int qc, int mc, int terminator, int step) {
  const uint64_t n = f.objects;
  const bool mt = threaded(v);
  run_files files;
  open_files(files, v, step);
  kw2_density_arrays maps;
  init_density_demand_supply(maps, gradient);
  std::vector<double> gx(n, 0.0), gy(n, 0.0), dx(n, 0.0), dy(n, 0.0);
  int boosting = 0, decision = 0;
  boost_control(1, boosting, 0, 0);
  targetmovement_control(1, 0, 0, decision);
  timing_schedule schedule = start_timing_schedule();
  measurement m;
  double mx = 1.0, my = 1.0, qcx = 0, qcy = 0;
  movement_statistics moves;
  uint64_t i = 0, c = 0;
  bool measured = false, exited = false;
  overlap_progress progress;
  for (uint64_t pass = 0; i < iterations; ++pass) {
    if (pass > 0) m.keep_as_previous();
    if (timed(v)) {
      if (h.before_timing && timing_schedule_due(schedule)) h.before_timing(f, step);
      if (timing_schedule_pass(schedule, v == variant::timed || mlstep(v), step)) {
        m.tns = schedule.tns;
        m.wns = schedule.wns;
        if (h.timing_weights) h.timing_weights(f, step, schedule.slacks);
      }
    }
    print_info("INFO: Number of Global Placement Bins = (%lu, %lu)\n", (unsigned long)kw2state->KW2binsx,
               (unsigned long)kw2state->KW2binsy);
    compute_density_demand_supply(maps, gradient, m.density, f, step);
    m.hpwl = h.hpwl(step);
    measured = true;
    if (pass == 0) {
      m.keep_as_previous();
      m.referencetargetoverlap = m.density.targetoverlap;
    }
    if (mt)
      print_plain("DEBUG: Overlap Metric = %.3f, Overlap Target Density Metric = %.3f, Maximum Bin "
                  "Density/Utilisation = %.3f, Total Bin Density = %.3f, Total Violating Bins = %lu, HPWL = %.3f\n",
                  m.density.overlap, m.density.targetoverlap, m.density.maximumdensity, m.density.totaldensity,
                  (unsigned long)m.density.overflowingbins, m.hpwl);
    if (mlstep(v) ? mlstep_exit_tests(v, terminator, m, i, pass, gradient, progress)
                  : exit_tests(v, terminator, m, i, gradient)) {
      exited = true;
      break;
    }
    if (blurdensitymap == 1 && gradient != 2) {
      adjust_KW2gaussianblurradius(i, f);
      if (mt) print_plain("DEBUG: KW2gaussianblurradius = %d\n", kw2state->KW2gaussianblurradius);
      if (kw2state->KW2gaussianblurradius > 0)
        three_box_blur(maps.map, KW2_map_stride(gradient),
                       gradient == 3 ? uint64_t(kw2state->KW2binsy) : uint64_t(kw2state->KW2binsy) + 1,
                       kw2state->KW2gaussianblurradius);
    }
    smooth_density_demand_supply(maps, gradient, f, step);
    const gradient_statistics g = compute_density_demand_supply_gradients(maps, gradient, gx, gy, f);
    rebuild_systems(h, f, v, solver, schedule.slacks, step);
    spreading_forces(gx, gy, mx, my);
    // The density was measured once for the pass's attempts.
    bool firstattempt = true;
    for (;;) {
      print_optinfo("OPT-INFO: Iteration #%lu.\n", (unsigned long)i);
      if (firstattempt) print_spreading_progress(m.density, terminator);
      firstattempt = false;
      const double start = wall_clock();
      if (upperboundtype == 2) bound_move_forces(v, step);
      if (!KW2_solve(solver, dx, dy)) {
        clear_density_demand_supply(maps);
        return 0;
      }
      // A displacement that is no number (weights grown past the doubles) moves nothing.
      for (uint64_t r = 0; r < n; ++r) {
        if (!std::isfinite(dx[r])) dx[r] = 0;
        if (!std::isfinite(dy[r])) dy[r] = 0;
      }
      if (mt) {
        const double end = wall_clock();
        print_plain("DEBUG: clock_end = %.0f, clock_start = %.0f\n", end, start);
        print_report("REPORT: CPU Time = %.3f sec\n", end - start);
      }
      moves = compute_average_min_max_dxdy_movement(dx, dy);
      write_rows(files, i, m, &moves);
      ++i;
      if (mt) {
        print_plain(
            "DEBUG: Average Movement in x = %.3f [%.3f:%.3f], x Target Movement = %.3f, x Upper Movement "
            "Bound = %.3f\n",
            moves.averagex, moves.minimumx, moves.maximumx, kw2state->KW2targetavgmovex, kw2state->KW2Uboundmovex);
        print_plain(
            "DEBUG: Average Movement in y = %.3f [%.3f:%.3f], y Target Movement = %.3f, y Upper Movement "
            "Bound = %.3f\n",
            moves.averagey, moves.minimumy, moves.maximumy, kw2state->KW2targetavgmovey, kw2state->KW2Uboundmovey);
      }
      if (upperboundtype == 2 || upperboundtype == -1) break;
      const double refx = mc == 1 ? moves.averagex : moves.maximumx;
      const double refy = mc == 1 ? moves.averagey : moves.maximumy;
      if (refx < kw2state->KW2Uboundmovex && refy < kw2state->KW2Uboundmovey) break;
      if (mt) {
        movement_correction(refx, refy, mx, my);
      } else {
        print_optinfo(
            "OPT-INFO: Spreading Movement in x (%.3f) or y (%.3f) exceeds x Bounds (%.3f) or  Bounds "
            "(%.3f). Re-adjusting Weights.\n",
            refx, refy, kw2state->KW2Uboundmovex, kw2state->KW2Uboundmovey);
        // Without quality control the weights would stay and the same system be solved again
        // until the limit: the movement multipliers correct the forces instead.
        if (qc >= 1 && qc <= 3) {
          KW2_quality_control_weight_adjustment(qc, qcx, qcy, refx, refy);
          spreading_forces(gx, gy, mx, my);
        } else {
          movement_correction(refx, refy, mx, my);
        }
      }
      if (i >= iterations) break;
    }
    write_back(h, f, solver, dx, dy, step);
    if (showgui == 1 && uigpiterationinterval != 0 && i % uint64_t(uigpiterationinterval) == 0)
      paced_eco_update_drawbuffer(true);
    if (qc != 0) KW2_quality_control_weight_adjustment(qc, qcx, qcy, moves.averagex, moves.averagey);
    files.qcmultipliers.row("%lu %.3f %.3f\n", (unsigned long)i, qcx, qcy);
    files.gradients.row("%lu %.3f %.3f %.3f %.3f %.3f %.3f\n", (unsigned long)i, g.minimumx, g.averagex, g.maximumx,
                        g.minimumy, g.averagey, g.maximumy);
    ++c;
    const bool ramping = maximumbiniteration >= 0 && c <= uint64_t(maximumbiniteration);
    if (dynamicbins == 1) {
      if (ramping) adjust_KW2binsxy(maps, gradient, c);
      if (!mt && placementobjectinflationstrategy == 1)
        mlstep(v) ? inflate_placement_objects_mlclusters(f, step) : inflate_placement_objects(step);
    }
    if (gradient == 4 || gradient == 5) {
      adjust_KW2gaussianblurradius(c, f);
      if (!ramping) {
        kw2state->KW2gaussianblurradius = 2;
        if (mt)
          print_plain("DEBUG: Iteration %lu, adjustedgaussianblurradiusx = %d, adjustedgaussianblurradiusy = %d, "
                      "KW2newgaussianblurradius = %d\n",
                      (unsigned long)i, 2, 2, 2);
      }
      if (statesmoothing == 1 && ramping) adjust_KW2statesmoothingfactor(c);
    }
    if (upperboundtype == 1) {
      if (persistentupperbound == 1) {
        mx = std::min(1.0, mx * persistentupperboundadjustmentscale * kw2state->KW2Uboundmovex / moves.maximumx);
        my = std::min(1.0, my * persistentupperboundadjustmentscale * kw2state->KW2Uboundmovey / moves.maximumy);
        if (!std::isfinite(mx)) mx = 1.0;
        if (!std::isfinite(my)) my = 1.0;
        if (mt) print_plain("DEBUG: Iteration %lu, UBmultipliers: (%.3f, %.3f)\n", (unsigned long)i, mx, my);
      } else {
        mx = my = 1.0;
      }
    }
  }
  // A multi-level step hands its scope on to the next level, which goes on spreading it.
  if (!exited && measured && !mlstep(v)) warn_spreading_iteration_limit(maps, gradient, f, iterations, terminator, step);
  // Final rows: the values last measured; zeros when nothing was measured.
  if (!measured) m = measurement{};
  moves = measured ? compute_average_min_max_dxdy_movement(dx, dy) : movement_statistics{};
  write_rows(files, i, m, nullptr);
  clear_density_demand_supply(maps);
  return 1;
}

int KW2_optimise_placement_MT(int solver, int gradient, uint64_t iterations, int, int qc, int mc, int terminator,
                              uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_lean_loop_hooked(flat_spreading_hooks(), core_spreading_frame(step), variant::packets, solver, gradient, iterations, qc, mc, terminator,
                              step);
}

int KW2_optimise_placement_OpenMP_MT(int solver, int gradient, uint64_t iterations, int, int qc, int mc,
                                     int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_lean_loop_hooked(flat_spreading_hooks(), core_spreading_frame(step), variant::openmp, solver, gradient, iterations, qc, mc, terminator,
                              step);
}

int KW2_optimise_placement_timing_weights(int solver, int gradient, uint64_t iterations, int, int qc, int mc,
                                          int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_lean_loop_hooked(flat_spreading_hooks(), core_spreading_frame(step), variant::timed, solver, gradient, iterations, qc, mc, terminator,
                              step);
}

int KW2_optimise_placement_timing_weights_MT(int solver, int gradient, uint64_t iterations, int, int qc, int mc,
                                             int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_lean_loop_hooked(flat_spreading_hooks(), core_spreading_frame(step), variant::timed_packets, solver, gradient, iterations, qc, mc, terminator,
                              step);
}

int KW2_sized_matrix_optimise_placement(int solver, int gradient, uint64_t iterations, int, int qc, int mc,
                                        int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step) {
  return KW2_lean_loop_hooked(flat_spreading_hooks(), core_spreading_frame(step), variant::sized, solver, gradient, iterations, qc, mc, terminator,
                              step);
}
