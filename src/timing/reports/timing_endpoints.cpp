#include "timing/reports/timing_endpoints.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"
#include "timing/reports/column_report.h"

namespace {

// The library pin direction of a component pin, or -1 for any other gatepin.
int component_pin_direction(hashref g, hashref& cell, int step) {
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0 || !library.libhash.valid(cell)) return -1;
  return library.libhash[cell].pins[size_t(pin)].direction;
}

// The direction of a port of the top module, or -1 with the yellow message.
int top_port_direction(hashref g, int step) {
  const DesignStep& d = design[step];
  const long index = get_moduleport_index_from_gatepin(g, d.topmodule, step);
  if (index < 0 || !d.modules.valid(d.topmodule) || size_t(index) >= d.modules[d.topmodule].ports.size()) {
    print_warning("ERROR: Cannot Find Gatepin!\n");
    return -1;
  }
  return d.modules[d.topmodule].ports[size_t(index)].direction;
}

// A flip-flop for the point lists: a sequential cell with an ff group, or without any sequential
// group (libraries that describe flip-flops by their arcs alone), as the worst-slack search
// takes them.
bool flipflop_cell(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL && (t->seqgroup.type == SEQ_FF || t->seqgroup.type == SEQ_NONE);
}

// The points of one kind: the top-level ports of `direction`, then the flip-flop input pins
// whose flag passes `take`.
template <class Take>
void collect_points(const TimingTable& table, int direction, Take take, std::vector<hashref>& points, int step) {
  points.clear();
  const DesignStep& d = design[step];
  if (d.modules.valid(d.topmodule)) {
    const auto& ports = d.modules[d.topmodule].ports;
    for (size_t i = 0; i < ports.size(); ++i) {
      if (ports[i].direction != direction) continue;
      hashref g;
      if (get_gatepin_from_component_or_moduleport(d.topmodule, int(i), g, 1, step) != 1) {
        print_warning("WARNING: Cannot Find PI Gatepin %s!\n", ports[i].name.c_str());
        continue;
      }
      points.push_back(g);
    }
  }
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& slot) {
    const hashref cell = slot.rec.libcell;
    if (cell.bucket == 0 || !library.libhash.valid(cell) || !flipflop_cell(cell)) return;
    const auto& pins = library.libhash[cell].pins;
    for (size_t p = 0; p < pins.size(); ++p) {
      if (pins[p].direction != LIBPIN_INPUT) continue;
      hashref g;
      if (get_gatepin_from_component_pin(c, int(p), g, step) != 1) {
        print_warning("WARNING: Cannot Find Output Gatepin %s/%s.\n", slot.name.c_str(), pins[p].name.c_str());
        continue;
      }
      if (take(table[g].constraint_flag)) points.push_back(g);
    }
  });
}

}  // namespace

int check_gatepin_is_timingpath_startpoint(const TimingTable* table, hashref g, int step) {
  if (!table) return -1;
  hashref cell;
  if (get_gatepin_libindices(g, cell, step) >= 0) return is_clocktree_flag((*table)[g].constraint_flag) ? 1 : -1;
  return top_port_direction(g, step) == PORT_INPUT ? 1 : -1;
}

int check_gatepin_is_timingpath_endpoint(hashref g, int step) {
  hashref cell;
  const int direction = component_pin_direction(g, cell, step);
  if (direction >= 0) {
    const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
    return t && t->celltype == CELLTYPE_SEQUENTIAL && direction == LIBPIN_INPUT ? 1 : -1;
  }
  return top_port_direction(g, step) == PORT_OUTPUT ? 1 : -1;
}

void get_timing_startpoints(const TimingTable* table, std::vector<hashref>& points, int step) {
  if (!table) return;
  collect_points(*table, PORT_INPUT, [](int flag) { return is_clocktree_flag(flag); }, points, step);
}

void get_timing_endpoints(const TimingTable* table, std::vector<hashref>& points, int step) {
  if (!table) return;
  collect_points(*table, PORT_OUTPUT, [](int flag) { return flag > 0; }, points, step);
}

void sort_timing_paths_list_by_slack(timing_paths_list& list) {
  auto key = [](const timing_path& p) { return p.empty() ? 0.0 : p.back().slack; };
  std::stable_sort(list.paths.begin(), list.paths.end(),
                   [&](const timing_path& a, const timing_path& b) { return key(a) < key(b); });
}

void dump_timing_path_column_formatted(const TimingTable& table, const timing_path& path, bool capacitance,
                                       int digits, int step) {
  std::vector<std::string> lines;
  lines.emplace_back(capacitance ? "Point\tCapacitance\tTrans\tIncr\tPath\t(r/f)\tSlack"
                                 : "Point\tTrans\tIncr\tPath\t(r/f)\tSlack");
  const auto& gatepins = design[step].gatepins;
  double previous = 0.0;
  for (const timingpath_point_record& p : path) {
    const double increment = p.arrival - previous;
    previous = p.arrival;
    const auto& name = gatepins.name(p.gatepin);
    const char* edge = p.direction == 'r' ? "rise" : "fall";
    if (capacitance)
      lines.push_back(formatted_text("%s\t%.*lf\t%.*lf\t%.*lf\t%.*lf\t%s\t%.*lf\n", name.c_str(), digits,
                                     table.loads(p.gatepin).total_load, digits, p.transition, digits, increment, digits,
                                     p.arrival, edge, digits, p.slack));
    else
      lines.push_back(formatted_text("%s\t%.*lf\t%.*lf\t%.*lf\t%s\t%.*lf\n", name.c_str(), digits, p.transition,
                                     digits, increment, digits, p.arrival, edge, digits, p.slack));
  }
  dump_columnformatted_report(lines, 0);
}
