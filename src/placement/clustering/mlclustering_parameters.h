// The parameters of the multi-level coarsening and of the flattening after it: one value for all
// flow steps, set by their commands and read at the next build. Also the start-up reset of every
// multi-level table.
#pragma once

#include <cstdint>

extern double mlupperareaboundratio;       // area bound ratio of a merge
extern double mllevelupperareaboundratio;  // level bound ratio (the build adds each level's part)
extern double mllevelreduction;            // object reduction per level
extern int mllevelreductionreference;      // 0 counts clusters only, 1 every level object
extern int mlsaturation;                   // a level of this many clusters or fewer ends the build
extern uint64_t mlfinallevelclustersnum;   // a level of fewer objects ends the build
extern uint64_t mlminimumnumberofmembers;  // flattening
extern int mlaffinitytype;                 // 0 net size, 1 size / components area, 2 1 / (size x area)
extern int mlnetsorder;                    // 0 from the start of the net list, 1 from its end
extern int mlareaboundtype;                // 0..3
extern int mlflatten;                      // flattening after the build
extern int mlflattentype;                  // 0 simple, 1 improved
extern int topdownflatteningarearange;
extern int cleanupperc;                    // percent
extern int mlalgorithmtype;                // 0 single-net, 1 multi-net growth
extern int multinetterminateearly;
extern int mlmultinetgreedy;
extern int multinetsorttype;   // 0 fanout, 1 delay, 2 slack
extern int multinettimingtype;  // 0 longest (setup), 1 shortest (hold) table
extern int mlobjectsCCtype;
extern int mlobjectCCsincludecomponents;

// The parameter reports.
void report_mlobjects_parameters();
void report_mlplace_parameters();
void report_mlclustering_parameters();

// The start-up reset: every flow step's multi-level tables empty.
void clearmultilevelglobals();
