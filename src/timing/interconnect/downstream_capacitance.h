// Downstream capacitance of an RC net: at every node, for rising and falling transitions, its
// own capacitors, the input capacitance of the receiver pin it stands for, and everything
// below it as seen from the driver. The same walk gives every node its level.
#pragma once

#include "netlist/tables/keyed_table.h"

struct spefnet_record;
struct rcnet_tree;

// The library input capacitance (pF) of the receiver a node is bound to, at a corner: the
// upper bound of the pin's capacitance range when it has one, else its rise (fall)
// capacitance, else its capacitance. 0 for a port, an unbound node or a pin without data.
void receiver_pin_capacitance(hashref gatepin, int corner, int step, double& rise, double& fall);

// The walk from a node (the driver node for the whole net); stores the downstream and receiver
// pin capacitances of each node reached and its level; from the driver node the net becomes
// levelised. Returns the start node's downstream fall capacitance (0 without a net or node).
// `pinselection` is kept for the callers; the pin capacitances always come from the library.
double propagate_spefnet_downstream_total_capacitance(spefnet_record* net, int start, int corner, int pinselection,
                                                      int step);
// The same walk on a tree of the net already built (build_spefnet_tree), from its root.
double propagate_spefnet_downstream_total_capacitance(spefnet_record& net, const rcnet_tree& tree, int corner,
                                                      int step);

// The walk from the driver node of a driver's net of that analysis; nothing when the gatepin is
// not in use or has no net.
void compute_gatepin_spefnet_total_capacitance(int analysis, hashref driver, int corner, int pinselection, int step);
