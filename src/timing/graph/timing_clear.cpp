#include "timing/graph/timing_clear.h"

#include "netlist/flow_step.h"
#include "timing/graph/timing_tables.h"

void clear_timing_designdata(int step) {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (t->exists() && t->step() == step) clear_delaygatepinhash(*t, step);
}

void clear_all_timing_data() {
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    clear_delaygatepinhash(*t, t->exists() ? t->step() : currentflowstep);
}
