// NLDM annotation of a driving gatepin: from the timing of its cell's inputs and the NLDM
// tables of the arcs that end at it, the pin's slews, arrival times, predecessors, constraint
// bits, stored arc delays and (pi-model mode) the driver waveform of the worst arc, written
// into its record of the setup or the hold timing table. In detailed RC mode a driver with an
// RC network is timed on the pi its network reduces to, through the effective-capacitance
// iteration; one without a network on its pin loads.
//
// The waveform arrays (rise times, rise voltages, fall times, fall voltages) belong to the
// caller and need at least five entries each; in RC mode 1 all four are required. The result
// is informative (the table is what callers use): the worst arrival of the call (setup: the
// largest, 0 when none; hold: the smallest, the largest double when none), -128 for a pin of
// an asynchronously generated clock, 0 after the pi-model array error.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

// 1 while the latch iteration runs (the latch outputs then take their departures from the
// latch graph). 0 by default.
extern int ICVactive;
// While ICVactive is 1 a latch output's setup arrivals are its latch's latest departures; the
// latch graph answers through this lookup (false for any other pin). None until it is set.
using latch_departure_lookup = bool (*)(hashref g, int step, double& rise, double& fall);
extern latch_departure_lookup latch_departures_of_output;

// The rising ramp of a pin without a cell (a top-level input), crossing half the swing at its
// arrival, sampled at n points up to where it reaches the full swing: the driver waveform of
// such a pin. Both edges use the rise thresholds; nothing without arrays.
void saturated_ramp(double transition, double arrival, int n, double* times, double* volts);

double timing_annotate_output_gatepin(TimingTable& table, hashref g, int corner, int step, uint8_t save,
                                      double* risetimes, double cnear, double r, double cfar, double* risevolts,
                                      int risepoints, double* falltimes, double* fallvolts, int fallpoints);

inline double timing_annotate_output_gatepin_longest(uint64_t bucket, int slot, int corner, int step, uint8_t save,
                                                     double* risetimes, double cnear, double r, double cfar,
                                                     double* risevolts, int risepoints, double* falltimes,
                                                     double* fallvolts, int fallpoints) {
  return timing_annotate_output_gatepin(delaylongestgatepinhash, hashref{bucket, slot}, corner, step, save, risetimes,
                                        cnear, r, cfar, risevolts, risepoints, falltimes, fallvolts, fallpoints);
}
inline double timing_annotate_output_gatepin_shortest(uint64_t bucket, int slot, int corner, int step, uint8_t save,
                                                      double* risetimes, double cnear, double r, double cfar,
                                                      double* risevolts, int risepoints, double* falltimes,
                                                      double* fallvolts, int fallpoints) {
  return timing_annotate_output_gatepin(delayshortestgatepinhash, hashref{bucket, slot}, corner, step, save,
                                        risetimes, cnear, r, cfar, risevolts, risepoints, falltimes, fallvolts,
                                        fallpoints);
}

// Detailed RC: the waveform (five times in ns, relative to the arc's input, and the voltages
// {0, L, O, U, 1}, rising for either edge) of `edge` (1 rise, 0 fall) that the annotation hands to
// the wire responses of a driver timed on its reduced RC network, recomputed from the arc that set
// the edge's arrival. False when the driver has no such waveform (another RC mode, no network,
// a lumped arc, no arc): its wire responses then take a ramp at its slew.
bool detailed_rc_driver_waveform(TimingTable& table, hashref g, int corner, int step, int edge, double* times,
                                 double* volts);

// The slew-only step of the cyclic slew iteration on the setup table: raises the pin's slews
// from its arcs. 0 when a slew grew or the iteration must go on through the pin's fan-out,
// 1 when the pin is settled.
int annotate_output_gatepin_iterative_transition_longest(uint64_t bucket, int slot, int corner, int step,
                                                         double* risetimes, double cnear, double r, double cfar,
                                                         double* risevolts, int risepoints, double* falltimes,
                                                         double* fallvolts, int fallpoints);

// How an arc turns the input's slews and arrivals into the output's (NLDM and CCS alike): the
// input slews of the rise and fall lookups, and whether each output edge comes from the
// opposite input edge.
struct arc_selection {
  bool skip = false;     // preset and clear arcs
  bool unknown = false;  // a timing type the annotation does not know
  bool edge = false;     // a clocked arc: rising or falling edge
  bool x = false;        // the rise output is driven by the input's fall
  bool y = false;        // the fall output is driven by the input's rise
  bool both = false;     // non-unate: either input edge can drive either output edge
  bool noncombinational() const { return edge || unknown; }
};

// r, f: the input's rise and fall slews; w: the slew both lookups take for a non-unate arc (the NLDM
// annotation then times each input edge at its own slew instead).
inline arc_selection select_arc(const timinghash_arccontainer_record& c, double r, double f, double w, double& sir,
                                double& sif) {
  arc_selection s;
  switch (c.timingtype) {
    case TIMINGTYPE_COMBINATIONAL:
      if (c.timingsense == TSENSE_POSITIVE) {
        sir = r, sif = f;
      } else if (c.timingsense == TSENSE_NEGATIVE) {
        sir = f, sif = r, s.x = s.y = true;
      } else if (c.timingsense == TSENSE_NON_UNATE) {
        sir = sif = w, s.both = true;
      }
      break;
    case TIMINGTYPE_RISING_EDGE:
      sir = sif = r, s.y = true, s.edge = true;
      break;
    case TIMINGTYPE_FALLING_EDGE:
      sir = sif = f, s.x = true, s.edge = true;
      break;
    case TIMINGTYPE_PRESET:
    case TIMINGTYPE_CLEAR:
      s.skip = true;
      break;
    default:
      s.unknown = true;
      break;
  }
  return s;
}

// The edges of an arc whose sense under the case-analysis constants (arc_sense_under_constants)
// is `sense`: a non-unate arc they left one sense takes each output edge from the same input edge
// (positive) or from the other one (negative). Its input slews stay those of its own sense: the
// constants narrow which arrivals the arc carries, not the cell's output transitions.
inline void narrow_arc_edges(arc_selection& s, const timinghash_arccontainer_record& c, int sense) {
  if (c.timingtype != TIMINGTYPE_COMBINATIONAL || sense == c.timingsense) return;
  if (sense == TSENSE_POSITIVE) s.x = s.y = false;
  if (sense == TSENSE_NEGATIVE) s.x = s.y = true;
}

// The halves of a selection (0 the same input edge, 1 the other; both only for a non-unate arc)
// that pass arrivals on, [first, last): a non-unate arc the constants left `sense` passes one.
struct arc_halves {
  int first, last;
};
inline arc_halves passed_halves(bool both, int sense) {
  if (!both) return {0, 1};
  return {sense == TSENSE_NEGATIVE ? 1 : 0, sense == TSENSE_POSITIVE ? 1 : 2};
}

// The delays of the non-unate arc `container` of output g, one per input edge as the annotation
// times them (each input edge at its own slew), where the arc keeps only the worse of the two per
// output edge: same[t] the output edge t (0 rise, 1 fall) from the same input edge, opposite[t]
// from the other. False for another arc, or one the annotation times on a wire estimate's pi
// (pi-model mode), whose pi it does not keep.
bool non_unate_arc_delays(const TimingTable& table, hashref g, int container, int corner, int step, double same[2],
                          double opposite[2]);
