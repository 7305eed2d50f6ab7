#include "timing/library/pce_logic.h"

#include <cstdio>
#include <unordered_set>

#include "shell/messages.h"

namespace {
constexpr pce_cube kLowBits = 0x55555555u;  // bit 2i of every field

// Bit 2i set where field i (i < n) is 00.
pce_cube empty_fields(pce_cube c, pce_cube u) { return ~(c | (c >> 1)) & kLowBits & u; }
bool all_fields_nonempty(pce_cube c, int n) {
  return n <= 0 ? c != 0 : empty_fields(c, pce_universe(n)) == 0;
}
// Bit 2i set where field i is 11.
pce_cube dc_fields(pce_cube c) { return c & (c >> 1) & kLowBits; }
int popcount32(pce_cube c) { return __builtin_popcount(c); }

// The complement list of one cube: for field p from n-1 down to 0, the universe with field p
// complemented (01 <-> 10, 11 -> 00, 00 -> 11), kept when that field is not 00.
void complement_list(pce_cube v, int n, pce_cube u, pce_matrix& out) {
  out.clear();
  for (int p = n - 1; p >= 0; --p) {
    const int f = pce_field(v, p);
    const int cf = (~f) & 3;
    if (cf == 0) continue;
    out.push_back(pce_set_field(u, p, cf));
  }
}

// Shannon-expansion complement, for covers whose product-of-complements form would explode:
// NOT f = x NOT f(x=1) + x' NOT f(x=0), where a cube found in both halves needs no literal x.
void complement_recursive(const pce_matrix& f, int n, pce_cube u, pce_matrix& out) {
  out.clear();
  if (f.empty()) {
    out.push_back(u);
    return;
  }
  for (pce_cube c : f)
    if ((c & u) == u) return;  // tautology: the complement is empty
  if (f.size() == 1) {
    // De Morgan on one cube.
    for (int p = n - 1; p >= 0; --p) {
      const int fv = pce_field(f[0], p);
      if (fv != 3) out.push_back(pce_set_field(u, p, (~fv) & 3));
    }
    return;
  }
  // Split on the literal specified in most cubes (the highest on ties).
  int best = -1, bestcount = 0;
  for (int p = n - 1; p >= 0; --p) {
    int count = 0;
    for (pce_cube c : f) count += pce_field(c, p) != 3;
    if (count > bestcount) bestcount = count, best = p;
  }
  pce_matrix half[2];
  const int values[2] = {pce1, pce0};
  for (int k = 0; k < 2; ++k) {
    pce_matrix cof;
    cof.reserve(f.size());
    for (pce_cube c : f)
      if (pce_field(c, best) & values[k]) cof.push_back(pce_set_field(c, best, 3));
    complement_recursive(cof, n, u, half[k]);
  }
  std::unordered_set<pce_cube> in1(half[0].begin(), half[0].end()), in0(half[1].begin(), half[1].end());
  for (pce_cube c : half[0])
    if (in0.count(c)) out.push_back(c);
  for (pce_cube c : half[0])
    if (!in0.count(c)) out.push_back(pce_set_field(c, best, pce1));
  for (pce_cube c : half[1])
    if (!in1.count(c)) out.push_back(pce_set_field(c, best, pce0));
}
}  // namespace

pce_cube pce_universe(int n) {
  if (n <= 0) return 0;
  if (n >= 16) return 0xFFFFFFFFu;
  return (pce_cube(1) << (2 * n)) - 1;
}

pce_matrix init_positional_cube_matrix_with_invalid_vectors(int count) { return pce_matrix(size_t(count > 0 ? count : 0), 0); }
pce_matrix init_positional_cube_matrix_with_universe_vectors(int count, int n) {
  return pce_matrix(size_t(count > 0 ? count : 0), pce_universe(n));
}
pce_matrix init_positional_cube_matrix_with_single_vector(pce_cube c) { return pce_matrix{c}; }
pce_matrix allocate_positional_cube_matrix_for_inverted_literal(int v, int i, int n) {
  return pce_matrix{pce_universe(n) & ~(pce_cube(v & 3) << (2 * i))};
}
int insert_positional_cube_vector_to_matrix(pce_matrix& m, pce_cube c) {
  m.push_back(c);
  return 1;
}
int replace_positional_cube_vector_in_matrix(pce_matrix& m, pce_cube c, int index) {
  if (index < 0 || size_t(index) >= m.size()) return 0;
  m[size_t(index)] = c;
  return 1;
}
void insert_positional_cube_matrix_to_matrix(pce_matrix& dst, const pce_matrix& src) {
  dst.insert(dst.end(), src.begin(), src.end());
}
void free_positional_cube_matrix(pce_matrix& m) { pce_matrix().swap(m); }

pce_matrix positional_cube_union_2_vectors(pce_cube a, pce_cube b) { return pce_matrix{a, b}; }
pce_cube positional_cube_intersection_2_vectors(pce_cube a, pce_cube b) { return a & b; }
pce_cube positional_cube_intersection_2_vectors_with_literals_validation(pce_cube a, pce_cube b, int n) {
  const pce_cube c = a & b;
  if (n <= 0) return c;
  return empty_fields(c, pce_universe(n)) ? 0 : c;
}
int positional_cube_distance_2_vectors(pce_cube a, pce_cube b, int n) {
  if (n <= 0) return 0;
  return popcount32(empty_fields(a & b, pce_universe(n)));
}
int positional_cube_containment_2_vectors(pce_cube a, pce_cube b, int n) {
  if (n <= 0) return 1;
  const pce_cube u = pce_universe(n);
  if (empty_fields(a, u)) return 0;
  const pce_cube d = dc_fields(a);
  const pce_cube free = (d | (d << 1)) & u;
  return ((a ^ b) & u & ~free) == 0 ? 1 : 0;
}
pce_cube positional_cube_cofactor_2_vectors(pce_cube a, pce_cube b, int n) {
  const pce_cube u = pce_universe(n);
  if (n > 0 && empty_fields(a & b, u)) return 0;
  return a | (~b & u);
}
pce_matrix positional_cube_sharp_2_vectors(pce_cube a, pce_cube b, int n) {
  pce_matrix out;
  for (int p = n - 1; p >= 0; --p) out.push_back(pce_set_field(a, p, pce_field(a, p) & ~pce_field(b, p)));
  return out;
}
pce_matrix positional_cube_sharp_2_vectors_with_literals_validation(pce_cube a, pce_cube b, int n) {
  pce_matrix out;
  for (int p = n - 1; p >= 0; --p) {
    const int f = pce_field(a, p) & ~pce_field(b, p) & 3;
    if (f != 0) out.push_back(pce_set_field(a, p, f));
  }
  return out;
}

pce_matrix positional_cube_union_2_matrices(const pce_matrix& a, const pce_matrix& b) {
  pce_matrix out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

pce_matrix positional_cube_intersection_2_matrices(const pce_matrix& a, const pce_matrix& b, int n) {
  pce_matrix out;
  for (pce_cube x : a)
    for (pce_cube y : b) {
      const pce_cube c = x & y;
      if (all_fields_nonempty(c, n)) out.push_back(c);
    }
  return out;
}

int positional_cube_containment_2_matrices(const pce_matrix& a, const pce_matrix& b, int n) {
  for (pce_cube y : b) {
    bool found = false;
    for (pce_cube x : a)
      if (positional_cube_containment_2_vectors(x, y, n)) {
        found = true;
        break;
      }
    if (!found) return 0;
  }
  return 1;
}

pce_matrix positional_cube_cofactor_matrix_and_vector(const pce_matrix& a, pce_cube c, int n) {
  const pce_cube u = pce_universe(n);
  pce_matrix out;
  for (pce_cube x : a) {
    if (n > 0 && empty_fields(x & c, u)) continue;
    const pce_cube r = x | (~c & u);
    if (r) out.push_back(r);
  }
  return out;
}

pce_matrix positional_cube_universe_sharp_matrix(const pce_matrix& a, int n) {
  if (n <= 0) return {};
  const pce_cube u = pce_universe(n);
  if (a.empty()) return {u};  // NOT 0 = 1
  for (pce_cube v : a)
    if ((v & u) == u) return {};  // NOT (1 + ...) = 0
  // Product of the cubes' complement lists, in order. Its size can grow as the product of the
  // list lengths; past a work budget the Shannon expansion gives the same function quickly.
  constexpr size_t kBudget = size_t(1) << 20;
  size_t work = 0;
  pce_matrix r, k, next;
  bool started = false;
  for (pce_cube v : a) {
    complement_list(v, n, u, k);
    if (!started) {
      r = k;
      started = true;
      continue;
    }
    work += r.size() * k.size();
    if (work > kBudget) {
      pce_matrix live;
      for (pce_cube c : a)
        if (!empty_fields(c, u)) live.push_back(c);
      pce_matrix out;
      complement_recursive(live, n, u, out);
      return out;
    }
    next.clear();
    for (pce_cube x : r)
      for (pce_cube y : k) {
        const pce_cube c = x & y;
        if (!empty_fields(c, u)) next.push_back(c);
      }
    r.swap(next);
    if (r.empty()) return {};  // the cover is a tautology
  }
  return r;
}

void positional_cube_matrix_containment_elimination(pce_matrix& a, int n) {
  const int c = int(a.size());
  if (c < 2) return;
  if (n > 0) {
    // Cubes of one dimension without empty fields contain each other only when equal: when
    // there are no duplicates either, nothing is removed and the quadratic scan is skipped.
    const pce_cube u = pce_universe(n);
    const int dim = popcount32(dc_fields(a[0] & u));
    bool uniform = true;
    for (pce_cube x : a)
      if (empty_fields(x, u) || popcount32(dc_fields(x & u)) != dim) {
        uniform = false;
        break;
      }
    if (uniform) {
      std::unordered_set<pce_cube> seen;
      seen.reserve(a.size() * 2);
      bool dup = false;
      for (pce_cube x : a)
        if (!seen.insert(x & u).second) {
          dup = true;
          break;
        }
      if (!dup) return;
    }
  }
  std::vector<int> P(static_cast<size_t>(c));
  for (int i = 0; i < c; ++i) P[size_t(i)] = i;
  int m = c;
  for (int j = 0; j < m; ++j) {
    const pce_cube g = a[size_t(P[size_t(j)])];
    int e = 0;
    while (e < m) {
      if (e == j || !positional_cube_containment_2_vectors(g, a[size_t(P[size_t(e)])], n)) {
        ++e;
        continue;
      }
      const int f = P[size_t(e)];
      --m;
      if (e == m) break;  // the last active cube went: nothing moves
      if (j < e) {
        P[size_t(e)] = P[size_t(m)];
        P[size_t(m)] = f;
      } else if (e == j - 1) {
        const int pj = P[size_t(j)], pm = P[size_t(m)];
        P[size_t(e)] = pj;
        P[size_t(j)] = pm;
        P[size_t(m)] = f;
        j = e;
        e = e + 1;
      } else {
        const int pj = P[size_t(j)], pj1 = P[size_t(j - 1)], pm = P[size_t(m)];
        P[size_t(j - 1)] = pj;
        P[size_t(e)] = pj1;
        P[size_t(j)] = pm;
        P[size_t(m)] = f;
        j = j - 1;
      }
    }
  }
  if (m < c) {
    pce_matrix out;
    out.reserve(size_t(m));
    for (int i = 0; i < m; ++i) out.push_back(a[size_t(P[size_t(i)])]);
    a.swap(out);
  }
}

namespace {
// Minterm expansion; `keep` marks literals left unexpanded. Duplicates are found by a bitmap of
// the 2^n full minterms and a hash set for the rest, so the cost is linear in the output.
pce_matrix expand_minterms(const pce_matrix& a, int n, const std::vector<char>& keep, bool report_kept) {
  pce_matrix out;
  if (n < 0) n = 0;
  if (n > MAXPCELITERALS) n = MAXPCELITERALS;
  const uint64_t limit = uint64_t(1) << n;
  const pce_cube u = pce_universe(n);
  std::vector<uint64_t> seen_full((limit + 63) / 64, 0);
  std::unordered_set<pce_cube> seen_other;
  auto add = [&](pce_cube c) {
    if (n > 0 && !empty_fields(c, u) && !dc_fields(c & u)) {
      uint32_t idx = 0;
      for (int i = 0; i < n; ++i)
        if (pce_field(c, i) == pce1) idx |= 1u << i;
      uint64_t& w = seen_full[idx >> 6];
      const uint64_t bit = uint64_t(1) << (idx & 63);
      if (w & bit) return;
      w |= bit;
    } else if (!seen_other.insert(c).second) {
      return;
    }
    out.push_back(c);
  };
  int positions[MAXPCELITERALS];
  for (pce_cube cube : a) {
    if (out.size() >= limit) break;
    int j = 0;
    for (int i = 0; i < n; ++i) {
      if (pce_field(cube, i) != pcedc) continue;
      if (!keep.empty() && keep[size_t(i)]) {
        if (report_kept) printf("DEBUG: Literal %d is NOT going to be expaned.\n", i);
        continue;
      }
      positions[j++] = i;
    }
    for (uint32_t k = 0; k < (1u << j) && out.size() < limit; ++k) {
      pce_cube c = cube;
      for (int l = 0; l < j; ++l) c = pce_set_field(c, positions[l], (k >> l) & 1 ? pce1 : pce0);
      add(c);
    }
  }
  return out;
}
}  // namespace

pce_matrix positional_cube_expand_matrix_to_canonical_minterms_form(const pce_matrix& a, int n) {
  return expand_minterms(a, n, {}, false);
}

pce_matrix positional_cube_expand_matrix_to_canonical_minterms_form_except_literals(const pce_matrix& a, int n,
                                                                                   const std::vector<int>& keep) {
  std::vector<char> mark(size_t(MAXPCELITERALS), 0);
  for (int l : keep)
    if (l >= 0 && l < MAXPCELITERALS) mark[size_t(l)] = 1;
  pce_matrix out = expand_minterms(a, n, mark, true);
  print_optinfo("DEBUG: Executing \"expand to minterms\" PCE Operation [%s()]\n",
                "positional_cube_expand_matrix_to_canonical_minterms_form_except_literals");
  printf("\tOriginal SOP-");
  dump_positional_cube_matrix(&a, n, nullptr);
  printf("\t\t< = >\n\t");
  printf("\tMinTerms SOP-");
  dump_positional_cube_matrix(&out, n, nullptr);
  return out;
}

pce_matrix bet_postorder_traverse_and_pce_generate(const exprtree_node* root, const pce_literal_names& names) {
  const int n = int(names.size());
  const pce_cube u = pce_universe(n);
  if (!root) return {};
  std::vector<const exprtree_node*> order;
  exprtree_detail::postorder(root, order);
  std::vector<pce_matrix> stack;
  for (const exprtree_node* node : order) {
    pce_matrix res;
    if (node->type == EXPR_LEAF) {
      int d = -1;
      for (int i = 0; i < n; ++i)
        if (names[size_t(i)] == node->text) {
          d = i;
          break;
        }
      const int constant = expr_constant_value(node->text);
      if (d >= 0) {
        res.push_back(pce_set_field(u, d, node->negation ? pce0 : pce1));
      } else if (constant >= 0) {
        if ((constant ^ node->negation) == 1) res.push_back(u);  // constant 1; constant 0 is empty
      } else {
        res.push_back(0);  // not a literal of this cell
      }
      stack.push_back(std::move(res));
      continue;
    }
    pce_matrix r = std::move(stack.back());
    stack.pop_back();
    pce_matrix l = std::move(stack.back());
    stack.pop_back();
    auto complement_eliminated = [n](const pce_matrix& m) {
      pce_matrix c = positional_cube_universe_sharp_matrix(m, n);
      positional_cube_matrix_containment_elimination(c, n);
      return c;
    };
    switch (node->type) {
      case EXPR_AND:
      case EXPR_LOGICAL_AND:
        res = positional_cube_intersection_2_matrices(l, r, n);
        if (node->negation) res = complement_eliminated(res);
        break;
      case EXPR_OR:
      case EXPR_LOGICAL_OR:
        res = positional_cube_union_2_matrices(l, r);
        if (node->negation) res = complement_eliminated(res);
        break;
      case EXPR_XOR: {
        const pce_matrix lc = complement_eliminated(l);
        const pce_matrix rc = complement_eliminated(r);
        if (!node->negation) {
          res = positional_cube_intersection_2_matrices(lc, r, n);
          insert_positional_cube_matrix_to_matrix(res, positional_cube_intersection_2_matrices(l, rc, n));
        } else {
          res = positional_cube_intersection_2_matrices(lc, rc, n);
          insert_positional_cube_matrix_to_matrix(res, positional_cube_intersection_2_matrices(l, r, n));
        }
        break;
      }
      default: break;  // equality: no cover
    }
    stack.push_back(std::move(res));
  }
  return std::move(stack.back());
}

pce_matrix bet_postorder_traverse_and_pce_generate_handling_empty_matrices(const exprtree_node* root,
                                                                           const pce_literal_names& names) {
  // An empty operand is the constant 0 like any other cover, so both conversions agree.
  pce_matrix m = bet_postorder_traverse_and_pce_generate(root, names);
  if (m.empty()) free_positional_cube_matrix(m);
  return m;
}

namespace {
void print_fields(pce_cube c, int n) {
  static const char* const kField[4] = {" e", " 1", " 0", " -"};
  for (int i = n - 1; i >= 0; --i) fputs(kField[pce_field(c, i)], stdout);
}
}  // namespace

void dump_positional_cube_matrix(const pce_matrix* m, int n, const pce_literal_names* order) {
  if (!m || m->empty() || n == 0) {
    print_error("ERROR: Empty input PCE matrix [%s()]\n", "dump_positional_cube_matrix");
    return;
  }
  printf("Positional Cube Matrix: literals count = %d/%lu (horizontal), cubes count = %d (vertical)\n", n,
         (unsigned long)MAXPCELITERALS, int(m->size()));
  if (order) {
    printf("\n\t\t order:");
    int w = 7;
    for (auto it = order->rbegin(); it != order->rend(); ++it) {
      printf(" %s", it->c_str());
      w += int(it->size()) + 1;
    }
    printf("\n\t\t ");
    for (int i = 0; i < w / 2; ++i) fputs("~ ", stdout);
    printf("~\n");
  }
  for (size_t k = 0; k < m->size(); ++k) {
    printf("\t\tcube #%02d: [", int(k));
    print_fields((*m)[k], n);
    printf(" ]\n");
  }
}

void dump_positional_cube_vector(pce_cube c, int n, const pce_literal_names* order) {
  if (n == 0) {
    print_error("ERROR: Empty input vector(s) [%s()]\n", "dump_positional_cube_vector");
    return;
  }
  if (order) {
    printf("Literals Order:");
    for (auto it = order->rbegin(); it != order->rend(); ++it) printf(" %s", it->c_str());
    printf("\n");
  }
  printf("Cubical Vector: [");
  print_fields(c, n);
  printf(" ]\n");
}

std::vector<uint64_t> pce_truth_table(const pce_matrix& a, int n) {
  if (n < 0) n = 0;
  if (n > MAXPCELITERALS) n = MAXPCELITERALS;
  const uint64_t size = uint64_t(1) << n;
  std::vector<uint64_t> t((size + 63) / 64, 0);
  const pce_cube u = pce_universe(n);
  for (pce_cube c : a) {
    if (n > 0 && empty_fields(c, u)) continue;
    if (n == 0 && c != 0) continue;
    uint32_t base = 0, freemask = 0;
    for (int i = 0; i < n; ++i) {
      const int f = pce_field(c, i);
      if (f == pce1) base |= 1u << i;
      if (f == pcedc) freemask |= 1u << i;
    }
    // Every subset of the free literals.
    uint32_t s = 0;
    do {
      const uint32_t idx = base | s;
      t[idx >> 6] |= uint64_t(1) << (idx & 63);
      s = (s - freemask) & freemask;
    } while (s != 0);
  }
  return t;
}
