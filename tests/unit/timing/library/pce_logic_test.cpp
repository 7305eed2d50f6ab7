#include "../../test_files.h"
#include "timing/library/pce_logic.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "shell/messages.h"

namespace {

// A cube from its printed form, highest literal first: '1', '0', '-', 'e'.
pce_cube cube(const std::string& s) {
  const int n = int(s.size());
  pce_cube c = 0;
  for (int k = 0; k < n; ++k) {
    const int v = s[size_t(k)] == '1' ? pce1 : s[size_t(k)] == '0' ? pce0 : s[size_t(k)] == '-' ? pcedc : pcevoid;
    c = pce_set_field(c, n - 1 - k, v);
  }
  return c;
}
std::string str(pce_cube c, int n) {
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += "e10-"[pce_field(c, i)];
  return s;
}
std::string str(const pce_matrix& m, int n) {
  std::string s;
  for (pce_cube c : m) s += (s.empty() ? "" : " ") + str(c, n);
  return s;
}
pce_matrix cover(std::initializer_list<const char*> cubes) {
  pce_matrix m;
  for (const char* c : cubes) m.push_back(cube(c));
  return m;
}

// Cover of a function text over the named literals.
pce_matrix convert(const std::string& text, const pce_literal_names& names, bool stored = true) {
  ExprTree t;
  EXPECT_EQ(t.parse(text), 0) << text;
  return stored ? bet_postorder_traverse_and_pce_generate_handling_empty_matrices(t.root, names)
                : bet_postorder_traverse_and_pce_generate(t.root, names);
}

std::vector<uint64_t> tree_table(const std::string& text, const pce_literal_names& names) {
  ExprTree t;
  EXPECT_EQ(t.parse(text), 0) << text;
  std::vector<uint64_t> table;
  auto var = [&](const std::string& s) {
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == s) return int(i);
    return -1;
  };
  EXPECT_TRUE(expr_truth_table(t.root, int(names.size()), var, table));
  return table;
}

TEST(PceLogic, CubeOperations) {
  EXPECT_EQ(pce_universe(16), 0xFFFFFFFFu);
  EXPECT_EQ(pce_universe(2), 0xFu);
  EXPECT_EQ(pce_universe(0), 0u);
  EXPECT_EQ(positional_cube_distance_2_vectors(cube("1-"), cube("0-"), 2), 1);
  EXPECT_EQ(positional_cube_distance_2_vectors(cube("10"), cube("01"), 2), 2);
  EXPECT_EQ(positional_cube_distance_2_vectors(cube("10"), cube("01"), 0), 0);
  EXPECT_EQ(positional_cube_intersection_2_vectors_with_literals_validation(cube("1-"), cube("0-"), 2), 0u);
  EXPECT_EQ(positional_cube_intersection_2_vectors_with_literals_validation(cube("1-"), cube("-0"), 2), cube("10"));
  EXPECT_EQ(positional_cube_cofactor_2_vectors(cube("1-"), cube("0-"), 2), 0u);
  EXPECT_EQ(positional_cube_cofactor_2_vectors(cube("1-"), cube("1-"), 2), pce_universe(2));
  EXPECT_EQ(positional_cube_cofactor_2_vectors(cube("10"), cube("1-"), 2), cube("-0"));
  EXPECT_EQ(str(positional_cube_sharp_2_vectors(cube("10"), cube("01"), 2), 2), "10 10");
  EXPECT_EQ(str(positional_cube_sharp_2_vectors(cube("--"), cube("01"), 2), 2), "1- -0");
  EXPECT_EQ(str(positional_cube_sharp_2_vectors_with_literals_validation(cube("--"), cube("1-"), 2), 2), "0-");
  EXPECT_TRUE(positional_cube_sharp_2_vectors_with_literals_validation(cube("1-"), cube("1-"), 2).empty());
  EXPECT_TRUE(positional_cube_sharp_2_vectors_with_literals_validation(cube("1"), cube("1"), 0).empty());
  EXPECT_EQ(str(allocate_positional_cube_matrix_for_inverted_literal(pce0, 1, 3), 3), "-1-");
  EXPECT_EQ(str(allocate_positional_cube_matrix_for_inverted_literal(pce1, 0, 3), 3), "--0");

  struct Containment {
    const char* a;
    const char* b;
    int want;
  } cc[] = {{"--", "10", 1}, {"1-", "10", 1}, {"1-", "0-", 0}, {"10", "1-", 0},
            {"1-", "e-", 0}, {"-e", "10", 0}, {"--", "ee", 1}, {"11", "11", 1}};
  for (const auto& c : cc)
    EXPECT_EQ(positional_cube_containment_2_vectors(cube(c.a), cube(c.b), 2), c.want) << c.a << " ⊇ " << c.b;
  EXPECT_EQ(positional_cube_containment_2_vectors(cube("10"), cube("01"), 0), 1);
}

TEST(PceLogic, CoverOperationsKeepTheirOrder) {
  const pce_matrix a = cover({"1-", "-0"}), b = cover({"0-", "-1", "11"});
  EXPECT_EQ(str(positional_cube_union_2_matrices(a, b), 2), "1- -0 0- -1 11");
  EXPECT_EQ(str(positional_cube_intersection_2_matrices(a, b, 2), 2), "11 11 00");
  EXPECT_EQ(positional_cube_containment_2_matrices(cover({"1-", "0-"}), cover({"10", "01", "00"}), 2), 1);
  // Only a single cube may contain: -- is covered by 1- and 0- together, which does not count.
  EXPECT_EQ(positional_cube_containment_2_matrices(cover({"1-", "0-"}), cover({"--"}), 2), 0);
  EXPECT_EQ(positional_cube_containment_2_matrices(cover({"1-"}), {}, 2), 1);
  EXPECT_EQ(str(positional_cube_cofactor_matrix_and_vector(cover({"10", "0-", "-1"}), cube("1-"), 2), 2), "-0 -1");
}

TEST(PceLogic, ComplementIsExactOnDegenerateCovers) {
  EXPECT_EQ(str(positional_cube_universe_sharp_matrix(cover({"1-"}), 2), 2), "0-");
  EXPECT_EQ(str(positional_cube_universe_sharp_matrix(cover({"11"}), 2), 2), "0- -0");
  EXPECT_EQ(str(positional_cube_universe_sharp_matrix(cover({"11", "00"}), 2), 2), "01 10");
  // The complement of 0 is 1, and of anything that holds 1 is 0.
  EXPECT_EQ(str(positional_cube_universe_sharp_matrix({}, 2), 2), "--");
  EXPECT_TRUE(positional_cube_universe_sharp_matrix(cover({"--"}), 2).empty());
  EXPECT_TRUE(positional_cube_universe_sharp_matrix(cover({"--", "1-"}), 2).empty());
  EXPECT_TRUE(positional_cube_universe_sharp_matrix(cover({"1-"}), 0).empty());
  // A + !A + B is 1: once the product is empty it stays empty (B must not restart it).
  EXPECT_TRUE(positional_cube_universe_sharp_matrix(cover({"-1", "-0", "1-"}), 2).empty());
  // All 16 literals specified: one cube per literal, highest first.
  pce_cube full = 0;
  for (int i = 0; i < 16; ++i) full = pce_set_field(full, i, i % 2 ? pce1 : pce0);
  const pce_matrix c = positional_cube_universe_sharp_matrix({full}, 16);
  ASSERT_EQ(c.size(), 16u);
  EXPECT_EQ(pce_field(c[0], 15), pce0);
  EXPECT_EQ(pce_field(c[15], 0), pce1);
}

// Large random covers take the Shannon path of the complement: still the exact complement.
TEST(PceLogic, ComplementOfLargeCovers) {
  std::mt19937 rng(7);
  for (int iter = 0; iter < 20; ++iter) {
    const int n = 8 + int(rng() % 5);
    pce_matrix m;
    const int cubes = 20 + int(rng() % 200);
    for (int k = 0; k < cubes; ++k) {
      pce_cube c = pce_universe(n);
      for (int i = 0; i < n; ++i)
        if (rng() % 3 == 0) c = pce_set_field(c, i, rng() % 2 ? pce1 : pce0);
      m.push_back(c);
    }
    const pce_matrix c = positional_cube_universe_sharp_matrix(m, n);
    const std::vector<uint64_t> on = pce_truth_table(m, n), off = pce_truth_table(c, n);
    for (size_t w = 0; w < on.size(); ++w) {
      EXPECT_EQ(on[w] & off[w], 0u) << iter;
      EXPECT_EQ(on[w] | off[w], ~uint64_t(0)) << iter;
    }
  }
}

TEST(PceLogic, ContainmentEliminationOrder) {
  struct Case {
    std::initializer_list<const char*> in;
    const char* out;
  } cases[] = {
      {{"-1", "11", "-1"}, "-1"},
      {{"11", "-1"}, "-1"},
      {{"1-", "-1", "11", "0-"}, "1- -1 0-"},
      {{"10", "01", "00"}, "10 01 00"},
      {{"11", "10", "01", "--"}, "--"},
      {{"10", "1-", "01", "-1"}, "1- -1"},
  };
  for (const auto& c : cases) {
    pce_matrix m = cover(c.in);
    positional_cube_matrix_containment_elimination(m, 2);
    EXPECT_EQ(str(m, 2), c.out);
  }
  pce_matrix m = cover({"10", "01", "11"});
  positional_cube_matrix_containment_elimination(m, 0);
  EXPECT_EQ(m.size(), 1u);
}

TEST(PceLogic, MintermExpansionOrderAndEarlyStop) {
  EXPECT_EQ(str(positional_cube_expand_matrix_to_canonical_minterms_form(cover({"--"}), 2), 2), "00 01 10 11");
  EXPECT_EQ(str(positional_cube_expand_matrix_to_canonical_minterms_form(cover({"1-", "-1", "0e"}), 2), 2),
            "10 11 01 0e");
  EXPECT_EQ(str(positional_cube_expand_matrix_to_canonical_minterms_form(cover({"--", "ee"}), 2), 2), "00 01 10 11");

  outputtologfile = 1;
  testing::internal::CaptureStdout();
  const pce_matrix m =
      positional_cube_expand_matrix_to_canonical_minterms_form_except_literals(cover({"--", "1-"}), 2, {1});
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  outputtologfile = 0;
  EXPECT_EQ(str(m, 2), "-0 -1 10 11");
  EXPECT_NE(out.find("DEBUG: Literal 1 is NOT going to be expaned.\n"), std::string::npos);
  EXPECT_NE(out.find("DEBUG: Executing \"expand to minterms\" PCE Operation "
                     "[positional_cube_expand_matrix_to_canonical_minterms_form_except_literals()]\n"),
            std::string::npos);
  EXPECT_NE(out.find("\tOriginal SOP-Positional Cube Matrix"), std::string::npos);
  EXPECT_NE(out.find("\t\t< = >\n\t\tMinTerms SOP-Positional Cube Matrix"), std::string::npos);
}

TEST(PceLogic, TreeToCover) {
  const pce_literal_names ab = {"A", "B"};
  EXPECT_EQ(str(convert("!(A & B)", ab), 2), "0- -0");
  EXPECT_EQ(str(convert("A B", ab), 2), "11");
  EXPECT_EQ(str(convert("A + B", ab), 2), "-1 1-");
  EXPECT_EQ(str(convert("A ^ B", ab), 2), "10 01");
  EXPECT_EQ(str(convert("!(A ^ B)", ab), 2), "00 11");
  EXPECT_EQ(str(convert("A' + B", ab), 2), "-0 1-");
  // A leaf that is no literal of the cell is the cube 0.
  EXPECT_EQ(str(convert("A + Q", ab), 2), "-1 ee");
  EXPECT_TRUE(convert("A & Q", ab).empty());
  EXPECT_TRUE(convert("A == B", ab).empty());
  // Constants are constants; a product that vanishes is 0, its complement 1.
  EXPECT_EQ(str(convert("A + 1'b1", ab), 2), "-1 --");
  EXPECT_EQ(str(convert("A + 1'b0", ab), 2), "-1");
  EXPECT_TRUE(convert("A & 1'b0", ab).empty());
  EXPECT_TRUE(convert("A & !A", ab).empty());
  EXPECT_EQ(str(convert("!(A & !A)", ab), 2), "--");
  EXPECT_EQ(str(convert("!(A & !A)", ab, false), 2), "--");
  EXPECT_EQ(str(convert("B & !(A & !A)", ab), 2), "1-");
}

// Random functions of up to 6 inputs with every operator, negations and constants: the cover's
// minterms are the tree's truth table.
TEST(PceLogic, CoverMatchesTruthTableOnRandomFunctions) {
  std::mt19937 rng(12345);
  const pce_literal_names names = {"A", "B", "C", "D", "E", "F"};
  auto leaf = [&](int n) {
    const int r = int(rng() % (n + 3));
    if (r == n) return std::string("1'b1");
    if (r == n + 1) return std::string("1'b0");
    if (r == n + 2) return names[rng() % n] + "'";
    return names[size_t(r)];
  };
  std::function<std::string(int, int)> gen = [&](int depth, int n) -> std::string {
    if (depth == 0 || rng() % 4 == 0) return leaf(n);
    static const char* const ops[] = {" & ", " | ", " ^ ", " + ", " * ", " && ", " || ", " "};
    std::string s = "(" + gen(depth - 1, n) + ops[rng() % 8] + gen(depth - 1, n) + ")";
    if (rng() % 3 == 0) s = "!" + s;
    if (rng() % 5 == 0) s += "'";
    return s;
  };
  for (int iter = 0; iter < 3000; ++iter) {
    const int n = 1 + int(rng() % 6);
    const pce_literal_names lits(names.begin(), names.begin() + n);
    const std::string text = gen(1 + int(rng() % 5), n);
    const pce_matrix c = convert(text, lits);
    EXPECT_EQ(pce_truth_table(c, n), tree_table(text, lits)) << text;
    const pce_matrix plain = convert(text, lits, false);
    EXPECT_EQ(pce_truth_table(plain, n), tree_table(text, lits)) << text;
    // The off-set is the complement.
    pce_matrix off = positional_cube_universe_sharp_matrix(c, n);
    positional_cube_matrix_containment_elimination(off, n);
    std::vector<uint64_t> on = pce_truth_table(c, n), offt = pce_truth_table(off, n);
    // Six inputs fill the whole word; a shift by 64 would be undefined.
    const uint64_t used = n == 6 ? ~uint64_t(0) : (uint64_t(1) << (1u << n)) - 1;
    EXPECT_EQ((on[0] ^ offt[0]) & used, used) << text;
    EXPECT_EQ(on[0] & offt[0], 0u) << text;
    // Minterm expansion lists each minterm of the function once.
    const pce_matrix mins = positional_cube_expand_matrix_to_canonical_minterms_form(c, n);
    int ones = 0;
    for (uint64_t w : on) ones += __builtin_popcountll(w);
    EXPECT_EQ(int(mins.size()), ones) << text;
    if (HasFailure()) break;
  }
}

TEST(PceLogic, SixteenInputCoversAreFast) {
  pce_literal_names names;
  std::string xortext, aoitext;
  for (int i = 0; i < 16; ++i) {
    names.push_back("I" + std::to_string(i));
    xortext += (i ? " ^ " : "") + names.back();
  }
  for (int i = 0; i < 16; i += 2) aoitext += std::string(i ? " + " : "") + "(" + names[size_t(i)] + " " + names[size_t(i + 1)] + ")";
  aoitext = "!(" + aoitext + ")";
  std::string oaitext;
  for (int i = 0; i < 16; i += 2) oaitext += "(" + names[size_t(i)] + " + " + names[size_t(i + 1)] + ")";
  oaitext = "!(" + oaitext + ")";

  // Processor time of this thread, so that a busy machine does not fail the test.
  const double t0 = thread_cpu_seconds();
  const pce_matrix x = convert(xortext, names);
  const pce_matrix xm = positional_cube_expand_matrix_to_canonical_minterms_form(x, 16);
  const pce_matrix a = convert(aoitext, names);
  const pce_matrix am = positional_cube_expand_matrix_to_canonical_minterms_form(a, 16);
  const pce_matrix o = convert(oaitext, names);
  const pce_matrix om = positional_cube_expand_matrix_to_canonical_minterms_form(o, 16);
  const double seconds = thread_cpu_seconds() - t0;
#ifdef NDEBUG
  EXPECT_LT(seconds, cpu_bound(1.0));
#else
  EXPECT_LT(seconds, cpu_bound(10.0));  // unoptimised builds only have to finish
#endif

  EXPECT_EQ(xm.size(), 32768u);
  EXPECT_EQ(pce_truth_table(x, 16), tree_table(xortext, names));
  EXPECT_EQ(a.size(), 256u);    // one cube per choice of a zero in each pair
  EXPECT_EQ(am.size(), 6561u);  // 3^8 minterms
  EXPECT_EQ(pce_truth_table(a, 16), tree_table(aoitext, names));
  EXPECT_EQ(om.size(), 65536u - 6561u);
  EXPECT_EQ(pce_truth_table(o, 16), tree_table(oaitext, names));
  // A fully specified 16-literal cover expands to itself.
  EXPECT_EQ(positional_cube_expand_matrix_to_canonical_minterms_form(xm, 16), xm);
}

TEST(PceLogic, PrintedForms) {
  outputtologfile = 1;
  const pce_literal_names ab = {"A", "B"};
  const pce_matrix nand = convert("!(A & B)", ab);
  testing::internal::CaptureStdout();
  dump_positional_cube_matrix(&nand, 2, &ab);
  dump_positional_cube_matrix(&nand, 2, nullptr);
  const pce_literal_names none;
  dump_positional_cube_matrix(&nand, 2, &none);
  dump_positional_cube_vector(cube("1e"), 2, &ab);
  dump_positional_cube_vector(cube("-0"), 2, nullptr);
  const pce_matrix empty;
  dump_positional_cube_matrix(&empty, 2, nullptr);
  dump_positional_cube_matrix(&nand, 0, nullptr);
  dump_positional_cube_vector(cube("1"), 0, nullptr);
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  outputtologfile = 0;
  EXPECT_EQ(out,
            "Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 2 (vertical)\n"
            "\n\t\t order: B A\n\t\t ~ ~ ~ ~ ~ ~\n"
            "\t\tcube #00: [ 0 - ]\n\t\tcube #01: [ - 0 ]\n"
            "Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 2 (vertical)\n"
            "\t\tcube #00: [ 0 - ]\n\t\tcube #01: [ - 0 ]\n"
            "Positional Cube Matrix: literals count = 2/16 (horizontal), cubes count = 2 (vertical)\n"
            "\n\t\t order:\n\t\t ~ ~ ~ ~\n"
            "\t\tcube #00: [ 0 - ]\n\t\tcube #01: [ - 0 ]\n"
            "Literals Order: B A\nCubical Vector: [ 1 e ]\n"
            "Cubical Vector: [ - 0 ]\n"
            "ERROR: Empty input PCE matrix [dump_positional_cube_matrix()]\n"
            "ERROR: Empty input PCE matrix [dump_positional_cube_matrix()]\n"
            "ERROR: Empty input vector(s) [dump_positional_cube_vector()]\n");
}

}  // namespace
