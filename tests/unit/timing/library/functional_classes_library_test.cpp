// Classes of functionally identical cells built from a loaded Liberty library.
#include <gtest/gtest.h>

#include <algorithm>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"

namespace {

class LoadedFixture : public testing::Test {
 protected:
  void SetUp() override {
    outputtologfile = 1;
    testing::internal::CaptureStdout();
    loaded = load_liberty_library({{std::string(TALVO_SOURCE_DIR) + "/tests/data/boolean/equivalence.lib"}});
    loadoutput = testing::internal::GetCapturedStdout();
    outputtologfile = 0;
    ASSERT_TRUE(loaded) << loadoutput;
  }
  void TearDown() override {
    clear_liberty_library_data();
    library.clear();
  }
  hashref cell(const char* name) {
    hashref_out h;
    EXPECT_EQ(get_libhash_indices(name, &h.bucket, &h.slot), 1) << name;
    return h;
  }
  int cls(const char* name) { return get_fcarray_bucket_with_equivalent_cells(cell(name)); }
  bool loaded = false;
  std::string loadoutput;
};

TEST_F(LoadedFixture, ClassesOfTheLibrary) {
  EXPECT_EQ(cls("INVX1"), cls("INVX2"));
  EXPECT_EQ(cls("INVX1"), cls("INVX4"));
  EXPECT_EQ(cls("INVX1"), cls("INVX8"));
  EXPECT_EQ(cls("MUX2X1"), cls("MUX2X2"));
  EXPECT_NE(cls("MUX2X1"), cls("MUXIS2X1"));
  EXPECT_EQ(cls("AND2X1"), cls("AND2X2"));
  EXPECT_NE(cls("AND2X1"), cls("OR2X1"));
  EXPECT_EQ(check_if_cells_are_equivalent(cell("INVX2"), cell("INVX8")), 1);
  EXPECT_EQ(check_if_cells_are_equivalent(cell("MUX2X1"), cell("MUXIS2X1")), 0);
  // A class holds only cells with equal truth tables through the pin maps.
  for (const auto& c : fcarray) {
    const fc_library_view* view = get_fc_library_view();
    for (size_t m = 1; m < c.members.size(); ++m) {
      const libcell_record& rep = library.libhash[c.representative];
      for (size_t p = 0; p < rep.pins.size(); ++p) {
        const char* f = view->pin_function(c.members[m], int(std::find(c.pinmaps[m].begin(), c.pinmaps[m].end(),
                                                                       int(p)) - c.pinmaps[m].begin()));
        const char* g = view->pin_function(c.representative, int(p));
        if (!f || !g) continue;
        ExprTree a, b;
        ASSERT_EQ(a.parse(f), 0);
        ASSERT_EQ(b.parse(g), 0);
        EXPECT_EQ(check_expression_trees_same_function(a.root, b.root), 1) << f << " / " << g;
      }
    }
  }
}

TEST_F(LoadedFixture, StoredFunctionsAndCovers) {
  // A constant output makes a constant cell without a cover.
  const hashref tie = cell("TIEHI");
  EXPECT_EQ(timing_cell(tie.bucket, tie.slot)->celltype, CELLTYPE_CONSTANT1);
  EXPECT_TRUE(timing_pin(tie.bucket, tie.slot, 0, 0)->cover.empty());
  // The first function of a pin wins, text and cover alike.
  const hashref dup = cell("DUPFUNC");
  const timinghash_pin_record* y = timing_pin(dup.bucket, dup.slot, 0, 1);
  ASSERT_TRUE(y->function);
  EXPECT_EQ(*y->function, "A");
  EXPECT_EQ(y->cover, pce_matrix{pce_set_field(pce_universe(1), 0, pce1)});
  // A NAND: B = 0, then A = 0.
  const hashref nand = cell("NAND2X1");
  const timinghash_pin_record* ny = timing_pin(nand.bucket, nand.slot, 0, 2);
  EXPECT_EQ(ny->coverinputcount, 2);
  EXPECT_EQ(ny->cover, (pce_matrix{pce_set_field(pce_universe(2), 1, pce0), pce_set_field(pce_universe(2), 0, pce0)}));
  pce_matrix c;
  int n = 0, count = 0;
  ASSERT_TRUE(create_and_return_pce_based_on_bet_for_single_output_gatepin(nand.bucket, nand.slot, 2, c, n, count));
  EXPECT_EQ(c, ny->cover);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(count, 2);
  // More than 16 inputs: the warning, no cover.
  EXPECT_NE(loadoutput.find("WARNING: Library Component OR17 Input Gatepins exceeds MAXPCELITERALS.\n"),
            std::string::npos);
  const hashref wide = cell("OR17");
  EXPECT_TRUE(timing_pin(wide.bucket, wide.slot, 0, 17)->cover.empty());
}

TEST_F(LoadedFixture, ClearingTheLibraryDropsTheClasses) {
  extract_functionally_identical_components();
  EXPECT_GT(fcarraycount(), 0);
  clear_liberty_library_data();
  EXPECT_EQ(fcarraycount(), 0);
  EXPECT_FALSE(fcarraybuilt);
}

}  // namespace
