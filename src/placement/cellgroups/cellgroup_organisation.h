// Choosing a rows-by-columns organisation for a cell group that has none, for the aspect ratio
// of its block. The chooser belongs to the cell-group editing, which this build does not hold
// yet: it answers with its ERROR line, and a placer that needs it stops.
#pragma once

#include <string>

// True when the group was organised; false after the ERROR line.
bool choose_cellgroup_organisation(const std::string& group);
