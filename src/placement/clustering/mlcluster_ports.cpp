#include "placement/clustering/mlcluster_ports.h"

#include <cstdio>
#include <string>
#include <unordered_map>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/parse_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "shell/messages.h"

per_flow_step<std::unique_ptr<mlgatepin_table>> multilevelgatepinhash;

int64_t mlgatepin_table::entry_of(hashref gatepin) const {
  if (!bygatepin.exists() || gatepin.none() || gatepin.bucket >= bygatepin.bucketcount() || gatepin.slot < 0 ||
      gatepin.slot >= bygatepin.depth(gatepin.bucket))
    return -1;
  return int64_t(bygatepin[gatepin]) - 1;
}

std::vector<uint32_t> mlgatepin_table::connections(uint32_t entry) const {
  const mlgatepin_entry& e = entries[entry];
  std::vector<uint32_t> out(children.begin() + e.firstchild, children.begin() + e.firstchild + e.children);
  if (e.has_parent) out.push_back(e.parententry);
  return out;
}

namespace {

// The table goes with the members it was built from.
const bool hooks_registered = [] {
  add_mlclusters_clear_hook(clear_multilevelgatepinhash);
  add_mlclusters_edit_hook(clear_multilevelgatepinhash);
  return true;
}();

const std::string& port_name(hashref module, int port, int fs) {
  static const std::string none;
  const auto& mods = design[fs].modules;
  if (!mods.valid(module)) return none;
  const auto& ports = mods[module].ports;
  return port >= 0 && size_t(port) < ports.size() ? ports[size_t(port)].name : none;
}

// One object on the way from a driver to a sink.
struct path_entry {
  int kind = MLOBJECT_COMPONENT;
  uint64_t first = 0;  // component or module bucket; cluster index
  int slot = 0;
  int pin = 0;
  hashref gatepin;     // the pin's own gatepin (kinds 0 and 3)
  bool driving = false;
  bool same(int k, uint64_t f, int s, int p) const {
    return kind == k && first == f && (kind == MLOBJECT_MLCLUSTER || (slot == s && pin == p));
  }
};

// A node of the tree of one driver's net.
struct tree_node {
  path_entry id;
  int parent = -1;
  int firstchild = -1, lastchild = -1, next = -1;
  int firstcluster = -1, nextcluster = -1;  // the cluster children, for the fold's look-ups
  int port = -1;
};

class builder {
 public:
  builder(mlgatepin_table& t, int verbose, int fs) : t_(t), verbose_(verbose), fs_(fs), d_(design[fs]) {
    // Each component's innermost cluster; the chain above it follows the parents.
    const auto& all = mlclusters[fs];
    std::vector<hashref> cells;
    for (uint64_t i = 0; i < all.size(); ++i)
      for (const mlobject& m : all[i].members) {
        if (m.type == MLOBJECT_COMPONENT) {
          holder_[m.component()] = int64_t(i);
        } else if (m.type == MLOBJECT_SDP) {
          cells.clear();
          get_cluster_cells(m.id.group, m.module(), cells, fs);
          for (hashref c : cells) holder_[c] = int64_t(i);
        }
      }
    maxdepth_ = mlclusterslevels[fs].size() + 2;
  }

  void run();

 private:
  void chain_up(hashref component, std::vector<uint64_t>& out) const;
  void fold(const std::vector<path_entry>& path);
  void print(const std::vector<path_entry>& path) const;
  void insert_tree();
  void add_path(const path_entry& driver, const path_entry& sink, const std::vector<uint64_t>& up,
                const std::vector<uint64_t>& down);

  mlgatepin_table& t_;
  int verbose_;
  int fs_;
  DesignStep& d_;
  std::unordered_map<hashref, int64_t, hashref_hash> holder_;
  size_t maxdepth_ = 2;
  std::vector<tree_node> nodes_;
  std::vector<path_entry> path_;
};

void builder::chain_up(hashref component, std::vector<uint64_t>& out) const {
  out.clear();
  auto it = holder_.find(component);
  if (it == holder_.end()) return;
  const auto& all = mlclusters[fs_];
  for (int64_t c = it->second; c >= 0 && uint64_t(c) < all.size() && out.size() < maxdepth_; c = all[uint64_t(c)].parent)
    out.push_back(uint64_t(c));
}

// Folds one path into the tree: the part the driver and the sink share cancels out, so the sink
// side hangs below the highest object of the driver side that does not hold the sink.
void builder::fold(const std::vector<path_entry>& path) {
  if (nodes_.empty()) {
    nodes_.emplace_back();
    nodes_.back().id = path[0];
  }
  int cur = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const path_entry& e = path[i];
    tree_node& c = nodes_[size_t(cur)];
    if (c.parent >= 0 && c.id.same(e.kind, e.first, e.slot, e.pin)) {
      cur = c.parent;
      continue;
    }
    if (e.kind == MLOBJECT_MLCLUSTER) {
      int found = -1;
      for (int k = c.firstcluster; k >= 0; k = nodes_[size_t(k)].nextcluster)
        if (nodes_[size_t(k)].id.first == e.first) {
          found = k;
          break;
        }
      if (found >= 0) {
        cur = found;
        continue;
      }
    }
    tree_node n;
    n.id = e;
    n.parent = cur;
    if (e.kind == MLOBJECT_MLCLUSTER) n.port = int(create_mlcluster_port(e.first, e.driving, fs_));
    const int at = int(nodes_.size());
    nodes_.push_back(n);
    tree_node& p = nodes_[size_t(cur)];
    if (p.lastchild >= 0)
      nodes_[size_t(p.lastchild)].next = at;
    else
      p.firstchild = at;
    p.lastchild = at;
    if (e.kind == MLOBJECT_MLCLUSTER) {
      nodes_[size_t(at)].nextcluster = p.firstcluster;
      p.firstcluster = at;
    }
    cur = at;
  }
}

void builder::print(const std::vector<path_entry>& path) const {
  for (const path_entry& e : path) {
    if (e.kind == MLOBJECT_MLCLUSTER)
      printf("%s | ", mlclusters[fs_][e.first].name.c_str());
    else if (e.kind == MLOBJECT_COMPONENT)
      printf("%s | ", d_.components.name(hashref{e.first, e.slot}).c_str());
    else if (e.kind == MLGATEPIN_CONSTANT)
      printf("1'b%d | ", int(e.first));
    else
      printf("%s | ", port_name(hashref{e.first, e.slot}, e.pin, fs_).c_str());
  }
  printf("\n");
}

void builder::add_path(const path_entry& driver, const path_entry& sink, const std::vector<uint64_t>& up,
                       const std::vector<uint64_t>& down) {
  path_.clear();
  path_.push_back(driver);
  path_entry m;
  m.kind = MLOBJECT_MLCLUSTER;
  m.driving = true;
  for (uint64_t c : up) {
    m.first = c;
    path_.push_back(m);
  }
  m.driving = false;
  for (size_t i = down.size(); i-- > 0;) {
    m.first = down[i];
    path_.push_back(m);
  }
  path_.push_back(sink);
  fold(path_);
  if (verbose_ == 1) print(path_);
}

// The tree's nodes become entries in creation order (a parent before its children); each
// lists its children, then its parent.
void builder::insert_tree() {
  const uint32_t base = uint32_t(t_.entries.size());
  auto& all = mlclusters[fs_];
  for (const tree_node& n : nodes_) {
    mlgatepin_entry e;
    e.kind = n.id.kind;
    e.owner = n.id.first;
    e.slot = n.id.kind == MLOBJECT_MLCLUSTER ? n.port : n.id.slot;
    e.pin = n.id.kind == MLOBJECT_MLCLUSTER ? 0 : n.id.pin;
    e.firstchild = uint32_t(t_.children.size());
    for (int k = n.firstchild; k >= 0; k = nodes_[size_t(k)].next) t_.children.push_back(base + uint32_t(k));
    e.children = uint32_t(t_.children.size() - e.firstchild);
    if (n.parent >= 0) {
      e.parententry = base + uint32_t(n.parent);
      e.has_parent = true;
    }
    const uint32_t index = uint32_t(t_.entries.size());
    if (e.kind == MLOBJECT_MLCLUSTER) {
      all[e.owner].ports[size_t(e.slot)].entry = index + 1;
    } else {
      t_.bygatepin[n.id.gatepin] = index + 1;
      if (e.kind == MLOBJECT_COMPONENT) {
        ComponentRec& c = d_.components[hashref{e.owner, e.slot}];
        const libcell_record* cell = c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot);
        if (c.mlpingatepins.empty()) c.mlpingatepins.assign(cell ? cell->pins.size() : size_t(e.pin + 1), hashref{});
        if (size_t(e.pin) < c.mlpingatepins.size()) c.mlpingatepins[size_t(e.pin)] = n.id.gatepin;
      }
    }
    t_.entries.push_back(std::move(e));
  }
  nodes_.clear();
}

void builder::run() {
  std::vector<path_entry> ports, comps;
  std::vector<uint64_t> up, down;
  const hashref top = d_.topmodule;
  const std::string topname = d_.modules.valid(top) ? d_.modules.name(top) : std::string();
  // Successor lists cached while scan pins were named leave those pins out: walked afresh here
  // (and dropped after) so that every sink pin of the netlist gets its connection.
  const bool scanpins = !scanpinnames.empty();
  std::vector<std::string> keptscan;
  if (scanpins) keptscan.swap(scanpinnames);
  d_.gatepins.for_each([&](hashref g, auto& sl) {
    const int kind = sl.rec.kind;
    path_entry drv;
    drv.gatepin = g;
    drv.driving = true;
    if (kind == 3 || kind == 12) {
      drv.first = sl.rec.owner.bucket;
      drv.slot = sl.rec.owner.slot;
      drv.pin = sl.rec.pinindex;
      drv.kind = kind == 3 ? MLOBJECT_COMPONENT : MLOBJECT_PORT;
      if (kind == 12 && sl.rec.owner != top) return;
    } else if (sl.name.size() == topname.size() + 5 && sl.name.compare(0, topname.size(), topname) == 0 &&
               (sl.name.compare(topname.size(), 5, "/1'b0") == 0 || sl.name.compare(topname.size(), 5, "/1'b1") == 0)) {
      drv.kind = MLGATEPIN_CONSTANT;
      drv.first = uint64_t(sl.name.back() - '0');
      drv.slot = drv.pin = 0;
    } else {
      return;
    }
    if (scanpins) clear_gatepin_flatconns(g.bucket, g.slot, fs_);
    const gatepinflatconns_record* l = nullptr;
    get_gatepin_successors(g.bucket, g.slot, l, fs_);
    ports.clear();
    comps.clear();
    if (l) {
      for (size_t i = 0; i < l->gatepins.size(); ++i) {
        path_entry s;
        s.gatepin = flatconns_gatepin(*l, i, fs_);
        if (l->libpins[i] == -1) {
          const hashref pg = l->gatepins[i];
          if (!d_.gatepins.valid(pg)) continue;
          const GatepinRec& pr = d_.gatepins[pg];
          if (pr.owner != top) continue;
          s.kind = MLOBJECT_PORT;
          s.first = pr.owner.bucket;
          s.slot = pr.owner.slot;
          s.pin = pr.pinindex;
          s.gatepin = pg;
          ports.push_back(s);
        } else {
          if (s.gatepin.none()) continue;
          s.kind = MLOBJECT_COMPONENT;
          s.first = l->gatepins[i].bucket;
          s.slot = l->gatepins[i].slot;
          s.pin = l->libpins[i];
          comps.push_back(s);
        }
      }
    }
    if (scanpins) clear_gatepin_flatconns(g.bucket, g.slot, fs_);
    if (drv.kind == MLOBJECT_COMPONENT)
      chain_up(hashref{drv.first, drv.slot}, up);
    else
      up.clear();
    down.clear();
    for (const path_entry& s : ports) add_path(drv, s, up, down);
    for (const path_entry& s : comps) {
      chain_up(hashref{s.first, s.slot}, down);
      add_path(drv, s, up, down);
    }
    if (verbose_ == 1 && (!ports.empty() || !comps.empty())) printf("\n");
    // A driver without sinks is still a net of its own: a one-node tree.
    if (nodes_.empty()) {
      nodes_.emplace_back();
      nodes_.back().id = drv;
    }
    insert_tree();
  });
  if (scanpins) keptscan.swap(scanpinnames);
}

}  // namespace

std::string mlgatepin_name(const mlgatepin_table& t, uint32_t entry, int fs) {
  const mlgatepin_entry& e = t.entries[entry];
  if (e.kind == MLOBJECT_MLCLUSTER) {
    const auto& all = mlclusters[fs];
    if (e.owner >= all.size() || size_t(e.slot) >= all[e.owner].ports.size()) return std::string();
    return all[e.owner].name + "/" + all[e.owner].ports[size_t(e.slot)].name;
  }
  const DesignStep& d = design[fs];
  if (e.kind == MLGATEPIN_CONSTANT)
    return d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) + "/1'b" + std::to_string(e.owner) : "";
  if (e.kind == MLOBJECT_COMPONENT) {
    const hashref c{e.owner, e.slot};
    if (!d.components.valid(c)) return std::string();
    const hashref g = d.components[c].pingatepin(e.pin);
    return d.gatepins.valid(g) ? d.gatepins.name(g) : std::string();
  }
  const hashref m{e.owner, e.slot};
  if (!d.modules.valid(m)) return std::string();
  const auto& ports = d.modules[m].ports;
  if (e.pin < 0 || size_t(e.pin) >= ports.size() || !d.gatepins.valid(ports[size_t(e.pin)].gatepin))
    return std::string();
  return d.gatepins.name(ports[size_t(e.pin)].gatepin);
}

uint64_t create_mlcluster_port(uint64_t index, bool output, int fs) {
  auto& ports = mlclusters[fs][index].ports;
  mlclusters_port_record p;
  p.name = "PIN_" + std::to_string(ports.size());
  p.direction = output ? 2 : 1;
  ports.push_back(std::move(p));
  return ports.size() - 1;
}

void create_multilevelgatepinhash(int verbose, int fs) {
  if (multilevelgatepinhash[fs]) return;
  auto t = std::make_unique<mlgatepin_table>();
  t->bygatepin.build_like(design[fs].gatepins, fs);
  t->topmodule = design[fs].topmodule;
  // Ports of an earlier build that an edit did not drop (a table that was never built has none).
  for (auto& r : mlclusters[fs]) r.ports.clear();
  builder b(*t, verbose, fs);
  b.run();
  t->entries.shrink_to_fit();
  t->children.shrink_to_fit();
  multilevelgatepinhash[fs] = std::move(t);
}

void clear_multilevelgatepinhash(int fs) {
  auto& t = multilevelgatepinhash[fs];
  if (!t) return;
  DesignStep& d = design[fs];
  for (const mlgatepin_entry& e : t->entries)
    if (e.kind == MLOBJECT_COMPONENT && d.components.valid(hashref{e.owner, e.slot}))
      d.components[hashref{e.owner, e.slot}].mlpingatepins.release();
  for (auto& r : mlclusters[fs]) std::vector<mlclusters_port_record>().swap(r.ports);
  t.reset();
}

void dump_multilevelgatepinhash(int fs) {
  print_divider_line();
  printf("Dumping Multi-Level Gate Pins:\n");
  const auto& t = multilevelgatepinhash[fs];
  if (!t) return;
  const DesignStep& d = design[fs];
  for (uint32_t i = 0; i < t->entries.size(); ++i) {
    const mlgatepin_entry& e = t->entries[i];
    print_divider_line();
    printf("ML Gate Pin: %s\n", mlgatepin_name(*t, i, fs).c_str());
    if (e.kind == MLOBJECT_MLCLUSTER) {
      const auto& r = mlclusters[fs][e.owner];
      printf("Corresponds to MLcluster %s, Pin %s.\n", r.name.c_str(), r.ports[size_t(e.slot)].name.c_str());
    } else if (e.kind == MLOBJECT_COMPONENT) {
      const hashref c{e.owner, e.slot};
      const ComponentRec& cr = d.components[c];
      const libcell_record* cell = cr.libcell.none() ? nullptr : get_libcell(cr.libcell.bucket, cr.libcell.slot);
      printf("Corresponds to Component %s, Pin %s.\n", d.components.name(c).c_str(),
             cell && size_t(e.pin) < cell->pins.size() ? cell->pins[size_t(e.pin)].name.c_str() : "");
    } else if (e.kind == MLOBJECT_PORT) {
      printf("Corresponds to Topmodule moduleport %s.\n", port_name(hashref{e.owner, e.slot}, e.pin, fs).c_str());
    }
    printf("Connections: (%lu)\n", (unsigned long)e.connections());
    if (e.connections() == 0) {
      printf("NONE.\n");
      continue;
    }
    printf("%s -> ", mlgatepin_name(*t, i, fs).c_str());
    for (uint32_t c : t->connections(i)) printf("%s | ", mlgatepin_name(*t, c, fs).c_str());
    printf("\n");
  }
}
