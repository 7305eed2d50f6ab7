#include "placement/netmetrics/cluster_net_boxes.h"

#include <algorithm>
#include <cmath>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

// Which representatives a measure uses; `mlgroupports` picks the port pin net's line for a
// repeated cell-group cluster in the combined measures.
struct cluster_view {
  int level = -1;
  bool groups = false;
  const std::vector<double>* WH = nullptr;
  bool mlgroupports = false;
  int fs = 0;
};

enum rep_kind { REP_OWN = 0, REP_ML = 1, REP_GROUP = 2 };

struct representative {
  int kind = REP_OWN;
  uint64_t index = 0;
  long level = 0;  // 1-based level where a multi-level cluster was found
  double x = 0, y = 0;
};

const std::vector<double> noWH;

const char* name_of(hashref c, int fs) { return design[fs].components.name(c).c_str(); }

const libcell_record* cell_of(hashref c, int fs) {
  const hashref lc = design[fs].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

const char* pin_name(hashref c, int libpin, int fs) {
  const libcell_record* cell = cell_of(c, fs);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name.c_str() : "";
}

bool is_output(hashref c, int libpin, int fs) {
  const libcell_record* cell = cell_of(c, fs);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() &&
         cell->pins[size_t(libpin)].direction == LIBPIN_OUTPUT;
}

const char* port_name(uint64_t port, int fs) {
  const auto& ports = moduleports_of_record(fs);
  return port < ports.size() ? ports[port].name.c_str() : "";
}

const char* group_name(uint64_t k, int fs) {
  const auto& groups = plmodule(fs, hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}).cellgroups;
  return level0cellgrouplist[k] < groups.size() ? groups[level0cellgrouplist[k]].name.c_str() : "";
}

const hashref_list* cc_list(hashref c, int fs) {
  const auto& t = cccomponenthash[fs];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return nullptr;
  return &(*t)[c].cc;
}

// `row`: the component's row when the caller numbered the net (then `numbered`), else -1.
// (A cluster found from the row has no level: the measures that print it take no rows.)
representative find_rep(hashref c, const cluster_view& v, const numbered_net_rows* numbered, int64_t row);

// `at`: the entry's place in the caller's rows (the source after the list's entries).
representative rep_of(hashref c, const cluster_view& v, const numbered_net_rows* numbered = nullptr,
                      int64_t row = -1, size_t at = 0) {
  if (!numbered || !numbered->outside || row >= 0) return find_rep(c, v, numbered, row);
  numbered_net_rows::outside_end& e = numbered->outside[at];
  representative r;
  if (e.known) {
    r.kind = e.kind;
    r.index = e.index;
    r.level = e.level;
    r.x = e.x;
    r.y = e.y;
    return r;
  }
  r = find_rep(c, v, numbered, row);
  e = numbered_net_rows::outside_end{true, r.kind, r.index, r.level, r.x, r.y};
  return r;
}

representative find_rep(hashref c, const cluster_view& v, const numbered_net_rows* numbered, int64_t row) {
  representative r;
  int64_t found = -1;
  int64_t ml = -1;
  if (numbered && row >= 0) {
    const uint64_t at = uint64_t(row) - numbered->mlfirst;
    if (uint64_t(row) >= numbered->mlfirst && at < numbered->mlclusters->size()) ml = int64_t((*numbered->mlclusters)[at]);
  } else {
    ml = get_component_mlcluster(c, v.level, found, v.fs);
  }
  if (ml >= 0) {
    r.kind = REP_ML;
    r.index = uint64_t(ml);
    r.level = long(found + 1);
    mlcluster_point(r.index, v.fs, r.x, r.y);
    return r;
  }
  if (v.groups && componentclusterindexhash) {
    const int64_t k = get_componentclusterindex(c);
    if (k >= 0 && uint64_t(k) < totalindexedgroups) {
      r.kind = REP_GROUP;
      r.index = uint64_t(k);
      cellgroup_cluster_point(r.index, v.WH ? *v.WH : noWH, v.fs, r.x, r.y);
      return r;
    }
  }
  const placement_position p = component_location(c, v.fs);
  r.x = p.x;
  r.y = p.y;
  return r;
}

bool contains(const std::vector<uint64_t>& list, uint64_t v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Puts the representative into its seen list; false when it was there already.
bool admit(const representative& r, cluster_net_lists& lists) {
  std::vector<uint64_t>* list = r.kind == REP_ML ? &lists.seenml : r.kind == REP_GROUP ? &lists.seen : nullptr;
  if (!list) return true;
  if (contains(*list, r.index)) return false;
  list->push_back(r.index);
  return true;
}

void add_to_centroid(double& cx, double& cy, uint64_t n, double px, double py) {
  cx = (cx * double(n) + px) / double(n + 1);
  cy = (cy * double(n) + py) / double(n + 1);
}

void start_box(netBB_record& bb, double x, double y) {
  bb.xmin = bb.xmax = bb.centroidx = x;
  bb.ymin = bb.ymax = bb.centroidy = y;
  bb.xminindex = bb.xmaxindex = bb.yminindex = bb.ymaxindex = -1;
  bb.ionet = 0;
}

// A member of a CC net at list position j: counted at its representative's point (strict
// extremes, the earlier point keeping a tie) or flagged as a repeat.
void cc_member(hashref m, long j, netBB_record& bb, uint64_t& n, cluster_net_lists& lists, const cluster_view& v,
               int verbose, const numbered_net_rows* numbered = nullptr) {
  const representative r = rep_of(m, v, numbered, numbered ? numbered->rows[j] : -1, size_t(j));
  if (numbered && numbered->points) (*numbered->points)[size_t(j)] = placement_position{r.x, r.y};
  const bool fresh = admit(r, lists);
  if (verbose) {
    if (r.kind == REP_ML)
      print_info(fresh ? "INFO: (%ld:) CC (Multi-Level Cluster Component): %s is member of Multi-Level Cluster %ld, "
                         "Corresponding Level %ld, Location: (%.3f, %.3f)\n"
                       : "INFO: (%ld:) CC (Multi-Level Cluster Component): %s is member of Multi-Level Cluster %ld, "
                         "Corresponding Level %ld - Ignored\n",
                 j, name_of(m, v.fs), long(r.index), r.level, r.x, r.y);
    else if (r.kind == REP_GROUP)
      print_info(fresh ? "INFO: (%ld:) CC (Clustered Component): %s is member of Cluster %lu (%s), Location: (%.3f, "
                         "%.3f)\n"
                       : "INFO: (%ld:) CC (Clustered Component): %s is member of Cluster %lu (%s) - Ignored\n",
                 j, name_of(m, v.fs), (unsigned long)r.index, group_name(r.index, v.fs), r.x, r.y);
    else
      print_info("INFO: (%ld:) CC Component %s, Location: (%.3f, %.3f)\n", j, name_of(m, v.fs), r.x, r.y);
  }
  if (!fresh) {
    lists.flags.push_back(1);
    return;
  }
  lists.flags.push_back(0);
  const int64_t at = j;
  if (r.x < bb.xmin) bb.xmin = r.x, bb.xminindex = at;
  if (r.y < bb.ymin) bb.ymin = r.y, bb.yminindex = at;
  if (r.x > bb.xmax) bb.xmax = r.x, bb.xmaxindex = at;
  if (r.y > bb.ymax) bb.ymax = r.y, bb.ymaxindex = at;
  add_to_centroid(bb.centroidx, bb.centroidy, n, r.x, r.y);
  ++n;
}

uint64_t port_cc_net(uint64_t port, netBB_record& bb, cluster_net_lists& lists, const cluster_view& v, int verbose) {
  double x = 0, y = 0;
  moduleport_point(port, v.fs, x, y);
  start_box(bb, x, y);
  if (verbose) print_info("INFO: Top-Level I/O Pin: %s, Location: (%.3f, %.3f)\n", port_name(port, v.fs), x, y);
  uint64_t n = 1;
  const auto& records = moduleportscc[v.fs];
  if (records && port < records->size()) {
    const auto& list = (*records)[port].cc;
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].type != CC_ENTRY_COMPONENT) {
        lists.flags.push_back(0);
        continue;
      }
      cc_member(list[i].ref, long(i), bb, n, lists, v, verbose);
    }
  }
  bb.size = n > 1 ? n : 0;
  return bb.size;
}

// Which cache entries the measures stored since the marks were cleared, by record number: a byte
// each, so that measures of different sources on different threads mark side by side.
struct stored_marks {
  int step = -1;
  std::vector<char> marked;
  std::vector<hashref> component;  // by record number
  void mark(hashref c, int fs) {
    if (fs != step) return;
    const uint32_t r = design[fs].components.record_number(c);
    if (r < marked.size()) marked[r] = 1;
  }
};
stored_marks storedmarks;

netBB_record* cache_entry(hashref c, int fs) {
  auto& t = componentccBBshash[fs];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return nullptr;
  return &(*t)[c];
}

// The cache keeps its own copy of the flags: no caller frees or keeps a pointer into it.
// The flags are those the measure appended from `first` on; the entry's own list is refilled in
// place (no list made per measure).
void store(hashref c, const netBB_record& bb, const std::vector<int>& flags, size_t first, int fs) {
  if (netBB_record* e = cache_entry(c, fs)) {
    storedmarks.mark(c, fs);
    std::vector<int> kept = std::move(e->memberflags);
    *e = bb;
    kept.assign(flags.begin() + long(first), flags.end());
    e->memberflags = std::move(kept);
  }
}

// `known`: the component's output port rule when the caller has it (the rule looks the
// component up by name).
uint64_t component_cc_net(hashref c, netBB_record& bb, cluster_net_lists& lists, const cluster_view& v,
                          int verbose, const output_port_rule* known = nullptr,
                          const numbered_net_rows* numbered = nullptr) {
  const int fs = v.fs;
  if (numbered && numbered->points) numbered->points->clear();
  if (netbox_cache_on()) {
    if (!componentccBBshash[fs]) init_componentccBBshash(fs);
    const netBB_record* e = cache_entry(c, fs);
    if (e && e->size != ~uint64_t(0) && verbose == 0) {
      bb = *e;
      lists.flags = e->memberflags;
      bb.memberflags.clear();
      return bb.size;
    }
  }
  const size_t firstflag = lists.flags.size();
  output_port_rule found;
  if (!known) found = component_output_port_rule(c, fs);
  const output_port_rule& rule = known ? *known : found;
  if (rule.portnet) {
    if (verbose)
      print_info("INFO: Component %s CC net is Part of Top-Level I/O CC net %s\n", name_of(c, fs),
                 port_name(rule.ports.front(), fs));
    port_cc_net(rule.ports.front(), bb, lists, v, verbose);
    bb.ionet = 1;
    if (netbox_cache_on()) store(c, bb, lists.flags, firstflag, fs);
    return bb.size;
  }
  const hashref_list* list = cc_list(c, fs);
  const size_t entries = list ? list->size() : 0;
  if (numbered && numbered->points)
    numbered->points->assign(entries + 1, placement_position{std::nan(""), std::nan("")});
  const representative own = rep_of(c, v, list ? numbered : nullptr, numbered && list ? numbered->rows[entries] : -1,
                                    entries);
  if (numbered && numbered->points) (*numbered->points)[entries] = placement_position{own.x, own.y};
  start_box(bb, own.x, own.y);
  admit(own, lists);
  if (verbose) {
    if (own.kind == REP_ML) {
      print_info("INFO: Component: %s, Multi-Level Cluster Index: %ld, Corresponding Level: %ld\n", name_of(c, fs),
                 long(own.index), own.level);
      print_info("INFO: Component %s: Multi-Level Cluster Index %ld, Corresponding Level %ld, Location: (%.3f, %.3f)\n",
                 name_of(c, fs), long(own.index), own.level, own.x, own.y);
    } else if (own.kind == REP_GROUP) {
      print_info("INFO: Component: %s, Cluster Index: %ld\n", name_of(c, fs), long(own.index));
      print_info("INFO: Clustered Component: %s is member of Cluster %lu (%s), Location: (%.3f, %.3f)\n",
                 name_of(c, fs), (unsigned long)own.index, group_name(own.index, fs), own.x, own.y);
    } else {
      print_info("INFO: Component: %s, Location: (%.3f, %.3f)\n", name_of(c, fs), own.x, own.y);
    }
  }
  uint64_t n = 1;
  if (list) {
    const bool skipping = rule.skipmembers && topmodulecomponentshash[fs].built();
    for (size_t j = 0; j < list->size(); ++j) {
      const hashref m = (*list)[j];
      if (skipping && member_on_output_port(m, rule.ports, fs)) {
        if (verbose) print_info("INFO: CC Component %s - Ignored (in Top-Level Output)\n", name_of(m, fs));
        lists.flags.push_back(1);
        continue;
      }
      cc_member(m, long(j), bb, n, lists, v, verbose, numbered);
    }
  }
  bb.size = n > 1 ? n : 0;
  if (netbox_cache_on()) store(c, bb, lists.flags, firstflag, fs);
  return bb.size;
}

// ---- pin-level nets ----------------------------------------------------------------------

void widen(pinnet_box& box, uint64_t& n, double x, double y) {
  box.xmin = std::min(box.xmin, x);
  box.xmax = std::max(box.xmax, x);
  box.ymin = std::min(box.ymin, y);
  box.ymax = std::max(box.ymax, y);
  add_to_centroid(box.centroidx, box.centroidy, n, x, y);
  ++n;
}

void start_pin_box(pinnet_box& box, int libpin, double x, double y) {
  box = pinnet_box{};
  box.libpin = libpin;
  box.xmin = box.xmax = box.centroidx = x;
  box.ymin = box.ymax = box.centroidy = y;
}

// A member of a pin-level net; `portnet` picks the port net's lines.
void pin_member(hashref m, int libpin, pinnet_box& box, uint64_t& n, uint64_t net, cluster_net_lists& lists,
                const cluster_view& v, int verbose, bool portnet) {
  const int fs = v.fs;
  const representative r = rep_of(m, v);
  const bool fresh = admit(r, lists);
  if (verbose) {
    const char* who = name_of(m, fs);
    const char* pin = pin_name(m, libpin, fs);
    if (r.kind == REP_ML) {
      if (portnet)
        print_info(fresh ? "INFO: CC (Multi-Level Cluster Component): %s (/%s) is member of Multi-Level Cluster %ld, "
                           "Corresponding Level %ld, Location: (%.3f, %.3f)\n"
                         : "INFO: CC (Multi-Level Cluster Component): %s (/%s) is member of Multi-Level Cluster %ld, "
                           "Corresponding Level %ld - Ignored\n",
                   who, pin, long(r.index), r.level, r.x, r.y);
      else
        print_info(fresh ? "INFO: CC (Multi-Level Cluster Clustered Component): %s (/%s) is member of Multi-Level "
                           "Cluster %ld, Corresponding Level %ld, Location: (%.3f, %.3f)\n"
                         : "INFO: CC (Multi-Level Cluster Clustered Component): %s (/%s) is member of Multi-Level "
                           "Cluster %ld, Corresponding Level %ld - Ignored\n",
                   who, pin, long(r.index), r.level, r.x, r.y);
    } else if (r.kind == REP_GROUP) {
      const unsigned long k = (unsigned long)r.index;
      if (fresh)
        print_info("INFO: CC (Clustered Component): %s (/%s) is member of Cluster %lu (%s), Location: (%.3f, %.3f)\n",
                   who, pin, k, group_name(r.index, fs), r.x, r.y);
      else if (!portnet)
        print_info("INFO: CC (Clustered Component): %s is (/%s) member of Cluster %lu (%s) - Ignored\n", who, pin, k,
                   group_name(r.index, fs));
      else if (v.mlgroupports)
        print_info("INFO: CC (Clustered Component): %s is member of Cluster %lu (%s) - Ignored\n", who, k,
                   group_name(r.index, fs));
      else
        print_info("INFO: CC (Clustered Component): %s (/%s) is member of Cluster %lu (%s) - Ignored\n", who, pin, k,
                   group_name(r.index, fs));
    } else {
      print_info("INFO: CC Component %s (/%s), Location: (%.3f, %.3f)\n", who, pin, r.x, r.y);
    }
  }
  lists.flags.push_back(fresh ? 0 : 1);
  lists.netindex.push_back(net);
  if (fresh) widen(box, n, r.x, r.y);
}

uint64_t port_pin_net(uint64_t port, uint64_t net, std::vector<pinnet_box>& out, cluster_net_lists& lists,
                      const cluster_view& v, int verbose) {
  double x = 0, y = 0;
  moduleport_point(port, v.fs, x, y);
  if (verbose) print_info("INFO: Top-Level I/O Pin: %s, Location: (%.3f, %.3f)\n", port_name(port, v.fs), x, y);
  pinnet_box box;
  start_pin_box(box, 0, x, y);
  uint64_t n = 1;
  const auto& records = moduleportsccp[v.fs];
  if (records && port < records->size())
    for (const ccportp_entry& e : (*records)[port].cc) {
      if (e.type != CC_ENTRY_COMPONENT) {
        lists.flags.push_back(0);
        lists.netindex.push_back(net);
        continue;
      }
      pin_member(e.ref, e.libpin, box, n, net, lists, v, verbose, true);
    }
  box.size = n > 1 ? n : 0;
  out.push_back(box);
  return box.size;
}

void component_pin_nets(hashref c, std::vector<pinnet_box>& out, cluster_net_lists& lists, const cluster_view& v,
                        int verbose) {
  const int fs = v.fs;
  const representative own = rep_of(c, v);
  uint64_t net = 0;  // ordinal of the next net this call appends
  auto port_net = [&](int libpin, int64_t port) {
    if (verbose)
      print_info("INFO: Component %s (/%s) net is Part of Top-Level I/O CC net %s\n", name_of(c, fs),
                 pin_name(c, libpin, fs), port_name(uint64_t(port), fs));
    port_pin_net(uint64_t(port), net, out, lists, v, verbose);
    out.back().libpin = libpin;
    out.back().ionet = 1;
    ++net;
  };
  const auto& t = cccomponenthashp[fs];
  const std::vector<ccpin_entry>* list = nullptr;
  if (t && c.bucket < t->bucketcount() && c.slot < t->depth(c.bucket) && !(*t)[c].cc.empty()) list = &(*t)[c].cc;
  if (!list) {
    admit(own, lists);
    if (verbose) {
      if (own.kind == REP_ML)
        print_info("INFO: Component %s: Multi-Level Cluster Index %ld, Corresponding Level %ld\n", name_of(c, fs),
                   long(own.index), own.level);
      else if (own.kind == REP_GROUP)
        print_info("INFO: Component: %s, Cluster %lu, Location: (%.3f, %.3f)\n", name_of(c, fs),
                   (unsigned long)own.index, own.x, own.y);
      else
        print_info("INFO: Component: %s, Location: (%.3f, %.3f)\n", name_of(c, fs), own.x, own.y);
    }
    if (const libcell_record* cell = cell_of(c, fs))
      for (size_t i = 0; i < cell->pins.size(); ++i) {
        if (cell->pins[i].direction != LIBPIN_OUTPUT) continue;
        const int64_t port = component_pin_driven_port(c, int(i), fs);
        if (port >= 0) port_net(int(i), port);
      }
    if (net == 0) {
      pinnet_box box;
      start_pin_box(box, 0, own.x, own.y);
      out.push_back(box);
    }
    return;
  }
  pinnet_box box;
  start_pin_box(box, 0, own.x, own.y);
  uint64_t n = 1;
  bool open = false;  // the current net has met a member (counted or flagged)
  auto flush = [&] {
    if (!open) return;
    box.size = n > 1 ? n : 0;
    out.push_back(box);
    ++net;
    open = false;
  };
  for (size_t i = 0; i < list->size(); ++i) {
    const ccpin_entry& e = (*list)[i];
    if (e.component == c && is_output(c, e.libpin, fs)) {
      flush();
      lists.seen.clear();
      lists.seenml.clear();
      admit(own, lists);
      if (verbose) {
        if (own.kind == REP_ML)
          print_info("INFO: Component %s (/%s): Multi-Level Cluster Index %ld, Corresponding Level %ld, Location: "
                     "(%.3f, %.3f)\n",
                     name_of(c, fs), pin_name(c, e.libpin, fs), long(own.index), own.level, own.x, own.y);
        else if (own.kind == REP_GROUP)
          print_info("INFO: Component: %s (/%s), Cluster %lu, Location: (%.3f, %.3f)\n", name_of(c, fs),
                     pin_name(c, e.libpin, fs), (unsigned long)own.index, own.x, own.y);
        else
          print_info("INFO: Component: %s (/%s), Location: (%.3f, %.3f)\n", name_of(c, fs), pin_name(c, e.libpin, fs),
                     own.x, own.y);
      }
      start_pin_box(box, e.libpin, own.x, own.y);
      n = 1;
      const int64_t port = component_pin_driven_port(c, e.libpin, fs);
      if (port >= 0) {
        lists.seen.clear();
        lists.seenml.clear();
        port_net(e.libpin, port);
        // The pin's members belong to the port's net, measured from the port.
        size_t k = i + 1;
        while (k < list->size() && !((*list)[k].component == c && is_output(c, (*list)[k].libpin, fs))) ++k;
        i = k - 1;
      }
      continue;
    }
    open = true;
    pin_member(e.component, e.libpin, box, n, net, lists, v, verbose, false);
  }
  flush();
}

cluster_view groups_view(const std::vector<double>& WH, int fs) {
  cluster_view v;
  v.groups = true;
  v.WH = &WH;
  v.fs = fs;
  return v;
}

cluster_view ml_view(int level, int fs) {
  cluster_view v;
  v.level = level;
  v.fs = fs;
  return v;
}

cluster_view both_view(int level, const std::vector<double>& WH, int fs) {
  cluster_view v = groups_view(WH, fs);
  v.level = level;
  v.mlgroupports = true;
  return v;
}

}  // namespace

cellgroup_cluster_numbering::cellgroup_cluster_numbering(int fs) {
  init_componentclusterindexhash(fs);
  create_componentclusterindexhash(fs);
  get_clusters_WH(sizes, fs);
}

cellgroup_cluster_numbering::~cellgroup_cluster_numbering() {
  clear_componentclusterindexhash();
  clear_level0grouplists();
}

uint64_t get_moduleportscc_net_BB_and_size_cellgroups(uint64_t port, netBB_record& bb,
                                                      const std::vector<double>& WH, cluster_net_lists& lists,
                                                      int verbose, int fs) {
  return port_cc_net(port, bb, lists, groups_view(WH, fs), verbose);
}

uint64_t get_unique_cccomponenthash_net_BB_and_size_cellgroups(hashref c, netBB_record& bb,
                                                               const std::vector<double>& WH,
                                                               cluster_net_lists& lists, int verbose, int fs) {
  return component_cc_net(c, bb, lists, groups_view(WH, fs), verbose);
}

uint64_t get_moduleportsccp_net_BB_and_size_cellgroups(uint64_t port, uint64_t netindex, std::vector<pinnet_box>& out,
                                                       const std::vector<double>& WH, cluster_net_lists& lists,
                                                       int verbose, int fs) {
  return port_pin_net(port, netindex, out, lists, groups_view(WH, fs), verbose);
}

void get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(hashref c, std::vector<pinnet_box>& out,
                                                             const std::vector<double>& WH, cluster_net_lists& lists,
                                                             int verbose, int fs) {
  component_pin_nets(c, out, lists, groups_view(WH, fs), verbose);
}

void create_componentccBBshash_cellgroups(int fs) {
  if (enableccBBs == 1 && !componentccBBshash[fs]) init_componentccBBshash(fs);
  netBB_record bb;
  cluster_net_lists lists;
  const cluster_view v = groups_view(sclusterWH, fs);
  design[fs].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, fs);
    if (!list || list->empty()) return;
    lists.clear();
    component_cc_net(c, bb, lists, v, 0);
  });
  ccBBsstate = 2;
}

uint64_t get_totalccstarcomponents_cellgroups(uint64_t threshold, const std::vector<double>& WH, int fs) {
  uint64_t count = 0;
  netBB_record bb;
  cluster_net_lists lists;
  const cluster_view v = groups_view(WH, fs);
  design[fs].components.for_each([&](hashref c, auto&) {
    lists.clear();
    if (component_cc_net(c, bb, lists, v, 0) >= threshold && bb.ionet != 1) ++count;
  });
  return count;
}

uint64_t get_moduleportscc_net_BB_and_size_mlclusters(uint64_t port, int level, netBB_record& bb,
                                                      cluster_net_lists& lists, int verbose, int fs) {
  return port_cc_net(port, bb, lists, ml_view(level, fs), verbose);
}

uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters(hashref c, int level, netBB_record& bb,
                                                               cluster_net_lists& lists, int verbose, int fs) {
  return component_cc_net(c, bb, lists, ml_view(level, fs), verbose);
}

uint64_t get_moduleportsccp_net_BB_and_size_mlclusters(uint64_t port, int level, uint64_t netindex,
                                                       std::vector<pinnet_box>& out, cluster_net_lists& lists,
                                                       int verbose, int fs) {
  return port_pin_net(port, netindex, out, lists, ml_view(level, fs), verbose);
}

void get_unique_cccomponenthashp_nets_BB_and_size_mlclusters(hashref c, int level, std::vector<pinnet_box>& out,
                                                             cluster_net_lists& lists, int verbose, int fs) {
  component_pin_nets(c, out, lists, ml_view(level, fs), verbose);
}

uint64_t get_moduleportscc_net_BB_and_size_mlclusters_cellgroups(uint64_t port, int level, netBB_record& bb,
                                                                 const std::vector<double>& WH,
                                                                 cluster_net_lists& lists, int verbose, int fs) {
  return port_cc_net(port, bb, lists, both_view(level, WH, fs), verbose);
}

uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(hashref c, int level, netBB_record& bb,
                                                                          const std::vector<double>& WH,
                                                                          cluster_net_lists& lists, int verbose,
                                                                          int fs) {
  return component_cc_net(c, bb, lists, both_view(level, WH, fs), verbose);
}

uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(hashref c, int level, netBB_record& bb,
                                                                          const std::vector<double>& WH,
                                                                          cluster_net_lists& lists,
                                                                          const output_port_rule& rule, int fs,
                                                                          const numbered_net_rows* numbered) {
  return component_cc_net(c, bb, lists, both_view(level, WH, fs), 0, &rule, numbered);
}

uint64_t get_moduleportsccp_net_BB_and_size_mlclusters_cellgroups(uint64_t port, int level, uint64_t netindex,
                                                                  std::vector<pinnet_box>& out,
                                                                  const std::vector<double>& WH,
                                                                  cluster_net_lists& lists, int verbose, int fs) {
  return port_pin_net(port, netindex, out, lists, both_view(level, WH, fs), verbose);
}

void get_unique_cccomponenthashp_nets_BB_and_size_mlclusters_cellgroups(hashref c, int level,
                                                                        std::vector<pinnet_box>& out,
                                                                        const std::vector<double>& WH,
                                                                        cluster_net_lists& lists, int verbose,
                                                                        int fs) {
  component_pin_nets(c, out, lists, both_view(level, WH, fs), verbose);
}

void clear_stored_netbox_marks(int fs) {
  const auto& components = design[fs].components;
  storedmarks.step = fs;
  storedmarks.marked.assign(components.record_numbers(), 0);
  storedmarks.component.assign(components.record_numbers(), hashref{});
  components.for_each_numbered([&](hashref c, uint32_t r, const auto&) { storedmarks.component[r] = c; });
}

bool take_stored_netbox_entries(int fs, std::vector<hashref>& out) {
  out.clear();
  if (storedmarks.step != fs || storedmarks.marked.size() != design[fs].components.record_numbers()) return false;
  for (size_t r = 0; r < storedmarks.marked.size(); ++r) {
    if (!storedmarks.marked[r]) continue;
    storedmarks.marked[r] = 0;
    out.push_back(storedmarks.component[r]);
  }
  return true;
}

void create_componentccBBshash_mlclusters_cellgroups(int fs) {
  if (enableccBBs == 1 && !componentccBBshash[fs]) init_componentccBBshash(fs);
  const int L = GPcurrenteffectivelevel;
  const cluster_view v = both_view(L, sclusterWH, fs);
  netBB_record bb;
  cluster_net_lists lists;
  auto measure = [&](hashref c) {
    const hashref_list* list = cc_list(c, fs);
    if (!design[fs].components.valid(c) || !list || list->empty()) return;
    lists.clear();
    component_cc_net(c, bb, lists, v, 0);
  };
  if (currentMLGPscope == -2) {
    design[fs].components.for_each([&](hashref c, auto&) { measure(c); });
    ccBBsstate = 3;
    mlclusterscellgroupsccBBslevel = L;
    return;
  }
  std::vector<hashref> cells;
  if (currentMLGPscope >= 0) get_mlcluster_cells(uint64_t(currentMLGPscope), cells, fs);
  for (hashref c : cells) measure(c);
}
