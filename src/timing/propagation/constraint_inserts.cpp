#include "timing/propagation/constraint_inserts.h"

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/propagation_settings.h"

namespace {

// The step's table, built when absent (a table of another step is built again).
bool ensure_table(TimingTable& table, int step) {
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  return table.exists();
}

// The direction of a top-level port, after the refusal line of a pin that is none.
int toplevel_direction_or_refuse(hashref g, int step) {
  const int direction = toplevel_port_direction(g, step);
  if (direction == PORT_UNKNOWN)
    print_error("ERROR: Gatepin %s is NOT Top-Level I/O!\n",
                design[step].gatepins.valid(g) ? design[step].gatepins.name(g).c_str() : "(none)");
  return direction;
}

}  // namespace

int insert_input_gatepin_delay(TimingTable& table, hashref g, int clock, int step, double rise, double fall,
                               bool clock_fall) {
  const int direction = toplevel_direction_or_refuse(g, step);
  if (direction == PORT_UNKNOWN) return -1;
  const auto& name = design[step].gatepins.name(g);
  if (direction != PORT_INPUT) {
    print_error("ERROR: Moduleport %s is NOT Top-Level Input!\n", name.c_str());
    return -1;
  }
  if (!ensure_table(table, step)) return -1;
  delaygatepinhash_record& r = table[g];
  if (rise >= 0) r.rise_arrival = rise;
  if (fall >= 0) r.fall_arrival = fall;
  const long clocks = long(clocksnum());
  uint8_t edges = 0;
  if (clocks == 0 || (clock >= 0 && clock < clocks)) {
    int flag = r.constraint_flag < 0 ? 0 : r.constraint_flag;
    if (rise >= 0) flag |= CONSTRAINT_RISE;
    if (fall >= 0) flag |= CONSTRAINT_FALL;
    if (r.constraint_flag >= 0) r.constraint_flag = int8_t(flag);
    edges = uint8_t((rise >= 0 ? CONSTRAINT_RISE : 0) | (fall >= 0 ? CONSTRAINT_FALL : 0));
  } else {
    print_warning("WARNING: NO Associated Clock Specified For Input Gatepin %s Delay\n", name.c_str());
  }
  if (clocks > 1 && clock >= 0 && clock < clocks && ICVactive != 1) insert_clock_domain_to_gatepin(g, clock, step);
  if (gatepin_sdc_record* sdc = init_gatepin_SDC(table, g)) {
    sdc->annotated = 1;
    sdc->delay_edges = uint8_t(sdc->delay_edges | edges);
    // The falling edge's clock stays when a delay from another clock is added (that clock's
    // data still launch on it); the same clock given from its rising edge takes it back.
    for (const bool r : {true, false}) {
      if ((r ? rise : fall) < 0) continue;
      int32_t& index = r ? sdc->rise_clock_falling_index : sdc->fall_clock_falling_index;
      if (clock_fall && clock >= 0)
        index = int32_t(clock);
      else if (index == int32_t(clock) || clocks < 2)
        index = -1;
    }
  }
  return 0;
}

int insert_output_gatepin_delay(TimingTable& table, hashref g, int clock, int step, double rise, double fall,
                                bool clock_fall) {
  const int direction = toplevel_direction_or_refuse(g, step);
  if (direction == PORT_UNKNOWN) return -1;
  const auto& name = design[step].gatepins.name(g);
  if (direction != PORT_OUTPUT) {
    print_error("ERROR: Moduleport %s is NOT Top-Level Output!\n", name.c_str());
    return -1;
  }
  if (!ensure_table(table, step)) return -1;
  gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
  if (!sdc) return -1;
  delaygatepinhash_record& r = table[g];
  const bool hasrise = rise > OUTPUT_DELAY_NOT_GIVEN, hasfall = fall > OUTPUT_DELAY_NOT_GIVEN;
  // Hold requirements are the negated delays: the data must stay until after them.
  const double sign = table.longest() ? 1.0 : -1.0;
  int flag = r.constraint_flag < 0 ? 0 : r.constraint_flag;
  if (hasrise) flag |= CONSTRAINT_RISE;
  if (hasfall) flag |= CONSTRAINT_FALL;
  if (r.constraint_flag >= 0) r.constraint_flag = int8_t(flag);
  sdc->delay_edges = uint8_t(sdc->delay_edges | (hasrise ? CONSTRAINT_RISE : 0) | (hasfall ? CONSTRAINT_FALL : 0));
  if (clocksnum() > 0) {
    if (clock < 0 || uint64_t(clock) >= clocksnum()) {
      print_warning("WARNING: NO Associated Clock Specified For Output Gatepin %s Delay\n", name.c_str());
      clock = 0;
    }
  } else {
    clock = -1;
  }
  // Kept with or without a clock: the port check derives the required times from it (capture
  // time 0 without a clock), and -add_delay adds to it.
  // Required from the clock's falling edge (-clock_fall): its clock, as an input's launch edge.
  const int32_t edge = clock_fall && clock >= 0 ? int32_t(clock) : -1;
  if (hasrise) {
    sdc->rise_output_delay = sign * rise;
    sdc->rise_clock_index = clock;
    sdc->rise_clock_falling_index = edge;
  }
  if (hasfall) {
    sdc->fall_output_delay = sign * fall;
    sdc->fall_clock_index = clock;
    sdc->fall_clock_falling_index = edge;
  }
  if (clocksnum() == 0) {
    // The required times the port check will give them: 0 - delay (setup), the negated delay
    // as stored (hold).
    if (hasrise) r.rise_RAT = table.longest() ? -sdc->rise_output_delay : sdc->rise_output_delay;
    if (hasfall) r.fall_RAT = table.longest() ? -sdc->fall_output_delay : sdc->fall_output_delay;
  }
  sdc->annotated = 1;
  return 0;
}

int insert_gatepin_uncertainty(TimingTable& table, hashref g, int step, double rise, double fall) {
  if (!ensure_table(table, step)) return -1;
  gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
  if (!sdc) return -1;
  if (rise >= 0) sdc->rise_uncertainty = rise;
  if (fall >= 0) sdc->fall_uncertainty = fall;
  return 0;
}

int insert_input_gatepin_delay_longest(hashref g, int clock, int step, double rise, double fall) {
  return insert_input_gatepin_delay(delaylongestgatepinhash, g, clock, step, rise, fall);
}
int insert_input_gatepin_delay_shortest(hashref g, int clock, int step, double rise, double fall) {
  return insert_input_gatepin_delay(delayshortestgatepinhash, g, clock, step, rise, fall);
}
int insert_output_gatepin_delay_longest(hashref g, int clock, int step, double rise, double fall) {
  return insert_output_gatepin_delay(delaylongestgatepinhash, g, clock, step, rise, fall);
}
int insert_output_gatepin_delay_shortest(hashref g, int clock, int step, double rise, double fall) {
  return insert_output_gatepin_delay(delayshortestgatepinhash, g, clock, step, rise, fall);
}
int insert_gatepin_uncertainty_longest(hashref g, int step, double rise, double fall) {
  return insert_gatepin_uncertainty(delaylongestgatepinhash, g, step, rise, fall);
}
int insert_gatepin_uncertainty_shortest(hashref g, int step, double rise, double fall) {
  return insert_gatepin_uncertainty(delayshortestgatepinhash, g, step, rise, fall);
}
