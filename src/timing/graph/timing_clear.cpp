#include "timing/graph/timing_clear.h"

#include "netlist/flow_step.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"

void clear_timing_designdata(int step) {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (t->exists() && t->step() == step) clear_delaygatepinhash(*t, step);
  if (gatepinclockdomainhash.exists() && gatepinclockdomainhash.step() == step) clear_gatepinclockdomainhash(step);
  for (ComponentDerateTable* t : {&componentderatehashlongest, &componentderatehashshortest})
    if (t->exists() && t->step() == step) clear_componentderatehash(*t);
  for (IncrementalRestoreStore* t : {&incrementalrestorehashlongest, &incrementalrestorehashshortest})
    if (t->exists() && t->step() == step) clear_incrementalrestorehash(*t);
  clear_step_clocks(step);
}

void clear_all_timing_data() {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    clear_delaygatepinhash(*t, t->exists() ? t->step() : currentflowstep);
  clear_gatepinclockdomainhash(currentflowstep);
  clear_componentderatehashlongest();
  clear_componentderatehashshortest();
  clear_incrementalrestorehash(incrementalrestorehashlongest);
  clear_incrementalrestorehash(incrementalrestorehashshortest);
  clear_clocks();
  clear_clocksrelativearrivaltimesarray();
}
