#include "placement/global/loop_parameters.h"

#include <cfloat>

int gpnetmodel = 2;
int qcstrategy = 0;
double qcexponentiallowerbound = 0.0;
double qcexponentialupperbound = 2.0;
double maximumweight = DBL_MAX;
int DHPWLcontrol = 1;
double DHPWLratio = 2.0;
int Dbingradientsnegativecontrol = 0;
int stricttargetmove = 0;
int persistentupperbound = 0;
double persistentupperboundadjustmentscale = 0.75;
int enableplacementanalytics = 1;
int uiqpiterationinterval = 1;
int uigpiterationinterval = 1;
int placementfillersiterations = 0;
int GPsizedmatrix = 0;
double mltdeltaoverlapperc = 0.02;
double mltdeltaoverlapprogressperc = 0.0001;
int mltdeltamaxfailures = 5;
int64_t mlglobalscopebinnumx = -1, mlglobalscopebinnumy = -1;
double localMLGPscopebinsmultiplier = 1.0;
int boundarytype = 0;
double boundarygradient = 0.0;
double boundaryvalue = 0.0;
int tdplacestaiterationinterval = 4;
int tdplacemaxstaiterations = 4;
int HPWLtype = 1;
double fillerspiralstepxmultiplier = 5.0, fillerspiralstepymultiplier = 5.0;
int fillersinitialplacementstrategy = 1;
int incrementalclusters = 1;
int originxrange = 0, originrowrange = 0, stridexrange = 0, striderowrange = 0;
double maximumdensityconstraint = 1.0;
