#include "timing/graph/component_derates.h"

#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

ComponentDerateTable componentderatehashlongest(SideTableKind::Component);
ComponentDerateTable componentderatehashshortest(SideTableKind::Component);

void init_componentderatehash(ComponentDerateTable& table, int step) {
  if (table.at_step(step)) return;
  table.build_like(design[step].components, step);
}

void clear_componentderatehash(ComponentDerateTable& table) { table.clear(); }

int insert_derate_componentderatehash(ComponentDerateTable& table, hashref component, int step, double risedelay,
                                      double falldelay, double riseconstraint, double fallconstraint) {
  if (!design[step].components.valid(component)) {
    print_error("ERROR: Component NOT Found!\n");
    return -1;
  }
  init_componentderatehash(table, step);
  componentderatehash_record& r = table[component];
  if (risedelay > 0.0) r.risedelay = risedelay;
  if (falldelay > 0.0) r.falldelay = falldelay;
  if (riseconstraint > 0.0) r.riseconstraint = riseconstraint;
  if (fallconstraint > 0.0) r.fallconstraint = fallconstraint;
  return 0;
}

componentderatehash_record get_component_derates(const ComponentDerateTable& table, hashref component, int step) {
  if (!table.at_step(step) || component.bucket >= table.bucketcount() || component.slot < 0 ||
      component.slot >= table.depth(component.bucket))
    return componentderatehash_record{};
  return table[component];
}

componentderatehash_record get_gatepin_derates(const ComponentDerateTable& table, hashref gatepin, int step) {
  hashref component;
  if (!table.at_step(step) || get_component_from_gatepin(gatepin, component, step) != 1)
    return componentderatehash_record{};
  return get_component_derates(table, component, step);
}

void dump_derate_componentderatehash(const ComponentDerateTable& table, hashref component, int step) {
  if (!table.at_step(step) || !design[step].components.valid(component)) return;
  const componentderatehash_record r = get_component_derates(table, component, step);
  print_info(&table == &componentderatehashshortest ? "INFO: Hold Analysis Component %s Derate Factor Values:\n"
                                                    : "INFO: Setup Analysis Component %s Derate Factor Values:\n",
             design[step].components.name(component).c_str());
  printf("\tRise Derate: %lf\n", r.risedelay);
  printf("\tFall Derate: %lf\n", r.falldelay);
  printf("\tRise Constraint Derate: %lf\n", r.riseconstraint);
  printf("\tFall Constraint Derate: %lf\n", r.fallconstraint);
}
