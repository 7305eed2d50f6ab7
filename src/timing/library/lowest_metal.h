// The layer that bounding-box wire resistance and capacitance estimates use, and the via
// resistance added to them.
#pragma once

#include <cstdint>

// hashref of the layer in liblayerhash; bucket 0 = none chosen yet.
extern uint64_t lowestmetalh;
extern int lowestmetald;
extern double lowestviaresistance;
