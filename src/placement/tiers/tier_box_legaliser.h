// Box legalisation across die tiers: every cell-group cluster box (per physical container, its
// own clusters) or multi-level cluster box (over the core) takes a legal place on one of the
// tiers by the row legaliser's multi-row-height search over the tiers' subrows, and is written
// back as its cluster's origin and tier. While a via limit L is set, of n boxes only every
// ceil(n / L)-th in an order's sequence may leave the first tier.
#pragma once

#include <cstdint>
#include <vector>

// Gives every member below the listed multi-level clusters (member clusters, their components
// and structural clusters, at every depth) its cluster's tier; ports and positions stay.
void transfer_mlcluster_tier_to_members(const std::vector<uint64_t>& ids, int fs);
// False when a region with boxes kept no order (its clusters then stay as they were).
bool legalise_clusters_3D(int fs, int order);
bool legalise_mlclusters_3D_flat(int fs, int order);
