#include "placement/optimisation/capacitance_ratios.h"

#include <cstdio>
#include <set>
#include <string>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/load_capacitance.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/reports/topn_endpoints.h"

namespace {

// A capacitance range replaces the plain edge value: the bound that makes the analysis
// pessimistic. False after its ERROR line for a table that is neither analysis.
bool edge_capacitance(const TimingTable& table, const double* range, double plain, double& out) {
  if (!range) {
    out = plain;
    return true;
  }
  if (&table == &delaylongestgatepinhash)
    out = range[1];
  else if (&table == &delayshortestgatepinhash)
    out = range[0];
  else {
    print_error("ERROR: No longest or shortest analysis specified");
    return false;
  }
  return true;
}

}  // namespace

bool gatepin_is_component_output(hashref g, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) return false;
  hashref component, cell;
  if (get_component_from_gatepin(g, component, step) != 1) return false;
  const int pin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = pin < 0 ? nullptr : get_libcell(cell.bucket, cell.slot);
  return lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction == LIBPIN_OUTPUT;
}

bool get_component_input_capacitance(const TimingTable& table, hashref component, int corner, int step,
                                     double& cin) {
  const DesignStep& d = design[step];
  const hashref lc = d.components[component].libcell;
  const libcell_record* cell = get_libcell(lc.bucket, lc.slot);
  cin = 0.0;
  if (!cell) return true;
  double sum = 0.0, rise = 0.0, fall = 0.0;
  int inputs = 0;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_INPUT) continue;
    const std::string name = d.components.name(component) + "/" + cell->pins[p].name;
    hashref g;
    if (!d.gatepins.find(name, g) && get_gatepinhash_indices_from_hierarchy_name(name, g, step) != 1) {
      print_error("ERROR: Unable to find Gatepin %s.\n", name.c_str());
      return false;
    }
    ++inputs;
    const timinghash_pin_record* r = timing_pin(lc.bucket, lc.slot, corner, int(p));
    if (!r) continue;
    double re = 0.0, fe = 0.0;
    if (!edge_capacitance(table, r->risecapacitancerange.get(), r->risecapacitance, re) ||
        !edge_capacitance(table, r->fallcapacitancerange.get(), r->fallcapacitance, fe))
      return false;
    sum += r->capacitance;
    rise += re;
    fall += fe;
  }
  if (inputs == 0) return true;
  cin = sum != 0.0 ? sum / inputs : (rise + fall) / (2.0 * inputs);
  return true;
}

std::optional<std::vector<double>> get_gatepins_list_capacitance_ratios(TimingTable& table,
                                                                         const std::vector<hashref>& gatepins,
                                                                         int corner, int step) {
  const DesignStep& d = design[step];
  if (gatepins.empty()) return std::nullopt;
  std::vector<double> ratios;
  ratios.reserve(gatepins.size());
  for (hashref g : gatepins) {
    if (!d.gatepins.valid(g)) {
      print_error("ERROR: Could not find gatepin %s.\n", d.gatepins.in_range(g) ? d.gatepins.name(g).c_str() : "");
      return std::nullopt;
    }
    const auto& name = d.gatepins.name(g);
    hashref component;
    if (get_component_from_gatepin(g, component, step) != 1) {
      print_error("ERROR: Could not find Component of Gatepin %s.\n", name.c_str());
      return std::nullopt;
    }
    if (!gatepin_is_component_output(g, step)) {
      print_error(
          "ERROR: Gatepin %s is NOT a Component Output Gatepin. Only Component Output Gatepins should be used for "
          "Capacitance Ratio Estimation.\n",
          name.c_str());
      return std::nullopt;
    }
    double cin = 0.0;
    if (!get_component_input_capacitance(table, component, corner, step, cin)) return std::nullopt;
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(g.bucket, g.slot, fanout, step);
    if (!table.at_step(step)) init_delaygatepinhash(table, step);
    const double cout = get_total_output_capacitance(table, g, fanout, uint8_t(corner), step);
    if (cout < 0.0) return std::nullopt;
    // A constant cell has no input to load: no ratio to rank it by.
    ratios.push_back(cin > 0.0 ? cout / cin : 0.0);
  }
  return ratios;
}

namespace {

bool has_inputs(hashref g, int step) {
  hashref component;
  if (get_component_from_gatepin(g, component, step) != 1) return false;
  const hashref lc = design[step].components[component].libcell;
  const libcell_record* cell = get_libcell(lc.bucket, lc.slot);
  if (!cell) return false;
  for (const libpin_record& p : cell->pins)
    if (p.direction == LIBPIN_INPUT) return true;
  return false;
}

void append_candidates(cellpool& pool, const std::vector<hashref>& gatepins, int step) {
  // A pin carries both its rising and its falling event: it is one candidate, tried once.
  std::set<hashref> pooled;
  for (const cellpool_record& r : pool) pooled.insert(r.component);
  for (hashref g : gatepins) {
    // Upsizing a cell without inputs changes nothing upstream; it cannot be ranked either.
    if (!gatepin_is_component_output(g, step) || !has_inputs(g, step) || !pooled.insert(g).second) continue;
    cellpool_record r;
    r.component = g;
    pool.push_back(r);
  }
  refresh_cellpool_costs(pool, step);
}

}  // namespace

void refresh_cellpool_costs(cellpool& pool, int step) {
  if (pool.empty()) return;
  std::vector<hashref> gatepins;
  gatepins.reserve(pool.size());
  for (const cellpool_record& r : pool) gatepins.push_back(r.component);
  const std::optional<std::vector<double>> ratios =
      get_gatepins_list_capacitance_ratios(delaylongestgatepinhash, gatepins, 0, step);
  if (!ratios) return;
  for (size_t i = 0; i < pool.size(); ++i) {
    if ((*ratios)[i] != pool[i].cost) pool[i].status = CELLPOOL_AVAILABLE;
    pool[i].cost = (*ratios)[i];
  }
}

void init_cellpool_critical_path(cellpool& pool, int step) {
  std::vector<hashref> gatepins;
  for (const topn_path_component& c : create_top_longest_slack_paths_components_list(1, step))
    gatepins.push_back(c.gatepin);
  append_candidates(pool, gatepins, step);
}

void init_cellpool_critical_cycle(cellpool& pool, int step) {
  std::vector<hashref> gatepins;
  if (eventgraph)
    for (uint64_t n : criticalcyclenodeindices)
      if (n < eventgraph->nodes.size())
        gatepins.insert(gatepins.end(), eventgraph->nodes[n].gatepins.begin(), eventgraph->nodes[n].gatepins.end());
  append_candidates(pool, gatepins, step);
}

void dump_cellpool_opt(const cellpool& pool, int step) {
  static const char* const lines[] = {"[%lu] --> %s: Cost: %lf, Status: Optimisation available\n",
                                      "[%lu] --> %s: Cost: %lf, Status: No optimisation options available\n",
                                      "[%lu] --> %s: Cost: %lf, Status: Blocked\n"};
  printf("Pins for optimisation are:\n");
  const DesignStep& d = design[step];
  for (size_t i = 0; i < pool.size(); ++i) {
    const int status = pool[i].status >= 0 && pool[i].status <= 2 ? pool[i].status : 2;
    const hashref g = pool[i].component;
    printf(lines[status], (unsigned long)i, d.gatepins.valid(g) ? d.gatepins.name(g).c_str() : "", pool[i].cost);
  }
}
