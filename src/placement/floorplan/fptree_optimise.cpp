#include "placement/floorplan/fptree_optimise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "netlist/design/fptree.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/messages.h"

double Fpcost = 0;
double BestFpcost = 0;

namespace {

// One generator for the program: a run in a fresh process repeats exactly.
std::minstd_rand& generator() {
  static std::minstd_rand g(1);
  return g;
}
uint64_t random_number() { return uint64_t(generator()()); }

struct tree_copy {
  std::vector<fptree_record> nodes;
  std::vector<std::pair<uint64_t, uint64_t>> ends;  // node pair of every tree connection
  double cost = 0;
  bool exists = false;
};

tree_copy store() {
  tree_copy c;
  c.nodes = Fptree;
  for (const fpcons_record& e : Fpcons) c.ends.push_back({e.source, e.destination});
  c.cost = Fpcost;
  c.exists = true;
  return c;
}

void load(const tree_copy& c) {
  Fptree = c.nodes;
  for (size_t i = 0; i < Fpcons.size() && i < c.ends.size(); ++i) {
    Fpcons[i].source = c.ends[i].first;
    Fpcons[i].destination = c.ends[i].second;
  }
  update_fptree_connections();
  Fpcost = c.cost;
}

bool is_cut(uint64_t i) { return Fptree[i].type == FPNODE_V || Fptree[i].type == FPNODE_H; }

// The least elongation over the leaves, 1 without leaves.
double least_leaf_ratio() {
  double m = 1.0;
  for (uint64_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& n = Fptree[i];
    if (n.type != FPNODE_M) continue;
    const double r = n.width > 0 && n.height > 0 ? std::min(n.width / n.height, n.height / n.width) : 0.0;
    m = std::min(m, r);
  }
  return m;
}

void quiet_cost() {
  double twl = 0, tfi = 0;
  fptree_connections_cost_terms(twl, tfi);
  Fpcost = WLweightparam * twl + FIweightparam * tfi;
}

}  // namespace

void seed_fptree_random(uint64_t seed) { generator().seed(std::minstd_rand::result_type(seed % 2147483647u)); }

int swap_fptreenode_cut_type(uint64_t node) {
  if (node >= Fptree.size() || !is_cut(node)) {
    print_error("ERROR: FP Tree Node %lu is NOT a V/H node - Cannot Swap Cut Type\n", (unsigned long)node);
    return -1;
  }
  Fptree[node].type = Fptree[node].type == FPNODE_V ? FPNODE_H : FPNODE_V;
  Fptree[node].turned = !Fptree[node].turned;
  fptreenode_update_BB(node);
  return 0;
}

void fptreenode_swap_same_tree_level_nodes(uint64_t a, uint64_t b, int step) {
  while (a < Fptree.size() && b < Fptree.size()) {
    std::swap(Fptree[a], Fptree[b]);
    for (fpcons_record& e : Fpcons) {
      const uint64_t s = e.source, d = e.destination;
      e.source = s == a ? b : s == b ? a : s;
      e.destination = d == a ? b : d == b ? a : d;
    }
    fptreenode_swap_same_tree_level_nodes(2 * a, 2 * b, step);
    a = 2 * a + 1;
    b = 2 * b + 1;
  }
}

int swap_fptreenode_children(uint64_t node, int step) {
  if (node >= Fptree.size() || !is_cut(node)) {
    print_error("ERROR: FP Tree Node %lu is NOT a V/H node - Cannot Swap Children\n", (unsigned long)node);
    return -1;
  }
  fptreenode_swap_same_tree_level_nodes(2 * node, 2 * node + 1, step);
  fptreenode_update_BB(node);
  return 0;
}

void optimise_fptree(int step, uint64_t maxiterations, uint64_t deltaiter, double deltacutoff, double costcutoff,
                     double arbound) {
  tree_copy temp, best;
  BestFpcost = 0;
  print_info("INFO: Starting Floorplan Optimisation...:\n");
  if (arbound > 1) arbound = 1 / arbound;
  double e = compute_fptree_connections_cost();
  Fpcost = e;
  if (Fptree.size() == 2) {
    print_info("INFO: Flat Floorplan - No Floorplan Optimisation Possible.\n");
    return;
  }
  bool hascut = false;
  for (uint64_t i = 1; i < Fptree.size(); ++i) hascut = hascut || is_cut(i);
  best = store();
  BestFpcost = Fpcost;
  uint64_t f = maxiterations, g = deltaiter;
  for (uint64_t i = 0; hascut && i != maxiterations; ++i) {
    const uint64_t r = random_number();
    uint64_t node = 0;
    do node = random_number() % Fptree.size();
    while (!is_cut(node));
    temp = store();
    const double ratiobefore = least_leaf_ratio();
    print_coloured(COLOUR_OPTINFO, "Iteration #%lu: ", (unsigned long)i);
    if (r % 2 == 0) {
      print_coloured(COLOUR_OPTINFO, "Swapping FP Cut Type at Tree Node %d\n", int(node));
      swap_fptreenode_cut_type(node);
    } else {
      print_coloured(COLOUR_OPTINFO, "Swapping FP Subtrees at Tree Node %d\n", int(node));
      swap_fptreenode_children(node, step);
    }
    update_fptree_connections();
    quiet_cost();
    print_coloured(COLOUR_OPTINFO, "INFO: New Cost = %.3f, Current Cost = %.3f, Best Known Cost = %.3f\n", Fpcost,
                   temp.cost, BestFpcost);
    // A leaf that is too elongated before the move (a module's thin container, say) does not
    // veto every move: only a move that leaves the worst leaf beyond the bound and worse than
    // it was is undone.
    const double ratio = least_leaf_ratio();
    if (arbound > ratio && ratio < ratiobefore * (1 - 1e-9)) {
      load(temp);
    } else if (Fpcost > temp.cost) {
      const double keep = double(f) / double(maxiterations) * 100.0;
      if (!(double(random_number() % 100) < keep)) load(temp);
    }
    if (Fpcost < BestFpcost) {
      best = store();
      BestFpcost = Fpcost;
    }
    if (i == g) {
      if (e * deltacutoff > std::fabs(Fpcost - e) || Fpcost > costcutoff * BestFpcost) break;
      g = i + deltaiter;
      e = Fpcost;
    }
    f = f > 3 ? f - 3 : 0;
  }
  print_success("INFO: Best Floorplan Cost = %.3f\n", BestFpcost);
  print_success("INFO: Reverting to Best Solution Encountered.\n");
  load(best);
  Fpcost = BestFpcost;
  clear_fptree_connections();
  create_fptree_connections(step);
  print_info("INFO: Floorplan Optimisation Complete.\n");
}
