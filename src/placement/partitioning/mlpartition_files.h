// Mlpartitions as a script of the program's own commands (the partitioner parameters and one
// create_mlpartition line per mlpartition), the box of an mlpartition, and the one way an
// mlpartition is made from named members: every member checked first, then the record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "placement/clustering/mlclusters.h"

// The parameter setters, the comment block and one create_mlpartition line per mlpartition.
// 0, or -1 after its WARNING/ERROR line.
int export_mlpartitions(FILE* f, int fs);

// A member name as one element of the braced member list: a name with a backslash has every
// backslash doubled and its square brackets escaped; other names are quoted only where the
// list would not read them back whole.
std::string mlpartition_member_word(const std::string& name);

// The height and width of mlpartition `index` from its area: the first given of height, width
// and aspect ratio (a height or width of 0 changes nothing), else the core's aspect ratio.
// Nothing changes for an area below 1.
void set_mlpartition_BB_size(uint64_t index, int hgiven, int wgiven, int argiven, int fs, double height, double width,
                             double aspectratio);

// The members of an mlpartition to be made from (name, kind word) pairs: "(component)",
// "(mlcluster)" and "(SDP)" give their component cells, "(IO)" a top-level port. A cell or port
// that belongs to an mlpartition already, or that the list names more than once, is refused.
// False after its ERROR line.
bool resolve_mlpartition_members(const std::vector<std::pair<std::string, std::string>>& pairs,
                                 std::vector<mlobject>& out, int fs);

// Appends mlpartition mlpartitionssize at level 0 with the members and sizes its box. Every
// member is found among the level-0 mlobjects before anything changes: false after the ERROR
// line of the first that is not, with nothing changed. Refused as well while the mlpartitions
// there are live at another level or over another build of the mlobjects.
bool add_mlpartition(const std::vector<mlobject>& members, int hgiven, int wgiven, int argiven, double height,
                     double width, double aspectratio, int fs);
