#include "timing/propagation/timing_weights.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

int tdplaceslacktoweightmaptype = 1;
double tdplacemaxtimingweight = 10.0;
double tdplacemintimingweight = 0.4;
double tdplacecriticalslackperc = 0.3;

namespace {

bool component_output_pin(hashref g, int step) {
  hashref component, cell;
  if (get_component_from_gatepin(g, component, step) != 1) return false;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0 || !library.libhash.valid(cell)) return false;
  const libcell_record& c = library.libhash[cell];
  return size_t(pin) < c.pins.size() && c.pins[size_t(pin)].direction == LIBPIN_OUTPUT;
}

// The mean of the two setup slacks; false when either is missing.
bool average_slack(hashref g, int step, double& s) {
  const TimingTable& t = delaylongestgatepinhash;
  if (!t.at_step(step)) return false;
  const delaygatepinhash_record& r = t[g];
  if (r.rise_slack == DBL_MAX || r.fall_slack == DBL_MAX) return false;
  s = (r.rise_slack + r.fall_slack) * 0.5;
  return true;
}

bool slacks_present() {
  if (delaylongestgatepinhash.state > TABLE_ARRIVALS || delayshortestgatepinhash.state > TABLE_ARRIVALS) return true;
  print_error("ERROR: Delay/Slack Information NOT Present!\n");
  return false;
}

}  // namespace

slack_thresholds identify_slack_to_weight_max_min_threshold(int step) {
  slack_thresholds t{-DBL_MAX, DBL_MAX, 0.0};
  double sum = 0.0;
  uint64_t count = 0;
  design[step].gatepins.for_each([&](hashref g, const auto&) {
    double s = 0.0;
    if (!component_output_pin(g, step) || !average_slack(g, step, s)) return;
    sum += s;
    ++count;
    t.minimum = std::min(t.minimum, s);
    t.maximum = std::max(t.maximum, s);
  });
  t.mean = count ? sum / double(count) : std::numeric_limits<double>::quiet_NaN();
  return t;
}

double map_slack_to_timing_weight(double s, const slack_thresholds& t) {
  const double wmax = tdplacemaxtimingweight, wmin = tdplacemintimingweight, p = tdplacecriticalslackperc;
  const int type = tdplaceslacktoweightmaptype;
  // A side of zero width (one timed output, all at one slack) or an empty scan has no scale:
  // such slacks sit at the mean, whose weight is 1 in every mapping. The placer must never see
  // an infinite or NaN weight.
  if (!std::isfinite(s) || !std::isfinite(t.mean)) return 1.0;
  if (s < t.mean && (type == 1 || type == 2 || type == 3)) {
    if (!(t.mean - t.minimum > 0.0)) return 1.0;
    if (type == 1) return 1.0 - (wmax - 1.0) * (s - t.mean) / (t.mean - t.minimum);
    if (type == 2) return std::exp((s - t.mean) * std::log(wmax) / (t.minimum - t.mean));
    const double d = t.minimum - (t.minimum - t.mean) * p - t.mean;
    const double g = 1.0 - (wmax - 1.0) * d / (t.mean - t.minimum);
    return std::exp((s - t.mean) * std::log(g) / d);
  }
  if (!(t.maximum - t.mean > 0.0)) return 1.0;
  return 1.0 - (1.0 - wmin) * (s - t.mean) / (t.maximum - t.mean);
}

double get_gatepin_timing_weight(int step, hashref g, bool& found, const slack_thresholds& t) {
  if (!component_output_pin(g, step)) return 0.0;
  double s = 0.0;
  if (!average_slack(g, step, s)) {
    found = false;
    return 1.0;
  }
  found = true;
  return map_slack_to_timing_weight(s, t);
}

double get_component_timing_weight(int step, hashref c, const slack_thresholds& t) {
  const DesignStep& d = design[step];
  if (!d.components.valid(c)) return 0.0;
  const hashref cell = d.components[c].libcell;
  if (!library.libhash.valid(cell)) return 1.0;
  double result = -DBL_MAX;
  for (const libpin_record& pin : library.libhash[cell].pins) {
    if (pin.direction != LIBPIN_OUTPUT) continue;
    const std::string name = d.components.name(c) + "/" + pin.name;
    hashref g;
    // A pin the netlist leaves unconnected has no gatepin, and so no slack to weigh.
    if (!d.gatepins.find(name, g)) continue;
    bool found = false;
    const double w = get_gatepin_timing_weight(step, g, found, t);
    // Equal extreme slacks map to 0/0: such a weight says nothing, and one NaN edge would
    // poison a whole placement system.
    if (w != 0.0 && found && std::isfinite(w)) result = std::max(result, w);
  }
  return result == -DBL_MAX ? 1.0 : result;
}

namespace {

void print_gatepin_weight(int step, hashref g, const slack_thresholds& t) {
  print_divider_line();
  printf("Gatepin %s:\n", design[step].gatepins.name(g).c_str());
  double s = 0.0;
  float w = 0.0f;
  if (component_output_pin(g, step)) {
    if (!average_slack(g, step, s)) {
      printf("Average Slack: inf\n");
      return;
    }
    // The placer keeps weights in single precision: print only the digits it sees.
    w = float(map_slack_to_timing_weight(s, t));
  }
  if (w != 0.0f) printf("Average Slack: %.19lf\n", s);
  printf("Timing Weight: %.19lf\n", double(w));
}

}  // namespace

void dump_gatepin_timing_weight(int step, hashref g, const slack_thresholds& t) {
  if (slacks_present()) print_gatepin_weight(step, g, t);
}

void dump_gatepins_timing_weight(int step, const slack_thresholds& t) {
  if (!slacks_present()) return;
  print_divider_line();
  printf("Dumping Gate pins Timing Weights:\n");
  design[step].gatepins.for_each([&](hashref g, const auto&) { print_gatepin_weight(step, g, t); });
  print_divider_line();
}

void dump_component_timing_weight(int step, hashref c, const slack_thresholds& t) {
  if (!slacks_present()) return;
  printf("Component %s:\n", design[step].components.name(c).c_str());
  printf("Timing Weight: %.19lf\n", get_component_timing_weight(step, c, t));
}

void dump_components_timing_weight(int step, const slack_thresholds& t) {
  if (!slacks_present()) return;
  print_divider_line();
  printf("Dumping Components Timing Weights:\n");
  design[step].components.for_each([&](hashref c, const auto&) {
    print_divider_line();
    dump_component_timing_weight(step, c, t);
  });
  print_divider_line();
}
