#include "timing/graph/pin_lookup.h"

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "shell/message_once.h"
#include "shell/messages.h"

const libcell_record* component_libcell(hashref component, int step) {
  const DesignStep& d = design[step];
  if (!d.components.valid(component)) return nullptr;
  const hashref lc = d.components[component].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

std::string component_pin_name(hashref component, int libpin, int step) {
  const libcell_record* cell = component_libcell(component, step);
  const std::string pin = cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name
                                                                                     : std::to_string(libpin);
  return join_name(design[step].components.name(component), pin);
}

void warn_missing_gatepin(const char* kind, const std::string& name, const char* guess) {
  print_warning_once(name, "WARNING: Cannot Find %s Gatepin %s, %s\n", kind, name.c_str(), guess);
}

bool component_pin_gatepin(hashref component, int libpin, hashref& out, int step) {
  return get_gatepin_from_component_or_moduleport(component, libpin, out, 0, step) == 1 &&
         design[step].gatepins.valid(out);
}

bool component_named_pin_gatepin(hashref component, std::string_view pin, hashref& out, int step) {
  if (const libcell_record* cell = component_libcell(component, step))
    for (size_t p = 0; p < cell->pins.size(); ++p)
      if (cell->pins[p].name == pin) return component_pin_gatepin(component, int(p), out, step);
  const std::string name = join_name(design[step].components.name(component), pin);
  return get_gatepinhash_indices(name.c_str(), out, step) == 1 && design[step].gatepins.valid(out);
}

int gatepin_cell_and_component(hashref g, hashref& libcell, hashref& component, bool& owned, int step,
                               const ComponentRec** record) {
  if (record) *record = nullptr;
  if (globalcrossreferencing != 1) {
    const int pin = get_gatepin_libindices(g, libcell, step);
    owned = get_component_from_gatepin(g, component, step) == 1;
    return pin;
  }
  const DesignStep& d = design[step];
  owned = false;
  const GatepinRec* gr = d.gatepins.find_record(g);
  if (!gr) return -1;
  if (!(gr->kind & GATEPIN_COMPONENT)) {
    libcell = hashref{uint64_t(0), -1};
    return -1;
  }
  component = gr->owner;
  owned = true;
  const ComponentRec* cr = d.components.find_record(gr->owner);
  if (record) *record = cr;
  if (!cr) {
    libcell = hashref{uint64_t(0), -1};
    return -1;
  }
  libcell = cr->libcell;
  return gr->pinindex;
}
