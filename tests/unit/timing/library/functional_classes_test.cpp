#include "timing/library/functional_classes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "shell/messages.h"
#include "netlist/tables/design_tables.h"
#include "timing/library/cell_function.h"

namespace {

struct FakeCell {
  bool present = true;
  int type = CELLTYPE_COMBINATIONAL;
  std::vector<std::string> functions;  // per pin; "" = none
  std::vector<pce_matrix> covers;
  std::vector<int> ns;
  fc_sequential_group seq;
};

class FakeView : public fc_library_view {
 public:
  std::map<hashref, FakeCell> cells;
  bool present(hashref c) const override { return cells.count(c) && cells.at(c).present; }
  int cell_type(hashref c) const override { return cells.at(c).type; }
  const char* pin_function(hashref c, int pin) const override {
    const auto& f = cells.at(c).functions[size_t(pin)];
    return f.empty() ? nullptr : f.c_str();
  }
  const pce_matrix* pin_cover(hashref c, int, int pin, int& n) const override {
    const auto& cell = cells.at(c);
    if (size_t(pin) >= cell.covers.size()) return nullptr;
    n = cell.ns[size_t(pin)];
    return &cell.covers[size_t(pin)];
  }
  fc_sequential_group sequential_group(hashref c) const override { return cells.at(c).seq; }
};

// A library of hand-made cells: "name", pins as "A:I B:I Y:O" with functions per output pin.
class LibraryFixture : public testing::Test {
 protected:
  void SetUp() override {
    library.clear();
    library.init_libhash(7);
    clear_functionally_identical_components();
    saved_view = get_fc_library_view();
    set_fc_library_view(&view);
    outputtologfile = 1;
  }
  void TearDown() override {
    clear_functionally_identical_components();
    set_fc_library_view(saved_view);
    library.clear();
    outputtologfile = 0;
  }
  hashref add(const std::string& name, const std::vector<std::pair<std::string, char>>& pins,
              const std::map<std::string, std::string>& functions, double area = 1.0,
              int type = CELLTYPE_COMBINATIONAL) {
    hashref_out h;
    EXPECT_EQ(insert_libhash_component(name.c_str(), &h.bucket, &h.slot), 0);
    libcell_record& cell = library.libhash[h];
    cell.width = area;
    cell.height = 1.0;
    FakeCell fc;
    fc.type = type;
    for (const auto& p : pins) {
      libpin_record pin;
      pin.name = p.first;
      pin.direction = p.second == 'I' ? LIBPIN_INPUT : p.second == 'O' ? LIBPIN_OUTPUT : LIBPIN_INOUT;
      cell.pins.push_back(pin);
      auto it = functions.find(p.first);
      fc.functions.push_back(it == functions.end() ? "" : it->second);
    }
    for (size_t p = 0; p < cell.pins.size(); ++p) {
      pce_matrix cover;
      int n = 0;
      if (cell.pins[p].direction == LIBPIN_OUTPUT && !fc.functions[p].empty())
        build_libcell_pin_cover(cell, name, fc.functions[p].c_str(), cover, n);
      fc.covers.push_back(cover);
      fc.ns.push_back(n);
    }
    view.cells[h] = fc;
    return h;
  }
  int cls(hashref h) { return get_fcarray_bucket_with_equivalent_cells(h); }
  FakeView view;
  const fc_library_view* saved_view = nullptr;
};

using Pins = std::vector<std::pair<std::string, char>>;
const Pins kAB = {{"A", 'I'}, {"B", 'I'}, {"Y", 'O'}};
const Pins kMux = {{"A", 'I'}, {"B", 'I'}, {"S", 'I'}, {"Y", 'O'}};

TEST_F(LibraryFixture, ClassesFollowPinsAndFunctions) {
  const hashref inv1 = add("INVX1", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "!A"}}, 1);
  const hashref inv2 = add("INVX2", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "(!A)"}}, 2);
  const hashref inv4 = add("INVX4", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "A'"}}, 4);
  const hashref inv8 = add("INVX8", {{"Y", 'O'}, {"A", 'I'}}, {{"Y", "!A"}}, 8);
  const hashref buf = add("BUFX2", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "A"}});
  const hashref and1 = add("AND2X1", kAB, {{"Y", "A & B"}});
  const hashref and2 = add("AND2X2", kAB, {{"Y", "B & A"}});
  const hashref and3 = add("AND2X4", {{"B", 'I'}, {"A", 'I'}, {"Y", 'O'}}, {{"Y", "A B"}});
  const hashref or1 = add("OR2X1", kAB, {{"Y", "A | B"}});
  const hashref land = add("LAND2", kAB, {{"Y", "A && B"}});
  const hashref absorb = add("ABS", kAB, {{"Y", "(A | B) & A"}});
  const hashref inout = add("AND2IO", {{"A", 'I'}, {"B", 'X'}, {"Y", 'O'}}, {{"Y", "A & B"}});
  const hashref seq = add("AND2SEQ", kAB, {{"Y", "A & B"}}, 1, CELLTYPE_SEQUENTIAL);
  const hashref nofunc1 = add("NOFUNC1", kAB, {});
  const hashref nofunc2 = add("NOFUNC2", kAB, {});
  const hashref excluded = add("EXCL", kAB, {{"Y", "A & B"}}, 1, CELLTYPE_EXCLUDED);
  const hashref mux = add("MUX2X1", kMux, {{"Y", "(A & !S) | (B & S)"}});
  const hashref mux_swapped = add("MUX2X2", kMux, {{"Y", "(B & S) | (A & !S)"}});
  const hashref mux_inverted = add("MUX2I", kMux, {{"Y", "(A & S) | (B & !S)"}});
  const hashref nand_a = add("NAND2A", kAB, {{"Y", "!(A & !B)"}});
  const hashref nand_b = add("NAND2B", kAB, {{"Y", "!(!A & B)"}});

  extract_functionally_identical_components();
  EXPECT_EQ(cls(inv1), cls(inv2));
  EXPECT_EQ(cls(inv1), cls(inv4));
  EXPECT_EQ(cls(inv1), cls(inv8));
  EXPECT_NE(cls(inv1), cls(buf));
  EXPECT_EQ(cls(and1), cls(and2));
  EXPECT_EQ(cls(and1), cls(and3));
  EXPECT_NE(cls(and1), cls(or1));
  EXPECT_NE(cls(and1), cls(land));
  EXPECT_NE(cls(and1), cls(absorb));
  EXPECT_NE(cls(and1), cls(inout));
  EXPECT_NE(cls(and1), cls(seq));
  EXPECT_NE(cls(nofunc1), cls(nofunc2));
  EXPECT_EQ(cls(excluded), -1);
  EXPECT_EQ(cls(mux), cls(mux_swapped));
  // Same tree shape, different wiring: never one class.
  EXPECT_NE(cls(mux), cls(mux_inverted));
  EXPECT_NE(cls(nand_a), cls(nand_b));

  // Pin maps point at the representative's pins of the same name.
  const auto& andclass = fcarray[size_t(cls(and1))];
  ASSERT_EQ(andclass.membercount(), 3);
  EXPECT_EQ(andclass.pinmaps[2], (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(fcarray[size_t(cls(inv1))].pinmaps[3], (std::vector<int>{1, 0}));

  EXPECT_EQ(check_if_cells_are_equivalent(and1, and3), 1);
  EXPECT_EQ(check_if_cells_are_equivalent(and1, or1), 0);
  EXPECT_EQ(check_if_cells_are_equivalent(and1, and1), 1);
  EXPECT_EQ(check_if_cells_are_equivalent(excluded, excluded), -1);

  testing::internal::CaptureStdout();
  dump_libcell_identical_libcells(and3);
  dump_libcell_identical_libcells(and1);
  dump_libcell_identical_libcells(or1);
  dump_libcell_identical_libcells(excluded);
  dump_fcarray_bucket(cls(and1));
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Identical cells list:\n  0. AND2X1\n  1. AND2X2\n"
            "Identical cells list:\n  1. AND2X2\n  2. AND2X4\n"
            "Identical cells list:\n"
            "No identical cells found\n"
            "Functional Categorisation Array bucket: " + std::to_string(cls(and1)) + "\n"
            "0: AND2X1, relative pin order: 0, 1, 2\n1: AND2X2, relative pin order: 0, 1, 2\n"
            "2: AND2X4, relative pin order: 1, 0, 2\n");

  // Built once; cleared, it is built again on the next lookup.
  const int count = fcarraycount();
  extract_functionally_identical_components();
  EXPECT_EQ(fcarraycount(), count);
  clear_functionally_identical_components();
  EXPECT_EQ(fcarraycount(), 0);
  EXPECT_EQ(cls(inv1), cls(inv8));
  EXPECT_EQ(fcarraycount(), count);
}

TEST_F(LibraryFixture, CellsInterchangeableWithAComponent) {
  const hashref a = add("AND2X1", kAB, {{"Y", "A & B"}});
  add("AND2X2", kAB, {{"Y", "A & B"}});
  const hashref c = add("AND2X4", kAB, {{"Y", "A & B"}});
  const hashref o = add("OR2X1", kAB, {{"Y", "A | B"}});
  const int step = 2;
  init_componenthash(step, 5);
  hashref u1, u2, u3;
  ASSERT_EQ(insert_component(step, "u1", c, u1), 0);
  ASSERT_EQ(insert_component(step, "u2", a, u2), 0);
  ASSERT_EQ(insert_component(step, "u3", o, u3), 0);
  testing::internal::CaptureStdout();
  dump_component_identical_libcells(u1, step);
  dump_component_identical_libcells(u2, step);
  dump_component_identical_libcells(u3, step);
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Identical cells list:\n  0. AND2X1\n  1. AND2X2\n"
            "Identical cells list:\n  1. AND2X2\n  2. AND2X4\n"
            "Identical cells list:\n");
  clear_componenthash(step);
}

TEST_F(LibraryFixture, SequentialCellsJoinOnlyWithTheSameStateBehaviour) {
  const Pins ff = {{"CLK", 'I'}, {"D", 'I'}, {"Q", 'O'}};
  auto flop = [&](const char* name, const char* clock, int kind = 1) {
    const hashref h = add(name, ff, {{"Q", "IQ"}}, 1, CELLTYPE_SEQUENTIAL);
    fc_sequential_group& g = view.cells[h].seq;
    g.type = kind;
    g.firstvariable = "IQ";
    g.secondvariable = "IQN";
    g.attributes = {{4, "D"}, {1, clock}};
    return h;
  };
  const hashref pos1 = flop("DFFPOSX1", "CLK");
  const hashref pos2 = flop("DFFPOSX2", "(CLK)");
  const hashref neg = flop("DFFNEGX1", "(!CLK)");
  const hashref latch = flop("LATCH", "CLK", 3);
  EXPECT_EQ(cls(pos1), cls(pos2));
  EXPECT_NE(cls(pos1), cls(neg));
  EXPECT_NE(cls(pos1), cls(latch));

  fc_sequential_group a, b;
  a.type = b.type = 1;
  a.attributes = {{4, "D"}, {1, "CLK"}};
  b.attributes = {{1, "CLK"}, {4, "D"}};
  EXPECT_EQ(check_sequential_groups_equivalence(a, b), 1);
  b.attributes = {{1, "CLK"}, {4, "!D"}};
  EXPECT_EQ(check_sequential_groups_equivalence(a, b), 0);
  b.attributes = {{1, "CLK"}, {4, "D"}, {7, "R"}};
  EXPECT_EQ(check_sequential_groups_equivalence(a, b), 0);
  b.attributes = a.attributes;
  b.firstvariable = "Q_int";
  EXPECT_EQ(check_sequential_groups_equivalence(a, b), 0);
}

TEST_F(LibraryFixture, ListingOfAllClasses) {
  add("INVX1", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "!A"}});
  add("INVX2", {{"A", 'I'}, {"Y", 'O'}}, {{"Y", "!A"}});
  testing::internal::CaptureStdout();
  dump_identical_components_list();  // never built: nothing
  extract_functionally_identical_components();
  dump_identical_components_list();
  fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "--------------------------------------\nBucket 0:\n\tINVX1\n\tINVX2\n"
            "--------------------------------------\n");
}

TEST_F(LibraryFixture, CellLookupByCubesTakesTheSmallestOfTheClass) {
  add("NAND2X2", kAB, {{"Y", "!(A B)"}}, 3);
  add("NAND2X1", kAB, {{"Y", "!(A B)"}}, 2);
  add("NOR2X1", kAB, {{"Y", "!(A + B)"}}, 1);
  hashref out;
  // One of the two stored cubes suffices.
  pce_matrix want = {pce_set_field(pce_universe(2), 1, pce0)};
  ASSERT_EQ(find_combinational_lib_cell_from_PCE_representation(want, 2, 0, out), 1);
  EXPECT_EQ(library.libhash.name(out), "NAND2X1");
  EXPECT_EQ(fcarray[0].members[0], out);
  // A cube no cover holds, and the wrong input count.
  want = {pce_set_field(pce_universe(2), 1, pce1)};
  EXPECT_EQ(find_combinational_lib_cell_from_PCE_representation(want, 2, 0, out), 0);
  want = {pce_set_field(pce_universe(3), 1, pce0)};
  EXPECT_EQ(find_combinational_lib_cell_from_PCE_representation(want, 3, 0, out), 0);
}

TEST(CellFunction, NandCoverAndItsQueries) {
  libcell_record nand;
  for (auto [name, dir] : {std::pair<const char*, int>{"A", LIBPIN_INPUT}, {"B", LIBPIN_INPUT}, {"Y", LIBPIN_OUTPUT}}) {
    libpin_record p;
    p.name = name;
    p.direction = dir;
    nand.pins.push_back(p);
  }
  pce_matrix cover;
  int n = 0;
  ASSERT_EQ(build_libcell_pin_cover(nand, "NAND2X1", "!(A & B)", cover, n), CoverStatus::Built);
  ASSERT_EQ(n, 2);
  // B = 0 with A free, then A = 0 with B free.
  ASSERT_EQ(cover.size(), 2u);
  EXPECT_EQ(cover[0], pce_set_field(pce_universe(2), 1, pce0));
  EXPECT_EQ(cover[1], pce_set_field(pce_universe(2), 0, pce0));

  outputtologfile = 1;
  char out = 0;
  std::vector<unsigned char> dc;
  EXPECT_FALSE(get_constants_and_true_dont_cares_with_tied_inputs_from_positional_cubes(
      out, cover, pce_set_field(pce_universe(2), 0, pce0), 2, dc));
  EXPECT_EQ(out, '1');
  ASSERT_TRUE(get_constants_and_true_dont_cares_with_tied_inputs_from_positional_cubes(
      out, cover, pce_set_field(pce_universe(2), 0, pce1), 2, dc));
  EXPECT_EQ(out, 'x');
  EXPECT_EQ(dc, (std::vector<unsigned char>{255, 0}));

  unsigned char uo = 0;
  std::vector<int> un;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(get_unateness_with_tied_inputs_from_positional_cubes(uo, cover, pce_universe(2), 2, un));
  fflush(stdout);
  std::string lines = testing::internal::GetCapturedStdout();
  EXPECT_EQ(uo, 255);
  EXPECT_EQ(un, (std::vector<int>{UNATE_NEGATIVE, UNATE_NEGATIVE}));
  EXPECT_EQ(lines,
            "DEBUG: literal#0, F(pce1) ⊆ F(pce0) (negative unate) [get_unateness_with_tied_inputs_from_positional_cubes()]\n"
            "DEBUG: literal#1, F(pce1) ⊆ F(pce0) (negative unate) [get_unateness_with_tied_inputs_from_positional_cubes()]\n");

  // XOR is binate in both inputs; with A tied, B is negative or positive unate.
  ASSERT_EQ(build_libcell_pin_cover(nand, "XOR2X1", "A ^ B", cover, n), CoverStatus::Built);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(get_unateness_with_tied_inputs_from_positional_cubes(uo, cover, pce_universe(2), 2, un));
  EXPECT_EQ(un, (std::vector<int>{UNATE_BINATE, UNATE_BINATE}));
  ASSERT_TRUE(get_unateness_with_tied_inputs_from_positional_cubes(uo, cover, pce_set_field(pce_universe(2), 0, pce1), 2, un));
  EXPECT_EQ(un, (std::vector<int>{UNATE_DONTCARE, UNATE_NEGATIVE}));
  // A function that ignores an input: don't care.
  ASSERT_EQ(build_libcell_pin_cover(nand, "BUF", "A", cover, n), CoverStatus::Built);
  ASSERT_TRUE(get_unateness_with_tied_inputs_from_positional_cubes(uo, cover, pce_universe(2), 2, un));
  EXPECT_EQ(un, (std::vector<int>{UNATE_POSITIVE, UNATE_DONTCARE}));
  lines = testing::internal::GetCapturedStdout();
  EXPECT_NE(lines.find("DEBUG: literal#0, is known constant logic-1 (don't care)"), std::string::npos);
  EXPECT_NE(lines.find("DEBUG: literal#1, F(pce0) ≡ F(pce1) (don't care)"), std::string::npos);
  outputtologfile = 0;

  // Literal of a named input pin: B is literal 1; Y is no input.
  EXPECT_EQ(allocate_positional_cube_matrix_for_inverted_lib_literal(nand, "B", pce0, 2),
            pce_matrix{pce_set_field(pce_universe(2), 1, pce1)});
  EXPECT_EQ(allocate_positional_cube_matrix_for_inverted_lib_literal(nand, "Y", pce0, 2), pce_matrix{0});

  EXPECT_EQ(build_libcell_pin_cover(nand, "NAND2X1", "!(A &", cover, n), CoverStatus::NoFunction);
  EXPECT_EQ(build_libcell_pin_cover(nand, "NAND2X1", nullptr, cover, n), CoverStatus::NoFunction);
}

// The sense a timing walk gives an arc under constants on the other inputs, asked without a
// line printed: the cell's function with those inputs tied decides it.
TEST(CellFunction, TiedInputUnatenessQuietly) {
  libcell_record cell;
  for (auto [name, dir] : {std::pair<const char*, int>{"A", LIBPIN_INPUT}, {"B", LIBPIN_INPUT}, {"C", LIBPIN_INPUT},
                           {"Y", LIBPIN_OUTPUT}}) {
    libpin_record p;
    p.name = name;
    p.direction = dir;
    cell.pins.push_back(p);
  }
  // A value per input: '0', '1' or '-' (free).
  struct Case {
    const char* function;
    const char* tied;  // A, B, C
    int literal;
    int want;
  } cases[] = {
      {"A ^ B", "-0-", 0, UNATE_POSITIVE},       {"A ^ B", "-1-", 0, UNATE_NEGATIVE},
      {"!(A ^ B)", "-1-", 0, UNATE_POSITIVE},    {"!(A ^ B)", "-0-", 0, UNATE_NEGATIVE},
      {"A ^ B", "---", 0, UNATE_BINATE},         {"A ^ B ^ C", "-01", 0, UNATE_NEGATIVE},
      {"A ^ B ^ C", "--1", 0, UNATE_BINATE},     {"(A & C) | (B & !C)", "--0", 0, UNATE_DONTCARE},
      {"(A & C) | (B & !C)", "--1", 0, UNATE_POSITIVE}, {"A & B", "-0-", 0, UNATE_DONTCARE},
      {"A ^ B", "1--", 0, UNATE_DONTCARE},
  };
  for (const Case& c : cases) {
    pce_matrix cover;
    int n = 0;
    ASSERT_EQ(build_libcell_pin_cover(cell, "CELL", c.function, cover, n), CoverStatus::Built) << c.function;
    pce_cube tied = pce_universe(n);
    for (int i = 0; i < n; ++i)
      if (c.tied[i] != '-') tied = pce_set_field(tied, i, c.tied[i] == '1' ? pce1 : pce0);
    testing::internal::CaptureStdout();
    const int got = tied_input_unateness(cover, tied, n, c.literal);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.function << " " << c.tied;
    EXPECT_EQ(got, c.want) << c.function << " with " << c.tied;
  }
}

TEST(CellFunction, ConstantsAndWideCells) {
  EXPECT_EQ(function_constant_celltype("1'b1"), CELLTYPE_CONSTANT1);
  EXPECT_EQ(function_constant_celltype("1"), CELLTYPE_CONSTANT1);
  EXPECT_EQ(function_constant_celltype("0"), CELLTYPE_CONSTANT0);
  EXPECT_EQ(function_constant_celltype("1'b0"), CELLTYPE_CONSTANT0);
  EXPECT_EQ(function_constant_celltype("A"), 0);
  EXPECT_EQ(function_constant_celltype(nullptr), 0);

  libcell_record wide;
  std::string f;
  for (int i = 0; i < 17; ++i) {
    libpin_record p;
    p.name = "I" + std::to_string(i);
    p.direction = LIBPIN_INPUT;
    wide.pins.push_back(p);
    f += (i ? " & " : "") + p.name;
  }
  pce_matrix cover;
  int n = -1;
  outputtologfile = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(build_libcell_pin_cover(wide, "AND17", f.c_str(), cover, n), CoverStatus::TooManyInputs);
  fflush(stdout);
  outputtologfile = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "WARNING: Library Component AND17 Input Gatepins exceeds MAXPCELITERALS.\n"
            "\tUnable to store PCE representation for component output gatepin.\n"
            "Please contact the EDA Tool developers for fixing this problem.\n");
  EXPECT_EQ(n, -1);
}

TEST(FunctionalClasses, ShapeAndFunctionComparisons) {
  struct Case {
    const char* a;
    const char* b;
    int shape;
    int function;
  } cases[] = {
      {"A & B", "B & A", 1, 1},
      {"A & B", "A | B", 0, 0},
      {"A & B", "A && B", 0, 1},
      {"A & B", "(A | B) & A", 0, 0},
      {"(A & !S) | (B & S)", "(A & S) | (B & !S)", 1, 0},
      {"!(A B)", "A' + B'", 0, 1},
      {"A ^ B ^ C", "C ^ (A ^ B)", 1, 1},
      {"A ^ B", "A ^ C", 1, 0},
  };
  for (const auto& c : cases) {
    ExprTree a, b;
    ASSERT_EQ(a.parse(c.a), 0);
    ASSERT_EQ(b.parse(c.b), 0);
    EXPECT_EQ(check_binary_expression_trees_isomorphism(a.root, b.root), c.shape) << c.a << " / " << c.b;
    EXPECT_EQ(check_expression_trees_same_function(a.root, b.root), c.function) << c.a << " / " << c.b;
  }
}

}  // namespace
