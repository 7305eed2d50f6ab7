// The runs that build the cell groups of a flow step, shared by the console commands and the
// window's dialogs: seed extraction with growth, growth of existing seeds, and the strongly
// connected seeds. Callers test their own preconditions first.
#pragma once

struct cellgroup_growth_choice {
  bool iso = false;        // isomorphism growth, else greedy
  bool across = false;     // growth crosses module boundaries
  bool samecells = false;  // groups of identical cells only (greedy growth)
  bool save = false;       // write the common-components list
  const char* isoname = "Forests and Trees Isomorphism";  // the algorithm's name in the INFO line
};

// The module-crossing and algorithm lines, with `growcellgroupstopatmodules` set to match.
void choose_growth(const cellgroup_growth_choice& choice);
// The common-components file when asked for; false when it could not be written.
bool save_common_components(const cellgroup_growth_choice& choice, int step);
// The lookup table of a growth of existing groups: every group member entered, the fixed and
// don't-cluster components marked.
void build_growth_lookup(int step);

// Replaces the step's groups by seed groups of the flip-flops named by `libffname`, grown by
// the chosen algorithm; false when the step has no placeable modules or the growth failed.
bool extract_and_grow_cellgroups(int step, const cellgroup_growth_choice& choice);
// Grows the step's existing level-0 seed groups into clusters.
bool grow_existing_seed_cellgroups(int step, const cellgroup_growth_choice& choice);
// Replaces the seed groups by strongly connected ones traced `intragroupconnectionslevels` back.
bool extract_strongly_connected_seeds(int step);
// Removes every cell group of the step with its constraints, boxes and lookup entries.
void remove_all_cellgroups(int step);
