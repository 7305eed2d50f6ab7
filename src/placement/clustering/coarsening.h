// Coarsening by net affinity: the multi-level hierarchy of a flow step built bottom-up from the
// design's nets. Each level joins objects two at a time along nets under area bounds: a first
// phase walks the nets in order until the expected number of clusters exists, a second keeps
// revisiting the nets that produced clusters until a whole pass over them yields nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/largest_nets.h"

// The affinity order: one components area per net, then the nets sorted by ascending affinity
// (stable, O(n log n) however many are equal: equal affinities keep their size order; a
// tolerance of 2^-10 around a pivot would be no order at all, so values that differ are ranked).
void get_nets_components_area(std::vector<double>& area, const std::vector<net_entry>& nets, int fs);
void sort_nets_by_affinity(std::vector<net_entry>& nets, std::vector<double>& area);

// Builds the hierarchy of the step from the net list (largest first, or in affinity order).
void create_mlclusters(const std::vector<net_entry>& nets, int fs);

// The net's group in the driver's pin-level list: the entries after the self entry of `pin`, up
// to the driver's next self entry. False (with its ERROR line when `report`) when absent.
bool find_net_group(hashref driver, int pin, size_t& begin, size_t& end, int fs, bool report);

// The state of one build, shared by the single-net and the multi-net growth.
struct coarsening_state {
  coarsening_state(const std::vector<net_entry>& nets, int fs);
  const std::vector<net_entry>& nets;
  int fs;
  int L = 0;                     // the level index being grown
  uint64_t b = 0, c = 0, d = 0;  // level objects: components, clusters, structural clusters
  uint64_t first = 0;            // the first record of the level
  double V = 0;                  // the level's bound ratio
  double designarea = 0;
  SideTable<uint8_t> considered;  // 0: the component never merges
  // A component's own object area below every cluster: its structural cluster's, else its cell's.
  SideTable<double> basearea;
  // While a level grows: its look-up entries, read directly by the visits (one entry gives both
  // whether a component is unclustered at L and the cluster standing for it there).
  const MLLookupLevel* lookup = nullptr;
  // Phase I of the level: the nets that merge are recorded for Phase II.
  bool recording = true;
  std::vector<hashref> representatives;  // per port net, its standing component
  std::vector<int> representativepins;
  // Statistics of the level's clusters so far, and the bounds they set.
  double minarea = 0, avgarea = 0, maxarea = 0;
  int64_t minindex = -1;
  double minbound = 0, maxbound = 0, ref = 0, cm = 0, cM = 0, pmin = 0, pmax = 0, pavg = 0;

  bool unclustered(hashref c) const;  // in no cluster of level L
  bool raw(hashref c) const;          // in no cluster of levels 0..L
  double object_area(hashref c) const;
  // While a level grows, the three questions from one look-up: unclustered is raw == -1, raw is
  // cluster == -1, and the object area is the standing cluster's or the base area.
  const mllookup_entry& level_entry(hashref c) const {
    static const mllookup_entry none;
    return lookup ? (*lookup)[c] : none;
  }
  double entry_area(const mllookup_entry& e, hashref c) const {
    return e.cluster >= 0 ? mlclusters[fs][size_t(e.cluster)].area : basearea[c];
  }
  int64_t lower_mlcluster(hashref c) const;
  bool port_usable(uint64_t port) const;
  void set_bounds();
  void refresh_bounds();
  void copy_statistics();
  // Joins the objects of two components at level L: 1 merged, 0 refused, -1 one lower cluster,
  // -2 one structural cluster.
  int merge(hashref driver, hashref candidate);
  void insert_object(uint64_t index, hashref c, double area);
};

// The visits of one level with the two phases; `visit` gives 1 after a merge and 0 a failure;
// for a pass-over it clears `counted` and gives 0, 2 (the bounds refreshed next) or 3 (after a
// merge, recorded as productive). The clusters made.
int run_level_growth(coarsening_state& s, int (*visit)(coarsening_state&, uint64_t, bool&));
