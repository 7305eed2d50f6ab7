// What a chain move needs to try and undo moves: placement snapshots (every component's
// position, library cell and a visited mark), the cell pool of displaced cells still to be
// placed, the rows' contents saved whole or journalled operation by operation, and the row
// operations of detailed placement (overlap lists, placing, rebuilding, legality of a snapshot).
// A multi-row-height cell stands in every row its height spans: it is inserted into and taken
// out of all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/record_table.h"
#include "netlist/tables/side_table.h"
#include "placement/edits/cell_resizing.h"
#include "timing/graph/gatepin_ref.h"

struct DPstate_entry {
  double x = 0, y = 0;
  gatepinref libcell;  // 8 bytes: a pass keeps a snapshot of every component
  int visited = 0;     // 1: may not be moved or displaced any more in this run
};
// One entry per component record: a pass keeps a snapshot or more of every component.
class DPstate : public RecordTable<DPstate_entry, ComponentRec> {};
// A byte per component record (a pass's marks).
using dp_component_bytes = RecordTable<uint8_t, ComponentRec>;

// The placed size of component c with library cell lc: the cell's width and height, swapped for
// the W, E, FW and FE orientations; 0 x 0 without a cell.
void placed_size(hashref c, hashref lc, int step, double& w, double& h);
// The same for a component of the given orientation (a pass over the records).
void placed_size(int orientation, hashref lc, double& w, double& h);

// Sizes the snapshot for the step's components and copies every used one (visited 0).
void init_DPstate(DPstate& s, int rhflag, int step);
// Visited marks cleared, positions and cells copied again (the size must be current).
void reinit_DPstate(DPstate& s, int step);
void update_DPstate_from_state(DPstate& dst, const DPstate& src, int step);
// Positions and library cells of every used slot back into the component table.
void update_componenthash_from_best_DPstate(const DPstate& s, int step);
void free_DPstate(DPstate& s);

// The cell pool: entries [0, count) are the cells a chain displaced, in order.
using cellpool = std::unique_ptr<std::vector<cellpool_record>>;
void init_cellpool(cellpool& pool, uint64_t& count);
void clear_cellpool(cellpool& pool, uint64_t& count);

// Row operations, journalled when a journal is given: undo() puts the rows back as they were
// when the journal was last cleared, in reverse order of the operations.
class row_journal {
 public:
  void note_insert(uint64_t row, uint64_t index) { ops_.push_back(op{true, row, index, {}}); }
  void note_remove(uint64_t row, uint64_t index, const rows_element_record& e) { ops_.push_back(op{false, row, index, e}); }
  void undo(int step);
  void clear() { ops_.clear(); }
  size_t size() const { return ops_.size(); }

 private:
  struct op {
    bool inserted;
    uint64_t row, index;
    rows_element_record element;
  };
  std::vector<op> ops_;
};

// Offers the displaced cells to the pool (mode 0 all; mode 1 the critical ones: every cell when
// `critical` is null) and takes each offered one out of its rows at its snapshot position; a
// cell already pooled from `start` on is ignored.
void add_components_to_cellpool(int mode, cellpool& pool, uint64_t& count, uint64_t start,
                                const std::vector<hashref>& offered, const DPstate& snapshot,
                                const dp_component_bytes* critical, int step, row_journal* journal);

// The rows of a cell of height h whose lower edge is y: [first, first + count).
void dp_cell_rows(int step, double y, double h, uint64_t& first, uint64_t& count);
// Takes the component's element at x out of each of its rows; inserts it at x with width w.
void dp_remove_component_from_rows(int step, hashref c, double x, double y, double h, row_journal* journal);
void dp_insert_component_to_rows(int step, hashref c, double x, double y, double w, double h, row_journal* journal);
// Moves the component in the snapshot to (x, y), marks it visited and puts it into the rows of
// its new place (taking it out of the old ones first unless `lifted`).
void place_component_to_DPlocation(hashref c, DPstate& snapshot, int lifted, int step, double w, double x, double y,
                                   row_journal* journal = nullptr);

// The row elements that a w x h footprint at (x, y) overlaps, in row order, every element once;
// `self` is left out.
std::vector<rows_element_record> get_overlapping_elements(hashref self, int step, double w, double h, double x,
                                                          double y);
// The same into `out` (its room kept from call to call).
void get_overlapping_elements(hashref self, int step, double w, double h, double x, double y,
                              std::vector<rows_element_record>& out);
// The same, and in `bytes` each listed element's byte of `traits` as the rows keep it beside
// their elements (dp_row_marks_scope; 0 for a blockage); `bytes` is left empty when the rows of
// the footprint do not keep those bytes.
void get_overlapping_elements(hashref self, int step, double w, double h, double x, double y,
                              std::vector<rows_element_record>& out, const dp_component_bytes* traits,
                              std::vector<uint8_t>* bytes);
// The components among them.
std::vector<hashref> get_overlapping_components(hashref self, int step, double w, double h, double x, double y);
// 0 when the element starts at or after x + w; else 1 when it ends after x, -1 otherwise.
int check_component_overlap_with_rowelement(uint64_t row, uint64_t element, int step, double x, double w);

// Every component element but the fixed ones out of every row.
void remove_components_from_rows(int step);
// The rows rebuilt from the component table (every non-fixed component in every row it spans);
// selection 1 with a non-empty `only` inserts only those; selection 2 with skip 1 leaves out
// the listed ones.
void update_row_contents(int selection, int skip, const std::vector<hashref>& list, int step,
                         const std::vector<hashref>* only = nullptr);
void update_row_element_width(hashref c, int step, double x, double y, double width);

// 1 when the component is not legal in its rows at the snapshot's y with the given library cell.
int is_cell_dplegal(const DPstate& s, int step, hashref c, hashref libcell);
// 1 when every used component is legal; the illegal ones are recorded in the illegal-cell table.
int is_dpplacementstate_legal(const DPstate& s, int step);

// While one lives, every row of the step keeps beside its elements one byte per element: 1 when
// the element may not be displaced (a blockage, or a component whose byte in `blocked` is not
// 0). The row operations above keep the bytes in step with the rows; the owner calls
// dp_row_marks_refresh() when a component's byte changes while it stands in the rows. A scan
// for the next blocking element then reads these bytes instead of looking up every component
// it passes. A rebuild of the rows leaves the marks stale (no longer answered). With `traits`,
// each row also keeps per element the component's byte there (0 for a blockage), kept and
// refreshed with the marks (get_overlapping_elements reads them).
using dp_row_bytes = gap_vector<uint8_t>;
class dp_row_marks_scope {
 public:
  dp_row_marks_scope(int step, const dp_component_bytes& blocked, const dp_component_bytes* traits = nullptr);
  ~dp_row_marks_scope();
  dp_row_marks_scope(const dp_row_marks_scope&) = delete;
  dp_row_marks_scope& operator=(const dp_row_marks_scope&) = delete;

 private:
  bool owner_ = false;
};
// The marks of a row when they are kept for the step from `blocked`; null otherwise.
const dp_row_bytes* dp_row_marks(int step, uint64_t row, const dp_component_bytes* blocked);
// True when no marks are kept for the step, or every kept mark (and kept trait) is what its
// element gives now.
bool dp_row_marks_agree(int step);
// Takes the marks (and traits) of the component's elements at x in the rows of a cell of height h
// at y again.
void dp_row_marks_refresh(int step, hashref c, double x, double y, double h);

// While one lives, every edit of the step's rows (an element put in or taken out, its width
// changed, its marks taken again) stamps the stretch of its row it covers, by columns of
// `width` from the core's left edge, with the count of edits so far; a rebuild of the rows
// stamps them all. A search that read some stretches of the rows would give the same answer
// while none of them has been stamped since.
class dp_row_stamps_scope {
 public:
  dp_row_stamps_scope(int step, double width);
  ~dp_row_stamps_scope();
  dp_row_stamps_scope(const dp_row_stamps_scope&) = delete;
  dp_row_stamps_scope& operator=(const dp_row_stamps_scope&) = delete;

 private:
  bool owner_ = false;
};
// The count of edits stamped so far (0 without stamps).
uint64_t dp_row_stamps_clock();
// True when stamps are kept for the step and no edit after the count `since` met the stretch
// [x1, x2] of row r (or came within a site of it).
bool dp_row_unchanged_since(int step, uint64_t r, double x1, double x2, uint64_t since);

// True for a fixed or temporarily fixed component (never moved, never displaced).
bool dp_component_is_fixed(hashref c, int step);
// The same for component c of record number `number` (a pass in record order).
bool dp_component_is_fixed(uint32_t number, hashref c, int step);
// While one lives, the answers above are kept per component (a run fixes and frees nothing).
// Nested scopes share the outermost one's store. `everycell`: the run asks about every
// component before anything could fix or free one (the answers are then all taken at once).
class dp_fixed_cache_scope {
 public:
  explicit dp_fixed_cache_scope(int step, bool everycell = false);
  ~dp_fixed_cache_scope();
  dp_fixed_cache_scope(const dp_fixed_cache_scope&) = delete;
  dp_fixed_cache_scope& operator=(const dp_fixed_cache_scope&) = delete;

 private:
  bool owner_ = false;
};
