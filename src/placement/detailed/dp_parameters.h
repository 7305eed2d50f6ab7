// The settings of detailed placement: process-wide, set by the detail_place setter commands,
// kept for the life of the process (not per flow step).
#pragma once

#include <cstdint>

extern int dpdensitymodeflag;                    // 1: the density-bin reports are enabled
extern int dplocationsextractionstep;            // candidate spacing, in sites (at least 1)
extern int dpmaxiterations;                      // pass limit of the driver
extern int dpmaxiterationsunderthreshold;        // consecutive small passes that end the driver
extern double dpcostimprovementterminalcondition;  // a pass gaining less is small
extern int dpoverlaphandlingmethod;              // 0 skip, 1 abandon the chain, 2 displace a larger cell
extern int dpacceptbadmoves;                     // 1 moves that lengthen the nets are accepted
extern int dpcriticalcomponentssortingmethod;    // timing roots: 0 distance, 1 weighted distance, 2 slack
extern uint64_t dpmaximumchainsize;              // cells a chain may displace (at least 1)
extern uint64_t dptopcriticalpathsnum;           // worst setup paths whose cells are timing roots
extern int dptoplevelpins;                       // 1 the top-level pins count in the nets' boxes, 0 the cells alone

// The printed name of a root-order key; empty outside 0..2.
const char* dp_sorting_method_name(int method);
