// Grid maps over the core of one flow step: the placement density map (the share of each bin
// covered by cells and blockages, with overflow statistics) and the net congestion map (every
// net routed as an L through the bins of its box, each bin listing the nets that cross it).
#pragma once

#include <cstdint>
#include <vector>

#include "placement/global/bin_index.h"  // get_coordinate_KW2bin

// Bin counts, the first pair set wins (-1 = unset); the congestion map needs the first pair.
extern int64_t densitybinsx, densitybinsy;
extern int64_t binnumx, binnumy;
extern double targetbinutilisation;  // 0.75
extern int densitymapnotation;       // 1: the map holds covered areas
extern int congestionnetdirection;   // 0: horizontal leg first



struct density_result {
  std::vector<double> map;  // bin (i, j) at i + j x binsx
  uint64_t binsx = 0, binsy = 0;
  double overlapmetric = 0;  // 1 - covered / total area
  double maxdensity = 0;
  double meanoverflow = 0;
  uint64_t fullbins = 0;
};

// The density map of the cells in the rows (mode 0) or of every placed component (mode 1), and
// the blockages; startatmean 1 starts every bin at minus the mean utilisation. False (with its
// ERROR line) when no bin count can be derived or the core is empty.
bool compute_placement_density(density_result& out, int mode, int startatmean, int step);

// One net crossing of a congestion bin.
struct netbin_entry {
  uint64_t key = 0;
  int slot = 0;
  int pin = 0;
  int componentnet = 0;  // 1 component net, 0 top-level port net
  int horizontal = 0;
};
struct netbins_record {
  std::vector<netbin_entry> entries;
  uint64_t horizontal = 0, vertical = 0;
};
extern std::vector<netbins_record> netbins;  // (densitybinsx + 1) x (densitybinsy + 1), row-major
extern std::vector<uint64_t> sortednetbins;  // bin indices, ascending entry count
extern uint64_t maxtotalnets;

void append_net_to_netbin(uint64_t key, int slot, int pin, int componentnet, int horizontal, uint64_t bin);
// Routes a net's box as an L through the bins (core-relative), one entry per bin.
void append_net_to_netbins(uint64_t key, int slot, int pin, int componentnet, int mode, int step, double xmin,
                           double xmax, double ymin, double ymax);
// False (with its ERROR line, the old map kept) when the congestion bin counts are not set.
bool compute_net_bins_congestion(int step);
// One bin with its nets; the bins below `bins`, between divider lines.
void dump_netbin(uint64_t bin, int step);
void dump_netbins(uint64_t bins, int step);
void clear_netbins();

// 1 when C lies clockwise of A->B by more than 2^-10.
int cw_threepoints(double ax, double ay, double bx, double by, double cx, double cy);
// 1 when exactly one end of PQ lies strictly on the positive side of the line through AB.
int intersect(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
