// The solve of the spreading loop's iteration systems A dx = bx, A dy = by into the caller's
// vectors (the displacements of the iteration). The direct types keep the factorisation of the
// x matrix from one iteration to the next unless the net model is bound-to-bound, whose
// matrices change every iteration: under the other models that one factorisation serves every
// iteration and both directions, also after quality control has changed the diagonal.
#pragma once

#include <functional>
#include <vector>

// 1 solved (types 0 and above 4 solve nothing and answer 1, leaving the vectors), 0 after the
// ERROR lines with whatever the failing type held released. The vectors must hold n values.
// `beside` (when given) runs once, whatever the result: the iterative types run it on a thread
// their solves leave idle (solve_placement_systems_iterative), the others after their solve.
int KW2_solve(int type, std::vector<double>& x, std::vector<double>& y, const std::function<void()>& beside = {});
// Releases the kept factorisations; the next solve factors afresh.
void clear_KW2_factorisations();
// Whether a factorisation is kept (for the tests).
bool KW2_factorisation_held();
// Factorisations made since the program started (for the tests).
unsigned long KW2_factorisation_count();
