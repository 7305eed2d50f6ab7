#include "analysis/set/set_timestamps.h"

#include <algorithm>
#include <cassert>
#include <cfloat>

#include "analysis/set/set_cubes.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_settings.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/nldm_delay.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

void insert_timinginfo_to_timestamp(std::vector<timestamp_record>& list, const setscenarios_pulse_record& c, int libpin,
                                    int input, int setcase) {
  const size_t R = c.risearrivals.size(), F = c.fallarrivals.size();
  const size_t m = std::min(R, F), M = std::max(R, F);
  auto direction = [&](size_t k) { return k < c.directions.size() ? c.directions[k] : char(R > F ? 1 : 0); };
  auto push = [&](size_t k, bool rising) {
    list.push_back(timestamp_record{rising ? c.risearrivals[k] : c.fallarrivals[k], libpin, input, setcase, int(k),
                                    char(rising ? 1 : 0)});
  };
  for (size_t k = 0; k < m; ++k) {
    const bool risesfirst = direction(k) == 1;
    push(k, risesfirst);
    push(k, !risesfirst);
  }
  // A pulse with one edge only: the edge its case holds, whatever its flag says.
  for (size_t k = m; k < M; ++k) push(k, k < R);
}

void sort_timestamp_arrivals(std::vector<timestamp_record>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const timestamp_record& a, const timestamp_record& b) { return a.time < b.time; });
}

std::vector<std::pair<size_t, size_t>> timestamp_clusters(const std::vector<timestamp_record>& list, double E) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t i = 0; i < list.size();) {
    size_t j = i;
    while (j + 1 < list.size() && list[j + 1].time - list[j].time <= E) ++j;
    out.push_back({i, j});
    i = j + 1;
  }
  return out;
}

std::vector<set_fold_pulse> fold_SET_pulses(const std::vector<set_fold_pulse>& added,
                                            const std::vector<set_fold_pulse>& accumulated, double E) {
  std::vector<set_fold_pulse> all;
  all.reserve(added.size() + accumulated.size());
  size_t i = 0, j = 0;
  while (i < added.size() || j < accumulated.size()) {
    if (j < accumulated.size() && (i >= added.size() || accumulated[j].start.arrival <= added[i].start.arrival))
      all.push_back(accumulated[j++]);
    else
      all.push_back(added[i++]);
  }
  std::vector<set_fold_pulse> out;
  for (const set_fold_pulse& p : all) {
    if (!out.empty() && p.start.arrival - out.back().end.arrival <= E) {
      set_fold_pulse& g = out.back();
      if (p.end.arrival > g.end.arrival) g.end = p.end;
      g.probability = std::max(g.probability, p.probability);
      continue;
    }
    out.push_back(p);
  }
  return out;
}

bool next_SET_case_combination(std::vector<int>& chosen, const std::vector<int>& counts) {
  for (size_t k = chosen.size(); k-- > 0;) {
    if (chosen[k] + 1 < counts[k]) {
      ++chosen[k];
      for (size_t r = k + 1; r < chosen.size(); ++r) chosen[r] = 0;
      return true;
    }
  }
  return false;
}

namespace {

const char* name_of(hashref g, int step) {
  const auto& t = design[step].gatepins;
  return t.valid(g) ? t.name(g).c_str() : "";
}

struct carrier {
  hashref gatepin;
  int libpin = 0;
  const setscenarios_timingpoint_record* point = nullptr;
  int chosen = 0;
  char present = 0;
  int pulse = 0;
};

// The probabilities that the output pulses positive and negative while the present inputs
// pulse and the others rest at the levels of their chosen cases. Vector-based analysis has no
// probabilities: a cube that lets the pulses through makes the answer 1.
void output_probabilities(hashref output, const std::vector<carrier>& inputs, const std::vector<int>& literalpins,
                          hashref component, int corner, int step, double& positive, double& negative) {
  positive = negative = 0.0;
  double b = 1.0;
  std::vector<input_SET> list;
  bool pulsing = false;
  for (const carrier& c : inputs) {
    const setscenarios_pulse_record& pc = c.point->cases[size_t(c.chosen)];
    const int d = pc.directions.empty() ? 1 : pc.directions[0];
    if (c.present) {
      pulsing = true;
      if (setanalysismode == 1)
        b *= size_t(c.pulse) < pc.probabilities.size() ? pc.probabilities[size_t(c.pulse)] : 0.0;
    }
    list.push_back(input_SET{c.libpin, c.present ? 1 : 0, d});
  }
  if (!pulsing) return;
  std::sort(list.begin(), list.end(), [](const input_SET& a, const input_SET& c) { return a.libpin < c.libpin; });
  pce_matrix P, N;
  if (extract_cubes_propagating_input_SETs_to_output(output, CUBES_BOTH, list, P, N, corner, step) != 0) return;
  if (setanalysismode != 1) {
    positive = P.empty() ? 0.0 : 1.0;
    negative = N.empty() ? 0.0 : 1.0;
    return;
  }
  const int n = int(literalpins.size());
  positive = weight_cover_probability(P, b, n, literalpins, component, step);
  negative = weight_cover_probability(N, b, n, literalpins, component, step);
}

struct candidate_edges {
  set_edge_value earlyrise{DBL_MAX, DBL_MAX, 0}, laterise{0, 0, 0}, earlyfall{DBL_MAX, DBL_MAX, 0},
      latefall{0, 0, 0};
};

// Times one input edge through the cell's arcs from that input and offers the output edges.
void time_entry(const timestamp_record& e, const carrier& in, const timinghash_pin_record& pin, hashref output,
                hashref libcell, int outpin, int corner, double riseload, double fallload, bool wantrise, bool wantfall,
                candidate_edges& c, int step) {
  const setscenarios_pulse_record& pc = in.point->cases[size_t(in.chosen)];
  const size_t k = size_t(e.edge);
  double Ar = -1, Sr = -1, Af = -1, Sf = -1;
  if (e.rising && k < pc.risearrivals.size()) {
    Ar = pc.risearrivals[k];
    Sr = k < pc.riseslews.size() ? pc.riseslews[k] : 0.0;
  } else if (!e.rising && k < pc.fallarrivals.size()) {
    Af = pc.fallarrivals[k];
    Sf = k < pc.fallslews.size() ? pc.fallslews[k] : 0.0;
  } else {
    return;
  }
  const TimingTable& t = delaylongestgatepinhash;
  for (size_t a = 0; a < pin.containers.size(); ++a) {
    const timinghash_arccontainer_record& arc = pin.containers[a];
    if (arc.relatedpin != in.libpin || arc.when) continue;
    double sir = Sr, sif = Sf, bir = Ar, bif = Af, baser = 0, basef = 0;
    switch (arc.timingtype) {
      case TIMINGTYPE_COMBINATIONAL:
        if (arc.timingsense == TSENSE_NEGATIVE) {
          sir = Sf, bir = Af, sif = Sr, bif = Ar;
        } else if (arc.timingsense == TSENSE_NON_UNATE) {
          // Either input edge can move the output either way (an XOR2 input while the other
          // input pulses too): both output edges start from this edge's arrival.
          sir = sif = std::max(Sr, Sf);
          bir = bif = std::max(Ar, Af);
        }
        break;
      case TIMINGTYPE_RISING_EDGE:
        sir = sif = Sr, bir = bif = Ar, baser = basef = Ar;
        break;
      case TIMINGTYPE_FALLING_EDGE:
        sir = sif = Sf, bir = bif = Af, baser = basef = Af;
        break;
      case TIMINGTYPE_PRESET:
      case TIMINGTYPE_CLEAR:
        if (t.exists() && t.in_range(in.gatepin) && t[in.gatepin].constraint_flag > 0)
          print_warning("WARNING: Gatepin %s, with Preset/Clear Timing Type Arc attribute, is Timing Constrained. "
                        "Slew values will be Ignored!\n",
                        name_of(in.gatepin, step));
        continue;
      default:
        break;
    }
    double dr = 0, df = 0, sr = 0, sf = 0;
    set_edge_value rise{baser, 0, 0}, fall{basef, 0, 0};
    if (sir > 0) {
      SET_arc_delay_and_slew(output, libcell, outpin, corner, int(a), sir, 1, riseload, step, dr, sr);
      rise = set_edge_value{bir + dr, sr, dr};
    }
    if (sif > 0) {
      SET_arc_delay_and_slew(output, libcell, outpin, corner, int(a), sif, 0, fallload, step, df, sf);
      fall = set_edge_value{bif + df, sf, df};
    }
    if (wantrise && rise.arrival > 0) {
      if (rise.arrival > c.laterise.arrival) c.laterise = rise;
      if (rise.arrival < c.earlyrise.arrival) c.earlyrise = rise;
    }
    if (wantfall && fall.arrival > 0) {
      if (fall.arrival > c.latefall.arrival) c.latefall = fall;
      if (fall.arrival < c.earlyfall.arrival) c.earlyfall = fall;
    }
  }
}

// One polarity's open pulse during the sweep.
struct open_pulse {
  set_edge_value start, end;
  double probability = 0;
};

}  // namespace

void timing_annotate_SET_probabilistic_timestamp_sensitisation_output_gatepin(hashref output, int corner,
                                                                              timingpoint_list& points,
                                                                              SetGatepinTable* info, int step) {
  const TimingTable& t = delaylongestgatepinhash;
  if (!t.exists() || !t.in_range(output)) return;
  const delaygatepinhash_record& O = t[output];
  if (O.constraint_flag == CONSTRAINT_ASYNC_GENERATED_CLOCK) return;
  double riseload = t.loads(output).rise_load, fallload = t.loads(output).fall_load;
  if (riseload == 0.0 && fallload == 0.0) riseload = fallload = t.loads(output).total_load;
  hashref libcell, component;
  const int outpin = get_gatepin_libindices(output, libcell, step);
  if (outpin < 0 || get_component_from_gatepin(output, component, step) != 1) return;
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  const timinghash_pin_record* pin = timing_pin(libcell.bucket, libcell.slot, corner, outpin);
  auto point_of = [&](hashref g) -> setscenarios_timingpoint_record* {
    const long k = get_SETgatepinhash_gatepin_timing_point_index(g, info, currentSETscenarioindex);
    return k >= 0 && size_t(k) < points.size() ? &points[size_t(k)] : nullptr;
  };
  if (!cell || !pin || !point_of(output)) return;

  std::vector<carrier> inputs;
  std::vector<int> literalpins;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_INPUT) continue;
    literalpins.push_back(int(p));
    hashref g;
    if (get_gatepin_from_component_pin(component, int(p), g, step) != 1 || g.none() || !t.in_range(g)) continue;
    if (t[g].previous_rise_gatepin.none() || t[g].constant_value != 'x') continue;
    const setscenarios_timingpoint_record* tp = point_of(g);
    if (!tp || tp->cases.empty()) continue;
    carrier c;
    c.gatepin = g, c.libpin = int(p), c.point = tp;
    inputs.push_back(c);
  }
  if (inputs.empty()) return;

  const double E = setpulseminimumelectricalthreshold, Pth = setprobabilitypulseminimumlogicalthreshold;
  std::vector<int> chosen(inputs.size(), 0), counts;
  for (const carrier& c : inputs) counts.push_back(c.point->casecount());
  bool P = false, N = false;
  open_pulse pos, neg;
  std::vector<set_fold_pulse> accpos, accneg;
  std::vector<timestamp_record> list;
  auto complete = [&](open_pulse& o, std::vector<set_fold_pulse>& into) {
    const double width = o.end.arrival - o.start.arrival;
    const double difference = o.end.arrival - o.end.delay - o.start.arrival;
    if (E >= width) {
      ++electricallymaskedpulsesnum;
    } else if (diffelectricalmaskingenable == 1 && 0.0 >= difference) {
      print_warning("WARNING: Pulse is electrical masked due to pulse difference %lf at gatepin %s\n", difference,
                    name_of(output, step));
      ++electricallymaskedpulsesnum;
    } else {
      into.push_back(set_fold_pulse{o.start, o.end, o.probability});
    }
    o = open_pulse{};
  };
  do {
    list.clear();
    for (size_t k = 0; k < inputs.size(); ++k) {
      inputs[k].chosen = chosen[k], inputs[k].present = 0, inputs[k].pulse = 0;
      insert_timinginfo_to_timestamp(list, inputs[k].point->cases[size_t(chosen[k])], inputs[k].libpin, int(k),
                                     chosen[k]);
    }
    sort_timestamp_arrivals(list);
    std::vector<set_fold_pulse> newpos, newneg;
    for (const auto& [first, last] : timestamp_clusters(list, E)) {
      std::vector<int> ended;
      for (size_t e = first; e <= last; ++e) {
        carrier& c = inputs[size_t(list[e].input)];
        c.present = char(1 - c.present);
        if (!c.present) ended.push_back(list[e].input);
      }
      double pp = 0, pn = 0;
      output_probabilities(output, inputs, literalpins, component, corner, step, pp, pn);
      const bool P2 = pp > Pth, N2 = pn > Pth;
      const bool posstart = !P && P2, posend = P && !P2, negstart = !N && N2, negend = N && !N2;
      if (P2 != P || N2 != N) {
        candidate_edges c;
        const bool wantrise = negend || posstart, wantfall = negstart || posend;
        // A change of either state starts or ends a pulse, and so always wants an edge.
        assert(wantrise || wantfall);
        for (size_t e = first; e <= last; ++e)
          time_entry(list[e], inputs[size_t(list[e].input)], *pin, output, libcell, outpin, corner, riseload, fallload, wantrise,
                     wantfall, c, step);
        if (posstart) pos.start = c.earlyrise;
        if (posend) pos.end = c.latefall;
        if (negstart) neg.start = c.earlyfall;
        if (negend) neg.end = c.laterise;
      }
      if (P2) pos.probability = std::max(pos.probability, pp);
      if (posend) complete(pos, newpos);
      if (N2) neg.probability = std::max(neg.probability, pn);
      if (negend) complete(neg, newneg);
      P = P2, N = N2;
      for (int k : ended) ++inputs[size_t(k)].pulse;
    }
    if (!newneg.empty()) accneg = fold_SET_pulses(newneg, accneg, E);
    if (!newpos.empty()) accpos = fold_SET_pulses(newpos, accpos, E);
  } while (next_SET_case_combination(chosen, counts));

  for (int polarity : {1, 0}) {
    const std::vector<set_fold_pulse>& acc = polarity == 1 ? accpos : accneg;
    if (acc.empty()) continue;
    setscenarios_timingpoint_record* out = point_of(output);
    const int c = allocate_timingpoint_pulse_info(out);
    setscenarios_pulse_record& pc = out->cases[size_t(c)];
    double best = 0;
    for (const set_fold_pulse& p : acc) best = std::max(best, p.probability);
    auto write = [&](const set_edge_value& start, const set_edge_value& end, double probability) {
      const set_edge_value& r = polarity == 1 ? start : end;
      const set_edge_value& f = polarity == 1 ? end : start;
      insert_timingpoint_pulse_info(&pc, polarity, r.arrival, f.arrival, r.slew, f.slew,
                                    setanalysismode == 1 ? probability : -1.0, r.delay, f.delay);
    };
    if (setpropagationmode == 2)
      write(acc.front().start, acc.back().end, best);
    else
      for (const set_fold_pulse& p : acc) write(p.start, p.end, p.probability);
    if (setanalysismode == 1 && size_t(c) < out->caseprobabilities.size()) out->caseprobabilities[size_t(c)] = best;
  }
}
