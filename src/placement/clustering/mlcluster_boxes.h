// The box of every multi-level cluster: its size from its area (whole rows and sites, never
// smaller than a member), its place inside the core, and its members put or moved along.
#pragma once

#include <cstdint>
#include <string>

// Every record of the step: origin (0, 0), unplaced, box from its area at coreutilisation and
// the core aspect ratio, named "MLC<index>", no ports. 0, or -1 after its ERROR line (no levels).
int init_mlclusters_parameters(int fs);
// The same for the records from index `from` on (the earlier ones left as they are): a build
// sizes each level's new records once.
int init_mlclusters_parameters(int fs, uint64_t from);
// Sizes one box from what is given (a flag per value); a given height or width of 0 changes
// nothing. 1 when the sizes fail the utilisation test (its ERROR line; box unchanged), else 0.
int set_mlcluster_BB_size(uint64_t index, int hgiven, int wgiven, int argiven, int ugiven, double height,
                          double width, double aspectratio, double utilisation, int fs);
// Re-sizes one box after its membership changed, keeping its aspect ratio and utilisation.
int update_mlcluster_BB_size(uint64_t index, int fs);
// Every box at coreutilisation, or at full utilisation, with the core aspect ratio (no rounding).
int update_mlclusters_width_height(int fs);
int restore_mlclusters_width_height(int fs);

// Keeps a box of size (W, H) at the point (x, y) inside the core of the step: with reference 0
// the point is the box's lower left corner, with 1 its centre. `warn` is printed once per
// corrected direction.
void keep_box_inside_core(int reference, double W, double H, double& x, double& y, const std::string& warn, int fs);
// Places the box at (x, y) given with `reference` (0 corner, 1 centre) inside the core, puts its
// members there and stores the origin (the corner). 0, or -1 after its ERROR line.
int set_mlcluster_BB_coordinates(uint64_t index, int reference, double x, double y, int fs);
// The point (x, y) given with `reference` in the frame of placementlocationreference.
bool convert_location_reference(int reference, double W, double H, double& x, double& y);
