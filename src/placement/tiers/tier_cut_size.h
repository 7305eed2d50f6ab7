// The cut between die tiers: the nets of the pin-level model that join cells of different
// tiers, each costing one vertical via. A top-level port net crosses when one of its cells is
// off the first tier (the pins lie there); a component pin group (the component with one of its
// output pins, then the cells that pin reaches) crosses when a member is off the owner's tier.
// A group whose pin also drives a top-level output is left to its port net, so no net counts
// twice. The cut size, the 3D display list's vias and the report of crossing nets all walk the
// same groups.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"

// One net of the walk: a port net (port index, its driving cell or none) or a component group
// (owner and its library pin); its cells, and whether they span more than one tier.
struct tier_cut_group {
  bool port = false;
  uint64_t portindex = 0;
  hashref owner;  // the driving cell (none for a port net without one)
  int libpin = -1;
  const std::vector<hashref>* members = nullptr;
  bool crosses = false;
};

// Visits every net of slot fs that the cut size counts, port nets first. Quiet without a
// pin-level component model (nothing is visited); prints the multiple-driver ERROR line of a
// port net and goes on.
void for_each_tier_cut_group(int fs, const std::function<void(const tier_cut_group&)>& f);

// The number of crossing nets; "ERROR: CCs with library pins are Empty!" and 0 without the
// pin-level model.
int64_t compute_cutsize(int fs);

// The groups each cell belongs to, built once from the pin-level model so that the change of
// the cut size for one cell's tier move costs the size of that cell's nets only. Tiers are read
// live from the tier table; the index stays valid until the pin-level model changes.
class tier_cut_index {
 public:
  void build(int fs);
  bool built() const { return fs_ >= 0; }
  // The change of the cut size if the cell moved from its present tier to `target`.
  int increment(hashref c, int target) const;

 private:
  int fs_ = -1;
  std::vector<hashref> owner_;      // per group: the tier reference (none: the first tier)
  std::vector<uint32_t> first_;     // per group: start of its members, plus an end marker
  std::vector<hashref> members_;
  std::vector<std::pair<uint64_t, uint32_t>> cellgroups_;  // (cell key, group), sorted, unique
};

// The change of the cut size if the component moved to the target tier (its own index).
int compute_component_incremental_cutsize(hashref c, int fs, int target);
