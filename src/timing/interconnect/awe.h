// Two-pole asymptotic waveform evaluation of RC nets: the transfer-function moments of every
// node by a two-pass recursion over the spanning tree from the driver node, and per node two
// poles and residues fitted to four consecutive moments. A node whose moments show a single
// time constant gets that one pole. When a fit gives complex or negative poles the moment
// order is raised and the whole net fitted again from higher moments.
//
// Everything works on the nets of one analysis's store (rcnet_analysis, the setup one unless
// named).
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/interconnect/rc_net.h"

struct spefnet_record;

// m[node][k], k = 0..n-1, in seconds to the power k; m_1 is the Elmore delay.
using spefnet_moments = std::vector<std::vector<long double>>;

// Builds the tree orders of the driver's net once. 1 when built, -1 when the gatepin is not
// in use, has no net, or its orders exist already.
int perform_spefnet_tree_link_analysis(hashref driver, int step, int analysis = RCNET_LONGEST);

// The load (pF) a node adds to its own capacitors: the library capacitance of the cell pin it
// is named like, or the declared load (set_load) of the top-level output port it is named like;
// 0 for other names.
double named_node_load(const char* name, int corner, int step);
// The same load for a node of a net, its name looked up once per net (kept until the net's shape
// changes, the step's netlist gains or loses gatepins or is rewired); 0 for a pin that is not the
// driver or one of its receivers now (an edit moved it to another net).
double spefnode_named_load(spefnet_record& net, int node, int corner, int step);
// Per node of a net the gatepin its name finds among the driver and the receivers the driver has
// now, none otherwise: the pins whose loads the timing hangs on the nodes. The nodes whose name
// finds a pin off the driver's net go to `offnet` when it is given.
std::vector<hashref> spefnet_named_gatepins(const spefnet_record& net, int step, std::vector<int>* offnet = nullptr);

// Drops the node fits of the driver's net when its pin loads (spefnode_named_load) are no longer
// those the fits were made with, so that the receivers' wire responses are fitted again. The
// admittance moments below do the same for a cell output; a driver that no cell drives (a
// top-level input port) is brought up to date by this call.
void refresh_spefnet_fits(hashref driver, int step, int corner, int analysis = RCNET_LONGEST);

// Moments m_0 .. m_(n-1) of every node, with each node's pin load (named_node_load) added when
// `addpincapacitance` is 1. 1, or -1 (moments untouched) when there is no net or no orders.
int calculate_spefnet_moments(hashref driver, spefnet_moments& moments, int n, int step, int corner,
                              int addpincapacitance, int analysis = RCNET_LONGEST);

// Driving-point admittance of a driver's net, Y(s) = y1 s + y2 s^2 + y3 s^3 + ...: y[0] = y1 (F),
// y[1] = y2 (F s), y[2] = y3 (F s^2), with each receiver's pin load at its node as the moments
// above add it (the driver's own pin is its cell's, not the load). `pins` is the pin and port
// load (pF) so included. 1, or -1 (outputs untouched) when the driver has no net.
int calculate_spefnet_admittance_moments(hashref driver, int step, int corner, double y[3], double& pins,
                                         int analysis = RCNET_LONGEST);

// Fits every node but the driver node from moments q .. q+3 (residues always from m_0, m_1).
// 1 when a node's fit gave complex or negative poles (the caller raises the order); 0 when
// every node was fitted; 2 when a node could not be solved (its ERROR line printed, the node
// left without a model, the others fitted). GSL's error handler is off during the fits.
int calculate_spefnet_poles_and_residues(spefnet_record& net, const spefnet_moments& moments, int q, int n);

// The whole two-pole AWE of a driver's net, levelising it first when needed. False when a node
// could not be solved (its ERROR line printed).
bool obtain_awe_spefnet_poles_and_residues(hashref driver, int step, int corner, int addpincapacitance,
                                           int analysis = RCNET_LONGEST);

// Prints the five moments of every node of a driver's net.
void obtain_awe_spefnet_moments(hashref driver, int step, int corner, int addpincapacitance);

// Prints the stored poles and residues of every node of a driver's net.
void dump_gatepin_spefnet_poles_and_residues(hashref driver, int step);
