#include "timing/reports/component_output.h"

#include <algorithm>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

namespace {

const libcell_record* cell_of(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

bool has_table(const TimingTable* table) {
  if (table && table->exists()) return true;
  print_error("ERROR: Timing Delay Data Not Found!\n");
  return false;
}

double delay_of(const TimingTable& table, hashref gatepin) {
  if (!table.in_range(gatepin)) return kNoTimingValue;
  const delaygatepinhash_record& r = table[gatepin];
  return table.longest() ? std::max(r.rise_arrival, r.fall_arrival) : std::min(r.rise_arrival, r.fall_arrival);
}

double slack_of(const TimingTable& table, hashref gatepin) {
  if (!table.in_range(gatepin)) return kNoTimingValue;
  const delaygatepinhash_record& r = table[gatepin];
  return table.longest() ? std::min(r.rise_slack, r.fall_slack) : std::max(r.rise_slack, r.fall_slack);
}

}  // namespace

bool find_component_pin_gatepin(hashref c, int libpin, int step, hashref& gatepin, const TimingTable* within) {
  const libcell_record* cell = cell_of(c, step);
  std::string name = design[step].components.name(c) + "/";
  if (cell && libpin >= 0 && size_t(libpin) < cell->pins.size()) name += cell->pins[size_t(libpin)].name;
  if (get_gatepinhash_indices(name.c_str(), gatepin, step) == 1 && (!within || within->in_range(gatepin))) return true;
  print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n", name.c_str());
  return false;
}

uint64_t get_component_output_pin_fanout(hashref c, int libpin, int step) {
  uint64_t count = 0;
  for_each_component_pin_sink(c, libpin, step, [](hashref) { return true; }, [&](hashref) { ++count; });
  return count;
}

long get_component_output_gatepin_fanout(hashref gatepin, int step) {
  if (!cccomponenthashp[step]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return 0;
  }
  const auto& name = design[step].gatepins.name(gatepin);
  const size_t cut = name.rfind('/');
  if (cut == std::string::npos) {
    print_error("ERROR: Could not determine the Component name for Gatepin %s\n", name.c_str());
    return 0;
  }
  const std::string component = name.substr(0, cut), pin = name.substr(cut + 1);
  hashref c;
  if (!design[step].components.find(component, c)) {
    print_error("ERROR: Component %s NOT Found!\n", component.c_str());
    return 0;
  }
  const libcell_record* cell = cell_of(c, step);
  for (size_t i = 0; cell && i < cell->pins.size(); ++i)
    if (cell->pins[i].name == pin) {
      if (cell->pins[i].direction != LIBPIN_OUTPUT) {
        print_error("ERROR: Component Pin %s is NOT an Output!\n", pin.c_str());
        return 0;
      }
      return long(get_component_output_pin_fanout(c, int(i), step));
    }
  print_error("ERROR: Component Pin %s NOT Found!\n", pin.c_str());
  return 0;
}

double get_component_output_gatepin_delay(const TimingTable* table, hashref gatepin) {
  return has_table(table) ? delay_of(*table, gatepin) : kNoTimingValue;
}

double get_component_output_gatepin_slack(const TimingTable* table, hashref gatepin) {
  return has_table(table) ? slack_of(*table, gatepin) : kNoTimingValue;
}

double get_component_output_pin_delay(const TimingTable* table, hashref c, int libpin, int step) {
  if (!has_table(table)) return kNoTimingValue;
  hashref g;
  return find_component_pin_gatepin(c, libpin, step, g) ? delay_of(*table, g) : kNoTimingValue;
}

double get_component_output_pin_slack(const TimingTable* table, hashref c, int libpin, int step) {
  if (!has_table(table)) return kNoTimingValue;
  hashref g;
  return find_component_pin_gatepin(c, libpin, step, g) ? slack_of(*table, g) : kNoTimingValue;
}
