// Seed groups by register names, their division, greedy growth, the uniqueness check and the
// common components, on a hand-made netlist of named registers and on synthesised ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cellgroup_fixture.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_extraction.h"
#include "placement/cellgroups/cellgroup_growth.h"
#include "shell/temp_folder.h"

namespace {

const std::string kRegisterNames = kDesignData + "cellgroups/register_names.v";
const std::string kRegbank = kDesignData + "cellgroups/regbank.v";
const std::string kOsuLib = "--lib " + kDesignData + "osu/osu018_stdcells.lib";

class CellGroupExtraction : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kRegisterNames);
  }
  std::string name(const std::string& instance) { return "register_names/" + instance; }
};

TEST(CellGroupNames, IntegerFieldsAndStems) {
  long a, b, c;
  EXPECT_EQ(is_group_name_check("u1_q_reg_3", a, b, c), 2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  EXPECT_EQ(c, -1);
  EXPECT_EQ(is_group_name_check("x12y0z7w9", a, b, c), 4);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(is_group_name_check("data_reg", a, b, c), 0);
  struct Case {
    const char *group, *candidate;
    int same;
  };
  const Case cases[] = {{"a1b", "ab1", 1}, {"a_1", "a1", 0}, {"u1_q_reg_3", "u2_q_reg_17", 1}, {"q[3]", "q[12]", 1}};
  for (const Case& k : cases) {
    a = b = c = -5;
    EXPECT_EQ(group_name_member_check(k.group, k.candidate, a, b, c), k.same) << k.group << " " << k.candidate;
    if (k.same) {
      EXPECT_NE(a, -5) << k.candidate;
    }
  }
  EXPECT_EQ(cellgroup_leaf_name("top/u1/q_reg_0_"), "q_reg_0_");
}

TEST_F(CellGroupExtraction, SeedsFollowTheRegisterNames) {
  const Result r = run("extract_cellgroups -ffname DFF");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // data_reg_0_/_1_/_12_ one register; data_reg no group; a_1 and a1 two; u1/q_reg_0_ with u2/q_reg_1_.
  const int64_t data = group_of(name("data_reg_0_"));
  ASSERT_GE(data, 0);
  EXPECT_EQ(member_names(uint64_t(data)),
            (std::vector<std::string>{name("data_reg_0_"), name("data_reg_1_"), name("data_reg_12_")}));
  EXPECT_EQ(groups()[uint64_t(data)].name, name("data_reg_0_"));
  for (size_t g = 0; g < groups().size(); ++g)
    for (const std::string& m : member_names(g)) EXPECT_NE(m, name("data_reg")) << "group " << g;
  ASSERT_GE(group_of(name("a_1")), 0);
  ASSERT_GE(group_of(name("a1")), 0);
  EXPECT_NE(group_of(name("a_1")), group_of(name("a1")));
  const int64_t q = group_of(name("\\u1/q_reg_0_"));
  ASSERT_GE(q, 0);
  EXPECT_EQ(member_names(uint64_t(q)), (std::vector<std::string>{name("\\u1/q_reg_0_"), name("\\u2/q_reg_1_")}));
  // Bit 0 has three drivers, bits 1 and 12 two: the third of bit 0 is left out.
  EXPECT_NE(r.out.find("INFO: Added 2 Groups of Size 3 to Total Grouped Cells (+6)."), std::string::npos) << r.out;
  const cellgroup_record& d = groups()[uint64_t(data)];
  ASSERT_EQ(d.relatives.size(), 2u);
  EXPECT_EQ(member_names(d.relatives[0]), (std::vector<std::string>{name("d0_g"), name("d1_g"), name("d12_g")}));
  // Positions follow the walk's pin order (D, R, S of the cell): bit 0's second candidate is its
  // R driver, lined up with the S drivers of the others; its S driver is the one left out.
  EXPECT_EQ(member_names(d.relatives[1]), (std::vector<std::string>{name("r0_g"), name("s1_g"), name("s12_g")}));
  EXPECT_NE(r.out.find("INFO: Clustering Result Verified OK."), std::string::npos);
  // Constraint records are made for every group.
  ASSERT_TRUE(plmodule(0, top()).cellgroupconstraints.has_value());
  EXPECT_EQ(plmodule(0, top()).cellgroupconstraints->size(), groups().size());
  EXPECT_FALSE(cellgrouplookuphash.exists());
  EXPECT_EQ(script_check(kRegisterNames, kOsuLib), 0);
}

TEST_F(CellGroupExtraction, AGateOnTwoBitsJoinsNoGroupAndIsRecordedOnce) {
  choose_temp_output_directory(scratch_.path + "/");
  ASSERT_EQ(run("extract_cellgroups -ffname DFF -savecommoncomponents").status, TCL_OK);
  for (size_t g = 0; g < groups().size(); ++g)
    for (const std::string& m : member_names(g)) EXPECT_NE(m, name("gs_g"));
  const std::string list = read_file(scratch_.path + "/commoncomponents.list");
  size_t count = 0;
  for (size_t at = list.find(name("gs_g") + "\n"); at != std::string::npos; at = list.find(name("gs_g") + "\n", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << list;
  EXPECT_EQ(script_check(kRegisterNames, kOsuLib, "--common '" + scratch_.path + "/commoncomponents.list'"), 0);
  EXPECT_TRUE(commoncomponents.empty());
}

TEST_F(CellGroupExtraction, IdenticalCellsDropAMixedPosition) {
  // m_reg_0_ is fed by a NAND2, m_reg_1_ by a NOR2.
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const int64_t mixed = group_of(name("m_reg_0_"));
  ASSERT_GE(mixed, 0);
  EXPECT_EQ(groups()[uint64_t(mixed)].relatives.size(), 1u);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF -samecells").status, TCL_OK);
  const int64_t same = group_of(name("m_reg_0_"));
  ASSERT_GE(same, 0);
  EXPECT_TRUE(groups()[uint64_t(same)].relatives.empty());
  EXPECT_EQ(script_check(kRegisterNames, kOsuLib, "--samecells"), 0);
}

TEST_F(CellGroupExtraction, ExcludedCellsAreNeverGrouped) {
  ASSERT_EQ(run("set_component_dont_cluster_constraint " + name("data_reg_1_")).status, TCL_OK);
  ASSERT_EQ(run("set_component_dont_cluster_constraint " + name("pi2_g")).status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const int64_t data = group_of(name("data_reg_0_"));
  ASSERT_GE(data, 0);
  EXPECT_EQ(member_names(uint64_t(data)), (std::vector<std::string>{name("data_reg_0_"), name("data_reg_12_")}));
  // The p register's inverter level loses a member: no level grows below its root.
  EXPECT_TRUE(groups()[uint64_t(group_of(name("p_reg_0_")))].relatives.empty());
  EXPECT_EQ(script_check(kRegisterNames, kOsuLib, "--exclude " + name("data_reg_1_") + " " + name("pi2_g")), 0);
}

TEST_F(CellGroupExtraction, SeedGroupsAreDividedInMemberOrder) {
  ASSERT_EQ(run("set_groupsmaxsize 3").status, TCL_OK);
  const Result r = run("extract_cellgroups -ffname DFF");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Dividing Seed Group " + name("p_reg_0_") +
                       " into 1 Groups of Size 3 and one more Group of Size 1."),
            std::string::npos)
      << r.out;
  EXPECT_EQ(group_of(name("p_reg_0_")), group_of(name("p_reg_0_")));
  const int64_t first = group_of(name("p_reg_0_")), second = group_of(name("p_reg_3_"));
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_EQ(groups()[uint64_t(first)].name, name("p_reg_0_") + "_VuruzavuvudarDG_0");
  EXPECT_EQ(groups()[uint64_t(second)].name, name("p_reg_0_") + "_VuruzavuvudarDG_1");
  EXPECT_EQ(groups()[uint64_t(first)].members.size(), 3u);
  // The pieces come after every group that was not divided.
  for (size_t g = 0; g < size_t(first); ++g) EXPECT_EQ(groups()[g].name.find("_VuruzavuvudarDG_"), std::string::npos);
}

TEST_F(CellGroupExtraction, GrowthAndCheckRefusals) {
  struct Case {
    std::string command;
    const char* line;
  };
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const size_t before = groups().size();
  const Case cases[] = {
      {"extract_cellgroups -ffname -greedy", nullptr},
      {"extract_cellgroups -ffname DFF -greedy -isomorphism", nullptr},
      {"extract_cellgroups -ffname DFF -bogus", "ERROR: Unknown switch -bogus for extract_cellgroups."},
      {"extract_cellgroups -ffname DFF bogus", "Invalid Parameter bogus"},
      {"grow_seed_cellgroups",
       "ERROR: Non Level 0 Groups Present! Design must only Contain Seed Groups (Level 0) to Grow Cell Groups."},
      {"grow_seed_cellgroup " + name("a1"),
       "ERROR: You must run command prepare_grow_individual_seed_cellgroup before this command."},
      {"grow_seed_cellgroup nosuch", "ERROR: Specified Cell Group nosuch does not exist!"},
      {"create_cellgroup -module register_names -groupid 0 -groupname g {" + name("a1") + "}",
       "ERROR: Invalid Group ID (0)"},
      {"create_cellgroup -module nosuch -groupid 1 -groupname g {" + name("a1") + "}",
       "ERROR: Specified Module nosuch, does not exist!"},
      {"set_component_dont_cluster_constraint nosuch", "ERROR: Specified Component nosuch, does not exist!"},
  };
  for (const Case& k : cases) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command << "\n" << r.out;
    if (k.line) {
      EXPECT_NE(r.out.find(k.line), std::string::npos) << k.command << "\n" << r.out;
    }
    EXPECT_EQ(groups().size(), before) << k.command;
    EXPECT_FALSE(cellgrouplookuphash.exists()) << k.command;
  }
  EXPECT_EQ(run("set_component_dont_cluster_constraint " + name("a1")).status, TCL_OK);
  const Result twice = run("set_component_dont_cluster_constraint " + name("a1"));
  EXPECT_EQ(twice.status, TCL_ERROR);
  EXPECT_NE(twice.out.find("ERROR: Component " + name("a1") + " is already specified as Don't Cluster!"),
            std::string::npos);
  EXPECT_EQ(run("remove_component_dont_cluster_constraint " + name("a1")).status, TCL_OK);
  EXPECT_EQ(run("remove_component_dont_cluster_constraint " + name("a1")).status, TCL_ERROR);
  EXPECT_EQ(run("check_cellgroups").status, TCL_OK);
}

TEST_F(CellGroupExtraction, SingleGroupsGrowBetweenPreparationAndCompletion) {
  // Seeds only: a group per register from create_cellgroup, then grown one by one.
  struct Seed {
    const char* group;
    std::vector<const char*> members;
  };
  const Seed seeds[] = {{"P", {"p_reg_0_", "p_reg_1_", "p_reg_2_", "p_reg_3_"}}, {"D", {"data_reg_0_", "data_reg_1_"}}};
  for (size_t k = 0; k < 2; ++k) {
    std::string list;
    for (const char* m : seeds[k].members) list += name(m) + " ";
    const Result r = run("create_cellgroup -module register_names -groupid " + std::to_string(k + 1) + " -groupname " +
                         seeds[k].group + " {" + list + "}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  const Result wrong = run("create_cellgroup -module register_names -groupid 4 -groupname X {" + name("a1") + "}");
  EXPECT_EQ(wrong.status, TCL_ERROR);
  EXPECT_NE(wrong.out.find("ERROR: Inconsistent Group ID (4)! Group ID must be 3."), std::string::npos) << wrong.out;
  EXPECT_EQ(totalgroupedcells, 6u);
  ASSERT_EQ(run("prepare_grow_individual_seed_cellgroup").status, TCL_OK);
  EXPECT_TRUE(cellgrouplookuphash.exists());
  const Result grown = run("grow_seed_cellgroup " + name("p_reg_2_"));
  ASSERT_EQ(grown.status, TCL_OK) << grown.out;
  EXPECT_NE(grown.out.find("INFO: Component " + name("p_reg_2_") + ", Associated Cluster 1 - Group Name P."),
            std::string::npos)
      << grown.out;
  ASSERT_EQ(groups()[0].relatives.size(), 1u);
  ASSERT_EQ(run("grow_seed_cellgroup " + name("pi0_g")).status, TCL_OK);
  EXPECT_EQ(get_cluster_tree_depth(0, top(), 0), 3u);
  const Result done = run("complete_grow_individual_seed_cellgroup");
  ASSERT_EQ(done.status, TCL_OK) << done.out;
  EXPECT_NE(done.out.find("INFO: Clustering Result Verified OK."), std::string::npos);
  EXPECT_FALSE(cellgrouplookuphash.exists());
  EXPECT_EQ(script_check(kRegisterNames, kOsuLib), 0);
  // A duplicate made by hand fails the completion and the check.
  ASSERT_EQ(run("create_cellgroup -module register_names -groupid " + std::to_string(groups().size() + 1) +
                " -groupname dup {" + name("p_reg_1_") + "}")
                .status,
            TCL_OK);
  const Result check = run("check_cellgroups");
  EXPECT_EQ(check.status, TCL_ERROR);
  EXPECT_NE(check.out.find("ERROR: Module register_names, Component " + name("p_reg_1_") +
                           ", Group " + std::to_string(groups().size()) + ", Member Index 1 is identical to Module "
                           "register_names, Component " + name("p_reg_1_") + ", Group 1, Member Index 2."),
            std::string::npos)
      << check.out;
}

TEST(CellGroupCandidates, SharedAndRepeatedCandidatesAreDropped) {
  const hashref a{1, 0}, b{2, 0}, c{3, 0}, d{4, 0}, e{5, 0};
  struct Case {
    std::vector<std::vector<hashref>> in, out;
    std::vector<hashref> dropped;
  };
  const Case cases[] = {
      // Drivers 3, 2, 2: nothing shared.
      {{{a, b, c}, {d, e}, {hashref{6, 0}, hashref{7, 0}}}, {{a, b, c}, {d, e}, {hashref{6, 0}, hashref{7, 0}}}, {}},
      // One gate on two bits leaves both.
      {{{a, b}, {c, a}}, {{b}, {c}}, {a}},
      // Twice on one bit: the last occurrence stays; the first is recorded.
      {{{a, b, a}, {c}}, {{b, a}, {c}}, {a}},
      // Twice on one bit and once on another: shared, it leaves both.
      {{{a, a, b}, {a, c}}, {{b}, {c}}, {a}},
  };
  for (const Case& k : cases) {
    std::vector<std::vector<hashref>> lists = k.in;
    std::vector<hashref> dropped;
    drop_shared_and_repeated_candidates(lists, &dropped);
    EXPECT_EQ(lists, k.out);
    EXPECT_EQ(dropped, k.dropped);
  }
}

class SynthesisedRegisters : public CellGroupSession {};

TEST_F(SynthesisedRegisters, OneSeedGroupPerRegisterAndGrowthPassesTheChecks) {
  load_osu_design(kRegbank);
  for (const char* extra : {"", " -samecells"}) {
    const Result r = run(std::string("extract_cellgroups -ffname DFF") + extra);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    std::vector<std::string> roots;
    for (const cellgroup_record& g : groups())
      if (g.level == 0) roots.push_back(g.name + " " + std::to_string(g.members.size()));
    EXPECT_EQ(roots, (std::vector<std::string>{"regbank/\\ra[0]_reg 4", "regbank/\\rb[0]_reg 4",
                                                "regbank/\\rc[0]_reg 8", "regbank/\\rd[0]_reg 8"}));
    EXPECT_GT(groups().size(), 4u) << "nothing grew";
    EXPECT_EQ(script_check(kRegbank, kOsuLib, std::string("--seeds") + (*extra ? " --samecells" : "")), 0) << extra;
  }
}

}  // namespace

namespace {

// The first duplicate by the literal rule: for each member in walk order, the first other member
// in walk order holding the same component; printed as that hit beside the member examined.
TEST_F(CellGroupExtraction, UniquenessCheckNamesTheDuplicateALiteralScanFinds) {
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::vector<cellgroup_record>& gs = plmodule(0, top()).cellgroups;
    gs.clear();
    const size_t count = 1 + random() % 6;
    for (size_t g = 0; g < count; ++g) {
      cellgroup_record r;
      r.name = "G" + std::to_string(g);
      const size_t size = 1 + random() % 6;
      for (size_t m = 0; m < size; ++m) r.members.push_back(cells[random() % cells.size()]);
      gs.push_back(r);
    }
    struct place {
      uint64_t g, m;
    };
    std::vector<place> walk;
    for (uint64_t g = 0; g < gs.size(); ++g)
      for (uint64_t m = 0; m < gs[g].members.size(); ++m) walk.push_back({g, m});
    std::string expected;
    for (size_t a = 0; a < walk.size() && expected.empty(); ++a)
      for (size_t b = 0; b < walk.size(); ++b) {
        if (a == b || !(gs[walk[a].g].members[walk[a].m] == gs[walk[b].g].members[walk[b].m])) continue;
        const std::string c = design[0].components.name(gs[walk[a].g].members[walk[a].m]);
        expected = "Component " + c + ", Group " + std::to_string(walk[b].g + 1) + ", Member Index " +
                   std::to_string(walk[b].m + 1) + " is identical to Module register_names, Component " + c +
                   ", Group " + std::to_string(walk[a].g + 1) + ", Member Index " + std::to_string(walk[a].m + 1) + ".";
        break;
      }
    testing::internal::CaptureStdout();
    const int unique = check_cellgroup_components_are_unique(0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(unique, expected.empty() ? 1 : 0) << round;
    if (!expected.empty()) {
      EXPECT_NE(out.find(expected), std::string::npos) << round << "\n" << out << "\nexpected: " << expected;
    }
  }
  plmodule(0, top()).cellgroups.clear();
}

}  // namespace
