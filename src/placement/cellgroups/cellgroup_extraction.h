// Seed groups: the flip-flops of one module whose instance names are equal once every digit is
// taken out (the bits of one register), and the division of seed groups by groupsmaxsize and of
// grown clusters by clustermaxsize.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The name without its decimal digits.
std::string cellgroup_name_stem(std::string_view name);
// The part after the last "/".
std::string_view cellgroup_leaf_name(std::string_view name);
// The number of integer fields (runs of digits) of the name; the first three values go out,
// -1 for absent fields.
int is_group_name_check(std::string_view name, long& first, long& second, long& third);
// 1 when the two leaf names have one stem (the candidate's first three fields then go out), else 0.
int group_name_member_check(std::string_view groupleaf, std::string_view candidateleaf, long& first, long& second,
                            long& third);

// The seed groups of every module; needs the component-to-group table (for the fixed and
// don't-cluster marks, and to record the members).
void extract_module_cellgroups(int step);
// Every group with more than groupsmaxsize members becomes groups of groupsmaxsize members (and
// one of the rest), appended in member order.
void divide_module_cellgroups(int step);
// Cuts every cluster whose cell count reaches clustermaxsize: the groups past the breadth-first
// prefix that stays below it become level-0 roots with their subtrees. False, nothing changed,
// after the ERROR line of a group that is itself not below the bound.
bool divide_module_clusters(int step);
