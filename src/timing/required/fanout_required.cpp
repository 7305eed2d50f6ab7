#include "timing/required/fanout_required.h"

#include <algorithm>

#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/propagation/launch_edges.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/required/required_common.h"

using namespace required;

namespace {

const char* marker(double a, double b) {
  if (a == b) return "(-)";
  if (a < b) return "(<)";
  if (a > b) return "(>)";
  return "";
}

void fold(TimingTable& table, hashref D, int mode, int step, bool verbose) {
  const bool longest = table.longest();
  const double none = table.none();
  const gatepinflatconns_record* fanout = nullptr;
  const bool lumped = placementstate[step] > 1 && RCmode == RCMODE_LUMPED;
  get_gatepin_successors(D.bucket, D.slot, fanout, step);
  const DesignStep& d = design[step];
  double W0 = 0.0;
  if (lumped) {
    const double hpwl = get_total_net_BB_HPWL(D, fanout, step);
    if (library.liblayerhash.built() && lowestmetalh != 0)
      W0 = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, hpwl);
  }
  double best[2] = {none, none};
  gatepinref successor[2];
  double worst[2] = {DBL_MAX, DBL_MAX};
  double worstarrival[2] = {0.0, 0.0};
  bool constrained = false;
  const bool pairs = clock_pairs();
  const delaygatepinhash_record& dr = table[D];
  gatepinclockdomainhash_record* drec = nullptr;
  std::vector<char> reset;
  double lastLE = 0.0;
  const size_t n = fanout ? fanout->gatepins.size() : 0;
  for (size_t e = 0; e < n; ++e) {
    const hashref F = flatconns_gatepin(*fanout, e, step);
    if (F.none()) {
      const int libpin = fanout->libpins[e];
      print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                  component_pin_name(fanout->gatepins[e], libpin, step).c_str());
      continue;
    }
    const delaygatepinhash_record& f = table[F];
    if (f.constraint_flag > 0) constrained = true;
    double W[2] = {W0, W0};
    if (RCmode == RCMODE_PIMODEL) {
      W[RISE] = f.rise_arrival - dr.rise_arrival;
      W[FALL] = f.fall_arrival - dr.fall_arrival;
    } else if (RCmode == RCMODE_DETAILED) {
      W[RISE] = W[FALL] = 0.0;
    }
    if (verbose) {
      printf("DEBUG: Output to Input Gatepin: %s <- %s:\n", d.gatepins.name(D).c_str(), d.gatepins.name(F).c_str());
      printf("DEBUG: current rise RAT: %.19lf, rise RAT from %s: %.19lf %s\n", dr.rise_RAT,
             d.gatepins.name(F).c_str(), f.rise_RAT - W0, marker(dr.rise_RAT, f.rise_RAT - W0));
      printf("DEBUG: current fall RAT: %.19lf, fall RAT from %s: %.19lf %s\n", dr.fall_RAT,
             d.gatepins.name(F).c_str(), f.fall_RAT - W0, marker(dr.fall_RAT, f.fall_RAT - W0));
    }
    if (!pairs) {
      for (const int t : {RISE, FALL}) {
        const double c = RAT(f, t) - W[t];
        if (tighter(longest, c, best[t])) {
          best[t] = c;
          successor[t] = F;
        }
      }
      continue;
    }
    const gatepinclockdomainhash_record* frec = get_gatepin_clockdomains(F);
    if (!frec || frec->launchcount() == 0) continue;
    if (!drec) {
      // A driver reached by clocked data has a record; one made here only holds captures.
      insert_clock_domain_to_gatepin(D, frec->launchclocks[0], step);
      drec = get_gatepin_clockdomains(D);
      if (!drec) continue;
      // An update makes the driver's capture entries again from its fanouts, as a full pass
      // does: an entry none of them holds any longer (an output delay moved to the clock's other
      // edge) would stay with the reference it had.
      if (timingmode == TIMINGMODE_INCREMENTAL) drec->capture(table).clear_capture();
    }
    const clock_capture_side& fcaptures = frec->capture(table);
    clock_capture_side& dcaptures = drec->capture(table);
    for (int k = 0; k < frec->launchcount(); ++k) {
      const int La = frec->launchclocks[size_t(k)];
      // The edge the entry's data at F are launched on (-1: none reach the transition).
      int launchclass[2];
      for (const int t : {RISE, FALL}) launchclass[t] = launch_entry_edge(table, F, *frec, k, t == RISE, step);
      for (int i = 0; i < fcaptures.capturecount(); ++i) {
        const int Ca = fcaptures.captureclocks[size_t(i)];
        const int captureclass = fcaptures.capture_edge(i);
        const double ref[2] = {fcaptures.RATreferencerise[size_t(i)], fcaptures.RATreferencefall[size_t(i)]};
        double cand[2];
        for (const int t : {RISE, FALL}) cand[t] = ref[t] == none ? none : longest ? ref[t] + W[t] : ref[t] - W[t];
        const int j = dcaptures.add_capture(Ca, captureclass, none);
        if (timingmode == TIMINGMODE_INCREMENTAL) {
          if (size_t(j) >= reset.size()) reset.resize(size_t(j) + 1, 0);
          if (!reset[size_t(j)]) {
            reset[size_t(j)] = 1;
            dcaptures.RATreferencerise[size_t(j)] = dcaptures.RATreferencefall[size_t(j)] = none;
          }
        }
        double& rr = dcaptures.RATreferencerise[size_t(j)];
        double& rf = dcaptures.RATreferencefall[size_t(j)];
        tighten_reference(rr, cand[RISE], none);
        tighten_reference(rf, cand[FALL], none);
        double A[2] = {0.0, 0.0}, R[2] = {0.0, 0.0};
        double CE = 0.0, LE = 0.0;
        // F's own required time is that of its one capture entry only when it has no other.
        const bool plain = frec->launchcount() == 1 && fcaptures.capturecount() == 1 && La == Ca &&
                           captureclass == EDGE_RISING &&
                           launchclass[RISE] == EDGE_RISING && launchclass[FALL] == EDGE_RISING;
        if (plain) {
          A[RISE] = f.rise_arrival;
          A[FALL] = f.fall_arrival;
          R[RISE] = f.rise_RAT - W[RISE];
          R[FALL] = f.fall_RAT - W[FALL];
        } else {
          for (const int t : {RISE, FALL}) {
            if (launchclass[t] < 0) continue;
            pair_edges(Ca, captureclass, La, launchclass[t], longest, CE, LE);
            lastLE = LE;
            A[t] = frec->launch_arrival(table, t == RISE, k) + LE;
            R[t] = longest ? CE - cand[t] : CE + cand[t];
          }
        }
        if (verbose) {
          printf("DEBUG: Current Rise RAT Reference (capture clock index = %d): %lf)\n", Ca, rr);
          printf("DEBUG: Current Rise Slack: (%lf - (%lf + %lf) = %lf)\n", R[RISE], A[RISE] - lastLE, lastLE,
                 slack_of(longest, R[RISE], A[RISE]));
          printf("DEBUG: Current Fall RAT Reference (capture clock index = %d): %lf)\n", Ca, rf);
          printf("DEBUG: Current Fall Slack: (%lf - (%lf + %lf) = %lf)\n", R[FALL], A[FALL] - lastLE, lastLE,
                 slack_of(longest, R[FALL], A[FALL]));
        }
        for (const int t : {RISE, FALL}) {
          // A transition the entry holds no reference for (a port whose other transition is
          // required from the other edge) is none of its paths.
          if (!plain && (ref[t] == none || launchclass[t] < 0)) continue;
          const double s = slack_of(longest, R[t], A[t]);
          if (s < worst[t]) {
            worst[t] = s;
            successor[t] = F;
            best[t] = R[t];
            worstarrival[t] = A[t];
          }
        }
      }
    }
  }
  if (verbose) {
    for (const int t : {RISE, FALL})
      printf("DEBUG: upper-bound %s RAT is %.19lf, from %s.\n", t == RISE ? "rise" : "fall", best[t],
             successor[t].none() ? "none" : d.gatepins.name(successor[t]).c_str());
    print_divider_line();
  }
  if (mode == 1) return;
  delaygatepinhash_record& dw = table[D];
  if (!constrained && dw.constraint_flag > 0) dw.constraint_flag = CONSTRAINT_NONE;
  for (const int t : {RISE, FALL}) {
    if (successor[t].none()) continue;
    RAT(dw, t) = best[t];
    next(dw, t) = successor[t];
    if (!pairs) {
      slack(dw, t) = slack_of(longest, RAT(dw, t), arrival(dw, t));
    } else {
      slack(dw, t) = worst[t];
      if (drec) (t == RISE ? drec->worsecdcslackarrivalrise : drec->worsecdcslackarrivalfall) = worstarrival[t];
    }
  }
}

}  // namespace

void update_output_gatepin_worse_RAT_across_fanouts(TimingTable& table, hashref driver, int mode, int step) {
  fold(table, driver, mode, step, false);
}
void update_output_gatepin_worse_RAT_across_fanouts_longest(uint64_t bucket, int slot, int mode, int step) {
  fold(delaylongestgatepinhash, hashref{bucket, slot}, mode, step, false);
}
void update_output_gatepin_worse_RAT_across_fanouts_longest_verbose(uint64_t bucket, int slot, int mode, int step) {
  fold(delaylongestgatepinhash, hashref{bucket, slot}, mode, step, false);
}
void update_output_gatepin_worse_RAT_across_fanouts_shortest(uint64_t bucket, int slot, int mode, int step) {
  fold(delayshortestgatepinhash, hashref{bucket, slot}, mode, step, false);
}
void update_output_gatepin_worse_RAT_across_fanouts_shortest_verbose(uint64_t bucket, int slot, int mode, int step) {
  fold(delayshortestgatepinhash, hashref{bucket, slot}, mode, step, true);
}
