#include "timing/required/input_required.h"

#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/launch_edges.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/required/required_common.h"

using namespace required;

namespace {

// The working values of one annotation, per transition.
struct working {
  double best[2];
  gatepinref successor[2];
  double worst[2] = {DBL_MAX, DBL_MAX};
  double worstarrival[2] = {0.0, 0.0};
  bool worstfound[2] = {false, false};
  explicit working(double none) : best{none, none} {}
};

class InputAnnotation {
 public:
  // record: the input's timing record.
  InputAnnotation(TimingTable& table, hashref input, delaygatepinhash_record& record, int corner, int mode, int step,
                  bool ccs)
      : table_(table), I_(input), in_(record), corner_(corner), mode_(mode), step_(step), ccs_(ccs),
        longest_(table.longest()), w_(table.none()) {}

  int run(double& result) {
    hashref libcell, component;
    bool owned = false;
    const ComponentRec* crec = nullptr;
    const int pin = gatepin_cell_and_component(I_, libcell, component, owned, step_, &crec);
    if (pin >= 0 && walk_outputs(pin, libcell, owned ? &component : nullptr, crec) < 0) return -1;
    write();
    const delaygatepinhash_record& r = in_;
    result = longest_ || ccs_ ? std::min(r.rise_RAT, r.fall_RAT) : std::max(r.rise_RAT, r.fall_RAT);
    return 0;
  }

 private:
  // Steps 1 to 4: the candidates from every constrained output of the cell. owner: the input's
  // component, null when it has none; crec: its record, with the cross references.
  int walk_outputs(int pin, hashref libcell, const hashref* owner, const ComponentRec* crec) {
    const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
    const timinghash_slot* tcell = timing_cell(libcell.bucket, libcell.slot);
    if (!cell || !owner) return 0;
    const hashref component = *owner;
    if (cell->pins.empty()) {
      in_.constraint_flag = CONSTRAINT_NONE;
      return 0;
    }
    const bool sequentialcell = tcell && tcell->celltype == CELLTYPE_SEQUENTIAL;
    bool sequential = false, reached = false;
    for (size_t i = 0; i < cell->pins.size(); ++i) {
      if (sequentialcell) {
        if (in_.constraint_flag == 0) return 0;  // straight to the write, nothing cleared
        sequential = true;
      }
      if (cell->pins[i].direction != LIBPIN_OUTPUT) continue;
      hashref O;
      if (!pin_gatepin(component, crec, int(i), O)) {
        warn_missing_gatepin("Output", component_pin_name(component, int(i), step_), "Floating Output?");
        continue;
      }
      // Timing records never move: o stays O's record through the calls below.
      delaygatepinhash_record& o = table_[O];
      if (o.constant_value != 'x') {
        in_.constraint_flag = CONSTRAINT_NONE;
        break;
      }
      if (mode_ != 0 && placementstate[step_] > 1 && !ccs_) refresh_wire(O);
      if (o.constraint_flag == 0) continue;
      reached = true;
      const timinghash_pin_record* tp = timing_pin(libcell.bucket, libcell.slot, corner_, int(i));
      for (int k = 0; tp && k < tp->containercount(); ++k) {
        const timinghash_arccontainer_record& arc = tp->containers[size_t(k)];
        if (arc.relatedpin != pin) continue;
        if (arc.when) {
          char value = 0;
          if (calculate_when_constant_value(table_, arc.when->c_str(), component, step_, value) < 0) return -1;
          if (value != 0 && value != 'x' && value != '1') continue;
        }
        sense_ = arc_sense_under_constants(table_, arc, component, libcell, int(i), step_);
        if (sense_ == ARC_SENSE_NONE) continue;
        if (clock_pairs())
          pair_rules(O, o, arc, k);
        else
          single_clock_rules(O, o, arc, k);
      }
    }
    if (!sequential && !reached) in_.constraint_flag = CONSTRAINT_NONE;
    return 0;
  }

  // component_pin_gatepin, with the component's record found once for all its pins.
  bool pin_gatepin(hashref component, const ComponentRec* crec, int libpin, hashref& out) const {
    if (globalcrossreferencing != 1) return component_pin_gatepin(component, libpin, out, step_);
    out = crec ? crec->pingatepin(libpin) : hashref{};
    return !out.none() && design[step_].gatepins.valid(out);
  }

  void refresh_wire(hashref O) {
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(O.bucket, O.slot, fanout, step_);
    table_.write_loads(O).net_hpwl = get_total_net_BB_HPWL(O, fanout, step_);
    get_total_output_capacitance(table_, O, fanout, uint8_t(corner_), step_);
  }

  void arc_delay_message(bool pairs) const {
    if (!ccs_)
      print_error("ERROR: Unable to Perform RAT Annotation. Arc Delays are NOT Available!!!\n");
    else if (pairs)
      print_error("ERROR: Unable to Perform CCS RAT Annotation (CDCs). Arc Delays are NOT Available!!!\n");
    else
      print_error("ERROR: Unable to Perform CCS RAT Annotation. Arc Delays are NOT Available!!!\n");
  }

  // The arc's two stored delays (to O's rise, to O's fall); false when O has none for it.
  bool arc_delays(const delaygatepinhash_record& o, int k, double d[2]) const {
    const arcdelays_view a = table_.arcdelays(o);
    if (k < 0 || size_t(k) >= a.size()) return false;
    d[RISE] = a.rise(size_t(k));
    d[FALL] = a.fall(size_t(k));
    return true;
  }

  // Whether output transition u of an arc is reached from input transition t. Either input
  // edge of a non-unate arc reaches either output edge (its stored delay per output edge is the
  // worse of the two), unless the constants on the cell's other inputs left it one sense (sense_).
  bool fed(const timinghash_arccontainer_record& arc, int u, int t) const {
    const int flag = in_.constraint_flag;
    if (arc.timingtype == 1) {
      if (sense_ == TSENSE_POSITIVE) return t == u;
      if (sense_ == TSENSE_NEGATIVE) return t == 1 - u;
      return sense_ == TSENSE_NON_UNATE;
    }
    if (arc.timingtype == 100) return t == RISE && (flag & CONSTRAINT_RISE);
    if (arc.timingtype == 101) return t == FALL && (flag & CONSTRAINT_FALL);
    return false;
  }
  bool feeds(const timinghash_arccontainer_record& arc) const {
    for (const int u : {RISE, FALL})
      for (const int t : {RISE, FALL})
        if (fed(arc, u, t)) return true;
    return false;
  }

  void single_clock_rules(hashref O, const delaygatepinhash_record& o, const timinghash_arccontainer_record& arc, int k) {
    if (!feeds(arc)) return;
    double d[2];
    if (!arc_delays(o, k, d)) {
      arc_delay_message(false);
      return;
    }
    for (const int u : {FALL, RISE}) {
      for (const int t : {RISE, FALL}) {
        if (!fed(arc, u, t)) continue;
        const double c = RAT(o, u) - d[u];
        if (tighter(longest_, c, w_.best[t])) {
          w_.best[t] = c;
          w_.successor[t] = O;
        }
      }
    }
  }

  void pair_rules(hashref O, delaygatepinhash_record& o, const timinghash_arccontainer_record& arc, int k) {
    if (!feeds(arc)) return;
    if (!gatepinclockdomainhash.exists()) return;
    const gatepinclockdomainhash_record* orec = get_gatepin_clockdomains(O);
    gatepinclockdomainhash_record* irec = get_gatepin_clockdomains(I_);
    if (!orec || !irec || irec->launchcount() == 0) return;
    // An update makes the input's capture entries again from its cell's outputs, as a full pass
    // does: an entry none of them holds any longer would stay with the reference it had.
    if (timingmode == TIMINGMODE_INCREMENTAL && !cleared_) {
      cleared_ = true;
      irec->capture(table_).clear_capture();
    }
    const clock_capture_side& ocaptures = orec->capture(table_);
    clock_capture_side& icaptures = irec->capture(table_);
    const delaygatepinhash_record& in = in_;
    const double fresh = table_.none();
    for (int kk = 0; kk < irec->launchcount(); ++kk) {
      const int La = irec->launchclocks[size_t(kk)];
      // The edge the entry's data at the input are launched on (-1: none reach the transition).
      int launchclass[2];
      for (const int t : {RISE, FALL}) launchclass[t] = launch_entry_edge(table_, I_, *irec, kk, t == RISE, step_);
      for (int i = 0; i < ocaptures.capturecount(); ++i) {
        const int Ca = ocaptures.captureclocks[size_t(i)];
        const int captureclass = ocaptures.capture_edge(i);
        const int j = icaptures.add_capture(Ca, captureclass, fresh);
        if (timingmode == TIMINGMODE_INCREMENTAL) {
          if (size_t(j) >= resetentries_.size()) resetentries_.resize(size_t(j) + 1, 0);
          if (!resetentries_[size_t(j)]) {
            resetentries_[size_t(j)] = 1;
            icaptures.RATreferencerise[size_t(j)] = icaptures.RATreferencefall[size_t(j)] = fresh;
          }
        }
        // The capture and launch edge times per transition of the data at the input.
        double CE[2], LE[2];
        for (const int t : {RISE, FALL}) pair_edges(Ca, captureclass, La, launchclass[t], longest_, CE[t], LE[t]);
        double A[2];
        if (irec->launchcount() == 1 && La == Ca) {
          A[RISE] = in.rise_arrival;
          A[FALL] = in.fall_arrival;
        } else {
          A[RISE] = irec->launch_arrival(table_, true, kk);
          A[FALL] = irec->launch_arrival(table_, false, kk);
        }
        const double oref[2] = {ocaptures.RATreferencerise[size_t(i)], ocaptures.RATreferencefall[size_t(i)]};
        // The output's own required time is that of its one capture entry only when it has no
        // other.
        bool plain = orec->launchcount() == 1 && ocaptures.capturecount() == 1 && La == Ca &&
                     captureclass == EDGE_RISING && launchclass[RISE] == EDGE_RISING &&
                     launchclass[FALL] == EDGE_RISING;
        if ((!longest_ || ccs_) && (in.constraint_flag & CONSTRAINT_RISE) && in.rise_arrival == 0.0 &&
            in.fall_arrival == 0.0)
          plain = false;
        double d[2];
        if (!arc_delays(o, k, d)) {
          arc_delay_message(true);
          continue;
        }
        for (const int u : {FALL, RISE}) {
          for (const int t : {RISE, FALL}) {
            if (!fed(arc, u, t)) continue;
            // An output transition the entry holds no reference for (a port whose other
            // transition is required from the other edge) is none of the input's paths.
            if (!plain && oref[u] == fresh) continue;
            const double R = plain ? RAT(o, u) : (longest_ ? CE[t] - oref[u] : CE[t] + oref[u]);
            const double c = R - d[u];
            const double at = A[t] + LE[t];
            const double s = slack_of(longest_, c, at);
            // An entry none of whose data reach the input's transition is none of its paths.
            const bool launched = launchclass[t] >= 0;
            if (launched && s == slack(o, u)) previous(o, u) = I_;
            double& iref = t == RISE ? icaptures.RATreferencerise[size_t(j)] : icaptures.RATreferencefall[size_t(j)];
            tighten_reference(iref, longest_ ? oref[u] + d[u] : oref[u] - d[u], fresh);
            if (launched && s < w_.worst[t]) {
              w_.worst[t] = s;
              w_.successor[t] = O;
              w_.best[t] = c;
              w_.worstarrival[t] = at;
              w_.worstfound[t] = true;
            }
          }
        }
      }
    }
  }

  // Steps 5 and 6: required times of the flagged transitions, then both slacks.
  void write() {
    delaygatepinhash_record& r = in_;
    const bool setprevious = longest_ || ccs_;
    for (const int t : {FALL, RISE}) {
      if (!(r.constraint_flag > 0 && (r.constraint_flag & bit(t)))) continue;
      if (mode_ == 1 && next(r, t) == w_.successor[t]) {
        RAT(r, t) = w_.best[t];
        continue;
      }
      if (mode_ != 0 && mode_ != 1) continue;
      if (tighter(longest_, w_.best[t], RAT(r, t))) {
        RAT(r, t) = w_.best[t];
        next(r, t) = w_.successor[t];
        if (w_.worstfound[t] && setprevious && !w_.successor[t].none()) previous(table_[w_.successor[t]], t) = I_;
      }
    }
    delaygatepinhash_record& rr = in_;
    gatepinclockdomainhash_record* irec = clock_pairs() ? get_gatepin_clockdomains(I_) : nullptr;
    for (const int t : {FALL, RISE}) {
      if (w_.worstfound[t]) {
        if (irec) (t == RISE ? irec->worsecdcslackarrivalrise : irec->worsecdcslackarrivalfall) = w_.worstarrival[t];
        slack(rr, t) = w_.worst[t];
        if (!longest_ && !ccs_) RAT(rr, t) = w_.worstarrival[t] - w_.worst[t];
      } else if (irec) {
        const double at = t == RISE ? irec->worsecdcslackarrivalrise : irec->worsecdcslackarrivalfall;
        slack(rr, t) = slack_of(longest_, RAT(rr, t), at);
      } else {
        // An end point both clock edges reach keeps the slack of its check.
        double required = 0.0, at = 0.0;
        const bool checked = edge_check(table_, I_, t == RISE, required, at);
        slack(rr, t) = checked ? slack_of(longest_, required, at) : slack_of(longest_, RAT(rr, t), arrival(rr, t));
      }
    }
  }

  TimingTable& table_;
  const hashref I_;
  delaygatepinhash_record& in_;  // I's record
  const int corner_, mode_, step_;
  const bool ccs_, longest_;
  working w_;
  int sense_ = TSENSE_NONE;  // of the arc being read, under the case-analysis constants
  std::vector<char> resetentries_;
  bool cleared_ = false;
};

double annotate_or_none(TimingTable& table, hashref g, int corner, int mode, int step, bool ccs) {
  double result = 0.0;
  if (annotate_input_required_times(table, g, corner, mode, step, ccs, result) < 0) return -DBL_MAX;
  return result;
}

}  // namespace

int annotate_input_required_times(TimingTable& table, hashref input, int corner, int mode, int step, bool ccs,
                                  double& result) {
  return InputAnnotation(table, input, table[input], corner, mode, step, ccs).run(result);
}

int annotate_input_required_times(TimingTable& table, hashref input, delaygatepinhash_record& record, int corner,
                                  int mode, int step, bool ccs, double& result) {
  return InputAnnotation(table, input, record, corner, mode, step, ccs).run(result);
}

double timing_annotate_input_RAT_longest(uint64_t bucket, int slot, int corner, int mode, int step) {
  return annotate_or_none(delaylongestgatepinhash, hashref{bucket, slot}, corner, mode, step, false);
}
double timing_annotate_input_RAT_shortest(uint64_t bucket, int slot, int corner, int mode, int step) {
  return annotate_or_none(delayshortestgatepinhash, hashref{bucket, slot}, corner, mode, step, false);
}
double timing_annotate_input_RAT_CCS(TimingTable* table, uint64_t bucket, int slot, int corner, int mode, int step) {
  if (table != &delaylongestgatepinhash && table != &delayshortestgatepinhash) {
    print_error("ERROR: Invalid delaygatepinhash Pointer Specified!\n");
    return 0.0;
  }
  return annotate_or_none(*table, hashref{bucket, slot}, corner, mode, step, true);
}
