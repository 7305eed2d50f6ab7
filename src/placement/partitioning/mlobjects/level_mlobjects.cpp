#include "placement/partitioning/mlobjects/level_mlobjects.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "shell/shell_state.h"

namespace {

bool excluded(const mlobjectsccs_record& r, const std::unordered_set<hashref, hashref_hash>& large) {
  return r.type == MLOBJECT_COMPONENT && large.count(hashref{r.id.first, r.id.slot});
}

// f(record) for every taken mlobject of the level.
template <class F>
void for_each_taken(int level, int fs, F&& f) {
  const mlobjects_graph& g = mlobjectsCCs[fs];
  if (!g.built) return;
  std::unordered_set<hashref, hashref_hash> large;
  if (mlpartitionexcludelargeobjects[fs] == 1)
    large.insert(mlpartitionexcludelargeobjectslist[fs].begin(), mlpartitionexcludelargeobjectslist[fs].end());
  const uint64_t size = mlobjects_level_size(level, fs), offset = mlobjects_level_offset(level, fs);
  const int64_t n = int64_t(std::min<uint64_t>(size, g.records.size() > offset ? g.records.size() - offset : 0));
  // The areas are read side by side (each a few table look-ups); the records are then visited
  // in their order, so that sums come out as one thread makes them. 0 stands for not taken.
  std::vector<double> areas(static_cast<size_t>(std::max<int64_t>(n, 0)), 0.0);
#pragma omp parallel for schedule(static, 2048) num_threads(std::max(1, maxthreads)) if (n >= 8192)
  for (int64_t i = 0; i < n; ++i) {
    const mlobjectsccs_record& r = g.records[offset + uint64_t(i)];
    if (excluded(r, large)) continue;
    if (r.type < MLOBJECT_COMPONENT || r.type > MLOBJECT_PORT) continue;
    areas[size_t(i)] = mlobject_own_area(r.type, r.id, fs);
  }
  for (int64_t i = 0; i < n; ++i)
    if (areas[size_t(i)] != 0) f(uint64_t(i), g.records[offset + uint64_t(i)], areas[size_t(i)]);
}

template <class V>
void fold(V v, V& min, V& max, V& sum, uint64_t& n) {
  if (v < min) min = v;
  if (v > max) max = v;
  sum += v;
  ++n;
}

// One of the four connection statistics: the value of a record read from either side.
uint64_t connection_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max, int fs, bool aux, bool weights) {
  const mlobjects_graph& side = aux ? mlobjectsCCsaux[fs] : mlobjectsCCs[fs];
  const uint64_t offset = mlobjects_level_offset(level, fs);
  uint64_t lo = UINT64_MAX, hi = 0, sum = 0, n = 0;
  for_each_taken(level, fs, [&](uint64_t i, const mlobjectsccs_record&, double) {
    if (offset + i >= side.records.size()) return;
    const mlobjectsccs_record& r = side.records[offset + i];
    uint64_t v = r.count();
    if (weights) {
      v = 0;
      for (const auto& c : r.ccs) v += c.weight;
    }
    fold(v, lo, hi, sum, n);
  });
  // Nothing taken: no minimum, maximum or average to speak of.
  min = n ? lo : 0;
  max = hi;
  avg = n ? sum / n : 0;
  return avg;
}

}  // namespace

void get_level_mlobjects(std::vector<uint64_t>& out, double& totalarea, int level, int fs) {
  out.clear();
  totalarea = 0;
  for_each_taken(level, fs, [&](uint64_t i, const mlobjectsccs_record&, double area) {
    out.push_back(i);
    totalarea += area;
  });
  out.shrink_to_fit();
}

uint64_t get_mlobjectsCCs_level_area_stats(int level, double& min, double& avg, double& max, int fs) {
  double lo = DBL_MAX, hi = 0, sum = 0;
  uint64_t n = 0;
  for_each_taken(level, fs, [&](uint64_t, const mlobjectsccs_record&, double a) { fold(a, lo, hi, sum, n); });
  min = n ? lo : 0;
  max = hi;
  avg = n ? sum / double(n) : 0;
  return n;
}

uint64_t get_mlobjectsCCs_level_connections_num_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max, int fs) {
  return connection_stats(level, min, avg, max, fs, false, false);
}
uint64_t get_mlobjectsCCs_level_connections_weight_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                         int fs) {
  return connection_stats(level, min, avg, max, fs, false, true);
}
uint64_t get_mlobjectsCCsaux_level_connections_num_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                         int fs) {
  return connection_stats(level, min, avg, max, fs, true, false);
}
uint64_t get_mlobjectsCCsaux_level_connections_weight_stats(int level, uint64_t& min, uint64_t& avg, uint64_t& max,
                                                            int fs) {
  return connection_stats(level, min, avg, max, fs, true, true);
}

namespace {
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (start < row.size()) {
    const size_t tab = row.find('\t', start);
    if (tab == std::string::npos) {
      cells.push_back(row.substr(start));
      break;
    }
    cells.push_back(row.substr(start, tab - start));
    start = tab + 1;
  }
  return cells;
}
}  // namespace

void dump_extended_columnformatted_report(const std::vector<std::string>& rows, size_t h, size_t t) {
  t = std::min(t, rows.size());
  if (h == 0 || h > t) return;
  std::vector<std::vector<std::string>> cells(t);
  for (size_t r = 0; r < t; ++r) cells[r] = cells_of(rows[r]);
  std::vector<size_t> width;
  for (const std::string& c : cells[h - 1]) width.push_back(c.size() + 1);
  for (size_t r = h; r < t; ++r)
    for (size_t j = 0; j < cells[r].size() && j < width.size(); ++j) width[j] = std::max(width[j], cells[r][j].size() + 1);
  size_t W = 0;
  for (size_t w : width) W += w;
  W = W + 3 * width.size() - (width.empty() ? 0 : 2);
  const std::string dashes(W, '-');
  printf("%s|", dashes.c_str());
  for (size_t r = 0; r < h; ++r) {
    printf("\n");
    const auto& row = cells[r];
    for (size_t j = 0; j < row.size() && j < width.size();) {
      size_t w = width[j], k = j + 1;
      while (k < row.size() && k < width.size() && row[k] == row[j]) w += width[k++] + 3;
      printf("%-*s | ", int(w), row[j].c_str());
      j = k;
    }
  }
  printf("\n%s|", dashes.c_str());
  for (size_t r = h; r < t; ++r) {
    printf("\n");
    for (size_t j = 0; j < cells[r].size() && j < width.size(); ++j) printf("%-*s | ", int(width[j]), cells[r][j].c_str());
  }
  printf("\n%s|\n", dashes.c_str());
}
