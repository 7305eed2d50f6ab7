#include "placement/partitioning/mlobjects/mlobjects_build.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/threaded_room.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/timing_weights.h"

namespace {

// Top-level ports take part in the mlobjects of level 0 (no command changes it).
constexpr int mlobjectCCsincludetopmodulemoduleports = 1;

bool in_structural_cluster(hashref c) { return get_componentclusterindex(c) != -1; }

bool timing_available(int fs) { return delaylongestgatepinhash.at_step(fs); }

int64_t level_mlcluster(hashref c, int m, int fs) {
  if (!componentmllookuphash[fs] || m < 0 || size_t(m) >= componentmllookuphash[fs]->levels.size()) return -1;
  return get_component_level_mlcluster(c, m, fs);
}

// Opens level L over records [first, end): level end, lookup segment, sizes, offsets, names
// (copied from `twin`, the other side, where it holds the same level).
void open_level(mlobjects_graph& g, int level, uint64_t first, uint64_t end, const mlobjects_graph* twin, int fs) {
  const uint64_t count = end - first;
  if (level == 0) {
    init_mlobjectsCCslookuphash(g, count);
    g.sizes.assign(1, count);
    g.offsets.assign(1, 0);
  } else {
    const uint64_t below = g.sizes[size_t(level - 1)];
    g.sizes.push_back(below + count);
    g.offsets.push_back(below);
    resize_init_mlobjectsCCslookuphash(g, level, count);
  }
  if (!twin || !copy_level_mlobjects_names(g, *twin, level, first, end))
    insert_level_mlobjects_to_mlobjectsCCslookuphash(g, level, first, end, fs);
}

mlobjectsccs_record make_record(int type, const mlobject_id_record& id) {
  mlobjectsccs_record r;
  r.type = type;
  r.id = id;
  return r;
}

mlobject_connection connection(int type, const mlobject_id_record& id, uint64_t index, double timing) {
  mlobject_connection c;
  c.type = type;
  c.id = id;
  c.index = index;
  c.timing = timing;
  return c;
}

mlobject_id_record component_id(hashref c) { return mlobject_id_record{c.bucket, c.slot, 0}; }

// The connection list of a component by the current mlobjectsCCtype: pin-level successors (0),
// component level (1), the predecessor-side pin-level table (2, 3 on the predecessor side).
struct component_lists {
  const CCComponentPTable* pins = nullptr;
  const CCComponentTable* components = nullptr;
  template <class F>
  void for_each(hashref c, F&& f) const {
    if (pins) {
      for (const ccpin_entry& e : (*pins)[c].cc)
        if (e.component != c) f(e.component);
    } else if (components) {
      for (hashref e : (*components)[c].cc) f(e);
    }
  }
};

component_lists lists_of_type(int fs) {
  component_lists l;
  if (mlobjectsCCtype == 1) l.components = cccomponenthash[fs].get();
  else if (mlobjectsCCtype == 2) l.pins = cccomponenthashpaux[fs].get();
  else l.pins = cccomponenthashp[fs].get();
  return l;
}

struct timing_context {
  bool on = false;
  slack_thresholds t{};
  double component(hashref c, int fs) const { return on ? get_component_timing_weight(fs, c, t) : 0.0; }
  double gatepin(hashref g, int fs) const {
    if (!on || g.none()) return 0.0;
    bool found = false;
    const double w = get_gatepin_timing_weight(fs, g, found, t);
    return found ? w : 0.0;
  }
};

void build_level0_with_components(int portrule, const timing_context& timing, const mlobjects_graph* twin, int fs) {
  mlobjects_graph& g = mlobjectsCCs[fs];
  DesignStep& d = design[fs];
  g.records.clear();
  g.records.reserve(d.components.count() + d.topmoduleports.count());
  d.components.for_each([&](hashref c, auto&) {
    if (!in_structural_cluster(c)) g.records.push_back(make_record(MLOBJECT_COMPONENT, component_id(c)));
  });
  if (mlobjectCCsincludetopmodulemoduleports)
    d.topmoduleports.for_each([&](hashref p, const auto&) {
      g.records.push_back(make_record(MLOBJECT_PORT, mlobject_id_record{p.bucket, p.slot, 0}));
    });
  g.built = true;
  open_level(g, 0, 0, g.records.size(), twin, fs);
  const mlobjects_level_index& at = mlobjects_level_identity(g, 0, fs);
  const component_lists lists = lists_of_type(fs);
  // Each component fills only its own record's list.
#pragma omp parallel for schedule(dynamic, 256) num_threads(std::max(1, maxthreads))
  for (int64_t i = 0; i < int64_t(g.records.size()); ++i) {
    mlobjectsccs_record& r = g.records[size_t(i)];
    if (r.type != MLOBJECT_COMPONENT) continue;
    const hashref c{r.id.first, r.id.slot};
    const double t = timing.component(c, fs);
    lists.for_each(c, [&](hashref c2) {
      // A target without a record of its own (inside a structural cluster) gets no connection.
      const int64_t k = at.component(c2, fs);
      if (k < 0 || c2 == c) return;
      r.ccs.push_back(connection(MLOBJECT_COMPONENT, component_id(c2), uint64_t(k), t));
    });
  }
  uint64_t clusteredatports = 0;
  if (mlobjectCCsincludetopmodulemoduleports && moduleportsccp[fs] && d.modules.valid(d.topmodule)) {
    const ModuleRec& top = d.modules[d.topmodule];
    const auto& portlists = *moduleportsccp[fs];
    for (uint64_t i = 0; i < g.records.size(); ++i) {
      if (g.records[i].type != MLOBJECT_PORT) continue;
      const hashref p{g.records[i].id.first, g.records[i].id.slot};
      const uint64_t k = d.topmoduleports[p].orderindex;
      if (k >= top.ports.size() || k >= portlists.size()) continue;
      const int dir = top.ports[k].direction;
      if (dir == PORT_UNKNOWN) continue;
      const bool toport = portrule == 3 || (portrule == 2 && dir == PORT_OUTPUT) || (portrule == 1 && dir == PORT_INPUT);
      const bool fromport = portrule == 3 || (portrule == 2 && dir == PORT_INPUT) || (portrule == 1 && dir == PORT_OUTPUT);
      if (dir == PORT_INOUT && portrule != 3) continue;
      const double tp = timing.gatepin(top.ports[k].gatepin, fs);
      for (const ccportp_entry& e : portlists[k].cc) {
        if (e.type != CC_ENTRY_COMPONENT) continue;
        // An input port connects to the loads of its net and an output port to the drivers: a
        // load of an output port's net is no end of the port's connection (nor a driver of an
        // input port's net, which would be a second driver).
        const bool driver = e.direction == LIBPIN_OUTPUT;
        if ((dir == PORT_INPUT && driver) || (dir == PORT_OUTPUT && !driver)) continue;
        const int64_t ck = at.component(e.ref, fs);
        if (ck < 0) {
          // A cell inside a structural cluster has no record of its own, so no connection, as
          // between components; any other cell missing from the lookup is a broken graph.
          if (in_structural_cluster(e.ref))
            ++clusteredatports;
          else if (toport)
            print_error("ERROR: Unable to find component %s in mlobjectsCCs Lookup!\n", d.components.name(e.ref).c_str());
          continue;
        }
        if (fromport) g.records[i].ccs.push_back(connection(MLOBJECT_COMPONENT, component_id(e.ref), uint64_t(ck), tp));
        if (toport)
          g.records[size_t(ck)].ccs.push_back(
              connection(MLOBJECT_PORT, g.records[i].id, i, timing.component(e.ref, fs)));
      }
    }
  }
  if (clusteredatports > 0)
    print_warning("WARNING: %lu Connections of Top-Level Ports to Components inside Structural Clusters are not "
                  "in the mlobjectsCCs.\n",
                  (unsigned long)clusteredatports);
  sort_and_merge_mlobjectsCCs(0, g.records.size(), fs);
}

// The mlcluster indices of mlcluster level m.
std::pair<uint64_t, uint64_t> mlcluster_level_range(int m, int fs) {
  const auto& ends = mlclusterslevels[fs];
  if (m < 0 || size_t(m) >= ends.size()) return {0, 0};
  return {m == 0 ? 0 : ends[size_t(m - 1)], ends[size_t(m)]};
}

void build_level0_without_components(const timing_context& timing, const mlobjects_graph* twin, int fs) {
  mlobjects_graph& g = mlobjectsCCs[fs];
  if (g.built) {
    print_error("ERROR: mlobjectCCs NOT initialised at Level 0. Cannot update mlobjectsCCs!\n");
    return;
  }
  if (g.lookup_exists() || !g.sizes.empty()) {
    print_error("ERROR: mlobjectCCs lookup or lookup sizes NOT initialised at Level 0. Cannot update mlobjectsCCs!\n");
    return;
  }
  DesignStep& d = design[fs];
  const auto [lo, hi] = mlcluster_level_range(0, fs);
  std::vector<mlobjectsccs_record> recs;
  for (uint64_t m = lo; m < hi; ++m)
    if (!mlclusters[fs][m].members.empty()) recs.push_back(make_record(MLOBJECT_MLCLUSTER, mlobject_id_record{m, 0, 0}));
  for (uint64_t m = lo; m < hi; ++m)
    for (const mlobject& o : mlclusters[fs][m].members)
      if (o.type == MLOBJECT_SDP) recs.push_back(make_record(MLOBJECT_SDP, o.id));
  d.components.for_each([&](hashref c, auto&) {
    if (level_mlcluster(c, 0, fs) == -1 && !in_structural_cluster(c))
      recs.push_back(make_record(MLOBJECT_COMPONENT, component_id(c)));
  });
  if (recs.size() > (hi - lo) + d.components.count()) {
    print_error("ERROR: Invalid mlobjectsCCs size, exceeds number of components!\n");
    return;
  }
  g.records = std::move(recs);
  g.built = true;
  open_level(g, 0, 0, g.records.size(), twin, fs);
  const mlobjects_level_index& at = mlobjects_level_identity(g, 0, fs);
  const component_lists lists = lists_of_type(fs);
  d.components.for_each([&](hashref c, auto&) {
    const int64_t m = level_mlcluster(c, 0, fs);
    int64_t own = -1;
    if (m != -1) own = at.mlcluster(uint64_t(m));
    else if (!in_structural_cluster(c)) own = at.component(c, fs);
    if (own < 0) return;
    const double t = timing.component(c, fs);
    // Every entry counts, whatever mlobject it lands in: the predecessor side counts the same
    // pin-level connections from their other end, and the bipartition takes a connection's cut
    // from one side and its gains from both, so each side must weigh it alike. A run of entries
    // into one mlcluster counted once here would still count once per load there.
    lists.for_each(c, [&](hashref c2) {
      const int64_t m2 = level_mlcluster(c2, 0, fs);
      if (m2 == -1) {
        const int64_t k = at.component(c2, fs);
        if (k >= 0) g.records[size_t(own)].ccs.push_back(connection(MLOBJECT_COMPONENT, component_id(c2), uint64_t(k), t));
      } else {
        const int64_t k = at.mlcluster(uint64_t(m2));
        if (k >= 0)
          g.records[size_t(own)].ccs.push_back(
              connection(MLOBJECT_MLCLUSTER, mlobject_id_record{uint64_t(m2), 0, 0}, uint64_t(k), t));
      }
    });
  });
  sort_and_merge_mlobjectsCCs(0, g.records.size(), fs);
}

// Level L >= 1 from level L - 1 and the mlclusters of level m.
void build_higher_level(int L, int m, const mlobjects_graph* twin, int fs) {
  mlobjects_graph& g = mlobjectsCCs[fs];
  if (!g.built || size_t(L) != g.level_count()) return;
  const uint64_t oldfirst = L == 1 ? 0 : g.level_end(size_t(L - 2)), oldend = g.level_end(size_t(L - 1));
  const mlobjects_level_index& old = mlobjects_level_identity(g, L - 1, fs);
  // Plain names, not a structured binding: the OpenMP region below shares them, which C++17
  // allows only for variables.
  const std::pair<uint64_t, uint64_t> range = mlcluster_level_range(m, fs);
  const uint64_t lo = range.first, hi = range.second;
  const int threads = std::max(1, maxthreads);
  std::vector<char> marked;
  std::vector<uint64_t> parent;
  resize_on_threads(marked, oldend - oldfirst, threads);
  resize_on_threads(parent, oldend - oldfirst, threads);
  const DesignStep& d = design[fs];
  for (uint64_t x = lo; x < hi; ++x)
    for (const mlobject& o : mlclusters[fs][x].members) {
      if (o.type == MLOBJECT_COMPONENT) {
        const int64_t k = old.component(o.component(), fs);
        if (k < 0) print_error("ERROR: Unable to find Component %s in mlobjectsCCs Lookup!\n", d.components.name(o.component()).c_str());
        else marked[size_t(k) - oldfirst] = 1;
      } else if (o.type == MLOBJECT_MLCLUSTER) {
        const int64_t k = old.mlcluster(o.id.first);
        if (k < 0) {
          print_error("ERROR: Unable to find Multi-Level Cluster MLC%lu in mlobjectsCCs Lookup!\n",
                      (unsigned long)o.id.first);
        } else {
          marked[size_t(k) - oldfirst] = 1;
          parent[size_t(k) - oldfirst] = x;
        }
      }
    }
  const uint64_t first = oldend;
  // The record of mlcluster x of level m with its members' connections; `report` says its
  // messages in member order, and whether it had any.
  auto member_records = [&](uint64_t x, mlobjectsccs_record* r, bool report) {
    bool messages = false;
    for (const mlobject& o : mlclusters[fs][x].members) {
      int64_t k = -1;
      if (o.type == MLOBJECT_MLCLUSTER) {
        k = old.mlcluster(o.id.first);
        if (k < 0 && report)
          print_error("ERROR: Unable to find Multi-Level Cluster MLC%lu in mlobjectsCCs Lookup!\n",
                      (unsigned long)o.id.first);
      } else if (o.type == MLOBJECT_COMPONENT) {
        if (level_mlcluster(o.component(), m, fs) == -1) continue;
        k = old.component(o.component(), fs);
        if (k < 0 && report)
          print_error("ERROR: Unable to find Component %s, of mlcluster %lu in mlobjectsCCs Lookup!\n",
                      d.components.name(o.component()).c_str(), (unsigned long)x);
      } else if (o.type == MLOBJECT_SDP) {
        messages = true;
        if (report) {
          const std::string group = mlobject_name(MLOBJECT_SDP, o.id, fs);
          printf("DEBUG: Member is Structural Cluster, Module: %s, Group: %lu, Group Name: %s\n",
                 d.modules.name(hashref{o.id.first, o.id.slot}).c_str(), (unsigned long)o.id.group, group.c_str());
        }
      }
      if (k < 0) {
        if (o.type == MLOBJECT_MLCLUSTER || o.type == MLOBJECT_COMPONENT) messages = true;
        continue;
      }
      if (r) r->ccs.insert(r->ccs.end(), g.records[size_t(k)].ccs.begin(), g.records[size_t(k)].ccs.end());
    }
    return messages;
  };
  // The mlclusters' records are made side by side (each reads only level L - 1), then appended
  // in mlcluster order, any messages told in the order one thread would tell them.
  std::vector<mlobjectsccs_record> made;
  resize_on_threads(made, hi - lo, threads);
  std::vector<char> told(hi - lo, 0);
#pragma omp parallel for schedule(dynamic, 16) num_threads(threads)
  for (int64_t q = 0; q < int64_t(hi - lo); ++q) {
    const uint64_t x = lo + uint64_t(q);
    if (mlclusters[fs][x].members.empty()) continue;
    made[size_t(q)] = make_record(MLOBJECT_MLCLUSTER, mlobject_id_record{x, 0, 0});
    told[size_t(q)] = member_records(x, &made[size_t(q)], false);
  }
  // The unmarked mlobjects carried up after them.
  std::vector<uint64_t> carried;
  for (uint64_t i = oldfirst; i < oldend; ++i)
    if (!marked[i - oldfirst]) carried.push_back(i);
  uint64_t clusters = 0;
  for (uint64_t x = lo; x < hi; ++x) clusters += mlclusters[fs][x].members.empty() ? 0 : 1;
  map_room_on_threads(g.records, g.records.size(), g.records.size() + clusters + carried.size(), threads);
  for (uint64_t x = lo; x < hi; ++x) {
    if (mlclusters[fs][x].members.empty()) continue;
    if (told[x - lo]) member_records(x, nullptr, true);
    g.records.push_back(std::move(made[x - lo]));
  }
  std::vector<mlobjectsccs_record>().swap(made);
  // The carried mlobjects copied side by side into their places.
  const uint64_t clustersend = g.records.size();
  resize_on_threads(g.records, clustersend + carried.size(), threads);
#pragma omp parallel for schedule(dynamic, 512) num_threads(threads)
  for (int64_t q = 0; q < int64_t(carried.size()); ++q) g.records[clustersend + uint64_t(q)] = g.records[carried[size_t(q)]];
  const uint64_t end = g.records.size();
  open_level(g, L, first, end, twin, fs);
  const mlobjects_level_index& now = mlobjects_level_identity(g, L, fs);
  // A connection to an mlobject of level L - 1 becomes one to what stands for it at level L: its
  // mlcluster there, or itself carried up; the record it points to at level L, -1 for none.
  auto repoint = [&](mlobject_connection& c) -> int64_t {
    if (c.type == MLOBJECT_MLCLUSTER) {
      const int64_t was = old.mlcluster(c.id.first);
      if (was >= 0 && marked[size_t(was) - oldfirst]) c.id.first = parent[size_t(was) - oldfirst];
      return now.mlcluster(c.id.first);
    }
    if (c.type == MLOBJECT_COMPONENT) {
      const int64_t x = level_mlcluster(hashref{c.id.first, c.id.slot}, m, fs);
      if (x == -1) return now.component(hashref{c.id.first, c.id.slot}, fs);
      c.type = MLOBJECT_MLCLUSTER;
      c.id = mlobject_id_record{uint64_t(x), 0, 0};
      return now.mlcluster(uint64_t(x));
    }
    if (c.type == MLOBJECT_PORT) return now.port(hashref{c.id.first, c.id.slot});
    if (c.type == MLOBJECT_SDP) return now.group(c.id);
    return -1;
  };
  // The answer depends only on the target's kind and id, so it is worked out once per mlobject
  // of level L - 1 rather than once per connection; a connection takes it through its index
  // when the record there is its target (else it is worked out for the connection itself).
  // Left unset when made and first written on the threads: a serial fill would take every
  // page of it on one thread.
  struct repointed {
    int type;
    mlobject_id_record id;
    int64_t record;
  };
  struct release {
    void operator()(repointed* p) const { ::operator delete(p); }
  };
  std::unique_ptr<repointed[], release> targets(
      static_cast<repointed*>(::operator new(sizeof(repointed) * (oldend - oldfirst))));
#pragma omp parallel for schedule(static, 1024) num_threads(threads)
  for (int64_t q = 0; q < int64_t(oldend - oldfirst); ++q) {
    const mlobjectsccs_record& r = g.records[oldfirst + uint64_t(q)];
    mlobject_connection c;
    c.type = r.type;
    c.id = r.id;
    const int64_t k = repoint(c);
    new (&targets[size_t(q)]) repointed{c.type, c.id, k};
  }
  // Each record repoints only its own connections; the tables read here stay as they are.
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
  for (int64_t ii = int64_t(first); ii < int64_t(end); ++ii) {
    auto& ccs = g.records[size_t(ii)].ccs;
    size_t j = 0;
    for (size_t q = 0; q < ccs.size(); ++q) {
      mlobject_connection c = ccs[q];
      int64_t k = -1;
      const mlobjectsccs_record* target =
          c.index >= oldfirst && c.index < oldend ? &g.records[size_t(c.index)] : nullptr;
      if (target && target->type == c.type && target->id == c.id) {
        const repointed& t = targets[c.index - oldfirst];
        c.type = t.type;
        c.id = t.id;
        k = t.record;
      } else {
        k = repoint(c);
      }
      // A target with no record at this level would alias record 0: the connection goes.
      if (k < 0) continue;
      c.index = uint64_t(k);
      ccs[j++] = c;
    }
    ccs.resize(j);
  }
  targets.reset();
  sort_and_merge_mlobjectsCCs(first, end, fs);
}

// The records every level will hold, estimated from level 0 (ending at `level0`): a level is
// the one below less each mlcluster's members but one, at mlcluster level `first` and up. Room
// for them from the start saves moving every level's records when the array outgrows itself;
// a short estimate only lets it grow as it would.
uint64_t estimated_records(uint64_t level0, int first, int fs) {
  uint64_t total = level0, below = level0;
  const auto& ends = mlclusterslevels[fs];
  for (size_t m = size_t(std::max(first, 0)); m < ends.size(); ++m) {
    const auto [lo, hi] = mlcluster_level_range(int(m), fs);
    uint64_t joined = 0, clusters = 0;
    for (uint64_t x = lo; x < hi; ++x)
      if (const size_t n = mlclusters[fs][x].members.size()) {
        joined += n;
        ++clusters;
      }
    below = below + clusters > joined ? below + clusters - joined : clusters;
    total += below;
  }
  return total;
}

}  // namespace

int extract_mlobjectsCCs_dependencies(int fs) {
  if (mlobjectsCCtype == -1) {
    print_error("ERROR: MlobjectsCCs are deactivated\n");
    return -1;
  }
  if (mlobjectsCCtype < 0 || mlobjectsCCtype > 3) {
    print_error("ERROR: Invalid value: mlobjectsCCtype = %d\n", mlobjectsCCtype);
    return -1;
  }
  // Made together, the predecessor-side table and the component table share one scan of the
  // nets; only when neither exists yet, so that no message of theirs changes its place.
  const bool together = (mlobjectsCCtype == 2 || mlobjectsCCtype == 3) && !cccomponenthashpaux[fs] &&
                        !cccomponenthash[fs];
  if (mlobjectsCCtype == 2 || mlobjectsCCtype == 3) {
    // The predecessor-side table is extracted in the place of the pin-level table.
    std::swap(cccomponenthashp[fs], cccomponenthashpaux[fs]);
    std::swap(CCstatep[fs], CCstatepaux[fs]);
    const int side = mlobjectsCCtype == 2 ? CC_ALL : CC_GATEIN;
    if (together) extract_componenthash_and_componenthashp_connected_components(CC_GATEOUT, 1, side, fs);
    else extract_componenthashp_connected_components(side, fs);
    std::swap(cccomponenthashp[fs], cccomponenthashpaux[fs]);
    std::swap(CCstatep[fs], CCstatepaux[fs]);
  }
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  if (!together) extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  // The port tables describe the top module; a design whose pins were never placed has no
  // module recorded for them yet.
  if (moduleportspmhash[fs].none() && design[fs].modules.valid(design[fs].topmodule))
    moduleportspmhash[fs] = design[fs].topmodule;
  if (!moduleportspmhash[fs].none() && !moduleportsccp[fs]) {
    extract_moduleportsp_connected_components(design[fs].topmodule, fs);
    extract_moduleports_connected_components(design[fs].topmodule, fs);
  }
  return 0;
}

namespace {
void build_level(int level, int portrule, const mlobjects_graph* twin, int fs) {
  if (level < 0) {
    print_error("ERROR: Unable to update mlobjects CCs. Level (%d) is less than 0.\n", level);
    return;
  }
  const bool missing = mlobjectsCCtype == 1   ? !cccomponenthash[fs]
                       : mlobjectsCCtype == 0 ? !cccomponenthashp[fs]
                                              : !cccomponenthashp[fs] || !cccomponenthashpaux[fs];
  if (missing) {
    print_error("ERROR: Unable to update mlobjects CCs. Component CCs NOT available (mlobjectsCCtype = %d)!\n",
                mlobjectsCCtype);
    return;
  }
  if (mlobjectCCsincludetopmodulemoduleports && !moduleportsccp[fs]) {
    print_error("ERROR: Unable to update mlobjects CCs. Topmodulemoduleports CCs NOT available (mlobjectsCCtype = %d)!\n",
                mlobjectsCCtype);
    return;
  }
  timing_context timing;
  if (timing_available(fs)) {
    timing.on = true;
    timing.t = identify_slack_to_weight_max_min_threshold(fs);
  }
  if (level == 0 && mlobjectCCsincludecomponents) build_level0_with_components(portrule, timing, twin, fs);
  else if (level == 0) build_level0_without_components(timing, twin, fs);
  else build_higher_level(level, mlobjects_mlcluster_level(level), twin, fs);
}
}  // namespace

void update_mlobjectsCCs(int level, int portrule, int fs) { build_level(level, portrule, nullptr, fs); }

int create_mlobjectsCCs_level(int level, int fs) {
  const int t = mlobjectsCCtype;
  if (t == 2 || t == 3) {
    mlobjectsCCtype = 0;
    update_mlobjectsCCs(level, 2, fs);
    std::swap(mlobjectsCCs[fs], mlobjectsCCsaux[fs]);
    mlobjectsCCtype = 2;
    // The predecessor side has the successor side's mlobjects: their names are copied over.
    build_level(level, t == 2 ? 3 : 1, &mlobjectsCCsaux[fs], fs);
    std::swap(mlobjectsCCs[fs], mlobjectsCCsaux[fs]);
  } else {
    update_mlobjectsCCs(level, 2, fs);
  }
  mlobjectsCCtype = t;
  return 0;
}

int create_mlobjectsCCs(int fs) {
  if (mlobjectsCCtype == -1) {
    print_error("ERROR: mlobjectsCCtype must NOT be -1 to Extract Multi-Level Objects CCs.\n");
    return 0;
  }
  if (extract_mlobjectsCCs_dependencies(currentflowstep) == -1) return 0;
  if (!timing_available(fs)) print_warning("WARNING: Timing information not found! No timing weights will be annotated\n");
  clear_all_mlobjectsCCs(fs);
  totallevel0components = design[fs].components.count();
  const mlobjects_component_name_order order(fs);
  const int levels = int(mlclusterslevels[fs].size()) + (mlobjectCCsincludecomponents ? 1 : 0);
  for (int L = 0; L < levels; ++L) {
    const double start = omp_get_wtime();
    create_mlobjectsCCs_level(L, fs);
    if (L == 0) {
      const uint64_t n = estimated_records(mlobjectsCCs[fs].records.size(), mlobjectCCsincludecomponents ? 0 : 1, fs);
      // The lookup keeps a bucket per record (and bucket 0) in the same way.
      const int threads = std::max(1, maxthreads);
      for (mlobjects_graph* g : {&mlobjectsCCs[fs], &mlobjectsCCsaux[fs]}) {
        if (g != &mlobjectsCCs[fs] && !g->built) continue;
        reserve_on_threads(g->records, n, threads);
        reserve_on_threads(g->lookup, n + 1, threads);
      }
    }
    const double seconds = omp_get_wtime() - start;
    const double footprint = mlobjectsCCs_memory_footprint(L, fs) + mlobjectsCCsaux_memory_footprint(L, fs) +
                             mlobjectsCCslookuphash_memory_footprint(L, fs) +
                             mlobjectsCCslookuphashaux_memory_footprint(L, fs);
    print_success("OPT-INFO: MlobjectsCCs level %lu extracted successfully (%lu), Memory footprint (%lf GB), Execution "
                  "Time (%lf sec)\n",
                  (unsigned long)L, (unsigned long)mlobjects_level_size(L, fs), footprint, seconds);
  }
  // Which sides exist and what their connections stand for follow from the type.
  mlobjectsCCs[fs].type = mlobjectsCCtype;
  if (mlobjectsCCsaux[fs].built) mlobjectsCCsaux[fs].type = mlobjectsCCtype;
  return 1;
}

bool check_mlobjectsCCs_predecessors(int fs) {
  const mlobjects_graph &g = mlobjectsCCs[fs], &aux = mlobjectsCCsaux[fs];
  const bool wanted = mlobjectsCCtype == 2 || mlobjectsCCtype == 3;
  const bool held = g.built && (g.type == 2 || g.type == 3) && aux.built && aux.type == g.type &&
                    aux.records.size() == g.records.size() && aux.level_count() == g.level_count();
  if (!wanted || !held) {
    print_error("ERROR: Predecessors information not initialised!\nSet mlobjectsCCtype to 2 or 3 and extract "
                "mlobjects_CCs again\n");
    return false;
  }
  if (g.type != mlobjectsCCtype) {
    print_error("ERROR: MlobjectsCCs were extracted with mlobjectsCCtype %d, not %d!\nExtract mlobjects_CCs again\n",
                g.type, mlobjectsCCtype);
    return false;
  }
  return true;
}
