// Radiation-hardened (RADHARD) groups: named sets of components that must keep a minimum distance
// from each other (one particle strike must not upset two of them) and, optionally, stay within
// a maximum distance. One list for the whole program, not per flow step, in creation order;
// a group is addressed by its position in the list. The spacing checks of the placed members
// are here too.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

#include "netlist/design/rh_group_table.h"

// 1 created (its INFO line printed), 0 refused after its ERROR lines; nothing changed then.
int create_RH_group(const std::vector<std::string>& members, int step, const std::string& name);
// 1 removed; 0 after "ERROR: No RADHARD group with name %s exists!".
int remove_RH_group_by_name(const std::string& name);
void remove_RH_groups();
int set_RH_group_spacing(const std::string& name, double minspacing, double maxspacing);
// Position of the named group; RHgroups.size() when there is none.
size_t get_RH_group_index(const std::string& name);
int dump_RH_group(int step, const std::string& name);
int dump_RH_groups(int step);
int report_RH_group_members_spacing(int step, const std::string& name);
int report_RH_groups_members_spacing(int step);
int isRHcell(hashref c);
// Fixes every member at its present position (quantised to the sites and rows of the core).
void fix_RH_components(int step);

// Placed footprint of a component: its library cell's width and height, exchanged for the
// orientations W, E, FW and FE.
void rh_footprint(int step, hashref c, double& w, double& h);
// The distances of a member pair, A before B in member order (boxes as lower-left corner and
// footprint). Gap: edge to edge along each axis, the signed gaps squared (an overlap of d counts
// as a gap of d). Reach: right edges (B right of A) or left edges apart along each axis.
double rh_gap_distance(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);
double rh_reach_distance(double x1, double y1, double w1, double h1, double x2, double y2, double w2, double h2);

// What a spacing check looks at: both rules, only the minimum or only the maximum.
enum rh_spacing_check_mode { RH_CHECK_BOTH = 0, RH_CHECK_MIN = 1, RH_CHECK_MAX = 2 };
// The distance beyond which a pair breaks a maximum spacing M: M, or sqrt(2 M M) when the
// window extends M along each axis (RHmaxspacingconstraintmode 1); infinite for no rule.
double rh_max_threshold(double maxspacing);
// 1 as soon as a pair of the group breaks a selected rule, else 0. Prints nothing.
int check_RH_group_spacing_violations(int mode, size_t group, int step);
// Prints the breaking pairs of every group and returns their number.
uint64_t find_RH_violators(int mode, int step);
int report_RH_spacing_violators(int mode, int step);

// The fixing script of the outside place-and-route tool: one placement-status line per member.
// 0, or -1 after the writer's ERROR line.
int saveInnovusfixRHcellstcl(const std::string& file, int step);
