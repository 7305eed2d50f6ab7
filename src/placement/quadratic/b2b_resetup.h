// The per-round rebuilds of both quadratic systems from the present positions (flat systems):
// the bound-to-bound model through the edge enumerators (growing triplets, or triplets sized by
// the edge counts of the last cache refresh), the all-clique-edges form of it (every pair with
// an object on a bound of the net, dense or sparse), and the hybrid model (cliques of 2/p for
// nets of fewer than starccsize objects, stars of 1/(p + 1) around the centroid for the rest).
// Each releases the systems of the type and builds them anew over the rows numbered by
// QP_setup_globals_only. 1 rebuilt, 0 after its ERROR line with the previous systems kept.
#pragma once

int QP_resetup_B2B(int type, int, int, int, int, int step);
int QP_sized_matrix_resetup_B2B(int type, int, int, int, int, int step);
int QP_resetup_B2B_all_clique_edges(int type, int, int, int, int, int step);
// The same with every edge of a component's net times the component's timing weight under the
// slack triple of the latest analysis (a port edge its entry's, a pair of port entries its
// first entry's); with every weight 1 the systems of the untimed form, bit for bit.
int QP_resetup_B2B_timing_weights_all_clique_edges(int type, int, int, int, int, int step, double maxslack,
                                                   double minslack, double threshold);
int QP_resetup_hybrid(int type, int step);
