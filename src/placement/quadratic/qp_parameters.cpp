#include "placement/quadratic/qp_parameters.h"

int qpnetmodel = NETMODEL_B2B;
int qpb2biterations = 5;
double b2berrorthresholdmult = 9.0;
double b2berrorthresholdcliqueeqmult = 0.0;
int useallcliqueedges = 0;
int GPHPWLtype = 0;
double tdmaxslack = 0.0, tdminslack = 0.0, tdslackthreshold = 0.0;
