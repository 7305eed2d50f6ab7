// The parameters of the own multi-level partitioner: one value per flow step, all six given
// their defaults at start-up, each set for the current step by its command and read by the
// engines for the step they work on.
#pragma once

#include <cstdint>

#include "netlist/tables/flow_step.h"

extern per_flow_step<double> mlbipartarearatioerrorthreshold;        // 0.1
extern per_flow_step<int> mlobjectbipartgaincalculationtype;         // 0 per connection, 1 per split net
extern per_flow_step<int> bipartFMalgorithmstrategy;                 // 0 classic, 1 early exit, 2 greedy
extern per_flow_step<double> mlkwaypartarearatio;                    // 3.0
extern per_flow_step<double> mlkwaypartarearatioerrorthreshold;      // 0.5
extern per_flow_step<int> mlobjectkwaypartgaincalculationtype;       // 0
extern per_flow_step<int> kwaypartFMalgorithmstrategy;               // 1
extern per_flow_step<int> movablemlobjectsstrategy;                  // 2
extern per_flow_step<uint64_t> mlpartitioninglevelmlobjectslowerbound;  // 5000
extern per_flow_step<uint64_t> mlpartitioninglevelmlobjectsupperbound;  // 200000
extern per_flow_step<double> earlyexitFMiterationscutsizeincrementbound;     // 1.0 %
extern per_flow_step<double> earlyexitFMtentativemovescutsizereductionbound;  // 20.0 %
extern per_flow_step<int> FMweightsactivated;                        // 1
extern per_flow_step<int> allowemptypartitions;                      // 0
extern per_flow_step<int> postmlpartitioningoptimisationstep;        // 1
extern per_flow_step<int> gainconsiderationactive;                   // 1
extern per_flow_step<double> gainconsiderationpercentage;            // 1.0 (a fraction)
extern per_flow_step<int> areaconsiderationactive;
extern per_flow_step<double> areaconsiderationpercentage;
extern per_flow_step<int> timingweightconsiderationactive;
extern per_flow_step<double> timingweightconsiderationpercentage;
extern per_flow_step<int> userdefinedweightconsiderationactive;
extern per_flow_step<double> userdefinedweightconsiderationpercentage;
extern per_flow_step<int> mlobjectpartheapscaledvalues;              // 0 raw, 1 scaled to the level ranges
extern per_flow_step<int> mlobjectpartheapvalueareaconsiderationorder;  // 1 larger areas first
extern per_flow_step<int> mlobjectkwaypartheapsizestartegy;          // 1; 0 also means one FM pass
extern per_flow_step<int> mlobjectsCCsrandombipartitionbalancetype;  // 2
extern per_flow_step<double> kwaypartiterationtimeout;               // 60 s

// The ranges heap values are scaled to (minimumlevelgain ...) live with the bipartition tables.

// Every parameter of every step back to its default (the start-up reset).
void set_mlpartition_parameter_defaults();
// The report of the current step's values.
void report_mlpartition_parameters();
