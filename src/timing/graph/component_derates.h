// Component derates: four factors per component for the setup analysis and four for the hold
// analysis, kept in side tables shaped like the component table of the flow step they were
// made for. Every reader uses 1.0 where no table exists.
#pragma once

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct componentderatehash_record {
  double risedelay = 1.0;        // multiplies the rise delays of the component's arcs
  double falldelay = 1.0;
  double riseconstraint = 1.0;   // multiplies the rise constraint values of its checks
  double fallconstraint = 1.0;
};

using ComponentDerateTable = SideTable<componentderatehash_record>;
extern ComponentDerateTable componentderatehashlongest;   // setup
extern ComponentDerateTable componentderatehashshortest;  // hold

// Builds the table for the step's components, every factor 1.0; an existing table of the step
// is kept (one of another step is built again).
void init_componentderatehash(ComponentDerateTable& table, int step);
void clear_componentderatehash(ComponentDerateTable& table);
// Stores each factor that is positive, building the table when needed; a zero or negative one
// leaves that factor as it was. -1 after "ERROR: Component NOT Found!" for a component that
// is not a used one of the step.
int insert_derate_componentderatehash(ComponentDerateTable& table, hashref component, int step, double risedelay,
                                      double falldelay, double riseconstraint, double fallconstraint);
// The factors of a component: 1.0 each without a table or outside it.
componentderatehash_record get_component_derates(const ComponentDerateTable& table, hashref component, int step);
// The factors of the component that owns a gatepin; 1.0 each for a top-level port.
componentderatehash_record get_gatepin_derates(const ComponentDerateTable& table, hashref gatepin, int step);
// Prints the component's factors; nothing without a table or for a component that is not a
// used one of the step.
void dump_derate_componentderatehash(const ComponentDerateTable& table, hashref component, int step);

inline void init_componentderatehashlongest(int step) { init_componentderatehash(componentderatehashlongest, step); }
inline void init_componentderatehashshortest(int step) { init_componentderatehash(componentderatehashshortest, step); }
inline void clear_componentderatehashlongest() { clear_componentderatehash(componentderatehashlongest); }
inline void clear_componentderatehashshortest() { clear_componentderatehash(componentderatehashshortest); }
inline int insert_derate_componentderatehashlongest(hashref component, int step, double risedelay, double falldelay,
                                                    double riseconstraint, double fallconstraint) {
  return insert_derate_componentderatehash(componentderatehashlongest, component, step, risedelay, falldelay,
                                           riseconstraint, fallconstraint);
}
inline int insert_derate_componentderatehashshortest(hashref component, int step, double risedelay, double falldelay,
                                                     double riseconstraint, double fallconstraint) {
  return insert_derate_componentderatehash(componentderatehashshortest, component, step, risedelay, falldelay,
                                           riseconstraint, fallconstraint);
}
inline void dump_derate_componentderatehashlongest(hashref component, int step) {
  dump_derate_componentderatehash(componentderatehashlongest, component, step);
}
inline void dump_derate_componentderatehashshortest(hashref component, int step) {
  dump_derate_componentderatehash(componentderatehashshortest, component, step);
}
