#include "analysis/set/set_settings.h"

#include <cfloat>

int setpropagationmode = 0;
int setanalysismode = 1;
// The smallest positive normal double: any pulse of positive width passes at start.
double setpulseminimumelectricalthreshold = DBL_MIN;
double setprobabilitypulseminimumlogicalthreshold = 0.005;
double setpulseminimumwidthreport = DBL_MIN;
int diffelectricalmaskingenable = 1;
double setgenerationfallarrivalderate = 1.0;
int currentSETscenarioindex = -1;

int SETgenerationmodel = 0;
double recombconstant = 1e11;
