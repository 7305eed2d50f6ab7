#include "placement/quadratic/ml_index.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/optimisation/group_weights.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"

using namespace qp_internal;

mlscopetables_record mlscopetables = [] {
  mlscopetables_record t;
  t.componentindexhash = &componentindexhash;
  return t;
}();

namespace {

// Whatever a numbering changes invalidates the nets found for the rebuilds of the last one.
void forget_stamp_nets(mlscopetables_record& t) {
  t.stampnetsfound = false;
  t.stampsources.clear();
  t.stampports.clear();
  t.stamprules.clear();
  t.stamprows.clear();
  t.stamprowsat.clear();
  t.stampoutside.clear();
  t.rebuildscratch.reset();
}

}  // namespace

void init_componentmlindexhash(mlscopetables_record& t, int step) {
  forget_stamp_nets(t);
  t.componentmlindexhash = std::make_unique<QPIndexTable>(SideTableKind::Component, int64_t(-1), step);
  t.componentmlindexhash->build_like(design[step].components, step);
  t.componentmltypeindexhash = std::make_unique<SideTable<uint32_t>>(SideTableKind::Component, 0u, step);
  t.componentmltypeindexhash->build_like(design[step].components, step);
  auto rows = std::make_unique<QPIndexTable>(SideTableKind::Component, int64_t(-1), step);
  rows->build_like(design[step].components, step);
  *t.componentindexhash = std::move(rows);
  for (auto& stamps : t.markstamps) {
    stamps = std::make_unique<SideTable<uint32_t>>(SideTableKind::Component, 0u, step);
    stamps->build_like(design[step].components, step);
  }
  t.markgeneration = 0;
  t.parkedrows.reset();
  t.numbered.clear();
  t.numberedrows = t.componentindexhash->get();
  t.numberedstep = step;
}

void park_componentmlindexhash(mlscopetables_record& t) { t.parkedrows = std::move(*t.componentindexhash); }

void renew_componentmlindexhash(mlscopetables_record& t, int step) {
  forget_stamp_nets(t);
  // Only a table the record held all along is reused: one made since may stand at a freed
  // table's address.
  if (!t.parkedrows || *t.componentindexhash || !t.componentmlindexhash || !t.componentmltypeindexhash ||
      !t.markstamps[0] || t.numberedstep != step || t.numberedrows != t.parkedrows.get() ||
      t.componentmlindexhash->bucketcount() != design[step].components.bucketcount() + 1) {
    t.parkedrows.reset();
    init_componentmlindexhash(t, step);
    return;
  }
  *t.componentindexhash = std::move(t.parkedrows);
  QPIndexTable* rows = t.componentindexhash->get();
  QPIndexTable& ids = *t.componentmlindexhash;
  SideTable<uint32_t>& types = *t.componentmltypeindexhash;
  for (hashref c : t.numbered) {
    if (c.bucket >= ids.bucketcount() || c.slot < 0 || c.slot >= ids.depth(c.bucket)) continue;
    ids[c] = ids.empty_value();
    types[c] = types.empty_value();
    (*rows)[c] = rows->empty_value();
  }
  t.numbered.clear();
}

void clear_componentmlindexhash(mlscopetables_record& t) {
  forget_stamp_nets(t);
  t.componentmlindexhash.reset();
  t.componentmltypeindexhash.reset();
  for (auto& stamps : t.markstamps) stamps.reset();
  t.markgeneration = 0;
  t.numbered.clear();
  t.numberedrows = nullptr;
  t.numberedstep = -1;
  t.parkedrows.reset();
  t.sourcestamps.reset();
  t.sourcegeneration = 0;
}

void store_componentmlindexhash_timing_weights(int step, double maxslack, double minslack, double threshold,
                                               mlscopetables_record& t) {
  const slack_thresholds s{maxslack, minslack, threshold};
  const uint64_t nc = t.totalindexedcomponentsatmlscope, nm = t.totalindexedmlclustersatmlscope;
  const uint64_t ng = t.totalindexedgroupsatmlscope;
  // Sized to the step's own lists: weights of an earlier step would be read against other rows.
  t.scopemlcomponentstimingweightlist.assign(std::min<uint64_t>(nc, t.scopemlcomponenthash.size()), 1.0);
  t.scopemlclusterstimingweightlist.assign(std::min<uint64_t>(nm, t.scopemlclusters.size()), 1.0);
  t.scopeclusterstimingweightlist.assign(std::min<uint64_t>(ng, t.scopeclusters.size()), 1.0);
  for (size_t i = 0; i < t.scopemlcomponentstimingweightlist.size(); ++i)
    t.scopemlcomponentstimingweightlist[i] = get_component_timing_weight(step, t.scopemlcomponenthash[i], s);
  for (size_t i = 0; i < t.scopemlclusterstimingweightlist.size(); ++i)
    t.scopemlclusterstimingweightlist[i] = get_mlcluster_timing_weight(step, int64_t(t.scopemlclusters[i]), s);
  for (size_t i = 0; i < t.scopeclusterstimingweightlist.size(); ++i) {
    const uint64_t k = t.scopeclusters[i];
    if (k >= level0cellgrouplist.size() || k >= level0pmhashlist.size() || k >= level0pmhashdepthlist.size())
      continue;
    t.scopeclusterstimingweightlist[i] =
        get_cluster_timing_weight(step, level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, s);
  }
}

void clear_componentmlindexhash_timing_weights(mlscopetables_record& t) {
  std::vector<double>().swap(t.scopemlcomponentstimingweightlist);
  std::vector<double>().swap(t.scopemlclusterstimingweightlist);
  std::vector<double>().swap(t.scopeclusterstimingweightlist);
}

double mlstep_row_timing_weight(const mlscopetables_record& t, int64_t row) {
  if (row < 0) return 1.0;
  uint64_t r = uint64_t(row);
  const uint64_t nc = t.totalindexedcomponentsatmlscope, nm = t.totalindexedmlclustersatmlscope;
  const std::vector<double>* list = &t.scopemlcomponentstimingweightlist;
  if (r >= nc + nm) {
    list = &t.scopeclusterstimingweightlist;
    r -= nc + nm;
  } else if (r >= nc) {
    list = &t.scopemlclusterstimingweightlist;
    r -= nc;
  }
  return r < list->size() ? (*list)[size_t(r)] : 1.0;
}

namespace {

template <class T>
bool in_table(const T& table, hashref c) {
  return c.bucket < table.bucketcount() && c.slot >= 0 && c.slot < table.depth(c.bucket);
}

// A row list with its positions by value: appends keep the first occurrence and look-ups are
// constant time, so numbering a scope stays linear in its size.
struct position_list {
  std::vector<uint64_t>& list;
  std::unordered_map<uint64_t, int64_t> at;
  void add(uint64_t v) {
    if (at.emplace(v, int64_t(list.size())).second) list.push_back(v);
  }
  // The list position of v, or -1.
  int64_t position(uint64_t v) const {
    const auto it = at.find(v);
    return it == at.end() ? -1 : it->second;
  }
};

// Marks of components in one of a record's stamp tables: set means stamped with the step's
// generation.
class component_marks {
 public:
  component_marks(SideTable<uint32_t>& table, uint32_t generation) : table_(table), generation_(generation) {}
  void set(hashref c) {
    if (in_table(table_, c)) table_[c] = generation_;
  }
  // False when already set.
  bool insert(hashref c) {
    if (get(c)) return false;
    set(c);
    return true;
  }
  bool get(hashref c) const { return in_table(table_, c) && table_[c] == generation_; }

 private:
  SideTable<uint32_t>& table_;
  uint32_t generation_;
};

void print_list_line(const std::vector<std::string>& items) {
  std::string line;
  for (size_t i = 0; i < items.size(); ++i) line += items[i] + (i + 1 < items.size() ? ", " : "");
  print_info("%s\n", line.c_str());
}

// One step: a whole level (scope < 0) or the members of one multi-level cluster. The reports
// number exactly as the placers do but move nothing.
int build_step(int level, int64_t scope, int step, mlscopetables_record& t, bool groups, mlnumbering_use use) {
  const bool isscope = scope >= 0;
  forget_stamp_nets(t);
  if (!moduleportscc[step]) {
    print_plain("ERROR: Module Ports CCs are Empty - Cannot Create Component ML Index without Top-Level I/O Pins "
                "Placed!\n");
    return 1;
  }
  if (CCstate[step] != 4) {
    print_plain("ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!\n");
    return 1;
  }
  if (groups && !componentclusterindexhash) {
    print_plain("ERROR: Cluster Index is Empty  - Cannot Dump Unconnected Components for Cell Groups and Multi-Level "
                "Clusters!\n");
    return 1;
  }
  if (mlclusters[step].empty() || !componentmllookuphash[step] ||
      (isscope && uint64_t(scope) >= mlclusters[step].size())) {
    print_plain(isscope && !groups ? "ERROR: Multi-Level Clusters do NOT exist - Cannot Dump Unconnected Components for "
                                     "Multi-Level Clusters!\n"
                                   : "ERROR: Multi-Level Clusters do NOT exist - Cannot Dump Unconnected Components for "
                                     "Cell Groups and Multi-Level Clusters!\n");
    return 1;
  }
  if (isscope && !cccomponenthashaux[step]) {
    print_plain("ERROR: Auxiliary componentCCsALL do NOT exist - Cannot %s Multi-Level Clusters!\n",
                use == MLNUMBER_REPORT
                    ? (groups ? "Dump Unconnected Components for Cell Groups and" : "Dump Unconnected Components for")
                    : (groups ? "Create Scope Components for Cell Groups and" : "Create Scope Components for"));
    return 1;
  }
  if (!t.componentmlindexhash || !t.componentmltypeindexhash || !*t.componentindexhash || !t.markstamps[0])
    init_componentmlindexhash(t, step);
  if (++t.markgeneration == 0) {
    // After 2^32 - 1 steps the stamps start again from clean tables.
    for (auto& stamps : t.markstamps) stamps->build_like(design[step].components, step);
    t.markgeneration = 1;
  }
  QPIndexTable& ids = *t.componentmlindexhash;
  SideTable<uint32_t>& types = *t.componentmltypeindexhash;
  QPIndexTable& rows = **t.componentindexhash;
  t.scopemlcomponenthash.clear();
  t.scopemlclusters.clear();
  t.scopeclusters.clear();
  DesignStep& d = design[step];
  auto cluster_of = [&](hashref c) { return groups ? get_componentclusterindex(c) : int64_t(-1); };
  // The cells of the step in row order, and (for a scope) the level its members stand at.
  std::vector<hashref> cells;
  int64_t scopelevel = 0;
  int memberlevel = level;
  if (isscope) {
    const mlclusters_record& r = mlclusters[step][size_t(scope)];
    scopelevel = int64_t(mlcluster_level(uint64_t(scope), step));
    memberlevel = int(scopelevel) - 1;
    print_plain("Multi-Level Cluster Scope Index: %lu, Level: %ld, Number of Members: %lu, Area: %.3fum^2, Origin (x, "
                "y): (%.3f, %.3f), Width, Height: (%.3f, %.3f)\n",
                (unsigned long)scope, long(scopelevel),
                (unsigned long)r.members.size(), r.area, r.x, r.y,
                r.width, r.height);
    get_mlcluster_cells(uint64_t(scope), cells, step);
  } else {
    d.components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  }
  // The entries written below, for the next step to put back.
  t.numbered.insert(t.numbered.end(), cells.begin(), cells.end());
  // Connected: a component with a CC list, its members and the port entries; with cell groups
  // only components in no cluster are marked. A scope looks only at its cells' neighbourhoods.
  component_marks marks(*t.markstamps[0], t.markgeneration);
  std::vector<hashref> visits;
  auto mark = [&](hashref c) {
    if (d.components.valid(c) && cluster_of(c) == -1) marks.set(c);
  };
  auto visit = [&](hashref c) {
    const auto& cc = cccomponenthash[step];
    if (!d.components.valid(c) || !cc || !in_table(*cc, c)) return;
    const hashref_list& list = (*cc)[c].cc;
    if (list.empty()) return;
    mark(c);
    for (const hashref m : list) mark(m);
  };
  if (isscope) {
    const auto& aux = *cccomponenthashaux[step];
    component_marks seen(*t.markstamps[1], t.markgeneration);
    auto once = [&](hashref c) {
      if (!d.components.valid(c) || !seen.insert(c)) return;
      visits.push_back(c);
      visit(c);
    };
    for (hashref c : cells) {
      if (!in_table(aux, c) || aux[c].cc.empty()) continue;
      once(c);
      for (const hashref m : aux[c].cc) once(m);
    }
  } else {
    for (hashref c : cells) visit(c);
    visits = cells;
  }
  const unsigned long ports = QP_port_count(step);
  for (unsigned long p = 0; p < ports; ++p)
    if (const auto* list = port_list(p, step))
      for (const ccport_entry& e : *list)
        if (e.type == CC_ENTRY_COMPONENT) mark(e.ref);
  auto warn = [&](hashref c) {
    print_warning("WARNING: No Connected Components stored for Component %s.\n", d.components.name(c).c_str());
  };
  position_list mlclusterrows{t.scopemlclusters, {}}, grouprows{t.scopeclusters, {}};
  for (hashref c : cells) {
    if (!in_table(ids, c) || !d.components.valid(c)) continue;
    int64_t found = -1;
    const int64_t ml = memberlevel >= 0 ? get_component_mlcluster(c, memberlevel, found, step) : -1;
    const int64_t k = cluster_of(c);
    if (ml >= 0) {
      types[c] = MLOBJECT_MLCLUSTER;
      ids[c] = ml;
      mlclusterrows.add(uint64_t(ml));
    } else if (k >= 0) {
      types[c] = MLOBJECT_SDP;
      ids[c] = k;
      grouprows.add(uint64_t(k));
    } else if (marks.get(c)) {
      types[c] = MLOBJECT_COMPONENT;
      ids[c] = -1;
      t.scopemlcomponenthash.push_back(c);
    } else {
      warn(c);
      if (use == MLNUMBER_PLACE) {
        ComponentRec& rec = d.components[c];
        rec.x = 0;
        rec.y = 0;
      }
    }
  }
  const uint64_t nc = t.scopemlcomponenthash.size(), nm = t.scopemlclusters.size();
  int64_t next = 0;
  for (hashref c : cells) {
    if (!in_table(rows, c) || !d.components.valid(c)) continue;
    switch (types[c]) {
      case MLOBJECT_MLCLUSTER: {
        const int64_t at = mlclusterrows.position(uint64_t(ids[c]));
        if (at < 0)
          print_plain("ERROR: Cannot Identify Scope Multi-Level Cluster Index for Multi-Level Cluster %ld!\n",
                      long(ids[c]));
        else
          rows[c] = int64_t(nc) + at;
        break;
      }
      case MLOBJECT_SDP: {
        const int64_t at = grouprows.position(uint64_t(ids[c]));
        if (at < 0)
          print_plain("ERROR: Cannot Identify Scope Cluster Index for Cluster %ld!\n", long(ids[c]));
        else
          rows[c] = int64_t(nc + nm) + at;
        break;
      }
      default:
        if (marks.get(c))
          rows[c] = next++;
        else
          warn(c);
    }
  }
  // Fixed components without connections are flagged; a scope looks only at its own cells.
  if (!groups) {
    component_marks inscope(*t.markstamps[2], t.markgeneration);
    if (isscope)
      for (hashref c : cells) inscope.set(c);
    for (plfixedcomponents_record& f : plfixedcomponents[currentflowstep]) {
      if (marks.get(f.component)) continue;
      if (isscope && !inscope.get(f.component)) continue;
      print_warning("WARNING: No Connected Components stored for Fixed Component %s.\n",
                    design[currentflowstep].components.name(f.component).c_str());
      f.unconnected = 1;
    }
  }
  const uint64_t ng = t.scopeclusters.size();
  t.totalindexedcomponentsatmlscope = nc;
  t.totalindexedmlclustersatmlscope = nm;
  t.totalindexedgroupsatmlscope = ng;
  uint64_t connected = 0, unconnected = 0, grouped = 0;
  if (use == MLNUMBER_REPORT) {
    print_divider_line();
    print_plain("Dumping Unconnected Components:\n");
    print_divider_line();
  }
  for (hashref c : visits) {
    if (!d.components.valid(c)) continue;
    if (marks.get(c)) {
      ++connected;
    } else if (groups && get_componentclusterindex(c) >= 0) {
      ++grouped;
    } else {
      print_plain("%s\n", d.components.name(c).c_str());
      ++unconnected;
    }
  }
  const int P = level + 1;
  const long S = long(scope), L = long(scopelevel);
  print_divider_line();
  if (groups)
    print_info("INFO: %lu Unconnected Components, %lu Connected Components, %lu Groups, %lu Grouped Components, %lu "
               "Total.\n",
               (unsigned long)unconnected, (unsigned long)connected, (unsigned long)totalindexedgroups,
               (unsigned long)grouped, (unsigned long)(unconnected + connected + grouped));
  else
    print_info("INFO: %lu Unconnected Components, %lu Connected Components, %lu Total.\n", (unsigned long)unconnected,
               (unsigned long)connected, (unsigned long)(unconnected + connected));
  const unsigned long unc = nc, unm = nm, ung = ng;
  if (isscope && groups) {
    print_info("INFO: Multi-Level Cluster Scope %ld, Level %ld, %lu Components, %lu Multi-Level Clustered Components, "
               "%lu Grouped Components, %lu Total.\n",
               S, L, unc, unm, ung, unc + unm + ung);
    print_info("INFO: Multi-Level Cluster Scope %ld, Level %ld, %lu Components, %lu Multi-Level Clusters, %lu "
               "Clusters, %lu Total.\n",
               S, L, unc, unm, ung, unc + unm + ung);
  } else if (isscope) {
    print_info("INFO: Multi-Level Cluster Scope %ld, Level %ld, %lu Components, %lu Multi-Level Clustered Components, "
               "%lu Total.\n",
               S, L, unc, unm, unc + unm);
    print_info("INFO: Multi-Level Cluster Scope %ld, Level %ld, %lu Components, %lu Multi-Level Clusters, %lu "
               "Total.\n",
               S, L, unc, unm, unc + unm);
  } else if (groups) {
    print_info("INFO: Level %d, %lu Components, %lu Multi-Level Clustered Components, %lu Grouped Components, %lu "
               "Total.\n",
               P, unc, unm, ung, unc + unm + ung);
    print_info("INFO: Level %d, %lu Components, %lu Multi-Level Clusters, %lu Clusters, %lu Total.\n", P, unc, unm,
               ung, unc + unm + ung);
  } else {
    print_info("INFO: Level %d, %lu Components, %lu Multi-Level Clustered Components, %lu Total.\n", P, unc, unm,
               unc + unm);
    print_info("INFO: Level %d, %lu Components, %lu Multi-Level Clusters, %lu Total.\n", P, unc, unm, unc + unm);
  }
  print_divider_line();
  if (isscope)
    print_info("INFO: Multi-Level Components at Multi-Level Cluster %lu Scope (%lu):\n", (unsigned long)S,
               (unsigned long)t.scopemlcomponenthash.size());
  else
    print_info("INFO: Multi-Level Components at Level %d (%lu):\n", P, (unsigned long)t.scopemlcomponenthash.size());
  if (t.scopemlcomponenthash.size() != nc) print_error("ERROR: Scope Component Size Inconsistency!\n");
  std::vector<std::string> items;
  for (hashref c : t.scopemlcomponenthash) items.push_back(d.components.name(c));
  print_list_line(items);
  if (isscope)
    print_info("INFO: Multi-Level Clusters at Multi-Level Cluster %lu Scope (%lu):\n", (unsigned long)S, unm);
  else
    print_info("INFO: Multi-Level Clusters at Level %d (%lu):\n", P, unm);
  items.clear();
  for (uint64_t m : t.scopemlclusters) items.push_back(std::to_string(m));
  print_list_line(items);
  if (groups) {
    if (isscope)
      print_info("INFO: Clusters at Multi-Level Cluster %lu Scope (%lu):\n", (unsigned long)S, ung);
    else
      print_info("INFO: Clusters at Level %d (%lu):\n", P, ung);
    items.clear();
    for (uint64_t k : t.scopeclusters) {
      const auto& gs = plmodule(step, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}).cellgroups;
      const std::string name = level0cellgrouplist[k] < gs.size() ? gs[level0cellgrouplist[k]].name : "";
      items.push_back(name + " (" + std::to_string(k) + ")");
    }
    print_list_line(items);
  }
  if (isscope) {
    const mlclusters_record& r = mlclusters[step][size_t(scope)];
    t.mlscopexoffset = r.x;
    t.mlscopeyoffset = r.y;
    t.mlscopeareax = r.width;
    t.mlscopeareay = r.height;
  } else {
    t.mlscopexoffset = corexoffset[step];
    t.mlscopeyoffset = coreyoffset[step];
    t.mlscopeareax = coreareax[step];
    t.mlscopeareay = coreareay[step];
  }
  print_info("INFO: Multi-Level Scope Rectangle: (%.3f, %.3f)-(%.3f, %.3f)\n", t.mlscopexoffset, t.mlscopeyoffset,
             t.mlscopexoffset + t.mlscopeareax, t.mlscopeyoffset + t.mlscopeareay);
  return 0;
}

}  // namespace

int create_componentmlindexhash_level(int level, int step, mlscopetables_record& t, mlnumbering_use use) {
  return build_step(level, -1, step, t, false, use);
}

int create_componentmlindexhash_level_cellgroups(int level, int step, mlscopetables_record& t, mlnumbering_use use) {
  return build_step(level, -1, step, t, true, use);
}

int create_componentmlindexhash_scope(uint64_t scope, int step, mlscopetables_record& t, mlnumbering_use use) {
  return build_step(-1, int64_t(scope), step, t, false, use);
}

int create_componentmlindexhash_scope_cellgroups(uint64_t scope, int step, mlscopetables_record& t,
                                                 mlnumbering_use use) {
  return build_step(-1, int64_t(scope), step, t, true, use);
}
