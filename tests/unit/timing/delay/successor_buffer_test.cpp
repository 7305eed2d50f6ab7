// Netlist predicates used before edits: direct successors and plain buffer cells.
#include <gtest/gtest.h>

#include "delay_session.h"
#include "placement/edits/cell_resizing.h"
#include "netlist/connectivity/successors.h"

namespace {

const char* buffer_library = R"lib(library (buffers) {
  cell (B1) { pin (A) { direction : input; } pin (Y) { direction : output; function : "A"; } }
  cell (B2) { pin (A) { direction : input; } pin (Y) { direction : output; function : "(A)"; } }
  cell (I1) { pin (A) { direction : input; } pin (Y) { direction : output; function : "!A"; } }
  cell (I2) { pin (A) { direction : input; } pin (Y) { direction : output; function : "A'"; } }
  cell (A2) { pin (A) { direction : input; } pin (B) { direction : input; }
              pin (Y) { direction : output; function : "A B"; } }
  cell (N0) { pin (A) { direction : input; } pin (Y) { direction : output; } }
}
)lib";

class SuccessorBuffer : public DelaySession {};

TEST_F(SuccessorBuffer, BufferCells) {
  load_liberty_text(buffer_library);
  struct Case {
    const char* cell;
    int buffer;
  } cases[] = {{"B1", 1}, {"B2", 1}, {"I1", 0}, {"I2", 0}, {"A2", 0}, {"N0", 0}, {"NOSUCH", 0}};
  for (const Case& c : cases) EXPECT_EQ(check_cell_is_buffer(c.cell, 0), c.buffer) << c.cell;
}

TEST_F(SuccessorBuffer, DirectSuccessors) {
  use_osu(false);
  ASSERT_EQ(load_text("module top (a, b, y);\n input a, b;\n output y;\n wire n1, n2;\n INVX1 u1 (.A(a), .Y(n1));\n"
                      " NAND2X1 u2 (.A(n1), .B(b), .Y(n2));\n BUFX2 u3 (.A(n2), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  EXPECT_EQ(check_gatepin_is_successor(gatepin("top/u2/A"), gatepin("top/u1/Y"), 0), 1);
  EXPECT_EQ(check_gatepin_is_successor(gatepin("top/u2/B"), gatepin("top/u1/Y"), 0), 0);  // the same cell, another net
  EXPECT_EQ(check_gatepin_is_successor(gatepin("top/u3/A"), gatepin("top/u1/Y"), 0), 0);
  EXPECT_EQ(check_gatepin_is_successor(gatepin("top/y"), gatepin("top/u3/Y"), 0), 1);  // a top-level output
  EXPECT_EQ(check_gatepin_is_successor(gatepin("top/u1/A"), gatepin("top/a"), 0), 1);  // from a top-level input
}

}  // namespace
