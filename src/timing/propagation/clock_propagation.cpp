#include "timing/propagation/clock_propagation.h"

#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/cell_facts.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/propagation_settings.h"
#include "timing/propagation/receiver_annotation.h"

int propagate_clocks(TimingTable& table, int step, int corner, int annotate) {
  const DesignStep& d = design[step];
  clear_BFS_arrays();
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  // A full analysis asks for the fan-out lists of the whole clock network here and for those
  // of nearly every other pin right after: all of them come from the one sweep over the wires
  // that the forward pass makes, made now, instead of a walk per clock-tree driver first.
  if (timingmode == TIMINGMODE_FULL) fill_gatepin_flatconns(step);
  if (!gatepinclockdomainhash.exists()) init_gatepinclockdomainhash(step);
  driver_waveforms waveform(NLDM_WAVEFORM_POINTS);
  const pi_model pi;
  const driver_annotator& annotator = current_driver_annotator();
  cell_facts_cache cells(corner);
  table.clock_data_inputs.clear();
  std::vector<hashref> datainputs;

  for (size_t i = 0; i < clocksarray.size(); ++i) {
    const clocksarray_record& clock = clocksarray[i];
    if (!d.gatepins.valid(clock.source) || !table.in_range(clock.source)) continue;
    // With several clocks the distance between them is the clock-pair table's business.
    if (clocksarray.size() < 2 || ICVactive == 1) {
      delaygatepinhash_record& r = table[clock.source];
      if (!clock.waveform.rising.empty()) r.rise_arrival = clock.waveform.rising[0];
      if (!clock.waveform.falling.empty()) r.fall_arrival = clock.waveform.falling[0];
    }
    insert_successoroutputgatepin(clock.source.bucket, clock.source.slot);
    insert_clock_domain_to_gatepin(clock.source, int(i), step);
  }

  while (replace_current_with_successors_BFS_arrays() > 0) {
    uint64_t b;
    int s;
    while (get_currentoutputgatepin(b, s) == 1) {
      const hashref p{b, s};
      const int flag = table[p].constraint_flag;
      // Already on the clock network, a sequential clock pin or an asynchronous control: a
      // reconvergence, a cycle or a clock into asynchronous logic; expanded once.
      if (flag >= -127 && flag <= -1) {
        print_warning(
            "WARNING: Clock Signal traversed through an Asynchronous Control Section, Gatepin %s! Check Asynchronous "
            "Control, Bundled-Data Interface?!\n",
            d.gatepins.name(p).c_str());
        continue;
      }
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(b, s, fanout, step);
      if (annotate == 1 &&
          annotator.annotate(table, p, fanout, corner, step, 0, waveform, pi) != 0) {
        clear_BFS_arrays();
        return -1;
      }
      if (table[p].constraint_flag >= 0) table[p].constraint_flag = CONSTRAINT_CLOCK_TREE;
      if (!fanout) continue;
      for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
        const int libpin = fanout->libpins[k];
        if (libpin < 0) {  // a top-level port
          // The clock used as data: the data walk starts nowhere on the clock network, so the
          // port's arrival is the clock's, timed here, not the 0 it would keep.
          const hashref port = fanout->gatepins[k];
          extend_clock_domains_from_gatepin_to_gatepin(p, port, step);
          if (table.in_range(port) && table[port].constraint_flag >= 0) {
            timing_annotate_successor_input_gatepin(table, p, port, 0, step, pi, 0, waveform);
            constrain_clock_as_data_output(table, port);
          }
          continue;
        }
        const hashref c = fanout->gatepins[k];
        hashref sp;
        if (!component_pin_gatepin(c, libpin, sp, step))
          return gatepin_error(table, step, "ERROR: Cannot Find Reachable Component Input Gatepin %s.\n",
                               component_pin_name(c, libpin, step).c_str());
        extend_clock_domains_from_gatepin_to_gatepin(p, sp, step);
        const cell_facts& cell = cells.get(d.components[c].libcell);
        if (cell.sequential() && cell.seqtype != 5 && libpin == cell.datapin) {
          // The clock used as data into a flip-flop: its data pin is an end point, checked
          // against the flip-flop's clock pin, and no clock of the cell's outputs. The data walk
          // starts nowhere on the clock network, so the arrival there is the clock's, timed here.
          if (table[sp].constraint_flag < 0) continue;
          timing_annotate_successor_input_gatepin(table, p, sp, 0, step, pi, 0, waveform);
          constrain_clock_as_data_output(table, sp);
          datainputs.push_back(sp);
        } else if (cell.sequential() && cell.seqtype != 5) {
          timing_annotate_successor_input_gatepin(table, p, sp, 1, step, pi, 0, waveform);
          table[sp].constraint_flag = cell.risingflipflop ? -31 : -30;
          for (const int q : cell.pins) {
            hashref g;
            if (!component_pin_gatepin(c, q, g, step)) {
              warn_missing_gatepin("Output", component_pin_name(c, q, step), "Floating Pin?");
              continue;
            }
            if (!cell.isoutput[size_t(q)]) continue;
            delaygatepinhash_record& out = table[g];
            if (out.constraint_flag < 0) continue;
            out.constraint_flag = out.constant_value == 'x' ? int8_t(CONSTRAINT_RISE | CONSTRAINT_FALL) : int8_t(0);
            out.previous_rise_gatepin = sp;
            out.previous_fall_gatepin = sp;
          }
        } else {
          timing_annotate_successor_input_gatepin(table, p, sp, 0, step, pi, 0, waveform);
          table[sp].constraint_flag = CONSTRAINT_CLOCK_TREE;
          for (const int q : cell.outputs) {
            hashref g;
            if (!component_pin_gatepin(c, q, g, step)) {
              warn_missing_gatepin("Output", component_pin_name(c, q, step), "Floating Output?");
              continue;
            }
            insert_successoroutputgatepin(g.bucket, g.slot);
            extend_clock_domains_from_gatepin_to_gatepin(sp, g, step);
          }
        }
      }
    }
  }
  clear_BFS_arrays();
  for (const hashref g : datainputs) table.clock_data_inputs.push_back(clock_data_input::of(g, table[g]));
  table.clocksstate = 1;
  return 0;
}

int propagate_clocks_longest(int step, int corner, int annotate) {
  return propagate_clocks(delaylongestgatepinhash, step, corner, annotate);
}
int propagate_clocks_shortest(int step, int corner, int annotate) {
  return propagate_clocks(delayshortestgatepinhash, step, corner, annotate);
}
