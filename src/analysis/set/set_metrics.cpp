#include "analysis/set/set_metrics.h"

#include <cfloat>
#include <cmath>

#include "analysis/power/power_tables.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timing_points.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/output_annotation.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

double latchedaccumulatedsets = 0.0;
uint64_t endpointsnum = 0;

namespace {

bool window_warned = false;

bool covered(hashref g) {
  return setanalysisinfo && setanalysisinfo->exists() && g.slot >= 0 && g.slot < setanalysisinfo->depth(g.bucket);
}

// Position of the scenario in the gatepin's related list, -1 when absent.
int position(hashref g, int scenario) {
  if (!covered(g)) return -1;
  const auto& rel = (*setanalysisinfo)[g].related;
  for (size_t k = rel.size(); k-- > 0;)  // the current scenario is the newest entry
    if (rel[k].scenario == scenario) return int(k);
  return -1;
}

// The timing point of the related entry (user pulses have none here).
const setscenarios_timingpoint_record* point(hashref g, int scenario, int k) {
  if (scenario < 0 || scenario >= setscenariossize() || !setscenarios[size_t(scenario)]) return nullptr;
  const timingpoint_list& points = setscenarios[size_t(scenario)]->timingpoints;
  const uint64_t i = (*setanalysisinfo)[g].related[size_t(k)].timingpoint;
  return i < points.size() ? &points[i] : nullptr;
}

// The library pin and cell of a component pin; -1 for none.
int libpin(hashref g, hashref& libcell, int step) { return get_gatepin_libindices(g, libcell, step); }

int cell_type(hashref libcell) {
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  return t ? t->celltype : 0;
}

// Endpoints whose accumulated values count: sequential-cell inputs and ports.
bool accumulates(hashref g, int step) {
  hashref libcell;
  const int p = libpin(g, libcell, step);
  if (p < 0) return !(design[step].gatepins[g].kind & GATEPIN_COMPONENT);
  const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
  return cell_type(libcell) == CELLTYPE_SEQUENTIAL && cell && cell->pins[size_t(p)].direction == LIBPIN_INPUT;
}

// The setup and hold terms of a flip-flop input's latching window; false without both analyses.
bool latching_window(hashref g, double T, double& L) {
  const TimingTable& s = delaylongestgatepinhash;
  const TimingTable& h = delayshortestgatepinhash;
  if (!s.exists() || s.state <= TABLE_ARRIVALS || !h.exists() || h.state <= TABLE_ARRIVALS || !s.in_range(g) ||
      !h.in_range(g))
    return false;
  const delaygatepinhash_record& S = s[g];
  const delaygatepinhash_record& H = h[g];
  const double sr = S.rise_RAT != DBL_MAX ? T - std::fabs(S.rise_RAT) : 0.0;
  const double sf = S.fall_RAT != DBL_MAX ? T - std::fabs(S.fall_RAT) : 0.0;
  const double hr = H.rise_RAT != -DBL_MAX ? std::fabs(H.rise_RAT) : 0.0;
  const double hf = H.fall_RAT != -DBL_MAX ? std::fabs(H.fall_RAT) : 0.0;
  L = std::max(hr + sr, hf + sf);
  return true;
}

}  // namespace

void begin_SET_metrics_run() { window_warned = false; }

void compute_gatepin_scenario_maximum_pulse_width(hashref g, int scenario) {
  const int k = position(g, scenario);
  if (k < 0) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  const setscenarios_timingpoint_record* p = point(g, scenario, k);
  if (!p) return;
  double& mpw = r.related[size_t(k)].MPW;
  for (const setscenarios_pulse_record& c : p->cases)
    for (int e = 0; e < c.risecount() && size_t(e) < c.widths.size(); ++e)
      if (c.widths[size_t(e)] > mpw) {
        mpw = c.widths[size_t(e)];
        if (mpw > r.worstMPW) r.worstMPW = mpw;
      }
}

void compute_gatepin_scenario_maximum_broadening_factor(hashref g, int scenario, int step) {
  const int k = position(g, scenario);
  if (k < 0) return;
  hashref libcell, component;
  const int p = libpin(g, libcell, step);
  const libcell_record* cell = p >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
  if (!cell) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  setanalysis_related& rel = r.related[size_t(k)];
  if (cell->pins[size_t(p)].direction == LIBPIN_INPUT) {
    rel.BF = 1.0;
    if (r.worstBF < 1.0) r.worstBF = 1.0;
    return;
  }
  if (cell_type(libcell) != CELLTYPE_COMBINATIONAL || get_component_from_gatepin(g, component, step) != 1) return;
  double m = 0.0;
  for (size_t i = 0; i < cell->pins.size(); ++i) {
    if (cell->pins[i].direction != LIBPIN_INPUT) continue;
    hashref in;
    if (get_gatepin_from_component_pin(component, int(i), in, step) != 1 || in.none()) continue;
    const int j = position(in, scenario);
    if (j >= 0 && (*setanalysisinfo)[in].related[size_t(j)].MPW > m) m = (*setanalysisinfo)[in].related[size_t(j)].MPW;
  }
  const double o = rel.MPW;
  if (o <= DBL_MIN)
    rel.BF = 0.0;
  else if (m <= DBL_MIN)
    rel.BF = -1.0;
  else {
    rel.BF = o / m;
    if (rel.BF > r.worstBF) r.worstBF = rel.BF;
  }
}

void compute_ff_gatepin_timing_window_masking_probability(hashref g, int scenario, int step) {
  const int k = position(g, scenario);
  if (k < 0 || (*setanalysisinfo)[g].endpoint != 1) return;
  hashref libcell;
  if (libpin(g, libcell, step) < 0) return;
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t || t->celltype != CELLTYPE_SEQUENTIAL || t->seqgroup.type != SEQ_FF) return;
  if (clocksnum() != 1 || eventgraph || ICVactive == 1) return;
  const TimingTable& s = delaylongestgatepinhash;
  const int flag = s.exists() && s.in_range(g) ? s[g].constraint_flag : 0;
  int clock = -1;
  if (is_clocktree_flag(flag)) {
    const gatepinclockdomainhash_record* d = get_gatepin_clockdomains(g);
    if (d && d->launchcount() == 1) clock = d->launchclocks[0];
  } else if (flag & (CONSTRAINT_RISE | CONSTRAINT_FALL)) {
    clock = 0;
  }
  if (clock < 0 || size_t(clock) >= clocksarray.size()) {
    print_error("ERROR: Unable to determine Clock for Gatepin %s, and no clock is defined!\n",
                design[step].gatepins.name(g).c_str());
    return;
  }
  const double T = clocksarray[size_t(clock)].period;
  if (T <= DBL_MIN) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  if (r.latchingwindow <= DBL_MIN) {
    // The window comes from the setup and hold analyses run before the walk: the walk must not
    // start a timing analysis of its own on the tables it reads.
    double L = 0.0;
    if (!latching_window(g, T, L)) {
      if (!window_warned)
        print_warning("WARNING: No setup and hold timing for the latching windows of flip-flop inputs: TWM taken as "
                      "0. Run report_timing -longest and -shortest before the SET analysis.\n");
      window_warned = true;
      return;
    }
    r.latchingwindow = L;
  }
  setanalysis_related& rel = r.related[size_t(k)];
  rel.TWM = (rel.MPW - r.latchingwindow) / T;
  if (rel.TWM > r.worstTWM) r.worstTWM = rel.TWM;
}

void compute_gatepin_accumulated_SETs(hashref g, int scenario, int step) {
  const int k = position(g, scenario);
  if (k < 0 || !accumulates(g, step)) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  if (k == 0) ++endpointsnum;
  const setscenarios_timingpoint_record* p = point(g, scenario, k);
  setanalysis_related& rel = r.related[size_t(k)];
  double a = rel.ASET;
  if (p)
    for (double x : p->caseprobabilities) a = std::max(a, x);
  rel.ASET = a;
  r.totalASET += a;
  accumulatedsets += a;
  const double f = (design[step].gatepins[g].kind & GATEPIN_COMPONENT) ? rel.TWM : 1.0;
  r.totallatchedASET += a * f;
  latchedaccumulatedsets += a * f;
}

void compute_gatepin_accumulated_PWs(hashref g, int scenario, int step) {
  const int k = position(g, scenario);
  if (k < 0 || !accumulates(g, step)) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  const setscenarios_timingpoint_record* p = point(g, scenario, k);
  setanalysis_related& rel = r.related[size_t(k)];
  double pw = rel.APW;
  if (p)
    for (const setscenarios_pulse_record& c : p->cases) {
      double sum = 0.0;
      for (int e = 0; e < c.risecount() && size_t(e) < c.widths.size(); ++e) sum += c.widths[size_t(e)];
      pw = std::max(pw, sum);
    }
  rel.APW = pw;
  r.totalAPW += pw;
  accumulatedPWs += pw;
}

void compute_gatepin_sensitivity_metrics(hashref g, int step) {
  if (setanalysismode != 1) return;
  const int s = currentSETscenarioindex;
  compute_gatepin_scenario_maximum_pulse_width(g, s);
  compute_gatepin_scenario_maximum_broadening_factor(g, s, step);
  compute_ff_gatepin_timing_window_masking_probability(g, s, step);
  compute_gatepin_accumulated_SETs(g, s, step);
  compute_gatepin_accumulated_PWs(g, s, step);
}

void compute_gatepin_SET_generation_probability(hashref g, int step) {
  if (!covered(g) || !design[step].gatepins.valid(g)) return;
  setanalysisinfo_record& r = (*setanalysisinfo)[g];
  r.positiveprobability = r.negativeprobability = 0.0;
  if (!(design[step].gatepins[g].kind & GATEPIN_COMPONENT)) return;
  hashref libcell, component;
  const int p = libpin(g, libcell, step);
  if (p < 0 || get_component_from_gatepin(g, component, step) != 1) {
    print_error("ERROR: Cannot Find Gatepin %s Component Pin!\n", design[step].gatepins.name(g).c_str());
    return;
  }
  const powercomponenthash_pin_record* pins =
      power_tables_exist(step) ? find_component_power_pins(*powertables[size_t(step)], component) : nullptr;
  const double p0 = pins ? pins[p].p0 : 0.0, p1 = pins ? pins[p].p1 : 0.0;
  if (r.totalpositive > 0) r.positiveprobability = double(r.successfulpositive) / double(r.totalpositive) * p0;
  if (r.totalnegative > 0) r.negativeprobability = double(r.successfulnegative) / double(r.totalnegative) * p1;
}

void compute_SET_generation_probability_for_all_gatepins_and_scenarios(int step) {
  if (setanalysismode != 1 || !setanalysisinfo) return;
  design[step].gatepins.for_each([&](hashref g, const auto&) { compute_gatepin_SET_generation_probability(g, step); });
}

int count_enpoints_in_setanalyisinfo(int step) {
  int n = 0;
  if (!setanalysisinfo) return 0;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    if (covered(g) && (*setanalysisinfo)[g].endpoint == 1) ++n;
  });
  return n;
}
