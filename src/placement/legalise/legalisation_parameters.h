// The settings every row legaliser reads: process-wide, set by the legalisation setter
// commands, kept for the life of the process (not per flow step).
#pragma once

#include <cstdint>

extern int displacementcostfunction;  // 0 total, 1 mean, 2 single cell displacement
extern double displacementweight;     // displacement against wirelength in the cost
extern double boundweight;            // the same for the search bound
extern int componentsorttype;         // multi-row-height cells: 0 x, 1 area
extern int clustersorttype;
extern int mlclustersorttype;
extern int clustershalos;
extern int clustershalostype;
extern double hhalo, vhalo;
extern int mlclustersallowableoverlap;
extern double hmlclusteroverlap, vmlclusteroverlap;
extern int lgdensitymodeflag;
extern uint64_t lgdensitybinsx, lgdensitybinsy;
extern double targetlgbindensity;
extern double subrowtargetdensity;
extern int MRHCtimingdrivenlegalisationcostfunction;
extern int lgtimingdrivenmodeflag;  // 0 off, 1 longest, 2 shortest
extern int RHgroupsorttype;
extern int RHcomponentsorttype;
extern int RHmaxspacingconstraintmode;
extern int RHmaxspacingconstraintreconfigurable;

// True when a weight differs from 1.0: the wirelength term is then evaluated.
bool legalisation_weighted_mode();

// How the legalisers' run lines name an order: "Increasing", "Decreasing", "Centre-Outwards"
// for 1 to 3, "" for any other.
const char* legalisation_order_name(int order);
