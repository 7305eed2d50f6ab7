// The cell groups of a flow step as the group engine keeps them: the walk over every group, the
// component-to-group table that extraction and growth fill while they run, the list of the
// components growth left out because several members share them, the engine's parameters, and
// the look-ups, counters and area sums over the groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/record_table.h"

// ---- parameters of the engine -------------------------------------------------------------
extern int64_t groupsmaxsize;                // largest seed group; -1 = not divided
extern int64_t clustermaxsize;               // cells of a cluster for cluster division; -1 never cuts
extern int groupsmaxlevel;                   // level bound of greedy growth (1000)
extern int growcellgroupstopatmodules;       // 1: growth walks stop at module boundaries
extern int growcellgroupsidenticalcells;     // 1: a grown group is of one library cell
extern int storecommoncomponents;            // 1: growth records the shared components it drops
extern int verifycellgroupcomponentsunique;  // 1: greedy growth ends with the uniqueness check

// Every group change bumps it: orders cached over the groups are rebuilt when it moves.
void cellgroups_changed();
uint64_t cellgroups_generation();

// ---- component-to-group table --------------------------------------------------------------
struct cellgrouplookup_entry {
  uint64_t modulebucket = 0;  // 0: in no group; CELLGROUP_EXCLUDED: fixed or don't-cluster
  int moduleslot = 0;
  uint64_t group = 0;
  uint64_t member = 0;
};
constexpr uint64_t CELLGROUP_EXCLUDED = ~uint64_t(0);
// By component record number; exists only while a group-building command runs, or from the
// preparation of single-group growth to its completion.
extern RecordTable<cellgrouplookup_entry, ComponentRec> cellgrouplookuphash;

// Builds the table for the components of `step`, every entry free.
void init_cellgrouplookuphash(int step);
// Marks the fixed and then the don't-cluster components as excluded; without the table, its
// plain ERROR line.
void append_plfixedcomponents_pldontclustercomponents_to_cellgrouplookuphash(int step);
// Enters every member of every group, in walk order.
void append_module_cellgroups_to_cellgrouplookuphash(int step);
void clear_cellgrouplookuphash();
// True when the component may join a group (in the table and free).
bool cellgroup_component_is_free(hashref component);
void record_cellgroup_member(hashref component, hashref module, uint64_t group, uint64_t member);

// ---- common components -------------------------------------------------------------------
// The components growth dropped because several members (or one member twice) reach them.
extern std::vector<hashref> commoncomponents;
void clear_commoncomponents();

// ---- clearing ---------------------------------------------------------------------------
// Frees every group of every module slot; plmodulecellgroups and totalgroupedcells become 0.
void clear_module_cellgroups(int step);
// Frees the pre-placement boxes; plmodulecellgroupspreplacementBBs becomes 0.
void clear_module_cellgroups_preplacementBBs(int step);

// ---- look-ups ---------------------------------------------------------------------------
// The first group of the module listing `group` as a relative; -1 after the plain ERROR line.
int64_t get_cellgroup_parent(uint64_t group, hashref module, int step);
// 1 with the first group in walk order holding the component, else 0 (outputs untouched).
int get_cellgroup_of_component(hashref component, hashref& module, uint64_t& group, uint64_t& member, int step);
// 1 with the first group in walk order of that name, else 0.
int get_cellgroup_by_cellgroup_name(const std::string& name, hashref& module, uint64_t& group, int step);
// The placeable module of that name (module out: bucket 0 when none); then, with a name, the
// first group of it, else the group id itself when below the module's group count. 1 when found.
int get_plmodule_and_group_by_name_groupid(const std::string& modulename, const std::string* groupname,
                                           uint64_t groupid, hashref& module, uint64_t& group, int step);

// ---- counters and areas ---------------------------------------------------------------------
// (get_total_cellgroups and get_total_level0_cellgroups sit with the placeable modules.)
uint64_t get_cellgroups(hashref module, int step);
uint64_t get_total_grouped_cells(int step);
uint64_t get_total_level0_grouped_cells(int step);
// Grouped cells of the module and, recursively, of its submodules; `cells` gets their component
// counts summed the same way.
uint64_t get_plmodule_total_grouped_cells_down(hashref module, uint64_t& cells, int step);
// The same for the flip-flops alone. A component without a library cell ends the count of its
// module with 0 after its plain ERROR line.
uint64_t get_plmodule_total_grouped_sequential_cells_down(hashref module, uint64_t& flipflops, int step);
double get_cellgroups_area(hashref module, int step);
double get_total_cellgroups_area(int step);
// 100 x part / whole, 0 for an empty whole.
double cellgroup_ratio(double part, double whole);
// "INFO: Total Cells = ..., Total Grouped Cells = ..., Grouped Cell Ratio = ..." for `grouped`.
void print_grouped_cells_line(uint64_t grouped, int step);
// "INFO: Added Group of Size ..." for a group of `size` just added to totalgroupedcells.
void print_added_group_line(uint64_t size, int step);
// "INFO: Top-Level Module Area = ..., Total Grouped Cells Area = ..., ..." of the step's groups.
void print_grouped_area_line(int step);
