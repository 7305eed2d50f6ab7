#include "analysis/set/set_timing_points.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "analysis/set/set_incremental_queue.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/library/timing_library.h"

std::unique_ptr<SideTable<settimingpoint_lookup>> settimingpointsgatepinslookup;
std::unique_ptr<SetGatepinTable> setanalysisinfo;
double accumulatedsets = 0.0, accumulatedPWs = 0.0;

namespace {
const char* name_of(hashref g, int step) {
  const auto& t = design[step].gatepins;
  return t.valid(g) ? t.name(g).c_str() : "";
}
bool covers(const SetGatepinTable* info, hashref g) { return info && info->exists() && g.slot >= 0 && g.slot < info->depth(g.bucket); }
bool lookup_covers(hashref g) {
  return settimingpointsgatepinslookup && settimingpointsgatepinslookup->exists() && g.slot >= 0 &&
         g.slot < settimingpointsgatepinslookup->depth(g.bucket);
}
}  // namespace

// ---- timing points -----------------------------------------------------------------------------

void allocate_gatepin_timingpoint(hashref g, timingpoint_list& points, SetGatepinTable* info, int step) {
  setscenarios_timingpoint_record p;
  p.gatepin = g;
  points.push_back(std::move(p));
  const uint64_t index = points.size() - 1;
  if (currentSETscenarioindex == -1) {
    if (!lookup_covers(g)) return;
    settimingpoint_lookup& e = (*settimingpointsgatepinslookup)[g];
    if (e.allocated)
      print_warning("WARNING: A timingpoint for gatepin %s is already allocated (@index = %lu)\n", name_of(g, step),
                    (unsigned long)e.index);
    e.allocated = 1;
    e.index = index;
    return;
  }
  if (!covers(info, g)) return;
  setanalysisinfo_record& r = (*info)[g];
  // Newest first, here and below: the scenario being propagated is the last one appended, so a
  // gatepin that many scenarios reach is still found at once.
  for (auto it = r.related.rbegin(); it != r.related.rend(); ++it)
    if (const setanalysis_related& rel = *it; rel.scenario == currentSETscenarioindex && rel.timingpoint != uint64_t(-1)) {
      print_warning("WARNING: A timingpoint for gatepin %s is already allocated (@index = %lu)\n", name_of(g, step),
                    (unsigned long)rel.timingpoint);
      break;
    }
  setanalysis_related rel;
  rel.scenario = currentSETscenarioindex;
  rel.timingpoint = index;
  r.related.push_back(rel);
}

int allocate_timingpoint_pulse_info(setscenarios_timingpoint_record* point) {
  if (!point) return -1;
  point->cases.emplace_back();
  if (setanalysismode == 1) point->caseprobabilities.push_back(0.0);
  return point->casecount() - 1;
}

void insert_timingpoint_pulse_info(setscenarios_pulse_record* c, int direction, double risearrival,
                                   double fallarrival, double riseslew, double fallslew, double probability,
                                   double risedelay, double falldelay) {
  if (!c) return;
  c->risearrivals.push_back(risearrival);
  c->riseslews.push_back(riseslew);
  c->risedelays.push_back(risedelay);
  if (setanalysismode == 1) c->probabilities.push_back(probability);
  c->fallarrivals.push_back(fallarrival);
  c->fallslews.push_back(fallslew);
  c->falldelays.push_back(falldelay);
  c->directions.push_back(char(direction));
  c->widths.push_back(std::fabs(risearrival - fallarrival));
  if (direction == 0)
    c->differences.push_back(risearrival - risedelay - fallarrival);
  else if (direction == 1)
    c->differences.push_back(fallarrival - falldelay - risearrival);
  else
    c->differences.push_back(0.0);
}

void clear_gatepin_timingpoint(hashref g, timingpoint_list& points, SetGatepinTable* info) {
  if (points.empty() || !points.back().cases.empty()) return;
  points.pop_back();
  if (currentSETscenarioindex == -1) {
    if (lookup_covers(g)) (*settimingpointsgatepinslookup)[g] = settimingpoint_lookup{};
    return;
  }
  if (!covers(info, g)) return;
  auto& rel = (*info)[g].related;
  for (size_t k = rel.size(); k-- > 0;)
    if (rel[k].scenario == currentSETscenarioindex) {
      rel.erase(rel.begin() + long(k));
      break;
    }
}

long get_SETgatepinhash_gatepin_timing_point_index(hashref g, const SetGatepinTable* info, int scenario) {
  if (scenario == -1) {
    if (!lookup_covers(g)) return -1;
    const settimingpoint_lookup& e = (*settimingpointsgatepinslookup)[g];
    return e.allocated ? long(e.index) : -1;
  }
  if (!covers(info, g)) return -1;
  const auto& related = (*info)[g].related;
  for (auto it = related.rbegin(); it != related.rend(); ++it)
    if (it->scenario == scenario) return long(it->timingpoint);
  return -1;
}

void levelised_lexicographical_sort_timingpoints(int step, timingpoint_list& points, SetGatepinTable* info,
                                                 int scenario, size_t first, size_t last) {
  if (points.empty() || first >= last || last >= points.size()) return;
  uint32_t maxlevel = 0;
  auto level = [](hashref g) {
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    return e ? e->level : 0u;
  };
  for (size_t i = first; i <= last; ++i) maxlevel = std::max(maxlevel, level(points[i].gatepin));
  const int width = maxlevel > 0 ? int(std::floor(std::log10(double(maxlevel)))) + 1 : 1;
  // Keys compare as text: the padded level orders numerically, bucket and slot as text.
  std::vector<std::string> keys(last - first + 1);
  for (size_t i = first; i <= last; ++i) {
    const hashref g = points[i].gatepin;
    keys[i - first] = formatted_text("%0*u/%lu/%d", width, level(g), (unsigned long)g.bucket, g.slot);
  }
  std::vector<size_t> order(keys.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) { return keys[a] < keys[b]; });
  timingpoint_list sorted;
  sorted.reserve(order.size());
  for (size_t k : order) sorted.push_back(std::move(points[first + k]));
  for (size_t k = 0; k < sorted.size(); ++k) {
    points[first + k] = std::move(sorted[k]);
    const hashref g = points[first + k].gatepin;
    if (scenario == -1) {
      if (lookup_covers(g)) (*settimingpointsgatepinslookup)[g].index = first + k;
    } else if (covers(info, g)) {
      for (setanalysis_related& rel : (*info)[g].related)
        if (rel.scenario == scenario) rel.timingpoint = first + k;
    }
  }
  (void)step;
}

void dump_gatepin_timingpoints(const timingpoint_list& points, size_t position, int step) {
  if (position >= points.size()) return;
  const setscenarios_timingpoint_record& p = points[position];
  print_divider_line();
  printf("Gatepin: %s\n", name_of(p.gatepin, step));
  if (p.cases.empty()) {
    printf("No SET cases stored!\n");
    return;
  }
  for (size_t c = 0; c < p.cases.size(); ++c) {
    const setscenarios_pulse_record& k = p.cases[c];
    print_divider_line();
    printf("SET Case #%d:\n\t# Pulses: %d\n", int(c), k.risecount());
    for (int j = 0; j < k.risecount() && j < k.fallcount(); ++j) {
      printf("\t\tPulse #%d\n", j);
      printf("\t\t\tRise Edge: Arrival = %lf | Slew = %lf\n", k.risearrivals[size_t(j)], k.riseslews[size_t(j)]);
      printf("\t\t\tFall Edge: Arrival = %lf | Slew = %lf\n", k.fallarrivals[size_t(j)], k.fallslews[size_t(j)]);
      printf(k.directions[size_t(j)] ? "\t\t\tPulse Direction: positive\n" : "\t\t\tPulse Direction: negative\n");
      printf("\t\t\tPulse Width: %lf\n", k.widths[size_t(j)]);
      if (setanalysismode == 1 && setpropagationmode == 1 && size_t(j) < k.probabilities.size())
        printf("\t\t\tPulse Probability %.4lf\n", k.probabilities[size_t(j)]);
    }
    if (setanalysismode == 1 && c < p.caseprobabilities.size())
      printf("SET Probability: %.3lf\n", p.caseprobabilities[c]);
  }
}

// ---- side tables ---------------------------------------------------------------------------------

void init_settimingpointsgatepinslookup(int step) {
  settimingpointsgatepinslookup = std::make_unique<SideTable<settimingpoint_lookup>>(SideTableKind::Gatepin);
  settimingpointsgatepinslookup->build_like(design[step].gatepins, step);
}

void clear_settimingpointsgatepinslookup() { settimingpointsgatepinslookup.reset(); }

void init_setanalysisinfo(int step) {
  setanalysisinfo = std::make_unique<SetGatepinTable>(SideTableKind::Gatepin);
  setanalysisinfo->build_like(design[step].gatepins, step);
}

void clear_setanalysisinfo() {
  // The queue's positions are kept here: without them the queue means nothing.
  std::vector<hashref>().swap(delayIncrementalqueueSET);
  setanalysisinfo.reset();
}

void reset_setanalysisinfo(SetGatepinTable& info, bool endpoints) {
  const setanalysisinfo_record empty;
  for (uint64_t b = 0; b < info.bucketcount(); ++b)
    for (int s = 0; s < info.depth(b); ++s) {
      setanalysisinfo_record& r = info[hashref{b, s}];
      std::vector<hashref> keep;
      const int count = r.endpointcount;
      if (!endpoints) keep.swap(r.endpoints);
      r = empty;
      r.queueposition = -1;
      if (!endpoints) {
        r.endpoints.swap(keep);
        r.endpointcount = count;
      }
    }
}

int get_related_scenario_index_in_setanalysisinfo(const SetGatepinTable& info, hashref g, int scenario) {
  if (!covers(&info, g)) return -1;
  const auto& rel = info[g].related;
  for (size_t k = rel.size(); k-- > 0;)
    if (rel[k].scenario == scenario) return int(k);
  return -1;
}

double get_max_from_doubles_list(const std::vector<double>& list) {
  double m = 0.0;
  for (double v : list) m = std::max(m, v);
  return m;
}

void dump_gatepin_setanalysisinfo(hashref g, int step) {
  if (g.bucket > gatepinnum(step)) {
    print_error("ERROR: Invalid hash!\n");
    return;
  }
  if (!covers(setanalysisinfo.get(), g)) return;
  const setanalysisinfo_record& r = (*setanalysisinfo)[g];
  if (r.related.empty()) return;
  hashref libcell;
  if (get_gatepin_libindices(g, libcell, step) >= 0 && library.libhash.valid(libcell))
    printf("Gatepin %s (%s), #related SET scenarios %d\n", name_of(g, step), library.libhash.name(libcell).c_str(),
           int(r.related.size()));
  else
    printf("Gatepin %s, #related SET scenarios %d\n", name_of(g, step), int(r.related.size()));
  print_divider_line();
  for (const setanalysis_related& rel : r.related) {
    printf("\tScenario #%d\n\t\tTiminig Point Index: %lu\n\t\tMaximum Pulse Width: %g\n\t\tBroadeding Factor: %g\n",
           rel.scenario, (unsigned long)rel.timingpoint, rel.MPW, rel.BF);
    printf("\t\tImpact Ratio: %g\n\t\tTiming Window Masking Probability: %g\n\t\tAccumulated SET: %g\n", rel.IR,
           rel.TWM, rel.ASET);
    printf("\t\tAccumulated Pulse Width: %g\n", rel.APW);
  }
  printf("  - #Total SET Genarations: Positive %d | Negative %d\n", r.totalpositive, r.totalnegative);
  printf("  - #Succussful SET Genarations: Positive %d | Negative %d\n", r.successfulpositive, r.successfulnegative);
  printf("  - Worst Maximum Pulse Width (MPW): %g\n  - Worst Broadening Factor (BF): %g\n", r.worstMPW, r.worstBF);
  printf("  - Worst Impact Ratio (IR): %g\n", r.worstIR);
  printf("  - Worst Timing Window Masking (TWM) Probability [Latching Window: %g]: %g\n", r.latchingwindow, r.worstTWM);
  printf("  - Positive SET Genaretion Probability: %g\n  - Negative SET Genaretion Probability: %g\n",
         r.positiveprobability, r.negativeprobability);
  printf("  - Total Gatepin Accumulated SET: %g\n  - Total Gatepin Accumulated PWs: %g\n", r.totalASET, r.totalAPW);
  printf("  - Total Gatepin Accumulated Latced SET: %g\n", r.totallatchedASET);
  printf("  - #Reachable Traversal Endpoints: %d\n  - Gatepin is Endpoint: %d\n", r.endpointcount, int(r.endpoint));
  for (size_t k = 0; k < r.endpoints.size(); ++k) printf("\t  - Endpoint #%d: %s\n", int(k), name_of(r.endpoints[k], step));
  print_divider_line();
}

void dump_all_setanalysisinfo(int step) {
  const auto& gatepins = design[step].gatepins;
  for (uint64_t b = 1; b <= gatepins.bucketcount(); ++b)
    for (int s = 0; s < gatepins.depth(b); ++s)
      if (gatepins.valid(hashref{b, s})) dump_gatepin_setanalysisinfo(hashref{b, s}, step);
}

void reset_setanalysisinfo_for_specified_scenario(SetGatepinTable& info, int scenario) {
  if (scenario < 0 || scenario >= setscenariossize() || !setscenarios[size_t(scenario)]) return;
  const setscenarios_record& sc = *setscenarios[size_t(scenario)];
  for (const setscenarios_timingpoint_record& p : sc.timingpoints) {
    const hashref g = p.gatepin;
    const int k = covers(&info, g) ? get_related_scenario_index_in_setanalysisinfo(info, g, scenario) : -1;
    if (k < 0) {
      print_warning("WARNING: Scenario %d not found in gatepin (%lu, %d) %s setanalysisinfo\n", scenario,
                    (unsigned long)g.bucket, g.slot, name_of(g, sc.step));
      continue;
    }
    setanalysisinfo_record& r = info[g];
    const setanalysis_related& rel = r.related[size_t(k)];
    r.totalASET -= rel.ASET;
    accumulatedsets -= rel.ASET;
    r.totalAPW -= rel.APW;
    accumulatedPWs -= rel.APW;
    if (size_t(k) + 1 != r.related.size()) r.related[size_t(k)] = r.related.back();
    r.related.pop_back();
    r.worstMPW = r.worstBF = r.worstIR = r.worstTWM = 0.0;
    for (const setanalysis_related& e : r.related) {
      r.worstMPW = std::max(r.worstMPW, e.MPW);
      r.worstBF = std::max(r.worstBF, e.BF);
      r.worstIR = std::max(r.worstIR, e.IR);
      r.worstTWM = std::max(r.worstTWM, e.TWM);
    }
  }
}
