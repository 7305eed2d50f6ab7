// Greedy growth of cell groups: each member's combinational drivers, kept when they belong to
// that member alone and are not grouped yet, lined up position by position into new groups one
// level deeper; the uniqueness check that ends every growth; the writer of the components growth
// left out because several members share them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct cellgroup_record;

// Greedy growth of every group of the step, breadth first, then the totals, the CPU time and
// (verifycellgroupcomponentsunique) the uniqueness check. False when it refused or the check failed.
bool grow_module_cellgroups(int step);
// A growth of every group of the step, `grow` doing the growing: refused without groups; the
// visit marks and the special-net memo held for the run (the netlist does not change while the
// groups grow: what a special net, a clock, reaches is walked once, not once per flip-flop on
// it); then the totals, the CPU time and (verifycellgroupcomponentsunique) the uniqueness check.
// False when it refused or the check failed.
bool run_module_cellgroups_growth(int step, const std::function<void()>& grow);
// One growth step of one group. False after an ERROR line (no members, grown already).
bool grow_cellgroup(hashref module, uint64_t group, int step);
// Whether a group of the array can grow: 1 with two members or more and no relative groups yet,
// 0 with one member (nothing to grow), -1 after the ERROR line (no members, grown already) or
// for an index past the array.
int cellgroup_growable(const std::vector<cellgroup_record>& groups, uint64_t group);

// The candidate lists of one growth step, one per member, after the drops of shared and repeated
// candidates: a candidate in the lists of two or more members leaves every list (a cell that
// feeds several bits belongs to none of them), one repeated within a list keeps its last
// occurrence. Each drop is appended to `dropped` (when not null): a shared candidate once, a
// repeated one per occurrence dropped, in the order the lists meet them.
void drop_shared_and_repeated_candidates(std::vector<std::vector<hashref>>& lists, std::vector<hashref>* dropped);

// 1 when no component is a member twice (of two groups or of one); else 0 after naming the
// first duplicate: of the duplicated components the one met first in walk order, at its second
// occurrence, beside its first.
int check_cellgroup_components_are_unique(int step);

// Writes the common-components list (header, one component a line, those that are grouped
// marked). 0, or -1 after its WARNING line.
int savecommoncomponentslist(const std::string& path, int step);
// The file the growth commands write it to: <temporary output directory>commoncomponents.list.
std::string commoncomponents_file();
