#include "placement/detailed/dp_state.h"

#include <algorithm>
#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/rh_groups.h"
#include "placement/legalise/legality_check.h"
#include "placement/placement_threads.h"
#include "shell/messages.h"

namespace {

double libcell_height(hashref lc) {
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell ? cell->height : 0.0;
}

}  // namespace

void placed_size(hashref c, hashref lc, int step, double& w, double& h) {
  placed_size(design[step].components[c].orientation, lc, w, h);
}

void placed_size(int orientation, hashref lc, double& w, double& h) {
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  w = h = 0;
  if (!cell) return;
  const bool turned = orientation > 3;
  w = turned ? cell->height : cell->width;
  h = turned ? cell->width : cell->height;
}

namespace {

// Fixedness per component while a run lasts (0 not known yet, 1 fixed, 2 movable): the row
// scans ask it for every element they pass.
dp_component_bytes* fixedcache = nullptr;
int fixedcachestep = -1;

bool component_is_fixed(hashref c, int step) {
  if (cccomponenthash_exists(step)) {
    const int s = cc_component_state(step, c);
    return s == CC_FIXED || s == CC_TEMPORARILYFIXED;
  }
  return find_plfixedcomponent(c, step) >= 0;
}

}  // namespace

bool dp_component_is_fixed(hashref c, int step) {
  if (fixedcache && step == fixedcachestep)
    return dp_component_is_fixed(design[step].components.record_number(c), c, step);
  return component_is_fixed(c, step);
}

bool dp_component_is_fixed(uint32_t number, hashref c, int step) {
  if (fixedcache && step == fixedcachestep && number < fixedcache->values().size()) {
    uint8_t& f = fixedcache->values()[number];
    if (f == 0) f = component_is_fixed(c, step) ? 1 : 2;
    return f == 1;
  }
  return component_is_fixed(c, step);
}

dp_fixed_cache_scope::dp_fixed_cache_scope(int step, bool everycell) {
  if (fixedcache) return;
  owner_ = true;
  fixedcache = new dp_component_bytes;
  const auto& table = design[step].components;
  fixedcache->build_like(table);
  fixedcachestep = step;
  // The connection states read in record order, the order of both tables in memory: asked one
  // by one from the row scans they would hop across the states through the hash index.
  if (!everycell || !cccomponenthash_exists(step) || !cccomponenthash[step]->follows(table)) return;
  const CCComponentTable& states = *cccomponenthash[step];
  std::vector<uint8_t>& f = fixedcache->values();
  table.for_each_record([&](uint32_t i, const auto& slot) {
    if (slot.used != 1 || i >= f.size()) return;
    const int s = states.by_number(i).state;
    f[i] = s == CC_FIXED || s == CC_TEMPORARILYFIXED ? 1 : 2;
  });
}

dp_fixed_cache_scope::~dp_fixed_cache_scope() {
  if (!owner_) return;
  delete fixedcache;
  fixedcache = nullptr;
  fixedcachestep = -1;
}

namespace {

struct row_marks {
  int step = -1;
  const dp_component_bytes* blocked = nullptr;
  const dp_component_bytes* traits = nullptr;
  bool stale = false;
  std::vector<dp_row_bytes> rows;
  std::vector<dp_row_bytes> traitrows;  // per row when traits are kept, else empty
  uint8_t of(const rows_element_record& e) const {
    return e.kind != ROWELEMENT_COMPONENT || (*blocked)[hashref{e.bucket, e.slot}] != 0 ? 1 : 0;
  }
  uint8_t trait_of(const rows_element_record& e) const {
    return e.kind != ROWELEMENT_COMPONENT ? 0 : (*traits)[hashref{e.bucket, e.slot}];
  }
  // Both bytes of row r's element `index` taken again.
  void retake(uint64_t r, size_t index, const rows_element_record& e) {
    rows[r][index] = of(e);
    if (traits) traitrows[r][index] = trait_of(e);
  }
};
row_marks* rowmarks = nullptr;

// The marks of the step's row r, when kept and in step.
dp_row_bytes* marks_of(int step, uint64_t r) {
  if (!rowmarks || rowmarks->stale || rowmarks->step != step || r >= rowmarks->rows.size()) return nullptr;
  return &rowmarks->rows[r];
}
// The kept traits of the step's row r; null when its marks are not kept or traits are not.
dp_row_bytes* traits_of(int step, uint64_t r) {
  return marks_of(step, r) && rowmarks->traits ? &rowmarks->traitrows[r] : nullptr;
}

void mark_erased(int step, uint64_t r, uint64_t index) {
  if (dp_row_bytes* m = marks_of(step, r)) m->erase(m->begin() + long(index));
  if (dp_row_bytes* m = traits_of(step, r)) m->erase(m->begin() + long(index));
}

void mark_inserted(int step, uint64_t r, uint64_t index, const rows_element_record& e) {
  if (dp_row_bytes* m = marks_of(step, r)) m->insert(m->begin() + long(index), rowmarks->of(e));
  if (dp_row_bytes* m = traits_of(step, r)) m->insert(m->begin() + long(index), rowmarks->trait_of(e));
}

void marks_stale(int step) {
  if (rowmarks && rowmarks->step == step) rowmarks->stale = true;
}

// The stamps of the rows' stretches: per row, per column of `width` from the core's left edge,
// the clock at the stretch's last edit.
struct row_stamps {
  int step = -1;
  double left = 0, width = 1;
  uint64_t columns = 1;
  uint64_t clock = 0;
  uint64_t all = 0;  // the clock at the last edit of every row at once
  std::vector<uint64_t> at;
  uint64_t column(double x) const {
    const double c = std::floor((x - left) / width);
    return c <= 0 ? 0 : c >= double(columns - 1) ? columns - 1 : uint64_t(c);
  }
  // The stretch [x, x + w) of row r, widened by a site on each side (the searches compare
  // within a tolerance of half a site).
  void stamp(uint64_t r, double x, double w) {
    if (r * columns >= at.size()) return;
    const double t = plsite.width;
    ++clock;
    const uint64_t a = column(x - t), b = column(x + w + t);
    for (uint64_t c = a; c <= b; ++c) at[r * columns + c] = clock;
  }
};
row_stamps* rowstamps = nullptr;

void stamp_row(int step, uint64_t r, const rows_element_record& e) {
  if (rowstamps && rowstamps->step == step) rowstamps->stamp(r, e.x, e.width);
}
void stamp_all_rows(int step) {
  if (rowstamps && rowstamps->step == step) rowstamps->all = ++rowstamps->clock;
}

// Puts `added` at index `at` of row r.
void put_in_row(int step, uint64_t r, uint64_t at, const rows_element_record& added) {
  row_elements& e = rows[step][r].elements;
  stamp_row(step, r, added);
  e.insert(e.begin() + long(at), added);
  mark_inserted(step, r, at, added);
}

// Takes element `at` out of row r.
void take_from_row(int step, uint64_t r, uint64_t at) {
  row_elements& e = rows[step][r].elements;
  stamp_row(step, r, e[at]);
  e.erase(e.begin() + long(at));
  mark_erased(step, r, at);
}

}  // namespace

dp_row_marks_scope::dp_row_marks_scope(int step, const dp_component_bytes& blocked, const dp_component_bytes* traits) {
  if (rowmarks) return;
  owner_ = true;
  rowmarks = new row_marks;
  rowmarks->step = step;
  rowmarks->blocked = &blocked;
  rowmarks->traits = traits;
  rowmarks->rows.resize(rows[step].size());
  if (traits) rowmarks->traitrows.resize(rows[step].size());
  for (size_t r = 0; r < rows[step].size(); ++r) {
    const row_elements& e = rows[step][r].elements;
    rowmarks->rows[r].resize(e.size());
    if (traits) rowmarks->traitrows[r].resize(e.size());
    for (size_t i = 0; i < e.size(); ++i) rowmarks->retake(r, i, e[i]);
  }
}

dp_row_marks_scope::~dp_row_marks_scope() {
  if (!owner_) return;
  delete rowmarks;
  rowmarks = nullptr;
}

dp_row_stamps_scope::dp_row_stamps_scope(int step, double width) {
  if (rowstamps) return;
  owner_ = true;
  rowstamps = new row_stamps;
  rowstamps->step = step;
  rowstamps->left = corexoffset[step];
  rowstamps->width = width > 0 ? width : 1.0;
  rowstamps->columns = std::max<uint64_t>(1, uint64_t(std::ceil(coreareax[step] / rowstamps->width)) + 1);
  rowstamps->at.assign(rows[step].size() * rowstamps->columns, 0);
}

dp_row_stamps_scope::~dp_row_stamps_scope() {
  if (!owner_) return;
  delete rowstamps;
  rowstamps = nullptr;
}

uint64_t dp_row_stamps_clock() { return rowstamps ? rowstamps->clock : 0; }

bool dp_row_unchanged_since(int step, uint64_t r, double x1, double x2, uint64_t since) {
  if (!rowstamps || rowstamps->step != step || rowstamps->all > since) return false;
  const row_stamps& s = *rowstamps;
  if (r * s.columns >= s.at.size()) return true;  // no such row: nothing there to change
  const double t = plsite.width;
  for (uint64_t c = s.column(x1 - t), last = s.column(x2 + t); c <= last; ++c)
    if (s.at[r * s.columns + c] > since) return false;
  return true;
}

const dp_row_bytes* dp_row_marks(int step, uint64_t row, const dp_component_bytes* blocked) {
  if (!blocked || !rowmarks || rowmarks->blocked != blocked) return nullptr;
  const dp_row_bytes* m = marks_of(step, row);
  // A row changed behind the marks' back is not answered.
  return m && m->size() == rows[step][row].elements.size() ? m : nullptr;
}

bool dp_row_marks_agree(int step) {
  if (!rowmarks || rowmarks->step != step || rowmarks->stale) return true;
  if (rowmarks->rows.size() != rows[step].size()) return false;
  for (size_t r = 0; r < rows[step].size(); ++r) {
    const row_elements& e = rows[step][r].elements;
    const dp_row_bytes& m = rowmarks->rows[r];
    if (m.size() != e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
      if (m[i] != rowmarks->of(e[i])) return false;
    if (!rowmarks->traits) continue;
    const dp_row_bytes& t = rowmarks->traitrows[r];
    if (t.size() != e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
      if (t[i] != rowmarks->trait_of(e[i])) return false;
  }
  return true;
}

void dp_row_marks_refresh(int step, hashref c, double x, double y, double h) {
  uint64_t first = 0, count = 0;
  dp_cell_rows(step, y, h, first, count);
  for (uint64_t r = first; r < first + count && r < rows[step].size(); ++r) {
    if (!marks_of(step, r)) return;
    const row_elements& e = rows[step][r].elements;
    auto it = std::lower_bound(e.begin(), e.end(), x,
                               [](const rows_element_record& a, double v) { return a.x < v; });
    for (; it != e.end() && it->x == x; ++it)
      if (it->kind == ROWELEMENT_COMPONENT && it->bucket == c.bucket && it->slot == c.slot) {
        rowmarks->retake(r, size_t(it - e.begin()), *it);
        stamp_row(step, r, *it);
      }
  }
}

void init_DPstate(DPstate& s, int rhflag, int step) {
  s.build_like(design[step].components);
  reinit_DPstate(s, step);
  // The members of the radiation-hardened groups are held: visited from the start, they are
  // neither moved nor displaced.
  if (rhflag == 1)
    for (const RHgroups_record& g : RHgroups)
      for (hashref c : g.components)
        if (design[step].components.valid(c)) s[c].visited = 1;
}

// In record order: the order of the components' records and of the state's entries in memory
// (bucket order hops across both).
void reinit_DPstate(DPstate& s, int step) {
  std::vector<DPstate_entry>& v = s.values();
  design[step].components.for_each_record([&](uint32_t i, const auto& slot) {
    if (slot.used == 1 && i < v.size()) v[i] = DPstate_entry{slot.rec.x, slot.rec.y, slot.rec.libcell, 0};
  });
}

void update_DPstate_from_state(DPstate& dst, const DPstate& src, int step) {
  if (!dst.exists()) dst.build_like(design[step].components);
  const size_t n = std::min(src.values().size(), dst.values().size());
  std::copy(src.values().begin(), src.values().begin() + long(n), dst.values().begin());
}

// In record order, as reinit_DPstate.
void update_componenthash_from_best_DPstate(const DPstate& s, int step) {
  if (!s.exists()) return;
  const std::vector<DPstate_entry>& v = s.values();
  design[step].components.for_each_record([&](uint32_t i, auto& slot) {
    if (slot.used != 1 || i >= v.size()) return;
    const DPstate_entry& e = v[i];
    slot.rec.x = e.x;
    slot.rec.y = e.y;
    slot.rec.libcell = e.libcell;
  });
}

void free_DPstate(DPstate& s) { s.clear(); }

void init_cellpool(cellpool& pool, uint64_t& count) {
  if (pool) {
    print_warning("WARNING: Cellpool is already initialised!");
    return;
  }
  pool = std::make_unique<std::vector<cellpool_record>>();
  // Grown as chains need it: the limit may be far above what a design can displace.
  pool->reserve(size_t(std::min<uint64_t>(dpmaximumchainsize, 1024)));
  count = 0;
}

void clear_cellpool(cellpool& pool, uint64_t& count) {
  if (!pool) return;
  pool.reset();
  count = 0;
}

void row_journal::undo(int step) {
  for (size_t i = ops_.size(); i-- > 0;) {
    const op& o = ops_[i];
    if (o.inserted)
      take_from_row(step, o.row, o.index);
    else
      put_in_row(step, o.row, o.index, o.element);
  }
  ops_.clear();
}

void dp_cell_rows(int step, double y, double h, uint64_t& first, uint64_t& count) {
  const double sh = plsite.height;
  const long f = long(std::llround((y - coreyoffset[step]) / sh));
  const long n = long(std::llround(h / sh));
  first = uint64_t(std::max(0L, f));
  count = f < 0 || n <= 0 ? 0 : uint64_t(n);
}

void dp_remove_component_from_rows(int step, hashref c, double x, double y, double h, row_journal* journal) {
  uint64_t first = 0, count = 0;
  dp_cell_rows(step, y, h, first, count);
  for (uint64_t r = first; r < first + count && r < rows[step].size(); ++r) {
    row_elements& e = rows[step][r].elements;
    auto it = std::lower_bound(e.begin(), e.end(), x,
                               [](const rows_element_record& a, double v) { return a.x < v; });
    bool removed = false;
    for (; it != e.end() && it->x == x; ++it)
      if (it->kind == ROWELEMENT_COMPONENT && it->bucket == c.bucket && it->slot == c.slot) {
        const uint64_t index = uint64_t(it - e.begin());
        if (journal) journal->note_remove(r, index, *it);
        take_from_row(step, r, index);
        removed = true;
        break;
      }
    if (!removed)
      print_error("ERROR: Component %s is not placed in Row %lu - Cannot Remove.\n",
                  design[step].components.name(c).c_str(), (unsigned long)r);
  }
}

void dp_insert_component_to_rows(int step, hashref c, double x, double y, double w, double h, row_journal* journal) {
  uint64_t first = 0, count = 0;
  dp_cell_rows(step, y, h, first, count);
  for (uint64_t r = first; r < first + count; ++r) {
    if (r >= rows[step].size()) {
      print_error("ERROR: Row %lu exceeds number of Core Boundary Rows (%lu) - Cannot Insert Component to Row.\n",
                  (unsigned long)r, (unsigned long)rows[step].size());
      return;
    }
    row_elements& e = rows[step][r].elements;
    // Before the elements that start at x, as the row's own insertion does.
    auto it = std::lower_bound(e.begin(), e.end(), x,
                               [](const rows_element_record& a, double v) { return a.x < v; });
    const uint64_t index = uint64_t(it - e.begin());
    const rows_element_record added{ROWELEMENT_COMPONENT, c.bucket, c.slot, x, w};
    put_in_row(step, r, index, added);
    if (journal) journal->note_insert(r, index);
    update_component_orientation_from_row(c.bucket, c.slot, r, step, step);
  }
}

void place_component_to_DPlocation(hashref c, DPstate& snapshot, int lifted, int step, double w, double x, double y,
                                   row_journal* journal) {
  DPstate_entry& e = snapshot[c];
  double ow = 0, h = 0;
  placed_size(c, e.libcell, step, ow, h);
  if (!lifted) dp_remove_component_from_rows(step, c, e.x, e.y, h, journal);
  e.x = x;
  e.y = y;
  e.visited = 1;
  dp_insert_component_to_rows(step, c, x, y, w, h, journal);
}

void add_components_to_cellpool(int mode, cellpool& pool, uint64_t& count, uint64_t start,
                                const std::vector<hashref>& offered, const DPstate& snapshot,
                                const dp_component_bytes* critical, int step, row_journal* journal) {
  if (!pool) init_cellpool(pool, count);
  std::vector<cellpool_record>& p = *pool;
  for (const hashref c : offered) {
    if (c.bucket == 0 && c.slot == 0) continue;
    bool pooled = false;
    for (uint64_t i = start; i < count && !pooled; ++i) pooled = p[i].component == c;
    if (pooled) continue;
    bool add = mode == 0;
    if (mode == 1) add = critical == nullptr || (*critical)[c] != 0;
    if (add) {
      if (count < p.size())
        p[count] = cellpool_record{c, 0.0, 0};
      else
        p.push_back(cellpool_record{c, 0.0, 0});
      ++count;
    }
    const DPstate_entry& e = snapshot[c];
    double w = 0, h = 0;
    placed_size(c, e.libcell, step, w, h);
    dp_remove_component_from_rows(step, c, e.x, e.y, h, journal);
  }
}

int check_component_overlap_with_rowelement(uint64_t row, uint64_t element, int step, double x, double w) {
  const rows_element_record& e = rows[step][row].elements[element];
  const double t = plsite.width / 2.0;
  const double end = x + w;
  if (e.x > end || e.x == end || std::fabs(e.x - end) < t) return 0;
  return e.x + e.width > x ? 1 : -1;
}

void get_overlapping_elements(hashref self, int step, double w, double h, double x, double y,
                              std::vector<rows_element_record>& out) {
  get_overlapping_elements(self, step, w, h, x, y, out, nullptr, nullptr);
}

void get_overlapping_elements(hashref self, int step, double w, double h, double x, double y,
                              std::vector<rows_element_record>& out, const dp_component_bytes* traits,
                              std::vector<uint8_t>* bytes) {
  out.clear();
  if (bytes) bytes->clear();
  // The kept bytes are read only when every row of the footprint keeps them.
  bool kept = bytes && rowmarks && rowmarks->traits == traits && traits;
  if (rows[step].empty()) return;
  uint64_t first = 0, count = 0;
  dp_cell_rows(step, y, h, first, count);
  for (uint64_t r = first; r < first + count && r < rows[step].size(); ++r) {
    const row_elements& e = rows[step][r].elements;
    const dp_row_bytes* t = kept ? traits_of(step, r) : nullptr;
    if (kept && (!t || t->size() != e.size())) kept = false;
    if (e.empty()) continue;
    const uint64_t lo = find_closest_greater_row_element_index(r, step, x);
    if (lo >= e.size()) continue;
    const uint64_t hi = find_closest_lesser_row_element_index(r, step, x + w);
    if (hi >= e.size() || lo > hi) continue;
    for (uint64_t i = lo; i <= hi; ++i) {
      const rows_element_record& el = e[i];
      if (el.kind == ROWELEMENT_COMPONENT && el.bucket == self.bucket && el.slot == self.slot) continue;
      // A cell of several rows is met in each of them: listed once.
      bool seen = false;
      for (const rows_element_record& o : out)
        if (o.kind == el.kind && o.bucket == el.bucket && o.slot == el.slot && o.x == el.x) seen = true;
      if (seen) continue;
      out.push_back(el);
      if (kept) bytes->push_back((*t)[i]);
    }
  }
  if (bytes && !kept) bytes->clear();
}

std::vector<rows_element_record> get_overlapping_elements(hashref self, int step, double w, double h, double x,
                                                          double y) {
  std::vector<rows_element_record> out;
  get_overlapping_elements(self, step, w, h, x, y, out);
  return out;
}

std::vector<hashref> get_overlapping_components(hashref self, int step, double w, double h, double x, double y) {
  std::vector<hashref> out;
  for (const rows_element_record& e : get_overlapping_elements(self, step, w, h, x, y))
    if (e.kind == ROWELEMENT_COMPONENT) out.push_back(hashref{e.bucket, e.slot});
  return out;
}

void remove_components_from_rows(int step) {
  if (rows[step].empty()) {
    print_error("ERROR: Row Contents are Empty!\n");
    return;
  }
  marks_stale(step);
  stamp_all_rows(step);
  for (rows_record& row : rows[step]) {
    row_elements& e = row.elements;
    e.erase(std::remove_if(e.begin(), e.end(),
                           [&](const rows_element_record& el) {
                             return el.kind == ROWELEMENT_COMPONENT &&
                                    !dp_component_is_fixed(hashref{el.bucket, el.slot}, step);
                           }),
            e.end());
  }
}

void update_row_contents(int selection, int skip, const std::vector<hashref>& list, int step,
                         const std::vector<hashref>* only) {
  remove_components_from_rows(step);
  if (rows[step].empty()) return;
  std::vector<hashref> chosen;
  if (selection == 1 && only && !only->empty()) chosen = *only;
  std::sort(chosen.begin(), chosen.end());
  std::vector<hashref> skipped = list;
  std::sort(skipped.begin(), skipped.end());
  // Appended row by row in record order (the records read in memory order), then each row's
  // appended cells put in table order and the row sorted once by x: the order that appending in
  // table order gives, with no insertion in the middle of a row.
  std::vector<size_t> kept(rows[step].size());
  for (size_t r = 0; r < kept.size(); ++r) kept[r] = rows[step][r].elements.size();
  DesignStep& d = design[step];
  const std::vector<hashref> numbered = d.components.refs_by_number();
  d.components.for_each_record([&](uint32_t i, auto& slot) {
    if (slot.used != 1) return;
    const hashref c = numbered[i];
    if (slot.rec.libcell.bucket == 0 || dp_component_is_fixed(i, c, step)) return;
    if (!chosen.empty() && !std::binary_search(chosen.begin(), chosen.end(), c)) return;
    if (selection == 2 && skip == 1 && std::binary_search(skipped.begin(), skipped.end(), c)) return;
    double w = 0, h = 0;
    placed_size(slot.rec.orientation, slot.rec.libcell, w, h);
    uint64_t first = 0, count = 0;
    dp_cell_rows(step, slot.rec.y, h, first, count);
    for (uint64_t r = first; r < first + count && r < rows[step].size(); ++r) {
      rows[step][r].elements.push_back(rows_element_record{ROWELEMENT_COMPONENT, c.bucket, c.slot, slot.rec.x, w});
      update_component_orientation_from_row(slot.rec, r, step);
    }
  });
  // The rows apart from one another on the threads.
  run_slices(
      kept.size(),
      [&](uint64_t r) {
        row_elements& row = rows[step][r].elements;
        rows_element_record* e = row.packed();
        const size_t n = row.size();
        std::sort(e + kept[r], e + n, [](const rows_element_record& a, const rows_element_record& b) {
          return a.bucket != b.bucket ? a.bucket < b.bucket : a.slot < b.slot;
        });
        std::stable_sort(e, e + n,
                         [](const rows_element_record& a, const rows_element_record& b) { return a.x < b.x; });
      },
      d.components.count());
}

void update_row_element_width(hashref c, int step, double x, double y, double width) {
  const long r = long(std::llround((y - coreyoffset[step]) / plsite.height));
  if (r >= 0 && uint64_t(r) < rows[step].size()) {
    for (rows_element_record& e : rows[step][uint64_t(r)].elements)
      if (e.kind == ROWELEMENT_COMPONENT && e.bucket == c.bucket && e.slot == c.slot && e.x == x) {
        stamp_row(step, uint64_t(r), e);
        e.width = width;
        stamp_row(step, uint64_t(r), e);
        return;
      }
  }
  print_error("ERROR: Component %s not found in locations (x, y) = (%.3lf, %.3lf)\n",
              design[step].components.name(c).c_str(), x, y);
}

int is_cell_dplegal(const DPstate& s, int step, hashref c, hashref libcell) {
  const double sh = plsite.height;
  const long first = long(std::llround((s[c].y - coreyoffset[step]) / sh));
  const long count = long(std::llround(libcell_height(libcell) / sh));
  return check_cell_row_legality(step, c, first, count, s[c].x);
}

int is_dpplacementstate_legal(const DPstate& s, int step) {
  int legal = 1;
  design[step].components.for_each([&](hashref c, auto& slot) {
    if (slot.rec.libcell.bucket == 0 || !s.has(c)) return;
    if (is_cell_dplegal(s, step, c, slot.rec.libcell) == 0) return;
    if (legal) init_illegalcomponenthash(step);
    legal = 0;
    add_cell_to_illegalcomponenthash(step, c);
  });
  return legal;
}
