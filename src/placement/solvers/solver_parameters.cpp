#include "placement/solvers/solver_parameters.h"

int nestsolvertype = 1;
uint64_t nestmaxiterations = 500;
double nesterrorexitcondition = 0.001;
uint64_t nestmaxiterationswhilebestsolutionnotimproving = UINT64_MAX;
double nestistep = 1.0;
uint64_t nestmaxivariableiterations = 50;
double neststeplengtherror = 0.95;

int cgsolvertype = 1;
int cgsolverpreconditionertype = 3;
uint64_t cgmaxiterations = 4000;
double cgerrorexitcondition = 1e-05;
double cgicholdroptolerance = 0.001;
