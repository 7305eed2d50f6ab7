// Legalisation across stacked die tiers. Every tier slot (0 .. tiersnum - 1) has the rows of
// the first tier's core; the design's tables live in the first tier's slot fs and the tier
// table says where each cell stands. The row legaliser's primitives (subrows, Abacus row
// groups, density bins) run on each tier's own slot.
//
// 3D: every cell may take any tier (the multi-row-height cells first); a candidate costs its
// 3D displacement (z = tier x tiersdistance) and, while a via limit is set, the cells allowed
// to leave the first tier are spaced so that the tier cut never grows past the limit. 2.5D:
// every cell stays on its own tier and each tier is legalised on its own rows.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// True when every region kept an order for each kind of cell: the cells then stand legal on
// their tiers, each in its row's contents, and the first tier's placement state is 13.
// Otherwise positions, tiers and the rows of every tier are as before and the failure has
// been printed.
bool legalise_3D_components(int fs, int order, int method);
bool legalise_2_5D_components(int fs, int order, int method);
// Only the multi-row-height cells not yet in rows, over the tiers (3D) or each on its own
// (2.5D); the placement state stays. False when a region kept no order: then positions,
// tiers and rows are as before.
bool legalise_MRHC_components_tiers(int fs, int order);

// Spacing of the cells that may leave the first tier under a via limit: of every `step`
// cells counted, one may. A budget that is spent (or was never there) gives step 1 and lets
// only cells that add no crossing go.
uint64_t via_index_step(uint64_t remaining, int64_t budget);

// The 3D displacement the search costs: the cell's global-placement corner to (x, y) on the
// tier (no vertical term in 2.5D).
double displacement_3D(int fs, hashref c, double x, double y, int tier);
