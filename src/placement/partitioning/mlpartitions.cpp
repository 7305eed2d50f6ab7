#include "placement/partitioning/mlpartitions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/cellgroups/run_cache.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/netmetrics/pin_net_terms.h"
#include "placement/partitioning/bipartition/bipartition_tree.h"
#include "placement/partitioning/kway/unfold.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/threaded_room.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

per_flow_step<std::vector<mlpartitions_record>> mlpartitions;
per_flow_step<int> mlobjectsmlpartitioninglevel;
per_flow_step<std::vector<std::vector<int>>> mlpartitionslookuphash;
per_flow_step<uint64_t> mlpartitionslookuphashsize;
per_flow_step<uint64_t> mlpartitionslookuphashoffset;

void set_mlpartition_box(mlpartitions_record& p, int fs) {
  const uint64_t A = p.area > 0 ? uint64_t(p.area) : 0;
  if (A == 0 || coreareay[fs] == 0) return;
  const double r = coreareax[fs] / coreareay[fs];
  p.height = std::sqrt(double(A) / r);
  p.width = std::sqrt(double(A) * r);
}

namespace {

std::string mlp_name(uint64_t i) { return "MLP" + std::to_string(i); }

// The lookup entry of a name in the partitioning level's segment: its bucket (relative) and slot.
bool find_in_level(const std::string& name, uint64_t& bucket, int& slot, int fs) {
  int found = 0;
  get_mlobjectsCCs_mlobject_index_by_name(name, mlpartitionslookuphashsize[fs], mlpartitionslookuphashoffset[fs],
                                          bucket, slot, found, fs);
  return found == 1;
}

}  // namespace

void init_mlpartitionslookuphash(int level, int fs) {
  const uint64_t offset = mlobjects_level_offset(level, fs), size = mlobjects_level_size(level, fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  auto& lookup = mlpartitionslookuphash[fs];
  mlpartitionslookuphashsize[fs] = size;
  mlpartitionslookuphashoffset[fs] = offset;
  // Made again for every level a run reaches: each bucket keeps the room it had, and the
  // buckets are filled side by side, so that a level costs its entries, not an allocation each.
  lookup.resize(size + 1);
  const int64_t n = int64_t(size + 1);
#pragma omp parallel for schedule(static, 4096) num_threads(std::max(1, maxthreads)) if (n >= 16384)
  for (int64_t j = 0; j < n; ++j) {
    const uint64_t b = offset + uint64_t(j);
    lookup[size_t(j)].assign(size_t(b < g.lookup.size() ? g.lookup[b].depth() : 0), -1);
  }
}

int update_mlpartitions_from_recursive_bipartition_tree(uint64_t k, uint64_t count, int fs) {
  const int L = mlobjectsmlpartitioninglevel[fs];
  const uint64_t offset = mlobjects_level_offset(L, fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  auto& lookup = mlpartitionslookuphash[fs];
  init_mlpartitionslookuphash(L, fs);
  auto& parts = mlpartitions[fs];
  if (parts.empty()) {
    parts.resize(count);
    for (uint64_t i = 0; i < count; ++i) parts[i].name = mlp_name(i);
  }
  auto& tree = recursivebipartitiontree[fs];
  // With empty leaves dropped, the partition numbers of the others can exceed the records: the
  // non-empty leaves are numbered 0.. in partition-number order.
  std::vector<int64_t> number(k, -1);
  {
    std::vector<int64_t> byleafpartition(k, -1);
    for (uint64_t j = 0; j < k; ++j) {
      const recursivebipartitiontree_record& leaf = tree[2 * k - 2 - j];
      if (!leaf.mlobjects.empty() && leaf.mostlhspartition >= 0 && uint64_t(leaf.mostlhspartition) < k)
        byleafpartition[size_t(leaf.mostlhspartition)] = int64_t(2 * k - 2 - j);
    }
    int64_t next = 0;
    for (uint64_t p = 0; p < k; ++p)
      if (byleafpartition[p] >= 0) number[p] = next++;
  }
  // The leaves fill disjoint records and lookup entries: they are filled side by side, and what
  // each found wrong is told afterwards in leaf order, as one pass over them would tell it.
  std::vector<std::string> missing(k);
  std::vector<double> sums(k, 0.0);
  std::vector<char> filled(k, 0);
  const int64_t leaves = int64_t(k);
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, maxthreads)) if (maxthreads > 1 && k > 1)
  for (int64_t jj = 0; jj < leaves; ++jj) {
    const uint64_t j = uint64_t(jj);
    const recursivebipartitiontree_record& leaf = tree[2 * k - 2 - j];
    if (leaf.mlobjects.empty()) continue;
    const int64_t p = number[size_t(leaf.mostlhspartition)];
    if (p < 0 || uint64_t(p) >= parts.size()) continue;
    mlpartitions_record& rec = parts[size_t(p)];
    rec.types.resize(leaf.mlobjects.size());
    rec.members.resize(leaf.mlobjects.size());
    rec.area = leaf.area;
    set_mlpartition_box(rec, fs);
    double sum = 0;
    filled[j] = 1;
    for (size_t i = 0; i < leaf.mlobjects.size(); ++i) {
      const mlobjectsccs_record& r = g.records[offset + leaf.mlobjects[i]];
      rec.types[i] = r.type;
      rec.members[i] = r.id;
      std::string name = mlobject_name(r.type, r.id, fs);
      uint64_t b = 0;
      int s = 0;
      if (!find_in_level(name, b, s, fs)) {
        missing[j] = std::move(name);
        break;
      }
      lookup[b][size_t(s)] = int(p);
      sum += mlobject_area(r.type, r.id, fs);
    }
    sums[j] = sum;
  }
  for (uint64_t j = 0; j < k; ++j) {
    if (!filled[j]) continue;
    if (!missing[j].empty()) {
      print_error("ERROR: Unable to locate mlobject %s in mlobjectsCCslookuphash\n", missing[j].c_str());
      return -1;
    }
    const double area = tree[2 * k - 2 - j].area;
    if (std::fabs(sums[j] - area) >= 1e-7)
      print_error("ERROR: Unfolding process verification failed. Detected inconsistency in mlpartitions area %.20lf / "
                  "%.20lf\n",
                  sums[j], area);
  }
  return 0;
}

void clear_mlpartitions(int fs) {
  clear_unfolded_mlobjects(fs);
  if (mlpartitions[fs].empty()) return;
  std::vector<mlpartitions_record>().swap(mlpartitions[fs]);
  std::vector<std::vector<int>>().swap(mlpartitionslookuphash[fs]);
  mlpartitionslookuphashsize[fs] = 0;
  mlpartitionslookuphashoffset[fs] = 0;
  mlobjectsmlpartitioninglevel[fs] = 0;
}

std::string get_mlpartition_member_name(uint64_t p, uint64_t m, int fs) {
  const mlpartitions_record& r = mlpartitions[fs][p];
  return mlobject_name(r.types[m], r.members[m], fs);
}

double get_mlpartition_member_area(uint64_t p, uint64_t m, int fs) {
  const mlpartitions_record& r = mlpartitions[fs][p];
  switch (r.types[m]) {
    case MLOBJECT_COMPONENT:
    case MLOBJECT_MLCLUSTER: return mlobject_area(r.types[m], r.members[m], fs);
    case MLOBJECT_PORT: return plsite.width / 2;
    default: return 0;
  }
}

uint64_t get_mlpartition_index_by_hash(const std::string& name) {
  return name.size() > 3 ? std::strtoull(name.c_str() + 3, nullptr, 10) : 0;
}

void dump_mlpartitions(int fs) {
  const auto& parts = mlpartitions[fs];
  size_t W = 0;
  size_t rows = 0;
  std::vector<std::string> headers;
  for (uint64_t p = 0; p < parts.size(); ++p) {
    for (uint64_t m = 0; m < parts[p].count(); ++m) {
      const size_t n = get_mlpartition_member_name(p, m, fs).size();
      if (W < n) W = n + 1;
    }
    rows = std::max<size_t>(rows, parts[p].count());
  }
  for (const auto& p : parts) {
    headers.push_back(formatted_text("%s (%.5lf)", p.name.c_str(), p.area));
    if (W < headers.back().size()) W = headers.back().size() + 1;
  }
  print_divider_line();
  printf("Mlpartitions contents at level %d\n", mlobjectsmlpartitioninglevel[fs]);
  for (const auto& h : headers) printf(" %-*s |", int(W), h.c_str());
  printf(" \n");
  for (size_t r = 0; r < rows; ++r) {
    for (uint64_t p = 0; p < parts.size(); ++p)
      printf(" %-*s |", int(W), r < parts[p].count() ? get_mlpartition_member_name(p, r, fs).c_str() : "--------");
    printf(" \n");
  }
  print_divider_line();
}

void dump_mlpartitionslookuphash(int fs) {
  print_divider_line();
  printf("Mlpartitions lookup table at level %d\n", mlobjectsmlpartitioninglevel[fs]);
  printf("Mlobject name (Coordinates) | Partition |\n");
  const mlobjects_graph& g = mlobjectsCCs[fs];
  const uint64_t offset = mlpartitionslookuphashoffset[fs];
  const auto& lookup = mlpartitionslookuphash[fs];
  for (uint64_t b = 1; b < lookup.size(); ++b)
    for (size_t s = 0; s < lookup[b].size(); ++s) {
      if (offset + b >= g.lookup.size() || s >= g.lookup[offset + b].slots.size()) continue;
      const mlobjects_lookup_slot& sl = g.lookup[offset + b].slots[s];
      if (sl.used != 1 || sl.index < 0 || size_t(sl.index) >= g.records.size()) continue;
      if (g.records[size_t(sl.index)].type == MLOBJECT_PORT) continue;
      printf("%s (%lu,%d) | %d\n", sl.name.c_str(), (unsigned long)(offset + b), int(s), lookup[b][s]);
    }
  print_divider_line();
}

std::vector<int> mlpartition_of_level_records(int fs) {
  const uint64_t offset = mlpartitionslookuphashoffset[fs], size = mlpartitionslookuphashsize[fs];
  const int threads = std::max(1, maxthreads);
  std::vector<int> part;
  resize_on_threads(part, size, threads, -1);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  const auto& lookup = mlpartitionslookuphash[fs];
  // A record index sits in one slot at most, so the buckets are read side by side.
  const int64_t buckets = int64_t(std::min<uint64_t>(lookup.size(), g.lookup.size() > offset ? g.lookup.size() - offset : 0));
#pragma omp parallel for schedule(static, 4096) num_threads(threads) if (buckets >= 16384)
  for (int64_t bb = 1; bb < buckets; ++bb) {
    const uint64_t b = uint64_t(bb);
    for (size_t s = 0; s < lookup[b].size() && s < g.lookup[offset + b].slots.size(); ++s) {
      const mlobjects_lookup_slot& sl = g.lookup[offset + b].slots[s];
      if (sl.used != 1 || sl.index < int64_t(offset) || uint64_t(sl.index) >= offset + size) continue;
      part[uint64_t(sl.index) - offset] = lookup[b][s];
    }
  }
  return part;
}

void extract_mlpartitions_cutsize(uint64_t& hoc, uint64_t& coc, int fs) {
  hoc = coc = 0;
  if (!mlpartitions_exist(fs)) return;
  const uint64_t offset = mlpartitionslookuphashoffset[fs];
  const std::vector<int> part = mlpartition_of_level_records(fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  const size_t P = mlpartitions[fs].size();
  const bool weights = FMweightsactivated[fs] != 0;
  // Both counts are sums of integers, the same in any order, so the records are counted side
  // by side; a zero weight on a cut connection stops the count where the walk in mlpartition
  // order, then member order, meets it first, which that walk alone finds.
  const int64_t n = int64_t(part.size());
  uint64_t H = 0, C = 0;
  int zero = 0;
#pragma omp parallel num_threads(std::max(1, maxthreads)) reduction(+ : H, C) reduction(max : zero)
  {
    std::vector<char> mark(P, 0);
    std::vector<int> touched;
#pragma omp for schedule(dynamic, 2048)
    for (int64_t i = 0; i < n; ++i) {
      const int p = part[size_t(i)];
      if (p < 0 || size_t(p) >= P) continue;
      for (const mlobject_connection& c : g.records[offset + uint64_t(i)].ccs) {
        if (c.index < offset || c.index - offset >= part.size()) continue;
        const int q = part[c.index - offset];
        if (q < 0 || q == p) continue;
        if (weights && c.weight == 0) zero = 1;
        C += weights ? c.weight : 1;
        if (size_t(q) < P && !mark[size_t(q)]) {
          mark[size_t(q)] = 1;
          touched.push_back(q);
        }
      }
      H += touched.size();
      for (int q : touched) mark[size_t(q)] = 0;
      touched.clear();
    }
  }
  if (!zero) {
    hoc = H;
    coc = C;
    return;
  }
  std::vector<char> mark(P, 0);
  std::vector<int> touched;
  // Members in mlpartition order, then member order: every record of the level with its part.
  std::vector<std::vector<uint64_t>> members(P);
  for (uint64_t i = 0; i < part.size(); ++i)
    if (part[i] >= 0 && size_t(part[i]) < members.size()) members[size_t(part[i])].push_back(i);
  for (size_t p = 0; p < members.size(); ++p)
    for (uint64_t i : members[p]) {
      for (const mlobject_connection& c : g.records[offset + i].ccs) {
        if (c.index < offset || c.index - offset >= part.size()) continue;
        const int q = part[c.index - offset];
        if (q < 0 || q == int(p)) continue;
        if (weights && c.weight == 0) {
          print_error("ERROR: Invalid MlobjectsCCs connection weight\n");
          return;
        }
        coc += weights ? c.weight : 1;
        if (!mark[size_t(q)]) {
          mark[size_t(q)] = 1;
          touched.push_back(q);
        }
      }
      hoc += touched.size();
      for (int q : touched) mark[size_t(q)] = 0;
      touched.clear();
    }
}

namespace {

// The component's mlpartition, or -2 with the name it was looked up by in `missing`; prints nothing,
// so that threads may ask side by side. With the identities of the partitioning level the
// mlobject standing for the component is found without making its name.
int64_t find_component_mlpartition(hashref c, int fs, std::string& missing,
                                   const mlobjects_level_index* identity = nullptr) {
  if (!mlpartitions_exist(fs)) {
    const auto& t = componentmllookuphash[fs];
    if (!t || t->levels.empty()) return -1;
    return get_component_level_mlcluster(c, int(t->levels.size()) - 1, fs);
  }
  const int M = mlobjects_mlcluster_level(mlobjectsmlpartitioninglevel[fs]);
  if (identity) {
    int64_t r = -1;
    if (M >= 0) {
      int64_t found = -1;
      const int64_t m = get_component_mlcluster(c, M, found, fs);
      if (m >= 0) r = identity->mlcluster(uint64_t(m));
      else r = identity->component(c, fs);
    } else {
      r = identity->component(c, fs);
    }
    uint64_t b = 0;
    int s = 0;
    const auto& lookup = mlpartitionslookuphash[fs];
    if (r >= 0 && mlobjects_record_cell(mlobjectsCCs[fs], uint64_t(r), b, s) && b < lookup.size() &&
        size_t(s) < lookup[b].size())
      return lookup[b][size_t(s)];
    return find_component_mlpartition(c, fs, missing);  // names what is missing
  }
  std::string name;
  if (M >= 0) {
    int64_t found = -1;
    const int64_t m = get_component_mlcluster(c, M, found, fs);
    if (m >= 0) name = mlobject_name(MLOBJECT_MLCLUSTER, mlobject_id_record{uint64_t(m), 0, 0}, fs);
  }
  if (name.empty()) name = design[fs].components.name(c);
  uint64_t b = 0;
  int s = 0;
  if (!find_in_level(name, b, s, fs) || b >= mlpartitionslookuphash[fs].size() ||
      size_t(s) >= mlpartitionslookuphash[fs][b].size()) {
    missing = std::move(name);
    return -2;
  }
  return mlpartitionslookuphash[fs][b][size_t(s)];
}

void print_missing_mlobject(const std::string& name) {
  print_error("ERROR: Unable to located mlobject %s in mlobjectsCCslookuphash\n", name.c_str());
}

}  // namespace

int64_t get_component_mlpartition(hashref c, int fs) {
  std::string missing;
  const int64_t v = find_component_mlpartition(c, fs, missing);
  if (v == -2) print_missing_mlobject(missing);
  return v;
}

int get_topmoduleport_mlpartition(hashref port, int fs) {
  if (!mlpartitions_exist(fs)) return -1;
  const auto& name = design[fs].topmoduleports.name(port);
  uint64_t b = 0;
  int s = 0;
  if (!find_in_level(name, b, s, fs) || b >= mlpartitionslookuphash[fs].size() ||
      size_t(s) >= mlpartitionslookuphash[fs][b].size()) {
    print_error("ERROR: Unable to located mlobject %s in mlobjectsCCslookuphash\n", name.c_str());
    return -2;
  }
  return mlpartitionslookuphash[fs][b][size_t(s)];
}

namespace {

// HOC and COC over the nets driven by component outputs (not reaching a top-level output),
// each component counted in part[c] of `parts` parts.
void nets_based_cutsize(const SideTable<int>& part, int parts, uint64_t& hoc, uint64_t& coc, int fs) {
  DesignStep& d = design[fs];
  const bool reverse = topmodulecomponentshash[fs].built();
  // Only a component on some port's list can drive an output port: the others need no name
  // look-up per output pin.
  const PortListedComponents listed(fs);
  const CCComponentPTable& pins = *cccomponenthashp[fs];
  const uint64_t buckets = d.components.bucketcount() + 1;
  uint64_t H = 0, C = 0;
  // A driver's nets are counted from its own list alone: disjoint bucket ranges side by side,
  // each thread with its own flags, the counts summed.
#pragma omp parallel num_threads(std::max(1, maxthreads)) reduction(+ : H, C)
  {
    std::vector<char> flag(size_t(parts), 0);
    std::vector<int> touched;
    std::vector<uint64_t> ports;
    auto flush = [&] {
      H += touched.size();
      for (int q : touched) flag[size_t(q)] = 0;
      touched.clear();
    };
#pragma omp for schedule(dynamic, 1)
    for (int64_t b = 0; b < int64_t(buckets); b += 1024)
      d.components.for_each_in(uint64_t(b), std::min<uint64_t>(uint64_t(b) + 1024, buckets), [&](hashref c, auto&) {
        const auto& list = pins[c].cc;
        if (list.empty()) return;
        const int dp = part[c];
        const bool portlisted = reverse && listed.may_be_listed(c);
        bool skipping = false;
        const libcell_record* cell = pin_net_libcell(c, fs);
        for (const ccpin_entry& e : list) {
          // c on a net it drives itself (an output fed back to an input) is a point of that net.
          if (e.component == c && !opens_pin_net(c, e, cell)) continue;
          if (e.component == c) {
            flush();
            ports.clear();
            skipping = portlisted && get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT,
                                                                                   LIBPIN_OUTPUT, ports, fs) != 0;
            continue;
          }
          if (skipping || !d.components.valid(e.component)) continue;
          const int ep = part[e.component];
          if (ep == dp) continue;
          if (!flag[size_t(ep)]) {
            flag[size_t(ep)] = 1;
            touched.push_back(ep);
          }
          ++C;
        }
        flush();
      });
  }
  hoc += H;
  coc += C;
}

// What the net-based counts of one flow step keep while an mlpartitions_cut_scope lives.
struct run_cut_tables {
  // The nets the count walks (driven by a component output, reaching no top-level output), in
  // its order: net n's driver and, from first[n] to first[n + 1], its sinks, all by component
  // record number. Nets without a sink are left out: they add nothing.
  bool nets = false;
  std::vector<uint32_t> drivers, sinks;
  std::vector<uint64_t> first;
  // By component record number: the lookup cell of the mlobject standing for the component at
  // level `level` (of `offset` and `size`); slot -1 where the full look-up has to tell.
  bool cellsmade = false;
  int level = -1;
  uint64_t offset = 0, size = 0;
  std::vector<mlobjects_lookup_cell> cells;
  void clear() { *this = run_cut_tables(); }
};
run_cache<run_cut_tables> run_cuts;

// The nets of nets_based_cutsize's walk, each as the walk meets it.
void make_run_nets(run_cut_tables& t, int fs) {
  DesignStep& d = design[fs];
  const bool reverse = topmodulecomponentshash[fs].built();
  const PortListedComponents listed(fs);
  const CCComponentPTable& pins = *cccomponenthashp[fs];
  const uint64_t buckets = d.components.bucketcount() + 1;
  const int64_t ranges = int64_t((buckets + 1023) / 1024);
  struct piece {
    std::vector<uint32_t> drivers, counts, sinks;
  };
  std::vector<piece> pieces(static_cast<size_t>(ranges));
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, maxthreads))
  for (int64_t r = 0; r < ranges; ++r) {
    piece& out = pieces[size_t(r)];
    std::vector<uint64_t> ports;
    const uint64_t b = uint64_t(r) * 1024;
    auto open = [&](uint32_t driver) {
      out.drivers.push_back(driver);
      out.counts.push_back(0);
    };
    auto close = [&] {
      if (out.counts.back() != 0) return;
      out.drivers.pop_back();
      out.counts.pop_back();
    };
    d.components.for_each_in(b, std::min<uint64_t>(b + 1024, buckets), [&](hashref c, auto&) {
      const auto& list = pins[c].cc;
      if (list.empty()) return;
      const uint32_t driver = d.components.record_number(c);
      const bool portlisted = reverse && listed.may_be_listed(c);
      bool skipping = false;
      const libcell_record* cell = pin_net_libcell(c, fs);
      open(driver);
      for (const ccpin_entry& e : list) {
        if (e.component == c && !opens_pin_net(c, e, cell)) continue;
        if (e.component == c) {
          close();
          open(driver);
          ports.clear();
          skipping = portlisted && get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT,
                                                                                 LIBPIN_OUTPUT, ports, fs) != 0;
          continue;
        }
        if (skipping || !d.components.valid(e.component)) continue;
        out.sinks.push_back(d.components.record_number(e.component));
        ++out.counts.back();
      }
      close();
    });
  }
  t.drivers.clear();
  t.sinks.clear();
  t.first.assign(1, 0);
  for (const piece& q : pieces) {
    t.drivers.insert(t.drivers.end(), q.drivers.begin(), q.drivers.end());
    t.sinks.insert(t.sinks.end(), q.sinks.begin(), q.sinks.end());
    for (uint32_t n : q.counts) t.first.push_back(t.first.back() + n);
  }
  t.nets = true;
}

// nets_based_cutsize over the kept nets, each component counted in part[its record number].
void count_run_nets(const run_cut_tables& t, const std::vector<int>& part, int parts, uint64_t& hoc, uint64_t& coc) {
  const int64_t n = int64_t(t.drivers.size());
  uint64_t H = 0, C = 0;
#pragma omp parallel num_threads(std::max(1, maxthreads)) reduction(+ : H, C)
  {
    std::vector<char> flag(size_t(parts), 0);
    std::vector<int> touched;
#pragma omp for schedule(static, 4096)
    for (int64_t i = 0; i < n; ++i) {
      const int dp = part[t.drivers[size_t(i)]];
      for (uint64_t s = t.first[size_t(i)]; s < t.first[size_t(i) + 1]; ++s) {
        const int ep = part[t.sinks[s]];
        if (ep == dp) continue;
        if (!flag[size_t(ep)]) {
          flag[size_t(ep)] = 1;
          touched.push_back(ep);
        }
        ++C;
      }
      H += touched.size();
      for (int q : touched) flag[size_t(q)] = 0;
      touched.clear();
    }
  }
  hoc += H;
  coc += C;
}

// The mlcluster standing for a component at the highest level, -1 for none.
int64_t top_mlcluster(hashref c, int fs) {
  const auto& t = componentmllookuphash[fs];
  if (!t || t->levels.empty()) return -1;
  int64_t found = -1;
  return get_component_mlcluster(c, int(t->levels.size()) - 1, found, fs);
}

}  // namespace

namespace {

// The lookup cell standing for each component at the partitioning level, as
// find_component_mlpartition finds it through the level's identities.
void make_run_cells(run_cut_tables& t, const mlobjects_level_index& identity, int fs) {
  const DesignStep& d = design[fs];
  const int L = mlobjectsmlpartitioninglevel[fs], M = mlobjects_mlcluster_level(L);
  const std::vector<hashref> refs = d.components.refs_by_number();
  const mlobjects_graph& g = mlobjectsCCs[fs];
  t.cells.assign(refs.size(), mlobjects_lookup_cell{});
  const int64_t n = int64_t(refs.size());
#pragma omp parallel for schedule(static, 4096) num_threads(std::max(1, maxthreads))
  for (int64_t i = 0; i < n; ++i) {
    const hashref c = refs[size_t(i)];
    if (!d.components.valid(c)) continue;
    int64_t r = -1;
    if (M >= 0) {
      int64_t found = -1;
      const int64_t m = get_component_mlcluster(c, M, found, fs);
      r = m >= 0 ? identity.mlcluster(uint64_t(m)) : identity.component(c, fs);
    } else {
      r = identity.component(c, fs);
    }
    uint64_t b = 0;
    int s = 0;
    if (r >= 0 && mlobjects_record_cell(g, uint64_t(r), b, s)) t.cells[size_t(i)] = mlobjects_lookup_cell{uint32_t(b), s};
  }
  t.cellsmade = true;
  t.level = L;
  t.offset = mlpartitionslookuphashoffset[fs];
  t.size = mlpartitionslookuphashsize[fs];
}

// extract_mlpartitions_nets_based_cutsize with the kept nets and cells: the same counts.
bool kept_nets_cutsize(run_cut_tables& t, const mlobjects_level_index* identity, uint64_t& hoc, uint64_t& coc,
                       int fs) {
  DesignStep& d = design[fs];
  const int P = mlpartitionssize(fs);
  if (!t.nets) make_run_nets(t, fs);
  const bool cells = identity != nullptr;
  if (cells && !(t.cellsmade && t.level == mlobjectsmlpartitioninglevel[fs] &&
                 t.offset == mlpartitionslookuphashoffset[fs] && t.size == mlpartitionslookuphashsize[fs]))
    make_run_cells(t, *identity, fs);
  std::vector<int> part(d.components.record_numbers(), P);
  const auto& lookup = mlpartitionslookuphash[fs];
  const uint64_t buckets = d.components.bucketcount() + 1;
  const int64_t ranges = int64_t((buckets + 1023) / 1024);
  std::vector<std::string> missing(static_cast<size_t>(ranges));
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, maxthreads))
  for (int64_t r = 0; r < ranges; ++r) {
    const uint64_t b = uint64_t(r) * 1024;
    d.components.for_each_in(b, std::min<uint64_t>(b + 1024, buckets), [&](hashref c, auto&) {
      if (!missing[size_t(r)].empty()) return;
      const uint32_t i = d.components.record_number(c);
      const mlobjects_lookup_cell cell = cells && i < t.cells.size() ? t.cells[i] : mlobjects_lookup_cell{};
      const int64_t v = cell.slot >= 0 && cell.bucket < lookup.size() && size_t(cell.slot) < lookup[cell.bucket].size()
                            ? lookup[cell.bucket][size_t(cell.slot)]
                            : find_component_mlpartition(c, fs, missing[size_t(r)], identity);
      if (i < part.size()) part[i] = v < 0 || v >= P ? P : int(v);
    });
  }
  for (const std::string& name : missing)
    if (!name.empty()) {
      print_missing_mlobject(name);
      hoc = coc = 0;
      return false;
    }
  count_run_nets(t, part, P + 1, hoc, coc);
  return true;
}

}  // namespace

mlpartitions_cut_scope::mlpartitions_cut_scope(int fs) : owner_(run_cuts.open(fs)) {}

mlpartitions_cut_scope::~mlpartitions_cut_scope() { run_cuts.close(owner_); }

bool extract_mlpartitions_nets_based_cutsize(uint64_t& hoc, uint64_t& coc, int fs) {
  hoc = coc = 0;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Mlpartitions uninitialised!\n");
    return false;
  }
  if (!cccomponenthashp[fs]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  const int L = mlobjectsmlpartitioninglevel[fs];
  const bool atlevel = L >= 0 && mlpartitionslookuphashoffset[fs] == mlobjects_level_offset(L, fs) &&
                       mlpartitionslookuphashsize[fs] == mlobjects_level_size(L, fs);
  const mlobjects_level_index* identity = atlevel ? &mlobjects_level_identity(mlobjectsCCs[fs], L, fs) : nullptr;
  if (run_cuts.serves(fs)) return kept_nets_cutsize(run_cuts.modules, identity, hoc, coc, fs);
  DesignStep& d = design[fs];
  // Every component's mlpartition once; a component in none (a large object left out) holds
  // the extra slot P, so that no index falls outside the flags.
  const int P = mlpartitionssize(fs);
  SideTable<int> part(SideTableKind::Component, -1);
  part.build_like(d.components);
  // The look-ups only read the tables, so disjoint bucket ranges go side by side; the first
  // component in table order that is not found is named once, as a serial scan would.
  const int threads = std::max(1, maxthreads);
  const uint64_t buckets = d.components.bucketcount() + 1;
  const int64_t ranges = int64_t((buckets + 1023) / 1024);
  std::vector<std::string> missing(static_cast<size_t>(ranges));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (int64_t r = 0; r < ranges; ++r) {
    const uint64_t b = uint64_t(r) * 1024;
    d.components.for_each_in(b, std::min<uint64_t>(b + 1024, buckets), [&](hashref c, auto&) {
      if (!missing[size_t(r)].empty()) return;
      const int64_t v = find_component_mlpartition(c, fs, missing[size_t(r)], identity);
      part[c] = v < 0 || v >= P ? P : int(v);
    });
  }
  for (const std::string& name : missing)
    if (!name.empty()) {
      print_missing_mlobject(name);
      hoc = coc = 0;
      return false;
    }
  nets_based_cutsize(part, P + 1, hoc, coc, fs);
  return true;
}

bool extract_mlclusters_nets_based_cutsize(uint64_t& hoc, uint64_t& coc, int fs) {
  hoc = coc = 0;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Mlclusters uninitialised!\n");
    return false;
  }
  if (!cccomponenthashp[fs]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  // Unclustered components share part 0 and so never cut between themselves.
  const int64_t n = int64_t(mlclusters[fs].size());
  SideTable<int> part(SideTableKind::Component, 0);
  part.build_like(design[fs].components);
  design[fs].components.for_each([&](hashref c, auto&) {
    const int64_t v = top_mlcluster(c, fs);
    part[c] = v < 0 || v >= n ? 0 : int(v + 1);
  });
  nets_based_cutsize(part, int(n + 1), hoc, coc, fs);
  return true;
}

bool extract_toplevel_mlclusters_cutsize(uint64_t& hoc, uint64_t& coc, int fs) {
  hoc = coc = 0;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Mlclusters uninitialised!\n");
    return false;
  }
  if (!cccomponenthashp[fs] || !cccomponenthash[fs]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  DesignStep& d = design[fs];
  const int64_t n = int64_t(mlclusters[fs].size());
  SideTable<int> part(SideTableKind::Component, 0);
  part.build_like(d.components);
  d.components.for_each([&](hashref c, auto&) {
    const int64_t v = top_mlcluster(c, fs);
    part[c] = v < 0 || v >= n ? 0 : int(v + 1);  // "no mlcluster" has its own mark
  });
  std::vector<char> mark(size_t(n + 1), 0);
  std::vector<int> touched;
  const CCComponentTable& ccs = *cccomponenthash[fs];
  d.components.for_each([&](hashref a, auto&) {
    const int t = part[a];
    for (hashref b : ccs[a].cc) {
      if (!d.components.valid(b)) continue;
      const int u = part[b];
      if (u == t) continue;
      ++coc;
      if (!mark[size_t(u)]) {
        mark[size_t(u)] = 1;
        touched.push_back(u);
      }
    }
    hoc += touched.size();
    for (int q : touched) mark[size_t(q)] = 0;
    touched.clear();
  });
  return true;
}
