// One run of the row legaliser over a flow step: the flat legaliser (multi-row-height cells,
// then single-row-height cells, each phase in one or all three orders keeping the cheapest)
// and the marks of the cells already legal in the run.
#pragma once

#include <cstdio>
#include <functional>

#include "netlist/tables/keyed_table.h"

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
// Legalises only the multi-row-height cells (over the core, or per container). False when a
// region kept none of its orders.
bool legalise_MRHC_components_2D(int step, int order);
