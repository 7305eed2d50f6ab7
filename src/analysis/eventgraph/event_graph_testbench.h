// The Verilog testbench of an asynchronous design described by the event graph: the design as
// dut with its SDF timing, an environment that makes each top-level input transition in
// reaction to the events that enable it, and two measurements of the cycle's period printed
// and written to results.txt.
#pragma once

#include <string>

#include "timing/eventgraph/event_graph.h"

// False after its ERROR line (the file cannot be written, a cycle event without a direction).
bool saveeventgraphverilogtestbench(eventgraph_record& g, const std::string& path, const std::string& timescale,
                                    bool reset, int step);
