// The multi-level port hierarchy: every net of a flow step split where it crosses a cluster
// boundary into a tree of multi-level pins (component pins, cluster ports, top-level ports)
// rooted at its driver, each edge a wire inside one module. The hierarchical Verilog writer
// reads it. Structural clusters (level-0 cell groups) are transparent here: their cells belong
// to the module of the cluster that holds the group, so no entry ever stands for one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/clustering/mlclusters.h"

// A constant of the top module (owner 0 or 1) driving a net: netlists tie pins and outputs to
// 1'b0 and 1'b1, and a hierarchy that dropped them would not be the same circuit.
constexpr int MLGATEPIN_CONSTANT = 4;

// One multi-level pin. Its owner is (component, library pin) for kind 0, (cluster index, port
// index) for kind 1 and (top module, port index) for kind 3. The connections are the tree edges,
// stored at both ends: the children in creation order (a run of the table's child list), then
// the parent (none for the root).
struct mlgatepin_entry {
  int kind = MLOBJECT_COMPONENT;
  int slot = 0;
  uint64_t owner = 0;
  int pin = 0;
  uint32_t firstchild = 0, children = 0;
  uint32_t parententry = 0;
  bool has_parent = false;
  uint32_t parent() const { return parententry; }
  uint64_t connections() const { return uint64_t(children) + (has_parent ? 1 : 0); }
};

// Entries are addressed by index: nothing looks one up by name, so no name is stored (the name
// is made when printed) and no bucket can fill up. Component pins and top-level ports find
// their entry through their gatepin.
struct mlgatepin_table {
  std::vector<mlgatepin_entry> entries;
  std::vector<uint32_t> children;  // every entry's children, one run per entry
  SideTable<uint32_t> bygatepin{SideTableKind::Gatepin};  // entry index + 1; 0 none
  hashref topmodule;
  // The entry of a gatepin; -1 when it has none.
  int64_t entry_of(hashref gatepin) const;
  // The connections of an entry: its children, then its parent.
  std::vector<uint32_t> connections(uint32_t entry) const;
};

extern per_flow_step<std::unique_ptr<mlgatepin_table>> multilevelgatepinhash;

inline uint64_t multilevelgatepinhashsize(int fs) {
  return multilevelgatepinhash[fs] ? multilevelgatepinhash[fs]->entries.size() : 0;
}

// The name an entry prints: the gatepin's name (kinds 0, 3), "<cluster>/<port>" (kind 1).
std::string mlgatepin_name(const mlgatepin_table& t, uint32_t entry, int fs);

// Appends a port to the cluster ("PIN_<index>", output when `output`); its index.
uint64_t create_mlcluster_port(uint64_t index, bool output, int fs);

// Builds the table, the cluster ports and the components' multi-level pin references of the
// step; nothing when it has one. With verbose 1 every path is printed as it is folded in.
// Needs cross-referencing and the top module's port list.
void create_multilevelgatepinhash(int verbose, int fs);
// Frees the table, the ports of every cluster and the components' references; nothing without
// a table. Every member edit and every clear of the clusters calls it.
void clear_multilevelgatepinhash(int fs);
// The whole table, entry by entry, uncoloured.
void dump_multilevelgatepinhash(int fs);
