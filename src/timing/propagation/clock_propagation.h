// Clock network propagation: a walk forward from the source of every clock through the
// combinational cells of the clock network to the clock pins of sequential cells. It marks the
// clock network in the timing table, gives every reached pin the clocks that reach it, times
// the network (with `annotate`, the drivers too), marks the clock pins of sequential cells and
// constrains their outputs, which point back at their clock pin.
#pragma once

class TimingTable;

// 0, or -1 when a reached component input has no gatepin: the error line is printed and the
// analysis discarded (the caller must not use the table), or when a driver's annotation failed.
int propagate_clocks(TimingTable& table, int step, int corner, int annotate);
int propagate_clocks_longest(int step, int corner, int annotate);
int propagate_clocks_shortest(int step, int corner, int annotate);
