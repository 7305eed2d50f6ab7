// The files the cell groups of a flow step are written to: the replay scripts of the groups,
// their parameters and their placement constraints (Tcl of the system's own commands, every name
// one Tcl word), the clustering report drawn as trees, the member list, and the structured
// datapath (SDP) file that places each cluster's cells in rows and columns for an outside tool.
// Every writer writes its file whole or not at all: 0, or -1 after its WARNING (the file cannot
// be created) or ERROR line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// create_cellgroup per group (level-0 groups only with the flag), module walk and array order.
int savecellgroupstcl(const std::string& path, int level0only, int step);
// set_group_parameters per group, flat sorted order.
int savecellgroupsparameterstcl(const std::string& path, int step);
// set_group_placement_constraint and set_group_order per group, flat sorted order.
int savecellgroupsplacementtcl(const std::string& path, int level0only, int step);

// The clustering report: every cluster, largest first, as a tree of its groups.
int savecellgroupsreport(const std::string& path, int step);
// One group and, recursively, its relatives, indented by level.
void savecellgroupsreportgrouptreeprint(hashref module, uint64_t group, FILE* f, int step);
// The members of every group of every placeable module, as instance paths.
int savecellgroupscomponentslist(const std::string& path, int step);

// The SDP file: one datapath block per cluster.
int savecellgroupsSDPformat(const std::string& path, int step);
// One cluster's single column block, or one block per array column (nothing calls the latter
// but its test). The rows of the cluster come from physically_sort_plmodule_cellgroup. False
// after the ERROR line of a member whose module is unknown.
bool saveclusterSDPsinglecolumn(FILE* f, hashref module, uint64_t group, const std::vector<std::vector<uint64_t>>& rows,
                                int R, double modulex, double xstride, int C, int ystride, int step);
bool saveclusterSDPmultiplecolumns(FILE* f, hashref module, uint64_t group,
                                   const std::vector<std::vector<uint64_t>>& rows, int R, double modulex,
                                   double xstride, double startx, int C, int ystride, int step);
