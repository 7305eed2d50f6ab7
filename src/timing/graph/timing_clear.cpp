#include "timing/graph/timing_clear.h"

#include "netlist/tables/flow_step.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/component_derates.h"
#include "timing/graph/levels.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_graph.h"

namespace {

void clear_latch_tables() {
  clear_latchhash();
  clear_latchlookup();
}

// Kept for one design at a time, whatever its step: the traversal frontiers, the event graph
// and the modules declared asynchronous.
void clear_design_wide_timing_state() {
  clear_BFS_arrays();
  eventgraph.reset();
  std::vector<hashref>().swap(asyncmodules);
}

}  // namespace

void clear_timing_designdata(int step) {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (t->at_step(step)) clear_delaygatepinhash(*t, step);
  if (gatepinclockdomainhash.at_step(step)) clear_gatepinclockdomainhash(step);
  for (ComponentDerateTable* t : {&componentderatehashlongest, &componentderatehashshortest})
    if (t->at_step(step)) clear_componentderatehash(*t);
  for (IncrementalRestoreStore* t : {&incrementalrestorehashlongest, &incrementalrestorehashshortest})
    if (t->at_step(step)) clear_incrementalrestorehash(*t);
  clear_step_clocks(step);
  if (latchlookup.at_step(step)) clear_latch_tables();
  clear_design_wide_timing_state();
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
  clear_llgatepinhash();
  clear_lsgatepinhash();
  clear_latch_tables();
  clear_design_wide_timing_state();
}
