// The parameters that steer cluster placement, pre-placement and the cluster placement
// optimisation: process-wide, not per flow step, kept across design loads. The cell-group
// engine's own parameters live with it (cellgroup_model.h), the group connection switches with
// the group connections, the row spacing of cluster cells with the rows.
#pragma once

#include <cstdint>

extern int commoncomponentsmatchingmethod;        // tree-matched growth: 0 across levels, 1 per level (1)
extern int initialplacementtype;                  // 0 random spread, 1 member cluster centroid (1)
extern int initialplacementtotalsort;             // 0, 1, 2 (1)
extern int initialplacementsort;                  // 1: clusters per module by decreasing size (1)
extern int initialplacementdistance;              // 1: group distance counts besides intersection (1)
extern uint64_t level0intersectioniterationlimit;  // 1..1000 (1)
extern int localspread0;                          // level-0 groups, above 1 (3)
extern int localspread;                           // other groups, above 1 (8)
extern int centroidrowspan;                       // rows around the centroid row (1)
extern int autocentroidrowspan;                   // 1: the placement chooses the span (1)
extern int maxrelativegrouprowdistanceBB;         // rows, above 0 (9)
extern int maxrelativegroupxdistanceBBperc;       // percent (85)
extern int minimumclusterstrides;                 // (1)
extern int specialRCconfiguration;                // 0 aspect ratio, 1 one column, 2 one row (0)
extern double clusterutil;                        // (0, 2] (1.0)
extern double groupaspectratiomultiplier;         // [0.1, 10] (1.0)
extern int preplacecompaction;                    // (1)
extern int preplacemaxcompactionperc;             // 1..50 (30)
extern int preplacecompactionreductionrate;       // (3)
extern int preplacecompactioniterations;          // (50)
extern int preplacewidthcheck;                    // (1)
extern double preplaceexcesswidthratio;           // above 1 (1.2)
extern double preplacegroupystridemultiplier;     // above 1 (2.0)
extern int preplacedensityconstraint;             // (0)
extern int placementoptimisationcosttype;         // 0 P2PWL/FI, 1 HPWL (1)
extern double placementoptimisationtemperatureratio;  // [0, 1]; 0 greedy (0.0)
extern int64_t placementoptimisationnumHPWLnets;  // above 10 (1000)
extern int listcellgroupsmaxcolumnwidth;          // (16)
