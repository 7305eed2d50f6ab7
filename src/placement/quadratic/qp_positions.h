// Transfers between the component table and the vectors of the flat quadratic systems. The
// systems hold reference points: with placementlocationreference 1 a component's centre (its
// stored corner plus half its QPwh width and height), with 0 its corner.
#pragma once

#include <cstdint>

// Solution rows to the corners of the numbered components, which become placed.
void set_components_location_from_QPx_QPy_vectors_using_componentindexhash(int type);

// Row r of the last solution (type 0: the dense GSL vectors, else the sparse ones); false when
// there is no such row.
bool solved_position(int type, uint64_t r, double& x, double& y);
// Allocates the solution vectors of the type and fills them from the present corners.
void set_QPx_QPy_vectors_from_components_clusters_location_using_componentindexhash(int type);
// Start vectors of the iterative solvers (types 3 and 4 only), from the present corners.
void set_solution_vector_from_components_location_using_componentindexhash(double* x, double* y, int type);
// Every numbered component to the core centre (its centre there in centre mode), placed.
void set_components_location_as_core_area_centre_for_B2B_using_componentindexhash();
