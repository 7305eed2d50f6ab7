#include "placement/displaylist/drawbuffer_stripes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

std::vector<ystripesy_record> ystripesy;
uint64_t ystripesnum = 0;
double ystripesize = 0;
int ystripesbacktosearch = 0;
int drawbufferystripesperc = 10;
double drawbuffersorttolerance = 0;

namespace {

drawbuffer_record& entry(uint64_t i) { return (*drawbuffer)[i]; }

// Keys within the tolerance above the pivot count as not greater: cells of one row, whose y
// differ only by rounding, are not shuffled around each other.
template <class Key>
uint64_t partition(uint64_t lo, uint64_t hi, Key key) {
  const double pivot = key(entry(lo)) + drawbuffersorttolerance;
  uint64_t i = lo, j = hi;
  for (;;) {
    while (i <= hi && key(entry(i)) <= pivot) ++i;
    while (key(entry(j)) > pivot) --j;
    if (i < j) {
      std::swap(entry(i), entry(j));
      continue;
    }
    std::swap(entry(lo), entry(j));
    return j;
  }
}

// The keys within the tolerance of the median of the first, middle and last entry gather in
// the middle of the range: rows of cells share their y, and a sort that moved one equal key
// at a time would take quadratic time over them. Returns the middle run [first, last].
template <class Key>
std::pair<uint64_t, uint64_t> partition_three_way(uint64_t lo, uint64_t hi, Key key) {
  const uint64_t mid = lo + (hi - lo) / 2;
  if (key(entry(mid)) < key(entry(lo))) std::swap(entry(mid), entry(lo));
  if (key(entry(hi)) < key(entry(lo))) std::swap(entry(hi), entry(lo));
  if (key(entry(hi)) < key(entry(mid))) std::swap(entry(hi), entry(mid));
  std::swap(entry(lo), entry(mid));
  const double pivot = key(entry(lo)), tol = drawbuffersorttolerance;
  uint64_t lt = lo, i = lo, gt = hi;
  while (i <= gt) {
    const double k = key(entry(i));
    if (k < pivot - tol) {
      std::swap(entry(lt++), entry(i++));
    } else if (k > pivot + tol) {
      // gt stays above lo: entry lo holds the pivot and is passed first.
      std::swap(entry(i), entry(gt--));
    } else {
      ++i;
    }
  }
  return {lt, gt};
}

// An explicit stack instead of recursion: a stripe of a large design is deep enough to matter.
// capacity bounds the index values the stack holds (the first pair always fits).
template <class Key>
void iterative_quicksort(uint64_t lo, uint64_t hi, uint64_t capacity, Key key) {
  if (lo >= hi) return;
  std::vector<std::pair<uint64_t, uint64_t>> stack;
  stack.emplace_back(lo, hi);
  while (!stack.empty()) {
    const auto [l, h] = stack.back();
    if (l >= h) {
      stack.pop_back();
      continue;
    }
    const auto [first, last] = partition_three_way(l, h, key);
    if (first > l + 1)
      stack.back() = {l, first - 1};
    else
      stack.pop_back();
    if (last + 1 < h) {
      const uint64_t need = 2 * (uint64_t(stack.size()) + 1);
      if (need > capacity && need > 2) {
        print_error("ERROR: stackpointer: %ld/%lu difference: %lu\n", long(need), (unsigned long)capacity,
                    (unsigned long)(need - capacity));
        return;
      }
      stack.emplace_back(last + 1, h);
    }
  }
}

const auto ykey = [](const drawbuffer_record& e) { return e.y; };
const auto xkey = [](const drawbuffer_record& e) { return e.x; };

}  // namespace

uint64_t quicksort_partition_drawbuffer_placed_cells_by_y(uint64_t lo, uint64_t hi) { return partition(lo, hi, ykey); }

uint64_t quicksort_partition_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t lo, uint64_t hi) {
  return partition(lo, hi, xkey);
}

void quicksort_drawbuffer_placed_cells_by_y_iterative(uint64_t lo, uint64_t hi, uint64_t capacity) {
  iterative_quicksort(lo, hi, capacity, ykey);
}

void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(uint64_t lo, uint64_t hi, uint64_t capacity) {
  iterative_quicksort(lo, hi, capacity, xkey);
}

int check_drawbuffer_placed_cells_is_sorted(uint64_t a, uint64_t b) {
  for (uint64_t i = a; i < b; ++i)
    if (entry(i).x > entry(i + 1).x) return 0;
  return 1;
}

namespace {
// The eight chunks of a stripe: chunk j starts at first + j x q, the last one ends at last.
struct chunks {
  uint64_t start[9];
  chunks(uint64_t first, uint64_t last, uint64_t k) {
    const uint64_t q = k / 8;
    for (int j = 0; j < 8; ++j) start[j] = first + uint64_t(j) * q;
    start[8] = last + 1;
  }
};
}  // namespace

int check_drawbuffer_placed_cells_is_sorted_MT(uint64_t first, uint64_t last, uint64_t k, int threads) {
  if (uint64_t(threads) * 1000 >= k) return check_drawbuffer_placed_cells_is_sorted(first, last);
  const chunks c(first, last, k);
  int result[8];
  // Each section also compares its last entry with the next chunk's first one.
#pragma omp parallel for num_threads(8) schedule(static, 1)
  for (int j = 0; j < 8; ++j)
    result[j] = check_drawbuffer_placed_cells_is_sorted(c.start[j], j == 7 ? last : c.start[j + 1]);
  int all = 1;
  for (int j = 0; j < 8; ++j) all *= result[j];
  return all;
}

void mergesort_drawbuffer_placed_cells_by_x_per_ystripe(uint64_t start1, uint64_t /*end1*/, uint64_t count1,
                                                        uint64_t start2, uint64_t /*end2*/, uint64_t count2) {
  std::vector<drawbuffer_record> merged;
  merged.reserve(count1 + count2);
  uint64_t a = start1, b = start2;
  const uint64_t aend = start1 + count1, bend = start2 + count2;
  while (a < aend && b < bend) {
    if (entry(a).x < entry(b).x - drawbuffersorttolerance)
      merged.push_back(std::move(entry(a++)));
    else
      merged.push_back(std::move(entry(b++)));
  }
  while (a < aend) merged.push_back(std::move(entry(a++)));
  while (b < bend) merged.push_back(std::move(entry(b++)));
  for (uint64_t i = 0; i < merged.size(); ++i) entry(start1 + i) = std::move(merged[i]);
}

void quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative_MT(uint64_t first, uint64_t last, uint64_t k,
                                                                    int threads) {
  if (uint64_t(threads) * 1000 >= k) {
    quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(first, last, k);
    return;
  }
  const chunks c(first, last, k);
  auto size = [&](int j) { return c.start[j + 1] - c.start[j]; };
#pragma omp parallel for num_threads(8) schedule(static, 1)
  for (int j = 0; j < 8; ++j)
    quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(c.start[j], c.start[j + 1] - 1, size(j));
  // Pairs of chunks, then pairs of pairs, then the two halves: disjoint ranges each time.
#pragma omp parallel for num_threads(4) schedule(static, 1)
  for (int j = 0; j < 8; j += 2)
    mergesort_drawbuffer_placed_cells_by_x_per_ystripe(c.start[j], c.start[j + 1] - 1, size(j), c.start[j + 1],
                                                       c.start[j + 2] - 1, size(j + 1));
#pragma omp parallel for num_threads(2) schedule(static, 1)
  for (int j = 0; j < 8; j += 4)
    mergesort_drawbuffer_placed_cells_by_x_per_ystripe(c.start[j], c.start[j + 2] - 1, c.start[j + 2] - c.start[j],
                                                       c.start[j + 2], c.start[j + 4] - 1,
                                                       c.start[j + 4] - c.start[j + 2]);
  mergesort_drawbuffer_placed_cells_by_x_per_ystripe(c.start[0], c.start[4] - 1, c.start[4] - c.start[0], c.start[4],
                                                     last, c.start[8] - c.start[4]);
}

void quicksort_placed_cells_drawbuffer(uint64_t n, int fs) {
  std::vector<ystripesy_record>().swap(ystripesy);
  ystripesnum = 0;
  ystripesize = 0;
  if (!drawbuffer || n == 0 || n > drawbuffer->size()) return;
  drawbuffersorttolerance = plsite.width / 1000.0;
  quicksort_drawbuffer_placed_cells_by_y_iterative(0, n - 1, n);
  ystripesize = double(drawbufferystripesperc) / 100.0 * coreareay[fs];
  // Without a core height there is nothing to cut: no stripes, and the queries say so.
  if (!(ystripesize > 0)) {
    ystripesize = 0;
    ystripesbacktosearch = 0;
    return;
  }
  ystripesnum = uint64_t(std::ceil(coreareay[fs] / ystripesize));
  ystripesy.resize(ystripesnum);
  bool previousempty = false;
  for (uint64_t i = 0; i < ystripesnum; ++i) {
    ystripesy_record& s = ystripesy[i];
    s.ylow = coreyoffset[fs] + double(i) * ystripesize;
    s.yhigh = coreyoffset[fs] + double(i + 1) * ystripesize;
    if (i == 0 || ystripesy[i - 1].last == 0)
      s.first = 0;
    else
      s.first = previousempty ? ystripesy[i - 1].first : ystripesy[i - 1].last + 1;
    if (s.first == n) s.first = n - 1;
    previousempty = false;
    if (i + 1 == ystripesnum) {
      s.last = n - 1;
    } else {
      // The first cell at or above the stripe's top edge.
      uint64_t lo = 0, hi = n;
      while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        if (entry(mid).y < s.yhigh)
          lo = mid + 1;
        else
          hi = mid;
      }
      const uint64_t m = lo;
      if (m == 0 || m <= s.first) {
        s.last = s.first;
        previousempty = true;
      } else {
        s.last = m - 1;
      }
    }
    if (s.last < s.first) continue;
    const uint64_t k = s.last - s.first + 1;
    if (!check_drawbuffer_placed_cells_is_sorted_MT(s.first, s.last, k, maxthreads))
      quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative_MT(s.first, s.last, k, maxthreads);
  }
  ystripesbacktosearch = int(std::lround(maxch / ystripesize)) + 1;
}

uint64_t get_nearest_drawable_ystripe(uint64_t lo, uint64_t hi, double y) {
  if (ystripesy.empty()) return 0;
  if (lo == 0 && hi == 0) hi = ystripesnum - 1;
  hi = std::min<uint64_t>(hi, ystripesnum - 1);
  // The first stripe in lo..hi whose upper edge is not below y, else hi + 1.
  uint64_t a = lo, b = hi + 1;
  while (a < b) {
    const uint64_t mid = a + (b - a) / 2;
    if (ystripesy[mid].yhigh < y)
      a = mid + 1;
    else
      b = mid;
  }
  return a;
}

uint64_t get_nearest_drawable_in_ystripe(uint64_t stripe, uint64_t lo, uint64_t hi, double x) {
  if (stripe >= ystripesy.size() || !drawbuffer) return 0;
  if (lo == 0 && hi == 0) {
    lo = ystripesy[stripe].first;
    hi = ystripesy[stripe].last;
  }
  uint64_t a = lo, b = hi + 1;
  while (a < b) {
    const uint64_t mid = a + (b - a) / 2;
    if (entry(mid).x < x)
      a = mid + 1;
    else
      b = mid;
  }
  return a;
}

int get_components_within_region_using_drawbuffer(std::vector<uint64_t>& list, uint64_t& count, double x, double y,
                                                  double w, double h) {
  if (x < 0 || y < 0 || w < 0 || h < 0) {
    print_error("ERROR: The user-specified coordinates or the width/height for the region/point are not valid!\n");
    return -1;
  }
  if (ystripesy.empty() || !drawbuffer) {
    print_error("ERROR: Ystripes are not available.\n");
    return -1;
  }
  const bool region = w != 0 || h != 0;
  const uint64_t s = get_nearest_drawable_ystripe(0, 0, region ? y + h : y);
  if (s >= ystripesnum) {
    print_error("ERROR: Computed ystripe is outside the Core Area.\n");
    return -1;
  }
  uint64_t e = get_nearest_drawable_in_ystripe(s, 0, 0, region ? x + w : x);
  e = std::min<uint64_t>(e, drawbuffer->size() - 1);
  const uint64_t before = list.size();
  // Every cell of the stripes up to s lies at or below e in the y-sorted order.
  for (uint64_t i = e + 1; i-- > 0;) {
    const drawbuffer_record& c = entry(i);
    if (c.kind != DRAW_CELL) continue;
    if (region) {
      const double cx = c.x + c.width / 2, cy = c.y + c.height / 2;
      if (cx >= x && cx <= x + w && cy >= y && cy <= y + h) list.push_back(i);
    } else if (c.x < x && x < c.x + c.width && c.y < y && y < c.y + c.height) {
      list.push_back(i);
    }
  }
  count = list.size() - before;
  return 1;
}

void get_components_within_region_using_componenthash(std::vector<hashref>& components, uint64_t& count, int fs,
                                                      double x, double y, double w, double h) {
  const bool region = w != 0 || h != 0;
  const uint64_t before = components.size();
  design[fs].components.for_each([&](hashref c, const auto& slot) {
    double cw = 0, ch = 0;
    const hashref lc = slot.rec.libcell;
    if (!lc.none())
      if (const libcell_record* cell = get_libcell(lc.bucket, lc.slot)) {
        cw = cell->width;
        ch = cell->height;
      }
    const double px = slot.rec.x, py = slot.rec.y;
    if (region) {
      const double cx = px + cw / 2, cy = py + ch / 2;
      if (cx >= x && cx <= x + w && cy >= y && cy <= y + h) components.push_back(c);
    } else if (px <= x && x <= px + cw && py <= y && y <= py + ch) {
      components.push_back(c);
    }
  });
  count = components.size() - before;
}

void dump_drawbuffer_ystripes(uint64_t placed) {
  const uint64_t size = drawbuffersize();
  auto name_of = [&](uint64_t i) { return i < size ? entry(i).name.c_str() : ""; };
  printf("DEBUG: ystripesnum = %lu\n", (unsigned long)ystripesnum);
  for (uint64_t s = 0; s < ystripesnum && s < ystripesy.size(); ++s) {
    const ystripesy_record& r = ystripesy[s];
    printf("DEBUG: y stripe index: %lu\n", (unsigned long)s);
    printf("DEBUG: ystart = %.3f, yend = %.3f, drawbuffer start = %lu, drawbuffer end = %lu\n", r.ylow, r.yhigh,
           (unsigned long)r.first, (unsigned long)r.last);
    for (uint64_t i = r.first; i <= r.last && i < size; ++i)
      printf("DEBUG: i = %lu, Component = %s, cx = %.3f, cy = %.3f\n", (unsigned long)i, entry(i).name.c_str(),
             entry(i).x, entry(i).y);
    print_divider_line();
  }
  if (ystripesy.empty()) return;
  // Each placed cell found again the way a point query finds it: its stripe, its place in that
  // stripe, and its place in the stripes below that a tall cell may reach from.
  for (uint64_t j = 0; j < placed && j < size; ++j) {
    const drawbuffer_record& c = entry(j);
    const uint64_t d = get_nearest_drawable_ystripe(0, 0, c.y);
    printf("DEBUG: i = %lu, name = %s, cx = %.3f, cy = %.3f, ystripe = %lu\n", (unsigned long)j, c.name.c_str(), c.x,
           c.y, (unsigned long)d);
    if (d < ystripesnum) {
      const uint64_t k = get_nearest_drawable_in_ystripe(d, 0, 0, c.x);
      printf("DEBUG: i = %lu, cx = %.3f, cy = %.3f, Draw Buffer index = %lu\n", (unsigned long)j, c.x, c.y,
             (unsigned long)k);
      printf("DEBUG: index = %lu, name = %s\n", (unsigned long)k, name_of(k));
    }
    const uint64_t back = std::min<uint64_t>(uint64_t(std::max(ystripesbacktosearch, 0)), d);
    uint64_t s = std::min<uint64_t>(ystripesnum, d) - 1;
    for (uint64_t n = 0; n < back; ++n, --s) {
      const uint64_t k = get_nearest_drawable_in_ystripe(s, 0, 0, c.x);
      printf("DEBUG: i = %lu, cx = %.3f, cy = %.3f, ystripe = %lu, Draw Buffer index = %lu\n", (unsigned long)j, c.x,
             c.y, (unsigned long)s, (unsigned long)k);
      printf("DEBUG: index = %lu, name = %s\n", (unsigned long)k, name_of(k));
    }
  }
}
