// Current-source threshold points and the cell delay model switch: the fractions of the supply
// at which the delay calculation records the crossing times of every output-current vector,
// and the points at which it samples driver waveforms (five for NLDM, eighty for CCS).
#pragma once

#include <vector>

// timing_model: the cell delay model of the delay calculation.
enum timing_model { TIMINGMODEL_NLDM = 0, TIMINGMODEL_CCS = 1 };
extern int timingmodel;

extern std::vector<double> CCSthresholds;  // 80 fractions once initialised
extern std::vector<double> FWPthresholds;  // driver waveform points; the first FWPpointsnum are used
extern int FWPpointsnum;
// Voltage tolerance (V) of a sample lying on a threshold, and the slew tolerance (ns) of the
// CCS receiver iteration; the iteration's round limit.
extern double ccstol;
extern int maxccsiterations;

// Fills the 80 fractions 0, 0.0125, 0.025, ... (by repeated addition) with the last one set to
// exactly 1, so the last step is 0.025; with flag 1 the driver waveform points become the same
// 80 points.
void init_CCSthresholds(int flag);
// The driver waveform points of the current timingmodel: CCS the 80 points above; NLDM five
// points 0, the rise slew lower, output and slew upper thresholds, 1 (the rise thresholds
// serve both edges).
void init_FWPthresholds();
