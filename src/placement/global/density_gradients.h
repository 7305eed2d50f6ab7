// Slopes of the smoothed density map and their sampling at the objects and fillers of a
// spreading run: the spreading force on an object is the slope of the potential where it lies.
#pragma once

#include <cstdint>
#include <vector>

#include "placement/global/density_bins.h"

// 0 the bin of the object's centre, 1 the mean of its lower-left, centre and upper-right bins,
// 2 every bin under the object weighted by its overlap (default).
extern int gradientstrategy;

// Central differences of a flat map of rowlength x rows values (borders repeated: an edge value
// gets the one-sided half difference, a single row or column 0). gx and gy get the same shape.
void central_differences(const double* map, uint64_t rowlength, uint64_t rows, double* gx, double* gy);
// The same for solver t's grid (bin grid for 3, node grid for 0, 1, 4, 5, 6; nothing for others),
// and for the row maps of solver 2.
void compute_numerical_derivative(const std::vector<double>& map, int t, std::vector<double>& gy,
                                  std::vector<double>& gx);
void compute_numerical_derivative_FFT(const std::vector<std::vector<double>>& map, int t,
                                      std::vector<std::vector<double>>& gy, std::vector<std::vector<double>>& gx);

struct gradient_statistics {
  double minimumx = 0, averagex = 0, maximumx = 0, minimumy = 0, averagey = 0, maximumy = 0;
};
// One x and one y gradient per object (times positiveDS) and the statistics line. An object of
// zero width or height is skipped with its WARNING and gets gradients of 0.
gradient_statistics compute_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                            std::vector<double>& gx, std::vector<double>& gy,
                                                            int scope, int step);
// Over the frame's objects and rectangle (the form above: the core's).
gradient_statistics compute_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                            std::vector<double>& gx, std::vector<double>& gy,
                                                            const spreading_frame& f);
// The same at every filler (lower-left corners), with the minimum and maximum line.
void compute_placement_fillers_density_demand_supply_gradients(const kw2_density_arrays& a, int t,
                                                               std::vector<double>& gx, std::vector<double>& gy,
                                                               int step);
