// The component CC table built from cell groups: connections inside groups, between the bits
// of a cluster whose logic meets, and to the start of the longest combinational path into a
// cluster from another one; the refusals and the mode bookkeeping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/cc_updates.h"
#include "placement/ccnets/group_connections.h"
#include "placement_session.h"
#include "shell/shell_state.h"

namespace {

// Cluster R: root {r0, r1} with the relative {s0, s1}; cluster T: root {t0, t1}.
// g feeds s1 directly and s0 through inv2; r1 feeds r0 (inv6) and t1 (inv5).
const char* const kRegisters = R"(
module top (ck, a, y);
  input ck, a;
  output y;
  wire r0q, r1q, s0q, s1q, t0q, gn, i2, i5, i6;
  DFF_X1 r0 (.D(i6), .CK(ck), .Q(r0q));
  DFF_X1 r1 (.D(a), .CK(ck), .Q(r1q));
  INV_X1 g (.A(r0q), .ZN(gn));
  INV_X1 inv2 (.A(gn), .ZN(i2));
  DFF_X1 s0 (.D(i2), .CK(ck), .Q(s0q));
  DFF_X1 s1 (.D(gn), .CK(ck), .Q(s1q));
  INV_X1 inv5 (.A(r1q), .ZN(i5));
  INV_X1 inv6 (.A(r1q), .ZN(i6));
  DFF_X1 t0 (.D(s0q), .CK(ck), .Q(t0q));
  DFF_X1 t1 (.D(i5), .CK(ck), .Q(y));
endmodule
)";

class GroupConnections : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    ASSERT_EQ(load_text(kRegisters).status, TCL_OK);
    saved_ = {enableinternalgroupconnections, enableintragroupconnections, intragroupconnectionslevels,
              enableintergroupconnections};
    savedff_ = libffname;
  }
  void TearDown() override {
    enableinternalgroupconnections = saved_[0];
    enableintragroupconnections = saved_[1];
    intragroupconnectionslevels = saved_[2];
    enableintergroupconnections = saved_[3];
    libffname = savedff_;
    PlacementSession::TearDown();
  }
  hashref c(const std::string& name) {
    hashref r;
    EXPECT_TRUE(design[0].components.find("top/" + name, r)) << name;
    return r;
  }
  cellgroup_record group(const std::string& name, int level, std::vector<uint64_t> relatives,
                         const std::vector<std::string>& members) {
    cellgroup_record g;
    g.name = name;
    g.level = level;
    g.relatives = std::move(relatives);
    for (const std::string& m : members) g.members.push_back(c(m));
    return g;
  }
  void make_groups(size_t relativesize = 2) {
    std::vector<std::string> relative = {"s0", "s1"};
    if (relativesize == 3) relative.push_back("inv2");
    plmodule(0, design[0].topmodule).cellgroups = {group("R", 0, {1}, {"r0", "r1"}), group("S", 1, {}, relative),
                                                   group("T", 0, {}, {"t0", "t1"})};
    plmodulecellgroups[0] = 1;
  }
  // A component's list as "a b", short names.
  std::string cc(const std::string& name) {
    std::string out;
    for (hashref e : (*cccomponenthash[0])[c(name)].cc)
      out += (out.empty() ? "" : " ") + design[0].components.name(e).substr(4);
    return out;
  }
  void options(int internal, int intra, int levels, int inter) {
    enableinternalgroupconnections = internal;
    enableintragroupconnections = intra;
    intragroupconnectionslevels = levels;
    enableintergroupconnections = inter;
  }
  std::vector<int> saved_;
  std::string savedff_;
};

TEST_F(GroupConnections, RefusalsAndAnEmptyTable) {
  std::string out = captured([] { extract_group_connected_components(CC_INTRAGROUP, 0, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Module Groups do not exist - Cannot Extract Groups CCs.")) << out;
  EXPECT_FALSE(cccomponenthash[0]);
  make_groups();
  out = captured([] { extract_group_connected_components(CC_GATEIN, 0, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Group CC Extraction Parameter.")) << out;
  EXPECT_EQ(CCstate[0], CC_NOCCS);
  // Nothing enabled: a table without lists, in mode 1.
  options(0, 0, 2, 0);
  extract_group_connected_components(CC_INTRAGROUP, 0, 0);
  ASSERT_TRUE(cccomponenthash[0]);
  EXPECT_EQ(CCstate[0], CC_INTRAGROUP);
  for (const char* n : {"r0", "r1", "s0", "t1"}) EXPECT_EQ(cc(n), "") << n;
  // Component updates do not touch a table of group connections.
  out = captured([&] { update_component_componenthash_and_componenthashp_connected_components(c("g"), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Component CC Extraction Parameter.")) << out;
}

TEST_F(GroupConnections, GroupInternalConnectionsJoinEqualBits) {
  make_groups();
  options(1, 0, 2, 0);
  const std::string out = captured([] { extract_group_connected_components(CC_INTRAGROUP, 0, 0); });
  EXPECT_TRUE(contains(out, "INFO: Group Internal CC Extraction Complete.")) << out;
  EXPECT_EQ(cc("r0"), "s0");
  EXPECT_EQ(cc("r1"), "s1");
  EXPECT_EQ(cc("s0"), "");
  EXPECT_EQ(cc("t0"), "");
  // Related groups of different sizes: the module's work ends at that group.
  clear_cccomponenthash(0);
  make_groups(3);
  const std::string mismatch = captured([] { extract_group_connected_components(CC_INTRAGROUP, 0, 0); });
  EXPECT_TRUE(contains(mismatch, "ERROR: Group 0 - Size 2 - and its Relative 1 - Size 3 - do NOT match in size."))
      << mismatch;
  EXPECT_EQ(cc("r0"), "");
}

// s0's logic (through inv2) starts at g, which also feeds s1: two levels of fan-in reach g.
TEST_F(GroupConnections, IntraClusterConnectionsFollowTheLevels) {
  make_groups();
  libffname = "nomatch";
  for (const auto& [levels, r0] : std::vector<std::pair<int, std::string>>{{1, ""}, {2, "r1"}}) {
    clear_cccomponenthash(0);
    options(0, 1, levels, 0);
    extract_group_connected_components(CC_INTRAGROUP, 0, 0);
    EXPECT_EQ(cc("r0"), r0) << levels;
    EXPECT_EQ(cc("r1"), "") << levels;
    EXPECT_EQ(cc("t0") + cc("t1"), "") << levels;
  }
}

// Longest paths from the cluster roots' members: t1 is reached from r1 (another cluster), r0
// from r1 (its own cluster); paths end at flip-flops.
TEST_F(GroupConnections, InterClusterConnectionsComeFromTheLongestPathsStart) {
  make_groups();
  libffname = "DFF";
  options(0, 0, 2, 1);
  const std::string intra = captured([] { extract_group_connected_components(CC_INTRAGROUP, 0, 0); });
  EXPECT_FALSE(contains(intra, "Inter-Cluster")) << intra;
  const std::string out = captured([] { extract_group_connected_components(CC_ALLGROUP, 0, 0); });
  EXPECT_TRUE(contains(out, "INFO: Clustered FF to FF Longest Path Level Depth = 3")) << out;
  EXPECT_EQ(CCstate[0], CC_ALLGROUP);
  EXPECT_EQ(cc("t1"), "r1");
  EXPECT_EQ(cc("r0"), "");
  EXPECT_EQ(cc("t0"), "");
  EXPECT_EQ(cc("r1"), "");
}

}  // namespace
