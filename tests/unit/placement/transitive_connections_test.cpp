// Transitive connections between components: through nets, submodule ports and cells, with
// the levels at which the walks meet the destination, the options that stop them, and the
// listing over all pairs.
#include <gtest/gtest.h>

#include <string>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/transitive_connections.h"
#include "placement_session.h"

namespace {

// u1 -> sub (v) -> u2 -> flip-flop r -> u3 -> y.
const char* const kChain = R"(
module sub (p, q);
  input p;
  output q;
  INV_X1 v (.A(p), .ZN(q));
endmodule
module top (a, b, ck, y);
  input a, b, ck;
  output y;
  wire n1, n2, n3, rq;
  INV_X1 u1 (.A(a), .ZN(n1));
  sub s (.p(n1), .q(n2));
  NAND2_X1 u2 (.A1(n2), .A2(b), .ZN(n3));
  DFF_X1 r (.D(n3), .CK(ck), .Q(rq));
  INV_X1 u3 (.A(rq), .ZN(y));
endmodule
)";

class TransitiveConnections : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    ASSERT_EQ(load_text(kChain).status, TCL_OK);
    savedff_ = libffname;
    libffname = "DFF";
    init_vgatepinhash_lcomponenthash(0);
  }
  void TearDown() override {
    clear_vgatepinhash_lcomponenthash();
    libffname = savedff_;
    PlacementSession::TearDown();
  }
  hashref c(const std::string& name) {
    hashref r;
    EXPECT_TRUE(design[0].components.find(name, r)) << name;
    return r;
  }
  std::string savedff_;
};

TEST_F(TransitiveConnections, WalksThroughPortsAndCellsUntilTheOptionsStopThem) {
  const struct {
    const char *from, *to;
    int ffstop, modulelocal, netonly;
    int result;
    uint64_t level;
  } cases[] = {
      // Into the submodule (level 1), out of its cell (2) and its port (3).
      {"top/u1", "top/u2", 0, 0, 0, 1, 3},
      {"top/u1", "sub/v", 0, 0, 0, 1, 1},
      // Module ports are not crossed.
      {"top/u1", "top/u2", 0, 1, 0, 0, CC_LEVEL_NONE},
      // Cells are not passed: the destination is met, never reached.
      {"top/u1", "sub/v", 0, 0, 1, 0, 1},
      {"top/u1", "top/u2", 0, 0, 1, 0, CC_LEVEL_NONE},
      // Through the flip-flop, or stopped at it.
      {"top/u2", "top/u3", 0, 0, 0, 1, 1},
      {"top/u2", "top/u3", 1, 0, 0, 0, CC_LEVEL_NONE},
      // The driver of the source's input net is met at level 0, not reached.
      {"top/u3", "top/r", 0, 0, 0, 0, 0},
      // Nothing leads back.
      {"top/u3", "top/u1", 0, 0, 0, 0, CC_LEVEL_NONE},
  };
  for (const auto& k : cases) {
    uint64_t level = 0;
    const int r = check_component_transitive_connection(c(k.from), c(k.to), k.ffstop, k.modulelocal, k.netonly, 0,
                                                         level, 0);
    EXPECT_EQ(r, k.result) << k.from << " -> " << k.to << " " << k.ffstop << k.modulelocal << k.netonly;
    EXPECT_EQ(level, k.level) << k.from << " -> " << k.to << " " << k.ffstop << k.modulelocal << k.netonly;
  }
  // The tables are reset after every walk.
  EXPECT_EQ(lcomponent_level(c("top/u2")), CC_LEVEL_NONE);
}

TEST_F(TransitiveConnections, RefusalsAndTheListingOverAllPairs) {
  uint64_t level = 0;
  plmodulehierarchynames[0] = 0;
  std::string out = captured([&] {
    EXPECT_EQ(check_component_transitive_connection(c("top/u1"), c("top/u2"), 0, 0, 0, 0, level, 0), -1);
  });
  EXPECT_TRUE(contains(out, "ERROR: Global Hierarchy Names do not exist - Cannot Perform Transitive Connectivity "
                            "Analysis."))
      << out;
  plmodulehierarchynames[0] = 1;
  out = captured([] { dump_component_transitive_connections(0, 0, 0, 0); });
  EXPECT_TRUE(contains(out, "Source Component: top/u1, Destination Component: top/u2\nConnection Result = 1, "
                            "Level(s) = 3\n"))
      << out;
  EXPECT_TRUE(contains(out, "Source Component: top/u3, Destination Component: top/u1\nConnection Result = 0, "
                            "Level(s) = 18446744073709551615\n"))
      << out;
  EXPECT_FALSE(contains(out, "Source Component: top/u1, Destination Component: top/u1\n"));
}

}  // namespace
