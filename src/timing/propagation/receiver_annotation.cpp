#include "timing/propagation/receiver_annotation.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/delay/arc_delays.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/forward_flags.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_timing.h"
#include "timing/propagation/driver_annotation.h"

namespace {

// A port of the top module: read from the gatepin's kind when cross references exist.
bool is_toplevel_port(hashref g, int step) {
  const DesignStep& d = design[step];
  if (globalcrossreferencing == 1 && !(d.gatepins[g].kind & GATEPIN_TOPLEVEL)) return false;
  return get_moduleport_index_from_gatepin(g, d.topmodule, step) >= 0;
}

// The launch entries of a top-level input with delays from two or more clocks: one per clock,
// with the LAUNCH_ bits of its edges where a delay was given from a clock's falling edge (a
// clock whose rise and fall come from different edges has an entry for each), so that each
// clock's data are paired from the edge its delay names; none where all come from rising edges.
// The port's record is made again when its entries differ, and the other analysis told.
void input_launch_entries(const TimingTable& table, hashref port, const gatepin_sdc_record& sdc,
                          gatepinclockdomainhash_record& rec) {
  std::vector<int32_t> clocks, entries;
  for (const int32_t c : rec.launchclocks)
    if (std::find(clocks.begin(), clocks.end(), c) == clocks.end()) clocks.push_back(c);
  const int32_t fromfall[2] = {sdc.rise_clock_falling_index, sdc.fall_clock_falling_index};
  auto falls = [&](int32_t c) { return fromfall[0] == c || fromfall[1] == c; };
  const bool split = std::any_of(clocks.begin(), clocks.end(), falls);
  std::vector<uint8_t> bits;
  for (const int32_t c : clocks) {
    if (!split) {
      entries.push_back(c);
      continue;
    }
    const bool rise = fromfall[0] == c, fall = fromfall[1] == c;
    for (const bool falling : {false, true}) {
      const uint8_t known = uint8_t((rise == falling ? LAUNCH_RISE_KNOWN : 0) | (fall == falling ? LAUNCH_FALL_KNOWN : 0));
      if (!known) continue;
      entries.push_back(c);
      bits.push_back(uint8_t(known | (falling ? LAUNCH_FALLING_EDGE : 0)));
    }
  }
  if (entries == rec.launchclocks && bits == rec.launchedges()) return;
  // The other analysis' arrivals stay with the entries they belong to.
  if (!table.longest()) rec.keep_arrivals_apart(true);
  rec.launchclocks.swap(entries);
  rec.delayrise.assign(rec.launchclocks.size(), 0.0);
  rec.delayfall.assign(rec.launchclocks.size(), 0.0);
  if (bits.empty())
    rec.clear_launchedges();
  else
    rec.make_launchedges().swap(bits);
  note_launch_entries_remade(port, table.longest());
}

// A top-level input with an input delay starts the data of its launch clocks: its clock-domain
// arrival for each of them is its arrival in this analysis's table, measured from the clock's
// first edge the entry launches on (its rising one unless the delay was given from its falling
// one), which the clock pair adds back as the launch edge, so that the pins it drives over a
// wire carry the delay as a gate's output does. Each analysis has its own in the record, from
// the delay its table holds.
void refresh_input_clock_domain_arrivals(const TimingTable& table, hashref port, gatepinclockdomainhash_record& rec,
                                         int step) {
  const delaygatepinhash_record& p = table[port];
  const gatepin_sdc_record* sdc = table.sdc(port, p);
  if (!sdc || !sdc->annotated || is_clocktree_flag(p.constraint_flag)) return;
  if (toplevel_port_direction(port, step) != PORT_INPUT || rec.launchcount() == 0) return;
  input_launch_entries(table, port, *sdc, rec);
  std::vector<double>& rise = rec.write_arrivals(table, true);
  std::vector<double>& fall = rec.write_arrivals(table, false);
  for (int k = 0; k < rec.launchcount(); ++k) {
    const int32_t clock = rec.launchclocks[size_t(k)];
    if (clock < 0 || uint64_t(clock) >= clocksnum()) continue;
    const clock_waveform_record& w = clocksarray[size_t(clock)].waveform;
    const std::vector<double>& edges = (rec.launch_edge_bits(k) & LAUNCH_FALLING_EDGE) ? w.falling : w.rising;
    const double edge = edges.empty() ? 0.0 : edges[0];
    rise[size_t(k)] = p.rise_arrival - edge;
    fall[size_t(k)] = p.fall_arrival - edge;
  }
}

}  // namespace

void timing_annotate_successor_input_gatepin(TimingTable& table, hashref driver, hashref receiver, int sequential,
                                             int step, const pi_model& pi, uint8_t save, driver_waveforms& waveform,
                                             bool component_pin) {
  if (!table.exists() || !table.in_range(driver) || !table.in_range(receiver)) return;
  if (save) save_gatepin_in_incrementalrestorehash(table, receiver, step);
  const delaygatepinhash_record& d = table[driver];
  delaygatepinhash_record& r = table[receiver];
  timing_annotate_successor_input_records(table, driver, d, receiver, r, sequential, step, pi, 0, waveform,
                                          component_pin);
}

void timing_annotate_successor_input_records(TimingTable& table, hashref driver, const delaygatepinhash_record& d,
                                             hashref receiver, delaygatepinhash_record& r, int sequential, int step,
                                             const pi_model& pi, uint8_t save, driver_waveforms& waveform,
                                             bool component_pin) {
  if (save) save_gatepin_in_incrementalrestorehash(table, receiver, step);

  const wire_timing wire = calculate_interconnect_timing_from_output_to_input_gatepin(
      driver, receiver, step, pi, waveform.risetimes.data(), waveform.risevalues.data(), waveform.points,
      waveform.falltimes.data(), waveform.fallvalues.data(), waveform.points, table.rcnet_side());

  const bool queued = !delay_incremental_queue(table).empty();
  const bool writeslews = !queued || incrementaltimingoverwritemode == 1 || incrementaltimingoverwritemode == 3;
  const bool writearrivals = !queued || incrementaltimingoverwritemode == 2 || incrementaltimingoverwritemode == 3;

  if (writeslews) {
    switch (RCmode) {
      case RCMODE_LUMPED:
        r.rise_transition = d.rise_transition + wire.riseslew;
        r.fall_transition = d.fall_transition + wire.fallslew;
        break;
      case RCMODE_PIMODEL:
        r.rise_transition = std::max(wire.riseslew, d.rise_transition);
        r.fall_transition = std::max(wire.fallslew, d.fall_transition);
        break;
      default:
        r.rise_transition = wire.ideal ? d.rise_transition : wire.riseslew;
        r.fall_transition = wire.ideal ? d.fall_transition : wire.fallslew;
        break;
    }
  }

  if (writearrivals) {
    // Clock-domain arrivals of the launch clocks both pins carry, remembered for the uncertainty.
    gatepinclockdomainhash_record* dc = get_gatepin_clockdomains(driver);
    // The receiver's entries are read only with the driver's (most pins have neither).
    gatepinclockdomainhash_record* rc = dc ? get_gatepin_clockdomains(receiver) : nullptr;
    std::vector<int> matched;
    if (dc) refresh_input_clock_domain_arrivals(table, driver, *dc, step);
    if (dc && rc && (!dc->launchedges().empty() || !rc->launchedges().empty())) {
      // Entries per clock and edge: the receiver's are the driver's (the other analysis' arrivals
      // kept with theirs).
      if (!table.longest() && (rc->launchclocks != dc->launchclocks || rc->launchedges() != dc->launchedges()))
        rc->keep_arrivals_apart(true);
      rc->launchclocks = dc->launchclocks;
      rc->delayrise.resize(dc->delayrise.size());
      rc->delayfall.resize(dc->delayfall.size());
      if (dc->launchedges().empty())
        rc->clear_launchedges();
      else
        rc->make_launchedges() = dc->launchedges();
      std::vector<double>& rise = rc->write_arrivals(table, true);
      std::vector<double>& fall = rc->write_arrivals(table, false);
      for (int k = 0; k < dc->launchcount(); ++k) {
        rise[size_t(k)] = dc->launch_arrival(table, true, k) + wire.risedelay;
        fall[size_t(k)] = dc->launch_arrival(table, false, k) + wire.falldelay;
        matched.push_back(k);
      }
    } else if (dc && rc && rc->launchcount() > 0) {
      std::vector<double>& rise = rc->write_arrivals(table, true);
      std::vector<double>& fall = rc->write_arrivals(table, false);
      for (int j = 0; j < dc->launchcount(); ++j)
        for (int k = 0; k < rc->launchcount(); ++k) {
          if (rc->launchclocks[size_t(k)] != dc->launchclocks[size_t(j)]) continue;
          rise[size_t(k)] = dc->launch_arrival(table, true, j) + wire.risedelay;
          fall[size_t(k)] = dc->launch_arrival(table, false, j) + wire.falldelay;
          matched.push_back(k);
          break;
        }
    }
    r.rise_arrival = d.rise_arrival + wire.risedelay;
    r.fall_arrival = d.fall_arrival + wire.falldelay;
    table.set_single_arcdelay(r, wire.risedelay, wire.falldelay);
    if (const gatepin_sdc_record* sdc = table.sdc(receiver, r)) {
      // Setup pushes arrivals later by the uncertainty, hold earlier.
      const double sign = table.longest() ? 1.0 : -1.0;
      const double ur = sign * sdc->rise_uncertainty, uf = sign * sdc->fall_uncertainty;
      r.rise_arrival += r.rise_arrival * ur;
      r.fall_arrival += r.fall_arrival * uf;
      if (!matched.empty()) {
        std::vector<double>& rise = rc->write_arrivals(table, true);
        std::vector<double>& fall = rc->write_arrivals(table, false);
        for (const int k : matched) {
          rise[size_t(k)] += rise[size_t(k)] * ur;
          fall[size_t(k)] += fall[size_t(k)] * uf;
        }
      }
    }
  }

  // A wire does not invert.
  r.rise_from_fall = 0;
  r.fall_from_rise = 0;
  r.previous_rise_gatepin = driver;
  r.previous_fall_gatepin = driver;

  const DesignStep& ds = design[step];
  // A false edge of the driver (a constant, a false start or through pin) leaves the receiver
  // unconstrained; the receiver's own false edge only that edge (set_false_path -rise_to), so
  // that the other edge's paths still end there.
  const int falseedges = r.false_path_bits & (FALSE_RISE | FALSE_FALL);
  if ((d.false_path_bits & (FALSE_RISE | FALSE_FALL)) || falseedges == (FALSE_RISE | FALSE_FALL)) {
    r.constraint_flag = CONSTRAINT_NONE;
  } else if (sequential == 1) {
    r.constraint_flag = int8_t(forward_flag(table, driver, d));
  } else if (!component_pin && is_toplevel_port(receiver, step)) {
    // A top-level output is an end point only when it is constrained: by its output delay, or
    // by the flag the constraint commands gave it.
    const gatepin_sdc_record* sdc = table.sdc(receiver, r);
    if (r.constraint_flag > 0 || (sdc && sdc->delay_edges)) r.constraint_flag = int8_t(forward_flag(table, driver, d));
  } else {
    r.constraint_flag = int8_t(forward_flag(table, driver, d));
  }
  if (falseedges != 0 && r.constraint_flag > 0) r.constraint_flag = int8_t(r.constraint_flag & ~falseedges);

  if (wire.risedelay < 0.0 || wire.falldelay < 0.0)
    print_error(
        "ERROR: Negative wire delay detected! Component input gatepin %s, rise wire delay = %.20lf, fall wire delay "
        "= %.20lf\n",
        ds.gatepins.name(receiver).c_str(), wire.risedelay, wire.falldelay);
}

void constrain_clock_as_data_output(TimingTable& table, hashref port) {
  delaygatepinhash_record& r = table[port];
  if (is_clocktree_flag(r.constraint_flag)) r.constraint_flag = int8_t(CONSTRAINT_RISE | CONSTRAINT_FALL);
}

void timing_annotate_successor_input_gatepin_longest(hashref driver, hashref receiver, int sequential, int step,
                                                     const pi_model& pi, uint8_t save, driver_waveforms& waveform) {
  timing_annotate_successor_input_gatepin(delaylongestgatepinhash, driver, receiver, sequential, step, pi, save,
                                          waveform);
}
void timing_annotate_successor_input_gatepin_shortest(hashref driver, hashref receiver, int sequential, int step,
                                                      const pi_model& pi, uint8_t save, driver_waveforms& waveform) {
  timing_annotate_successor_input_gatepin(delayshortestgatepinhash, driver, receiver, sequential, step, pi, save,
                                          waveform);
}
