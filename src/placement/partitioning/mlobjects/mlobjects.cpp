#include "placement/partitioning/mlobjects/mlobjects.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <thread>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <omp.h>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/threaded_room.h"
#include "placement/partitioning/mlobjects/parallel_sorts.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

per_flow_step<mlobjects_graph> mlobjectsCCs;
per_flow_step<mlobjects_graph> mlobjectsCCsaux;

namespace {

// A graph holds its levels while `built`; the predecessor side is located through the
// successor side's sizes and offsets.
const mlobjects_graph& levels_of(int fs) { return mlobjectsCCs[fs]; }

const mlobjectsccs_record& rec(const mlobjects_graph& g, uint64_t index, uint64_t offset) {
  return g.records[index + offset];
}

}  // namespace

// ---- records ----------------------------------------------------------------------------

void insert_mlobject_into_mlobjectsCCs(int type, uint64_t bucket, int slot, uint64_t group, uint64_t index, int fs) {
  mlobjects_graph& g = mlobjectsCCs[fs];
  if (g.records.size() <= index) g.records.resize(index + 1);
  mlobjectsccs_record& r = g.records[index];
  r.type = type;
  r.id = mlobject_id_record{bucket, type == MLOBJECT_MLCLUSTER ? 0 : slot, type == MLOBJECT_SDP ? group : 0};
  std::vector<mlobject_connection>().swap(r.ccs);
  g.built = true;
}

void insert_mlobjectCC_into_mlobjectsCCs(uint64_t index, int type, uint64_t bucket, int slot, uint64_t group,
                                         uint64_t weight, double timing, double userdefined, uint64_t connected,
                                         int fs) {
  mlobject_connection c;
  c.type = type;
  c.id = mlobject_id_record{bucket, type == MLOBJECT_MLCLUSTER ? 0 : slot, type == MLOBJECT_SDP ? group : 0};
  c.weight = weight;
  c.timing = timing;
  c.userdefined = userdefined;
  c.index = connected;
  mlobjectsCCs[fs].records[index].ccs.push_back(c);
}

// ---- lookup -------------------------------------------------------------------------------

namespace {
// Buckets [from, size) of the lookup as fresh ones (two free slots each), after those kept;
// each bucket's slots are an allocation of their own, made side by side.
void fresh_buckets(mlobjects_graph& g, uint64_t from, uint64_t size) {
  g.lookup.resize(from);
  resize_on_threads(g.lookup, size, maxthreads);
  const int64_t n = int64_t(size) - int64_t(from);
#pragma omp parallel for schedule(static, 4096) num_threads(std::max(1, maxthreads)) if (n >= 16384)
  for (int64_t b = 0; b < n; ++b) g.lookup[from + uint64_t(b)].slots.resize(2);
}
}  // namespace

void init_mlobjectsCCslookuphash(mlobjects_graph& g, uint64_t count) {
  fresh_buckets(g, 0, count + 1);
  g.cells.clear();
  g.identities.clear();
}

void resize_init_mlobjectsCCslookuphash(mlobjects_graph& g, int level, uint64_t count) {
  if (level < 1) {
    print_plain("ERROR: Invalid Level %d. Cannot resize mlobjectsCCslookuphash!\n", level);
    return;
  }
  const uint64_t keep = g.sizes[size_t(level - 1)] + 1;
  fresh_buckets(g, keep, keep + count);
  g.cells.resize(std::min<size_t>(g.cells.size(), keep - 1));
  if (g.identities.size() > size_t(level)) g.identities.resize(size_t(level));
}

int get_hashdepth_mlobjectsCCslookuphash(uint64_t bucket, int fs) {
  const auto& l = mlobjectsCCs[fs].lookup;
  return bucket < l.size() ? l[bucket].depth() : 0;
}
int get_hashdepth_mlobjectsCCslookuphashaux(uint64_t bucket, int fs) {
  const auto& l = mlobjectsCCsaux[fs].lookup;
  return bucket < l.size() ? l[bucket].depth() : 0;
}

namespace {
uint64_t segment_size(const mlobjects_graph& sides, int level) {
  if (level <= 0) return sides.sizes.empty() ? 0 : sides.sizes[0];
  return sides.sizes[size_t(level)] - sides.sizes[size_t(level - 1)];
}

// Enters a name at bucket b of the lookup: its slot, -1 when the name is there already.
int enter_name(mlobjects_lookup_bucket& b, std::string&& name, uint64_t index) {
  int slot = -1;
  for (int s = 0; s < b.depth(); ++s) {
    if (b.slots[size_t(s)].used == 1 && b.slots[size_t(s)].name == name) return -1;
    if (slot < 0 && b.slots[size_t(s)].used != 1) slot = s;
  }
  if (slot < 0) {
    slot = b.depth();
    b.slots.resize(size_t(slot + 2));
    b.slots[size_t(slot)].index = 0;
    b.slots[size_t(slot + 1)].index = 0;
  }
  mlobjects_lookup_slot& sl = b.slots[size_t(slot)];
  sl.name = std::move(name);
  sl.used = 1;
  sl.index = int64_t(index);
  return slot;
}

// The level's identities are made again after its records or names change.
void forget_identity(const mlobjects_graph& g, int level) {
  if (level >= 0 && size_t(level) < g.identities.size()) g.identities[size_t(level)].reset();
}

void set_cell(mlobjects_graph& g, uint64_t index, uint64_t bucket, int slot) {
  if (g.cells.size() <= index) g.cells.resize(index + 1);
  g.cells[index] = mlobjects_lookup_cell{uint32_t(bucket), int32_t(slot)};
}

}  // namespace

void insert_level_mlobjects_to_mlobjectsCCslookuphash(mlobjects_graph& g, int level, uint64_t first, uint64_t end,
                                                      int fs) {
  const uint64_t size = segment_size(g, level);
  const uint64_t offset = level <= 0 ? 0 : g.offsets[size_t(level)];
  const int64_t n = int64_t(end - first);
  std::vector<std::string> names(static_cast<size_t>(n));
  std::vector<uint64_t> buckets(static_cast<size_t>(n), UINT64_MAX);  // none for a group
  std::vector<char> twice(static_cast<size_t>(n), 0);
  forget_identity(g, level);
  if (g.cells.size() < end) g.cells.resize(end);
  for (uint64_t i = first; i < end; ++i) g.cells[i] = mlobjects_lookup_cell{};
  const int threads = std::max(1, maxthreads);
#pragma omp parallel num_threads(threads)
  {
#pragma omp for schedule(static, 1024)
    for (int64_t i = 0; i < n; ++i) {
      const mlobjectsccs_record& r = g.records[first + uint64_t(i)];
      if (r.type == MLOBJECT_SDP) continue;
      names[size_t(i)] = mlobject_name(r.type, r.id, fs);
      buckets[size_t(i)] = offset + hashstring(names[size_t(i)], size);
    }
    // Each thread fills the buckets of its own residue in record order: every bucket's slots
    // come out as the inserts one after another would leave them.
    const uint64_t t = uint64_t(omp_get_thread_num()), T = uint64_t(omp_get_num_threads());
    for (int64_t i = 0; i < n; ++i) {
      const uint64_t b = buckets[size_t(i)];
      if (b == UINT64_MAX || b % T != t) continue;
      const int slot = enter_name(g.lookup[b], std::move(names[size_t(i)]), first + uint64_t(i));
      if (slot < 0) twice[size_t(i)] = 1;
      else g.cells[first + uint64_t(i)] = mlobjects_lookup_cell{uint32_t(b - offset), int32_t(slot)};
    }
  }
  for (int64_t i = 0; i < n; ++i)
    if (twice[size_t(i)])
      print_error("ERROR: Inconsistency in mlobjectsCCs Lookup. Identical Component (%s) Already Exists!\n",
                  names[size_t(i)].c_str());
}

bool copy_level_mlobjects_names(mlobjects_graph& g, const mlobjects_graph& twin, int level, uint64_t first,
                                uint64_t end) {
  if (level < 0 || size_t(level) >= g.sizes.size() || twin.sizes.size() <= size_t(level) ||
      twin.offsets.size() <= size_t(level) || g.offsets.size() <= size_t(level))
    return false;
  if (!std::equal(g.sizes.begin(), g.sizes.begin() + level + 1, twin.sizes.begin()) ||
      g.offsets[size_t(level)] != twin.offsets[size_t(level)])
    return false;
  const uint64_t size = segment_size(g, level);
  const uint64_t offset = level == 0 ? 0 : g.offsets[size_t(level)];
  if (end - first != size || twin.records.size() < end || g.records.size() < end || twin.cells.size() < end ||
      twin.lookup.size() < offset + size + 1 || g.lookup.size() < offset + size + 1)
    return false;
  // A refused repeat is told once per side: such a level makes its names again.
  for (uint64_t i = first; i < end; ++i) {
    const mlobjectsccs_record &a = g.records[i], &b = twin.records[i];
    if (a.type != b.type || !(a.id == b.id) || (a.type != MLOBJECT_SDP && twin.cells[i].slot < 0)) return false;
  }
  forget_identity(g, level);
  if (g.cells.size() < end) g.cells.resize(end);
  std::copy(twin.cells.begin() + long(first), twin.cells.begin() + long(end), g.cells.begin() + long(first));
  const int64_t n = int64_t(size);
#pragma omp parallel for schedule(static, 4096) num_threads(std::max(1, maxthreads))
  for (int64_t b = 1; b <= n; ++b) g.lookup[offset + uint64_t(b)] = twin.lookup[offset + uint64_t(b)];
  // The level index reads only the records' kinds, identities and places, equal on both sides.
  if (size_t(level) < twin.identities.size() && twin.identities[size_t(level)]) {
    if (g.identities.size() <= size_t(level)) g.identities.resize(size_t(level) + 1);
    g.identities[size_t(level)] = twin.identities[size_t(level)];
  }
  return true;
}

void insert_mlobject_to_mlobjectsCCslookuphash(mlobjects_graph& g, std::string_view name, int level, uint64_t index) {
  const uint64_t size = segment_size(g, level);
  const uint64_t offset = level <= 0 ? 0 : g.offsets[size_t(level)];
  forget_identity(g, level);
  const uint64_t bucket = hashstring(name, size);
  const int slot = enter_name(g.lookup[offset + bucket], std::string(name), index);
  if (slot >= 0) set_cell(g, index, bucket, slot);
  else
    print_error("ERROR: Inconsistency in mlobjectsCCs Lookup. Identical Component (%.*s) Already Exists!\n",
                int(name.size()), name.data());
}

uint64_t mlobjects_lookup_find(const mlobjects_graph& g, std::string_view name, uint64_t size, uint64_t offset,
                               uint64_t& bucket, int& slot, int& found) {
  found = 0;
  bucket = size ? hashstring(name, size) : 0;
  slot = 0;
  if (!size || offset + bucket >= g.lookup.size()) return 0;
  const mlobjects_lookup_bucket& b = g.lookup[offset + bucket];
  for (int s = 0; s < b.depth(); ++s)
    if (b.slots[size_t(s)].used == 1 && b.slots[size_t(s)].name == name) {
      slot = s;
      found = 1;
      return uint64_t(b.slots[size_t(s)].index);
    }
  slot = b.depth();
  return 0;
}

const mlobjects_level_index& mlobjects_level_identity(const mlobjects_graph& g, int level, int fs) {
  if (level < 0) level = 0;
  if (g.identities.size() <= size_t(level)) g.identities.resize(size_t(level) + 1);
  auto& at = g.identities[size_t(level)];
  if (!at) {
    const uint64_t first = level >= 1 && size_t(level) < g.offsets.size() ? g.offsets[size_t(level)] : 0;
    const uint64_t size = size_t(level) < g.sizes.size() ? segment_size(g, level) : 0;
    at = std::make_shared<const mlobjects_level_index>(g, first, first + size, fs);
  }
  return *at;
}

uint64_t mlobjects_identity_find(const mlobjects_graph& g, const mlobjects_level_index& index, int type,
                                 const mlobject_id_record& id, uint64_t& bucket, int& slot, int& found, int fs) {
  found = 0;
  bucket = 0;
  slot = 0;
  const int64_t r = index.find(type, id, fs);
  if (r < 0 || !mlobjects_record_cell(g, uint64_t(r), bucket, slot)) return 0;
  found = 1;
  return uint64_t(r);
}

uint64_t get_mlobjectsCCs_mlobject_index_by_name(std::string_view name, uint64_t size, uint64_t offset,
                                                 uint64_t& bucket, int& slot, int& found, int fs) {
  return mlobjects_lookup_find(mlobjectsCCs[fs], name, size, offset, bucket, slot, found);
}
uint64_t get_mlobjectsCCsaux_mlobject_index_by_name(std::string_view name, uint64_t size, uint64_t offset,
                                                    uint64_t& bucket, int& slot, int& found, int fs) {
  return mlobjects_lookup_find(mlobjectsCCsaux[fs], name, size, offset, bucket, slot, found);
}

// ---- levels -------------------------------------------------------------------------------

uint64_t get_mlobjectsCCs_level_size(uint64_t& size, int level, int fs) {
  const mlobjects_graph& g = levels_of(fs);
  size = 0;
  if (level < 0 || size_t(level) >= g.sizes.size()) return size;
  size = segment_size(g, level);
  return size;
}

int mlobjects_mlcluster_level(int L) { return mlobjectCCsincludecomponents ? L - 1 : L; }

uint64_t get_mlobjectsCCs_level_offset(uint64_t& offset, int level, int fs) {
  const mlobjects_graph& g = levels_of(fs);
  offset = level >= 1 && size_t(level) < g.offsets.size() ? g.offsets[size_t(level)] : 0;
  return offset;
}

// ---- names and geometry -------------------------------------------------------------------

namespace {

const cellgroup_record* group_of(const mlobject_id_record& id, int fs) {
  if (!plmodules_built(fs)) return nullptr;
  const hashref m{id.first, id.slot};
  if (!design[fs].modules.valid(m)) return nullptr;
  const plmodule_record& p = plmodule(fs, m);
  return id.group < p.cellgroups.size() ? &p.cellgroups[id.group] : nullptr;
}

const cellgroup_preplacementbb_record* box_of(const mlobject_id_record& id, int fs) {
  if (plmodulecellgroupspreplacementBBs[fs] != 1 || !plmodules_built(fs)) return nullptr;
  const plmodule_record& p = plmodule(fs, hashref{id.first, id.slot});
  return id.group < p.cellgrouppreplacementBBs.size() ? &p.cellgrouppreplacementBBs[id.group] : nullptr;
}

double round_to(double v, double w) { return w > 0 ? std::round(v / w) * w : v; }

double widest_member(const cellgroup_record& g, int fs) {
  double w = 0;
  for (hashref c : g.members) {
    if (!design[fs].components.valid(c)) continue;
    const hashref lc = design[fs].components[c].libcell;
    if (const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot)) w = std::max(w, cell->width);
  }
  return w;
}

// The widest cell of a group and of every group related to it.
double widest_in_cluster(const mlobject_id_record& id, int fs) {
  const plmodule_record& p = plmodule(fs, hashref{id.first, id.slot});
  std::vector<char> seen(p.cellgroups.size(), 0);
  std::vector<uint64_t> todo{id.group};
  double w = 0;
  while (!todo.empty()) {
    const uint64_t k = todo.back();
    todo.pop_back();
    if (k >= p.cellgroups.size() || seen[k]) continue;
    seen[k] = 1;
    w = std::max(w, widest_member(p.cellgroups[k], fs));
    for (uint64_t r : p.cellgroups[k].relatives) todo.push_back(r);
  }
  return w;
}

struct port_pin {
  double x = 0, y = 0;
  int side = -1;
};

port_pin port_pin_of(const mlobject_id_record& id, int fs) {
  port_pin p;
  const DesignStep& d = design[fs];
  const hashref r{id.first, id.slot};
  if (!d.topmoduleports.valid(r)) return p;
  const uint64_t k = d.topmoduleports[r].orderindex;
  const hashref m = moduleportspmhash[fs];
  if (m.none() || !plmodules_built(fs) || !d.modules.valid(m)) return p;
  const plmodule_record& pm = plmodule(fs, m);
  if (k >= pm.portpinx.size() || k >= pm.portpiny.size() || k >= pm.portpinside.size()) return p;
  p.x = pm.portpinx[k];
  p.y = pm.portpiny[k];
  p.side = pm.portpinside[k];
  return p;
}

const libcell_record* cell_of(const mlobject_id_record& id, int fs) {
  const hashref c{id.first, id.slot};
  if (!design[fs].components.valid(c)) return nullptr;
  const hashref lc = design[fs].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

const mlclusters_record* cluster_of(const mlobject_id_record& id, int fs) {
  return id.first < mlclusters[fs].size() ? &mlclusters[fs][id.first] : nullptr;
}

}  // namespace

std::string mlobject_name(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT: return design[fs].components.name(hashref{id.first, id.slot});
    case MLOBJECT_MLCLUSTER: {
      const mlclusters_record* m = cluster_of(id, fs);
      return m && !m->name.empty() ? m->name : "MLC" + std::to_string(id.first);
    }
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(id, fs);
      return g ? g->name : std::string();
    }
    case MLOBJECT_PORT: return design[fs].topmoduleports.name(hashref{id.first, id.slot});
    default: return std::string();
  }
}

std::string get_mlobjectsCCs_mlobject_name(uint64_t index, uint64_t offset, int fs) {
  const mlobjectsccs_record& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_name(r.type, r.id, fs);
}
std::string get_mlobjectsCCs_mlobject_CC_name(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  const mlobject_connection& c = rec(mlobjectsCCs[fs], index, offset).ccs[k];
  return mlobject_name(c.type, c.id, fs);
}
std::string get_mlobjectsCCsaux_mlobject_CC_name(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  const mlobject_connection& c = rec(mlobjectsCCsaux[fs], index, offset).ccs[k];
  return mlobject_name(c.type, c.id, fs);
}

double mlobject_x(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT:
      return design[fs].components.valid(hashref{id.first, id.slot}) ? design[fs].components[hashref{id.first, id.slot}].x
                                                                     : 0;
    case MLOBJECT_MLCLUSTER: return cluster_of(id, fs) ? cluster_of(id, fs)->x : 0;
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(id, fs);
      if (!g) return 0;
      const cellgroup_preplacementbb_record* b = box_of(id, fs);
      return round_to(g->originx + corexoffset[fs] + (b ? b->x : 0), plsite.width);
    }
    case MLOBJECT_PORT: {
      const port_pin p = port_pin_of(id, fs);
      if (p.side == SIDE_EAST) return p.x - pinheight[1];
      if (p.side == SIDE_SOUTH || p.side == SIDE_NORTH) return p.x - pinsize[0] / 2;
      return p.x;
    }
    default: return 0;
  }
}

double mlobject_y(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT:
      return design[fs].components.valid(hashref{id.first, id.slot}) ? design[fs].components[hashref{id.first, id.slot}].y
                                                                     : 0;
    case MLOBJECT_MLCLUSTER: return cluster_of(id, fs) ? cluster_of(id, fs)->y : 0;
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(id, fs);
      if (!g) return 0;
      const cellgroup_preplacementbb_record* b = box_of(id, fs);
      const auto& rows = design[fs].rows;
      const double rowy = g->originy >= 0 && size_t(g->originy) < rows.size() ? rows[size_t(g->originy)].y : 0;
      return round_to(rowy + (b ? b->y : 0), plsite.height);
    }
    case MLOBJECT_PORT: {
      const port_pin p = port_pin_of(id, fs);
      if (p.side == SIDE_SOUTH) return p.y - pinheight[0];
      if (p.side == SIDE_WEST || p.side == SIDE_EAST) return p.y - pinsize[1] / 2;
      return p.y;
    }
    default: return 0;
  }
}

double mlobject_width(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT: {
      const libcell_record* c = cell_of(id, fs);
      return c ? c->width : 0;
    }
    case MLOBJECT_MLCLUSTER: return cluster_of(id, fs) ? cluster_of(id, fs)->width : 0;
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(id, fs);
      if (!g) return 0;
      if (const cellgroup_preplacementbb_record* b = box_of(id, fs)) return round_to(b->width, plsite.width);
      const double wg = widest_member(*g, fs), wc = widest_in_cluster(id, fs);
      return round_to(g->columns * wg + (g->columns - 1) * (g->xstride - wc), plsite.width);
    }
    case MLOBJECT_PORT: {
      const port_pin p = port_pin_of(id, fs);
      if (p.side == SIDE_SOUTH || p.side == SIDE_NORTH) return pinsize[0];
      if (p.side == SIDE_WEST || p.side == SIDE_EAST) return pinheight[1];
      return 0;
    }
    default: return 0;
  }
}

double mlobject_height(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT: {
      const libcell_record* c = cell_of(id, fs);
      return c ? c->height : 0;
    }
    case MLOBJECT_MLCLUSTER: return cluster_of(id, fs) ? cluster_of(id, fs)->height : 0;
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(id, fs);
      if (!g) return 0;
      if (const cellgroup_preplacementbb_record* b = box_of(id, fs)) return round_to(b->height, plsite.height);
      return round_to(std::max(plsite.height, double(g->ystride * g->rows) * plsite.height), plsite.height);
    }
    case MLOBJECT_PORT: {
      const port_pin p = port_pin_of(id, fs);
      if (p.side == SIDE_SOUTH || p.side == SIDE_NORTH) return pinheight[0];
      if (p.side == SIDE_WEST || p.side == SIDE_EAST) return pinsize[1];
      return 0;
    }
    default: return 0;
  }
}

double mlobject_area(int type, const mlobject_id_record& id, int fs) {
  switch (type) {
    case MLOBJECT_COMPONENT: {
      const libcell_record* c = cell_of(id, fs);
      return c ? c->width * c->height : 0;
    }
    case MLOBJECT_MLCLUSTER: return cluster_of(id, fs) ? cluster_of(id, fs)->area : 0;
    case MLOBJECT_SDP:
    case MLOBJECT_PORT: return mlobject_height(type, id, fs) * mlobject_width(type, id, fs);
    default: return 0;
  }
}

double mlobject_own_area(int type, const mlobject_id_record& id, int fs) { return mlobject_area(type, id, fs); }

double get_mlobjectsCCs_mlobject_x_coordinate(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_x(r.type, r.id, fs);
}
double get_mlobjectsCCs_mlobject_y_coordinate(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_y(r.type, r.id, fs);
}
double get_mlobjectsCCs_mlobject_width(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_width(r.type, r.id, fs);
}
double get_mlobjectsCCs_mlobject_height(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_height(r.type, r.id, fs);
}
double get_mlobjectsCCs_mlobject_area(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  return mlobject_area(r.type, r.id, fs);
}

uint64_t get_mlobjectsCCs_mlobject_contents(uint64_t index, uint64_t offset, int fs) {
  const auto& r = rec(mlobjectsCCs[fs], index, offset);
  switch (r.type) {
    case MLOBJECT_COMPONENT:
    case MLOBJECT_PORT: return 1;
    case MLOBJECT_MLCLUSTER: return cluster_of(r.id, fs) ? cluster_of(r.id, fs)->members.size() : 0;
    case MLOBJECT_SDP: {
      const plmodule_record& p = plmodule(fs, hashref{r.id.first, r.id.slot});
      std::vector<char> seen(p.cellgroups.size(), 0);
      std::vector<uint64_t> todo{r.id.group};
      uint64_t n = 0;
      while (!todo.empty()) {
        const uint64_t k = todo.back();
        todo.pop_back();
        if (k >= p.cellgroups.size() || seen[k]) continue;
        seen[k] = 1;
        n += p.cellgroups[k].members.size();
        for (uint64_t q : p.cellgroups[k].relatives) todo.push_back(q);
      }
      return n;
    }
    default: return 0;
  }
}

// ---- connections ---------------------------------------------------------------------------

namespace {
uint64_t weight_sum(const mlobjectsccs_record& r) {
  uint64_t w = 0;
  for (const auto& c : r.ccs) w += c.weight;
  return w;
}
}  // namespace

uint64_t get_mlobjectsCCs_mlobject_connectionsnum(uint64_t index, uint64_t offset, int fs) {
  return rec(mlobjectsCCs[fs], index, offset).count();
}
uint64_t get_mlobjectsCCs_mlobject_connectionsweight(uint64_t index, uint64_t offset, int fs) {
  return weight_sum(rec(mlobjectsCCs[fs], index, offset));
}
uint64_t get_mlobjectsCCsaux_mlobject_connectionsnum(uint64_t index, uint64_t offset, int fs) {
  return rec(mlobjectsCCsaux[fs], index, offset).count();
}
uint64_t get_mlobjectsCCsaux_mlobject_connectionsweight(uint64_t index, uint64_t offset, int fs) {
  return weight_sum(rec(mlobjectsCCsaux[fs], index, offset));
}
uint64_t get_mlobjectsCCs_mlobject_CC_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCs[fs], index, offset).ccs[k].weight : 1;
}
double get_mlobjectsCCs_mlobject_CC_timing_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCs[fs], index, offset).ccs[k].timing : 1.0;
}
double get_mlobjectsCCs_mlobject_CC_userdefined_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCs[fs], index, offset).ccs[k].userdefined : 1.0;
}
uint64_t get_mlobjectsCCsaux_mlobject_CC_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCsaux[fs], index, offset).ccs[k].weight : 1;
}
double get_mlobjectsCCsaux_mlobject_CC_timing_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCsaux[fs], index, offset).ccs[k].timing : 1.0;
}
double get_mlobjectsCCsaux_mlobject_CC_userdefined_weight(uint64_t index, uint64_t offset, uint64_t k, int fs) {
  return FMweightsactivated[fs] ? rec(mlobjectsCCsaux[fs], index, offset).ccs[k].userdefined : 1.0;
}

// ---- clearing ------------------------------------------------------------------------------

namespace {
void clear_records(mlobjects_graph& g) {
  g.identities.clear();
  std::vector<mlobjectsccs_record>().swap(g.records);
  g.built = false;
  g.type = -1;
}
void clear_lookup(mlobjects_graph& g) {
  std::vector<mlobjects_lookup_bucket>().swap(g.lookup);
  std::vector<mlobjects_lookup_cell>().swap(g.cells);
  g.identities.clear();
  std::vector<uint64_t>().swap(g.sizes);
  std::vector<uint64_t>().swap(g.offsets);
}
}  // namespace

void clear_mlobjectsCCs(int fs) { clear_records(mlobjectsCCs[fs]); }
void clear_mlobjectsCCsaux(int fs) { clear_records(mlobjectsCCsaux[fs]); }
void clear_mlobjectsCCslookuphash(int fs) { clear_lookup(mlobjectsCCs[fs]); }
void clear_mlobjectsCCslookuphashaux(int fs) { clear_lookup(mlobjectsCCsaux[fs]); }
void clear_all_mlobjectsCCs(int fs) {
  clear_mlobjectsCCs(fs);
  clear_mlobjectsCCsaux(fs);
  clear_mlobjectsCCslookuphash(fs);
  clear_mlobjectsCCslookuphashaux(fs);
}

namespace {
// The storage of dropped levels is returned on a thread of its own while the run goes on: most
// of a level's cost to drop is freeing its many lists one by one, which nothing waits for. With
// one thread allowed the caller frees them itself.
class level_releaser {
 public:
  ~level_releaser() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
  }
  template <class T>
  void release(T&& garbage) {
    if (maxthreads < 2) {
      std::decay_t<T>().swap(garbage);
      return;
    }
    {
      std::lock_guard<std::mutex> hold(mutex_);
      jobs_.emplace_back([g = std::forward<T>(garbage)]() mutable { std::decay_t<T>().swap(g); });
      if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> hold(mutex_);
    for (;;) {
      wake_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      hold.unlock();
      job();
      job = nullptr;
      hold.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::thread worker_;
  bool stop_ = false;
};

level_releaser& releaser() {
  static level_releaser r;
  return r;
}

// The elements of `v` from `keep` on, each left empty, their own storage handed over at once.
template <class T, class Own>
void release_tail(std::vector<T>& v, uint64_t keep, Own own) {
  using list = std::decay_t<decltype(own(v[0]))>;
  std::vector<list> lists(v.size() > keep ? size_t(v.size() - keep) : 0);
  for (size_t i = 0; i < lists.size(); ++i) lists[i].swap(own(v[size_t(keep) + i]));
  releaser().release(std::move(lists));
}

// Level L on: the records from `keep` (the first record of L) on, the lookup's buckets after
// `keep` with the records' cells, and the entries of the level table, all in one step.
void drop_levels(mlobjects_graph& g, int L, uint64_t keep) {
  if (g.identities.size() > size_t(L)) g.identities.resize(size_t(L));
  if (g.built && g.records.size() > keep) {
    release_tail(g.records, keep, [](mlobjectsccs_record& r) -> std::vector<mlobject_connection>& { return r.ccs; });
    g.records.resize(keep);
    // Levels are dropped one after another: the array is made smaller only once it holds less
    // than half its room, not once per level.
    if (2 * g.records.size() < g.records.capacity()) {
      std::vector<mlobjectsccs_record> kept = moved_on_threads(g.records, g.records.size(), std::max(1, maxthreads));
      g.records.swap(kept);
      releaser().release(std::move(kept));
    }
  }
  if (g.lookup_exists() && g.lookup.size() > keep + 1) {
    release_tail(g.lookup, keep + 1,
                 [](mlobjects_lookup_bucket& b) -> std::vector<mlobjects_lookup_slot>& { return b.slots; });
    g.lookup.resize(keep + 1);
  }
  if (g.cells.size() > keep) g.cells.resize(keep);
  if (g.sizes.size() > size_t(L)) g.sizes.resize(size_t(L));
  if (g.offsets.size() > size_t(L)) g.offsets.resize(size_t(L));
}
}  // namespace

void clear_mlobjectsCCs_last_level(int fs) {
  const int L = std::max(mlobjectsmlpartitioninglevel[fs], 0);
  // Both sides are cut where the successor side's table puts level L (every getter finds the
  // levels of either side there), so it is read before any table is cut.
  const mlobjects_graph& levels = levels_of(fs);
  if (size_t(L) >= levels.level_count()) return;
  const uint64_t keep = L == 0 ? 0 : levels.level_end(size_t(L - 1));
  drop_levels(mlobjectsCCsaux[fs], L, keep);
  drop_levels(mlobjectsCCs[fs], L, keep);
}

// ---- footprints ----------------------------------------------------------------------------

namespace {
double gigabytes(uint64_t bytes) { return double(bytes / 1024) / (1024.0 * 1024.0); }

double records_footprint(const mlobjects_graph& g, int level, int fs) {
  const uint64_t size = mlobjects_level_size(level, fs), offset = mlobjects_level_offset(level, fs);
  if (!g.built || size == 0) return 0;
  uint64_t bytes = 0;
  for (uint64_t i = offset; i < offset + size && i < g.records.size(); ++i) bytes += 96 + 60 * g.records[i].count();
  return gigabytes(bytes);
}

double lookup_footprint(const mlobjects_graph& g, int level, int fs) {
  const uint64_t size = mlobjects_level_size(level, fs), offset = mlobjects_level_offset(level, fs);
  if (!g.lookup_exists() || size == 0) return 0;
  uint64_t bytes = 0;
  for (uint64_t b = offset + 1; b <= offset + size && b < g.lookup.size(); ++b) {
    bytes += 16 + 2 * uint64_t(g.lookup[b].depth());
    for (const auto& s : g.lookup[b].slots) bytes += s.name.size();
  }
  return gigabytes(bytes);
}
}  // namespace

double mlobjectsCCs_memory_footprint(int level, int fs) { return records_footprint(mlobjectsCCs[fs], level, fs); }
double mlobjectsCCsaux_memory_footprint(int level, int fs) { return records_footprint(mlobjectsCCsaux[fs], level, fs); }
double mlobjectsCCslookuphash_memory_footprint(int level, int fs) { return lookup_footprint(mlobjectsCCs[fs], level, fs); }
double mlobjectsCCslookuphashaux_memory_footprint(int level, int fs) {
  return lookup_footprint(mlobjectsCCsaux[fs], level, fs);
}

// ---- order, sort and merge -----------------------------------------------------------------

namespace {

int type_rank(int type) {
  switch (type) {
    case MLOBJECT_MLCLUSTER: return 0;
    case MLOBJECT_SDP: return 1;
    case MLOBJECT_COMPONENT: return 2;
    case MLOBJECT_PORT: return 3;
    default: return -1;
  }
}

// The stored name of a named connection target, without a copy.
std::string_view stored_name(const mlobject_connection& c, int fs) {
  switch (c.type) {
    case MLOBJECT_COMPONENT: return design[fs].components.name(hashref{c.id.first, c.id.slot});
    case MLOBJECT_PORT: return design[fs].topmoduleports.name(hashref{c.id.first, c.id.slot});
    case MLOBJECT_SDP: {
      const cellgroup_record* g = group_of(c.id, fs);
      return g ? std::string_view(g->name) : std::string_view();
    }
    default: return std::string_view();
  }
}

// The place of every component in the name order, for the flow step it was made for.
struct component_name_order {
  int fs = -1;
  SideTable<uint32_t> place{SideTableKind::Component, 0};
};
const component_name_order* name_order = nullptr;

// -1, 0, 1 in the connection order; 2 for a type outside 0..3.
int compare(const mlobject_connection& a, const mlobject_connection& b, int fs) {
  const int ra = type_rank(a.type), rb = type_rank(b.type);
  if (ra < 0 || rb < 0) return 2;
  if (ra != rb) return ra < rb ? -1 : 1;
  if (a.type == MLOBJECT_MLCLUSTER) return a.id.first < b.id.first ? -1 : a.id.first > b.id.first ? 1 : 0;
  if (a.type == MLOBJECT_COMPONENT && name_order && name_order->fs == fs) {
    // Names are unique: equal places are one component.
    const uint32_t pa = name_order->place[hashref{a.id.first, a.id.slot}];
    const uint32_t pb = name_order->place[hashref{b.id.first, b.id.slot}];
    return pa < pb ? -1 : pa > pb ? 1 : 0;
  }
  const int c = stored_name(a, fs).compare(stored_name(b, fs));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool same_target(const mlobject_connection& a, const mlobject_connection& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case MLOBJECT_MLCLUSTER: return a.id.first == b.id.first;
    case MLOBJECT_SDP: return a.id == b.id;
    default: return a.id.first == b.id.first && a.id.slot == b.id.slot;
  }
}

}  // namespace

mlobjects_component_name_order::mlobjects_component_name_order(int fs) {
  if (name_order) return;  // an outer one stands
  auto* order = new component_name_order;
  order->fs = fs;
  auto& components = design[fs].components;
  order->place.build_like(components);
  std::vector<std::pair<std::string_view, hashref>> all;
  all.reserve(components.count());
  components.for_each([&](hashref c, auto&) { all.emplace_back(std::string_view(components.name(c)), c); });
  // Names are unique, so the threaded sort gives the one order there is.
  auto by_name = [](const auto& x, const auto& y) { return x.first.compare(y.first) < 0; };
  if (maxthreads > 1 && all.size() > 16384) eight_segment_stable_sort(all.data(), all.size(), by_name, maxthreads);
  else std::sort(all.begin(), all.end(), by_name);
  for (size_t i = 0; i < all.size(); ++i) order->place[all[i].second] = uint32_t(i);
  name_order = order;
  owner_ = true;
}

mlobjects_component_name_order::~mlobjects_component_name_order() {
  if (!owner_) return;
  delete name_order;
  name_order = nullptr;
}

int less_than_or_equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int nonstrict, int fs) {
  const auto& r = mlobjectsCCs[fs].records[index];
  const int c = compare(r.ccs[k1], r.ccs[k2], fs);
  if (c == 2) return 0;
  return c < 0 || (nonstrict && c == 0);
}
int greater_than_or_equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int nonstrict, int fs) {
  const auto& r = mlobjectsCCs[fs].records[index];
  const int c = compare(r.ccs[k1], r.ccs[k2], fs);
  if (c == 2) return 0;
  return c > 0 || (nonstrict && c == 0);
}
int equal_mlobjectsCCs(uint64_t index, uint64_t k1, uint64_t k2, int fs) {
  const auto& r = mlobjectsCCs[fs].records[index];
  if (type_rank(r.ccs[k1].type) < 0 || type_rank(r.ccs[k2].type) < 0) return 0;
  return same_target(r.ccs[k1], r.ccs[k2]);
}

namespace {

bool connection_before(const mlobject_connection& a, const mlobject_connection& b, int fs) {
  return compare(a, b, fs) == -1;
}

// The connection order as one key per connection, when every target has one: an mlcluster by
// its index (rank 0), a component by its place in the name order (rank 2). Ports and groups
// compare by name, so a list holding one is sorted by the comparison itself. Equal keys are one
// target, as equal comparisons are, so the keys sorted with their positions as the second key
// give the stable sort's order without reading the tables again at every comparison.
// The room a sort by keys works in, kept from one list to the next by whoever sorts many.
struct connection_sort_room {
  std::vector<std::pair<uint64_t, uint32_t>> keys;
  std::vector<mlobject_connection> copy;
};

bool sort_by_keys(std::vector<mlobject_connection>& v, int fs, connection_sort_room& room) {
  const size_t n = v.size();
  if (n > UINT32_MAX) return false;
  const bool places = name_order && name_order->fs == fs;
  std::vector<std::pair<uint64_t, uint32_t>>& keys = room.keys;
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const mlobject_connection& c = v[i];
    uint64_t key = 0;
    if (c.type == MLOBJECT_MLCLUSTER && c.id.first < (uint64_t(1) << 62)) key = c.id.first;
    else if (c.type == MLOBJECT_COMPONENT && places)
      key = (uint64_t(2) << 62) | name_order->place[hashref{c.id.first, c.id.slot}];
    else return false;
    keys[i] = {key, uint32_t(i)};
  }
  if (maxthreads > 1 && n > 500 * uint64_t(maxthreads))
    eight_segment_stable_sort(
        keys.data(), n, [](const auto& a, const auto& b) { return a.first < b.first; }, maxthreads);
  else
    std::sort(keys.begin(), keys.end());
  room.copy.assign(v.begin(), v.end());
  for (size_t i = 0; i < n; ++i) v[i] = room.copy[keys[i].second];
  return true;
}

// The stable sort of a whole list by the comparison, threaded for a long list.
void sort_by_comparison(std::vector<mlobject_connection>& v, int fs) {
  if (maxthreads > 1 && v.size() > 500 * uint64_t(maxthreads)) {
    eight_segment_stable_sort(
        v.data(), v.size(),
        [fs](const mlobject_connection& a, const mlobject_connection& b) { return connection_before(a, b, fs); },
        maxthreads);
    return;
  }
  std::stable_sort(v.begin(), v.end(),
                   [fs](const mlobject_connection& a, const mlobject_connection& b) { return connection_before(a, b, fs); });
}

}  // namespace

void quicksort_mlobjectsCCs_iterative(uint64_t index, uint64_t lo, uint64_t hi, uint64_t, int fs) {
  auto& v = mlobjectsCCs[fs].records[index].ccs;
  if (hi >= v.size() || lo >= hi) return;
  if (lo == 0 && hi + 1 == v.size()) {
    connection_sort_room room;
    if (!sort_by_keys(v, fs, room)) sort_by_comparison(v, fs);
    return;
  }
  // Component names repeat rarely but cell types and mlcluster indices do: a stable sort stays
  // O(n log n) on equal keys and leaves them in their order of insertion.
  std::stable_sort(v.begin() + long(lo), v.begin() + long(hi) + 1,
                   [fs](const mlobject_connection& a, const mlobject_connection& b) { return connection_before(a, b, fs); });
}

void quicksort_mlobjectsCCs_iterative_MT(uint64_t index, uint64_t, uint64_t, uint64_t, int fs) {
  auto& v = mlobjectsCCs[fs].records[index].ccs;
  if (v.size() >= 2) sort_by_comparison(v, fs);
}

void mergesort_mlobjectsCCs_partitions(uint64_t index, uint64_t start1, uint64_t length1, uint64_t start2,
                                       uint64_t length2, int fs) {
  auto& v = mlobjectsCCs[fs].records[index].ccs;
  (void)start2;
  std::inplace_merge(v.begin() + long(start1), v.begin() + long(start1 + length1),
                     v.begin() + long(start1 + length1 + length2),
                     [fs](const mlobject_connection& a, const mlobject_connection& b) { return compare(a, b, fs) == -1; });
}

uint64_t weight_update_function(uint64_t a, uint64_t b) { return a + b; }
double timing_weight_update_function(double a, double b) { return std::max(a, b); }
double userdefined_weight_update_function(double a, double b) { return a + b; }

void filter_mlobjectsCCs_duplicates_and_update_weights(uint64_t index, int fs) {
  mlobjectsccs_record& r = mlobjectsCCs[fs].records[index];
  auto& v = r.ccs;
  const size_t n = v.size();
  size_t j = 0;
  for (size_t i = 0; i < n;) {
    if (r.type == MLOBJECT_MLCLUSTER && v[i].type == MLOBJECT_MLCLUSTER && v[i].id.first == r.id.first) {
      ++i;
      continue;
    }
    size_t next = i + 1;
    if (i + 1 < n) {
      uint64_t w = 0;
      double t = 0, u = 0;
      while (next < n && same_target(v[next], v[i])) {
        w = weight_update_function(w, v[next].weight);
        t = timing_weight_update_function(t, v[next].timing);
        u = userdefined_weight_update_function(u, v[next].userdefined);
        ++next;
      }
      v[i].weight += w;
      v[i].timing += t;
      v[i].userdefined += u;
      if (v[i].weight == 0) print_error("ERROR DEBUG: Invalid weight found during mlobjectsCCs weights extraction\n");
    }
    if (j != i) v[j] = v[i];
    ++j;
    i = next;
  }
  if (j < n) {
    v.resize(j);
    v.shrink_to_fit();
  }
}

void sort_and_merge_mlobjectsCCs(uint64_t first, uint64_t last, int fs) {
  auto& recs = mlobjectsCCs[fs].records;
  last = std::min<uint64_t>(last, recs.size());
  if (first >= last) return;
  // Each record sorts and merges only its own list, so the records go side by side; the few
  // long enough for the threaded sort take it afterwards, one at a time.
  const int threads = std::max(1, maxthreads);
  const uint64_t longlist = maxthreads > 1 ? 500 * uint64_t(maxthreads) : UINT64_MAX;
  // Each thread keeps its sorting room from one record to the next.
  std::vector<connection_sort_room> rooms(static_cast<size_t>(threads));
  auto one = [&](uint64_t i, connection_sort_room& room) {
    auto& v = recs[i].ccs;
    if (v.size() > 1 && !sort_by_keys(v, fs, room)) sort_by_comparison(v, fs);
    if (!v.empty()) filter_mlobjectsCCs_duplicates_and_update_weights(i, fs);
  };
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
  for (int64_t i = int64_t(first); i < int64_t(last); ++i)
    if (recs[size_t(i)].count() <= longlist) one(uint64_t(i), rooms[size_t(omp_get_thread_num())]);
  for (uint64_t i = first; i < last; ++i)
    if (recs[i].count() > longlist) one(i, rooms[0]);
}

// ---- reports -------------------------------------------------------------------------------

namespace {

void print_direction_word(int direction) {
  switch (direction) {
    case PORT_INPUT: printf("INPUT"); break;
    case PORT_OUTPUT: printf("OUTPUT"); break;
    case PORT_INOUT: printf("INOUT"); break;
    case PORT_UNKNOWN: printf("UNKNOWN"); break;
    default: break;
  }
}

const ModulePortEntry* top_port(const mlobject_id_record& id, int fs) {
  const DesignStep& d = design[fs];
  const hashref r{id.first, id.slot};
  if (!d.topmoduleports.valid(r) || !d.modules.valid(d.topmodule)) return nullptr;
  const uint64_t k = d.topmoduleports[r].orderindex;
  const ModuleRec& top = d.modules[d.topmodule];
  return k < top.ports.size() ? &top.ports[k] : nullptr;
}

bool dump_side(const mlobjects_graph& g, bool aux, int level, int fs) {
  if (!g.built || g.level_count() == 0) {
    print_error("ERROR: Multi-Level CCs Levels do not exist - Cannot Dump Multi-Level CCs!\n");
    return false;
  }
  // With the components included, level 0 is theirs and the clusters' levels follow.
  const uint64_t mllevels = mlclusterslevels[fs].size();
  const uint64_t levels = mlobjectCCsincludecomponents ? mllevels + 1 : mllevels;
  if (level < 0 || uint64_t(level) >= levels) {
    print_invalid_mlcluster_level(levels, levels - 1);
    return false;
  }
  const uint64_t size = mlobjects_level_size(level, fs), offset = mlobjects_level_offset(level, fs);
  print_divider_line();
  printf(aux ? "Dumping Multi-Level Objects CCs Aux:\n" : "Dumping Multi-Level Objects CCs:\n");
  printf("Level: %d\n", level);
  for (uint64_t i = offset; i < offset + size && i < g.records.size(); ++i) {
    const mlobjectsccs_record& r = g.records[i];
    const double A = mlobject_area(r.type, r.id, fs);
    const std::string name = mlobject_name(r.type, r.id, fs);
    print_divider_line();
    switch (r.type) {
      case MLOBJECT_COMPONENT:
        printf("%lu - Component %s (%lu, %d) (%.3lf um^2)\n", (unsigned long)i, name.c_str(), (unsigned long)r.id.first,
               r.id.slot, A);
        break;
      case MLOBJECT_MLCLUSTER:
        printf("%lu - Multi-Level Cluster %lu (%.3lf um^2)\n", (unsigned long)i, (unsigned long)r.id.first, A);
        break;
      case MLOBJECT_SDP: {
        const std::string module = design[fs].modules.name(hashref{r.id.first, r.id.slot});
        printf("%lu - Structural Cluster, Module %s, Group: %lu, Group Name: %s (%.3lf um^2)\n", (unsigned long)i,
               module.c_str(), (unsigned long)r.id.group, name.c_str(), A);
        break;
      }
      case MLOBJECT_PORT: {
        printf("%lu - Topmodule port IO %s (%lu, %d) (%.3lf um^2), ", (unsigned long)i, name.c_str(),
               (unsigned long)r.id.first, r.id.slot, A);
        if (const ModulePortEntry* p = top_port(r.id, fs)) {
          printf("Module Port: %s (#%ld), Type: ", p->name.c_str(), (long)p->order);
          print_direction_word(p->direction);
        }
        printf("\n");
        break;
      }
      default: break;
    }
    for (size_t k = 0; k < r.ccs.size(); ++k) {
      const mlobject_connection& c = r.ccs[k];
      const bool last = k + 1 == r.ccs.size();
      const std::string cname = mlobject_name(c.type, c.id, fs);
      const unsigned long w = (unsigned long)c.weight, x = (unsigned long)c.index;
      switch (c.type) {
        case MLOBJECT_COMPONENT:
          printf(aux ? "%s(Index: %lu)(Weight: %lu) (Timing Weight: %lf) (User Defined Weight: %lf)"
                     : "%s (Index: %lu) (Weight: %lu) (Timing Weight: %lf) (User Defined Weight: %lf), ",
                 cname.c_str(), x, w, c.timing, c.userdefined);
          printf(last ? (aux ? ".\n" : ".\n") : (aux ? ", " : ", "));
          break;
        case MLOBJECT_MLCLUSTER:
          printf("MLC%lu(Index: %lu)(Weight: %lu) (Timing Weight: %lf) (User Defined Weight: %lf)",
                 (unsigned long)c.id.first, x, w, c.timing, c.userdefined);
          printf(last ? (aux ? ".\n" : ", .\n") : (aux ? ", " : ", , "));
          break;
        case MLOBJECT_SDP:
          printf("SDP %s(Index: %lu)(Weight: %lu) (Timing Weight: %lf) (User Defined Weight: %lf)", cname.c_str(), x, w,
                 c.timing, c.userdefined);
          printf(last ? (aux ? "." : ", .") : (aux ? ", " : ", , "));
          break;
        case MLOBJECT_PORT: {
          printf("%s(Index: %lu)(Weight: %lu) (Timing Weight: %lf) (User Defined Weight: %lf) ", cname.c_str(), x, w,
                 c.timing, c.userdefined);
          if (const ModulePortEntry* p = top_port(c.id, fs)) {
            printf("Module Port: %s (#%ld), Type: ", p->name.c_str(), (long)p->order);
            print_direction_word(p->direction);
          }
          printf(last ? ".\n" : ", ");
          break;
        }
        default: break;
      }
    }
  }
  print_divider_line();
  return true;
}

void dump_lookup(const mlobjects_graph& g, bool aux, int level, int fs) {
  print_divider_line();
  printf(aux ? "Dumping mlobjectsCCs Lookup Hash Aux:\n" : "Dumping mlobjectsCCs Lookup Hash:\n");
  const uint64_t size = mlobjects_level_size(level, fs), offset = mlobjects_level_offset(level, fs);
  uint64_t n = 0;
  for (uint64_t b = offset + 1; b <= offset + size && b < g.lookup.size(); ++b)
    for (int s = 0; s < g.lookup[b].depth(); ++s) {
      const mlobjects_lookup_slot& sl = g.lookup[b].slots[size_t(s)];
      if (sl.used != 1) continue;
      print_divider_line();
      printf("component/mlcluster: %s (%lu, %d)\n", sl.name.c_str(), (unsigned long)b, s);
      printf("mlobjectsCCs Index: %lu\n", (unsigned long)sl.index);
      ++n;
    }
  print_divider_line();
  printf("Total mlobjectsCCs: %lu\n", (unsigned long)n);
}

}  // namespace

bool dump_mlobjectsCCs(int level, int fs) { return dump_side(mlobjectsCCs[fs], false, level, fs); }
bool dump_mlobjectsCCsaux(int level, int fs) { return dump_side(mlobjectsCCsaux[fs], true, level, fs); }
void dump_mlobjectsCCslookuphash(int level, int fs) { dump_lookup(mlobjectsCCs[fs], false, level, fs); }
void dump_mlobjectsCCslookuphashaux(int level, int fs) { dump_lookup(mlobjectsCCsaux[fs], true, level, fs); }
