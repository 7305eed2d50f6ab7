// What the timing engine reads of the event graph of an asynchronous circuit: whether one
// exists and its cycle period, the modules declared asynchronous, and the settings of the
// cyclic slew computation.
#pragma once

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// An event (a signal transition such as req+ or ack-) and the gatepins that carry it.
struct eventgraph_node_record {
  std::string name;
  std::vector<hashref> gatepins;
  std::vector<int> gatepintransitions;  // per gatepin: 1 its rising, 0 its falling transition
  std::vector<uint64_t> successoredges, predecessoredges;  // edge indices, insertion order
  uint64_t disabledpredecessors = 0, disabledsuccessors = 0;
  double x = 0.0;     // offset of the event within one period
  int64_t xdot = 0;   // sequential distance of the period minimisation
};

// x(destination) >= x(source) + delay - tokens * period.
struct eventgraph_edge_record {
  uint64_t source = 0, destination = 0;
  double delay = 0.0;
  double mindelay = DBL_MAX;
  int64_t tokens = 0;
  char critical = 0;
  char enabled = 1;
};

struct eventgraph_record {
  double period = 0.0;  // cycle period, ns
  int periodstate = -1;  // -1 not computed since the last load or reset, 0 computed
  std::vector<eventgraph_node_record> nodes;
  std::vector<eventgraph_edge_record> edges;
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

// Progress of the event graph: 0 none, 1 loaded or reset, 2 events bound to gatepins, 3 edge
// delays annotated.
extern int eventgraphstate;
// 1 when the graph was extracted from the netlist rather than read from a file.
extern uint8_t eventgraphisRETG;
// The events of each gatepin; absent until the events are bound to gatepins.
extern std::unique_ptr<std::map<hashref, std::vector<uint64_t>>> gatepineventlookup;
// With enableASTAwriteallcycles 1 the cycle analysis writes every cycle into the directory
// allcyclesPTfilename (report_timing -async -save_cycles_PT).
extern std::string allcyclesPTfilename;
extern int enableASTAwriteallcycles;
