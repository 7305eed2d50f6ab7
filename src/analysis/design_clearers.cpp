// What the analyses keep of a step's design, freed whenever the step's design is cleared.
#include "analysis/power/power_tables.h"
#include "netlist/tables/design_clear.h"

namespace {

// Power tables are shaped like the tables about to go (after the timing data, before the RC
// nets: timing/design_clearers.cpp).
const DesignClearer power(design_clear_stage::analyses, 3, clear_power_of_step);

}  // namespace
