#include "placement/partitioning/kway/kway_state.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "netlist/tables/component_heap.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/bipartition/bipartition_state.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/reports/column_report.h"

per_flow_step<std::vector<mlobjectkwaypartheap_record>> mlobjectkwaypartheap;
per_flow_step<uint64_t> mlobjectkwaypartheapsize;
per_flow_step<uint64_t> mlobjectkwaypartheapindex;
per_flow_step<zeroed_vector<uint32_t>> mlobjectkwaypartheaplookup;
per_flow_step<uint64_t> mlobjectkwaypartheaplookupsize;
per_flow_step<std::vector<uint32_t>> mlobjectkwaypartheapnodes;
per_flow_step<std::vector<mlobjectkwaypartlist_record>> mlobjectkwaypartlist;
per_flow_step<mlobjectkwaypartgains_table> mlobjectkwaypartgains;
per_flow_step<std::vector<double>> mlobjectkwaypartareas;
per_flow_step<std::vector<mlobjectkwaypartitionlog_record>> mlobjectkwaypartitionlog;
per_flow_step<std::vector<double>> mlobjectkwaypartitionlogstartareas;
per_flow_step<std::array<mlobjectkwaypartstars_side, 2>> mlobjectkwaypartstars;

namespace {

// The cut connections of a level write into nearly every page of the integer gain array, and
// the heap's nodes into pages of the lookup all over it, one page after another on one thread;
// making the pages on all threads first costs a fraction of that.
template <class T>
void make_pages(zeroed_vector<T>& v) {
  const int64_t step = int64_t(4096 / sizeof(T)), n = int64_t(v.size());
  if (n < (int64_t(1) << 20)) return;
  T* const data = v.data();
#pragma omp parallel for schedule(static) num_threads(std::max(1, maxthreads))
  for (int64_t i = 0; i < n; i += step) data[i] = T(0);
}

int level_of(int fs) { return mlobjectsmlpartitioninglevel[fs]; }
uint64_t offset_of(int fs) { return mlobjects_level_offset(level_of(fs), fs); }
uint64_t size_of(int fs) { return mlobjects_level_size(level_of(fs), fs); }
std::string name_of(uint64_t m, int fs) { return get_mlobjectsCCs_mlobject_name(m, offset_of(fs), fs); }
uint64_t k_of(int fs) { return uint64_t(mlpartitionssize(fs)); }

uint32_t& lookup_at(uint64_t m, int d, int fs) { return mlobjectkwaypartheaplookup[fs][m * k_of(fs) + uint64_t(d)]; }

// The nodes an mlobject has in the heap: a gain update skips the look-ups of the k destinations
// of an mlobject that has none.
void count_node(uint64_t m, int change, int fs) {
  auto& nodes = mlobjectkwaypartheapnodes[fs];
  if (m < nodes.size()) nodes[m] = uint32_t(int64_t(nodes[m]) + change);
}

// Tells the lookup each node's new position as the shared heap templates move it.
auto placer(int fs) {
  return [fs](uint64_t p, const mlobjectkwaypartheap_record& node) {
    lookup_at(node.mlobject, node.destination, fs) = uint32_t(p);
  };
}

// The position after the last node, 0 for an empty heap (the array then holds position 0 alone).
void set_index(int fs) {
  const size_t n = mlobjectkwaypartheap[fs].size();
  mlobjectkwaypartheapindex[fs] = n < 2 ? 0 : n;
}

bool valid_destination(int d, int fs) {
  if (d < 0 || uint64_t(d) >= k_of(fs)) {
    print_error("ERROR: Invalid destination partition detected\n");
    return false;
  }
  return true;
}

}  // namespace

void mlobjectkwaypartgains_table::add_timed_to_all(uint64_t m, double t, double u) {
  make_timed();
  const size_t i = at(m, 0);
  for (size_t j = 0; j < size_t(k); ++j) {
    T[i + j] += t;
    UD[i + j] += u;
  }
}

void mlobjectkwaypartgains_table::make_weighted_apart() {
  if (!WG.empty() || NWG.empty()) return;
  WG = NWG;
  WGbase = NWGbase;
}

void mlobjectkwaypartgains_table::make_timed() {
  if (!T.empty() || NWG.empty()) return;
  zeroed_vector<double>(NWG.size()).swap(T);
  zeroed_vector<double>(NWG.size()).swap(UD);
}

void mlobjectkwaypartgains_table::assign(uint64_t n, uint64_t partitions) {
  k = partitions;
  // Made afresh (never resized): zeroed memory is what a zeroed vector relies on.
  zeroed_vector<int64_t>(size_t(n * k)).swap(NWG);
  make_pages(NWG);
  zeroed_vector<int64_t>(size_t(n)).swap(NWGbase);
  for (auto* v : {&WG, &WGbase}) zeroed_vector<int64_t>().swap(*v);
  zeroed_vector<double>().swap(T);
  zeroed_vector<double>().swap(UD);
}

void mlobjectkwaypartgains_table::zero() {
  // Written over in place, on the threads: a recount after every iteration would otherwise
  // make and fault in a fresh table each time. The optional arrays go, as a fresh table has none.
  int64_t* const data = NWG.data();
  const int64_t n = int64_t(NWG.size());
#pragma omp parallel for schedule(static) num_threads(std::max(1, maxthreads)) if (n >= (int64_t(1) << 20))
  for (int64_t i = 0; i < n; ++i) data[i] = 0;
  std::fill(NWGbase.begin(), NWGbase.end(), 0);
  for (auto* v : {&WG, &WGbase}) zeroed_vector<int64_t>().swap(*v);
  zeroed_vector<double>().swap(T);
  zeroed_vector<double>().swap(UD);
}

void mlobjectkwaypartgains_table::clear() { assign(0, 0); }

// ---- heap ----------------------------------------------------------------------------------

void init_mlobjectkwaypartheap(uint64_t capacity, int fs) {
  // The capacity (k nodes per movable mlobject) is what the heap may reach; the candidate
  // strategies fill a small part of it, so the node array starts with the unused position 0
  // alone and grows as insertions need.
  mlobjectkwaypartheap[fs].assign(1, mlobjectkwaypartheap_record{});
  mlobjectkwaypartheapsize[fs] = capacity;
  mlobjectkwaypartheapindex[fs] = 0;
}

void clear_mlobjectkwaypartheap(int fs) {
  std::vector<mlobjectkwaypartheap_record>().swap(mlobjectkwaypartheap[fs]);
  mlobjectkwaypartheapsize[fs] = 0;
  mlobjectkwaypartheapindex[fs] = 0;
}

int kwaypart_pairs_fit(int fs) {
  const uint64_t n = size_of(fs), k = k_of(fs);
  if (k == 0 || n < uint64_t(UINT32_MAX) / k) return 1;
  print_error("ERROR: %lu mlobjects in %lu partitions exceed the k-way heap's 32-bit positions\n", (unsigned long)n,
              (unsigned long)k);
  return 0;
}

void create_mlobjectkwaypartheaplookup(int fs) {
  const uint64_t n = size_of(fs);
  zeroed_vector<uint32_t>(size_t(n * k_of(fs))).swap(mlobjectkwaypartheaplookup[fs]);
  make_pages(mlobjectkwaypartheaplookup[fs]);
  mlobjectkwaypartheapnodes[fs].assign(size_t(n), 0);
  mlobjectkwaypartheaplookupsize[fs] = n;
}

void init_mlobjectkwaypartheaplookup(int fs) {
  const uint64_t n = size_of(fs);
  auto& l = mlobjectkwaypartheaplookup[fs];
  const uint64_t index = mlobjectkwaypartheapindex[fs];
  if (mlobjectkwaypartheaplookupsize[fs] == n && l.size() == n * k_of(fs) && index != 0) {
    // Only the entries of the nodes in the heap are set: clearing them costs the heap's size,
    // not the level's times k. (Without nodes a fresh zeroed table costs nothing either.)
    const auto& h = mlobjectkwaypartheap[fs];
    auto& nodes = mlobjectkwaypartheapnodes[fs];
    for (uint64_t p = 1; p < index && p < h.size(); ++p) {
      lookup_at(h[p].mlobject, h[p].destination, fs) = 0;
      if (h[p].mlobject < nodes.size()) nodes[h[p].mlobject] = 0;
    }
    return;
  }
  if (!l.empty()) {
    if (!mlobjectkwaypartheap[fs].empty()) mlobjectkwaypartheap[fs].resize(1);
    mlobjectkwaypartheapindex[fs] = 0;
  }
  create_mlobjectkwaypartheaplookup(fs);
}

void clear_mlobjectkwaypartheaplookup(int fs) {
  zeroed_vector<uint32_t>().swap(mlobjectkwaypartheaplookup[fs]);
  std::vector<uint32_t>().swap(mlobjectkwaypartheapnodes[fs]);
  mlobjectkwaypartheaplookupsize[fs] = 0;
}

void empty_mlobjectkwaypartheap(int fs) {
  if (mlobjectkwaypartheap[fs].empty()) return;
  init_mlobjectkwaypartheaplookup(fs);  // while the nodes still say which entries are set
  mlobjectkwaypartheap[fs].resize(1);
  mlobjectkwaypartheapindex[fs] = 0;
}

double mlobjectkwaypart_heap_value(uint64_t m, int d, int fs) {
  const mlobjectkwaypartgains_table& g = mlobjectkwaypartgains[fs];
  return mlobjects_partitioning_heap_value_calculation(
      g.wg(m, d), fs, mlobjectkwaypart_area(m, fs), g.t(m, d), g.ud(m, d));
}

void mlobjectkwaypartheap_insert(uint64_t m, int d, int fs) {
  if (!valid_destination(d, fs)) return;
  mlobjectkwaypartheap_insert_valued(m, d, mlobjectkwaypart_heap_value(m, d, fs), fs);
}

void mlobjectkwaypartheap_insert_valued(uint64_t m, int d, double value, int fs) {
  if (!valid_destination(d, fs)) return;
  auto& h = mlobjectkwaypartheap[fs];
  count_node(m, +1, fs);
  if (h.empty()) h.emplace_back();
  h.push_back(mlobjectkwaypartheap_record{value, uint32_t(m), d});
  heap_rise(h, h.size() - 1, placer(fs));
  set_index(fs);
}

void mlobjectkwaypartheap_update(uint64_t p, uint64_t m, int d, int fs) {
  if (!valid_destination(d, fs)) return;
  auto& h = mlobjectkwaypartheap[fs];
  h[p] = mlobjectkwaypartheap_record{mlobjectkwaypart_heap_value(m, d, fs), uint32_t(m), d};
  if (p > 1 && h[p].key > h[p / 2].key)
    heap_rise(h, p, placer(fs));
  else
    heap_sink(h, p, placer(fs));
}

void mlobjectkwaypartheap_heapify(uint64_t p, int fs) { heap_sink(mlobjectkwaypartheap[fs], p, placer(fs)); }

int mlobjectkwaypartheap_direct_delete(uint64_t p, int fs) {
  auto& h = mlobjectkwaypartheap[fs];
  if (h.empty()) {
    print_error("ERROR: Mlobjects Heap is Empty - Cannot Delete!\n");
    return 0;
  }
  if (p == 0 || p >= h.size() || p >= mlobjectkwaypartheapindex[fs]) {
    print_error("ERROR: Node %lu Exceeds Heap Size - Cannot Delete\n", (unsigned long)p);
    return 0;
  }
  lookup_at(h[p].mlobject, h[p].destination, fs) = 0;
  count_node(h[p].mlobject, -1, fs);
  heap_remove(h, p, placer(fs));
  set_index(fs);
  return 1;
}

int64_t get_mlobjectkwaypartheapnode(uint64_t& m, int& d, uint64_t p, int fs) {
  const auto& h = mlobjectkwaypartheap[fs];
  if (h.empty() || p == 0 || p >= h.size()) {
    print_error("ERROR: mlobject Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    return 0;
  }
  m = h[p].mlobject;
  d = h[p].destination;
  if (d < 0 || uint64_t(d) >= k_of(fs)) {
    print_error("ERROR: Corrupted mlobjectkwaypartheap. Invalid destination partition detected\n");
    return -1;
  }
  return mlobjectkwaypartgains[fs].nwg(m, d);
}

int64_t mlobjectkwaypartheap_extract_max(uint64_t& m, int& d, int fs) {
  if (mlobjectkwaypartheap[fs].empty()) {
    print_error("ERROR: mlobject Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    return 0;
  }
  const int64_t gain = get_mlobjectkwaypartheapnode(m, d, 1, fs);
  if (d < 0 || uint64_t(d) >= k_of(fs)) return gain;
  lookup_at(m, d, fs) = 0;
  count_node(m, -1, fs);
  heap_remove(mlobjectkwaypartheap[fs], 1, placer(fs));
  set_index(fs);
  return gain;
}

int dump_mlobjectkwaypartheap(int fs) {
  const auto& h = mlobjectkwaypartheap[fs];
  const uint64_t index = mlobjectkwaypartheapindex[fs];
  print_divider_line();
  printf("Dumping Mlobject Heap:\n");
  if (h.empty() || index == 0) {
    printf("Mlobjects Heap is Empty.\n");
    print_divider_line();
    return 1;
  }
  for (uint64_t p = 1; p < index; ++p) {
    const auto& n = h[p];
    const uint64_t back = lookup_at(n.mlobject, n.destination, fs);
    if (back != p) {
      print_error("ERROR: Inconsistent Mlobject Heap Reverse Lookup Detected! Mlobject %lu\n",
                  (unsigned long)(offset_of(fs) + n.mlobject));
      return 0;
    }
    printf("Node %lu: Mlobject: %s (%lu), ", (unsigned long)p, name_of(n.mlobject, fs).c_str(),
           (unsigned long)n.mlobject);
    printf("Dest Partition: %d, ", n.destination);
    printf("Value: %lf, ", n.key);
    printf("Reverse Lookup Node: %lu \n", (unsigned long)back);
  }
  print_divider_line();
  return 1;
}

// ---- list and candidates -------------------------------------------------------------------

void init_mlobjectkwaypartlist(const std::vector<uint64_t>& considered, int fs) {
  const uint64_t n = size_of(fs), k = k_of(fs);
  auto& list = mlobjectkwaypartlist[fs];
  clear_mlobjectkwaypartstars(fs);
  list.assign(n, mlobjectkwaypartlist_record{});
  mlobjectkwaypartgains[fs].assign(n, k);
  auto& areas = mlobjectkwaypartareas[fs];
  areas.resize(n);
  const uint64_t offset = offset_of(fs);
#pragma omp parallel for schedule(static) num_threads(std::max(1, maxthreads))
  for (int64_t m = 0; m < int64_t(n); ++m) areas[size_t(m)] = get_mlobjectsCCs_mlobject_area(uint64_t(m), offset, fs);
  for (uint64_t m : considered)
    if (m < n) list[m].considered = 1;
}

double mlobjectkwaypart_area(uint64_t m, int fs) {
  const auto& areas = mlobjectkwaypartareas[fs];
  return m < areas.size() ? areas[m] : get_mlobjectsCCs_mlobject_area(m, offset_of(fs), fs);
}

void make_mlobjectkwaypartstars(int fs) {
  const auto& list = mlobjectkwaypartlist[fs];
  const uint64_t offset = offset_of(fs), size = size_of(fs), n = list.size();
  const bool weights = FMweightsactivated[fs] != 0;
  const int threads = std::max(1, maxthreads);
  for (int s = 0; s < 2; ++s) {
    mlobjectkwaypartstars_side& side = mlobjectkwaypartstars[fs][size_t(s)];
    side = mlobjectkwaypartstars_side{};
    const auto& records = (s == 0 ? mlobjectsCCs[fs] : mlobjectsCCsaux[fs]).records;
    if (n > UINT32_MAX || offset + n > records.size()) continue;
    std::vector<uint32_t> first(n + 1, 0);
    int plain = 1;
    // Unweighted, a predecessor connection that also stands for the connection back counts 2 in
    // every amount: one amount for the whole side cannot say so.
    const bool doubled = s == 1 && !weights && mlobjectsCCtype == 2;
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads) reduction(min : plain)
    for (int64_t i = 0; i < int64_t(n); ++i) {
      if (doubled) {
        thread_local std::vector<uint8_t> counts;
        unweighted_predecessor_connections(offset + uint64_t(i), counts, fs);
        for (uint8_t c : counts)
          if (c != 1) plain = 0;
      }
      uint64_t count = 0;
      for (const mlobject_connection& c : records[offset + uint64_t(i)].ccs) {
        if (weights && (c.weight == 0 || c.weight > UINT32_MAX || c.timing != 0 || c.userdefined != 0)) plain = 0;
        if (c.index >= offset && c.index - offset < size && list[c.index - offset].considered) ++count;
      }
      if (count > UINT32_MAX) plain = 0;
      first[size_t(i) + 1] = uint32_t(count);
    }
    // Beyond 32 bits the moves read the records themselves.
    uint64_t total = 0;
    for (uint64_t i = 0; i < n && plain; ++i) {
      total += first[i + 1];
      if (total > UINT32_MAX) plain = 0;
      first[i + 1] = uint32_t(total);
    }
    if (!plain) continue;
    side.target.resize(first[n]);
    side.weight.resize(first[n]);
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
    for (int64_t i = 0; i < int64_t(n); ++i) {
      uint64_t at = first[size_t(i)];
      for (const mlobject_connection& c : records[offset + uint64_t(i)].ccs)
        if (c.index >= offset && c.index - offset < size && list[c.index - offset].considered) {
          side.target[at] = uint32_t(c.index - offset);
          side.weight[at++] = weights ? uint32_t(c.weight) : 1;
        }
    }
    side.timing = weights ? 0.0 : 1.0;
    side.first = std::move(first);
  }
}

void clear_mlobjectkwaypartstars(int fs) {
  for (auto& side : mlobjectkwaypartstars[fs]) side = mlobjectkwaypartstars_side{};
}

void clear_mlobjectkwaypartlist(int fs) {
  clear_mlobjectkwaypartstars(fs);
  std::vector<mlobjectkwaypartlist_record>().swap(mlobjectkwaypartlist[fs]);
  std::vector<double>().swap(mlobjectkwaypartareas[fs]);
  mlobjectkwaypartgains[fs].clear();
}

int insert_mlobjects_partitions_into_mlobjectkwaypartlist(int fs) {
  const mlobjects_graph& g = mlobjectsCCs[fs];
  const uint64_t offset = offset_of(fs), k = k_of(fs);
  auto& list = mlobjectkwaypartlist[fs];
  const auto& parts = mlpartitions[fs];
  // The names are looked up on all threads (the costly part), the partitions then written in
  // member order on this one, as one thread would: the same result, errors included.
  std::vector<uint64_t> first(k + 1, 0);
  for (uint64_t i = 0; i < k; ++i) first[i + 1] = first[i] + parts[i].count();
  std::vector<uint64_t> found(first[k]);
  const uint64_t none = UINT64_MAX;
  const mlobjects_level_index& identity = mlobjects_level_identity(g, level_of(fs), fs);
  // Over all members at once, not per mlpartition, so that a few large ones keep every thread busy.
#pragma omp parallel for schedule(dynamic, 512) num_threads(std::max(1, maxthreads))
  for (int64_t x = 0; x < int64_t(first[k]); ++x) {
    const uint64_t i = uint64_t(std::upper_bound(first.begin(), first.end(), uint64_t(x)) - first.begin()) - 1;
    const uint64_t j = uint64_t(x) - first[i];
    uint64_t bucket = 0;
    int slot = 0, hit = 0;
    const uint64_t index =
        mlobjects_identity_find(g, identity, parts[i].types[j], parts[i].members[j], bucket, slot, hit, fs);
    found[size_t(x)] = hit && index >= offset && index - offset < list.size() ? index - offset : none;
  }
  for (uint64_t i = 0; i < k; ++i) {
    for (uint64_t j = 0; j < parts[i].count(); ++j) {
      const uint64_t m = found[first[i] + j];
      if (m == none) {
        print_error("ERROR: Inserting mlobjects into mlobjectkwaypartlist FAILED due to mlobjectsCCslookuphash "
                    "inconsistency (%s)\n",
                    get_mlpartition_member_name(i, j, fs).c_str());
        return 0;
      }
      list[m].partition = list[m].actualpartition = int32_t(i);
    }
  }
  // Every considered mlobject moves out of its partition's area: one in none means the
  // mlpartitions and the level's lookup have parted, and no pass can run on them.
  for (uint64_t m = 0; m < list.size(); ++m)
    if (list[m].considered && (list[m].partition < 0 || uint64_t(list[m].partition) >= k)) {
      print_error("ERROR: Inserting mlobjects into mlobjectkwaypartlist FAILED due to mlobjectsCCslookuphash "
                  "inconsistency (%s)\n",
                  get_mlobjectsCCs_mlobject_name(m, offset, fs).c_str());
      return 0;
    }
  return 1;
}

void insert_mlobjectkwaypartlist_movable_mlobjects(const std::vector<uint64_t>& ids, int fs) {
  auto& list = mlobjectkwaypartlist[fs];
  for (uint64_t m : ids)
    if (m < list.size() && list[m].considered) list[m].movable = 1;
}

int insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(int fs) {
  const int strategy = mlobjectkwaypartheapsizestartegy[fs];
  const uint64_t k = k_of(fs), offset = offset_of(fs), size = size_of(fs);
  const bool weights = FMweightsactivated[fs] != 0;
  auto& list = mlobjectkwaypartlist[fs];
  if (strategy == 3) {
    // Every other partition of every movable mlobject: the nodes are known in advance, and a
    // heap grown by doubling would hold up to twice their room.
    uint64_t movable = 0;
    for (const auto& r : list) movable += r.movable && r.considered;
    auto& h = mlobjectkwaypartheap[fs];
    const uint64_t need = std::max<uint64_t>(mlobjectkwaypartheapindex[fs], 1) + movable * (k ? k - 1 : 0);
    if (need > h.capacity()) h.reserve(size_t(need));
  }
  if (strategy >= 0 && strategy <= 2 && mlobjectsCCtype != 2 && mlobjectsCCtype != 3) {
    for (const auto& r : list)
      if (r.movable && r.considered) {
        print_error("ERROR: Invalid mlobjectsCCtype%d\n", mlobjectsCCtype);
        return 0;
      }
    return 1;
  }
  if (strategy < 0 || strategy > 3) return 1;
  const uint64_t picks = strategy == 3 ? (k ? k - 1 : 0) : strategy == 0 ? 1 : strategy == 1 ? std::min<uint64_t>(k, 15) : k;
  // The destinations of each movable mlobject and their heap values only read the gains and the
  // connections, so they are found side by side, a slice of the mlobjects at a time; the nodes
  // then enter the heap one after another in mlobject order, as one thread would enter them.
  std::vector<uint64_t> movables;
  for (uint64_t m = 0; m < list.size(); ++m)
    if (list[m].movable && list[m].considered) movables.push_back(m);
  const int64_t slice = 16384;
  std::vector<int32_t> dest(size_t(std::min<int64_t>(slice, int64_t(movables.size())) * int64_t(picks)));
  std::vector<double> key(dest.size());
  std::vector<uint32_t> taken(size_t(std::min<int64_t>(slice, int64_t(movables.size()))));
  const bool pure = mlobjectpartheapscaledvalues[fs] == 0 || mlobjectpartheapscaledvalues[fs] == 1;
  for (int64_t from = 0; from < int64_t(movables.size()); from += slice) {
    const int64_t n = std::min<int64_t>(slice, int64_t(movables.size()) - from);
#pragma omp parallel num_threads(std::max(1, maxthreads)) if (n >= 1024)
    {
      std::vector<uint64_t> tally(k);
      auto count = [&](const std::vector<mlobjectsccs_record>& records, uint64_t m) {
        for (const mlobject_connection& c : records[offset + m].ccs) {
          if (c.index < offset || c.index - offset >= size) continue;
          const auto& t = list[c.index - offset];
          if (!t.considered || t.partition < 0 || uint64_t(t.partition) >= k) continue;
          tally[size_t(t.partition)] += weights ? c.weight : 1;
        }
      };
#pragma omp for schedule(dynamic, 256)
      for (int64_t q = 0; q < n; ++q) {
        const uint64_t m = movables[size_t(from + q)];
        const mlobjectkwaypartlist_record& r = list[m];
        int32_t* d = dest.data() + size_t(q) * picks;
        uint32_t got = 0;
        if (strategy == 3) {
          for (uint64_t x = 0; x < k; ++x)
            if (int(x) != r.partition) d[got++] = int32_t(x);
        } else {
          std::fill(tally.begin(), tally.end(), 0);
          if (mlobjectsCCtype == 2) count(mlobjectsCCsaux[fs].records, m);
          else {
            count(mlobjectsCCs[fs].records, m);
            count(mlobjectsCCsaux[fs].records, m);
          }
          for (uint64_t p = 0; p < picks; ++p) {
            int best = -1;
            uint64_t most = 0;
            for (uint64_t x = 0; x < k; ++x)
              if (int(x) != r.partition && tally[x] > most) {
                most = tally[x];
                best = int(x);
              }
            if (best < 0) break;
            tally[size_t(best)] = 0;
            d[got++] = best;
          }
        }
        taken[size_t(q)] = got;
        if (pure)
          for (uint32_t j = 0; j < got; ++j) key[size_t(q) * picks + j] = mlobjectkwaypart_heap_value(m, d[j], fs);
      }
    }
    for (int64_t q = 0; q < n; ++q) {
      const uint64_t m = movables[size_t(from + q)];
      for (uint32_t j = 0; j < taken[size_t(q)]; ++j) {
        const int d = dest[size_t(q) * picks + j];
        if (pure) mlobjectkwaypartheap_insert_valued(m, d, key[size_t(q) * picks + j], fs);
        else mlobjectkwaypartheap_insert(m, d, fs);
      }
    }
  }
  return 1;
}

void dump_mlobjectkwaypartlist(int fs) {
  const auto& list = mlobjectkwaypartlist[fs];
  if (list.empty()) return;
  const uint64_t offset = offset_of(fs);
  print_divider_line();
  printf("Dumping Partitioning information per Mlobject:\n");
  for (uint64_t m = 0; m < list.size(); ++m) {
    const auto& r = list[m];
    const mlobjectkwaypartgains_table& g = mlobjectkwaypartgains[fs];
    print_divider_line();
    printf("Mlobject: %s\n", name_of(m, fs).c_str());
    printf("Mlobject index: %lu, Partition: %d, Actual Partition: %d, Gains: ", (unsigned long)(offset + m),
           r.partition, r.actualpartition);
    for (int j = 0; j < int(g.k); ++j)
      printf("(NWG: %ld | WG: %ld | T: %lf | UD: %lf), ", (long)g.nwg(m, j), (long)g.wg(m, j), g.t(m, j), g.ud(m, j));
    printf("Locked: %d Movable: %d Considered: %d\n", r.locked, r.movable, r.considered);
  }
  print_divider_line();
}

int mlobjectkwaypartheap_mlobjectkwaypartlist_verification(int fs) {
  const auto& list = mlobjectkwaypartlist[fs];
  const auto& h = mlobjectkwaypartheap[fs];
  const bool heap = !h.empty();
  const uint64_t k = k_of(fs);
  if (mlobjectkwaypartheaplookup[fs].size() < list.size() * k) return 1;
  for (uint64_t m = 0; m < list.size(); ++m) {
    const auto& r = list[m];
    if (!r.movable || !r.considered) continue;
    for (uint64_t j = 0; j < k; ++j) {
      const uint64_t p = lookup_at(m, int(j), fs);
      if (int(j) != r.partition && heap) {
        if (p != 0 && (p >= h.size() || h[p].mlobject != m)) {
          print_error("VERIFICATION ERROR: Detected inconsistency for Mlobject %s between Mlobjectkwaypartheap and "
                      "Mlobjectkwaypartlist mlobject heap node = %lu mlobjectlist node = %lu\n",
                      name_of(m, fs).c_str(), (unsigned long)(p < h.size() ? h[p].mlobject : 0), (unsigned long)m);
          return 0;
        }
      } else if (p != 0) {
        print_error("VERIFICATION ERROR: %s partition %lu exists in heap while it should not\n", name_of(m, fs).c_str(),
                    (unsigned long)j);
        return 0;
      }
    }
  }
  return 1;
}

// ---- log ----------------------------------------------------------------------------------

void start_mlobjectkwaypartitionlog(const std::vector<double>& areas, int fs) {
  clear_mlobjectkwaypartitionlog(fs);
  mlobjectkwaypartitionlogstartareas[fs] = areas;
}

void insert_move_mlobjectkwaypartitionlog(uint64_t cutsize, int64_t gain, uint64_t m, int from, int d, int fs) {
  mlobjectkwaypartitionlog[fs].push_back(mlobjectkwaypartitionlog_record{cutsize, gain, d, from, m});
}

namespace {

// The areas after one more logged move, with the same operations the pass applied to its own.
void replay_move(std::vector<double>& areas, const mlobjectkwaypartitionlog_record& e, int fs) {
  const double a = mlobjectkwaypart_area(e.mlobject, fs);
  if (e.destination >= 0 && size_t(e.destination) < areas.size()) areas[size_t(e.destination)] += a;
  if (e.source >= 0 && size_t(e.source) < areas.size()) areas[size_t(e.source)] -= a;
}

}  // namespace

std::vector<double> mlobjectkwaypartitionlog_areas(int64_t index, int fs) {
  std::vector<double> areas = mlobjectkwaypartitionlogstartareas[fs];
  const auto& log = mlobjectkwaypartitionlog[fs];
  for (int64_t i = 0; i <= index && size_t(i) < log.size(); ++i) replay_move(areas, log[size_t(i)], fs);
  return areas;
}

void clear_mlobjectkwaypartitionlog(int fs) {
  std::vector<mlobjectkwaypartitionlog_record>().swap(mlobjectkwaypartitionlog[fs]);
  std::vector<double>().swap(mlobjectkwaypartitionlogstartareas[fs]);
}

int dump_mlobjectkwaypartitionlog(int fs) {
  const auto& log = mlobjectkwaypartitionlog[fs];
  if (log.empty()) {
    print_error("ERROR: Mlobjects Partition Log is Empty!\n");
    return 0;
  }
  print_divider_line();
  printf("Dumping k-way Partition Log:\n");
  std::vector<std::string> lines{"Index\tMlobject\tCutsize\tGain\tDest Partition\tMIN area\tMAX area\tArea Ratio\t"};
  char buf[512];
  std::vector<double> areas = mlobjectkwaypartitionlogstartareas[fs];
  for (size_t i = 0; i < log.size(); ++i) {
    const auto& e = log[i];
    replay_move(areas, e, fs);
    double lo = 0, hi = 0;
    if (!areas.empty()) {
      lo = *std::min_element(areas.begin(), areas.end());
      hi = *std::max_element(areas.begin(), areas.end());
    }
    const int part = e.mlobject < mlobjectkwaypartlist[fs].size() ? mlobjectkwaypartlist[fs][e.mlobject].partition : -1;
    snprintf(buf, sizeof buf, "%lu\t%s\t%ld\t%ld\t%d\t%.3f\t%.3f\t%.3f\t", (unsigned long)i,
             name_of(e.mlobject, fs).c_str(), (long)e.cutsize, (long)e.gain, part, lo, hi, hi / lo);
    lines.emplace_back(buf);
  }
  dump_columnformatted_report(lines, 0);
  print_divider_line();
  return 1;
}

void clear_kwaypartition_state(int fs) {
  clear_mlobjectkwaypartheap(fs);
  clear_mlobjectkwaypartheaplookup(fs);
  clear_mlobjectkwaypartlist(fs);
  clear_mlobjectkwaypartitionlog(fs);
}
