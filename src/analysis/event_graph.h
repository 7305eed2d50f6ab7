// What the timing engine reads of the event graph of an asynchronous circuit: whether one
// exists and its cycle period, the modules declared asynchronous, and the settings of the
// cyclic slew computation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/keyed_table.h"

struct eventgraph_record {
  double period = 0.0;  // cycle period, ns
};

// None while no event graph has been extracted or read.
extern std::unique_ptr<eventgraph_record> eventgraph;
// Modules declared asynchronous (with their submodules); empty when none were declared.
extern std::vector<hashref> asyncmodules;
// 1: cyclic slews take every previous gatepin into account, so a timing reset keeps the
// previous-gatepin links.
extern int pessimisticcyclicslewsNOprevannotation;
// 1: during the latch iteration a latch output hands its slews and previous gatepins to the
// latch record; 0: it takes them from the record.
extern uint8_t latchcyclicslews;
