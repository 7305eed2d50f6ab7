// Two copies of a clustered placement, the temporary and the best, that a trial move or an
// optimiser stores before it changes anything and loads to put the placement back exactly: the
// placed components, every row's contents, each group's shape, origin and member order, and the
// three costs of the last evaluation. Not tied to a flow step: each call names the step.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "netlist/design/placement_rows.h"
#include "netlist/tables/keyed_table.h"

struct cellplacement_record {
  hashref component;
  double x = 0, y = 0;
  int orientation = 0;
  int state = 0;  // its placement state: a fixed or legalised cell comes back as it was
};

// The stored places, orientations and (with `states`, into the connectivity table when there is
// one) placement states back into the components still there.
void restore_cells(const std::vector<cellplacement_record>& stored, int step, bool states = true);

struct groupplacement_record {
  hashref module;
  uint64_t group = 0;
  std::vector<hashref> members;
  double xstride = 0;
  int ystride = 0, rows = 0, columns = 0;
  double originx = 0;
  int originy = 0;
};

struct placement_snapshot {
  // Empty: nothing stored. A store with no placed component still holds a cell part.
  bool stored = false;
  std::vector<cellplacement_record> cells;
  std::vector<rows_record> rows;  // the step's rows at the store, element copies owned
  bool hasgroups = false;
  std::vector<groupplacement_record> groups;
  double placementcost = 0, THPWL = 0, IOHPWL = 0;  // no clear resets them
};

// The cost of the running cluster placement optimisation.
extern double placementcost;

extern placement_snapshot tempplacementsnapshot;
extern placement_snapshot Bestplacementsnapshot;

void store_temp_placement(int step);
void load_temp_placement(int step);
void clear_temp_placement(int step);
void store_best_placement(int step);
void load_best_placement(int step);
void clear_best_placement(int step);
// Both, as a design clear or a new floorplan does.
void clear_placement_snapshots();

// The undo log of a clustered placement: the value every component, row and group had when it
// was first touched after the log began, and the three costs then. An optimiser puts a rejected
// move back from it in the time of what the move touched, where a snapshot copies the whole
// placement for every move; undoing a log restores exactly what a snapshot taken at its start
// would have loaded.
class placement_undo_log {
 public:
  // Empties the log and takes the present costs as those to put back.
  void begin();
  bool empty() const { return cells_.empty() && rows_.empty() && groups_.empty(); }
  void note_component(hashref c, int step);
  void note_row(uint64_t row, int step);
  void note_group(hashref module, uint64_t group, int step);
  // Puts every noted component, row and group and the costs back as they were noted.
  void undo(int step) const;
  // Hands to an older log (begun earlier, still open) the records it has not noted itself: what
  // this log noted is what those had when the older one began.
  void merge_into(placement_undo_log& older) const;
  // The components noted, each with what it held when noted.
  const std::vector<cellplacement_record>& noted_components() const { return cells_; }
  const std::vector<groupplacement_record>& noted_groups() const { return groups_; }
  double placementcost = 0, THPWL = 0, IOHPWL = 0;

 private:
  struct group_key_hash {
    size_t operator()(const std::pair<hashref, uint64_t>& k) const {
      return hashref_hash()(k.first) ^ (k.second * 0xC2B2AE3D27D4EB4Full);
    }
  };
  std::vector<cellplacement_record> cells_;
  std::unordered_set<hashref, hashref_hash> cellseen_;
  std::vector<std::pair<uint64_t, row_elements>> rows_;
  std::unordered_set<uint64_t> rowseen_;
  std::vector<groupplacement_record> groups_;
  std::unordered_set<std::pair<hashref, uint64_t>, group_key_hash> groupseen_;
};

// The log the placement primitives note into before they change anything; null: none.
extern placement_undo_log* activeundolog;

// Makes a log the active one while it lives (the one before comes back after).
class undo_log_recording {
 public:
  explicit undo_log_recording(placement_undo_log& log) : prior_(activeundolog) { activeundolog = &log; }
  ~undo_log_recording() { activeundolog = prior_; }
  undo_log_recording(const undo_log_recording&) = delete;
  undo_log_recording& operator=(const undo_log_recording&) = delete;

 private:
  placement_undo_log* prior_;
};

// Runs a move of placed clusters (a primitive's result: -1 failed) under an undo log and puts
// back what it touched when it fails: what storing the temporary snapshot before it and loading
// it after the failure gives, in the time of the move rather than of the whole placement. The
// temporary snapshot is left empty, as that store and its clear leave it.
int run_undoable_move(const std::function<int()>& move, int step);
