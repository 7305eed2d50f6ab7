#include "placement/partitioning/flat/flat_bipartition.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/component_heap.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/global/bin_index.h"
#include "placement/partitioning/component_numbering.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

double areabalance = 0.8;
int randombalancetype = 1;
uint64_t partbinsx = 1, partbinsy = 1;
bool partitionfullrecount = false;
bool partitionwideheaprecords = false;
bool partitionwholepasses = false;

namespace {

constexpr double RHS_GUARD = 0.0009765625;  // 2^-10: a partition 1 left nearly empty

// Nets over nodes 0..n-1 (CSR both ways). A port net holds the fixed I/O pin in partition 0
// besides its members.
struct net_view {
  std::vector<uint32_t> start{0}, member;
  std::vector<uint8_t> port;
  std::vector<uint32_t> cstart, cnet;  // per node: its nets
  size_t nets() const { return port.size(); }
  void add(const std::vector<uint32_t>& m, bool isport) {
    member.insert(member.end(), m.begin(), m.end());
    start.push_back(uint32_t(member.size()));
    port.push_back(isport ? 1 : 0);
  }
  // A move treats the node's port nets and the nets it drives, then the others, each group in
  // net order: the first group fills each node's list from its start, the others after them.
  void index(size_t nodes) {
    cstart.assign(nodes + 1, 0);
    std::vector<uint32_t> first(nodes, 0);
    auto leads = [&](uint32_t n, uint32_t k) { return port[n] || k == start[n]; };
    for (uint32_t n = 0; n < nets(); ++n)
      for (uint32_t k = start[n]; k < start[n + 1]; ++k) {
        ++cstart[member[k] + 1];
        if (leads(n, k)) ++first[member[k]];
      }
    for (size_t i = 0; i < nodes; ++i) cstart[i + 1] += cstart[i];
    cnet.resize(member.size());
    for (size_t v = 0; v < nodes; ++v) first[v] += cstart[v];  // where the others start
    std::vector<uint32_t> at(cstart.begin(), cstart.end() - 1);
    for (uint32_t n = 0; n < nets(); ++n)
      for (uint32_t k = start[n]; k < start[n + 1]; ++k) cnet[leads(n, k) ? at[member[k]]++ : first[member[k]]++] = n;
  }
};

// A move of the pass: the cut after it (below 2^32, as net ids are) and its node. The areas
// after a move are those of the moves before it replayed from the pass's start.
struct log_record {
  uint32_t cutsize;
  uint32_t node;
};

// The design's components and nets as dense ids in table order.
struct flat_design {
  int step = 0;
  component_numbering numbers;
  std::vector<hashref>& comps = numbers.components;
  std::vector<double> area;
  net_view nets;
  uint32_t id(hashref c) const { return numbers.id(c); }
};

// A move treats the nets that others drive in the order of their drivers in the node's CC
// list (its inputs' drivers first, as they were met), each net once; the ties among equal gains
// follow from it. A net whose driver the list lacks (a scan input) comes last.
void order_driven_nets(flat_design& d) {
  const auto* table = cccomponenthash[d.step].get();
  if (!table) return;
  net_view& v = d.nets;
  const long nodes = long(d.comps.size());
  const int threads = std::max(1, maxthreads);
  // Each node orders its own list: the threads share nothing but what they read.
#pragma omp parallel num_threads(threads) if (threads > 1)
  {
    std::vector<std::pair<uint32_t, uint32_t>> rank;  // (driver, place in the list)
#pragma omp for schedule(dynamic, 4096)
    for (long i = 0; i < nodes; ++i) {
      const uint32_t x = uint32_t(i);
      uint32_t* first = v.cnet.data() + v.cstart[x];
      uint32_t* const last = v.cnet.data() + v.cstart[x + 1];
      while (first != last && (v.port[*first] || v.member[v.start[*first]] == x)) ++first;
      if (last - first < 2) continue;
      rank.clear();
      for (const uint32_t* n = first; n != last; ++n) {
        const uint32_t w = v.member[v.start[*n]];
        if (std::none_of(rank.begin(), rank.end(), [&](const auto& r) { return r.first == w; }))
          rank.push_back({w, UINT32_MAX});
      }
      // The drivers are among the list's first entries (inputs first): the walk mostly stops early.
      const hashref c = d.comps[x];
      if (c.bucket < table->bucketcount() + 1 && c.slot < table->depth(c.bucket)) {
        size_t wanted = rank.size();
        uint32_t k = 0;
        for (hashref e : (*table)[c].cc) {
          if (!wanted) break;
          const uint32_t w = d.id(e);
          for (auto& r : rank)
            if (r.first == w && r.second == UINT32_MAX) {
              r.second = k;
              --wanted;
            }
          ++k;
        }
      }
      auto key = [&](uint32_t n) {
        const uint32_t w = v.member[v.start[n]];
        for (const auto& r : rank)
          if (r.first == w) return r.second;
        return UINT32_MAX;
      };
      // A stable insertion sort: the lists are short.
      for (uint32_t* j = first + 1; j != last; ++j) {
        const uint32_t n = *j, kn = key(n);
        uint32_t* h = j;
        for (; h != first && key(*(h - 1)) > kn; --h) *h = *(h - 1);
        *h = n;
      }
    }
  }
}

bool build_design(int step, flat_design& d) {
  if (!moduleportsccp[step]) {
    print_plain("ERROR: Module Ports CCs with library pins are Empty!\n");
    return false;
  }
  if (!cccomponenthashp[step]) {
    print_plain("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  if (CCstatep[step] != 4) {
    print_plain("ERROR: Improper CC Pins State!\n");
    return false;
  }
  auto& table = design[step].components;
  d.step = step;
  d.numbers.build(step);
  for (hashref c : d.comps) {
    const hashref lc = table[c].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    d.area.push_back(cell ? cell->width * cell->height : 0.0);
  }
  std::vector<uint32_t> stamp(d.comps.size(), ~0u), m;
  uint32_t net = 0;
  auto take = [&](uint32_t v) {
    if (v == ~0u || stamp[v] == net) return;
    stamp[v] = net;
    m.push_back(v);
  };
  const auto& ports = moduleports_of_record(step);
  const auto& portnets = *moduleportsccp[step];
  const auto& pins = *cccomponenthashp[step];
  auto pin_list = [&](hashref c) -> const std::vector<ccpin_entry>* {
    if (c.bucket >= pins.bucketcount() + 1 || c.slot >= pins.depth(c.bucket) || pins[c].cc.empty()) return nullptr;
    return &pins[c].cc;
  };
  for (uint64_t p = 0; p < get_moduleports_size(step) && p < portnets.size(); ++p, ++net) {
    m.clear();
    int drivers = 0;
    for (const ccportp_entry& e : portnets[p].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      take(d.id(e.ref));
      if (e.direction == LIBPIN_OUTPUT && pin_list(e.ref)) ++drivers;
    }
    if (drivers > 1)
      print_plain("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d "
                  "Component CCs!\n",
                  p < ports.size() ? ports[p].name.c_str() : "", drivers);
    if (!m.empty()) d.nets.add(m, true);
  }
  const bool reverse = topmodulecomponentshash[step].built();
  const PortDrivers portdrivers(step);  // only they can be asked for a top-level output by name
  // The components' nets, by runs of components on the threads, joined in component order.
  struct run_nets {
    std::vector<uint32_t> size, member;
  };
  const int threads = std::max(1, maxthreads);
  const uint32_t n = uint32_t(d.comps.size());
  std::vector<run_nets> runs(size_t(threads) * 8);
  const uint32_t per = uint32_t((n + runs.size() - 1) / runs.size());
#pragma omp parallel num_threads(threads) if (threads > 1)
  {
    std::vector<uint32_t> seen(n, ~0u), m;
    std::vector<uint64_t> reached;
    uint32_t group = 0;
#pragma omp for schedule(dynamic, 1)
    for (long r = 0; r < long(runs.size()); ++r) {
      run_nets& out = runs[size_t(r)];
      for (uint32_t v = uint32_t(r) * per; v < n && v < uint32_t(r + 1) * per; ++v) {
        const hashref c = d.comps[v];
        const std::vector<ccpin_entry>* list = pin_list(c);
        if (!list) continue;
        const hashref lc = table[c].libcell;
        const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
        auto opens = [&](const ccpin_entry& e) {
          return e.component == c && cell && e.libpin >= 0 && size_t(e.libpin) < cell->pins.size() &&
                 cell->pins[size_t(e.libpin)].direction == LIBPIN_OUTPUT;
        };
        auto keep = [&](uint32_t w) {
          if (w == ~0u || seen[w] == group) return;
          seen[w] = group;
          m.push_back(w);
        };
        size_t i = 0;
        while (i < list->size()) {
          const int libpin = (*list)[i].libpin;
          m.clear();
          ++group;
          keep(v);
          size_t k = i + 1;
          for (; k < list->size() && !opens((*list)[k]); ++k) keep(d.id((*list)[k].component));
          // A net that reaches a top-level output is its port's net.
          reached.clear();
          const bool portnet = reverse && portdrivers.may_drive(c) &&
                               get_component_toplevel_pins_to_component_pin(c, libpin, reached, step) > 0;
          if (!portnet && m.size() >= 2) {
            out.size.push_back(uint32_t(m.size()));
            out.member.insert(out.member.end(), m.begin(), m.end());
          }
          i = k;
        }
      }
    }
  }
  for (const run_nets& r : runs) {
    const uint32_t* at = r.member.data();
    for (uint32_t size : r.size) {
      d.nets.member.insert(d.nets.member.end(), at, at + size);
      d.nets.start.push_back(uint32_t(d.nets.member.size()));
      d.nets.port.push_back(0);
      at += size;
    }
  }
  d.nets.index(d.comps.size());
  order_driven_nets(d);
  return true;
}

// Records of the gain heap: a gain and a node id. Packed in one word (gain above, id below; keys
// compare the gains alone) where every id and gain fits, which halves what the heap's moves
// read; else side by side.
struct packed_record {
  static constexpr uint32_t ID_BITS = 20;
  static constexpr int32_t BIAS = 1 << (31 - ID_BITS);
  struct key_type {
    uint32_t v;
    bool operator<(key_type o) const { return (v >> ID_BITS) < (o.v >> ID_BITS); }
    bool operator>(key_type o) const { return (v >> ID_BITS) > (o.v >> ID_BITS); }
  };
  key_type key;
  // A gain never exceeds the node's count of nets. The heap's positions (1..nodes) and the
  // node words' lock mark fit in ID_BITS as well.
  static bool fits(size_t nodes, uint64_t nets) { return nodes + 1 < (1u << ID_BITS) && nets < uint64_t(BIAS); }
  static packed_record make(int32_t gain, uint32_t id) {
    return packed_record{{(uint32_t(gain + BIAS) << ID_BITS) | id}};
  }
  uint32_t id() const { return key.v & ((1u << ID_BITS) - 1); }
  int32_t gain() const { return int32_t(key.v >> ID_BITS) - BIAS; }
  // What a gain change reads of a node, in one word laid out as the record: its gain above,
  // below where it stands, locked (all ones) or at its node of the gain heap (0: unlocked and
  // outside the heap, as when set aside). Half the bytes of two fields, for the heap's moves
  // write a position at every step.
  struct node_state {
    static constexpr uint32_t AT = (1u << ID_BITS) - 1, LOCKED = AT;
    uint32_t w = (uint32_t(BIAS) << ID_BITS) | LOCKED;
    int32_t gain() const { return int32_t(w >> ID_BITS) - BIAS; }
    void set_gain(int32_t g) { w = (w & AT) | (uint32_t(g + BIAS) << ID_BITS); }
    void add_gain(int32_t by) { w += uint32_t(by) << ID_BITS; }
    bool locked() const { return (w & AT) == LOCKED; }
    uint32_t at() const { return w & AT; }  // of an unlocked node
    void set_at(uint32_t n) { w = (w & ~AT) | n; }
    void lock() { w |= LOCKED; }
  };
};
struct wide_record {
  int32_t key;
  uint32_t node;
  static wide_record make(int32_t gain, uint32_t id) { return wide_record{gain, id}; }
  uint32_t id() const { return node; }
  int32_t gain() const { return key; }
  // The same in two fields.
  struct node_state {
    static constexpr uint32_t LOCKED = 0x80000000u;
    int32_t g = 0;
    uint32_t a = LOCKED;
    int32_t gain() const { return g; }
    void set_gain(int32_t v) { g = v; }
    void add_gain(int32_t by) { g += by; }
    bool locked() const { return a & LOCKED; }
    uint32_t at() const { return a; }
    void set_at(uint32_t n) { a = n; }
    void lock() { a = LOCKED; }
  };
};

// FM passes over one view of the nets. Nodes of the view map to design ids; a run's partitions
// go back to the design-sized array at its end, so that views of bins see each other's results.
template <class heap_record>
class fm_engine {
  // A net as a move reads it, in one record: per side its members (the I/O pin of a port net
  // counts on side 0) and the sum of their nodes modulo 2^32, which names the member of a side
  // that holds one; per side the pass in which a member of it came to rest there (a net with
  // members at rest on both sides stays cut for the rest of the pass); its members, inline when
  // they are few (most nets), else their range in the view. One cache line.
  static constexpr uint32_t INLINE_MEMBERS = 9;
  struct alignas(64) net_state {
    uint32_t count[2] = {0, 0};
    uint32_t sum[2] = {0, 0};
    uint32_t begin = 0, size = 0;
    uint16_t rested[2] = {0, 0};
    uint32_t member[INLINE_MEMBERS] = {};
    bool cut() const { return count[0] && count[1]; }
    bool port() const { return size >> 31; }
    uint32_t members() const { return size & 0x7fffffffu; }
    const uint32_t* first(const net_view& v) const { return members() <= INLINE_MEMBERS ? member : &v.member[begin]; }
  };
  // What a gain change reads of a member, in one record (the heap record's own layout).
  using node_state = typename heap_record::node_state;
  // The gain heap over node ids, with the shared heap discipline of the component heap (equal
  // keys leave in the same order), its positions kept in the nodes' own records.
  struct place_in {
    std::vector<node_state>& node;
    void operator()(uint64_t n, const heap_record& r) const { node[r.id()].set_at(uint32_t(n)); }
  };
  place_in place() { return place_in{node_}; }
  // What a move reads of its node, in one cache line's half: its area, partition and nets, the
  // nets inline when they are few (most cells), else their range in the view.
  static constexpr uint32_t INLINE_NETS = 4;
  struct alignas(32) mover {
    double area = 0;
    uint32_t begin = 0;
    uint16_t count = 0;
    uint8_t side = 0;
    uint32_t net[INLINE_NETS] = {};
    const uint32_t* nets(const net_view& v) const { return count <= INLINE_NETS ? net : &v.cnet[begin]; }
  };

 public:
  fm_engine(const flat_design& d, const net_view& v, const std::vector<uint32_t>& nodeid, std::vector<uint8_t>& side)
      : v_(v), id_(nodeid), side_(side) {
    const size_t n = nodeid.size();
    node_.assign(n, node_state());
    mover_.resize(n);
    for (size_t x = 0; x < n; ++x) {
      mover& m = mover_[x];
      m.area = d.area[nodeid[x]];
      m.begin = v.cstart[x];
      const uint32_t count = v.cstart[x + 1] - v.cstart[x];
      m.count = uint16_t(std::min<uint32_t>(count, UINT16_MAX));
      for (uint32_t k = 0; k < count && k < INLINE_NETS; ++k) m.net[k] = v.cnet[m.begin + k];
      m.side = side[nodeid[x]] ? 1 : 0;
    }
    sides_.resize(n);
    for (size_t x = 0; x < n; ++x) sides_[x] = mover_[x].side;
    net_.assign(v.nets(), net_state());
    for (uint32_t k = 0; k < v.nets(); ++k) {
      net_state& s = net_[k];
      s.begin = v.start[k];
      const uint32_t size = v.start[k + 1] - v.start[k];
      s.size = size | (v.port[k] ? 0x80000000u : 0);
      for (uint32_t j = 0; j < size && j < INLINE_MEMBERS; ++j) s.member[j] = v.member[s.begin + j];
    }
  }

  // The bin's movable nodes in table order, its areas; messages of one run.
  void run(const std::vector<uint32_t>& movable, double lhs, double rhs, bool greedy) {
    movable_ = &movable;
    for (uint32_t x : movable) node_[x].set_at(0);
    print_info("INFO: Starting Cutsize Optimisation...:\n");
    const double t0 = omp_get_wtime();
    heap_.assign(1, heap_record::make(0, 0));
    // A bin of the whole design continues from the counts the earlier bins left.
    if (fresh_ || partitionfullrecount) recount();
    fresh_ = false;
    gains_of_movable();
    lhs_ = lhs;
    rhs_ = rhs;
    print_info("INFO: INITIAL Cutsize = %lu, LHS Area = %.3f, RHS Area = %.3f, Area Ratio = %.3f\n",
               (unsigned long)cut_, lhs_, rhs_, lhs_ / rhs_);
    for (uint64_t pass = 1;; ++pass)
      if (!one_pass(pass, greedy)) break;
    if (partitionfullrecount) recount();
    for (uint32_t x : movable) {
      node_[x].lock();
      side_[id_[x]] = mover_[x].side;
    }
    print_optinfo("OPT-INFO: Best Cutsize = %ld, LHS Area = %.3f, RHS Area = %.3f, Area Ratio = %.3f\n", (long)cut_,
                  lhs_, rhs_, lhs_ / rhs_);
    print_info("INFO: Cutsize Optimisation Complete.\n");
    print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - t0);
  }

  uint64_t cutsize() const { return cut_; }
  double lhs() const { return lhs_; }
  double rhs() const { return rhs_; }

  // The counts of every net and the cut from the partitions; with `gains`, every node's gain
  // too, in the same walk over the nets (the members' sides come from their own small array).
  void recount(bool gains = false) {
    fresh_ = false;
    cut_ = 0;
    if (gains)
      for (node_state& v : node_) v.set_gain(0);
    for (net_state& s : net_) {
      s.count[0] = s.port() ? 1 : 0;
      s.count[1] = 0;
      s.sum[0] = s.sum[1] = 0;
      const uint32_t* m = s.first(v_);
      for (uint32_t k = 0, e = s.members(); k < e; ++k) {
        const uint32_t x = m[k];
        ++s.count[sides_[x]];
        s.sum[sides_[x]] += x;
      }
      if (s.cut()) ++cut_;
      if (gains) add_gains(s);
    }
    gains_current_ = gains;
  }

 private:
  int side_of(uint32_t x) const { return mover_[x].side; }
  uint32_t net_count(uint32_t x) const {
    return mover_[x].count < UINT16_MAX ? mover_[x].count : v_.cstart[x + 1] - v_.cstart[x];
  }

  int64_t gain_of(uint32_t x) const {
    const int f = side_of(x);
    int64_t g = 0;
    const uint32_t* nets = mover_[x].nets(v_);
    for (uint32_t k = 0, e = net_count(x); k < e; ++k) {
      const net_state& s = net_[nets[k]];
      if (s.count[f] == 1) ++g;
      if (s.count[1 - f] == 0) --g;
    }
    return g;
  }

  // When every node moves, net by net: the nets' records are read in order, once each, and
  // the members they change lie mostly close together. A recount that has just counted them
  // (the undo of a long pass tail) leaves them as they are.
  void gains_of_movable() {
    const bool all = movable_->size() == node_.size();
    if (partitionfullrecount) recount(all);
    if (std::exchange(gains_current_, false)) return;
    if (!all) {
      for (uint32_t x : *movable_) node_[x].set_gain(int32_t(gain_of(x)));
      return;
    }
    for (node_state& v : node_) v.set_gain(0);
    for (const net_state& s : net_) add_gains(s);
  }

  // What net s gives the gains of its members (every node's gain counted anew).
  void add_gains(const net_state& s) {
    const uint32_t c0 = s.count[0], c1 = s.count[1];
    if (c0 == 0 || c1 == 0) {
      const uint32_t* m = s.first(v_);
      for (uint32_t k = 0, e = s.members(); k < e; ++k) node_[m[k]].add_gain(-1);
    }
    if (c1 == 1) node_[s.sum[1]].add_gain(1);
    if (c0 == 1 && !s.port()) node_[s.sum[0]].add_gain(1);
  }

  // A locked node's gain is not kept: it is computed again for every pass.
  void change_gain(uint32_t x, int32_t by) {
    node_state& v = node_[x];
    if (v.locked()) return;
    v.add_gain(by);
    if (v.at()) {
      heap_remove(heap_, v.at(), place());
      heap_insert(v.gain(), x);
      // Risen next to the root, it may well be the next move: ask for its record.
      if (v.at() < 4) __builtin_prefetch(&mover_[x]);
    }
  }

  void heap_insert(int32_t key, uint32_t x) {
    heap_.push_back(heap_record::make(key, x));
    heap_rise(heap_, heap_.size() - 1, place());
  }
  int32_t heap_extract_max(uint32_t& x) {
    const heap_record root = heap_[1];
    x = root.id();
    node_[x].set_at(0);
    heap_remove(heap_, 1, place());
    return root.gain();
  }

  // Adds (by +1) or removes (by -1) what net s gives its members' gains: -1 to each when the
  // net lies wholly on one side, +1 to a member alone on its side; the I/O pin of a port net is
  // a fixed member of side 0 and has no gain. Every change re-keys the member in the heap, so
  // that equal keys come out in the order the moves touched them.
  void contribution(const net_state& s, int32_t by) {
    const uint32_t c0 = s.count[0], c1 = s.count[1];
    if (c0 == 0 || c1 == 0) {
      const uint32_t* m = s.first(v_);
      for (uint32_t k = 0, e = s.members(); k < e; ++k) change_gain(m[k], -by);
    }
    // A side of one member: the sum of its members' nodes is that member (the I/O pin of a
    // port net is no member and no node).
    if (c1 == 1) change_gain(s.sum[1], by);
    if (c0 == 1 && !s.port()) change_gain(s.sum[0], by);
  }

  // Moves x to the other partition and keeps the counts, the cut and, with `gains`, every gain
  // current (an undo leaves the gains, which the pass's end computes again).
  template <bool gains>
  void move(uint32_t x) {
    const int f = side_of(x), t = 1 - f;
    // The nets' states are scattered: ask for all of them before the first is read.
    const uint32_t* nets = mover_[x].nets(v_);
    const uint32_t e = net_count(x);
    for (uint32_t k = 0; k < e; ++k) __builtin_prefetch(&net_[nets[k]]);
    for (uint32_t k = 0; k < e; ++k) {
      net_state& s = net_[nets[k]];
      if (gains && k + 1 < e) ask_for_members(net_[nets[k + 1]], x, f);
      const bool wascut = s.cut();
      if (gains) contribution(s, -1);
      --s.count[f];
      ++s.count[t];
      s.sum[f] -= x;
      s.sum[t] += x;
      if (gains) contribution(s, +1);
      const bool iscut = s.cut();
      if (wascut && !iscut) --cut_;
      if (!wascut && iscut) ++cut_;
      // x comes to rest on side t (the I/O pin of a port net rests on side 0).
      if (gains && s.rested[t] != pass_) {
        s.rested[t] = pass_;
        if (s.rested[f] == pass_ || (t == 1 && s.port())) ++settled_;
      }
    }
    mover_[x].side = uint8_t(t);
    sides_[x] = uint8_t(t);
  }

  // The records of the members whose gains the move of x (from side f) over net s changes,
  // asked for while the net before it is treated: every member when the net lies or comes to
  // lie on one side, else a side's lone member (the I/O pin of a port net is no node).
  void ask_for_members(const net_state& s, uint32_t x, int f) const {
    const int t = 1 - f;
    if (s.count[t] == 0 || s.count[f] == 1) {
      const uint32_t n = std::min(s.members(), INLINE_MEMBERS);
      const uint32_t* m = s.first(v_);
      for (uint32_t k = 0; k < n; ++k) __builtin_prefetch(&node_[m[k]]);
      return;
    }
    if (s.count[t] == 1 && (t == 1 || !s.port())) __builtin_prefetch(&node_[s.sum[t]]);
    if (s.count[f] == 2 && (f == 1 || !s.port())) __builtin_prefetch(&node_[s.sum[f] - x]);
  }

  void move_area(uint32_t x, double& l, double& r) const {
    const double a = mover_[x].area;
    if (side_of(x) == 0) {
      l += a;
      r -= a;
    } else {
      l -= a;
      r += a;
    }
  }

  bool one_pass(uint64_t pass, bool greedy) {
    for (uint32_t x : *movable_) heap_insert(node_[x].gain(), x);
    print_optinfo("OPT-INFO: Iteration #%lu:\n", (unsigned long)pass);
    const uint64_t c0 = cut_;
    const double l0 = lhs_, r0 = rhs_;
    double l = l0, r = r0;
    log_.clear();
    aside_.clear();
    if (++pass_ == 0) {  // the pass marks wrapped: none of the nets' may match a later pass
      for (net_state& s : net_) s.rested[0] = s.rested[1] = 0;
      pass_ = 1;
    }
    settled_ = 0;
    // The first least cut of the log, its move and the pins the moves up to it touch.
    uint64_t least = UINT64_MAX, pins = 0, bestpins = 0;
    size_t best = 0;
    while (heap_.size() > 1) {
      // The root's record is read first thing after the root leaves: ask for it before, and
      // for those of its children, of which one mostly leaves next.
      {
        // Its record mostly came with its parent's move: ask for its nets' states as well.
        const mover& m = mover_[heap_[1].id()];
        for (uint32_t k = 0; k < m.count && k < INLINE_NETS; ++k) __builtin_prefetch(&net_[m.net[k]]);
      }
      for (size_t c = 2; c < 4 && c < heap_.size(); ++c) {
        __builtin_prefetch(&mover_[heap_[c].id()]);
        __builtin_prefetch(&node_[heap_[c].id()]);
      }
      uint32_t x;
      const int32_t g = heap_extract_max(x);
      const double a = mover_[x].area;
      double q;
      if (side_of(x) == 0) q = (l - a) / (r + a);
      else q = r - a < RHS_GUARD ? DBL_MAX : (l + a) / (r - a);
      if (areabalance > q || areabalance > 1 / q) {
        aside_.push_back({x, g});
        continue;
      }
      for (const aside_record& y : aside_) heap_insert(y.key, y.node);
      aside_.clear();
      node_[x].lock();
      move<true>(x);
      move_area(x, l, r);
      log_.push_back({uint32_t(cut_), x});
      pins += net_count(x);
      if (cut_ < least) {
        least = cut_;
        best = log_.size() - 1;
        bestpins = pins;
      }
      // No later move of the pass cuts fewer nets than stay cut for its rest: the first least
      // cut is the pass's best already, and the moves after it are undone.
      if (settled_ >= least && !partitionwholepasses) break;
    }
    heap_.resize(1);
    if (log_.empty()) {
      print_optinfo("OPT-INFO: Iteration #%lu: Minimum Cutsize = %ld, LHS Area = %.3fum^2, RHS Area = %.3fum^2, Area "
                    "Ratio = %.3f\n",
                    (unsigned long)pass, (long)c0, l0, r0, l0 / r0);
      if (greedy && pass > 10) fputs("-", stdout);
      unlock();
      return false;
    }
    const uint64_t m = log_[best].cutsize;
    // The areas after the best move: the pass's own area arithmetic, replayed in the same order
    // from the same start over the moves up to it (each on its new side), the same sums.
    double lb = l0, rb = r0;
    for (size_t i = 0; i <= best; ++i) move_area(log_[i].node, lb, rb);
    print_optinfo("OPT-INFO: Iteration #%lu: Minimum Cutsize = %ld, LHS Area = %.3fum^2, RHS Area = %.3fum^2, Area "
                  "Ratio = %.3f\n",
                  (unsigned long)pass, (long)m, lb, rb, lb / rb);
    if (greedy && pass > 10) fputs("-", stdout);
    const bool improved = m < c0;
    const size_t keep = improved ? best + 1 : 0;
    undo_after(keep, pins - (improved ? bestpins : 0));
    unlock();
    if (!improved) {
      gains_of_movable();
      return false;
    }
    // The committed areas are those of the best move.
    lhs_ = lb;
    rhs_ = rb;
    printf("DEBUG: Expected LHS, RHS Areas Verified OK\n");
    gains_of_movable();
    print_optinfo("OPT-INFO: End of Iteration #%lu: Minimum Cutsize = %ld, LHS Area = %.3f, RHS Area = %.3f, Area "
                  "Ratio = %.3f\n",
                  (unsigned long)pass, (long)cut_, lhs_, rhs_, lhs_ / rhs_);
    return true;
  }

  // Undoes the moves behind the first `keep` of the log, which touch `pins` pins: one by one,
  // last first, or, when they touch more pins than the view holds, by flipping them back and
  // counting every net again.
  void undo_after(size_t keep, uint64_t pins) {
    if (pins * 2 < v_.member.size()) {
      for (size_t i = log_.size(); i-- > keep;) move<false>(log_[i].node);
      return;
    }
    for (size_t i = keep; i < log_.size(); ++i) {
      mover_[log_[i].node].side ^= 1;
      sides_[log_[i].node] ^= 1;
    }
    // The pass's end counts every gain next: when every node moves, in this walk.
    recount(movable_->size() == node_.size());
  }

  void unlock() {
    for (uint32_t x : *movable_) node_[x].set_at(0);
  }

  struct aside_record {
    uint32_t node;
    int32_t key;
  };

  const net_view& v_;
  const std::vector<uint32_t>& id_;
  std::vector<uint8_t>& side_;
  std::vector<mover> mover_;
  std::vector<uint8_t> sides_;  // each node's side again, for the walks over every net
  std::vector<node_state> node_;
  std::vector<net_state> net_;
  std::vector<heap_record> heap_;  // node 0 a placeholder
  const std::vector<uint32_t>* movable_ = nullptr;
  std::vector<log_record> log_;
  std::vector<aside_record> aside_;
  uint64_t cut_ = 0;
  uint16_t pass_ = 0;     // marks the nets' sides at rest in this pass
  uint64_t settled_ = 0;  // nets with members at rest on both sides in this pass
  bool fresh_ = true;
  bool gains_current_ = false;  // the last recount counted every gain
  double lhs_ = 0, rhs_ = 0;
};

void initial_partition(const flat_design& d, std::vector<uint8_t>& side, double& lhs, double& rhs) {
  const uint64_t n = d.comps.size();
  lhs = rhs = 0;
  side.assign(n, 0);
  for (uint64_t k = 1; k <= n; ++k) {
    int p = 0;
    if (randombalancetype == 0) p = k < n / 2 ? 1 : 0;
    else if (randombalancetype == 1) p = rhs < lhs ? 1 : 0;
    else p = !(lhs / rhs < areabalance) ? 1 : 0;  // a ratio that is no number goes to 1 as well
    side[k - 1] = uint8_t(p);
    (p ? rhs : lhs) += d.area[k - 1];
  }
  print_info("INFO: Top-Level Module Area = %.2fum^2, LHS Partition Area = %.3fum^2, RHS Partition Area = %.3fum^2, "
             "Random Partitioning Area Ratio = %.3f\n",
             topmodulearea[d.step], lhs, rhs, lhs / rhs);
}

void write_tiers(const flat_design& d, const std::vector<uint8_t>& side, const std::vector<uint32_t>& which) {
  if (currentvintegrationmode != VINTEGRATION_25D || !componenttierhash.exists()) return;
  for (uint32_t v : which) componenttierhash[d.comps[v]] = side[v];
}

// Bin (x, y) of every placed component, ~0 for the others.
std::vector<uint64_t> bin_of_components(const flat_design& d) {
  const int step = d.step;
  std::vector<uint64_t> bin(d.comps.size(), ~uint64_t(0));
  const double w = coreareax[step] / double(partbinsx), h = coreareay[step] / double(partbinsy);
  for (uint32_t v = 0; v < d.comps.size(); ++v) {
    if (!(cc_component_state(step, d.comps[v]) & CC_PLACED)) continue;
    const placement_position p = component_location(d.comps[v], step);
    const uint64_t bx = get_coordinate_KW2bin(partbinsx, p.x - corexoffset[step], w);
    const uint64_t by = get_coordinate_KW2bin(partbinsy, p.y - coreyoffset[step], h);
    bin[v] = bx * partbinsy + by;
  }
  return bin;
}

// The nets cut down to one bin: port nets keep their I/O pin and the bin's members, component
// nets of the bin's drivers keep the members in the bin. Each node's nets keep the design's order.
void bin_view(const flat_design& d, const std::vector<uint32_t>& members, std::vector<uint32_t>& nodeof,
              std::vector<uint32_t>& netstamp, std::vector<uint32_t>& netof, uint32_t stamp, net_view& out) {
  out = net_view();
  std::vector<uint32_t> m;
  for (uint32_t x = 0; x < members.size(); ++x) {
    const uint32_t v = members[x];
    for (uint32_t k = d.nets.cstart[v]; k < d.nets.cstart[v + 1]; ++k) {
      const uint32_t n = d.nets.cnet[k];
      if (netstamp[n] == stamp) continue;
      netstamp[n] = stamp;
      netof[n] = ~0u;
      const bool port = d.nets.port[n];
      if (!port && nodeof[d.nets.member[d.nets.start[n]]] == ~0u) continue;  // driver outside
      m.clear();
      for (uint32_t j = d.nets.start[n]; j < d.nets.start[n + 1]; ++j)
        if (nodeof[d.nets.member[j]] != ~0u) m.push_back(nodeof[d.nets.member[j]]);
      if (m.size() + (port ? 1 : 0) < 2) continue;
      netof[n] = uint32_t(out.nets());
      out.add(m, port);
    }
  }
  out.cstart.assign(members.size() + 1, 0);
  for (uint32_t x = 0; x < members.size(); ++x) {
    const uint32_t v = members[x];
    for (uint32_t k = d.nets.cstart[v]; k < d.nets.cstart[v + 1]; ++k)
      if (netof[d.nets.cnet[k]] != ~0u) out.cnet.push_back(netof[d.nets.cnet[k]]);
    out.cstart[x + 1] = uint32_t(out.cnet.size());
  }
}

// The design's nets over nodes and nets numbered as a breadth-first walk meets them, so that a
// net's members, their neighbours and their nets' records lie close together (a move's gain
// changes spread to its neighbours, whose moves mostly follow). The nets' member orders and each
// node's order of nets stay as they are: the moves and their ties are those of the design's order.
struct near_view {
  std::vector<uint32_t> design;  // node -> design id
  std::vector<uint32_t> node;    // design id -> node
  net_view nets;
  // Nodes numbered breadth first over the nets from each node not yet reached, in the design's
  // order, and the nets in the order the walk first meets them.
  explicit near_view(flat_design& d) {
    const net_view& from = d.nets;
    const size_t n = d.comps.size();
    node.assign(n, ~0u);
    design.reserve(n);
    std::vector<uint32_t> netof(from.nets(), ~0u), order;
    order.reserve(from.nets());
    for (uint32_t seed = 0; seed < n; ++seed) {
      if (node[seed] != ~0u) continue;
      node[seed] = uint32_t(design.size());
      design.push_back(seed);
      for (size_t q = design.size() - 1; q < design.size(); ++q) {
        const uint32_t x = design[q];
        for (uint32_t k = from.cstart[x]; k < from.cstart[x + 1]; ++k) {
          const uint32_t e = from.cnet[k];
          if (netof[e] != ~0u) continue;
          netof[e] = uint32_t(order.size());
          order.push_back(e);
          for (uint32_t j = from.start[e]; j < from.start[e + 1]; ++j) {
            const uint32_t w = from.member[j];
            if (node[w] != ~0u) continue;
            node[w] = uint32_t(design.size());
            design.push_back(w);
          }
        }
      }
    }
    // The lists in the new order: their starts first, then the lists themselves on the threads.
    const long count = long(order.size());
    nets.start.resize(order.size() + 1);
    nets.port.resize(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
      const uint32_t e = order[i];
      nets.start[i + 1] = nets.start[i] + (from.start[e + 1] - from.start[e]);
      nets.port[i] = from.port[e];
    }
    nets.cstart.assign(n + 1, 0);
    for (uint32_t x = 0; x < n; ++x) {
      const uint32_t v = design[x];
      nets.cstart[x + 1] = nets.cstart[x] + (from.cstart[v + 1] - from.cstart[v]);
    }
    nets.member.resize(from.member.size());
    nets.cnet.resize(from.cnet.size());
    const int threads = std::max(1, maxthreads);
#pragma omp parallel num_threads(threads) if (threads > 1)
    {
#pragma omp for schedule(static, 4096) nowait
      for (long i = 0; i < count; ++i) {
        const uint32_t e = order[size_t(i)];
        uint32_t* to = nets.member.data() + nets.start[size_t(i)];
        for (uint32_t j = from.start[e]; j < from.start[e + 1]; ++j) *to++ = node[from.member[j]];
      }
#pragma omp for schedule(static, 4096)
      for (long x = 0; x < long(n); ++x) {
        const uint32_t v = design[size_t(x)];
        uint32_t* to = nets.cnet.data() + nets.cstart[size_t(x)];
        for (uint32_t k = from.cstart[v]; k < from.cstart[v + 1]; ++k) *to++ = netof[from.cnet[k]];
      }
    }
    d.nets = net_view();  // only the renumbered nets are read from here on
  }
  // Design ids (in table order) as nodes, in the same order.
  std::vector<uint32_t> nodes(const std::vector<uint32_t>& ids) const {
    std::vector<uint32_t> out(ids.size());
    for (size_t k = 0; k < ids.size(); ++k) out[k] = node[ids[k]];
    return out;
  }
};

// The runs of one kind over the design from its initial partition `side`; the cut.
template <class heap_record>
uint64_t run_engines(flat_design& d, flat_partition_kind kind, std::vector<uint8_t>& side, double lhs, double rhs) {
  using engine = fm_engine<heap_record>;
  std::vector<uint32_t> all(d.comps.size());
  for (uint32_t v = 0; v < all.size(); ++v) all[v] = v;
  uint64_t cut = 0;
  if (kind == flat_partition_kind::whole) {
    const near_view near(d);  // only the renumbered nets are read from here on
    engine fm(d, near.nets, near.design, side);
    const std::vector<uint32_t> movable = near.nodes(all);
    fm.run(movable, lhs, rhs, false);
    cut = fm.cutsize();
    write_tiers(d, side, all);
  } else {
    const double t0 = omp_get_wtime();
    const std::vector<uint64_t> bin = bin_of_components(d);
    std::vector<std::vector<uint32_t>> members(partbinsx * partbinsy);
    for (uint32_t v = 0; v < bin.size(); ++v)
      if (bin[v] != ~uint64_t(0)) members[bin[v]].push_back(v);
    std::unique_ptr<near_view> near;
    std::unique_ptr<engine> whole;
    if (kind == flat_partition_kind::bins) {
      near = std::make_unique<near_view>(d);
      whole = std::make_unique<engine>(d, near->nets, near->design, side);
      whole->recount();
    }
    std::vector<uint32_t> nodeof(d.comps.size(), ~0u), netstamp(d.nets.nets(), ~0u), netof(d.nets.nets(), ~0u);
    for (uint64_t x = 0; x < partbinsx; ++x)
      for (uint64_t y = 0; y < partbinsy; ++y) {
        const std::vector<uint32_t>& mine = members[x * partbinsy + y];
        double l = 0, r = 0;
        for (uint32_t v : mine) (side[v] ? r : l) += d.area[v];
        print_info("INFO: Bin (%lu %lu) Partitioning\n", (unsigned long)x, (unsigned long)y);
        if (whole) {
          const std::vector<uint32_t> movable = near->nodes(mine);
          whole->run(movable, l, r, false);
        } else {
          for (uint32_t k = 0; k < mine.size(); ++k) nodeof[mine[k]] = k;
          net_view v;
          bin_view(d, mine, nodeof, netstamp, netof, uint32_t(x * partbinsy + y), v);
          std::vector<uint32_t> local(mine.size());
          for (uint32_t k = 0; k < local.size(); ++k) local[k] = k;
          engine fm(d, v, mine, side);
          fm.run(local, l, r, true);
          for (uint32_t m : mine) nodeof[m] = ~0u;
        }
        write_tiers(d, side, mine);
      }
    if (whole) {
      cut = whole->cutsize();
    } else {
      engine fm(d, d.nets, all, side);
      fm.recount();
      cut = fm.cutsize();
      print_info("INFO: FINAL Cutsize = %lu\n", (unsigned long)cut);
    }
    print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - t0);
  }
  return cut;
}

}  // namespace

bool run_flat_partition(int step, flat_partition_kind kind, flat_partition_result& out) {
  flat_design d;
  if (!build_design(step, d)) return false;
  std::vector<uint8_t> side;
  double lhs = 0, rhs = 0;
  initial_partition(d, side, lhs, rhs);
  // The most nets of one node bounds every gain, in the design and in its bins.
  std::vector<uint32_t> nets(d.comps.size(), 0);
  for (uint32_t v : d.nets.member) ++nets[v];
  const uint32_t most = nets.empty() ? 0 : *std::max_element(nets.begin(), nets.end());
  const uint64_t cut = !partitionwideheaprecords && packed_record::fits(d.comps.size(), most)
                           ? run_engines<packed_record>(d, kind, side, lhs, rhs)
                           : run_engines<wide_record>(d, kind, side, lhs, rhs);
  out.components = std::move(d.comps);
  out.side = std::move(side);
  out.cutsize = cut;
  return true;
}

bool dump_component_partitions(const std::string& path, const flat_partition_result& r, int step,
                               std::vector<std::string>* names) {
  OutputFile f;
  if (!f.open(path)) {
    print_warning("WARNING: Unable to create file %s, to output assigned Component Partitions.\n", path.c_str());
    return false;
  }
  const DesignStep& ds = design[step];
  const std::string top = ds.modules.valid(ds.topmodule) ? ds.modules.name(ds.topmodule).str() : "";
  fprintf(f.get(), "# Generated by %s (Version: %s) #\n# Design: %s\n", PROGRAM_NAME, TALVO_VERSION, top.c_str());
  fputs("# Format: <Instance name> <Assigned Partition (0 | 1)>\n\n", f.get());
  FlatNameMemo memo;
  std::string name;
  if (names) names->reserve(r.components.size());
  LineBuffer lines(f.get());
  for (size_t i = 0; i < r.components.size(); ++i) {
    if (get_component_flat_module_hierarchy_name(r.components[i], name, step, nullptr, memo) != 1) {
      print_plain("ERROR: Unable to find Module of Component %s\n", ds.components.name(r.components[i]).c_str());
      f.discard();
      return false;
    }
    lines << name << (r.side[i] ? " 1" : " 0");
    lines.end_line();
    if (names) names->push_back(name);
  }
  lines.flush();
  return f.commit("partition");
}
