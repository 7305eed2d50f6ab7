// The settings of single-event-transient (SET) analysis: how pulses are propagated, masked and
// reported, and how glitches are generated. Process-wide; read at the moment of use.
#pragma once

// 0 deterministic, 1 detailed timestamp-based, 2 bounded timestamp-based pulse annotation.
extern int setpropagationmode;
// 0 vector-based, 1 probabilistic analysis.
extern int setanalysismode;
// A pulse whose width (ns) is at most this is electrically masked.
extern double setpulseminimumelectricalthreshold;
// In probabilistic analysis a pulse whose probability is at most this is logically masked.
extern double setprobabilitypulseminimumlogicalthreshold;
// Gatepins holding a pulse narrower than this (ns) are left out of the timing-point listing.
extern double setpulseminimumwidthreport;
extern int diffelectricalmaskingenable;
// Factor on the fall arrivals taken from generation probes.
extern double setgenerationfallarrivalderate;
// The scenario whose timing points are being built; -1: pulses given by the user.
extern int currentSETscenarioindex;

// Glitch generation: 0 double-exponential current (DEXP), 1 bias-dependent charge collection.
extern int SETgenerationmodel;
// The recombination source's gain is bdcscap x recombconstant.
extern double recombconstant;
