// The component CC table built from cell groups for clustered placement: components are
// connected by the structure of the groups rather than by their nets. Group-internal
// connections join bit k of a group to bit k of its relatives; intra-cluster connections join
// the bits of a cluster whose logic cones meet; inter-cluster connections join each member of
// a cluster's root group to the start, in another cluster, of the longest combinational path
// that reaches it.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Cluster placement parameters (set by the clustered placer's commands).
extern int enableinternalgroupconnections;  // 1 at start
extern int enableintragroupconnections;     // 0 at start
extern int intragroupconnectionslevels;     // 2 at start
extern int enableintergroupconnections;     // 0 at start

// Mode 1 (intra-group) or 2 (all group connections); the modes share the component table
// and its mode with the netlist extraction.
void extract_group_connected_components(int mode, int preserve, int step);

void append_plmodule_group_internal_connections_to_connected_components(hashref module, int step);
void append_group_internal_connections_to_connected_components(int step);
void append_plmodule_intra_cluster_connections_to_connected_components(hashref module, uint64_t root, int levels,
                                                                        int step);
void append_intra_cluster_connections_to_connected_components(int levels, int step);
void append_inter_cluster_connections_to_connected_components(int step);

// The groups without relatives below (and including) a root group.
void get_cellgroup_cluster_leaves(uint64_t root, hashref module, std::vector<uint64_t>& leaves, int step);
// 1 with the group and member position when the component is a member of the group or of
// one of its relatives, recursively; else 0.
int get_cluster_cellgroup_of_component(uint64_t group, hashref module, hashref component, uint64_t& outgroup,
                                       uint64_t& member, int step);
