// Rows of one multi-level placement step: a whole level of the cluster hierarchy, numbered as
// plain components, then the level's multi-level clusters, then (with cell groups) the level-0
// cell-group clusters; every component carries the row of the object that stands for it. The
// numbering works on an explicit table record so that per-thread builders run the same code; the
// single-thread runs use `mlscopetables`, whose rows are the global componentindexhash.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/qp_index.h"

// What stands for a component in a step: mlobject_type (placement/clustering/mlclusters.h).

struct mlrebuild_scratch;

struct mlscopetables_record {
  std::unique_ptr<QPIndexTable> componentmlindexhash;  // the object's id (-1: the component itself)
  std::unique_ptr<SideTable<uint32_t>> componentmltypeindexhash;  // its mlobject_type
  // The rows: the record's own table, or another owner's (the global one for the single thread).
  std::unique_ptr<QPIndexTable> ownrows;
  std::unique_ptr<QPIndexTable>* componentindexhash = &ownrows;
  uint64_t totalindexedcomponentsatmlscope = 0;
  uint64_t totalindexedmlclustersatmlscope = 0;
  uint64_t totalindexedgroupsatmlscope = 0;
  std::vector<hashref> scopemlcomponenthash;  // the plain components, in row order
  std::vector<uint64_t> scopemlclusters;      // the multi-level clusters, in row order
  std::vector<uint64_t> scopeclusters;        // the cell-group clusters, in row order
  double mlscopexoffset = 0, mlscopeyoffset = 0, mlscopeareax = 0, mlscopeareay = 0;
  // The numbering's component marks (connected, visited, in the scope), made with the tables
  // above and kept across steps: a step starts by moving to a new generation instead of zeroing
  // three design-sized tables, so numbering the scopes of a level costs their neighbourhoods.
  std::unique_ptr<SideTable<uint32_t>> markstamps[3];
  uint32_t markgeneration = 0;
  // The components whose object, type and row entries the last numbering wrote, the rows table
  // it wrote them in, and that table while parked between two steps of a run: the next step
  // puts back only these entries instead of making the tables afresh, so numbering a scope
  // costs its own cells.
  std::vector<hashref> numbered;
  const QPIndexTable* numberedrows = nullptr;
  int numberedstep = -1;
  std::unique_ptr<QPIndexTable> parkedrows;
  // A rebuild's visited sources, stamped by generation as the marks above; scratch of the
  // rebuilds, which read the record as const (one record per thread).
  mutable std::unique_ptr<SideTable<uint32_t>> sourcestamps;
  mutable uint32_t sourcegeneration = 0;
  // The nets the rebuilds of the present numbering can stamp (component sources in walk order,
  // then ports), found by its first rebuild: a net with no end in the step, or with every end
  // in one object, gives no entry, and the rows stay until the next numbering. Every rebuild of
  // a step walks its nets, so this saves a design-wide walk per rebuild.
  mutable std::vector<hashref> stampsources;
  mutable std::vector<uint64_t> stampports;
  mutable std::vector<output_port_rule> stamprules;  // each source's
  // Each of those nets' end rows (its list's entries, then its source; -1 for none or a port's
  // pin) from stamprowsat[net], the sources' nets first, then the ports'; one past the last at
  // the end. Read in list order, they spare the rebuilds a table look-up per end.
  mutable std::vector<int64_t> stamprows;
  mutable std::vector<uint64_t> stamprowsat;
  // Beside stamprows: what stands for each end without a row, kept from the first rebuild of
  // the numbering (nothing outside the step moves while it runs).
  mutable std::vector<numbered_net_rows::outside_end> stampoutside;
  mutable bool stampnetsfound = false;
  // The stamp storage of the step's sliced rebuilds (b2b_mlclusters.cpp), freed with the nets.
  mutable std::shared_ptr<mlrebuild_scratch> rebuildscratch;
  // Timing weights of the three object lists, from the latest analysis of a timed step.
  std::vector<double> scopemlcomponentstimingweightlist, scopemlclusterstimingweightlist,
      scopeclusterstimingweightlist;
};
extern mlscopetables_record mlscopetables;

enum mlnumbering_use { MLNUMBER_PLACE = 0, MLNUMBER_REPORT = 1 };

// Fresh object and type tables for the step (every id -1, every type 0), and fresh rows.
void init_componentmlindexhash(mlscopetables_record& t, int step);
// Between two steps of a run: the rows leave their owner (which is then empty, as after a
// clear) and stay with the record, with the object and type tables, for the next step.
void park_componentmlindexhash(mlscopetables_record& t);
// The same state as init for the next step: when the rows are parked and every table is still
// that of the last numbering of `step`, only the entries it wrote go back to -1, 0 and -1.
void renew_componentmlindexhash(mlscopetables_record& t, int step);
void clear_componentmlindexhash(mlscopetables_record& t);
// One timing weight per object of the step under the slack triple of the latest analysis: a
// component's own, a cluster's most critical member's, a cell-group cluster's likewise.
void store_componentmlindexhash_timing_weights(int step, double maxslack, double minslack, double threshold,
                                               mlscopetables_record& t = mlscopetables);
void clear_componentmlindexhash_timing_weights(mlscopetables_record& t = mlscopetables);
// The weight of row `row` of the step (1 for a row outside it or before any analysis).
double mlstep_row_timing_weight(const mlscopetables_record& t, int64_t row);
// Numbers level index `level` (< 0: no multi-level clusters) of the step into `t`, with its
// report; the rectangle is the core. A component without connections is warned about and, for a
// placement, put at (0, 0); the reports change nothing and head their tally of connections.
// 0, or 1 after the ERROR line of a missing input.
int create_componentmlindexhash_level(int level, int step, mlscopetables_record& t = mlscopetables,
                                      mlnumbering_use use = MLNUMBER_PLACE);
// The same with the level-0 cell-group clusters (numbered first) as objects.
int create_componentmlindexhash_level_cellgroups(int level, int step, mlscopetables_record& t = mlscopetables,
                                                 mlnumbering_use use = MLNUMBER_PLACE);
// The members of multi-level cluster `scope` (they stand at the level below it), over its box;
// only the nets of its cells and their neighbours (componentCCsALL) are looked at.
int create_componentmlindexhash_scope(uint64_t scope, int step, mlscopetables_record& t = mlscopetables,
                                      mlnumbering_use use = MLNUMBER_PLACE);
int create_componentmlindexhash_scope_cellgroups(uint64_t scope, int step, mlscopetables_record& t = mlscopetables,
                                                 mlnumbering_use use = MLNUMBER_PLACE);
