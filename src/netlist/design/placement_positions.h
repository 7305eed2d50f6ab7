// Where placement puts things, as the timing estimates read it: the legal positions of the
// components once rows are legalised, the positions of the top module's ports, and the point
// of a cell that counts as its location.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "netlist/design/floorplan_guards.h"  // placementlocationreference
#include "netlist/tables/flow_step.h"
#include "netlist/tables/flow_step_private.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct placement_position {
  double x = 0.0;
  double y = 0.0;
};

// 1 while a timing-driven global placement runs.
extern int GPtimingdriven;
// Per flow step, the legal corner of every component slot once legalised; null before. A thread
// trying one order of a legaliser beside the others may hold a table of its own for the step
// (per_flow_step_private::private_slot).
extern per_flow_step_private<std::unique_ptr<SideTable<placement_position>>> legalcomponenthash;

// The point of a component that counts as its location: the legal corner when legalised, else
// the stored one, moved to the centre with placementlocationreference 1 (floorplan_guards.h) (width and height
// swapped for the orientations W, E, FW, FE).
placement_position component_location(hashref component, int step);

struct ComponentRec;

// component_location for a pass over the step's component table in record-number order: the
// step's tables are looked at once, and the legal corners read by record number when they are
// kept by the component table's numbers.
class component_locator {
 public:
  explicit component_locator(int step);
  // Whether at() reads the hashref it is given: with an anchor view on this thread, or legal
  // corners kept by another table's numbers. Otherwise any hashref will do.
  bool needs_refs() const { return anchored_ || (legal_ && !legalbynumber_); }
  // What component_location(c, step) gives, for c holding record `number`, whose record is r.
  placement_position at(uint32_t number, hashref c, const ComponentRec& r) const;

 private:
  SideTable<placement_position>* legal_ = nullptr;  // null when the step is not legalised
  bool legalbynumber_ = false;
  bool anchored_ = false;
};

// The placed pin of a top-module port (by its port index); false before the pins are placed.
bool toplevel_port_location(long port, int step, placement_position& out);

// Multi-level scopes of one level are spread side by side, each moving only its own members.
// Each reads every other object where it stood when the level started, so that no scope's
// result depends on how far its neighbours have got: the placement is the same at any thread
// count. The snapshot is taken before the level's workers start and only read while they run.
struct anchor_snapshot {
  int step = 0;
  std::unique_ptr<SideTable<placement_position>> components;  // stored corners
  std::vector<placement_position> mlclusters;                 // stored origins
  std::vector<placement_position> groups;                     // level-0 cell groups: origin x, origin row
};

// One worker's view: its own objects live, the rest from the snapshot.
struct anchor_view {
  const anchor_snapshot* snapshot = nullptr;
  std::unordered_set<uint64_t> owncomponents;  // anchor_key of each own cell
  std::vector<char> ownmlclusters;             // by cluster index
  std::vector<char> owngroups;                 // by level-0 group index
  static uint64_t anchor_key(hashref c) { return (c.bucket << 32) ^ uint64_t(uint32_t(c.slot)); }
};
// The view of the calling thread; null outside a parallel level (the tables are read).
extern thread_local const anchor_view* anchorview;
// The stored corner and origin a reader of this thread sees when another worker owns the object:
// true and the snapshot's value, else false and the live value is the caller's to read (reading
// it first would race with the owner's writes).
bool anchored_component_corner(hashref c, double& x, double& y);
bool anchored_mlcluster_origin(uint64_t index, double& x, double& y);
// The origin (x offset and row offset in its frame) of level-0 group `k`, likewise.
bool anchored_group_origin(uint64_t k, double& originx, int64_t& originy);
