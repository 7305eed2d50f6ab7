#include "timing/graph/slack_queries.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_endpoint_list.h"

namespace {
bool missing(double slack) { return slack == DBL_MAX || slack == -DBL_MAX; }

// Slack to TNS precision (1e-7 ns); values too large for the rounding stay as they are.
double round_tns(double value) {
  const double units = value / 1e-7;
  if (!(std::fabs(units) < 9.0e18)) return value;
  return double(std::llround(units)) * 1e-7;
}

// A flip-flop: a sequential cell with an ff group, or with no sequential group at all (some
// libraries mark their flip-flops only by the clocked timing arcs that made them sequential).
bool flipflop_cell(const timinghash_slot* t) {
  return t && t->celltype == CELLTYPE_SEQUENTIAL && (t->seqgroup.type == SEQ_FF || t->seqgroup.type == SEQ_NONE);
}

// Keeps the gatepin as the worst endpoint when its slack is below the best so far; a missing
// slack is no candidate.
void consider(const TimingTable& table, hashref g, hashref& worst, double& best) {
  const delaygatepinhash_record& r = table[g];
  const double s = std::min(r.rise_slack, r.fall_slack);
  if (s == table.none()) return;
  if (s < best) {
    best = s;
    worst = g;
  }
}
}  // namespace

double get_gatepin_slack(const TimingTable& table, hashref g, int step) {
  if (!table.at_step(step) || table.state <= TABLE_CYCLIC_SLEWS || !design[step].gatepins.valid(g)) return DBL_MAX;
  const delaygatepinhash_record& r = table[g];
  if (r.constraint_flag <= 0) return DBL_MAX;
  double slack = DBL_MAX;
  if (r.constraint_flag & CONSTRAINT_RISE) slack = r.rise_slack;
  if (r.constraint_flag & CONSTRAINT_FALL) slack = (r.constraint_flag & CONSTRAINT_RISE) ? std::min(slack, r.fall_slack)
                                                                                          : r.fall_slack;
  return slack;
}

double get_component_slack(const TimingTable& table, hashref component, int step) {
  const DesignStep& d = design[step];
  if (!table.at_step(step) || !d.components.valid(component)) return 0.0;
  const hashref cell = d.components[component].libcell;
  if (!library.libhash.valid(cell)) return 0.0;
  double worst = 0.0;
  std::string name;
  for (const libpin_record& p : library.libhash[cell].pins) {
    if (p.direction != LIBPIN_INPUT && p.direction != LIBPIN_OUTPUT) continue;
    name.assign(d.components.name(component)).append("/").append(p.name);
    hashref g;
    if (!d.gatepins.find(name, g)) {
      print_error("ERROR: Gatepin %s does not exist.\n", name.c_str());
      continue;
    }
    const delaygatepinhash_record& r = table[g];
    if (missing(r.rise_slack) || missing(r.fall_slack)) continue;
    worst = std::min({worst, r.rise_slack, r.fall_slack});
  }
  return worst;
}

bool table_has_slacks(const TimingTable& table, int step) {
  return table.at_step(step) && table.state >= TABLE_REQUIRED;
}

namespace {
bool slacks_present(const TimingTable& table, int step) {
  if (table_has_slacks(table, step)) return true;
  print_error(table.longest() ? "ERROR: Setup Slack Info NOT Present for TNS Computation!\n"
                              : "ERROR: Hold Slack Info NOT Present for TNS Computation!\n");
  return false;
}
}  // namespace

double get_total_negative_slack(const TimingTable& table, int step) {
  if (!slacks_present(table, step)) return DBL_MAX;
  double tns = 0.0;
  for (const hashref g : timing_endpoint_pins(step)) {
    const delaygatepinhash_record& r = table[g];
    if (r.constraint_flag <= 0) continue;
    double slack = DBL_MAX;
    if ((r.constraint_flag & CONSTRAINT_RISE) && !missing(r.rise_slack)) slack = r.rise_slack;
    if ((r.constraint_flag & CONSTRAINT_FALL) && !missing(r.fall_slack)) slack = std::min(slack, r.fall_slack);
    if (slack < 0.0) tns += slack;
  }
  return round_tns(tns);
}

double get_all_pins_negative_slack(const TimingTable& table, int step) {
  if (!slacks_present(table, step)) return DBL_MAX;
  double tns = table.allpinsnegativeslack;
  if (tns == DBL_MAX) {
    print_warning(
        "WARNING: Negative slack of the constrained pins taken from their required times and arrivals, as RAT "
        "backannotation has not been performed!\n");
    tns = 0.0;
    const bool longest = table.longest();
    design[step].gatepins.for_each([&](hashref g, const auto&) {
      const delaygatepinhash_record& r = table[g];
      if (r.constraint_flag <= 0) return;
      const double rise = longest ? r.rise_RAT - r.rise_arrival : r.rise_arrival - r.rise_RAT;
      const double fall = longest ? r.fall_RAT - r.fall_arrival : r.fall_arrival - r.fall_RAT;
      if ((r.constraint_flag & CONSTRAINT_RISE) && rise < 0.0) tns += rise;
      if ((r.constraint_flag & CONSTRAINT_FALL) && fall < 0.0) tns += fall;
    });
  }
  return round_tns(tns);
}

namespace {
// The gatepin a cross reference names (a component's pin, a port), when cross references are
// kept and it is one of the step's: the pin its name finds, without building and parsing the
// name. False leaves the name look-up to the caller.
bool cross_referenced(hashref ref, const DesignStep& d, hashref& g) {
  if (globalcrossreferencing != 1 || ref.none() || !d.gatepins.valid(ref)) return false;
  g = ref;
  return true;
}
}  // namespace

// The worst endpoint in the order of before: the flip-flops' inputs in component order, then
// the top-level outputs; each pin through its cross reference where there is one (the
// endpoints of a design number in the thousands, and a name look-up builds, parses and hashes
// the full name).
int update_worstslack_gatepin(TimingTable& table, int step, int /*corner*/) {
  if (!table.at_step(step)) return -1;
  const DesignStep& d = design[step];
  hashref worst;
  double best = DBL_MAX;
  std::string name;
  d.components.for_each([&](hashref, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (!library.libhash.valid(cell)) return;
    if (!flipflop_cell(timing_cell(cell.bucket, cell.slot))) return;
    const auto& pins = library.libhash[cell].pins;
    for (size_t i = 0; i < pins.size(); ++i) {
      const libpin_record& p = pins[i];
      if (p.direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!cross_referenced(sl.rec.pingatepin(int(i)), d, g)) {
        name.assign(sl.name).append("/").append(p.name);
        if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
          warn_missing_gatepin("Input", name, "Floating Input?");
          continue;
        }
      }
      if (table[g].constraint_flag > 0) consider(table, g, worst, best);
    }
  });
  if (d.modules.valid(d.topmodule)) {
    const auto& topname = d.modules.name(d.topmodule);
    for (const ModulePortEntry& port : d.modules[d.topmodule].ports) {
      if (port.direction != PORT_OUTPUT) continue;
      hashref g;
      if (cross_referenced(port.gatepin, d, g)) {
        consider(table, g, worst, best);
        continue;
      }
      name.assign(topname).append("/").append(port.name);
      if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
        print_error("ERROR: Cannot Find Module Port Gatepin %s!\n", name.c_str());
        return -1;
      }
      consider(table, g, worst, best);
    }
  }
  table.worstslack = worst;
  return 0;
}
