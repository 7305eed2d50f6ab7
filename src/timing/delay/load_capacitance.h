// The capacitive load a driving gatepin sees, in the two forms of the cell delay models: the
// NLDM load (receiver pin capacitances, set_load values and a bounding-box wire estimate in
// lumped mode) and the CCS load (receiver capacitance tables read at the receivers' own slews
// and loads); and the bounding-box half-perimeter of a net.
//
// Every operation takes the setup or the hold timing table. Nothing is done (outputs left as
// they are, except where said) without a table or for a gatepin that is not used. A receiver
// that cannot be found is an error of the traversal: its message is printed, the analysis is
// discarded (gatepin_error) and -1 returned; the caller must not touch the table then.
// Fan-out lists are those of get_gatepin_successors (null: no fan-out).
#pragma once

#include <cstdint>

#include "netlist/tables/design_tables.h"
#include "timing/graph/timing_tables.h"

// 1: the CCS receiver capacitance of an edge picks the output's rise or fall load by the
// arc's timing sense. 0 by default.
extern int ccsreceivercapconsiderunateness;
// 1: the CCS delay iteration sums receiver capacitances by the two-slew heuristic.
extern int ccsreceivercapheuristicmethodenable;

// NLDM load: writes total_load, rise_load and fall_load of the driver (rise and fall 0 when
// the receivers and ports add nothing) and returns total_load; -1 after an error exit.
double get_total_output_capacitance(TimingTable& table, hashref g, const gatepinflatconns_record* fanout,
                                    uint8_t corner, int step);
inline double get_total_output_capacitance_longest(hashref g, const gatepinflatconns_record* fanout, uint8_t corner,
                                                   int step) {
  return get_total_output_capacitance(delaylongestgatepinhash, g, fanout, corner, step);
}
inline double get_total_output_capacitance_shortest(hashref g, const gatepinflatconns_record* fanout, uint8_t corner,
                                                    int step) {
  return get_total_output_capacitance(delayshortestgatepinhash, g, fanout, corner, step);
}
// Receiver pin capacitance sums (top-level ports by their set_load values): 0, or -1 after an
// error exit (outputs not written). A receiver pin without edge values adds its plain
// capacitance to the rise and fall sums, as in every other load of a driver.
int get_net_receivers_total_capacitance(TimingTable& table, const gatepinflatconns_record* fanout, uint8_t corner,
                                        int step, double& total, double& rise, double& fall);
// The NLDM loads of a driver computed afresh and handed back, its stored loads unchanged
// (net_hpwl is refreshed when placement exists). 0, or -1 after an error exit.
int get_receiver_successors_total_capacitance(TimingTable& table, hashref g, uint8_t corner, double& rise,
                                              double& fall, double& total, int step);

// CCS receiver capacitances of one input gatepin at its own slews.
void get_gatepin_receiver_capacitance(TimingTable& table, hashref g, uint8_t corner, int step, double& rise1,
                                      double& fall1, double& rise2, double& fall2);
// The two CCS receiver capacitances of an input gatepin for one edge at a given slew.
void get_gatepin_CCS_receiver_capacitance_rise_or_fall(TimingTable& table, hashref g, uint8_t corner, int edge,
                                                       int step, double slew, double& c1, double& c2);
// The four CCS load sums of a driver (outputs zeroed first). 0, or -1 after an error exit.
int get_CCS_total_output_net_capacitance(TimingTable& table, hashref g, const gatepinflatconns_record* fanout,
                                         uint8_t corner, uint8_t usenldmloads, double& rise1, double& fall1,
                                         double& rise2, double& fall2, int step);
// The CCS load of a driver for one edge, every receiver at the same slew (heuristic form:
// capacitance 1 at slew1, capacitance 2 at slew2). 0, or -1 after an error exit.
int get_gatepin_total_output_net_CCS_receiver_capacitance(TimingTable& table, hashref g, uint8_t corner, int edge,
                                                          uint8_t usenldmloads, double slew, double& c1, double& c2,
                                                          int step);
int get_gatepin_total_output_net_CCS_receiver_capacitance_heuristic_method(TimingTable& table, hashref g,
                                                                           uint8_t corner, int edge, double& c1,
                                                                           double slew1, double slew2, double& c2,
                                                                           int step);

// Half-perimeter (microns) of the box around the driver and its fan-out; 0 with
// "ERROR: Placement Data Not Available, ..." when the step has no placement.
double get_total_net_BB_HPWL(hashref g, const gatepinflatconns_record* fanout, int step);
// The largest of a library pin's capacitance, rise, fall and max capacitance at the corner.
double get_worst_pin_capacitance(uint64_t bucket, int slot, uint8_t corner, int pin);

// The receiver gatepin of a component's library pin (cross-referenced, else by name); false
// when it does not exist.
bool find_component_pin_gatepin(hashref component, int libpin, hashref& gatepin, int step);
