#include "analysis/set/set_incremental_queue.h"

#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_timing_points.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"

std::vector<hashref> delayIncrementalqueueSET;

namespace {

bool covered(hashref g) {
  return setanalysisinfo && setanalysisinfo->exists() && g.slot >= 0 && g.slot < setanalysisinfo->depth(g.bucket);
}

bool reached_by(hashref g, int scenario) {
  if (!covered(g)) return false;
  for (const setanalysis_related& r : (*setanalysisinfo)[g].related)
    if (r.scenario == scenario) return true;
  return false;
}

}  // namespace

int check_SET_scenario_is_direct_or_transitive_to_component(hashref component, int step, int scenario) {
  const auto& comps = design[step].components;
  if (!comps.valid(component) || scenario < 0 || scenario >= setscenariossize() || !setscenarios[size_t(scenario)])
    return -1;
  const hashref libcell = comps[component].libcell;
  const libcell_record* cell = libcell.bucket ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
  if (!cell) return -1;
  bool seen = false;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_INPUT) continue;
    hashref in;
    if (get_gatepin_from_component_pin(component, int(p), in, step) != 1 || in.none()) {
      print_error("ERROR: Gatepin doens't exist\n");
      return -1;
    }
    if (!reached_by(in, scenario)) continue;
    const gatepinflatconns_record* pred = nullptr;
    get_gatepin_predecessors(in.bucket, in.slot, pred, step);
    if (pred && pred->gatepins.size() > 0 && flatconns_gatepin(*pred, 0, step) == setscenarios[size_t(scenario)]->driver)
      return 1;
    seen = true;
  }
  return seen ? 0 : -1;
}

void insert_delay_incremental_queue_element_SET(hashref g, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) {
    print_error("ERROR: Gatepin on Indices (%lu, %d) NOT Present!\n", (unsigned long)g.bucket, g.slot);
    return;
  }
  // The queue positions live in the analysis info: make it when no SET analysis has run yet.
  if (!setanalysisinfo) init_setanalysisinfo(step);
  std::vector<hashref> list;
  const int kind = d.gatepins[g].kind;
  if ((kind & GATEPIN_COMPONENT) && !(kind & GATEPIN_OUTPUT)) {
    hashref component;
    if (get_component_from_gatepin(g, component, step) != 1) {
      print_error("ERROR: Component NOT Found For Gatepin %s!\n", d.gatepins.name(g).c_str());
      return;
    }
    const hashref libcell = d.components[component].libcell;
    const libcell_record* cell = libcell.bucket ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
    for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref out;
      if (get_gatepin_from_component_pin(component, int(p), out, step) != 1 || out.none()) {
        print_error("ERROR: Gatepin %s/%s NOT Found!\n", d.components.name(component).c_str(),
                    cell->pins[p].name.c_str());
        return;
      }
      list.push_back(out);
    }
  } else {
    list.push_back(g);
  }
  for (hashref q : list) {
    if (!covered(q) || (*setanalysisinfo)[q].queueposition >= 0) continue;
    (*setanalysisinfo)[q].queueposition = int(delayIncrementalqueueSET.size());
    delayIncrementalqueueSET.push_back(q);
    const int qkind = d.gatepins[q].kind;
    if ((qkind & (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) != (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) continue;
    hashref component;
    if (get_component_from_gatepin(q, component, step) != 1) continue;
    for (int j = 0; j < setscenariossize(); ++j) {
      setscenarios_record* s = setscenarios[size_t(j)].get();
      if (!s) continue;
      const int answer = check_SET_scenario_is_direct_or_transitive_to_component(component, step, j);
      if (answer == 1) {
        if (s->state != SET_PRE_GENERATION) print_info("INFO: Scenario %d changed to PREGENERATION\n", j);
        s->state = SET_PRE_GENERATION;
      } else if (answer == 0) {
        if (s->state != SET_POST_GENERATION) print_info("INFO: Scenario %d changed to POSTGENERATION\n", j);
        s->state = SET_POST_GENERATION;
      }
    }
  }
}

void dump_delay_incremental_queue_set(int step) {
  print_divider_line();
  for (hashref g : delayIncrementalqueueSET) {
    print_plain("Gatepin: %s\n", design[step].gatepins.valid(g) ? design[step].gatepins.name(g).c_str() : "");
    if (const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g))
      print_plain("\tLevel: %lu\n", (unsigned long)e->level);
  }
}

void clear_delay_incremental_update_queue_set() {
  for (hashref g : delayIncrementalqueueSET)
    if (covered(g)) (*setanalysisinfo)[g].queueposition = -1;
  std::vector<hashref>().swap(delayIncrementalqueueSET);
}
