// The nets that cross the cut between die tiers: top-level port nets with a component on
// another tier than the pins, and component nets with a member on another tier than their
// driver. Tiers come from the component tier table; the pins lie on the tier of `step`.
#pragma once

// Prints the crossing nets of the step's pin-level model; false with its ERROR line when the
// port or component pin-level table is missing.
bool dump_nets_across_cut(int step);
