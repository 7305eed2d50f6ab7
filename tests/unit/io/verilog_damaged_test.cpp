// Damaged netlists load or fail cleanly: never a crash or a hang, and a failed load leaves
// the step empty.
#include <random>

#include "verilog_test_util.h"

TEST_F(VerilogReaderTest, DamagedFilesLoadOrFailCleanly) {
  const std::string base = R"(module sub (D, Y);
  input [1:0] D;
  output Y;
  wire [0:0] w;
  AND2 a1 (.A(D[1]), .B(D[0]), .Y(w));
  assign Y = w[0];
endmodule
module top (.p({x, y}), out, clk);
  input x, y, clk;
  output out;
  wire [3:0] b;
  wire n1;
  INV u1 (.A(x), .Y(n1));
  MUX4 m1 (.D({n1, b[2:1], 1'b0}), .S(y), .Y(b[3]));
  DFF f1 (.D(b[3]), .CK(clk), .Q(b[0]));
  sub s1 (.D({n1, y}), .Y(out));
endmodule
)";
  const char pieces[] = "(){}[];:,.=/*\\' \n01ab";
  std::mt19937 rng(12345);
  int loaded = 0, failed = 0;
  for (int i = 0; i < 400; ++i) {
    std::string text = base;
    const int edits = 1 + int(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text.erase(at, 1 + rng() % 4); break;
        case 1: text.insert(at, 1, pieces[rng() % (sizeof pieces - 1)]); break;
        default: text[at] = pieces[rng() % (sizeof pieces - 1)]; break;
      }
    }
    std::string out;
    const int rc = load(text, &out);
    ASSERT_TRUE(rc == 0 || rc == -1) << text;
    if (rc == 0) {
      ++loaded;
      EXPECT_EQ(verilogloaded[0], 1);
    } else {
      ++failed;
      EXPECT_FALSE(design[0].gatepins.built()) << text;
      EXPECT_FALSE(design[0].modules.built()) << text;
      EXPECT_EQ(verilogloaded[0], 0);
    }
    clear_verilog_designdata(0);
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}
