#include "placement/partitioning/bipartition/bipartition_state.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "netlist/tables/component_heap.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

bipartition_tables flowstep_bipartition_tables;
per_flow_step<std::vector<double>> bipartitionlevelareas;

uint64_t bipartition_node_stretches(uint64_t members) {
  // Below this a node's shared work takes less than handing it out costs.
  const uint64_t least = 4096;
  if (maxthreads < 2 || members < 32768 || omp_in_parallel()) return 1;
  return std::min<uint64_t>(4 * uint64_t(maxthreads), members / least);
}

void take_bipartition_level_areas(int fs) {
  const uint64_t offset = mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs);
  const int64_t size = int64_t(mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs));
  auto& a = bipartitionlevelareas[fs];
  a.resize(size_t(size));
#pragma omp parallel for schedule(static) num_threads(std::max(1, maxthreads)) if (maxthreads > 1 && size > 10000)
  for (int64_t m = 0; m < size; ++m) a[size_t(m)] = get_mlobjectsCCs_mlobject_area(uint64_t(m), offset, fs);
}

void clear_bipartition_level_areas(int fs) { std::vector<double>().swap(bipartitionlevelareas[fs]); }

double bipartition_mlobject_area(uint64_t m, int fs) {
  const auto& a = bipartitionlevelareas[fs];
  if (m < a.size()) return a[m];
  return get_mlobjectsCCs_mlobject_area(m, mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs), fs);
}

void bipartheap_positions::reset(uint64_t positions) {
  words.assign((positions + 63) / 64, {0, 0, 0});
  smallest = DBL_MAX;
  largest = -DBL_MAX;
}

void bipartheap_positions::clear() { std::vector<std::array<uint64_t, 3>>().swap(words); }

void bipartheap_positions::unset_all() {
  std::fill(words.begin(), words.end(), std::array<uint64_t, 3>{0, 0, 0});
  smallest = DBL_MAX;
  largest = -DBL_MAX;
}

namespace {

int level_of(int fs) { return mlobjectsmlpartitioninglevel[fs]; }
uint64_t offset_of(int fs) { return mlobjects_level_offset(level_of(fs), fs); }
uint64_t size_of(int fs) { return mlobjects_level_size(level_of(fs), fs); }
std::string name_of(uint64_t m, int fs) { return get_mlobjectsCCs_mlobject_name(m, offset_of(fs), fs); }
double area_of(uint64_t m, int fs) { return bipartition_mlobject_area(m, fs); }

// The heap's arrays taken from the thread's table set once per operation: sifting then steps on
// plain pointers instead of going back through the set (and its flow step) at every level.
// Every operation that moves nodes goes through rise, sink and settle, so the layout of the
// heap, which the candidate search reads in array order, has one definition.
struct heap_view {
  mlobjectbipartheap_slot* h;
  uint32_t* lookup;
  bipartheap_positions& positions;
  uint64_t& index;
  // The positions' words as they are for the operation (a node's side byte written to the heap
  // may alias anything, so the vector's bounds would otherwise be read again at every write).
  std::array<uint64_t, 3>* words;
  uint64_t wordcount;
  explicit heap_view(int fs)
      : h(mlobjectbipartheap[fs].data()),
        lookup(mlobjectbipartheaplookup[fs].data()),
        positions(mlobjectbipartheappositions[fs]),
        index(mlobjectbipartheapindex[fs]),
        words(positions.words.data()),
        wordcount(positions.words.size()) {}
  void place(uint64_t p, const mlobjectbipartheap_slot& node) {
    h[p] = node;
    lookup[node.mlobject] = uint32_t(p);
    if ((p >> 6) < wordcount) bipartheap_positions::set_in(words[p >> 6], p, node.side);
  }
  // The shared sifts, ordered by value; `place` keeps the lookup and the positions current.
  static auto value_of() {
    return [](const mlobjectbipartheap_slot& node) { return node.value; };
  }
  auto placer() {
    return [this](uint64_t p, const mlobjectbipartheap_slot& node) { place(p, node); };
  }
  void rise(uint64_t p, const mlobjectbipartheap_slot node) { heap_rise_at(h, p, node, value_of(), placer()); }
  // A node that stays where it is is not rewritten.
  void sink(uint64_t p, const mlobjectbipartheap_slot node, bool written) {
    heap_sink_at(h, index, p, node, value_of(), placer(), written);
  }
  void settle(uint64_t p, const mlobjectbipartheap_slot node) {
    heap_settle_at(h, index, p, node, value_of(), placer());
  }
  // Takes the node at p (1 <= p < index, at least two nodes) out: the last node fills the gap.
  void remove(uint64_t p) {
    lookup[h[p].mlobject] = 0;
    const uint64_t last = --index;
    positions.unset(last);
    if (p != last) settle(p, h[last]);
  }
};

// The heap node of mlobject m of this area keyed from its list record; its copy of the gains
// kept beside it.
mlobjectbipartheap_slot keyed_node(const mlobjectbipartlist_record& r, mlobjectbipartheap_copy& copy, uint64_t m,
                                   double area, const heap_value_terms& value, bipartheap_positions& positions) {
  copy = {r.gain, r.weightedgain, r.timinggain, r.userdefinedgain};
  positions.hold(area);
  return {value(r.weightedgain, area, r.timinggain, r.userdefinedgain), area, uint32_t(m), r.partition};
}
mlobjectbipartheap_slot keyed_node(uint64_t m, double area, int fs) {
  return keyed_node(mlobjectbipartlist[fs][m], mlobjectbipartheapcopies[fs][m], m, area, heap_value_terms(fs),
                    mlobjectbipartheappositions[fs]);
}

// The heap emptied by taking out its only node.
void empty_single(heap_view& v, int fs) {
  v.lookup[v.h[1].mlobject] = 0;
  auto& h = mlobjectbipartheap[fs];
  std::fill(h.begin(), h.end(), mlobjectbipartheap_slot{});
  v.index = 0;
  v.positions.unset(1);
}

// What packing sees of one member: each of its connections to a considered mlobject of the level,
// successor side first, as f(side, target, weight, amount, outside) (side 0 successor, 1
// predecessor; outside: a considered target that is not a member of the node).
// False when a connection cannot be packed (a counted weight of 0 or past 32 bits).
class packable_connections {
 public:
  packable_connections(const uint64_t* members_bits, const uint64_t* inside, const mlobjectbipartlist_record* list,
                       int fs)
      : members_bits_(members_bits),
        inside_(inside),
        list_(list),
        successors_(mlobjectsCCs[fs].records),
        predecessors_(mlobjectsCCsaux[fs].records),
        offset_(offset_of(fs)),
        size_(size_of(fs)),
        weights_(FMweightsactivated[fs] != 0),
        fs_(fs) {}
  template <class F>
  bool of(uint64_t m, const F& f) const {
    thread_local std::vector<uint8_t> unweighted;
    if (!weights_) unweighted_predecessor_connections(offset_ + m, unweighted, fs_);
    return side(successors_[offset_ + m].ccs, 0, nullptr, f) &&
           side(predecessors_[offset_ + m].ccs, 1, weights_ ? nullptr : &unweighted, f);
  }

 private:
  template <class F>
  bool side(const std::vector<mlobject_connection>& ccs, int which, const std::vector<uint8_t>* counts,
            const F& f) const {
    for (size_t i = 0; i < ccs.size(); ++i) {
      const mlobject_connection& k = ccs[i];
      if (weights_ && (k.weight == 0 || k.weight > UINT32_MAX)) return false;
      if (k.index < offset_ || k.index - offset_ >= size_) continue;
      const uint64_t target = k.index - offset_, word = target >> 6, bit = uint64_t(1) << (target & 63);
      if (!(inside_[word] & bit) && ((members_bits_[word] & bit) || list_[target].considered != 1)) continue;
      const double one = counts ? double((*counts)[i]) : 1.0;
      f(which, uint32_t(target), weights_ ? uint32_t(k.weight) : uint32_t(one),
        bipart_packed_amount{weights_ ? k.timing : one, weights_ ? k.userdefined : one}, !(inside_[word] & bit));
    }
    return true;
  }
  const uint64_t* members_bits_;
  const uint64_t* inside_;
  const mlobjectbipartlist_record* list_;
  const std::vector<mlobjectsccs_record>& successors_;
  const std::vector<mlobjectsccs_record>& predecessors_;
  uint64_t offset_, size_;
  bool weights_;
  int fs_;
};

bool same_amount(const bipart_packed_amount& a, const bipart_packed_amount& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// The node's members' connections to considered mlobjects copied side by side in member order,
// both sides, as the gains count them. Left unpacked, so that the graph is read with its own
// errors, when a counted weight is 0 or a weight or the level does not fit 32 bits.
// `members` and `inside` hold a bit per member of the node, `inside` for those considered: a
// target's flag is read from its record only when it lies outside the node. A large node is
// packed on the run's free threads in stretches of members, counted first and then written in
// place: the copy is the one a single pass makes, and nothing grows while the stretches run.
void pack_node_connections(const uint64_t* members_bits, const uint64_t* inside, int fs) {
  bipartition_tables& t = active_bipartition_tables();
  auto& rows = t.packedrows[size_t(fs)];
  auto& packed = t.packed[size_t(fs)];
  const auto& members = mlobjectbipartmembers[fs];
  const auto& list = mlobjectbipartlist[fs];
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  packed.clear();
  auto& amounts = t.packedamounts[size_t(fs)];
  amounts.clear();
  bipart_packed_amount& all = t.packedamount[size_t(fs)];
  if (size > UINT32_MAX || list.size() != size || mlobjectsCCs[fs].records.size() < offset + size ||
      mlobjectsCCsaux[fs].records.size() < offset + size)
    return;
  if (rows.size() != size) rows.assign(size, bipart_packed_row{});
  auto unpack = [&] {
    for (uint64_t m : members) rows[m] = bipart_packed_row{};
    packed.clear();
    amounts.clear();
  };
  const packable_connections connections(members_bits, inside, list.data(), fs);
  bool& outsiders = t.packedoutsiders[size_t(fs)];
  outsiders = false;
  bipart_packed_row* rowdata = rows.data();
  const uint64_t stretches = bipartition_node_stretches(members.size());
  if (stretches <= 1) {
    bool alike = true;  // every amount so far equal to `all`, bit for bit
    for (uint64_t m : members) {
      bipart_packed_row r;
      r.begin = packed.size();
      const bool ok = connections.of(m, [&](int which, uint32_t target, uint32_t weight, const bipart_packed_amount& a,
                                            bool outside) {
        outsiders = outsiders || outside;
        if (packed.empty()) all = a;
        else if (alike && !same_amount(a, all)) {
          alike = false;
          amounts.assign(packed.size(), all);
        }
        if (!alike) amounts.push_back(a);
        packed.push_back({target, weight});
        ++(which == 0 ? r.successors : r.predecessors);
      });
      if (!ok) return unpack();
      rowdata[m] = r;
    }
    return;
  }
  // Counted: each member's row sizes, each stretch's connections and whether its amounts are alike.
  struct stretch {
    uint64_t connections = 0;
    bipart_packed_amount first;
    bool alike = true, failed = false, outsiders = false;
  };
  std::vector<stretch> parts(stretches);
  auto bounds = [&](uint64_t c) {
    return std::make_pair(members.size() * c / stretches, members.size() * (c + 1) / stretches);
  };
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    stretch& part = parts[c];
    const auto [from, to] = bounds(c);
    for (size_t j = from; j < to && !part.failed; ++j) {
      bipart_packed_row r;
      part.failed = !connections.of(members[j], [&](int which, uint32_t, uint32_t, const bipart_packed_amount& a,
                                                    bool outside) {
        part.outsiders = part.outsiders || outside;
        if (part.connections == 0) part.first = a;
        else if (part.alike && !same_amount(a, part.first)) part.alike = false;
        ++part.connections;
        ++(which == 0 ? r.successors : r.predecessors);
      });
      rowdata[members[j]] = r;
    }
  });
  std::vector<uint64_t> at(stretches + 1, 0);
  bool alike = true;
  const stretch* first = nullptr;
  for (uint64_t c = 0; c < stretches; ++c) {
    const stretch& part = parts[c];
    if (part.failed) return unpack();
    outsiders = outsiders || part.outsiders;
    at[c + 1] = at[c] + part.connections;
    if (part.connections == 0) continue;
    if (!first) first = &part;
    alike = alike && part.alike && same_amount(part.first, first->first);
  }
  if (first) all = first->first;
  packed.resize(at[stretches]);
  if (!alike) amounts.resize(at[stretches]);
  bipart_packed_connection* to = packed.data();
  bipart_packed_amount* amountsto = amounts.data();
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    const auto [from, end] = bounds(c);
    uint64_t p = at[c];
    for (size_t j = from; j < end; ++j) {
      bipart_packed_row& r = rowdata[members[j]];
      r.begin = p;
      connections.of(members[j], [&](int, uint32_t target, uint32_t weight, const bipart_packed_amount& a, bool) {
        if (!alike) amountsto[p] = a;
        to[p++] = {target, weight};
      });
    }
  });
}

}  // namespace

namespace {
// One bit per mlobject of the level, all clear between calls: a node's members come out in level
// order for the cost of the node plus a word per 64 mlobjects.
std::vector<uint64_t>& node_marks() {
  thread_local std::vector<uint64_t> marks;
  return marks;
}
std::vector<uint64_t>& node_inside() {
  thread_local std::vector<uint64_t> inside;
  return inside;
}
}  // namespace

void begin_mlobjectbipart_node(const std::vector<uint64_t>& ids, int fs) {
  const uint64_t size = size_of(fs), words = (size + 63) / 64;
  std::vector<uint64_t>& marks = node_marks(), &inside = node_inside();
  if (marks.size() < words) marks.assign(words, 0);
  if (inside.size() < words) inside.assign(words, 0);
  for (uint64_t m : ids)
    if (m < size) marks[m >> 6] |= uint64_t(1) << (m & 63);
  auto& members = mlobjectbipartmembers[fs];
  members.clear();
  members.reserve(ids.size());
  for (uint64_t w = 0; w < words; ++w)
    for (uint64_t b = marks[w]; b; b &= b - 1) members.push_back(64 * w + uint64_t(__builtin_ctzll(b)));
  // The members' considered flags, read front to back: packing then tests most targets on a bit
  // instead of a record across the level.
  const auto& list = mlobjectbipartlist[fs];
  if (list.size() >= size)
    for (uint64_t m : members)
      if (list[m].considered == 1) inside[m >> 6] |= uint64_t(1) << (m & 63);
  auto& lookup = mlobjectbipartheaplookup[fs];
  if (lookup.size() != size) lookup.assign(size, 0);
  else
    for (uint64_t m : members) lookup[m] = 0;
  auto& a = mlobjectbipartareas[fs];
  if (a.size() != size) a.assign(size, std::nan(""));
  // In level order: the records, and the cells behind them, are read front to back.
  for (uint64_t m : members) a[m] = area_of(m, fs);
  pack_node_connections(marks.data(), inside.data(), fs);
  for (uint64_t m : members) marks[m >> 6] = inside[m >> 6] = 0;
}

void prepare_mlobjectbipart_tables(int fs, uint64_t connections) {
  const uint64_t size = size_of(fs), words = (size + 63) / 64;
  init_mlobjectbipartlist(fs);
  auto& packed = active_bipartition_tables().packed[size_t(fs)];
  packed.resize(connections);
  packed.clear();
  mlobjectbipartheaplookup[fs].assign(size, 0);
  mlobjectbipartareas[fs].assign(size, std::nan(""));
  mlobjectbipartheapcopies[fs].assign(size, mlobjectbipartheap_copy{});
  active_bipartition_tables().packedrows[size_t(fs)].assign(size, bipart_packed_row{});
  std::vector<uint64_t>& marks = node_marks(), &inside = node_inside();
  if (marks.size() < words) marks.assign(words, 0);
  if (inside.size() < words) inside.assign(words, 0);
}

void end_mlobjectbipart_node(int fs) {
  auto& members = mlobjectbipartmembers[fs];
  auto& lookup = mlobjectbipartheaplookup[fs];
  auto& a = mlobjectbipartareas[fs];
  auto& rows = active_bipartition_tables().packedrows[size_t(fs)];
  for (uint64_t m : members) {
    if (m < lookup.size()) lookup[m] = 0;
    if (m < a.size()) a[m] = std::nan("");
    if (m < rows.size()) rows[m] = bipart_packed_row{};
  }
  members.clear();
  // The capacity stays for the next node: a split allocates nothing once its thread has split a
  // node as large.
  active_bipartition_tables().packed[size_t(fs)].clear();
  active_bipartition_tables().packedamounts[size_t(fs)].clear();
}

void clear_mlobjectbipart_areas(int fs) {
  std::vector<double>().swap(mlobjectbipartareas[fs]);
  std::vector<uint64_t>().swap(mlobjectbipartmembers[fs]);
  bipartition_tables& t = active_bipartition_tables();
  std::vector<bipart_packed_connection>().swap(t.packed[size_t(fs)]);
  std::vector<bipart_packed_amount>().swap(t.packedamounts[size_t(fs)]);
  std::vector<bipart_packed_row>().swap(t.packedrows[size_t(fs)]);
}


double mlobjectbipart_area(uint64_t m, int fs) {
  const auto& a = mlobjectbipartareas[fs];
  return m < a.size() && !std::isnan(a[m]) ? a[m] : area_of(m, fs);
}

void prefetch_mlobjectbipart_move(uint64_t m, int fs) {
  const bipartition_tables& t = active_bipartition_tables();
  const auto& list = t.list[size_t(fs)];
  const auto& copies = t.heapcopies[size_t(fs)];
  const auto& rows = t.packedrows[size_t(fs)];
  if (m < list.size()) __builtin_prefetch(list.data() + m, 1);
  if (m < copies.size()) __builtin_prefetch(copies.data() + m);
  if (m < rows.size()) __builtin_prefetch(rows.data() + m);
}

void prefetch_mlobjectbipart_row(uint64_t m, int fs) {
  const bipartition_tables& t = active_bipartition_tables();
  const auto& rows = t.packedrows[size_t(fs)];
  const auto& packed = t.packed[size_t(fs)];
  if (m >= rows.size() || rows[m].begin == bipart_packed_row::unpacked) return;
  const bipart_packed_row& r = rows[m];
  const uint64_t end = std::min<uint64_t>(r.begin + r.successors + r.predecessors, packed.size());
  // One request per cache line of the row.
  for (uint64_t i = r.begin; i < end; i += 64 / sizeof(bipart_packed_connection))
    __builtin_prefetch(packed.data() + i);
  if (end > r.begin) __builtin_prefetch(packed.data() + end - 1);
}

void prefetch_mlobjectbipart_targets(const bipart_packed_connection* begin, const bipart_packed_connection* end,
                                     int fs) {
  const mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  const auto& lookup = mlobjectbipartheaplookup[fs];
  const auto& heap = mlobjectbipartheap[fs];
  const auto& copies = mlobjectbipartheapcopies[fs];
  if (lookup.empty()) return;
  const bool copied = !copies.empty();
  for (const bipart_packed_connection* k = begin; k != end; ++k) {
    __builtin_prefetch(list + k->target, 1);
    __builtin_prefetch(lookup.data() + k->target);
    if (copied) __builtin_prefetch(copies.data() + k->target, 1);
  }
  if (heap.empty()) return;
  // A target's re-key fills its position with the last node, which is compared with the
  // position's parent and sinks below its children: all three are asked for with the position.
  const uint64_t size = heap.size();
  const mlobjectbipartheap_slot* h = heap.data();
  for (const bipart_packed_connection* k = begin; k != end; ++k) {
    const uint64_t p = lookup[k->target];
    if (p == 0 || p >= size) continue;
    __builtin_prefetch(h + p, 1);
    __builtin_prefetch(h + p / 2);
    if (2 * p + 1 < size) {
      __builtin_prefetch(h + 2 * p, 1);
      __builtin_prefetch(h + 2 * p + 1, 1);
    }
  }
}

// ---- heap ----------------------------------------------------------------------------------

namespace {
// Re-keys one node after another with the heap's arrays, the list and the heap value's
// parameters taken once (a move re-keys several targets, twice each).
class heap_rekeyer {
 public:
  explicit heap_rekeyer(int fs)
      : fs_(fs),
        view_(fs),
        list_(mlobjectbipartlist[fs].data()),
        copies_(mlobjectbipartheapcopies[fs].data()),
        lookupsize_(mlobjectbipartheaplookup[fs].size()),
        heap_(!mlobjectbipartheap[fs].empty()),
        value_(fs) {}
  // Mlobject m keyed afresh from its list record, as mlobjectbipartheap_rekey.
  int rekey(uint64_t m);
  // After m's gains changed: re-keyed when the heap has nodes and m is unlocked and movable
  // (only those are in it).
  int changed(uint64_t m) {
    if (!heap_ || view_.index == 0) return 1;
    const mlobjectbipartlist_record& r = list_[m];
    if (r.locked != 0 || r.movable != 1) return 1;
    return rekey(m);
  }

 private:
  int fs_;
  heap_view view_;
  mlobjectbipartlist_record* list_;
  mlobjectbipartheap_copy* copies_;
  uint64_t lookupsize_;
  bool heap_;
  heap_value_terms value_;
};

// Taking the node out and inserting it again in one: the freed last position is where the
// insertion starts, so it is never cleared and set again.
int heap_rekeyer::rekey(uint64_t m) {
  if (!heap_) return 1;
  heap_view& v = view_;
  const uint64_t p = m < lookupsize_ ? v.lookup[m] : 0;
  if (p == 0) {
    mlobjectbipartheap_insert(m, fs_);
    return 1;
  }
  if (p >= v.index) {
    print_error("ERROR: Node %lu Exceeds Heap Size - Cannot Delete\n", (unsigned long)p);
    return 0;
  }
  // Areas do not change while a node is split: the one the node holds saves a look-up by
  // mlobject.
  const mlobjectbipartheap_slot node = keyed_node(list_[m], copies_[m], m, v.h[p].area, value_, v.positions);
  const uint64_t last = v.index - 1;
  if (p != last) {
    v.lookup[m] = 0;
    v.index = last;
    v.settle(p, v.h[last]);
    v.index = last + 1;
  }
  v.rise(last, node);
  return 1;
}
}  // namespace

void init_mlobjectbipartheap(uint64_t n, int fs) {
  mlobjectbipartheap[fs].assign(n + 1, mlobjectbipartheap_slot{});
  // By mlobject of the level, kept from node to node like the lookup.
  auto& copies = mlobjectbipartheapcopies[fs];
  if (copies.size() != size_of(fs)) copies.assign(size_of(fs), mlobjectbipartheap_copy{});
  mlobjectbipartheapindex[fs] = 0;
  mlobjectbipartheappositions[fs].reset(n + 1);
}

// No heap, its memory kept for the next node's (freed with the list): splits side by side
// would otherwise map, fault in and unmap a heap each, and the address space's lock is shared.
void clear_mlobjectbipartheap(int fs) {
  mlobjectbipartheap[fs].clear();
  mlobjectbipartheapindex[fs] = 0;
  mlobjectbipartheappositions[fs].words.clear();
}

namespace {
// What a split keeps for the next node, freed.
void free_mlobjectbipart_node_memory(int fs) {
  std::vector<mlobjectbipartheap_slot>().swap(mlobjectbipartheap[fs]);
  mlobjectbipartheapindex[fs] = 0;
  mlobjectbipartheappositions[fs].clear();
  std::vector<mlobjectbipartitionlog_record>().swap(mlobjectbipartitionlog[fs]);
  std::vector<mlobjectbipartheap_slot>().swap(active_bipartition_tables().heapkeyed[size_t(fs)]);
}
}  // namespace

void empty_mlobjectbipartheap(int fs) {
  auto& h = mlobjectbipartheap[fs];
  if (h.empty()) return;
  // A heap without nodes is clean already: every way to 0 nodes clears the array and the bits.
  if (mlobjectbipartheapindex[fs] == 0) {
    mlobjectbipartheappositions[fs].unset_all_but_words();
    return;
  }
  // Only the nodes in the heap have a lookup entry: clearing theirs clears the lookup, at the
  // cost of the heap rather than of the level.
  auto& lookup = mlobjectbipartheaplookup[fs];
  const uint64_t index = mlobjectbipartheapindex[fs];
  if (lookup.size() != size_of(fs)) init_mlobjectbipartheaplookup(fs);
  else
    for (uint64_t p = 1; p < index && p < h.size(); ++p) lookup[h[p].mlobject] = 0;
  std::fill(h.begin(), h.end(), mlobjectbipartheap_slot{});
  mlobjectbipartheapindex[fs] = 0;
  mlobjectbipartheappositions[fs].unset_all();
}

void mlobjectbipartheap_insert(uint64_t m, int fs) {
  const mlobjectbipartheap_slot node = keyed_node(m, mlobjectbipart_area(m, fs), fs);
  heap_view v(fs);
  if (v.index == 0) {
    v.h[0].value = 0;
    v.index = 2;
    v.place(1, node);
    return;
  }
  v.rise(v.index++, node);
}

void mlobjectbipartheap_heapify(uint64_t p, int fs) {
  heap_view v(fs);
  v.sink(p, v.h[p], true);
}

int mlobjectbipartheap_direct_delete(uint64_t p, int fs) {
  if (mlobjectbipartheap[fs].empty()) {
    print_error("ERROR: Mlobjects Heap is Empty - Cannot Delete!\n");
    return 0;
  }
  heap_view v(fs);
  if (p == 0 || p >= v.index) {
    print_error("ERROR: Node %lu Exceeds Heap Size - Cannot Delete\n", (unsigned long)p);
    return 0;
  }
  if (v.index == 2) empty_single(v, fs);
  else v.remove(p);
  return 1;
}

int mlobjectbipartheap_rekey(uint64_t m, int fs) { return heap_rekeyer(fs).rekey(m); }

int64_t mlobjectbipartheap_extract_max(uint64_t& m, int fs) {
  heap_view v(fs);
  if (mlobjectbipartheap[fs].empty() || v.index < 2) {
    print_error("ERROR: mlobject Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    return 0;
  }
  m = v.h[1].mlobject;
  const int64_t gain = mlobjectbipartheapcopies[fs][m].gain;
  if (v.index == 2) empty_single(v, fs);
  else v.remove(1);
  return gain;
}

int64_t get_mlobjectbipartheapnode(uint64_t& m, uint64_t p, int fs) {
  if (mlobjectbipartheap[fs].empty()) {
    print_error("ERROR: mlobject Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    return 0;
  }
  m = mlobjectbipartheap[fs][p].mlobject;
  return mlobjectbipartheapcopies[fs][m].gain;
}

mlobjectbipartheap_record mlobjectbipartheap_node(uint64_t p, int fs) {
  const mlobjectbipartheap_slot& s = mlobjectbipartheap[fs][p];
  const mlobjectbipartheap_copy& c = mlobjectbipartheapcopies[fs][s.mlobject];
  return {s.value, c.gain, c.weightedgain, s.area, c.timinggain, c.userdefinedgain, s.mlobject, s.side};
}

int dump_mlobjectbipartheap(int fs) {
  print_divider_line();
  printf("Dumping Mlobject Heap:\n");
  const auto& h = mlobjectbipartheap[fs];
  const uint64_t index = mlobjectbipartheapindex[fs];
  if (h.empty() || index <= 1) {
    printf("Mlobjects Heap is Empty.\n");
    print_divider_line();
    return 1;
  }
  for (uint64_t c = 1; c < index; ++c) {
    const mlobjectbipartheap_record n = mlobjectbipartheap_node(c, fs);
    if (mlobjectbipartheaplookup[fs][n.mlobject] != c) {
      print_error("ERROR: Inconsistent Mlobject Heap Reverse Lookup Detected!\n");
      return 0;
    }
    printf("Node %lu: Value: %lf (G: %ld, WG: %ld, A: %.3lf, T: %.3lf, U: %.3lf), Mlobject: %s (%lu) --",
           (unsigned long)c, n.value, (long)n.gain, (long)n.weightedgain, n.area, n.timinggain, n.userdefinedgain,
           name_of(n.mlobject, fs).c_str(), (unsigned long)n.mlobject);
    printf("Reverse Lookup Node: %lu\n", (unsigned long)mlobjectbipartheaplookup[fs][n.mlobject]);
  }
  print_divider_line();
  return 1;
}

bool mlobjectbipartheap_is_consistent(int fs) {
  const auto& h = mlobjectbipartheap[fs];
  const uint64_t index = mlobjectbipartheapindex[fs];
  for (uint64_t p = 1; p < index; ++p) {
    if (p > 1 && h[p / 2].value < h[p].value) return false;
    if (mlobjectbipartheaplookup[fs][h[p].mlobject] != p) return false;
  }
  uint64_t inheap = 0;
  for (uint64_t v : mlobjectbipartheaplookup[fs]) inheap += v != 0;
  if (inheap != (index == 0 ? 0 : index - 1)) return false;
  // Each position's bit is its node's side; no bit past the last node.
  const bipartheap_positions& t = mlobjectbipartheappositions[fs];
  if (t.words.empty()) return true;
  for (uint64_t p = 0; p < 64 * t.words.size(); ++p) {
    const int side = p >= 1 && p < index ? mlobjectbipartlist[fs][h[p].mlobject].partition : -2;
    const int k = side == 0 ? 0 : side == 1 ? 1 : side == -2 ? -1 : 2;
    for (int i = 0; i < 3; ++i)
      if (((t.bits(i, p >> 6) >> (p & 63)) & 1) != uint64_t(i == k)) return false;
    if (k < 0) continue;
    const double area = h[p].area;
    if (area < t.smallest || area > t.largest) return false;
  }
  return true;
}

// ---- lookup and list --------------------------------------------------------------------

void create_mlobjectbipartheaplookup(int fs) { mlobjectbipartheaplookup[fs].assign(size_of(fs), 0); }

void init_mlobjectbipartheaplookup(int fs) {
  auto& l = mlobjectbipartheaplookup[fs];
  if (l.size() == size_of(fs)) std::fill(l.begin(), l.end(), 0);
  else l.assign(size_of(fs), 0);
}

void clear_mlobjectbipartheaplookup(int fs) { std::vector<uint32_t>().swap(mlobjectbipartheaplookup[fs]); }

void init_mlobjectbipartlist(int fs) {
  mlobjectbipartlist[fs].assign(size_of(fs), mlobjectbipartlist_record{});
  // A new list is a new split of a level: what the tables kept for the last one goes.
  clear_mlobjectbipartheaplookup(fs);
  std::vector<mlobjectbipartheap_copy>().swap(mlobjectbipartheapcopies[fs]);
  clear_mlobjectbipart_areas(fs);
  active_bipartition_tables().arearangeknown[size_t(fs)] = false;
}

void clear_mlobjectbipartlist(int fs) {
  std::vector<mlobjectbipartlist_record>().swap(mlobjectbipartlist[fs]);
  free_mlobjectbipart_node_memory(fs);
  clear_mlobjectbipartheaplookup(fs);
  std::vector<mlobjectbipartheap_copy>().swap(mlobjectbipartheapcopies[fs]);
  clear_mlobjectbipart_areas(fs);
  active_bipartition_tables().arearangeknown[size_t(fs)] = false;
}

void insert_mlobjectbipartlist_considered_mlobjects(const std::vector<uint64_t>& ids, int fs) {
  for (uint64_t m : ids) mlobjectbipartlist[fs][m].considered = 1;
}

void insert_mlobjectbipartlist_movable_mlobjects(const std::vector<uint64_t>& ids, int fs) {
  auto& list = mlobjectbipartlist[fs];
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  for (uint64_t b : ids) {
    bool cut = false;
    for (const mlobject_connection& c : mlobjectsCCs[fs].records[offset + b].ccs) {
      if (c.index < offset || c.index - offset >= size) continue;
      mlobjectbipartlist_record& t = list[c.index - offset];
      if (t.considered == 1 && t.partition != list[b].partition) {
        t.movable = 1;
        cut = true;
      }
    }
    if (cut) list[b].movable = 1;
  }
}

void dump_mlobjectbipartlist(int fs) {
  print_divider_line();
  printf("Dumping Partitioning information per Mlobject:\n");
  const uint64_t offset = offset_of(fs);
  for (uint64_t m = 0; m < mlobjectbipartlist[fs].size(); ++m) {
    const auto& r = mlobjectbipartlist[fs][m];
    print_divider_line();
    printf("Mlobject: %s\n", name_of(m, fs).c_str());
    printf("Mlobject index %lu (%.3lfum^2), Partition: %d, Actual Partition: %d, Gain: (W: %ld, NW: %ld, T: %lf, UD: "
           "%lf) Considered %d \n",
           (unsigned long)(offset + m), area_of(m, fs), r.partition, r.actualpartition, (long)r.weightedgain,
           (long)r.gain, r.timinggain, r.userdefinedgain, r.considered);
    printf("Locked: %d\n", r.locked);
  }
  print_divider_line();
}

// ---- log --------------------------------------------------------------------------------

void insert_move_mlobjectbipartitionlog(int64_t cutsize, int64_t gain, uint64_t mlobject, uint64_t RHScount,
                                        uint64_t RHSminimum, uint64_t LHScount, double LHSarea, double RHSarea,
                                        uint64_t LHSminimum, int fs) {
  mlobjectbipartitionlog_record r;
  r.cutsize = cutsize;
  r.gain = gain;
  r.LHSarea = LHSarea;
  r.RHSarea = RHSarea;
  r.mlobject = uint32_t(mlobject);
  r.LHScount = LHScount;
  r.LHSminimum = LHSminimum;
  r.RHScount = RHScount;
  r.RHSminimum = RHSminimum;
  mlobjectbipartitionlog[fs].push_back(r);
}

void clear_mlobjectbipartitionlog(int fs) { mlobjectbipartitionlog[fs].clear(); }

int dump_mlobjectbipartitionlog(int fs) {
  const auto& log = mlobjectbipartitionlog[fs];
  if (log.empty()) {
    print_error("ERROR: Mlobjects Partition Log is Empty!\n");
    return 0;
  }
  print_divider_line();
  printf("Dumping Bi-Partition Log:\n");
  for (size_t i = 0; i < log.size(); ++i) {
    const auto& r = log[i];
    printf("%lu: Cutsize = %ld, Gain = %ld, Mlobject = %s Area = %.3f, (Partition %d), LHS area = %.3f, RHS area = "
           "%.3f, area balance = %.3f, LHS(%lu, %lu), RHS(%lu, %lu)\n",
           (unsigned long)i, (long)r.cutsize, (long)r.gain, name_of(r.mlobject, fs).c_str(), area_of(r.mlobject, fs),
           mlobjectbipartlist[fs][r.mlobject].partition, r.LHSarea, r.RHSarea, r.LHSarea / r.RHSarea,
           (unsigned long)r.LHScount, (unsigned long)r.LHSminimum, (unsigned long)r.RHScount,
           (unsigned long)r.RHSminimum);
  }
  print_divider_line();
  return 1;
}

int mlobjectbipartheap_mlobjectbipartlist_verification(int fs) {
  const auto& list = mlobjectbipartlist[fs];
  const auto& h = mlobjectbipartheap[fs];
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  for (uint64_t j = 0; j < list.size(); ++j) {
    const auto& r = list[j];
    if (r.considered == 0 || r.movable != 0) continue;
    const std::string name = name_of(j, fs);
    uint64_t b = 0;
    int s = 0, found = 0;
    get_mlobjectsCCs_mlobject_index_by_name(name, size, offset, b, s, found, fs);
    if (!found) {
      print_error("VERIFICATION ERROR: Inconsistency in mlobjectsCCs Lookup. Mlobject (%s)(%lu) does not exists!\n",
                  name.c_str(), (unsigned long)(offset + b));
      return 0;
    }
    const uint64_t p = mlobjectbipartheaplookup[fs][j];
    if (p == 0) {
      if (!h.empty() && r.locked != 1) {
        print_error("VERIFICATION ERROR: Mlobject %s is extracted by mlobjectbipartheap and it is not set as locked\n",
                    name.c_str());
        return 0;
      }
      continue;
    }
    if (h.empty()) {
      print_error("VERIFICATION ERROR: Mlobjectbipartheap is empty but Mlobject %s is not updated\n", name.c_str());
      return 0;
    }
    const mlobjectbipartheap_record n = mlobjectbipartheap_node(p, fs);
    if (n.mlobject != j) {
      print_error("VERIFICATION ERROR: Inconsistency between mlobjectbipartheap and mlobjectbipartheaplookup table for "
                  "Mlobject %s\n",
                  name.c_str());
      return 0;
    }
    const char* pre = "VERIFICATION ERROR: Inconsistency between mlobjectbipartheap and mlobjectbipartlist array for Mlobject";
    if (n.gain != r.gain) {
      print_error("%s %s containing different gains (heap: %ld) (list: %ld)\n", pre, name.c_str(), (long)n.gain,
                  (long)r.gain);
      return 0;
    }
    if (n.weightedgain != r.weightedgain) {
      print_error("%s %s containing different weighted gains (heap: %ld) (list: %ld)\n", pre, name.c_str(),
                  (long)n.weightedgain, (long)r.weightedgain);
      return 0;
    }
    if (n.timinggain != r.timinggain) {
      print_error("%s %s containing different timing weight (heap: %lf) (list: %lf)\n", pre, name.c_str(), n.timinggain,
                  r.timinggain);
      return 0;
    }
    if (n.userdefinedgain != r.userdefinedgain) {
      print_error("%s %s containing different user defined weight (heap: %lf) (list: %lf)\n", pre, name.c_str(),
                  n.userdefinedgain, r.userdefinedgain);
      return 0;
    }
  }
  return 1;
}

// ---- heap values ----------------------------------------------------------------------------

namespace {
// A scaled term over a range of width 0 has nothing to tell the candidates apart: 0.
double scaled(double v, double lo, double hi) { return hi == lo ? 0.0 : (v - lo) * 100.0 / (hi - lo); }
}  // namespace

heap_value_terms::heap_value_terms(int fs)
    : mode(mlobjectpartheapscaledvalues[fs]),
      gain(gainconsiderationactive[fs] != 0),
      area(areaconsiderationactive[fs] != 0),
      timing(timingweightconsiderationactive[fs] != 0),
      userdefined(userdefinedweightconsiderationactive[fs] != 0),
      increasingarea(mlobjectpartheapvalueareaconsiderationorder[fs] == 0),
      gainpercentage(gainconsiderationpercentage[fs]),
      areapercentage(areaconsiderationpercentage[fs]),
      timingpercentage(timingweightconsiderationpercentage[fs]),
      userdefinedpercentage(userdefinedweightconsiderationpercentage[fs]),
      gainlo(minimumlevelgain[fs]),
      gainhi(maximumlevelgain[fs]),
      arealo(minimumlevelarea[fs]),
      areahi(maximumlevelarea[fs]),
      timinglo(minimumleveltimingweight[fs]),
      timinghi(maximumleveltimingweight[fs]),
      userdefinedlo(minimumleveluserdefinedweight[fs]),
      userdefinedhi(maximumleveluserdefinedweight[fs]) {}

double heap_value_terms::operator()(int64_t g, double A, double T, double U) const {
  auto bad_mode = [&] { print_error("ERROR: Invalid scaled values type\n"); };
  int64_t G = 0;
  double AR = 0, TM = 0, UD = 0;
  if (gain) {
    if (mode == 0) G = g;
    else if (mode == 1) G = gainhi == gainlo ? 0 : ((g - gainlo) * 100) / (gainhi - gainlo);
    else bad_mode();
  }
  if (area) {
    if (mode == 0) AR = A;
    else if (mode == 1) AR = scaled(A, arealo, areahi);
    else bad_mode();
  }
  if (timing) {
    if (mode == 0) TM = T;
    else if (mode == 1) TM = scaled(T, timinglo, timinghi);
    else bad_mode();
  }
  if (userdefined) {
    if (mode == 0) UD = U;
    else if (mode == 1) UD = scaled(U, userdefinedlo, userdefinedhi);
    else bad_mode();
  }
  double areapart = AR * areapercentage;
  if (increasingarea && area) {
    // Smaller areas first. A zero area would be infinitely preferred: it adds nothing, and a
    // huge part stays within what the integral value can hold.
    areapart = AR == 0 ? 0.0 : std::min(1e15, (1.0 / AR) * areapercentage);
  }
  double sum = double(G) * gainpercentage + areapart;
  sum += TM * timingpercentage;
  sum += UD * userdefinedpercentage;
  if (!std::isfinite(sum)) return 0;
  sum = std::max(-9.2e18, std::min(9.2e18, sum));
  return double(int64_t(sum));
}

double mlobjects_partitioning_heap_value_calculation(int64_t g, int fs, double A, double T, double U) {
  return heap_value_terms(fs)(g, A, T, U);
}

void compute_mlobjects_level_ranges(int fs) {
  double amin = DBL_MAX, amax = 0, tmin = DBL_MAX, tmax = 0, umin = DBL_MAX, umax = 0;
  int64_t gmin = INT64_MAX, gmax = 0;
  const auto& list = mlobjectbipartlist[fs];
  bipartition_tables& t = active_bipartition_tables();
  if (!t.arearangeknown[size_t(fs)]) {
    for (uint64_t m = 0; m < list.size(); ++m) {
      const double a = area_of(m, fs);
      t.levelareaminimum[size_t(fs)] = m == 0 ? a : std::min(t.levelareaminimum[size_t(fs)], a);
      t.levelareamaximum[size_t(fs)] = m == 0 ? a : std::max(t.levelareamaximum[size_t(fs)], a);
    }
    t.arearangeknown[size_t(fs)] = true;
  }
  if (!list.empty()) {
    amin = std::min(amin, t.levelareaminimum[size_t(fs)]);
    amax = std::max(amax, t.levelareamaximum[size_t(fs)]);
  }
  // The gains of the whole level: records outside the node keep what their last split left.
  for (uint64_t m = 0; m < list.size(); ++m) {
    gmin = std::min(gmin, list[m].weightedgain);
    gmax = std::max(gmax, list[m].weightedgain);
    tmin = std::min(tmin, list[m].timinggain);
    tmax = std::max(tmax, list[m].timinggain);
    umin = std::min(umin, list[m].userdefinedgain);
    umax = std::max(umax, list[m].userdefinedgain);
  }
  minimumlevelarea[fs] = amin;
  maximumlevelarea[fs] = amax;
  minimumleveltimingweight[fs] = tmin;
  maximumleveltimingweight[fs] = tmax;
  minimumleveluserdefinedweight[fs] = umin;
  maximumleveluserdefinedweight[fs] = umax;
  minimumlevelgain[fs] = int64_t(double(gmin) - std::fabs(double(gmin) * 0.25));
  maximumlevelgain[fs] = int64_t(std::fabs(double(gmax) * 0.25) + double(gmax));
}

// ---- gains ------------------------------------------------------------------------------------

namespace {

void add_gains(mlobjectbipartlist_record& r, int64_t g, int64_t w, double t, double u) {
  r.gain += g;
  r.weightedgain += w;
  r.timinggain += t;
  r.userdefinedgain += u;
}

}  // namespace

int get_mlobjectsCCs_connections_bipart(uint64_t c, bipart_star& star, int fs) {
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  const auto& list = mlobjectbipartlist[fs];
  const bool weights = FMweightsactivated[fs] != 0;
  star.ids.push_back(c);
  star.weights.push_back(0);
  star.timing.push_back(0);
  star.userdefined.push_back(0);
  if (const bipart_packed_row* row = mlobjectbipart_packed_row(c, fs)) {
    const bipart_packed_connection* k = mlobjectbipart_packed(*row, fs);
    const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(fs);
    for (const bipart_packed_connection* e = k + row->successors; k != e; ++k) {
      star.ids.push_back(k->target);
      star.weights.push_back(k->weight);
      star.timing.push_back(amounts.of(k).timing);
      star.userdefined.push_back(amounts.of(k).userdefined);
    }
    return 1;
  }
  for (const mlobject_connection& k : mlobjectsCCs[fs].records[offset + c].ccs) {
    const uint64_t w = weights ? k.weight : 1;
    if (w == 0) return 0;
    if (k.index < offset || k.index - offset >= size) continue;
    const uint64_t t = k.index - offset;
    if (list[t].considered != 1) continue;
    star.ids.push_back(t);
    star.weights.push_back(w);
    star.timing.push_back(weights ? k.timing : 1.0);
    star.userdefined.push_back(weights ? k.userdefined : 1.0);
  }
  return 1;
}

void unweighted_predecessor_connections(uint64_t record, std::vector<uint8_t>& counts, int fs) {
  const auto& predecessors = mlobjectsCCsaux[fs].records;
  const auto& successors = mlobjectsCCs[fs].records;
  counts.assign(record < predecessors.size() ? predecessors[record].ccs.size() : 0, 1);
  if (mlobjectsCCtype != 2 || record >= successors.size()) return;
  // The record's own connections by target: an entry weighing more than the one toward the same
  // mlobject holds a connection back as well.
  thread_local std::vector<std::pair<uint64_t, uint64_t>> own;
  own.clear();
  for (const mlobject_connection& c : successors[record].ccs) own.emplace_back(c.index, c.weight);
  std::sort(own.begin(), own.end());
  const auto& ccs = predecessors[record].ccs;
  for (size_t i = 0; i < ccs.size(); ++i) {
    const auto at = std::lower_bound(own.begin(), own.end(), std::make_pair(ccs[i].index, uint64_t(0)));
    if (at != own.end() && at->first == ccs[i].index && ccs[i].weight > at->second) counts[i] = 2;
  }
}

void get_mlobjectsCCs_partitions_bipart(const std::vector<uint64_t>& ids, std::vector<int>& sides, int fs) {
  for (uint64_t m : ids) sides.push_back(mlobjectbipartlist[fs][m].partition);
}

namespace {
// One member of a star in the per-connection update: the centre and the member each lose the
// amounts when on the same side, else gain them; then the member is re-keyed.
int flyline_member(mlobjectbipartlist_record* list, mlobjectbipartlist_record& centre, uint64_t member, uint64_t w,
                   double t, double u, bool sameside, int s, heap_rekeyer& heap) {
  if (w == 0) {
    print_error("ERROR: Invalid MlobjectsCCs connection weight\n");
    return 0;
  }
  const int sign = sameside ? -s : s;
  const int64_t dw = sign * int64_t(w);
  const double dt = sign * t, du = sign * u;
  add_gains(centre, dw, dw, dt, du);
  add_gains(list[member], dw, dw, dt, du);
  return heap.changed(member);
}
}  // namespace

int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_flyline(const bipart_star& star, const std::vector<int>& sides,
                                                                   int s, int fs) {
  const size_t n = star.ids.size();
  if (n < 2) return 1;
  mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  mlobjectbipartlist_record& centre = list[star.ids[0]];
  heap_rekeyer heap(fs);
  for (size_t i = 1; i < n; ++i)
    if (!flyline_member(list, centre, star.ids[i], star.weights[i], star.timing[i], star.userdefined[i],
                        sides[i] == sides[0], s, heap))
      return 0;
  return 1;
}

int move_mlobject_per_flyline(uint64_t m, int p, int q, const bipart_packed_connection* begin,
                              const bipart_packed_connection* end, int fs) {
  mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  mlobjectbipartlist_record& centre = list[m];
  heap_rekeyer heap(fs);
  const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(fs);
  // The sides do not change while a star is updated, so each is read as its member comes.
  for (const int s : {-1, 1}) {
    centre.partition = int8_t(s < 0 ? p : q);
    const int side = centre.partition;
    for (const bipart_packed_connection* k = begin; k != end; ++k) {
      const bipart_packed_amount& a = amounts.of(k);
      if (!flyline_member(list, centre, k->target, k->weight, a.timing, a.userdefined,
                          list[k->target].partition == side, s, heap))
        return 0;
    }
  }
  return 1;
}

int update_mlobjectbipartheap_mlobjectbipartlist_gains_per_CCs(const bipart_star& star, const std::vector<int>& sides,
                                                               int s, int fs) {
  const size_t n = star.ids.size();
  if (sides.empty() && n) {
    print_error("ERROR: Partition Vector is Empty - Cannot Update Partition Vector Gains!\n");
    return 0;
  }
  if (n == 0) return 1;
  auto& list = mlobjectbipartlist[fs];
  heap_rekeyer heap(fs);
  uint64_t k0 = 0, k1 = 0;
  size_t p0 = 0, p1 = 0;
  for (size_t i = 0; i < n; ++i) {
    if (sides[i] == 0) {
      ++k0;
      p0 = i;
    } else if (sides[i] == 1) {
      ++k1;
      p1 = i;
    }
  }
  int64_t W = 0;
  double Tc = 0, Uc = 0;
  const int centreside = list[star.ids[0]].partition;
  for (size_t i = 1; i < n; ++i) {
    const int sign = list[star.ids[i]].partition == centreside ? -1 : 1;
    W += sign * int64_t(star.weights[i]);
    Tc += sign * star.timing[i];
    Uc += sign * star.userdefined[i];
  }
  auto amounts = [&](size_t i, int64_t& w, double& t, double& u) {
    if (i == 0) {
      w = W;
      t = Tc;
      u = Uc;
    } else {
      w = int64_t(star.weights[i]);
      t = star.timing[i];
      u = star.userdefined[i];
    }
  };
  int64_t w = 0;
  double t = 0, u = 0;
  if (k0 == 0 || k1 == 0) {
    for (size_t i = 0; i < n; ++i) {
      amounts(i, w, t, u);
      // In an unsplit star every member shares the centre's side, so the centre's sums are already
      // the negated weights; losing them again would reward the move that cuts every connection.
      if (i == 0) w = -w, t = -t, u = -u;
      add_gains(list[star.ids[i]], -s, -s * w, -s * t, -s * u);
      if (!heap.changed(star.ids[i])) return 0;
    }
  }
  for (const auto& [k, p] : {std::pair<uint64_t, size_t>{k1, p1}, std::pair<uint64_t, size_t>{k0, p0}}) {
    if (k != 1) continue;
    amounts(p, w, t, u);
    add_gains(list[star.ids[p]], s, s * w, s * t, s * u);
    if (!heap.changed(star.ids[p])) return 0;
  }
  return 1;
}

int update_mlobjectbipartheap_mlobjectbipartlist_gains(const bipart_star& star, const std::vector<int>& sides, int s,
                                                       int fs) {
  const int type = mlobjectbipartgaincalculationtype[fs];
  if (type == 0) return update_mlobjectbipartheap_mlobjectbipartlist_gains_per_flyline(star, sides, s, fs);
  if (type == 1) return update_mlobjectbipartheap_mlobjectbipartlist_gains_per_CCs(star, sides, s, fs);
  print_error("ERROR: Invalid gains counter type: %d\n", type);
  return 0;
}

namespace {

// An amount whose sums of +/- copies are exact in any order: a finite multiple of 2^-20 small
// enough that no sum over this many connections leaves the double's 53 bits.
bool sums_exactly(double a, uint64_t connections) {
  if (!std::isfinite(a)) return false;
  const double scaled = std::ldexp(a, 20);
  return scaled == std::floor(scaled) && std::fabs(a) * double(connections) < std::ldexp(1.0, 32);
}

// What the count in stretches needs but the gains' starting values: a large packed node of the
// per-connection count over connections a move can follow (mlobjectsCCtype 2 or 3; a move fails
// on the others with its message), every packed target a member, amounts that sum exactly, no heap.
bool packed_node_countable_in_stretches(int fs) {
  const bipartition_tables& t = active_bipartition_tables();
  const auto& members = mlobjectbipartmembers[fs];
  if (bipartition_node_stretches(members.size()) <= 1 || mlobjectbipartgaincalculationtype[fs] != 0 ||
      (mlobjectsCCtype != 2 && mlobjectsCCtype != 3) || mlobjectbipartheapindex[fs] != 0)
    return false;
  if (!mlobjectbipart_packed_row(members.front(), fs) || t.packedoutsiders[size_t(fs)]) return false;
  const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(fs);
  const uint64_t connections = t.packed[size_t(fs)].size();
  return !amounts.each && sums_exactly(amounts.all.timing, connections) &&
         sums_exactly(amounts.all.userdefined, connections);
}

// The per-connection count of a large packed node's cut and gains on the run's idle threads. Each
// connection adds the same integer amounts to both its ends whatever the order, and the timing
// and user-defined ones are one amount for all (alike) times the sum of the signs, which the
// count keeps as an integer: the gains, cut and side counts come out bit for bit as the count
// over the members in turn gives them. False, with nothing changed, where that cannot be
// relied on (an amount a sum would round, a gain not 0 to start with, a side neither 0 nor 1, a
// heap to re-key) or the node is not worth it: the members are then counted in turn.
bool extract_packed_in_stretches(uint64_t& cutsize, uint64_t& c0, uint64_t& c1, int fs) {
  if (!packed_node_countable_in_stretches(fs)) return false;
  const bipartition_tables& t = active_bipartition_tables();
  const auto& members = mlobjectbipartmembers[fs];
  const uint64_t stretches = bipartition_node_stretches(members.size());
  const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(fs);
  mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  const bipart_packed_row* rows = t.packedrows[size_t(fs)].data();
  const bipart_packed_connection* packed = t.packed[size_t(fs)].data();
  auto bounds = [&](uint64_t c) {
    return std::make_pair(members.size() * c / stretches, members.size() * (c + 1) / stretches);
  };
  std::vector<uint8_t> unfit(stretches, 0);
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    const auto [from, to] = bounds(c);
    for (size_t j = from; j < to; ++j) {
      const mlobjectbipartlist_record& r = list[members[j]];
      if (r.considered != 1) continue;
      if ((r.partition != 0 && r.partition != 1) || r.gain != 0 || r.weightedgain != 0 ||
          std::signbit(r.timinggain) || r.timinggain != 0 || std::signbit(r.userdefinedgain) || r.userdefinedgain != 0)
        unfit[c] = 1;
    }
  });
  if (std::find(unfit.begin(), unfit.end(), 1) != unfit.end()) return false;
  // Summed per stretch: the cut, the side counts. While the stretches run, a record's gain holds
  // its weighted sum and its weighted gain the sum of its signs.
  std::vector<std::array<uint64_t, 3>> sums(stretches, {0, 0, 0});
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    const auto [from, to] = bounds(c);
    uint64_t cut = 0, n0 = 0, n1 = 0;
    for (size_t j = from; j < to; ++j) {
      const uint64_t i = members[j];
      mlobjectbipartlist_record& centre = list[i];
      if (centre.considered != 1) continue;
      const int side = centre.partition;
      ++(side == 0 ? n0 : n1);
      const bipart_packed_row& row = rows[i];
      int64_t weighted = 0, signs = 0;
      for (const bipart_packed_connection *k = packed + row.begin, *e = k + row.successors; k != e; ++k) {
        mlobjectbipartlist_record& target = list[k->target];
        const bool same = target.partition == side;
        const int64_t sign = same ? -1 : 1, dw = sign * int64_t(k->weight);
        if (!same) cut += k->weight;
        weighted += dw;
        signs += sign;
        __atomic_fetch_add(&target.gain, dw, __ATOMIC_RELAXED);
        __atomic_fetch_add(&target.weightedgain, sign, __ATOMIC_RELAXED);
      }
      __atomic_fetch_add(&centre.gain, weighted, __ATOMIC_RELAXED);
      __atomic_fetch_add(&centre.weightedgain, signs, __ATOMIC_RELAXED);
    }
    sums[c] = {cut, n0, n1};
  });
  const double timing = amounts.all.timing, userdefined = amounts.all.userdefined;
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    const auto [from, to] = bounds(c);
    for (size_t j = from; j < to; ++j) {
      mlobjectbipartlist_record& r = list[members[j]];
      if (r.considered != 1) continue;
      const double signs = double(r.weightedgain);
      r.weightedgain = r.gain;
      r.timinggain = 0.0 + signs * timing;
      r.userdefinedgain = 0.0 + signs * userdefined;
    }
  });
  cutsize = 0;
  for (const auto& v : sums) {
    cutsize += v[0];
    c0 += v[1];
    c1 += v[2];
  }
  return true;
}

}  // namespace

bool mlobjectbipart_gains_recountable(int fs) {
  if (!packed_node_countable_in_stretches(fs)) return false;
  const auto& members = mlobjectbipartmembers[fs];
  const mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  const uint64_t stretches = bipartition_node_stretches(members.size());
  std::vector<uint8_t> unfit(stretches, 0);
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    for (size_t j = members.size() * c / stretches, e = members.size() * (c + 1) / stretches; j < e; ++j) {
      const mlobjectbipartlist_record& r = list[members[j]];
      if (r.considered == 1 && r.partition != 0 && r.partition != 1) unfit[c] = 1;
    }
  });
  return std::find(unfit.begin(), unfit.end(), 1) == unfit.end();
}

void recount_mlobjectbipart_gains(int fs) {
  const auto& members = mlobjectbipartmembers[fs];
  mlobjectbipartlist_record* list = mlobjectbipartlist[fs].data();
  const uint64_t stretches = bipartition_node_stretches(members.size());
  bipartition_node_parallel(stretches, [&](uint64_t c) {
    for (size_t j = members.size() * c / stretches, e = members.size() * (c + 1) / stretches; j < e; ++j) {
      mlobjectbipartlist_record& r = list[members[j]];
      if (r.considered != 1) continue;
      r.gain = r.weightedgain = 0;
      r.timinggain = r.userdefinedgain = 0;
    }
  });
  uint64_t cut = 0, c0 = 0, c1 = 0;
  extract_packed_in_stretches(cut, c0, c1, fs);
}

int extract_bipartition_cutsize_and_gains_mlobjects(int, uint64_t, uint64_t& cutsize, uint64_t& c0, uint64_t& c1,
                                                    int fs) {
  if (extract_packed_in_stretches(cutsize, c0, c1, fs)) return 1;
  cutsize = 0;
  auto& list = mlobjectbipartlist[fs];
  const int type = mlobjectbipartgaincalculationtype[fs];
  bipart_star star;
  std::vector<int> sides;
  const mlobjectbipart_scan scan(fs);
  heap_rekeyer heap(fs);
  const std::vector<bipart_packed_connection>& packed = active_bipartition_tables().packed[size_t(fs)];
  const bipart_packed_connection* packedend = packed.data() + packed.size();
  const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(fs);
  for (uint64_t j = 0; j < scan.size(); ++j) {
    const uint64_t i = scan[j];
    if (list[i].considered != 1) continue;
    if (list[i].partition != 0 && list[i].partition != 1) {
      print_error("ERROR: invalid partition index\n");
      return -1;
    }
    (list[i].partition == 0 ? c0 : c1) += 1;
    const bipart_packed_row* row = type == 0 ? mlobjectbipart_packed_row(i, fs) : nullptr;
    if (row) {
      // The star straight from the packed row; the sides do not change while its gains are
      // added. The rows lie in scan order, so the targets' records a few connections ahead
      // are asked for while this one is counted.
      const int side = list[i].partition;
      uint64_t h = 0;
      const bipart_packed_connection* k = mlobjectbipart_packed(*row, fs);
      for (const bipart_packed_connection* e = k + row->successors; k != e; ++k) {
        if (packedend - k > 16) __builtin_prefetch(list.data() + k[16].target, 1);
        const bool same = list[k->target].partition == side;
        if (!same) h += k->weight;
        const bipart_packed_amount& a = amounts.of(k);
        if (!flyline_member(list.data(), list[i], k->target, k->weight, a.timing, a.userdefined, same, 1, heap)) {
          print_error("ERROR: Detected error in update_mlobjectbipartheap_mlobjectbipartlist_gains\n");
          return 0;
        }
      }
      cutsize += h;
      continue;
    }
    star.clear();
    if (!get_mlobjectsCCs_connections_bipart(i, star, fs)) {
      print_error("ERROR: Invalid MlobjectsCCs connection weight\n");
      return 0;
    }
    uint64_t h = 0;
    for (size_t k = 1; k < star.ids.size(); ++k) {
      if (list[star.ids[k]].partition == list[i].partition) continue;
      if (type == 1) h = 1;
      else if (type == 0) h += star.weights[k];
      else {
        print_error("ERROR: Invalid gains calculation type: %d\n", type);
        return 0;
      }
    }
    if (star.ids.size() > 1) {
      sides.clear();
      get_mlobjectsCCs_partitions_bipart(star.ids, sides, fs);
      if (!update_mlobjectbipartheap_mlobjectbipartlist_gains(star, sides, 1, fs)) {
        print_error("ERROR: Detected error in update_mlobjectbipartheap_mlobjectbipartlist_gains\n");
        return 0;
      }
    }
    cutsize += h;
  }
  return 1;
}

void insert_mlobjectbipartlist_gains_mlobjectbipartheap(int fs) {
  const auto& list = mlobjectbipartlist[fs];
  const mlobjectbipart_scan scan(fs);
  const auto& members = mlobjectbipartmembers[fs];
  const uint64_t stretches = members.empty() ? 1 : bipartition_node_stretches(members.size());
  if (stretches > 1 && !mlobjectbipartheap[fs].empty()) {
    // A large node's heap nodes keyed on the idle threads, in member order, then risen into the
    // heap one after the other as the insertions in turn place them.
    auto& keyed = active_bipartition_tables().heapkeyed[size_t(fs)];
    keyed.resize(members.size());
    std::vector<uint64_t> counts(stretches, 0);
    std::vector<bipartheap_positions> ranges(stretches);
    const heap_value_terms value(fs);
    const mlobjectbipartlist_record* records = list.data();
    mlobjectbipartheap_copy* copies = mlobjectbipartheapcopies[fs].data();
    const std::vector<double>& areas = mlobjectbipartareas[fs];
    bipartition_node_parallel(stretches, [&](uint64_t c) {
      const size_t from = members.size() * c / stretches, to = members.size() * (c + 1) / stretches;
      bipartheap_positions& range = ranges[c];
      range.unset_all_but_words();
      size_t k = from;
      for (size_t j = from; j < to; ++j) {
        const uint64_t m = members[j];
        const mlobjectbipartlist_record& r = records[m];
        if (r.considered != 1 || r.movable != 1 || r.locked == 1) continue;
        const double area = m < areas.size() && !std::isnan(areas[m]) ? areas[m] : bipartition_mlobject_area(m, fs);
        keyed[k++] = keyed_node(r, copies[m], m, area, value, range);
      }
      counts[c] = k - from;
    });
    bipartheap_positions& positions = mlobjectbipartheappositions[fs];
    for (uint64_t c = 0; c < stretches; ++c)
      if (counts[c] > 0) {
        positions.hold(ranges[c].smallest);
        positions.hold(ranges[c].largest);
      }
    heap_view v(fs);
    for (uint64_t c = 0; c < stretches; ++c)
      for (size_t k = members.size() * c / stretches, e = k + counts[c]; k < e; ++k) {
        if (v.index == 0) {
          v.h[0].value = 0;
          v.index = 2;
          v.place(1, keyed[k]);
        } else
          v.rise(v.index++, keyed[k]);
      }
    return;
  }
  for (uint64_t j = 0; j < scan.size(); ++j) {
    const uint64_t m = scan[j];
    if (list[m].considered == 1 && list[m].movable == 1 && list[m].locked != 1) mlobjectbipartheap_insert(m, fs);
  }
}

// ---- cost functions -----------------------------------------------------------------------

namespace {
int moves_cost(int strategy, int64_t gain, uint64_t cut, uint64_t lowest, int fs) {
  if (strategy == 1) {
    if (cut == 0) return 1;
    return (double(cut) - double(lowest)) / double(cut) * 100.0 > earlyexitFMtentativemovescutsizereductionbound[fs] ? 0
                                                                                                                 : 1;
  }
  if (strategy == 2) return gain >= 0;
  return 1;
}
int iterations_cost(int strategy, uint64_t newcut, uint64_t previous, int fs) {
  if (mlobjectkwaypartheapsizestartegy[fs] == 0) return 0;
  if (strategy == 0) return newcut < previous;
  if (strategy == 1 || strategy == 2) {
    if (!(newcut < previous)) return 0;
    return (double(previous) - double(newcut)) / double(previous) * 100.0 >= earlyexitFMiterationscutsizeincrementbound[fs];
  }
  return 1;
}
}  // namespace

int bipart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cut, uint64_t lowest, int fs) {
  return moves_cost(bipartFMalgorithmstrategy[fs], gain, cut, lowest, fs);
}
int bipart_FM_iterations_cost_function(uint64_t newcut, uint64_t previous, int fs) {
  return iterations_cost(bipartFMalgorithmstrategy[fs], newcut, previous, fs);
}
int kwaypart_FM_tentative_moves_cost_function(int64_t gain, uint64_t cut, uint64_t lowest, int fs) {
  return moves_cost(kwaypartFMalgorithmstrategy[fs], gain, cut, lowest, fs);
}
int kwaypart_FM_iterations_cost_function(uint64_t newcut, uint64_t previous, int fs) {
  return iterations_cost(kwaypartFMalgorithmstrategy[fs], newcut, previous, fs);
}
