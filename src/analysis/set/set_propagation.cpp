#include "analysis/set/set_propagation.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <queue>
#include <tuple>
#include <unordered_set>

#include "analysis/set/set_cubes.h"
#include "analysis/set/set_metrics.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timestamps.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/ccs_delay.h"
#include "timing/delay/ccs_vectors.h"
#include "timing/delay/nldm_delay.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/levels.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"

uint64_t electricallymaskedpulsesnum = 0;

namespace {

const char* name_of(hashref g, int step) {
  const auto& t = design[step].gatepins;
  return t.valid(g) ? t.name(g).c_str() : "";
}

setscenarios_timingpoint_record* point_of(hashref g, timingpoint_list& points, const SetGatepinTable* info) {
  const long k = get_SETgatepinhash_gatepin_timing_point_index(g, info, currentSETscenarioindex);
  return k >= 0 && size_t(k) < points.size() ? &points[size_t(k)] : nullptr;
}

bool covers(const SetGatepinTable* info, hashref g) {
  return info && info->exists() && g.slot >= 0 && g.slot < info->depth(g.bucket);
}

bool is_component_output(hashref g, int step) {
  const auto& t = design[step].gatepins;
  return t.valid(g) && (t[g].kind & (GATEPIN_OUTPUT | GATEPIN_COMPONENT)) == (GATEPIN_OUTPUT | GATEPIN_COMPONENT);
}

const libcell_record* libcell_of(hashref component, int step, hashref& libcell) {
  const auto& comps = design[step].components;
  if (!comps.valid(component)) return nullptr;
  libcell = comps[component].libcell;
  return libcell.bucket != 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
}

bool sequential_cell(hashref libcell) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL;
}

// The output pins of a component's cell, in library pin order; missing ones warned and skipped.
template <class F>
void for_each_cell_output(hashref component, int step, F&& f) {
  hashref libcell;
  const libcell_record* cell = libcell_of(component, step, libcell);
  if (!cell) return;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
    hashref out;
    if (get_gatepin_from_component_pin(component, int(p), out, step) != 1 || out.none()) {
      print_warning("WARNING: Cannot Find Output Gatepin %s/%s, Floating Output?\n",
                    design[step].components.name(component).c_str(), cell->pins[p].name.c_str());
      continue;
    }
    f(out);
  }
}

// The level-ordered worklist of one walk: ascending level, and within a level the order of
// insertion. Only what the walk reaches is touched.
class level_queue {
 public:
  void push(hashref g) {
    if (!queued_.insert(g).second) return;
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    heap_.push(entry{e ? e->level : 0u, sequence_++, g});
  }
  bool empty() const { return heap_.empty(); }
  hashref pop() {
    const hashref g = heap_.top().g;
    heap_.pop();
    queued_.erase(g);
    return g;
  }

 private:
  struct entry {
    uint32_t level;
    uint64_t sequence;
    hashref g;
    bool operator>(const entry& o) const { return std::tie(level, sequence) > std::tie(o.level, o.sequence); }
  };
  std::priority_queue<entry, std::vector<entry>, std::greater<entry>> heap_;
  std::unordered_set<hashref, hashref_hash> queued_;
  uint64_t sequence_ = 0;
};

// Queues a seed: an input pin queues its cell's outputs, anything else itself.
void queue_seed(level_queue& q, hashref g, int step) {
  const auto& t = design[step].gatepins;
  if (t.valid(g) && (t[g].kind & GATEPIN_COMPONENT) && !(t[g].kind & GATEPIN_OUTPUT)) {
    hashref component;
    if (get_component_from_gatepin(g, component, step) == 1)
      for_each_cell_output(component, step, [&](hashref out) { q.push(out); });
    return;
  }
  q.push(g);
}

// The levelised walk from the queued outputs. False when it stopped early.
bool walk_levels(level_queue& q, int corner, timingpoint_list& points, SetGatepinTable* info, int step) {
  if (!llgatepinhash || !delaylongestgatepinhash.exists()) return false;
  const TimingTable& table = delaylongestgatepinhash;
  while (!q.empty()) {
    const hashref g = q.pop();
    if (!is_component_output(g, step)) {
      print_warning("WARNING: Gatepin %s is not a cell output gatepin, aborting SET propagation!\n", name_of(g, step));
      return false;
    }
    if (!table.in_range(g) || table[g].constraint_flag < 0) continue;
    allocate_gatepin_timingpoint(g, points, info, step);
    if (setpropagationmode == 0)
      timing_annotate_SET_output_gatepin(g, corner, points, info, step);
    else
      timing_annotate_SET_probabilistic_timestamp_sensitisation_output_gatepin(g, corner, points, info, step);
    compute_gatepin_sensitivity_metrics(g, step);
    setscenarios_timingpoint_record* point = point_of(g, points, info);
    if (!point || point->cases.empty()) {
      clear_gatepin_timingpoint(g, points, info);
      continue;
    }
    const gatepinflatconns_record* succ = nullptr;
    get_gatepin_successors(g.bucket, g.slot, succ, step);
    for (size_t k = 0; succ && k < succ->gatepins.size(); ++k) {
      const hashref receiver = flatconns_gatepin(*succ, k, step);
      const bool port = succ->libpins[k] < 0;
      if (receiver.none()) {
        print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                    design[step].components.valid(succ->gatepins[k])
                        ? design[step].components.name(succ->gatepins[k]).c_str()
                        : "");
        return false;
      }
      allocate_gatepin_timingpoint(receiver, points, info, step);
      timing_annotate_SET_successor_input_gatepin(g, receiver, points, info, step);
      setscenarios_timingpoint_record* rp = point_of(receiver, points, info);
      hashref libcell;
      const hashref component = succ->gatepins[k];
      const bool endpoint = port || (libcell_of(component, step, libcell) && sequential_cell(libcell));
      // The endpoint mark comes first: the masking window of a flip-flop input needs it.
      if (endpoint && rp && !rp->cases.empty() && covers(info, receiver)) (*info)[receiver].endpoint = 1;
      compute_gatepin_sensitivity_metrics(receiver, step);
      if (!rp || rp->cases.empty()) {
        clear_gatepin_timingpoint(receiver, points, info);
        continue;
      }
      if (endpoint) continue;
      for_each_cell_output(component, step, [&](hashref out) { q.push(out); });
    }
  }
  return true;
}

void store_pulse(setscenarios_timingpoint_record& point, int direction, double ra, double fa, double rs, double fs,
                 double probability, double rd, double fd) {
  const int c = allocate_timingpoint_pulse_info(&point);
  insert_timingpoint_pulse_info(&point.cases[size_t(c)], direction, ra, fa, rs, fs, probability, rd, fd);
  if (setanalysismode == 1 && !point.caseprobabilities.empty()) point.caseprobabilities[size_t(c)] = probability;
}

}  // namespace

bool SET_propagation_mode_available() {
  if (setpropagationmode >= 0 && setpropagationmode <= 2) return true;
  print_error("ERROR: Unknown/Undefined Timestamp-based STA-mode\n");
  return false;
}

bool SET_arc_delay_and_slew(hashref output, hashref libcell, int outpin, int corner, int group, double inslew,
                            int edge, double load, int step, double& delay, double& slew) {
  if (timingmodel != TIMINGMODEL_CCS) {
    double rd = 0, fd = 0, rs = 0, fs = 0;
    get_NLDM_delay_and_slew_lumped(libcell.bucket, libcell.slot, outpin, uint8_t(corner), group, inslew, load, edge,
                                   rd, fd, rs, fs);
    delay = edge == 1 ? rd : fd;
    slew = edge == 1 ? rs : fs;
    return true;
  }
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(libcell.bucket, libcell.slot, corner, outpin, group, edge);
  if (!set || set->vectors.empty()) return false;
  TimingTable& table = delaylongestgatepinhash;
  double d = 0, s = 0;
  if (spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, output, step)) {
    std::vector<double> times(CCSTHRESHOLDNUM, 0.0), volts(CCSTHRESHOLDNUM, 0.0);
    get_CCS_FWPtimepoints_ceff(table, output, libcell, corner, inslew, 0, 0, 0, outpin, group, edge, net, times.data(),
                               volts.data(), CCSTHRESHOLDNUM, d, s, step);
  } else if (RCmode == RCMODE_LUMPED) {
    get_CCS_delay(table, output, libcell, corner, inslew, outpin, group, edge, d, s, step);
  } else if (RCmode == RCMODE_PIMODEL) {
    pi_model pi;
    const double hpwl = table.in_range(output) ? table.loads(output).net_hpwl : 0.0;
    if (lowestmetalh != 0 && hpwl > 0) pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, hpwl);
    std::vector<double> times(CCSTHRESHOLDNUM, 0.0), volts(CCSTHRESHOLDNUM, 0.0);
    get_CCS_FWPtimepoints_ceff(table, output, libcell, corner, inslew, pi.cnear, pi.r, pi.cfar, outpin, group, edge,
                               nullptr, times.data(), volts.data(), CCSTHRESHOLDNUM, d, s, step);
  } else {
    return false;
  }
  delay = d, slew = s;
  return true;
}

// ---- cell outputs ----------------------------------------------------------------------------------

void timing_annotate_SET_output_gatepin(hashref output, int corner, timingpoint_list& points, SetGatepinTable* info,
                                        int step) {
  TimingTable& table = delaylongestgatepinhash;
  if (!table.exists() || !table.in_range(output)) return;
  const delaygatepinhash_record& P = table[output];
  if (P.constraint_flag == CONSTRAINT_ASYNC_GENERATED_CLOCK) return;
  double riseload = table.loads(output).rise_load, fallload = table.loads(output).fall_load;
  if (riseload == 0.0 && fallload == 0.0) riseload = fallload = table.loads(output).total_load;
  hashref libcell, component;
  const int outpin = get_gatepin_libindices(output, libcell, step);
  if (outpin < 0 || get_component_from_gatepin(output, component, step) != 1) return;
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  const timinghash_pin_record* pinrec = timing_pin(libcell.bucket, libcell.slot, corner, outpin);
  if (!cell || !pinrec || pinrec->containers.empty()) return;
  if (ICVactive == 1) {
    print_error("ERROR: ICV is NOT supported during the SET annotation!");
    return;
  }
  setscenarios_timingpoint_record* out = point_of(output, points, info);
  if (!out) return;
  const componentderatehash_record derate = get_gatepin_derates(componentderatehashlongest, output, step);

  // The sense of the output: one shared by all its arcs, else non-unate.
  int common = pinrec->containers[0].timingsense;
  for (const auto& c : pinrec->containers)
    if (c.timingsense != common) common = TSENSE_NON_UNATE;

  double earlyrise = DBL_MAX, earlyfall = DBL_MAX, laterise = 0.0, latefall = 0.0;
  double earlyrised = 0, earlyfalld = 0, laterised = 0, latefalld = 0;
  double minrs = DBL_MAX, maxrs = 0.0, minfs = DBL_MAX, maxfs = 0.0;
  bool positive = false, negative = false;
  int matched = 0;
  std::vector<set_probability_input> carriers;

  for (size_t ip = 0; ip < cell->pins.size(); ++ip) {
    if (cell->pins[ip].direction != LIBPIN_INPUT) continue;
    hashref qg;
    if (get_gatepin_from_component_pin(component, int(ip), qg, step) != 1 || qg.none() || !table.in_range(qg)) continue;
    const delaygatepinhash_record& Q = table[qg];
    if (Q.previous_rise_gatepin.none() || Q.constant_value != 'x') continue;
    const setscenarios_timingpoint_record* in = point_of(qg, points, info);
    if (!in) continue;
    set_probability_input carrier{qg, int(ip), 0};
    for (const setscenarios_pulse_record& pc : in->cases)
      for (int e = 0; e < pc.risecount() && size_t(e) < pc.fallarrivals.size(); ++e) {
        const double Ar = pc.risearrivals[size_t(e)], Af = pc.fallarrivals[size_t(e)];
        const double Sr = pc.riseslews[size_t(e)], Sf = pc.fallslews[size_t(e)];
        const int D = pc.directions[size_t(e)];
        for (size_t k = 0; k < pinrec->containers.size(); ++k) {
          const timinghash_arccontainer_record& c = pinrec->containers[k];
          if (c.when) {
            char value = 'x';
            if (calculate_when_constant_value(table, c.when->c_str(), component, step, value) < 0) return;
            if (value != 'x' && value != '1' && value != 0) continue;
          }
          if (c.relatedpin != int(ip)) continue;
          carrier.sense = carrier.sense == 0 || carrier.sense == c.timingsense ? c.timingsense : TSENSE_NON_UNATE;
          matched = matched == 0 || matched == c.timingsense ? c.timingsense : TSENSE_NON_UNATE;
          double sir = Sr, sif = Sf;
          const arc_selection sel = select_arc(c, Sr, Sf, std::max(Sr, Sf), sir, sif);
          if (sel.skip) {
            if (Q.constraint_flag > 0)
              print_warning("WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. "
                            "Slew values will be Ignored!\n",
                            name_of(qg, step));
            continue;
          }
          double dr = 0, df = 0, sr = 0, sf = 0;
          SET_arc_delay_and_slew(output, libcell, outpin, corner, int(k), sir, 1, riseload, step, dr, sr);
          SET_arc_delay_and_slew(output, libcell, outpin, corner, int(k), sif, 0, fallload, step, df, sf);
          minrs = std::min(minrs, sr), maxrs = std::max(maxrs, sr);
          minfs = std::min(minfs, sf), maxfs = std::max(maxfs, sf);
          dr *= derate.risedelay, df *= derate.falldelay;
          const double R = (sel.x ? Af : Ar) + dr, F = (sel.y ? Ar : Af) + df;
          auto positive_edges = [&] {
            if (F > latefall) latefall = F, latefalld = df;
            if (R < earlyrise) earlyrise = R, earlyrised = dr;
          };
          auto negative_edges = [&] {
            if (F < earlyfall) earlyfall = F, earlyfalld = df;
            if (R > laterise) laterise = R, laterised = dr;
          };
          if (common == TSENSE_POSITIVE || common == TSENSE_NEGATIVE) {
            const bool pos = (common == TSENSE_POSITIVE) == (D == 1);
            if (pos) {
              positive_edges();
              positive = true;
            } else {
              negative_edges();
              negative = true;
            }
          } else if (common == TSENSE_NON_UNATE) {
            positive_edges();
            negative_edges();
            if (matched == TSENSE_NON_UNATE) {
              positive = negative = true;
            } else if ((matched == TSENSE_POSITIVE) == (D == 1)) {
              positive = true;
            } else {
              negative = true;
            }
          }
        }
      }
    carriers.push_back(carrier);
  }
  if (!positive && !negative) return;

  const double Emin = setpulseminimumelectricalthreshold;
  const double Pmin = setprobabilitypulseminimumlogicalthreshold;
  std::vector<double> prob;
  int which = -1;
  bool probabilities = false;
  auto probability_of = [&](bool pos) {
    if (setanalysismode != 1) return -1.0;
    if (!probabilities) {
      prob = compute_output_gatepin_SET_probability(output, carriers, points, info, corner, step, which);
      probabilities = true;
    }
    if (which == 2) return prob.size() > 1 ? prob[pos ? 0 : 1] : 0.0;
    if ((which == 1 && pos) || (which == 0 && !pos)) return prob.empty() ? 0.0 : prob[0];
    return 0.0;
  };
  bool passed = false;
  auto form = [&](bool pos) {
    const double W = pos ? latefall - earlyrise : laterise - earlyfall;
    const double diff = pos ? latefall - latefalld - earlyrise : laterise - laterised - earlyfall;
    if (Emin >= W) {
      ++electricallymaskedpulsesnum;
      return;
    }
    if (diffelectricalmaskingenable == 1 && diff <= 0.0) {
      print_warning("WARNING: Pulse is electrical masked due to pulse difference %lf at gatepin %s\n", diff,
                    name_of(output, step));
      ++electricallymaskedpulsesnum;
      return;
    }
    passed = true;
    const double p = probability_of(pos);
    if (setanalysismode == 1 && Pmin >= p) return;
    out = point_of(output, points, info);
    if (pos)
      store_pulse(*out, 1, earlyrise, latefall, minrs, maxfs, p, earlyrised, latefalld);
    else
      store_pulse(*out, 0, laterise, earlyfall, maxrs, minfs, p, laterised, earlyfalld);
  };
  if (positive) form(true);
  if (negative) form(false);
  if (setanalysismode == 1 && passed) compute_timingpoint_event_SET_probability(*point_of(output, points, info));
}

// ---- output probability ---------------------------------------------------------------------------

std::vector<double> compute_output_gatepin_SET_probability(hashref output, const std::vector<set_probability_input>& inputs,
                                                           const timingpoint_list& points, const SetGatepinTable* info,
                                                           int corner, int step, int& which) {
  which = -1;
  std::vector<double> prob;
  hashref component, libcell;
  if (get_component_from_gatepin(output, component, step) != 1) return prob;
  const int outpin = get_gatepin_libindices(output, libcell, step);
  const libcell_record* cell = outpin >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
  if (!cell) return prob;
  std::vector<int> literalpins;
  for (size_t p = 0; p < cell->pins.size(); ++p)
    if (cell->pins[p].direction == LIBPIN_INPUT) literalpins.push_back(int(p));
  // The most probable pulse of each output polarity: (probability, input, direction).
  struct best {
    double p = 0.0;
    int input = -1, direction = 0;
  } bp, bn;
  std::vector<int> steady(inputs.size(), 0);
  for (size_t i = 0; i < inputs.size(); ++i) {
    const long k = get_SETgatepinhash_gatepin_timing_point_index(inputs[i].gatepin, info, currentSETscenarioindex);
    if (k < 0 || size_t(k) >= points.size()) {
      print_warning("WARNING: No SET pulse reached input gatepin %s. Skip current gatepin\n",
                    name_of(inputs[i].gatepin, step));
      continue;
    }
    const setscenarios_timingpoint_record& tp = points[size_t(k)];
    for (size_t j = 0; j < tp.cases.size(); ++j) {
      if (tp.cases[j].directions.empty()) continue;
      const int d = tp.cases[j].directions[0];
      const double p = j < tp.caseprobabilities.size() ? tp.caseprobabilities[j] : 0.0;
      steady[i] = d;
      const int sense = inputs[i].sense;
      const bool forpos = sense == TSENSE_POSITIVE ? d == 1 : sense == TSENSE_NEGATIVE ? d == 0 : true;
      const bool forneg = sense == TSENSE_POSITIVE ? d == 0 : sense == TSENSE_NEGATIVE ? d == 1 : true;
      if (forpos && p - bp.p > 0.0) bp = best{p, int(i), d};
      if (forneg && p - bn.p > 0.0) bn = best{p, int(i), d};
    }
  }
  auto weigh = [&](const best& b, int mode, bool pos) {
    std::vector<input_SET> list;
    for (size_t i = 0; i < inputs.size(); ++i)
      list.push_back(input_SET{inputs[i].libpin, int(i) == b.input ? 1 : 0, int(i) == b.input ? b.direction : steady[i]});
    std::sort(list.begin(), list.end(), [](const input_SET& a, const input_SET& c) { return a.libpin < c.libpin; });
    pce_matrix P, N;
    if (extract_cubes_propagating_input_SETs_to_output(output, mode, list, P, N, corner, step) != 0) return 0.0;
    const pce_matrix& cover = pos ? P : N;
    const double v = weight_cover_probability(cover, b.p, int(literalpins.size()), literalpins, component, step);
    if (!cover.empty()) {
      const char* kind = pos ? "positive" : "negative";
      if (v < 0.0)
        print_warning("WARNING: Negative output SET probability for gatepin %s (%s SET pulse)\n", name_of(output, step),
                      kind);
      else if (v > 1.0)
        print_warning("WARNING: Output SET Probability for gatepin %s is greater than 1 (%s SET pulse)\n",
                      name_of(output, step), kind);
    }
    return v;
  };
  if (bp.input >= 0 && bn.input >= 0) {
    which = 2;
    prob = {weigh(bp, CUBES_BOTH, true), weigh(bn, CUBES_BOTH, false)};
  } else if (bp.input >= 0) {
    which = 1;
    prob = {weigh(bp, CUBES_POSITIVE, true)};
  } else if (bn.input >= 0) {
    which = 0;
    prob = {weigh(bn, CUBES_NEGATIVE, false)};
  }
  return prob;
}

// ---- wires ---------------------------------------------------------------------------------------------

void timing_annotate_SET_successor_input_gatepin(hashref driver, hashref receiver, timingpoint_list& points,
                                                 SetGatepinTable* info, int) {
  const TimingTable& table = delaylongestgatepinhash;
  setscenarios_timingpoint_record* from = point_of(driver, points, info);
  if (!from || !point_of(receiver, points, info)) return;
  // Every interconnect model gives the wire the delay the timing analysis found for it (the
  // receiver's stored wire delay) and the slew the wire added there.
  double wr = 0, wf = 0, dsr = 0, dsf = 0;
  if (table.exists() && table.in_range(receiver) && table.in_range(driver)) {
    const delaygatepinhash_record& Q = table[receiver];
    const delaygatepinhash_record& P = table[driver];
    if (const arcdelays_view w = table.arcdelays(Q)) wr = w.rise(0), wf = w.fall(0);
    dsr = std::max(0.0, Q.rise_transition - P.rise_transition);
    dsf = std::max(0.0, Q.fall_transition - P.fall_transition);
  }
  const double Emin = setpulseminimumelectricalthreshold;
  const size_t cases = from->cases.size();
  for (size_t i = 0; i < cases; ++i) {
    bool opened = false;
    for (int e = 0; e < from->cases[i].risecount(); ++e) {
      const setscenarios_pulse_record& c = from->cases[i];
      if (size_t(e) >= c.fallarrivals.size()) break;
      const int D = c.directions[size_t(e)];
      const double ra = c.risearrivals[size_t(e)] + wr, fa = c.fallarrivals[size_t(e)] + wf;
      const double width = D == 1 ? fa - ra : ra - fa;
      if (Emin >= width) continue;
      const double p = setanalysismode == 1 && size_t(e) < c.probabilities.size() ? c.probabilities[size_t(e)] : -1.0;
      setscenarios_timingpoint_record* to = point_of(receiver, points, info);
      if (setpropagationmode == 0 || !opened) {
        allocate_timingpoint_pulse_info(to);
        opened = true;
      }
      insert_timingpoint_pulse_info(&to->cases.back(), D, ra, fa, c.riseslews[size_t(e)] + dsr,
                                    c.fallslews[size_t(e)] + dsf, p, wr, wf);
      if (setanalysismode == 1 && i < from->caseprobabilities.size())
        to->caseprobabilities.back() = from->caseprobabilities[i];
    }
  }
}

// ---- propagation entries ----------------------------------------------------------------------------

long propagate_SET_glitch_from_gatepins(int scenario, const std::vector<set_seed>& seeds, double probability,
                                        int corner, timingpoint_list& points, int step) {
  double seedp = probability;
  if (scenario == -1) {
    init_settimingpointsgatepinslookup(step);
  } else {
    seedp = setanalysismode == 1 ? calculate_initial_SET_scenario_probability(scenario, step) : -1.0;
    currentSETscenarioindex = scenario;
    if (!setanalysisinfo) init_setanalysisinfo(step);
  }
  SetGatepinTable* info = scenario == -1 ? nullptr : setanalysisinfo.get();
  begin_SET_metrics_run();
  level_queue q;
  for (const set_seed& s : seeds) {
    queue_seed(q, s.gatepin, step);
    allocate_gatepin_timingpoint(s.gatepin, points, info, step);
    setscenarios_timingpoint_record& tp = points.back();
    const int c = allocate_timingpoint_pulse_info(&tp);
    if (setanalysismode == 1) tp.caseprobabilities[size_t(c)] = seedp;
    for (const set_seed_pulse& p : s.pulses)
      insert_timingpoint_pulse_info(&tp.cases[size_t(c)], p.fallarrival - p.risearrival >= 0 ? 1 : 0, p.risearrival,
                                    p.fallarrival, p.riseslew, p.fallslew, seedp, 0.0, 0.0);
    compute_gatepin_sensitivity_metrics(s.gatepin, step);
  }
  walk_levels(q, corner, points, info, step);
  if (scenario != -1 && scenario < setscenariossize() && setscenarios[size_t(scenario)]) {
    const setscenarios_record& s = *setscenarios[size_t(scenario)];
    allocate_gatepin_timingpoint(s.driver, points, info, step);
    const double ra = s.risearrival * 1e9, fa = s.fallarrival * 1e9;
    store_pulse(points.back(), fa - ra >= 0 ? 1 : 0, ra, fa, s.riseslew * 1e9, s.fallslew * 1e9, seedp, 0.0, 0.0);
    compute_gatepin_sensitivity_metrics(s.driver, step);
    // Only this scenario's ratios change: the others' reach is what their own runs left.
    std::unordered_set<hashref, hashref_hash> reached;
    for (const setscenarios_timingpoint_record& tp : points) reached.insert(tp.gatepin);
    for (const setscenarios_timingpoint_record& tp : points) update_impact_ratio(tp.gatepin, scenario, reached, step);
  }
  if (!points.empty())
    levelised_lexicographical_sort_timingpoints(step, points, info, currentSETscenarioindex, 0, points.size() - 1);
  return long(points.size());
}

bool propagate_scenario_SET_glitch(int index, int corner, int step) {
  if (!setscenariosexist || setscenarios.empty()) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return false;
  }
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Scenario #%d does NOT exist!\n", index);
    return false;
  }
  setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return false;
  if (setanalysisinfo)
    reset_setanalysisinfo_for_specified_scenario(*setanalysisinfo, index);
  else
    init_setanalysisinfo(step);
  s->timingpoints.clear();
  currentSETscenarioindex = index;
  print_info("INFO: SET Scenario #%d:\n", index);
  setanalysisinfo_record* driver =
      covers(setanalysisinfo.get(), s->driver) ? &(*setanalysisinfo)[s->driver] : nullptr;
  const bool neg = s->profile && s->profile->q < 0;
  if (s->risearrival == 0 && s->fallarrival == 0 && s->riseslew == 0 && s->fallslew == 0) {
    print_info("INFO: No SET Pulse Generated for SET scenario %d! Skip SET Propagation!\n", index);
    if (driver) ++(neg ? driver->totalnegative : driver->totalpositive);
    s->state = SET_NO_PULSE_GENERATED;
    return true;
  }
  if (driver) {
    ++(neg ? driver->totalnegative : driver->totalpositive);
    ++(neg ? driver->successfulnegative : driver->successfulpositive);
  }
  if (s->receivers.empty()) {
    // Nothing to seed: the state stays what generation left.
    print_error("ERROR: No SET generation info have been stored for scenario %d! Generate SET glitch first and try "
                "again!\n",
                index);
    return false;
  }
  std::vector<set_seed> seeds;
  for (const set_receiver_pulse& r : s->receivers) {
    if (r.risearrivals.size() > 1 || r.fallarrivals.size() > 1) {
      print_error("ERROR: More than one rise/fall edge have been stored in the SPICE probe %d! Not supported!\n",
                  r.probe);
      return false;
    }
    if (r.risearrivals.empty() && r.fallarrivals.empty()) {
      print_warning("WARNING: No pulse crossed the threshold at %s; it is not propagated.\n",
                    name_of(r.gatepin, s->step));
      continue;
    }
    if (r.fallarrivals.empty() || r.risearrivals.empty()) {
      const bool rises = !r.risearrivals.empty();
      print_error(rises ? "ERROR: For SPICE edge %d only positive edges are stored. The signal rises to logic-1 but it "
                          "doesn't return back to logic-0.\n Not Supported Behaviour! Please check SET Generation for "
                          "SET Scenario #%d!\n"
                        : "ERROR: For SPICE edge %d only negative edges are stored. The signal drops to logic-0 but it "
                          "doesn't return back to logic-1.\n Not Supported Behaviour! Please check SET Generation for "
                          "SET Scenario #%d!\n",
                  r.probe, index);
      return false;
    }
    set_seed seed;
    seed.gatepin = r.gatepin;
    seed.pulses.push_back(set_seed_pulse{r.risearrivals[0] * 1e9, r.riseslews.empty() ? 0.0 : r.riseslews[0] * 1e9,
                                         r.fallarrivals[0] * 1e9 * setgenerationfallarrivalderate,
                                         r.fallslews.empty() ? 0.0 : r.fallslews[0] * 1e9});
    seeds.push_back(std::move(seed));
  }
  const bool constants = !s->constants.empty();
  if (constants && propagate_SET_scenario_constants(delaylongestgatepinhash, index, corner, step) != 0) return false;
  propagate_SET_glitch_from_gatepins(index, seeds, -1.0, corner, s->timingpoints, step);
  if (constants) restore_delaygatepinhash_values(delaylongestgatepinhash, step);
  s->state = SET_POST_PROPAGATION;
  return true;
}

bool propagate_all_SET_scenarios_glitches(int corner, int step) {
  if (!setscenariosexist || setscenarios.empty()) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return false;
  }
  if (setanalysisinfo)
    reset_setanalysisinfo(*setanalysisinfo, false);
  else
    init_setanalysisinfo(step);
  for (auto& s : setscenarios) s ? s->timingpoints.clear() : void();
  bool ok = true;
  for (int i = 0; i < setscenariossize(); ++i) {
    if (!setscenarios[size_t(i)]) continue;
    currentSETscenarioindex = i;
    if (!propagate_scenario_SET_glitch(i, corner, step)) {
      ok = false;
      continue;
    }
    print_info("SET Propagation for scenario %d completed!\n", i);
  }
  compute_SET_generation_probability_for_all_gatepins_and_scenarios(step);
  return ok;
}

// ---- endpoints and impact ratio ----------------------------------------------------------------------

bool get_gatepin_SET_reachable_endpoints(hashref start, int step) {
  if (!setanalysisinfo) init_setanalysisinfo(step);
  if (!llgatepinhash || !covers(setanalysisinfo.get(), start)) return false;
  const TimingTable& table = delaylongestgatepinhash;
  std::vector<hashref> endpoints;
  std::unordered_set<hashref, hashref_hash> seen;
  level_queue q;
  q.push(start);
  while (!q.empty()) {
    const hashref g = q.pop();
    if (table.exists() && table.in_range(g) && table[g].constraint_flag < 0) continue;
    const gatepinflatconns_record* succ = nullptr;
    get_gatepin_successors(g.bucket, g.slot, succ, step);
    for (size_t k = 0; succ && k < succ->gatepins.size(); ++k) {
      const hashref receiver = flatconns_gatepin(*succ, k, step);
      if (receiver.none()) continue;
      hashref libcell;
      const bool port = succ->libpins[k] < 0;
      if (port || (libcell_of(succ->gatepins[k], step, libcell) && sequential_cell(libcell))) {
        if (seen.insert(receiver).second) endpoints.push_back(receiver);
        continue;
      }
      for_each_cell_output(succ->gatepins[k], step, [&](hashref out) { q.push(out); });
    }
  }
  if (endpoints.empty()) {
    print_plain("BUG: No Reachable Endpoints for Gatepin %s\n", name_of(start, step));
    return false;
  }
  setanalysisinfo_record& r = (*setanalysisinfo)[start];
  r.endpoints = std::move(endpoints);
  r.endpointcount = int(r.endpoints.size());
  return true;
}

namespace {

// The endpoints of g are computed when first asked for; false when it has none.
bool endpoints_ready(hashref g, int step) {
  if (!covers(setanalysisinfo.get(), g)) return false;
  if ((*setanalysisinfo)[g].endpointcount < 0) {
    if (!is_component_output(g, step)) return false;
    if (!get_gatepin_SET_reachable_endpoints(g, step)) return false;
  }
  return (*setanalysisinfo)[g].endpointcount > 0;
}

}  // namespace

void update_impact_ratio(hashref g, int scenario, const std::unordered_set<hashref, hashref_hash>& reached, int step) {
  if (!endpoints_ready(g, step)) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  for (auto it = r.related.rbegin(); it != r.related.rend(); ++it) {
    if (it->scenario != scenario) continue;
    int count = 0;
    for (hashref e : r.endpoints) count += reached.count(e) ? 1 : 0;
    it->IR = double(count) / double(r.endpointcount);
    r.worstIR = std::max(r.worstIR, it->IR);
    return;
  }
}

void compute_gatepin_impact_ratio_per_SET_scenario_and_update_worst_impact_ratio(hashref g, int step) {
  if (!endpoints_ready(g, step)) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  const int E = r.endpointcount;
  if (r.related.empty()) return;
  for (setanalysis_related& rel : r.related) {
    int reached = 0;
    for (hashref e : r.endpoints)
      if (covers(setanalysisinfo.get(), e))
        for (const setanalysis_related& x : (*setanalysisinfo)[e].related)
          if (x.scenario == rel.scenario) {
            ++reached;
            break;
          }
    // A share, not a whole-number quotient that could only say all or nothing.
    rel.IR = double(reached) / double(E);
    r.worstIR = std::max(r.worstIR, rel.IR);
  }
}
