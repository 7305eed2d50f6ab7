// One run of the row legaliser over a flow step: the flat legaliser (multi-row-height cells,
// then single-row-height cells, each phase in one or all three orders keeping the cheapest)
// and the marks of the cells already legal in the run.
#pragma once

#include <cstdio>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/mrhc_legalisation.h"

// The rows and x-range one legalisation works on: the core, or a physical container's box.
struct legal_region {
  double x0 = 0, width = 0;
  uint64_t first = 0, count = 0;
};
legal_region core_region(int step);
// The containers of a floorplan of several modules, in module-table order, with their regions.
struct container_region {
  hashref module;
  legal_region region;
};
std::vector<container_region> containers_of(int step);

// 1 when the cell is already legal in this run (not collected again).
bool legalised_flag(int step, hashref c);
void init_legalisedflag(int step);
// Marks every movable component found in the row contents of the rows.
void create_legalisedflag_2D(int step, uint64_t firstrow, uint64_t rowcount);
void clear_legalisedflag();

// Called after every committed single-row-height cell (tests check the running measures there).
extern std::function<void(int)> legalisation_commit_observer;
void legalisation_note_commit(int step);

// Legalises the movable cells of the step on its rows (a floorplan of several modules
// container by container). True when the single-row-height phase kept an order (placement
// state 13); otherwise every position and the row contents are as they were and the failure
// has been printed. In timing-driven mode the orders' slacks go to the report when given.
bool legalise_components_2D(int step, int order, int method, FILE* report = nullptr);
// The multi-row-height cells of the vectors over a region of the step's rows, in the requested
// orders, the cheapest written into the components and rows. With `keptrows` the subrows that
// order left go there for the cells placed after them. False (after its ERROR lines) when no
// order placed them all.
bool legalise_MRHC_region(int step, int order, const legal_region& g, const mrhc_vectors& v,
                          std::vector<hyperrows_record>* keptrows, double& displacement);
// Legalises only the multi-row-height cells (over the core, or per container). False when a
// region kept none of its orders.
bool legalise_MRHC_components_2D(int step, int order);
