#include "placement/clustering/multinet_growth.h"

#include <cfloat>
#include <cstdio>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlcluster_pin_queries.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"

namespace {

// Per net of the list, for one build: the additional nets found so far (sorted by the growth's
// sort type), the cursor into them (-1: the net itself), the cluster they were harvested from and
// how many of its members were looked at.
struct net_state {
  std::vector<mlclusternet> extra;
  int64_t cursor = -1;
  int64_t bound = -1;
  uint64_t harvested = 0;
};

std::vector<net_state> netstates;

bool has_pin_list(hashref c, int fs) { return cccomponenthashp[fs] && !(*cccomponenthashp[fs])[c].cc.empty(); }

// Each output pin of c whose net still has a sink outside every cluster of level L or below
// joins net n's list by fanout (descending) or by delay or slack (ascending).
void harvest_cell(const coarsening_state& s, net_state& n, hashref c) {
  const hashref lc = design[s.fs].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell) return;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
    // A pin without timing data stays a candidate (its value the largest: last in the order).
    int covered = 0;
    double value = 0;
    if (multinetsorttype == 1)
      value = get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(mlcdelaygatepinhash, c, int(p),
                                                                                    covered, s.L, s.fs, s.considered);
    else if (multinetsorttype == 2)
      value = get_component_output_pin_slack_and_check_net_is_covered_by_mlclusters(mlcdelaygatepinhash, c, int(p),
                                                                                    covered, s.L, s.fs, s.considered);
    else
      value = double(get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(c, int(p), covered, s.L,
                                                                                            s.fs, s.considered));
    if (covered) continue;
    const mlclusternet a{c, int(p), value};
    if (multinetsorttype == 0)
      mlclusternets_insert_sort_fanout(n.extra, a);
    else
      mlclusternets_insert_sort_delay_or_slack(n.extra, a);
  }
}

// The cluster standing for component x at L; its members added since the last harvest give
// their output nets to net I. The cluster, or -1.
int64_t harvest(coarsening_state& s, uint64_t I, hashref x, int pin) {
  int64_t found = -1;
  const int64_t m = get_component_mlcluster(x, s.L, found, s.fs);
  net_state& n = netstates[I];
  if (m < 0) {
    const hashref lc = design[s.fs].components[x].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    print_warning("WARNING: Unable to identify an mlcluster downwards for Component %s (/%s), level %d, to identify "
                  "additional mlcluster nets!\n",
                  design[s.fs].components.name(x).c_str(),
                  cell && pin >= 0 && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name.c_str() : "",
                  s.L);
    return -1;
  }
  if (n.bound >= 0 && n.bound != m) n.harvested = 0;
  const auto& members = mlclusters[s.fs][size_t(m)].members;
  const uint64_t total = members.size(), h = n.harvested;
  n.harvested = total;
  if (total < h) {
    print_error("ERROR: Net Search Bound Cluster Index of Net %lu exceeds mlmemberssize (%lu)!!!\n", (unsigned long)I,
                (unsigned long)total);
    return m;
  }
  for (uint64_t k = h; k < total; ++k) {
    const mlobject o = members[k];
    if (o.type == MLOBJECT_COMPONENT) {
      harvest_cell(s, n, o.component());
    } else if (o.type == MLOBJECT_SDP) {
      std::vector<hashref> cells;
      get_cluster_cells(o.id.group, o.module(), cells, s.fs);
      for (hashref c : cells) harvest_cell(s, n, c);
    }
  }
  return m;
}

// After a merge while recording, the net's bound follows the newest cluster.
void follow_newest(coarsening_state& s, uint64_t I) {
  if (!s.recording) return;
  net_state& n = netstates[I];
  const int64_t newest = int64_t(mlclusters[s.fs].size()) - 1;
  if (n.bound >= 0 && n.bound != newest) {
    n.bound = newest;
    n.harvested = 0;
  }
}

// A component working net (the net itself or an additional one): 1 merged, 0 a counted failure,
// -1 passed over.
int component_working_net(coarsening_state& s, uint64_t I, hashref d, int pin, bool ofport) {
  size_t b = 0, e = 0;
  if (!find_net_group(d, pin, b, e, s.fs, false)) {
    if (ofport) {
      const hashref lc = design[s.fs].components[d].libcell;
      const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      print_error("ERROR: Cannot find Component Gatepin %s/%s in Multi-Level Cluster Net CC.\n",
                  design[s.fs].components.name(d).c_str(),
                  cell && pin >= 0 && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name.c_str() : "");
    }
    return -1;
  }
  const auto& cc = (*cccomponenthashp[s.fs])[d].cc;
  hashref cand = d;
  double best = DBL_MAX;
  bool open = s.L == 0 ? s.unclustered(d) : s.raw(d);
  for (size_t k = b; k < e; ++k) {
    const hashref x = cc[k].component;
    if (!s.considered[x]) continue;
    const mllookup_entry& le = s.level_entry(x);
    if (s.L == 0 ? le.raw == -1 : le.cluster == -1) open = true;
    if (x == d || le.raw != -1) continue;
    const double a = s.entry_area(le, x);
    if (cand == d || a < best) {
      cand = x;
      best = a;
    }
  }
  net_state& n = netstates[I];
  auto try_merge = [&]() {
    if (cand == d) return 0;
    if (s.merge(d, cand) != 1) return 0;
    follow_newest(s, I);
    return 1;
  };
  if (open) return try_merge();
  const int64_t m = harvest(s, I, d, pin);
  if (m < 0) return -1;
  n.bound = m;
  if (!n.extra.empty() && n.cursor < int64_t(n.extra.size()) - 1) {
    ++n.cursor;
    return 0;
  }
  if (ofport || mlmultinetgreedy == 0) return 0;
  return try_merge();
}

int visit_multinet(coarsening_state& s, uint64_t I, bool& counted) {
  const net_entry& e = s.nets[I];
  const int fs = s.fs;
  net_state& n = netstates[I];
  counted = false;
  if (e.kind == 1) {
    const hashref d{e.key, e.slot};
    if (!s.considered[d] || !has_pin_list(d, fs)) return 0;
    hashref driver = d;
    int pin = e.pin;
    if (n.cursor >= 0) {
      const mlclusternet& a = n.extra[size_t(n.cursor)];
      if (!s.considered[a.component] || !has_pin_list(a.component, fs)) return 0;
      driver = a.component;
      pin = a.pin;
    }
    const int r = component_working_net(s, I, driver, pin, false);
    if (r < 0) return 0;
    counted = true;
    return r;
  }
  if (e.kind != 0 || !s.port_usable(e.key)) return 0;
  if (n.cursor >= 0) {
    const mlclusternet& a = n.extra[size_t(n.cursor)];
    if (!has_pin_list(a.component, fs)) {
      print_plain("ERROR: Netindex %lu has no connections!\n", (unsigned long)n.cursor);
      return 0;
    }
    const int r = component_working_net(s, I, a.component, a.pin, true);
    if (r < 0) return 0;
    counted = true;
    return r;
  }
  // The port's own net: never counted.
  const auto& cc = (*moduleportsccp[fs])[e.key].cc;
  if (s.representatives[I].none()) {
    double best = DBL_MAX;
    for (const ccportp_entry& p : cc) {
      if (p.type != CC_ENTRY_COMPONENT || !s.considered[p.ref]) continue;
      const double a = s.object_area(p.ref);
      if (s.representatives[I].none() || a < best) {
        s.representatives[I] = p.ref;
        s.representativepins[I] = p.libpin;
        best = a;
      }
    }
  }
  const hashref rep = s.representatives[I];
  hashref cand;
  double best = DBL_MAX;
  bool open = false;
  for (const ccportp_entry& p : cc) {
    if (p.type != CC_ENTRY_COMPONENT || !s.considered[p.ref]) continue;
    const mllookup_entry& le = s.level_entry(p.ref);
    if (s.L == 0 ? le.raw == -1 : le.cluster == -1) open = true;
    if (p.ref == rep || le.raw != -1) continue;
    const double a = s.entry_area(le, p.ref);
    if (cand.none() || a < best) {
      cand = p.ref;
      best = a;
    }
  }
  if (rep.none() || cand.none()) return 2;
  if (!open) {
    const int64_t m = harvest(s, I, rep, s.representativepins[I]);
    if (m >= 0) {
      n.bound = m;
      if (!n.extra.empty() && n.cursor < int64_t(n.extra.size()) - 1) ++n.cursor;
    }
    return 0;
  }
  if (s.merge(rep, cand) != 1) return 0;
  follow_newest(s, I);
  return 3;
}

}  // namespace

int grow_mlclusters_multinet(coarsening_state& s) {
  if (s.L == 0) netstates.assign(s.nets.size(), net_state{});
  return run_level_growth(s, visit_multinet);
}

void clear_mlclusters_multinet_state() { std::vector<net_state>().swap(netstates); }
