#include "timing/paths/path_timing.h"

#include <cfloat>
#include <cstdio>

#include "netlist/crossreferencing.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/reports/column_report.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/sequential_pins.h"

namespace path_timing {

namespace {

int pin_direction(hashref g, hashref& cell, int& libpin, int step) {
  libpin = get_gatepin_libindices(g, cell, step);
  hashref component;
  if (libpin < 0 || get_component_from_gatepin(g, component, step) != 1) return -1;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  return lc && size_t(libpin) < lc->pins.size() ? lc->pins[size_t(libpin)].direction : LIBPIN_UNKNOWN;
}

void evaluate(const TimingTable& table, hashref cell, int corner, int libpin, int k,
              const timinghash_arccontainer_record& c, char direction, point& target, const point& source) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  if (!t || (t->celltype != CELLTYPE_SEQUENTIAL && t->celltype != CELLTYPE_COMBINATIONAL)) return;
  const delaygatepinhash_record& r = table[target.gatepin];
  double rise = r.rise_load, fall = r.fall_load;
  if (rise == 0 && fall == 0) rise = fall = r.total_load;
  target.direction = direction;
  for (int a = 0; a < c.arccount(); ++a) {
    const std::string& name = c.arcnames[size_t(a)];
    const double load = direction == 'r' ? rise : fall;
    const bool delay = name == (direction == 'r' ? "cell_rise" : "cell_fall");
    const bool slew = name == (direction == 'r' ? "rise_transition" : "fall_transition");
    if (!delay && !slew) continue;
    const double v = get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), libpin, k, a, source.transition, load);
    if (delay) target.arrival = source.arrival + v;
    if (slew) target.transition = v;
  }
}

char opposite(char d) { return d == 'r' ? 'f' : 'r'; }

}  // namespace

int annotate_stage(const TimingTable& table, point& target, int& nonunate, int mode, int corner, int step,
                   const point& source) {
  target.arrival = target.transition = target.slack = 0;
  target.direction = 0;
  nonunate = -1;
  hashref scell, tcell;
  int spin = -1, tpin = -1;
  pin_direction(source.gatepin, scell, spin, step);
  const int tdir = pin_direction(target.gatepin, tcell, tpin, step);
  if (tdir < 0 || tdir == LIBPIN_INPUT) {
    // A wire stage: a lumped RC estimate of the driven net's box.
    const double length = table[source.gatepin].net_hpwl;
    double wiredelay = 0, wireslew = 0;
    if (length > 0 && lowestmetalh != 0) {
      wiredelay = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, length);
      wireslew = get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, length);
    }
    target.arrival = source.arrival + wiredelay;
    target.transition = source.transition + wireslew;
    target.direction = source.direction;
    return 1;
  }
  if (tdir != LIBPIN_OUTPUT) return 1;
  if (spin < 0 || scell != tcell) {
    print_error("ERROR: Gatepins %s and %s are NOT Related!\n", design[step].gatepins.name(source.gatepin).c_str(),
                design[step].gatepins.name(target.gatepin).c_str());
    return -1;
  }
  const timinghash_slot* t = timing_cell(tcell.bucket, tcell.slot);
  const bool sequential = t && t->celltype == CELLTYPE_SEQUENTIAL;
  if (sequential) nonunate = 1;
  const timinghash_pin_record* tp = timing_pin(tcell.bucket, tcell.slot, corner, tpin);
  int previous = 0;
  char current = 0;
  for (int k = 0; tp && k < tp->containercount(); ++k) {
    const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
    if (c.relatedpin != spin) continue;
    const int sense = c.timingsense;
    if (sense == TSENSE_NON_UNATE || (sense == TSENSE_NONE && sequential)) {
      nonunate = 1;
      current = mode == 0 ? source.direction : opposite(source.direction);
    } else if (previous != 0 && previous != sense && sense != TSENSE_NONE) {
      nonunate = 1;
      if (mode == 0) return 1;
      current = sense == TSENSE_NEGATIVE ? opposite(source.direction) : source.direction;
    } else if (sense == TSENSE_NEGATIVE || sense == TSENSE_POSITIVE) {
      if (mode == 1 && previous == 0) {
        previous = sense;
        continue;
      }
      current = sense == TSENSE_NEGATIVE ? opposite(source.direction) : source.direction;
    }
    if (current) evaluate(table, tcell, corner, tpin, k, c, current, target, source);
    previous = sense;
  }
  return 1;
}

namespace {

int ff_check(const TimingTable& table, path& p, int corner, int step, double& slack) {
  const point& last = p.back();
  const delaygatepinhash_record& r = table[last.gatepin];
  if (r.constraint_flag <= 0) return -1;
  hashref component, cell;
  const int datapin = get_gatepin_libindices(last.gatepin, cell, step);
  if (datapin < 0 || get_component_from_gatepin(last.gatepin, component, step) != 1) {
    print_error("ERROR: Specified Gatepin %s is Top-Level I/O!\n", design[step].gatepins.name(last.gatepin).c_str());
    return -1;
  }
  if (!is_flipflop_cell(cell)) {
    print_error("ERROR: Component is NOT Flip-Flop!\n");
    return -1;
  }
  hashref clock;
  if (get_ff_clock_gatepin(component, cell, clock, corner, step) < 0) return -1;
  const bool setup = table.longest();
  double period = 0;
  if (setup && !ff_capture_period(table, clock, period, step)) return -1;
  const delaygatepinhash_record& cr = table[clock];
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, datapin);
  for (int k = 0; tp && k < tp->containercount(); ++k) {
    const timinghash_arccontainer_record& c = tp->containers[size_t(k)];
    const int type = c.timingtype;
    bool rising;
    if (setup && (type == 106 || type == 108))
      rising = true;
    else if (setup && (type == 107 || type == 109))
      rising = false;
    else if (!setup && (type == 104 || type == 112))
      rising = true;
    else if (!setup && (type == 105 || type == 113))
      rising = false;
    else
      continue;
    const char* arc = last.direction == 'r' ? "rise_constraint" : "fall_constraint";
    for (int a = 0; a < c.arccount(); ++a) {
      if (c.arcnames[size_t(a)] != arc) continue;
      const double clockslew = rising ? cr.rise_transition : cr.fall_transition;
      const double clockarrival = rising ? cr.rise_arrival : cr.fall_arrival;
      const double constraint =
          get_LUT_constraint(cell.bucket, cell.slot, uint8_t(corner), datapin, k, a, clockslew, last.transition);
      slack = setup ? clockarrival + period - constraint - last.arrival : last.arrival - (constraint + clockarrival);
      return 1;
    }
  }
  return -1;
}

int port_check(const TimingTable& table, path& p, double& slack) {
  const point& last = p.back();
  const delaygatepinhash_record& r = table[last.gatepin];
  if (!r.sdc || r.constraint_flag <= 0) return -1;
  const int index = last.direction == 'r' ? r.sdc->rise_clock_index : r.sdc->fall_clock_index;
  const double outputdelay = last.direction == 'r' ? r.sdc->rise_output_delay : r.sdc->fall_output_delay;
  const bool clocks = clocksnum() > 0;
  const clocksarray_record* clock =
      clocks ? &clocksarray[index >= 0 && uint64_t(index) < clocksnum() ? size_t(index) : 0] : nullptr;
  const double edge = clock && !clock->waveform.rising.empty() ? clock->waveform.rising[0] : 0.0;
  if (table.longest())
    slack = (clock ? clock->period + edge : 0.0) - outputdelay - last.arrival;
  else
    slack = last.arrival - (clock ? edge + outputdelay : -DBL_MAX);
  return 1;
}

}  // namespace

int check_path_setup_hold(const TimingTable& table, path& p, int corner, int step) {
  if (p.empty()) return -1;
  hashref component;
  double slack = 0;
  const int status = get_component_from_gatepin(p.back().gatepin, component, step) == 1
                         ? ff_check(table, p, corner, step, slack)
                         : port_check(table, p, slack);
  if (status < 0) {
    print_error("ERROR: Path endpoint %s Slack calculation Failed!\n", design[step].gatepins.name(p.back().gatepin).c_str());
    return -1;
  }
  for (point& pt : p) pt.slack = slack;
  return 1;
}

namespace {

std::vector<hashref> point_list(const TimingTable& table, int step, bool start) {
  std::vector<hashref> out;
  const DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule)) {
    const auto& ports = d.modules[d.topmodule].ports;
    for (size_t i = 0; i < ports.size(); ++i) {
      if (ports[i].direction != (start ? PORT_INPUT : PORT_OUTPUT)) continue;
      hashref g;
      if (get_gatepin_from_component_or_moduleport(d.topmodule, int(i), g, 1, step) != 1 || !d.gatepins.valid(g)) {
        print_warning("WARNING: Cannot Find PI Gatepin %s!\n", ports[i].name.c_str());
        continue;
      }
      out.push_back(g);
    }
  }
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    const hashref cell = sl.rec.libcell;
    if (!is_flipflop_cell(cell)) return;
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    for (size_t p = 0; lc && p < lc->pins.size(); ++p) {
      if (lc->pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (!component_pin_gatepin(c, int(p), g, step)) {
        print_warning("WARNING: Cannot Find Output Gatepin %s/%s.\n", sl.name.c_str(), lc->pins[p].name.c_str());
        continue;
      }
      const int flag = table.in_range(g) ? table[g].constraint_flag : 0;
      if (start ? is_clocktree_flag(flag) : flag > 0) out.push_back(g);
    }
  });
  return out;
}

}  // namespace

std::vector<hashref> timing_startpoints(const TimingTable& table, int step) { return point_list(table, step, true); }
std::vector<hashref> timing_endpoints(const TimingTable& table, int step) { return point_list(table, step, false); }

void dump_path_columns(const TimingTable& table, const path& p, bool capacitance, int digits, int step) {
  std::vector<std::string> lines = {capacitance ? "Point\tCapacitance\tTrans\tIncr\tPath\t(r/f)\tSlack"
                                                : "Point\tTrans\tIncr\tPath\t(r/f)\tSlack"};
  double previous = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const point& pt = p[i];
    const double incr = i == 0 ? pt.arrival : pt.arrival - previous;
    previous = pt.arrival;
    char buf[512];
    const std::string& name = design[step].gatepins.name(pt.gatepin);
    const char* edge = pt.direction == 'r' ? "rise" : "fall";
    if (capacitance)
      snprintf(buf, sizeof buf, "%s\t%.*lf\t%.*lf\t%.*lf\t%.*lf\t%s\t%.*lf", name.c_str(), digits,
               table[pt.gatepin].total_load, digits, pt.transition, digits, incr, digits, pt.arrival, edge, digits,
               pt.slack);
    else
      snprintf(buf, sizeof buf, "%s\t%.*lf\t%.*lf\t%.*lf\t%s\t%.*lf", name.c_str(), digits, pt.transition, digits,
               incr, digits, pt.arrival, edge, digits, pt.slack);
    lines.push_back(buf);
  }
  dump_columnformatted_report(lines, 0);
}

}  // namespace path_timing
