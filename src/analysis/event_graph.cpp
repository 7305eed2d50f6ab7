#include "analysis/event_graph.h"

std::unique_ptr<eventgraph_record> eventgraph;
std::vector<hashref> asyncmodules;
int pessimisticcyclicslewsNOprevannotation = 0;
uint8_t latchcyclicslews = 1;
