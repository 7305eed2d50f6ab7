#include "analysis/set/set_analyses.h"

#include <chrono>

#include "analysis/set/set_generation.h"
#include "analysis/set/set_metrics.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timing_points.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

double threshold(int corner) {
  return corner >= 0 && size_t(corner) < operatingconditions.size() && operatingconditions[size_t(corner)]
             ? 0.5 * operatingconditions[size_t(corner)]->voltage
             : 0.0;
}

// Generation of every scenario, then propagation of all; the two times in seconds. False when
// a generation or a propagation failed (after its ERROR line): the others still run.
bool run_all(const std::string& waveforms, const std::string& pwls, int method, int step, int corner, double& G,
             double& P) {
  auto t = std::chrono::steady_clock::now();
  bool ok = true;
  if (delaylongestgatepinhash.exists() && !setscenarios.empty())
    for (int i = 0; i < setscenariossize(); ++i) {
      if (!setscenarios[size_t(i)]) continue;
      currentSETscenarioindex = i;
      if (!generate_scenario_SET_glitch(i, corner, method, waveforms.c_str(), pwls.c_str(), threshold(corner), step))
        ok = false;
    }
  G = seconds_since(t);
  t = std::chrono::steady_clock::now();
  if (!propagate_all_SET_scenarios_glitches(corner, step)) ok = false;
  P = seconds_since(t);
  return ok;
}

// Averages over no scenario or no endpoint are 0, not the quotient's infinity or NaN.
double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

bool is_SET_generation_target(hashref g, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) return false;
  hashref libcell;
  const int pin = get_gatepin_libindices(g, libcell, step);
  if (pin < 0 || !library.libhash.valid(libcell)) return false;
  const timinghash_slot* t = timing_cell(libcell.bucket, libcell.slot);
  if (!t || t->corners.empty() || t->celltype == CELLTYPE_SEQUENTIAL) return false;
  const auto& pins = library.libhash[libcell].pins;
  if (size_t(pin) >= pins.size() || pins[size_t(pin)].direction != LIBPIN_OUTPUT) return false;
  for (const auto& p : pins)
    if (p.direction == LIBPIN_INPUT) return true;
  return false;
}

int exhaustive_SET_analysis(const std::string& waveforms, const std::string& pwls, int method, int step, int corner) {
  clear_SET_scenarios();
  accumulatedsets = accumulatedPWs = latchedaccumulatedsets = 0.0;
  endpointsnum = 0;
  const DesignStep& d = design[step];
  std::vector<hashref> targets;
  d.gatepins.for_each([&](hashref g, const auto&) {
    if (is_SET_generation_target(g, step)) targets.push_back(g);
  });
  for (const auto& profile : particleprofiles)
    for (hashref g : targets) {
      get_gatepin_SET_reachable_endpoints(g, step);
      if (insert_SET_scenario(d.gatepins.name(g).c_str(), nullptr, profile.get(), step) != 1) {
        print_error("Error: Creating SET scenario for particle profile %s and driver pin %s has failed\n",
                    profile->name.c_str(), d.gatepins.name(g).c_str());
        return -1;
      }
    }
  double G = 0, P = 0;
  const bool ok = run_all(waveforms, pwls, method, step, corner, G, P);
  const double S = double(setscenariossize()), E = double(endpointsnum);
  print_coloured(90, "REPORT: SET Generation Elapsed Runtime: [ TOTAL: %.3lf sec | AVERAGE: %.3lf sec ]\n", G, ratio(G, S));
  print_coloured(90, "REPORT: SET Propagation Elapsed Runtime: [ TOTAL: %.3lf sec | AVERAGE: %.3lf sec ]\n", P, ratio(P, S));
  print_coloured(90, "REPORT: Total SET Analysis Runtime: %lf\n", G + P);
  print_coloured(90, "REPORT: AVG SET Analysis Runtime per Scenario: %lf\n", ratio(G + P, S));
  print_coloured(90, "REPORT: Total ASET: %lf | Total Latched ASET: %lf\n", accumulatedsets, latchedaccumulatedsets);
  print_coloured(90, "REPORT: Total Accumulated Pulse Widths (ΣPW): %lf\n", accumulatedPWs);
  print_coloured(90, "REPORT: Avg ΣPW per Terminal Node: %lf\n", ratio(accumulatedPWs, E));
  print_coloured(90, "REPORT: Endpoints: %lu\n", (unsigned long)endpointsnum);
  print_coloured(90, "REPORT: Avg ASET per Terminal Node: %lf | Avg Latched ASET per Terminal Node: %lf\n",
                 ratio(accumulatedsets, E), ratio(latchedaccumulatedsets, E));
  print_coloured(90, "REPORT: Electrically masked pulses num: %lu\n", (unsigned long)electricallymaskedpulsesnum);
  return ok ? 0 : -1;
}

int heuristic_SET_analysis(const std::vector<int>& profiles, const std::vector<hashref>& gatepins,
                           const std::string& waveforms, const std::string& pwls, int method, int step, int corner) {
  const DesignStep& d = design[step];
  for (int p : profiles)
    for (hashref g : gatepins) {
      hashref libcell;
      const int pin = get_gatepin_libindices(g, libcell, step);
      const std::string name = d.gatepins.name(g);
      if (pin < 0 || !library.libhash.valid(libcell)) {
        print_plain("WARNING: skipping gatepin %s because it is not a libcell pin\n", name.c_str());
        continue;
      }
      if (library.libhash[libcell].pins[size_t(pin)].direction != LIBPIN_OUTPUT) {
        print_plain("WARNING: skipping gatepin %s because it is not an output gatepin\n", name.c_str());
        continue;
      }
      if (insert_SET_scenario(name.c_str(), nullptr, particleprofiles[size_t(p)].get(), step) != 1) {
        print_plain("ERROR: error inserting SET scenario for gatepin %s\n", name.c_str());
        return -1;
      }
    }
  double G = 0, P = 0;
  return run_all(waveforms, pwls, method, step, corner, G, P) ? 0 : -1;
}
