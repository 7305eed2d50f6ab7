#include "analysis/event_graph.h"

std::unique_ptr<eventgraph_record> eventgraph;
std::vector<hashref> asyncmodules;
int pessimisticcyclicslewsNOprevannotation = 0;
uint8_t latchcyclicslews = 1;
int eventgraphstate = 0;
uint8_t eventgraphisRETG = 0;
std::unique_ptr<std::map<hashref, std::vector<uint64_t>>> gatepineventlookup;
std::string allcyclesPTfilename;
int enableASTAwriteallcycles = 0;
