// The layer that bounding-box wire resistance and capacitance estimates use, and the via
// resistance added to them.
#pragma once

#include <cstdint>

// hashref of the layer in liblayerhash; bucket 0 = none chosen yet.
extern uint64_t lowestmetalh;
extern int lowestmetald;
extern double lowestviaresistance;

// Chooses the routing layer of the estimates: the ROUTING layer with the largest RperSQ (the
// first in table order on ties); the via resistance becomes the largest RESISTANCE of the CUT
// layers, and keeps its value when no cut layer has a positive one. 1 when a routing layer
// was chosen, -1 otherwise (nothing changed then).
int get_lef_lowest_metal();
