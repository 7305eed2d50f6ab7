// Seed groups rebuilt from the intra-cluster connections of the group connection model: every
// grouped cell and the cells its connections reach are merged into sets, and each set becomes
// one level-0 group. Register bits that work closely together end up in one seed.
#pragma once

// Replaces every group of the step by the strongly connected seed groups; needs the connection
// model in intra-group mode. False after the refusal's ERROR line (the groups are unchanged).
bool extract_strongly_connected_cellgroups_from_intra_cluster_connections(int step);
