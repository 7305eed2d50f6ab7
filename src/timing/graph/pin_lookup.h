// The gatepins of component pins, as the timing walks look them up: through the cross
// references when they exist, else by the pin's full name ("component/pin": every used slot of
// its bucket, then the hierarchical names).
#pragma once

#include <string>
#include <string_view>

#include "netlist/tables/keyed_table.h"

struct libcell_record;

// The library cell of a component, or nullptr.
const libcell_record* component_libcell(hashref component, int step);
// "component/pin" for messages (the pin index when the cell has no such pin).
std::string component_pin_name(hashref component, int libpin, int step);
// "WARNING: Cannot Find <kind> Gatepin <name>, <guess>" for a component pin without a gatepin
// (kind "Output" or "Input", guess "Floating Output?" and the like): every walk of a timing run
// meets such a pin, so it is said once per pin and command.
void warn_missing_gatepin(const char* kind, const std::string& name, const char* guess);
// True with the used gatepin of a component's library pin.
bool component_pin_gatepin(hashref component, int libpin, hashref& out, int step);
// The same for a pin named in a Boolean function or condition of the component's cell; a name
// that is no pin of the cell is looked up as "component/name".
bool component_named_pin_gatepin(hashref component, std::string_view pin, hashref& out, int step);
// get_gatepin_libindices and get_component_from_gatepin of one gatepin, its records read once:
// the library pin index (-1 as there) with the library cell, and the component, `owned` false
// where get_component_from_gatepin finds none; with the cross references, `record` the
// component's record (null without them). Asked for every driver and every input an analysis
// times.
struct ComponentRec;
int gatepin_cell_and_component(hashref g, hashref& libcell, hashref& component, bool& owned, int step,
                               const ComponentRec** record = nullptr);
