// Tree-matched growth on a hand-made 4-bit register: groups as large as the seed group, member i
// in bit i's cone, the shared gate in no group and listed once, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "cellgroup_fixture.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "placement/cellgroups/cellgroup_forests.h"
#include "placement/cellgroups/cellgroup_trees.h"
#include "shell/temp_folder.h"

namespace {

const std::string kTreeRegister = kDesignData + "cellgroups/tree_register.v";

class CellGroupTreeGrowth : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kTreeRegister);
  }
  static size_t count(const std::string& text, const std::string& line) {
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    return n;
  }
};

TEST_F(CellGroupTreeGrowth, GroupsMatchTheBitsCones) {
  choose_temp_output_directory(scratch_.path + "/");
  const Result r = run("extract_cellgroups -ffname DFF -isomorphism -savecommoncomponents");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Setting Algorithm Type to Forests and Trees Isomorphism."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Disabling Isomorphism Algorithm Module Crossing."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Clustering Result Verified OK."), std::string::npos) << r.out;
  // The seed group and one group for each of n, x, y and z.
  ASSERT_EQ(groups().size(), 5u) << r.out;
  EXPECT_EQ(count(r.out, "INFO: Added Group of Size 4 to Total Grouped Cells (+4)."), 4u) << r.out;
  // Member i is bit i's cell of the same kind; x and y are alike, so their groups may mix them.
  for (uint64_t g = 1; g < groups().size(); ++g) {
    const std::vector<std::string> names = member_names(g);
    ASSERT_EQ(names.size(), 4u);
    const char kind = names[0][names[0].size() - 4];  // the n of "tree_register/n0_g"
    for (size_t i = 0; i < 4; ++i) {
      const std::string leaf = names[i].substr(names[i].size() - 4);
      EXPECT_EQ(leaf.substr(1), std::to_string(i) + "_g") << names[i];
      if (kind == 'n' || kind == 'z')
        EXPECT_EQ(leaf[0], kind) << names[i];
      else
        EXPECT_TRUE(leaf[0] == 'x' || leaf[0] == 'y') << names[i];
    }
  }
  EXPECT_EQ(group_of("tree_register/w0_g"), -1);
  EXPECT_EQ(group_of("tree_register/w12_g"), -1);
  // The seed group holds n's group; z's group (a secondary tree) hangs below x's or y's.
  const int64_t z = group_of("tree_register/z0_g");
  ASSERT_GE(z, 0);
  EXPECT_EQ(groups()[0].relatives.size(), 1u);
  EXPECT_EQ(groups()[uint64_t(z)].level, 3);
  int parents = 0;
  for (const cellgroup_record& g : groups())
    for (uint64_t rel : g.relatives) parents += rel == uint64_t(z);
  EXPECT_EQ(parents, 1);
  // Nothing of the growth outlives it.
  EXPECT_EQ(cgtreenodecomponenthash.size(), 0u);
  EXPECT_TRUE(cgforests.empty());
  const std::string list = read_file(scratch_.path + "/commoncomponents.list");
  EXPECT_EQ(count(list, "tree_register/w12_g"), 1u) << list;
}

// A gate that reconverges inside one bit's cone (reached twice from it) and is then reached by
// the next bit is common to both: it is listed once among the common components, and the cones
// still give a group of four for each of their levels, member i in bit i's cone.
TEST_F(CellGroupTreeGrowth, SharedReconvergentGateIsCommon) {
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  load_osu_design(kDesignData + "cellgroups/tree_register_shared.v");
  choose_temp_output_directory(scratch_.path + "/");
  const Result r = run("extract_cellgroups -ffname DFF -isomorphism -savecommoncomponents");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clustering Result Verified OK."), std::string::npos) << r.out;
  EXPECT_EQ(count(r.out, "INFO: Added Group of Size 4 to Total Grouped Cells (+4)."), 4u) << r.out;
  ASSERT_EQ(groups().size(), 5u) << r.out;
  const std::string prefix = "tree_register_shared/";
  const int64_t n = group_of(prefix + "n0_g");
  ASSERT_GE(n, 0);
  EXPECT_EQ(member_names(uint64_t(n)), (std::vector<std::string>{prefix + "n0_g", prefix + "n1_g", prefix + "n2_g",
                                                                  prefix + "n3_g"}));
  // Bit i's cells carry i in their names; the shared gate s12 lies in the cones of bits 1 and 2.
  std::set<std::string> grouped;
  for (uint64_t g = 1; g < groups().size(); ++g) {
    const std::vector<std::string> names = member_names(g);
    ASSERT_EQ(names.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const std::string leaf = names[i].substr(prefix.size());
      EXPECT_NE(leaf.substr(1, leaf.size() - 3).find(char('0' + i)), std::string::npos) << names[i] << " member " << i;
      EXPECT_TRUE(grouped.insert(names[i]).second) << names[i] << " in two groups";
    }
  }
  const std::string list = read_file(scratch_.path + "/commoncomponents.list");
  EXPECT_EQ(count(list, prefix + "s12_g"), 1u) << list;
}

TEST_F(CellGroupTreeGrowth, MethodZeroAndSingleGroupGrowth) {
  ASSERT_EQ(run("set_commoncomponentsmatchingmethod 0").status, TCL_OK);
  const Result all = run("extract_cellgroups -ffname DFF -isomorphism");
  run("set_commoncomponentsmatchingmethod 1");
  ASSERT_EQ(all.status, TCL_OK) << all.out;
  EXPECT_EQ(groups().size(), 5u) << all.out;

  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result same = run("extract_cellgroups -ffname DFF -isomorphism -samecells");
  ASSERT_EQ(same.status, TCL_OK);
  EXPECT_NE(same.out.find("WARNING: Isomorphism Algorithm does NOT support Identical Cells. Results will not be affected."),
            std::string::npos);
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  ASSERT_EQ(run("create_cellgroup -module tree_register -groupid 1 -groupname q {tree_register/q_reg_0_ "
                "tree_register/q_reg_1_ tree_register/q_reg_2_ tree_register/q_reg_3_}")
                .status,
            TCL_OK);
  ASSERT_EQ(run("prepare_grow_individual_seed_cellgroup").status, TCL_OK);
  const Result one = run("grow_seed_cellgroup -isomorphism tree_register/q_reg_2_");
  ASSERT_EQ(one.status, TCL_OK) << one.out;
  EXPECT_EQ(groups().size(), 5u);
  const Result again = run("grow_seed_cellgroup -isomorphism q");
  EXPECT_EQ(again.status, TCL_ERROR);
  EXPECT_NE(again.out.find("ERROR: Group q already contains Relative Groups - Nothing to do."), std::string::npos);
  EXPECT_EQ(run("complete_grow_individual_seed_cellgroup").status, TCL_OK);
}

// On a synthesised register bank: every group of a cluster is as large as its seed group, its
// member i lies in the fan-in cone of seed member i, and no cell is in two groups.
class SynthesisedTreeGrowth : public CellGroupSession {};

TEST_F(SynthesisedTreeGrowth, RegistersGrowInTheirBitsCones) {
  load_osu_design(kDesignData + "cellgroups/regbank.v");
  const Result r = run("extract_cellgroups -ffname DFF -isomorphism");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clustering Result Verified OK."), std::string::npos);
  const std::vector<cellgroup_record> gs = groups();
  ASSERT_GT(gs.size(), 4u) << "nothing grew";
  init_gatepinhashv(0);
  // The combinational fan-in cone of a flip-flop (stopping at flip-flops), memoised per start.
  auto cone = [&](hashref ff) {
    std::set<hashref> seen;
    std::vector<hashref> stack{ff};
    while (!stack.empty()) {
      const hashref n = stack.back();
      stack.pop_back();
      hashref_list predecessors;
      get_component_connected_successors_or_predecessors(n.bucket, n.slot, 0, n == ff ? 0 : 1, 1, predecessors, 0);
      reinit_gatepinhashv(0);
      for (hashref c : predecessors)
        if (seen.insert(c).second) stack.push_back(c);
    }
    return seen;
  };
  std::function<void(uint64_t, uint64_t)> check = [&](uint64_t g, uint64_t seed) {
    for (uint64_t rel : gs[g].relatives) {
      ASSERT_EQ(gs[rel].members.size(), gs[seed].members.size()) << gs[rel].name;
      for (size_t i = 0; i < gs[rel].members.size(); ++i)
        EXPECT_EQ(cone(gs[seed].members[i]).count(gs[rel].members[i]), 1u) << gs[rel].name << " member " << i;
      check(rel, seed);
    }
  };
  for (uint64_t g = 0; g < gs.size(); ++g)
    if (gs[g].level == 0) check(g, g);
  clear_gatepinhashv();
  std::set<hashref> members;
  size_t total = 0;
  for (const cellgroup_record& g : gs) {
    members.insert(g.members.begin(), g.members.end());
    total += g.members.size();
  }
  EXPECT_EQ(members.size(), total);
}

}  // namespace
