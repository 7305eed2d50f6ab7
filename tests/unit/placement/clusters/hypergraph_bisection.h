// Cutting a netlist's hypergraph into leaves of about a given weight along its nets, for the
// fixtures that want clusters as a clusterer would make them: recursive bisection, each cut
// found on a coarsened copy (heavy-edge matching) and refined by Fiduccia-Mattheyses passes at
// every level on the way back. Deterministic: fixed visiting orders, ties to the lower index.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace hypergraph_bisection {

using vlist = std::vector<uint32_t>;

struct hypergraph {
  std::vector<uint32_t> weight;  // per vertex
  std::vector<vlist> nets;       // each of distinct vertices
};

inline std::vector<vlist> nets_of_vertices(const hypergraph& h) {
  std::vector<vlist> of(h.weight.size());
  for (uint32_t e = 0; e < h.nets.size(); ++e)
    for (uint32_t v : h.nets[e]) of[v].push_back(e);
  return of;
}

// The nets whose vertices lie in more than one part.
inline uint64_t cut_nets(const std::vector<vlist>& nets, const vlist& part) {
  uint64_t cut = 0;
  for (const vlist& e : nets)
    cut += std::any_of(e.begin(), e.end(), [&](uint32_t v) { return part[v] != part[e.front()]; });
  return cut;
}

// Fiduccia-Mattheyses passes over the bisection `side`: each pass moves every vertex at most
// once, the best gain first among the moves that keep side 0's weight in [lo, hi], and keeps its
// best prefix; a pass ends early a quarter of the vertices past its best (what a longer climb
// finds is seldom worth its time), and the passes stop when one gains nothing.
inline void refine(const hypergraph& h, const std::vector<vlist>& of, vlist& side, uint64_t lo, uint64_t hi) {
  const uint32_t n = uint32_t(h.weight.size());
  int maxdeg = 0;
  for (const vlist& e : of) maxdeg = std::max(maxdeg, int(e.size()));
  const int buckets = 2 * maxdeg + 1;
  std::vector<int> gain(n);
  std::vector<int32_t> next(n), prev(n);
  std::vector<int32_t> head[2] = {std::vector<int32_t>(size_t(buckets)), std::vector<int32_t>(size_t(buckets))};
  int top[2];
  std::vector<char> locked(n);
  std::vector<uint32_t> count[2] = {std::vector<uint32_t>(h.nets.size()), std::vector<uint32_t>(h.nets.size())};
  auto insert = [&](uint32_t v) {
    const uint32_t s = side[v];
    const int b = gain[v] + maxdeg;
    prev[v] = -1;
    next[v] = head[s][size_t(b)];
    if (next[v] >= 0) prev[size_t(next[v])] = int32_t(v);
    head[s][size_t(b)] = int32_t(v);
    top[s] = std::max(top[s], b);
  };
  auto remove = [&](uint32_t v) {
    if (prev[v] >= 0)
      next[size_t(prev[v])] = next[v];
    else
      head[side[v]][size_t(gain[v] + maxdeg)] = next[v];
    if (next[v] >= 0) prev[size_t(next[v])] = prev[v];
  };
  auto bump = [&](uint32_t v, int delta) {
    if (locked[v]) return;
    remove(v);
    gain[v] += delta;
    insert(v);
  };
  uint64_t w0 = 0;
  for (uint32_t v = 0; v < n; ++v) w0 += side[v] == 0 ? h.weight[v] : 0;
  const uint64_t mid = (lo + hi) / 2;
  const size_t stall = std::max<size_t>(100, n / 4);
  for (int pass = 0; pass < 20; ++pass) {
    std::fill(count[0].begin(), count[0].end(), 0);
    std::fill(count[1].begin(), count[1].end(), 0);
    for (uint32_t e = 0; e < h.nets.size(); ++e)
      for (uint32_t v : h.nets[e]) ++count[side[v]][e];
    std::fill(head[0].begin(), head[0].end(), -1);
    std::fill(head[1].begin(), head[1].end(), -1);
    top[0] = top[1] = -1;
    std::fill(locked.begin(), locked.end(), 0);
    for (uint32_t v = n; v-- > 0;) {
      gain[v] = 0;
      for (uint32_t e : of[v]) gain[v] += (count[side[v]][e] == 1) - (count[1 - side[v]][e] == 0);
      insert(v);
    }
    std::vector<uint32_t> moved;
    int sum = 0, best = 0;
    size_t bestlen = 0;
    uint64_t bestimbalance = w0 > mid ? w0 - mid : mid - w0;
    for (;;) {
      // The best move of each side, if its weight keeps side 0 in range.
      int32_t pick = -1;
      for (uint32_t s = 0; s < 2; ++s) {
        while (top[s] >= 0 && head[s][size_t(top[s])] < 0) --top[s];
        if (top[s] < 0) continue;
        const uint32_t v = uint32_t(head[s][size_t(top[s])]);
        const uint64_t after = s == 0 ? w0 - h.weight[v] : w0 + h.weight[v];
        if (after < lo || after > hi) continue;
        // Equal gains: the move from the side above its share.
        if (pick < 0 || gain[v] > gain[size_t(pick)] || (gain[v] == gain[size_t(pick)] && (s == 0) == (w0 > mid)))
          pick = int32_t(v);
      }
      if (pick < 0) break;
      const uint32_t v = uint32_t(pick);
      const uint32_t from = side[v], to = 1 - from;
      remove(v);
      locked[v] = 1;
      side[v] = to;
      sum += gain[v];
      w0 = to == 0 ? w0 + h.weight[v] : w0 - h.weight[v];
      for (uint32_t e : of[v]) {
        const vlist& pins = h.nets[e];
        if (count[to][e] == 0) {
          for (uint32_t u : pins)
            if (u != v) bump(u, +1);
        } else if (count[to][e] == 1) {
          for (uint32_t u : pins)
            if (u != v && side[u] == to) bump(u, -1);
        }
        --count[from][e];
        ++count[to][e];
        if (count[from][e] == 0) {
          for (uint32_t u : pins)
            if (u != v) bump(u, -1);
        } else if (count[from][e] == 1) {
          for (uint32_t u : pins)
            if (side[u] == from) bump(u, +1);
        }
      }
      moved.push_back(v);
      const uint64_t imbalance = w0 > mid ? w0 - mid : mid - w0;
      if (sum > best || (sum == best && imbalance < bestimbalance)) {
        best = sum;
        bestlen = moved.size();
        bestimbalance = imbalance;
      }
      if (moved.size() - bestlen > stall) break;
    }
    for (size_t i = moved.size(); i-- > bestlen;) {
      const uint32_t v = moved[i];
      side[v] = 1 - side[v];
      w0 = side[v] == 0 ? w0 + h.weight[v] : w0 - h.weight[v];
    }
    if (best <= 0) break;
  }
}

// One level coarser: each vertex in order joins the unmatched neighbour it shares the most
// with (1 / (pins - 1) per shared net, ties to the lower index) while the pair weighs at most
// `maxweight`. `map` gets each vertex's coarse vertex.
inline hypergraph coarsen(const hypergraph& h, const std::vector<vlist>& of, uint64_t maxweight, vlist& map) {
  const uint32_t n = uint32_t(h.weight.size());
  constexpr uint32_t none = ~0u;
  map.assign(n, none);
  hypergraph c;
  std::vector<double> score(n, 0);
  vlist touched;
  for (uint32_t v = 0; v < n; ++v) {
    if (map[v] != none) continue;
    for (uint32_t e : of[v])
      for (uint32_t u : h.nets[e])
        if (u != v && map[u] == none && h.weight[u] + h.weight[v] <= maxweight) {
          if (score[u] == 0) touched.push_back(u);
          score[u] += 1.0 / double(h.nets[e].size() - 1);
        }
    uint32_t mate = none;
    for (uint32_t u : touched) {
      if (mate == none || score[u] > score[mate] || (score[u] == score[mate] && u < mate)) mate = u;
    }
    for (uint32_t u : touched) score[u] = 0;
    touched.clear();
    map[v] = uint32_t(c.weight.size());
    c.weight.push_back(h.weight[v]);
    if (mate != none) {
      map[mate] = map[v];
      c.weight.back() += h.weight[mate];
    }
  }
  for (const vlist& e : h.nets) {
    vlist pins;
    for (uint32_t v : e) pins.push_back(map[v]);
    std::sort(pins.begin(), pins.end());
    pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
    if (pins.size() > 1) c.nets.push_back(std::move(pins));
  }
  return c;
}

// Side 0 grown breadth-first along the nets from `seed` (then from the lowest vertex left,
// should the walk run dry) until it weighs `target`.
inline vlist grow(const hypergraph& h, const std::vector<vlist>& of, uint32_t seed, uint64_t target) {
  const uint32_t n = uint32_t(h.weight.size());
  vlist side(n, 1);
  vlist queue{seed};
  side[seed] = 0;
  uint64_t w0 = h.weight[seed];
  uint32_t lowest = 0;
  for (size_t q = 0; w0 < target;) {
    if (q == queue.size()) {
      while (side[lowest] == 0) ++lowest;
      side[lowest] = 0;
      w0 += h.weight[lowest];
      queue.push_back(lowest);
      continue;
    }
    const uint32_t v = queue[q++];
    for (uint32_t e : of[v])
      for (uint32_t u : h.nets[e])
        if (side[u] == 1 && w0 < target) {
          side[u] = 0;
          w0 += h.weight[u];
          queue.push_back(u);
        }
  }
  return side;
}

// A bisection of `h` with side 0 weighing `share` of it within `tolerance` of the whole (or of
// the heaviest vertex, if more): 0 or 1 per vertex.
inline vlist bisect(const hypergraph& h, double share, double tolerance) {
  uint64_t total = 0;
  for (uint32_t w : h.weight) total += w;
  const uint64_t target = uint64_t(double(total) * share + 0.5);
  const uint64_t slack = std::max<uint64_t>(uint64_t(double(total) * tolerance), 1);
  // Coarse vertices stay light enough that one of them never decides the balance.
  const uint64_t maxweight = std::max<uint64_t>(slack, 2);
  std::vector<hypergraph> levels{h};
  std::vector<std::vector<vlist>> incidences{nets_of_vertices(h)};
  std::vector<vlist> maps;
  while (levels.back().weight.size() > 160) {
    vlist map;
    hypergraph c = coarsen(levels.back(), incidences.back(), maxweight, map);
    if (c.weight.size() > levels.back().weight.size() * 9 / 10) break;
    maps.push_back(std::move(map));
    incidences.push_back(nets_of_vertices(c));
    levels.push_back(std::move(c));
  }
  const hypergraph& coarsest = levels.back();
  uint64_t heaviest = 0;
  for (uint32_t w : coarsest.weight) heaviest = std::max<uint64_t>(heaviest, w);
  const uint64_t margin = std::max(slack, heaviest);
  const uint64_t lo = target > margin ? target - margin : 0, hi = std::min(total, target + margin);
  // The best of a few grown starts, each refined.
  vlist side;
  uint64_t bestcut = ~uint64_t(0);
  const uint32_t n = uint32_t(coarsest.weight.size());
  for (uint32_t t = 0; t < std::min<uint32_t>(n, 8); ++t) {
    vlist s = grow(coarsest, incidences.back(), uint32_t(uint64_t(t) * n / std::min<uint32_t>(n, 8)), target);
    refine(coarsest, incidences.back(), s, lo, hi);
    const uint64_t cut = cut_nets(coarsest.nets, s);
    if (cut < bestcut) bestcut = cut, side = std::move(s);
  }
  for (size_t l = maps.size(); l-- > 0;) {
    vlist finer(maps[l].size());
    for (size_t v = 0; v < finer.size(); ++v) finer[v] = side[maps[l][v]];
    side = std::move(finer);
    refine(levels[l], incidences[l], side, lo, hi);
  }
  return side;
}

// The vertices of `h` in leaves of at most about `leafweight` each: as many leaves as the whole
// weight needs, each cut giving its sides half of its leaves and a share of the weight to match.
// Leaves come in the order the cuts leave them, each in vertex order.
inline std::vector<vlist> split_into_leaves(const hypergraph& h, uint64_t leafweight, double tolerance = 0.02) {
  const std::vector<vlist> of = nets_of_vertices(h);
  std::vector<vlist> leaves;
  std::vector<uint32_t> local(h.weight.size(), ~0u), seen(h.nets.size(), ~0u);
  uint32_t visit = 0;
  auto split = [&](auto& self, const vlist& vertices, uint64_t k) -> void {
    if (vertices.empty()) return;
    if (k <= 1 || vertices.size() < 2) {
      leaves.push_back(vertices);
      return;
    }
    // The part of `h` on these vertices, its nets cut down to their pins here.
    hypergraph sub;
    for (uint32_t i = 0; i < vertices.size(); ++i) {
      local[vertices[i]] = i;
      sub.weight.push_back(h.weight[vertices[i]]);
    }
    const uint32_t stamp = visit++;
    for (uint32_t v : vertices)
      for (uint32_t e : of[v]) {
        if (seen[e] == stamp) continue;
        seen[e] = stamp;
        vlist pins;
        for (uint32_t u : h.nets[e])
          if (local[u] != ~0u) pins.push_back(local[u]);
        if (pins.size() > 1) sub.nets.push_back(std::move(pins));
      }
    for (uint32_t v : vertices) local[v] = ~0u;
    const vlist side = bisect(sub, double(k / 2) / double(k), tolerance);
    vlist parts[2];
    for (uint32_t i = 0; i < vertices.size(); ++i) parts[side[i]].push_back(vertices[i]);
    self(self, parts[0], k / 2);
    self(self, parts[1], k - k / 2);
  };
  uint64_t total = 0;
  for (uint32_t w : h.weight) total += w;
  vlist all(h.weight.size());
  for (uint32_t v = 0; v < all.size(); ++v) all[v] = v;
  split(split, all, (total + leafweight - 1) / std::max<uint64_t>(leafweight, 1));
  return leaves;
}

}  // namespace hypergraph_bisection
