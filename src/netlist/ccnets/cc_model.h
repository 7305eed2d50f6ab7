// The connected-component (CC) net model: the placers' simplified view of the nets. The CC
// list of a component holds the other components that share a net with it; the CC list of a
// top-level port the components (and submodule pins) on the port's net. Per flow step:
//   - the component table and its pin-level twin, each with the extraction mode it holds;
//   - their parking twins (a client that needs two tables at once parks one there);
//   - the port tables of the module recorded in moduleportspmhash, and the reverse table
//     from component names to the ports whose nets reach them;
//   - the per-component placement state, and the net bounding-box cache.
// A table that does not exist is a null pointer (the reverse table: not built). Component
// tables are shaped like the step's component table and grow with it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"

// cc_extraction_mode
enum cc_extraction_mode {
  CC_NOCCS = 0,
  CC_INTRAGROUP = 1,  // cell-group lists with internal and intra-cluster connections
  CC_ALLGROUP = 2,    // CC_INTRAGROUP plus inter-cluster connections
  CC_GATEIN = 3,      // components on the nets of the input pins
  CC_GATEOUT = 4,     // components on the nets of the output pins
  CC_ALL = 5          // both, predecessors first
};

// cc_component_state: bit 1 placed, 2 fixed, 4 temporarily fixed, 8 legalised.
enum cc_component_state {
  CC_NOTPLACED = 0,
  CC_PLACED = 1,
  CC_FIXED = 3,
  CC_TEMPORARILYFIXED = 5,
  CC_LEGALISED = 9
};

// Entry types of the port lists.
enum cc_entry_type { CC_ENTRY_COMPONENT = 1, CC_ENTRY_MODULEGATEPIN = -1 };

// Lists shorter than this refuse duplicates on insertion; longer ones are cleaned once
// after they are built.
constexpr size_t CCsslowfiltersize = 10;

struct cccomponent_record {
  hashref_list cc;  // the component's CC list, in the order met; empty = none
  int state = CC_NOTPLACED;
};

// A pin-level list is a run of groups, one per walked library pin of the component: the
// component itself with that pin, then every component reached from it with its pin.
struct ccpin_entry {
  hashref component;
  int libpin = 0;
};
struct cccomponentp_record {
  std::vector<ccpin_entry> cc;  // empty = none
};

// A component entry (type 1) carries the library pin direction of its pin on the net; a
// module-gatepin entry (type -1: a submodule pin, or a gatepin that is no component pin)
// the direction of that submodule port, 0 when unknown.
struct ccport_entry {
  hashref ref;  // componenthash for a component entry, gatepinhash for a module gatepin
  int type = CC_ENTRY_COMPONENT;
  int direction = 0;
};
struct moduleportscc_record {
  std::vector<ccport_entry> cc;  // empty = none
  int placed = 0;
};
// As ccport_entry with the library pin (component) or the submodule port index (gatepin).
struct ccportp_entry {
  hashref ref;
  int libpin = 0;
  int type = CC_ENTRY_COMPONENT;
  int direction = 0;
};
struct moduleportsccp_record {
  std::vector<ccportp_entry> cc;
};

// What the net measures cache per component (filled by the net metrics).
struct netBB_record {
  uint64_t size = ~uint64_t(0);  // not computed
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int64_t xminindex = -2, xmaxindex = -2, yminindex = -2, ymaxindex = -2;
  double centroidx = 0, centroidy = 0;
  int ionet = 0;
  std::vector<int> memberflags;
};

using CCComponentTable = SideTable<cccomponent_record>;
using CCComponentPTable = SideTable<cccomponentp_record>;
using CCBBTable = SideTable<netBB_record>;
// Reverse table: component name -> indices of the top-level ports whose nets reach it.
// Fixed buckets of 50 slots.
using TopModuleComponentsTable = KeyedTable<std::vector<int64_t>>;

extern per_flow_step<std::unique_ptr<CCComponentTable>> cccomponenthash;
extern per_flow_step<std::unique_ptr<CCComponentTable>> cccomponenthashaux;
extern per_flow_step<std::unique_ptr<CCComponentPTable>> cccomponenthashp;
extern per_flow_step<std::unique_ptr<CCComponentPTable>> cccomponenthashpaux;
// The cc_extraction_mode each table holds, per flow step.
extern per_flow_step<int> CCstate;
extern per_flow_step<int> CCstatep;
extern per_flow_step<int> CCstateaux;
extern per_flow_step<int> CCstatepaux;

extern per_flow_step<std::unique_ptr<std::vector<moduleportscc_record>>> moduleportscc;
extern per_flow_step<std::unique_ptr<std::vector<moduleportsccp_record>>> moduleportsccp;
// The module whose ports the port tables describe; none = not established.
extern per_flow_step<hashref> moduleportspmhash;
extern per_flow_step<TopModuleComponentsTable> topmodulecomponentshash;
// Component entries appended to port lists while the reverse table did not exist: the
// reverse table's bucket count.
extern per_flow_step<uint64_t> topmodulecomponentshashsize;

extern per_flow_step<std::unique_ptr<CCBBTable>> componentccBBshash;
// What the bounding-box cache holds (0 nothing), and the cluster level of state 3.
extern int ccBBsstate;
extern int64_t mlclusterscellgroupsccBBslevel;

// ---- creation (callers clear first) -------------------------------------------------------
// A fresh table: every component not placed, except the step's fixed components, which stay
// fixed whatever rebuilt the table (a fixed cell must never look movable to a placer).
void init_cccomponenthash(int step);
void init_cccomponenthashp(int step);
void init_moduleportscc(int step, uint64_t ports);
void init_moduleportsccp(int step, uint64_t ports);
// count 0 leaves the reverse table absent (size 0).
void init_topmodulecomponentshash(int step, uint64_t count);
void init_componentccBBshash(int step);

// ---- clearing (nothing when absent) ----------------------------------------------------
// Also drops the step's bounding-box cache; the step's mode becomes 0.
void clear_cccomponenthash(int step);
void clear_cccomponenthashaux(int step);
void clear_cccomponenthashp(int step);
void clear_cccomponenthashpaux(int step);
void clear_moduleportscc(int step);
void clear_moduleportsccp(int step);
void clear_topmodulecomponentshash(int step);
void clear_componentccBBshash(int step);
// Marks the cache entries of components with a CC list stale (size not computed).
void reset_componentccBBshash(int step);
// Every table of the model of one step, and its modes and recorded module (design clear).
void clear_cc_model(int step);

// ---- parking ------------------------------------------------------------------------------
// Moves the main table (with its mode) into the parking table, which must be empty; the main
// table is then absent. unpark swaps the two back (either may be absent).
void park_cccomponenthash(int step);
void unpark_cccomponenthash(int step);
void park_cccomponenthashp(int step);
void unpark_cccomponenthashp(int step);

// ---- reading ------------------------------------------------------------------------------
bool cccomponenthash_exists(int step);
// The component's placement state; 0 without a table.
int cc_component_state(int step, hashref component);
// Fixed by hand or temporarily fixed for a run: no placer may move it.
inline bool cc_state_is_fixed(int state) { return state == CC_FIXED || state == CC_TEMPORARILYFIXED; }
// Marks a component placed after a placer wrote its position, leaving a fixed one fixed:
// the placers write back every solved position, the fixed cells' among them. Nothing without
// a table or an entry for it.
void mark_cc_component_placed(int step, hashref component);
// The movable cells of the step (components of a library cell, neither fixed nor temporarily
// fixed) and how many of them are not marked placed; both 0 without a table.
struct unplaced_cells_count {
  uint64_t movable = 0, unplaced = 0;
};
unplaced_cells_count count_unplaced_cells(int step);
// The ports of the module recorded for the step's port tables (empty when none).
const std::vector<ModulePortEntry>& moduleports_of_record(int step);

// 1 with the module when some prefix of the gatepin's name cut at a "/" names a placeable
// module (the longest wins); else 0 with its ERROR line.
int check_gatepin_is_moduleport(int step, hashref gatepin, hashref& module);
