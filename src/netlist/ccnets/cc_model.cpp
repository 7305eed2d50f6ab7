#include "netlist/ccnets/cc_model.h"

#include <cstdio>
#include <string>
#include <utility>

#include "netlist/design/blockages.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"

per_flow_step<std::unique_ptr<CCComponentTable>> cccomponenthash;
per_flow_step<std::unique_ptr<CCComponentTable>> cccomponenthashaux;
per_flow_step<std::unique_ptr<CCComponentPTable>> cccomponenthashp;
per_flow_step<std::unique_ptr<CCComponentPTable>> cccomponenthashpaux;
per_flow_step<int> CCstate{};
per_flow_step<int> CCstatep{};
per_flow_step<int> CCstateaux{};
per_flow_step<int> CCstatepaux{};
per_flow_step<std::unique_ptr<std::vector<moduleportscc_record>>> moduleportscc;
per_flow_step<std::unique_ptr<std::vector<moduleportsccp_record>>> moduleportsccp;
per_flow_step<hashref> moduleportspmhash{};
per_flow_step<TopModuleComponentsTable> topmodulecomponentshash;
per_flow_step<uint64_t> topmodulecomponentshashsize{};
per_flow_step<std::unique_ptr<CCBBTable>> componentccBBshash;
int ccBBsstate = 0;
int64_t mlclusterscellgroupsccBBslevel = -1;

namespace {
// A component side table of the step, shaped like its component table; it registers with
// the growth registry, so it is made on the calling thread, never inside a parallel region.
template <class Rec>
std::unique_ptr<SideTable<Rec>> component_side_table(int step) {
  auto t = std::make_unique<SideTable<Rec>>(SideTableKind::Component, Rec{}, step);
  t->build_like(design[step].components);
  return t;
}
}  // namespace

void init_cccomponenthash(int step) {
  cccomponenthash[step] = component_side_table<cccomponent_record>(step);
  CCComponentTable& t = *cccomponenthash[step];
  for (const plfixedcomponents_record& f : plfixedcomponents[step])
    if (f.component.bucket < t.bucketcount() && f.component.slot >= 0 && f.component.slot < t.depth(f.component.bucket))
      t[f.component].state = CC_FIXED;
}
void init_cccomponenthashp(int step) { cccomponenthashp[step] = component_side_table<cccomponentp_record>(step); }
void init_componentccBBshash(int step) { componentccBBshash[step] = component_side_table<netBB_record>(step); }

void init_moduleportscc(int step, uint64_t ports) {
  moduleportscc[step] = std::make_unique<std::vector<moduleportscc_record>>(ports);
}
void init_moduleportsccp(int step, uint64_t ports) {
  moduleportsccp[step] = std::make_unique<std::vector<moduleportsccp_record>>(ports);
}

void init_topmodulecomponentshash(int step, uint64_t count) {
  topmodulecomponentshash[step].clear();
  topmodulecomponentshashsize[step] = count;
  if (count == 0) return;
  topmodulecomponentshash[step].build(count, BucketDiscipline::Fixed);
}

void clear_cccomponenthash(int step) {
  if (!cccomponenthash[step]) return;
  cccomponenthash[step].reset();
  CCstate[step] = CC_NOCCS;
  clear_componentccBBshash(step);
}
void clear_cccomponenthashaux(int step) {
  if (!cccomponenthashaux[step]) return;
  cccomponenthashaux[step].reset();
  CCstateaux[step] = CC_NOCCS;
}
void clear_cccomponenthashp(int step) {
  if (!cccomponenthashp[step]) return;
  cccomponenthashp[step].reset();
  CCstatep[step] = CC_NOCCS;
}
void clear_cccomponenthashpaux(int step) {
  if (!cccomponenthashpaux[step]) return;
  cccomponenthashpaux[step].reset();
  CCstatepaux[step] = CC_NOCCS;
}
void clear_moduleportscc(int step) { moduleportscc[step].reset(); }
void clear_moduleportsccp(int step) { moduleportsccp[step].reset(); }
void clear_topmodulecomponentshash(int step) {
  topmodulecomponentshash[step].clear();
  topmodulecomponentshashsize[step] = 0;
}
void clear_componentccBBshash(int step) {
  if (!componentccBBshash[step]) return;
  componentccBBshash[step].reset();
  ccBBsstate = 0;
  mlclusterscellgroupsccBBslevel = -1;
}

void reset_componentccBBshash(int step) {
  // The multi-level placement scope does not exist in this program: every entry is in scope.
  if (!componentccBBshash[step] || !cccomponenthash[step]) return;
  CCBBTable& cache = *componentccBBshash[step];
  const CCComponentTable& cc = *cccomponenthash[step];
  design[step].components.for_each([&](hashref r, auto&) {
    if (!cc[r].cc.empty()) cache[r].size = ~uint64_t(0);
  });
}

void clear_cc_model(int step) {
  clear_cccomponenthash(step);
  clear_cccomponenthashaux(step);
  clear_cccomponenthashp(step);
  clear_cccomponenthashpaux(step);
  clear_moduleportscc(step);
  clear_moduleportsccp(step);
  clear_topmodulecomponentshash(step);
  clear_componentccBBshash(step);
  moduleportspmhash[step] = hashref{};
  CCstate[step] = CCstatep[step] = CCstateaux[step] = CCstatepaux[step] = CC_NOCCS;
}

void park_cccomponenthash(int step) {
  clear_cccomponenthashaux(step);
  cccomponenthashaux[step] = std::move(cccomponenthash[step]);
  CCstateaux[step] = CCstate[step];
  CCstate[step] = CC_NOCCS;
  // The cache measured the table that left.
  clear_componentccBBshash(step);
}
void unpark_cccomponenthash(int step) {
  std::swap(cccomponenthash[step], cccomponenthashaux[step]);
  std::swap(CCstate[step], CCstateaux[step]);
  clear_componentccBBshash(step);
}
void park_cccomponenthashp(int step) {
  clear_cccomponenthashpaux(step);
  cccomponenthashpaux[step] = std::move(cccomponenthashp[step]);
  CCstatepaux[step] = CCstatep[step];
  CCstatep[step] = CC_NOCCS;
}
void unpark_cccomponenthashp(int step) {
  std::swap(cccomponenthashp[step], cccomponenthashpaux[step]);
  std::swap(CCstatep[step], CCstatepaux[step]);
}

bool cccomponenthash_exists(int step) { return cccomponenthash[step] != nullptr; }

int cc_component_state(int step, hashref component) {
  const auto& t = cccomponenthash[step];
  if (!t || component.bucket >= t->bucketcount() || component.slot < 0 || component.slot >= t->depth(component.bucket))
    return CC_NOTPLACED;
  return (*t)[component].state;
}

void mark_cc_component_placed(int step, hashref c) {
  const auto& t = cccomponenthash[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot < 0 || c.slot >= t->depth(c.bucket)) return;
  int& state = (*t)[c].state;
  if (!cc_state_is_fixed(state)) state = CC_PLACED;
}

unplaced_cells_count count_unplaced_cells(int step) {
  unplaced_cells_count n;
  const CCComponentTable* t = cccomponenthash[step].get();
  if (!t) return n;
  auto count = [&](int state) {
    if (state == CC_FIXED || state == CC_TEMPORARILYFIXED) return;
    ++n.movable;
    if (!(state & CC_PLACED)) ++n.unplaced;
  };
  const auto& components = design[step].components;
  // A count needs no order: with the states kept by the component table's numbers, the records
  // and the states are both read in number order, the order they lie in memory.
  if (t->follows(components)) {
    components.for_each_record([&](uint32_t k, const KeyedSlot<ComponentRec>& s) {
      if (s.used == 1 && !s.rec.libcell.none()) count(t->by_number(k).state);
    });
    return n;
  }
  components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& s) {
    if (!s.rec.libcell.none()) count(cc_component_state(step, c));
  });
  return n;
}

const std::vector<ModulePortEntry>& moduleports_of_record(int step) {
  static const std::vector<ModulePortEntry> none;
  const DesignStep& d = design[step];
  const hashref m = moduleportspmhash[step];
  if (m.none() || !d.modules.valid(m)) return none;
  return d.modules[m].ports;
}

int check_gatepin_is_moduleport(int step, hashref gatepin, hashref& module) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(gatepin)) return 0;
  const auto& name = d.gatepins.name(gatepin);
  if (plmodules_built(step) && d.modules.bucketcount() > 0) {
    for (size_t cut = name.rfind('/'); cut != std::string::npos && cut > 0; cut = name.rfind('/', cut - 1)) {
      hashref m;
      if (d.modules.find(std::string_view(name).substr(0, cut), m) && plmodule(step, m).placeable != 0) {
        module = m;
        return 1;
      }
    }
  }
  print_error("ERROR: Could not determine the Module name for Module Gatepin %s\n", name.c_str());
  return 0;
}
