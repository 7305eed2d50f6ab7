// Which components the quadratic systems cannot place: those the CC net model (gate-out lists
// and port lists) ties to nothing. The report names them and counts both kinds.
#pragma once

// Needs the port table and CC mode 4 of the step; else its ERROR line and nothing.
void dump_unconnected_components(int step);
// The same with the level-0 cell groups as objects: grouped components are counted apart.
// Needs the cluster numbering as well.
void dump_unconnected_components_cellgroups(int step);
