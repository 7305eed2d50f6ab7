// A Liberty cell whose pins its LEF macro of the same name lacks (TAU's `simple` cells, pins a, b
// and o, against the Nangate macros with A1, A2 and ZN): one warning per such cell at load_lib,
// naming the cell, the missing pins and the macro's own pins (power pins included); nothing for cells that match, for
// cells without a macro, or for a second corner.
#include <gtest/gtest.h>

#include <string>

#include "../../io/design_session.h"
#include "../../test_files.h"

namespace {

const char* kLibrary = R"lib(library (mixed) {
  time_unit : "1ns";
  capacitive_load_unit (1, pf);
  cell (NAND2_X1) {
    pin (a) { direction : input; capacitance : 0.001; }
    pin (b) { direction : input; capacitance : 0.001; }
    pin (o) { direction : output; function : "!(a & b)"; }
  }
  cell (INV_X1) {
    pin (A) { direction : input; capacitance : 0.001; }
    pin (ZN) { direction : output; function : "!A"; }
  }
  cell (BUF_X1) {
    pin (A) { direction : input; capacitance : 0.001; }
    pin (Zx) { direction : output; function : "A"; }
  }
  cell (MYCELL) {
    pin (A) { direction : input; capacitance : 0.001; }
    pin (Y) { direction : output; function : "A"; }
  }
}
)lib";

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

class LefPinMismatch : public DesignSession {};

TEST_F(LefPinMismatch, OneWarningPerCellNamingItsMissingPins) {
  const ScratchDir dir;
  const std::string lib = dir.file("mixed.lib");
  write_file(lib, kLibrary);
  const Result r = run("load_lib {{" + lib + "} {" + lib + "}}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(count(r.out, "NOT Found in its LEF Macro"), 2u) << r.out;
  EXPECT_NE(r.out.find("WARNING: Library Cell NAND2_X1: .lib Pins \"a\", \"b\", \"o\" NOT Found in its LEF Macro "
                       "(LEF Pins: \"A1\", \"A2\", \"VDD\", \"VSS\", \"ZN\")! Adding them from .lib file!"),
            std::string::npos)
      << r.out;
  // One pin of two differs.
  EXPECT_NE(r.out.find("WARNING: Library Cell BUF_X1: .lib Pins \"Zx\" NOT Found in its LEF Macro (LEF Pins: \"A\", "
                       "\"VDD\", \"VSS\", \"Z\")!"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Library Cell INV_X1:"), std::string::npos) << r.out;
  // A cell the LEF lacks keeps its own warnings only.
  EXPECT_EQ(r.out.find("Library Cell MYCELL:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Undefined Library Cell MYCELL"), std::string::npos) << r.out;

  // A failed load says nothing of the cells it read before failing.
  ASSERT_EQ(run("clear_lib_data").status, TCL_OK);
  const std::string bad = dir.file("bad.lib");
  write_file(bad, std::string(kLibrary) + "}\n garbage (\n");
  const Result failed = run("load_lib {{" + lib + "} {" + bad + "}}");
  EXPECT_EQ(failed.status, TCL_ERROR);
  EXPECT_EQ(failed.out.find("NOT Found in its LEF Macro"), std::string::npos) << failed.out;
}

}  // namespace
