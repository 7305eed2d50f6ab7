#include "timing/library/cell_function.h"

#include <cstring>

#include "shell/messages.h"

pce_literal_names libcell_input_literals(const libcell_record& cell) {
  pce_literal_names names;
  for (const auto& pin : cell.pins)
    if (pin.direction == LIBPIN_INPUT) names.push_back(pin.name);
  return names;
}

pce_matrix allocate_positional_cube_matrix_for_inverted_lib_literal(const libcell_record& cell,
                                                                  const std::string& pinname, int v, int n) {
  const pce_literal_names names = libcell_input_literals(cell);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == pinname) return allocate_positional_cube_matrix_for_inverted_literal(v, int(i), n);
  return pce_matrix{0};
}

int function_constant_celltype(const char* text) {
  if (!text) return 0;
  if (!strcmp(text, "0") || !strcmp(text, "1'b0")) return CELLTYPE_CONSTANT0;
  if (!strcmp(text, "1") || !strcmp(text, "1'b1")) return CELLTYPE_CONSTANT1;
  return 0;
}

CoverStatus build_libcell_pin_cover(const libcell_record& cell, const std::string& cellname, const char* function,
                                    pce_matrix& cover, int& n) {
  if (!function) return CoverStatus::NoFunction;
  ExprTree tree;
  if (tree.parse(function) != 0) return CoverStatus::NoFunction;
  const pce_literal_names names = libcell_input_literals(cell);
  if (names.size() > size_t(MAXPCELITERALS)) {
    print_warning("WARNING: Library Component %s Input Gatepins exceeds MAXPCELITERALS.\n", cellname.c_str());
    print_warning("\tUnable to store PCE representation for component output gatepin.\n");
    print_warning("Please contact the EDA Tool developers for fixing this problem.\n");
    return CoverStatus::TooManyInputs;
  }
  n = int(names.size());
  cover = bet_postorder_traverse_and_pce_generate_handling_empty_matrices(tree.root, names);
  return CoverStatus::Built;
}

namespace {
// The cover with the tied inputs substituted, without contained cubes. Returns 0 or 1 when it
// is constant, -1 otherwise.
int tied_cofactor(const pce_matrix& cover, pce_cube tied, int n, pce_matrix& c) {
  c = positional_cube_cofactor_matrix_and_vector(cover, tied, n);
  positional_cube_matrix_containment_elimination(c, n);
  if (c.empty()) return 0;
  const pce_cube u = pce_universe(n);
  for (pce_cube x : c)
    if ((x & u) == u) return 1;
  return -1;
}
}  // namespace

bool get_constants_and_true_dont_cares_with_tied_inputs_from_positional_cubes(char& output, const pce_matrix& cover,
                                                                             pce_cube tied, int n,
                                                                             std::vector<unsigned char>& dontcares) {
  output = 'x';
  pce_matrix c;
  const int k = tied_cofactor(cover, tied, n, c);
  if (k >= 0) {
    output = k ? '1' : '0';
    return false;
  }
  dontcares.assign(size_t(n > 0 ? n : 0), 0);
  for (int i = 0; i < n; ++i) {
    if (pce_field(tied, i) != pcedc) {
      dontcares[size_t(i)] = 255;
      continue;
    }
    bool all_free = true;
    for (pce_cube x : c)
      if (pce_field(x, i) != pcedc) {
        all_free = false;
        break;
      }
    dontcares[size_t(i)] = all_free ? 1 : 0;
  }
  return true;
}

namespace {
// The unateness of free literal i of the tied cofactor c; with a name, each finding is printed as
// a DEBUG line of that query.
int literal_unateness(const pce_matrix& c, int i, int n, const char* self) {
  const unsigned li = unsigned(i);
  const pce_cube u = pce_universe(n);
  const pce_matrix f1 = positional_cube_cofactor_matrix_and_vector(c, pce_set_field(u, i, pce1), n);
  const pce_matrix f0 = positional_cube_cofactor_matrix_and_vector(c, pce_set_field(u, i, pce0), n);
  if (!f1.empty() && !f0.empty()) {
    int r = UNATE_BINATE;
    const bool f1_in_f0 = positional_cube_containment_2_matrices(f0, f1, n);
    if (f1_in_f0) {
      if (self) print_optinfo("DEBUG: literal#%u, F(pce1) ⊆ F(pce0) (negative unate) [%s()]\n", li, self);
      r = UNATE_NEGATIVE;
    }
    const bool f0_in_f1 = positional_cube_containment_2_matrices(f1, f0, n);
    if (f0_in_f1) {
      if (self) print_optinfo("DEBUG: literal#%u, F(pce0) ⊆ F(pce1) (positive unate) [%s()]\n", li, self);
      r = UNATE_POSITIVE;
      if (f1_in_f0) {
        if (self) print_optinfo("DEBUG: literal#%u, F(pce0) ≡ F(pce1) (don't care) [%s()]\n", li, self);
        r = UNATE_DONTCARE;
      }
    }
    if (!f1_in_f0 && !f0_in_f1 && self)
      print_optinfo("DEBUG: literal#%u, F(pce0) (no relation) F(pce1) (binate) [%s()]\n", li, self);
    return r;
  }
  if (!f1.empty()) {
    if (self) print_optinfo("DEBUG: literal#%u, F(pce1) ≠ NULL | F(pce0) == NULL (positive unate) [%s()]\n", li, self);
    return UNATE_POSITIVE;
  }
  if (!f0.empty()) {
    if (self) print_optinfo("DEBUG: literal#%u, F(pce1) == NULL | F(pce0) ≠ NULL (negative unate) [%s()]\n", li, self);
    return UNATE_NEGATIVE;
  }
  if (self) print_optinfo("DEBUG: literal#%u, F(pce1) == NULL | F(pce0) == NULL (don't care) [%s()]\n", li, self);
  return UNATE_DONTCARE;
}
}  // namespace

bool get_unateness_with_tied_inputs_from_positional_cubes(unsigned char& output, const pce_matrix& cover,
                                                          pce_cube tied, int n, std::vector<int>& unateness) {
  static const char* const kSelf = "get_unateness_with_tied_inputs_from_positional_cubes";
  output = 255;
  pce_matrix c;
  const int k = tied_cofactor(cover, tied, n, c);
  if (k >= 0) {
    output = static_cast<unsigned char>(k);
    return false;
  }
  unateness.assign(size_t(n > 0 ? n : 0), UNATE_DONTCARE);
  for (int i = 0; i < n; ++i) {
    const int tf = pce_field(tied, i);
    if (tf != pcedc) {
      print_optinfo("DEBUG: literal#%u, is known constant logic-%d (don't care) [%s()]\n", unsigned(i),
                    tf == pce0 ? 0 : 1, kSelf);
      continue;
    }
    unateness[size_t(i)] = literal_unateness(c, i, n, kSelf);
  }
  return true;
}

int tied_input_unateness(const pce_matrix& cover, pce_cube tied, int n, int literal) {
  if (literal < 0 || literal >= n || pce_field(tied, literal) != pcedc) return UNATE_DONTCARE;
  pce_matrix c;
  if (tied_cofactor(cover, tied, n, c) >= 0) return UNATE_DONTCARE;
  return literal_unateness(c, literal, n, nullptr);
}
