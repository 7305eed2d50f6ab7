// Module ownership, hierarchical names, the top module with its top-level pin table and
// the hierarchical-name index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/design_tables.h"

// Index from hierarchical module names to modules; one for the step it was built for.
extern KeyedTable<hashref> hierarchymodulehash;

// Module of a key by cutting it at "/" from the right. 1 found, 0 not.
int get_gatepin_module(int step, hashref gatepin, hashref& module);
int get_gatepin_module_and_module_index_flattened_flag(int step, hashref gatepin, int& flattened, uint64_t& cut,
                                                       hashref& module);
int get_component_module(int step, hashref component, int& flattened, uint64_t& cut, hashref& module);
// As get_component_module, without a message: safe on worker threads. 1 found, 0 not.
int find_component_module(int step, hashref component, hashref& module);
// The component's user hierarchical name into `name`. 1 when the module was found. With
// `warned`, it tells whether the flattened-instance warning was printed (a caller that keeps
// the name must ask again for such a component, so that every ask prints it as before).
int get_component_flat_module_hierarchy_name(hashref component, std::string& name, int step,
                                             bool* warned = nullptr);
// The module part of the last name made, for a caller that names many components in a row (a
// file writer): the next component whose key has the same part before its last "/" gets its
// name without a module look-up. Valid while the design does not change.
struct FlatNameMemo {
  bool kept = false;
  std::string keyprefix;  // the key up to its last "/"
  std::string head;       // what the name shows before the instance name
};
int get_component_flat_module_hierarchy_name(hashref component, std::string& name, int step, bool* warned,
                                             FlatNameMemo& memo);
// Names many components in a row for a file writer, with one memo: `name` holds the last name
// made. False after the ERROR line of a component whose module is unknown.
struct FlatNamer {
  int step;
  FlatNameMemo memo;
  std::string name;
  bool operator()(hashref component) {
    return get_component_flat_module_hierarchy_name(component, name, step, nullptr, memo) == 1;
  }
  // Appends the names of the components, up to the first that cannot be named (false).
  bool append(const std::vector<hashref>& components, std::vector<std::string>& names) {
    for (hashref c : components) {
      if (!(*this)(c)) return false;
      names.push_back(name);
    }
    return true;
  }
};

// The component's name through the hierarchy from the top module ("top/u1/u2/inst"): the key of
// a component of the top module, and after its first word a name the lookups of user names take.
// The key itself when the component's module has no hierarchical name.
std::string get_component_hierarchy_path(hashref component, int step);

// The component a user names: by its key ("module/inst"), or by its instance path from the top
// ("top/u1/u2/inst", as get_component_hierarchy_path gives it, or "u1/u2/inst", as DEF files
// name it). False when none is named so.
bool find_component_by_user_name(int step, std::string_view name, hashref& component);

// Module of a user hierarchical component name ("u1/u2/inst"). 1 found, 0 not.
int get_component_module_by_hierarchyname(int step, std::string_view name, uint64_t& cut, hashref& module);
int get_component_module_by_hierarchyname_using_hierarchymodulehash(int step, std::string_view name, uint64_t& cut,
                                                                    hashref& module);
// Full hierarchical gatepin name (starting with the top module's name), current step.
int get_gatepin_module_by_hierarchyname_using_hierarchymodulehash(std::string_view name, uint64_t& cut,
                                                                  hashref& module);

void create_hierarchymodulehash(uint64_t n, int step);
void dump_hierarchymodulehash(int step);
void clear_hierarchymodulehash();
int get_hashdepth_hierarchymodulehash(uint64_t b);

// The module that derive_topmodule chooses from the modules' totals and submodule lists: the
// one whose hierarchy holds the most components (the first of equal totals in table order;
// the last module when every total is 0). None when there is no module, or when that
// module is instantiated by another (a loop of instantiations).
hashref topmodule_candidate(int step);
// The modules that `top` does not reach through the submodule lists, in table order: every
// module when `top` is none.
std::vector<hashref> modules_outside_hierarchy(int step, hashref top);
// Moves the modules outside the top module's hierarchy from the module table to the step's
// outsidemodules, in alphabetical order, and returns their names in that order.
std::vector<std::string> set_aside_modules_outside_top(int step);
// Chooses the top module and builds the top-level pin table. 0 done; -1 when no top
// module could be chosen or the pin table could not hold every pin.
int derive_topmodule(int step);
// 0 built; -1 when a full bucket stopped it (hasherror printed).
int create_topmodulemoduleportshash(uint64_t n, int step);
void clear_topmodulemoduleportshash(int step);
inline uint64_t topmodulemoduleportssize(int step) { return design[step].topmoduleports.bucketcount(); }
// Port index of a top-level pin name ("top/port"), or -1.
long get_topmoduleport_index_from_portname(std::string_view name, int step);
// True, after its INFO line, when the top module's totals equal the step's component and
// gatepin counts; false after its ERROR line.
bool check_topmodule_components_gatepins(int step);
void set_module_hierarchynames(int step);
void set_module_hierarchyname(hashref module, const std::string& parent, int step);
// The top module's own hierarchical name is its module name.
void set_topmodule_hierarchyname(int step);
