// Lines of a capacitance table longer than any buffer: a long value line keeps its value, a
// long comment stays one comment.
#include <gtest/gtest.h>

#include "design_session.h"
#include "netlist/tables/library_tables.h"

namespace {

class CaptableLines : public DesignSession {};

TEST_F(CaptableLines, LongLinesAreReadWhole) {
  std::string text = read_file(kDesignData + "captable/nangate45_metal12.captable");
  const std::string blanks(3000, ' ');
  const size_t at = text.find("  MinSpace 0.065");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 16, "  MinSpace" + blanks + "0.065");
  text.insert(0, "# " + std::string(5000, 'x') + " LAYER bogus\n");
  ScratchDir dir;
  write_file(dir.file("long.captable"), text);
  const Result r = run("load_captable " + dir.file("long.captable"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Captable Contains 2 Layers."), std::string::npos) << r.out;
  hashref metal1;
  ASSERT_EQ(get_liblayerhash_indices("metal1", &metal1), 1);
  EXPECT_DOUBLE_EQ(library.liblayerhash[metal1].minimumspace, 0.065);
  EXPECT_EQ(library.liblayerhash[metal1].captable.size(), 4u);
}

}  // namespace
