#include "placement/quadratic/qp_parameters.h"

int qpnetmodel = NETMODEL_B2B;
int qpb2biterations = 5;
double b2berrorthresholdmult = 9.0;
double b2berrorthresholdcliqueeqmult = 0.0;
int useallcliqueedges = 0;
int GPHPWLtype = 0;
double tdmaxslack = 0.0, tdminslack = 0.0, tdslackthreshold = 0.0;

const char* placement_solver_phrase(int solver) {
  static const char* const phrases[5] = {"using GSL Library, ", "using SuiteSparse CXSparse Library, ",
                                         "using SuiteSparse UMFPACK Library, ",
                                         "using Custom Nesterov Iterative Solver, ",
                                         "using Custom Conjugate Gradient Iterative Solver, "};
  return solver >= 0 && solver <= 4 ? phrases[solver] : "";
}
