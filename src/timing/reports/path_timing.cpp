#include "timing/reports/path_timing.h"

#include <cfloat>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/interpolation.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/launch_edges.h"
#include "timing/required/sequential_pins.h"

namespace {

char opposite(char direction) { return direction == 'r' ? 'f' : 'r'; }

// The arcs of one timing group into the target for a direction: the delay and slew tables.
void evaluate_group(const timinghash_pin_record& pin, hashref cell, int corner, int targetpin, int group,
                    char direction, double riseload, double fallload, const timingpath_point_record& source,
                    timingpath_point_record& target) {
  const timinghash_arccontainer_record& c = pin.containers[size_t(group)];
  const bool rise = direction == 'r';
  target.direction = direction;
  for (int a = 0; a < c.arccount(); ++a) {
    const std::string& name = c.arcnames[size_t(a)];
    const double load = rise ? riseload : fallload;
    if (name == (rise ? "cell_rise" : "cell_fall"))
      target.arrival = source.arrival + get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), targetpin, group, a,
                                                      source.transition, load);
    else if (name == (rise ? "rise_transition" : "fall_transition"))
      target.transition =
          get_LUT_delay(cell.bucket, cell.slot, uint8_t(corner), targetpin, group, a, source.transition, load);
  }
}

void write_slack(timing_path& path, double slack) {
  for (timingpath_point_record& p : path) p.slack = slack;
}

// The flip-flop of the path's end pin and its clock pin's gatepin; false after its message.
bool endpoint_flipflop(const TimingTable& table, const timing_path& path, int corner, int step, hashref& cell,
                       int& datapin, hashref& clockpin) {
  const timingpath_point_record& last = path.back();
  if (table[last.gatepin].constraint_flag <= 0) return false;
  const auto& name = design[step].gatepins.name(last.gatepin);
  hashref component;
  datapin = get_gatepin_libindices(last.gatepin, cell, step);
  if (datapin < 0) {
    print_error("ERROR: Specified Gatepin %s is Top-Level I/O!\n", name.c_str());
    return false;
  }
  if (get_component_from_gatepin(last.gatepin, component, step) != 1) {
    print_error("ERROR: Cannot Find Component!\n");
    return false;
  }
  if (!is_flipflop_cell(cell)) {
    print_error("ERROR: Component is NOT Flip-Flop!\n");
    return false;
  }
  if (get_ff_clock_gatepin(component, cell, clockpin, corner, step) < 0) {
    print_error("ERROR: Cannot Find Component's Clock Gatepin %s/clock!\n", design[step].components.name(component).c_str());
    return false;
  }
  return true;
}

// The edge the path's first point was launched on, by the direction it starts with.
int path_launch_edge(const TimingTable& table, const timing_path& path, int step) {
  return start_launch_edge(table, path.front().gatepin, path.front().direction != 'f', step);
}

// The capture period of a flip-flop clock pin; false after its message.
bool capture_period(const TimingTable& table, hashref clockpin, int step, double& period) {
  period = 0.0;
  if (!is_clocktree_flag(table[clockpin].constraint_flag)) return true;
  if (const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(clockpin)) {
    if (cd->launchcount() == 1 && cd->launchclocks[0] >= 0 && uint64_t(cd->launchclocks[0]) < clocksnum()) {
      period = clocksarray[size_t(cd->launchclocks[0])].period;
      return true;
    }
  }
  const auto& name = design[step].gatepins.name(clockpin);
  if (clocksnum() == 0) {
    print_error("ERROR: Unable to determine Clock for Gatepin %s, and no clock is defined!\n", name.c_str());
    return false;
  }
  print_error("ERROR: Unable to determine Clock for Gatepin %s.\n", name.c_str());
  period = clocksarray[0].period;
  if (period == 0.0) {
    print_error("ERROR: Invalid Period Value.\n");
    return false;
  }
  return true;
}

// The constraint of the first group of the data pin whose type is one of `rising` (clock rise) or
// `falling` (clock fall) and that has the arc of the path's last direction: 1; 0 when the pin has
// such groups but none checks that direction (a reset's release alone, say: a path ending on the
// other edge is no timing path); -1 when it has none.
template <size_t N>
int endpoint_constraint(const TimingTable& table, hashref cell, int datapin, hashref clockpin, int corner,
                         const timingpath_point_record& last, const int (&rising)[N], const int (&falling)[N],
                         double& constraint, double& clockarrival, bool& clockrise) {
  const timinghash_pin_record* pin = timing_pin(cell.bucket, cell.slot, corner, datapin);
  if (!pin) return -1;
  const delaygatepinhash_record& clock = table[clockpin];
  const std::string arc = last.direction == 'r' ? "rise_constraint" : "fall_constraint";
  bool checked = false;  // a group of the types, of either direction
  for (int g = 0; g < pin->containercount(); ++g) {
    const int type = pin->containers[size_t(g)].timingtype;
    bool rise = false, used = false;
    for (size_t k = 0; k < N; ++k) {
      if (type == rising[k]) used = rise = true;
      if (type == falling[k]) used = true;
    }
    if (!used) continue;
    checked = true;
    const timinghash_arccontainer_record& c = pin->containers[size_t(g)];
    for (int a = 0; a < c.arccount(); ++a) {
      if (c.arcnames[size_t(a)] != arc) continue;
      const double clockslew = rise ? clock.rise_transition : clock.fall_transition;
      clockarrival = rise ? clock.rise_arrival : clock.fall_arrival;
      clockrise = rise;
      constraint = get_LUT_constraint(cell.bucket, cell.slot, uint8_t(corner), datapin, g, a, clockslew,
                                      last.transition);
      return 1;
    }
  }
  return checked ? 0 : -1;
}

// The clock of an output port's check: the SDC record's clock of the direction when the port's
// clock domains list it, else the first one they list, else clock 0.
long moduleport_clock(const gatepin_sdc_record& sdc, hashref g, char direction) {
  const long wanted = direction == 'r' ? sdc.rise_clock_index : sdc.fall_clock_index;
  if (const gatepinclockdomainhash_record* cd = get_gatepin_clockdomains(g)) {
    for (int32_t c : cd->launchclocks)
      if (c == wanted) return wanted;
    if (!cd->launchclocks.empty()) return cd->launchclocks[0];
  }
  return 0;
}

double first_rising_edge(long clock) {
  const clocksarray_record& c = clocksarray[size_t(clock)];
  return c.waveform.rising.empty() ? 0.0 : c.waveform.rising[0];
}

int moduleport_check(const TimingTable& table, timing_path& path, bool setup) {
  if (path.empty()) return -1;
  const timingpath_point_record& last = path.back();
  const delaygatepinhash_record& r = table[last.gatepin];
  const gatepin_sdc_record* sdc = table.sdc(last.gatepin, r);
  if (!sdc || r.constraint_flag <= 0) return -1;
  const double outputdelay = last.direction == 'r' ? sdc->rise_output_delay : sdc->fall_output_delay;
  const bool clocks = clocksnum() > 0;
  long clock = clocks ? moduleport_clock(*sdc, last.gatepin, last.direction) : -1;
  if (clocks && (clock < 0 || uint64_t(clock) >= clocksnum())) clock = 0;
  const double period = clocks ? clocksarray[size_t(clock)].period : 0.0;
  double edge = clocks ? first_rising_edge(clock) : 0.0;
  // A delay from the rising edge is required a period after it (setup), at it (hold); one from
  // the falling edge (-clock_fall) at the first falling edge after the path's launch edge (setup),
  // the one before that (hold).
  double shift = period;
  if (clocks && output_capture_edge(table, last.gatepin, last.direction == 'r') == EDGE_FALLING) {
    edge = clock_edge_time(EDGE_FALLING, period);
    shift = capture_shift(true, path_launch_edge(table, path, table.step()), EDGE_FALLING, period);
  }
  double slack;
  if (setup) {
    const double required = (clocks ? edge + shift : 0.0) - outputdelay;
    slack = required - last.arrival;
  } else {
    const double reference = clocks ? edge + shift - period + outputdelay : -DBL_MAX;
    slack = last.arrival - reference;
  }
  write_slack(path, slack);
  return 1;
}

}  // namespace

int timing_annotate_from_gatepin_to_gatepin(const TimingTable& table, timingpath_point_record& target, int& nonunate,
                                            int mode, int corner, int step, const timingpath_point_record& source) {
  target.arrival = target.transition = target.slack = 0.0;
  target.direction = 0;
  nonunate = -1;
  hashref sourcecell, targetcell;
  const int sourcepin = get_gatepin_libindices(source.gatepin, sourcecell, step);
  const int targetpin = get_gatepin_libindices(target.gatepin, targetcell, step);
  const int direction =
      targetpin >= 0 && library.libhash.valid(targetcell) ? library.libhash[targetcell].pins[size_t(targetpin)].direction
                                                          : LIBPIN_INPUT;
  if (targetpin < 0 || direction == LIBPIN_INPUT) {
    // A wire stage: the lumped RC of the source's net on the estimate layer.
    const double length = table.loads(source.gatepin).net_hpwl;
    double delay = 0.0, slew = 0.0;
    if (length > 0.0 && library.liblayerhash.built() && lowestmetalh != 0) {
      delay = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, length);
      slew = get_BB_wire_lumped_RC_slew(lowestmetalh, lowestmetald, length);
    }
    target.arrival = source.arrival + delay;
    target.transition = source.transition + slew;
    target.direction = source.direction;
    return 1;
  }
  if (direction != LIBPIN_OUTPUT) return 1;
  if (sourcepin < 0 || sourcecell != targetcell) {
    print_error("ERROR: Gatepins %s and %s are NOT Related!\n", design[step].gatepins.name(source.gatepin).c_str(),
                design[step].gatepins.name(target.gatepin).c_str());
    return -1;
  }
  const driver_load_record& load = table.loads(target.gatepin);
  double riseload = load.rise_load, fallload = load.fall_load;
  if (riseload == 0.0 && fallload == 0.0) riseload = fallload = load.total_load;
  const timinghash_slot* cell = timing_cell(targetcell.bucket, targetcell.slot);
  const int celltype = cell ? cell->celltype : CELLTYPE_COMBINATIONAL;
  const bool sequential = celltype == CELLTYPE_SEQUENTIAL;
  if (sequential) nonunate = 1;
  const timinghash_pin_record* pin = timing_pin(targetcell.bucket, targetcell.slot, corner, targetpin);
  if (!pin) return 1;
  const bool evaluates = celltype == CELLTYPE_SEQUENTIAL || celltype == CELLTYPE_COMBINATIONAL;
  int previous = 0;
  char current = 0;
  hashref component;
  if (get_component_from_gatepin(target.gatepin, component, step) != 1) component = hashref{};
  for (int g = 0; g < pin->containercount(); ++g) {
    if (pin->containers[size_t(g)].relatedpin != sourcepin) continue;
    // The constants on the cell's other inputs can leave a non-unate arc one sense, or none.
    const int sense = component.none() ? pin->containers[size_t(g)].timingsense
                                       : arc_sense_under_constants(table, pin->containers[size_t(g)], component,
                                                                   targetcell, targetpin, step);
    if (sense == ARC_SENSE_NONE) continue;
    char out;
    if (sense == TSENSE_NON_UNATE) {
      nonunate = 1;
      out = mode == 0 ? source.direction : opposite(source.direction);
    } else {
      if (previous != 0 && previous != sense) {
        nonunate = 1;
        if (mode == 0) return 1;
      }
      if (sense == TSENSE_NEGATIVE || sense == TSENSE_POSITIVE) {
        if (mode == 1 && previous == 0) {
          previous = sense;
          continue;
        }
        out = sense == TSENSE_NEGATIVE ? opposite(source.direction) : source.direction;
      } else if (sequential) {
        out = mode == 0 ? source.direction : opposite(source.direction);
      } else {
        out = current;
      }
    }
    current = out;
    if (out != 0 && evaluates) evaluate_group(*pin, targetcell, corner, targetpin, g, out, riseload, fallload, source, target);
    previous = sense;
  }
  return 1;
}

int timing_path_endpoint_ff_setup_check(timing_path& path, int corner, int step) {
  if (path.empty()) return -1;
  const TimingTable& table = delaylongestgatepinhash;
  hashref cell, clockpin;
  int datapin = -1;
  if (!endpoint_flipflop(table, path, corner, step, cell, datapin, clockpin)) return -1;
  double period = 0.0;
  if (!capture_period(table, clockpin, step, period)) return -1;
  static const int rising[] = {106, 108}, falling[] = {107, 109};  // setup, recovery
  double constraint = 0.0, clockarrival = 0.0;
  bool clockrise = true;
  const int found = endpoint_constraint(table, cell, datapin, clockpin, corner, path.back(), rising, falling,
                                        constraint, clockarrival, clockrise);
  if (found != 1) return found;
  const double shift = capture_shift(true, path_launch_edge(table, path, step),
                                     clock_edge_of(table, clockpin, clockrise, step), period);
  write_slack(path, clockarrival + shift - constraint - path.back().arrival);
  return 1;
}

int timing_path_endpoint_ff_hold_check(timing_path& path, int corner, int step) {
  if (path.empty()) return -1;
  const TimingTable& table = delayshortestgatepinhash;
  hashref cell, clockpin;
  int datapin = -1;
  if (!endpoint_flipflop(table, path, corner, step, cell, datapin, clockpin)) return -1;
  static const int rising[] = {104, 112}, falling[] = {105, 113};  // hold, removal
  double constraint = 0.0, clockarrival = 0.0;
  bool clockrise = true;
  const int found = endpoint_constraint(table, cell, datapin, clockpin, corner, path.back(), rising, falling,
                                        constraint, clockarrival, clockrise);
  if (found != 1) return found;
  const double period = clocksnum() == 1 ? clocksarray[0].period : 0.0;
  const double shift = capture_shift(false, path_launch_edge(table, path, step),
                                     clock_edge_of(table, clockpin, clockrise, step), period);
  write_slack(path, path.back().arrival - (constraint + (clockarrival + shift)));
  return 1;
}

int timing_path_endpoint_moduleport_setup_check(timing_path& path) {
  return moduleport_check(delaylongestgatepinhash, path, true);
}

int timing_path_endpoint_moduleport_hold_check(timing_path& path) {
  return moduleport_check(delayshortestgatepinhash, path, false);
}

int check_timing_path_setup_hold(const TimingTable& table, timing_path& path, int corner, int step) {
  if (!table.exists() || path.empty()) return -1;
  hashref component;
  const bool port = get_component_from_gatepin(path.back().gatepin, component, step) != 1;
  const bool setup = table.longest();
  int result;
  if (port)
    result = setup ? timing_path_endpoint_moduleport_setup_check(path) : timing_path_endpoint_moduleport_hold_check(path);
  else
    result = setup ? timing_path_endpoint_ff_setup_check(path, corner, step)
                   : timing_path_endpoint_ff_hold_check(path, corner, step);
  if (result == -1) {
    print_error("ERROR: Path endpoint %s Slack calculation Failed!\n",
                design[step].gatepins.name(path.back().gatepin).c_str());
    return -1;
  }
  return result;
}
