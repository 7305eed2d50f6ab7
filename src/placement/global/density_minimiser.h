// A spreading step of its own: every component of the current flow step moved by GSL's
// Nelder-Mead simplex (nmsimplex2) over all their coordinates, minimising the squared excess and
// shortfall of the covered area of a coarse grid of bins against the bin area. 2N dimensions for
// N components: meant for small designs or few components.
#pragma once

#include <cstdint>

// The grid of x by y bins over the core, and the coordinates (clamped into the core, each moved
// component warned about and stored) and sizes of every component in table order.
void setup_densitygrid_xy_wh_vectors(uint64_t xbins, uint64_t ybins);
// Minimises in place (at least one iteration); the best point stays in the coordinates. 0 after
// its ERROR line when the simplex cannot be allocated (nothing moved).
int minimise_totaldensity_cost_simplex(uint64_t iterations, double xstep, double ystep, double epsabs);
// The cost of 2N coordinates (x block, then y block): the largest double when a box leaves the
// core (or a coordinate is no number), else the sum over the bins of (covered - bin area)^2.
double compute_totaldensity_cost(const double* point);
// The bin of a core-relative coordinate; all bits set (after its ERROR line) when there is none.
uint64_t get_x_density_bin(double x);
uint64_t get_y_density_bin(double y);
// Writes the coordinates back in the set-up order and marks the components placed.
void set_components_location_from_xy_vector();
void clear_xy_wh_vectors();
