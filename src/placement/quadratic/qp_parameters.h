// Parameters of the quadratic placement systems, read by the system builders, the solvers and
// the wirelength commands (their setters come with the global placement commands).
#pragma once

#include <cstdint>

// placement_solver_type: the solver the systems are built for.
enum placement_solver_type { SOLVER_GSL = 0, SOLVER_SCS = 1, SOLVER_SUMF = 2, SOLVER_NEST = 3, SOLVER_CG = 4 };
// The run lines' words for a solver type ("using ... Library, "); empty outside 0..4.
const char* placement_solver_phrase(int solver);
// placement_net_model
enum placement_net_model { NETMODEL_P2P = 0, NETMODEL_CLIQUE = 1, NETMODEL_B2B = 2, NETMODEL_HYBRID = 3 };

extern int qpnetmodel;                        // net model of the initial solve (2)
extern int qpb2biterations;                   // B2B rounds of the initial placement (5)
extern double b2berrorthresholdmult;          // B2B distance floor, site widths (9.0)
extern double b2berrorthresholdcliqueeqmult;  // all-clique-edges closeness threshold, site widths (0.0)
extern int useallcliqueedges;                 // 1: the all-clique-edges B2B rebuilds (0)
extern int GPHPWLtype;                        // 0 CC-net HPWL, 1 net-based HPWL (0)
// A HYBRID net of at least this many objects is a star, a smaller one a clique.
constexpr uint64_t starccsize = 4;

// The slack triple of the latest timing analysis of a timing-driven run, read by the
// timing-weighted B2B callbacks.
extern double tdmaxslack, tdminslack, tdslackthreshold;
