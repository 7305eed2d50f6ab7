// Positional-cube logic: sums of products over at most 16 literals, each cube a 32-bit word
// with two bits per literal (literal i in bits 2i and 2i+1).
//   01 the literal is 1, 10 the literal is 0, 11 don't care, 00 empty (the cube is empty).
// A cover is an ordered list of cubes standing for their OR; the empty cover is constant 0.
// Orders are part of the interface: every operation states the order it produces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timing/library/boolean_expression.h"

using pce_cube = uint32_t;
using pce_matrix = std::vector<pce_cube>;

constexpr int MAXPCELITERALS = 16;

enum pce_value { pcevoid = 0, pce1 = 1, pce0 = 2, pcedc = 3 };

// The 2n low bits set (n clamped to 0..16).
pce_cube pce_universe(int n);
inline int pce_field(pce_cube c, int i) { return int((c >> (2 * i)) & 3u); }
inline pce_cube pce_set_field(pce_cube c, int i, int v) {
  return (c & ~(pce_cube(3) << (2 * i))) | (pce_cube(v & 3) << (2 * i));
}

// Construction.
pce_matrix init_positional_cube_matrix_with_invalid_vectors(int count);
pce_matrix init_positional_cube_matrix_with_universe_vectors(int count, int n);
pce_matrix init_positional_cube_matrix_with_single_vector(pce_cube c);
// Universe of n literals with the bits of v (1 or 2) cleared in field i: v = 2 gives literal
// i = 1, v = 1 gives literal i = 0.
pce_matrix allocate_positional_cube_matrix_for_inverted_literal(int v, int i, int n);
int insert_positional_cube_vector_to_matrix(pce_matrix& m, pce_cube c);
int replace_positional_cube_vector_in_matrix(pce_matrix& m, pce_cube c, int index);
void insert_positional_cube_matrix_to_matrix(pce_matrix& dst, const pce_matrix& src);
void free_positional_cube_matrix(pce_matrix& m);

// Two cubes over n literals.
pce_matrix positional_cube_union_2_vectors(pce_cube a, pce_cube b);
pce_cube positional_cube_intersection_2_vectors(pce_cube a, pce_cube b);
pce_cube positional_cube_intersection_2_vectors_with_literals_validation(pce_cube a, pce_cube b, int n);
int positional_cube_distance_2_vectors(pce_cube a, pce_cube b, int n);
// 1 when a contains b: a has no empty field, and b equals a in every field where a is not 11.
int positional_cube_containment_2_vectors(pce_cube a, pce_cube b, int n);
pce_cube positional_cube_cofactor_2_vectors(pce_cube a, pce_cube b, int n);
pce_matrix positional_cube_sharp_2_vectors(pce_cube a, pce_cube b, int n);
pce_matrix positional_cube_sharp_2_vectors_with_literals_validation(pce_cube a, pce_cube b, int n);

// Covers.
pce_matrix positional_cube_union_2_matrices(const pce_matrix& a, const pce_matrix& b);
pce_matrix positional_cube_intersection_2_matrices(const pce_matrix& a, const pce_matrix& b, int n);
int positional_cube_containment_2_matrices(const pce_matrix& a, const pce_matrix& b, int n);
pce_matrix positional_cube_cofactor_matrix_and_vector(const pce_matrix& a, pce_cube c, int n);
// Complement of a cover. The empty cover (constant 0) gives the universe cube; a cover that
// holds a universe cube, or whose complement is empty, gives the empty cover.
pce_matrix positional_cube_universe_sharp_matrix(const pce_matrix& a, int n);
// In place: removes every cube contained in another remaining cube, in a fixed order.
void positional_cube_matrix_containment_elimination(pce_matrix& a, int n);
pce_matrix positional_cube_expand_matrix_to_canonical_minterms_form(const pce_matrix& a, int n);
pce_matrix positional_cube_expand_matrix_to_canonical_minterms_form_except_literals(const pce_matrix& a, int n,
                                                                                   const std::vector<int>& keep);

// The literals of a cover: input pin names in literal order (literal 0 first).
using pce_literal_names = std::vector<std::string>;

// Expression tree to cover over the named literals (n = names.size() <= 16). A leaf naming a
// literal gives that literal; the constants 0/1'b0 and 1/1'b1 give constant covers; any other
// leaf (an output or internal pin, an unknown name) gives the cube 0.
pce_matrix bet_postorder_traverse_and_pce_generate(const exprtree_node* root, const pce_literal_names& names);
// The conversion used for stored covers: the same function, an empty result returned empty.
pce_matrix bet_postorder_traverse_and_pce_generate_handling_empty_matrices(const exprtree_node* root,
                                                                           const pce_literal_names& names);

// Printing. `order` (the literal names) adds the order line when given.
void dump_positional_cube_matrix(const pce_matrix* m, int n, const pce_literal_names* order);
void dump_positional_cube_vector(pce_cube c, int n, const pce_literal_names* order);

// The minterm numbers of a cover (bit i of a number = literal i), as a truth table of 2^n bits
// in 64-bit words; cubes with an empty field add nothing. n <= 16.
std::vector<uint64_t> pce_truth_table(const pce_matrix& a, int n);
