// Real libraries: every stored cover has exactly the minterms of its function text.
#include <gtest/gtest.h>

#include <string>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"

namespace {

std::string data(const char* relative) { return std::string(TALVO_SOURCE_DIR) + "/tests/data/" + relative; }

struct Checked {
  int covers = 0;       // output pins whose cover was compared
  int combinational = 0;
};

// Loads one corner and compares, for every output pin with a stored cover, the cover's minterms
// with the truth table of the function text over the cell's inputs.
Checked check_library(const std::vector<std::string>& files) {
  Checked checked;
  outputtologfile = 1;
  testing::internal::CaptureStdout();
  const bool loaded = load_liberty_library({files});
  testing::internal::GetCapturedStdout();
  outputtologfile = 0;
  EXPECT_TRUE(loaded) << files[0];
  if (!loaded) return checked;
  library.libhash.for_each([&](hashref h, const auto& slot) {
    const libcell_record& cell = slot.rec;
    const timinghash_slot* ts = timing_cell(h.bucket, h.slot);
    if (!ts || !ts->present) return;
    if (ts->celltype == CELLTYPE_COMBINATIONAL) ++checked.combinational;
    const pce_literal_names inputs = libcell_input_literals(cell);
    for (size_t p = 0; p < cell.pins.size(); ++p) {
      const timinghash_pin_record* pin = timing_pin(h.bucket, h.slot, 0, int(p));
      if (!pin || !pin->function || cell.pins[p].direction != LIBPIN_OUTPUT) continue;
      if (ts->celltype != CELLTYPE_COMBINATIONAL) continue;
      ExprTree tree;
      ASSERT_EQ(tree.parse(*pin->function), 0) << slot.name;
      ASSERT_EQ(pin->coverinputcount, int(inputs.size())) << slot.name;
      std::vector<uint64_t> table;
      auto var = [&](const std::string& s) {
        for (size_t i = 0; i < inputs.size(); ++i)
          if (inputs[i] == s) return int(i);
        return -1;
      };
      ASSERT_TRUE(expr_truth_table(tree.root, int(inputs.size()), var, table));
      // Input combinations beyond 2^n are not part of the function.
      const int n = int(inputs.size());
      if (n < 6) table[0] &= (uint64_t(1) << (1u << n)) - 1;
      EXPECT_EQ(pce_truth_table(pin->cover, n), table) << slot.name << " " << cell.pins[p].name << ": "
                                                       << *pin->function;
      ++checked.covers;
    }
  });
  clear_liberty_library_data();
  library.clear();
  return checked;
}

TEST(CellFunctionLibraries, OsuCoversEqualTheirFunctions) {
  for (const char* file : {"osu/osu018_stdcells.lib", "osu/osu035_stdcells.lib"}) {
    const Checked c = check_library({data(file)});
    EXPECT_GE(c.covers, 20) << file;
    EXPECT_GE(c.combinational, 20) << file;
  }
}

TEST(CellFunctionLibraries, Tau2015LibrariesLoadWithoutCovers) {
  for (const char* file : {"tau2015/c17_Early.lib", "tau2015/c17_Late.lib"}) {
    const Checked c = check_library({data(file)});
    EXPECT_EQ(c.covers, 0) << file;  // these libraries give no functions
    EXPECT_GT(c.combinational, 0) << file;
  }
}

}  // namespace
