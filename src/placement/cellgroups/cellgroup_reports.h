// The console reports of the cell groups of one flow step: the summary and details tables (the
// only coloured ones), the cluster contents, each module's groups in size order, the cluster
// centroids with their intersection costs, and every group in the flat sorted order, in full or
// one line each. They print and change nothing.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// The column width of the summary table (and, for the details, of a module's level-0 names) for
// names of longest length `longest`: `listcellgroupsmaxcolumnwidth` caps it, and a width that
// leaves no room for a segment of a name is raised to 2.
int cellgroup_report_column_width(uint64_t longest, bool summary);

void dump_plmodulehash_cellgroups(int step);
void dump_plmodule_cellgroups(hashref module, int width, int step);
void dump_plmodulehash_cellgroups_details(int step);
void dump_plmodulehash_cluster_cellgroups(int step);
void dump_plmodulehash_sortedcellgroups(int step);
void dump_plmodulehash_centroids_group_intersection(int step);
void dump_plmodulehash_total_sortedcellgroups(int step);
// withparameters 1: each group's parameters and its pre-placement box follow its line.
void dump_plmodulehash_total_sortedcellgroups_list(int withparameters, int step);

// "Group Members: a, b, c." of a group.
void print_cellgroup_members(hashref module, uint64_t group, int step);
// The group's physical parameters: with their constraints when the module has constraint
// records, else under `heading` without them.
void print_cellgroup_parameters(hashref module, uint64_t group, const char* heading, int step);
