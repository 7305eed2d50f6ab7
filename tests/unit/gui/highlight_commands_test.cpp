// The highlight commands on the adder as graywolf placed it: the list's order and removal, the
// refusals (each a Tcl error with the list unchanged), the radiation-hardened group marks and
// their re-marking, and the re-positioning that follows a moved or removed component.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "../../common/shared_data.h"
#include "../placement/placement_session.h"
#include "gui/highlights.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"

namespace {

class Highlights : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    run("clear_highlights");
  }
  void TearDown() override {
    run("clear_highlights");
    run("remove_RH_groups");
    PlacementSession::TearDown();
  }
  void load_adder() { ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK); }
  std::vector<int> kinds() {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    std::vector<int> out;
    for (const drawbuffer_record& e : highlightdrawbuffer) out.push_back(e.kind);
    return out;
  }
};

const char* const kDivider = "---";

// The names between the two dividers of list_highlights; empty when it printed nothing at all.
std::vector<std::string> listed(const std::string& out) {
  std::vector<std::string> names;
  size_t at = 0;
  std::vector<std::string> lines;
  while (at < out.size()) {
    const size_t nl = out.find('\n', at);
    lines.push_back(out.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  if (lines.size() < 2) return names;
  EXPECT_EQ(lines.front().rfind(kDivider, 0), 0u) << out;
  for (size_t i = 1; i + 1 < lines.size() && lines[i].rfind(kDivider, 0) != 0; ++i) names.push_back(lines[i]);
  return names;
}

TEST_F(Highlights, ANameTwiceIsTwoRecordsRemovedFirstFirst) {
  load_adder();
  ASSERT_EQ(run("highlight_component adder/XOR2X1_10").status, TCL_OK);
  ASSERT_EQ(run("highlight_component adder/NOR2X1_45").status, TCL_OK);
  ASSERT_EQ(run("highlight_component adder/XOR2X1_10").status, TCL_OK);
  Result r = run("list_highlights");
  EXPECT_EQ(listed(r.out), (std::vector<std::string>{"adder/XOR2X1_10", "adder/NOR2X1_45", "adder/XOR2X1_10"})) << r.out;
  ASSERT_EQ(run("unhighlight_component adder/XOR2X1_10").status, TCL_OK);
  EXPECT_EQ(listed(run("list_highlights").out), (std::vector<std::string>{"adder/NOR2X1_45", "adder/XOR2X1_10"}));
  // The record holds the component's DEF corner (DIEAREA corner taken off, 100 units per micron)
  // and the library size of XOR2X1 (SIZE 5.6 BY 10 in the OSU LEF).
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    const drawbuffer_record& e = highlightdrawbuffer.back();
    EXPECT_EQ(e.kind, HIGHLIGHT_COMPONENT);
    EXPECT_NEAR(e.x, (10000 + 20000) / 100.0, 1e-9);
    EXPECT_NEAR(e.y, (8000 + 16000) / 100.0, 1e-9);
    EXPECT_NEAR(e.width, 5.6, 1e-9);
    EXPECT_NEAR(e.height, 10, 1e-9);
  }
  ASSERT_EQ(run("clear_highlights").status, TCL_OK);
  EXPECT_EQ(run("list_highlights").out, "");
  // Clearing an empty list is no error.
  EXPECT_EQ(run("clear_highlights").status, TCL_OK);
}

TEST_F(Highlights, RefusalsLeaveTheListUnchanged) {
  struct Case {
    const char* command;
    const char* line;
  };
  // On an empty flow step first.
  const Case empty[] = {
      {"highlight_component a", "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!"},
      {"unhighlight_component a", "ERROR: No Design Information Loaded For the Current Flow Step."},
      {"highlight_cluster a", "ERROR: No Design Information Loaded For the Current Flow Step."},
      {"highlight_mlcluster 0", "ERROR: No Design Information Loaded For the Current Flow Step."},
  };
  for (const Case& c : empty) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
  }
  load_adder();
  EXPECT_NE(run("unhighlight_component adder/XOR2X1_10").out.find("ERROR: Highlight Buffer is Empty."), std::string::npos);
  ASSERT_EQ(run("highlight_component adder/XOR2X1_10").status, TCL_OK);
  const std::string before = run("list_highlights").out;
  const Case loaded[] = {
      {"highlight_component nope", "ERROR: Specified Component nope, does not exist!"},
      {"unhighlight_component adder/NOR2X1_45", "ERROR: Specified Component adder/NOR2X1_45 is not highlighted!"},
      {"highlight_cluster adder/XOR2X1_10",
       "ERROR: Module Groups do NOT exist! You must Extract Groups and run Global Group-Based Clustered Placement to "
       "be able to highlight a Cluster."},
      {"unhighlight_cluster adder/XOR2X1_10",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based Clustered "
       "Placement."},
      {"highlight_mlcluster 0",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Highlighting an "
       "Multi-Level Cluster."},
      {"highlight_RH_groups -name nope", "ERROR: RADHARD Group nope does not exists."},
      {"highlight_RH_groups -name -x", "highlight_RH_groups -name <groupname> | -all | -violators"},
      {"highlight_RH_groups -name", "highlight_RH_groups -name <groupname> | -all | -violators"},
      {"highlight_RH_groups", "highlight_RH_groups -name <groupname> | -all | -violators"},
      {"highlight_component", "highlight_component <componentname>"},
      {"list_highlights x", "list_highlights"},
  };
  for (const Case& c : loaded) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    const std::string said = r.out + result();
    EXPECT_NE(said.find(c.line), std::string::npos) << c.command << "\n" << said;
    EXPECT_EQ(run("list_highlights").out, before) << c.command;
  }
}

TEST_F(Highlights, MultiLevelClusterIndexRange) {
  load_adder();
  ASSERT_EQ(run("create_mlcluster {adder/XOR2X1_10 (component) adder/NOR2X1_45 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(run("create_mlcluster {adder/NAND2X1_76 (component)}").status, TCL_OK) << result();
  for (const char* bad : {"-1", "2"}) {
    const Result r = run(std::string("highlight_mlcluster ") + bad);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and 1."), std::string::npos)
        << r.out;
  }
  const Result word = run("highlight_mlcluster x");
  EXPECT_NE(word.out.find("ERROR: TCL Error reading mlclusterindex argument"), std::string::npos) << word.out;
  EXPECT_NE(run("unhighlight_mlcluster 1").out.find("ERROR: Highlight Buffer is Empty."), std::string::npos);
  ASSERT_EQ(run("highlight_mlcluster 1").status, TCL_OK);
  EXPECT_EQ(listed(run("list_highlights").out), (std::vector<std::string>{"MLC1"}));
  EXPECT_NE(run("unhighlight_mlcluster 0").out.find("ERROR: Specified Multi-Level Cluster MLC0 is not highlighted!"),
            std::string::npos);
  ASSERT_EQ(run("unhighlight_mlcluster 1").status, TCL_OK);
  EXPECT_EQ(run("list_highlights").out, "");
}

// A group that keeps its rules is marked green (13); once a member is moved past the maximum
// spacing, -all turns the same records red (14) without adding any.
TEST_F(Highlights, RadhardGroupsAreMarkedAndReMarked) {
  load_adder();
  ASSERT_EQ(run("create_RH_group -name g1 -members {adder/XOR2X1_10 adder/NOR2X1_45 adder/NAND2X1_76}").status, TCL_OK) << result();
  ASSERT_EQ(run("set_RH_group_spacing -name g1 -min 0 -max 50").status, TCL_OK) << result();
  ASSERT_EQ(run("create_RH_group -name {g 2} -members {adder/AND2X1_43}").status, TCL_OK) << result();
  ASSERT_EQ(run("highlight_RH_groups -name g1").status, TCL_OK);
  EXPECT_EQ(kinds(), (std::vector<int>{13, 13, 13}));
  ASSERT_EQ(run("highlight_RH_groups -violators").status, TCL_OK);
  EXPECT_EQ(kinds(), (std::vector<int>{13, 13, 13}));
  // About 200 um away from the others: past the maximum of 50.
  ASSERT_EQ(run("set_component_location -coordinate {100 100} -orientation N adder/NAND2X1_76").status, TCL_OK) << result();
  ASSERT_EQ(run("highlight_RH_groups -all").status, TCL_OK);
  EXPECT_EQ(kinds(), (std::vector<int>{14, 14, 14, 13}));
  EXPECT_EQ(listed(run("list_highlights").out),
            (std::vector<std::string>{"adder/XOR2X1_10", "adder/NOR2X1_45", "adder/NAND2X1_76", "adder/AND2X1_43"}));
  // A member's record goes with unhighlight_component like any other.
  ASSERT_EQ(run("unhighlight_component adder/NOR2X1_45").status, TCL_OK);
  EXPECT_EQ(kinds(), (std::vector<int>{14, 14, 13}));
}

// The same on the EPFL sqrt with a cell triplicated as the radiation-hardening flow does it:
// the original and its two replicas marked green while within reach, red (the same three
// records) once a replica stands past the maximum, by the reach distance worked out here.
TEST_F(Highlights, TriplicatedSqrtCellMarkedThenViolating) {
  const std::string netlist = shared_data_dir() + "/epfl/sqrt_osu018.v";
  if (shared_data_dir().empty() || !file_exists(netlist)) GTEST_SKIP() << "sqrt absent";
  ASSERT_EQ(load_file(netlist).status, TCL_OK) << result();
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK) << result();
  const DesignStep& d = design[0];
  std::string original;
  d.components.for_each([&](hashref r, const auto& sl) {
    if (original.empty() && !sl.rec.libcell.none()) original = d.components.name(r);
  });
  // The voter cells come from the Liberty library.
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK) << result();
  const Result tmr = run("eco_tmr_component {" + original + "}");
  ASSERT_EQ(tmr.status, TCL_OK) << tmr.out;
  std::string slash = original;
  for (char& c : slash)
    if (c == '/') c = '_';
  const std::string stem = original.substr(0, original.rfind('/') + 1) + slash + "_tmr_replica_";
  const std::vector<std::string> members = {original, stem + "1", stem + "2"};
  hashref r;
  for (const std::string& m : members) ASSERT_TRUE(d.components.find(m, r)) << m;
  auto place = [&](const std::string& m, double x, double y) {
    ASSERT_EQ(run("set_component_location -coordinate {" + std::to_string(x) + " " + std::to_string(y) +
                  "} -orientation N {" + m + "}").status,
              TCL_OK)
        << result();
  };
  place(members[0], 20, 20);
  place(members[1], 40, 20);
  place(members[2], 60, 30);
  ASSERT_EQ(run("create_RH_group -name g1 -members {" + members[0] + " " + members[1] + " " + members[2] + "}").status,
            TCL_OK)
      << result();
  ASSERT_EQ(run("set_RH_group_spacing -name g1 -min 0 -max 150").status, TCL_OK) << result();
  ASSERT_EQ(run("highlight_RH_groups -name g1").status, TCL_OK) << result();
  EXPECT_EQ(kinds(), (std::vector<int>{13, 13, 13}));
  place(members[2], 60, 320);
  // Reach of (original, replica 2): right edge to right edge in x, top to top in y; past the
  // maximum also where it bounds each axis (threshold sqrt(2) x 150).
  auto at = [&](const std::string& m) {
    hashref c;
    d.components.find(m, c);
    return d.components[c];
  };
  const double w0 = library.libhash[at(members[0]).libcell].width, w2 = library.libhash[at(members[2]).libcell].width;
  const double dx = (60 + w2) - (20 + w0), dy = 320 - 20;
  EXPECT_GT(std::sqrt(dx * dx + dy * dy), std::sqrt(2.0 * 150 * 150));
  ASSERT_EQ(run("highlight_RH_groups -all").status, TCL_OK) << result();
  EXPECT_EQ(kinds(), (std::vector<int>{14, 14, 14}));
  EXPECT_EQ(listed(run("list_highlights").out), members);
}

// The rebuild moves component marks to where their components are now, keeps cluster boxes, and
// stops at a mark whose component was removed, naming it.
TEST_F(Highlights, RepositioningFollowsTheComponents) {
  load_adder();
  ASSERT_EQ(run("highlight_component adder/XOR2X1_10").status, TCL_OK);
  ASSERT_EQ(run("create_mlcluster {adder/AND2X1_43 (component)}").status, TCL_OK);
  ASSERT_EQ(run("highlight_mlcluster 0").status, TCL_OK);
  ASSERT_EQ(run("highlight_component adder/NOR2X1_45").status, TCL_OK);
  ASSERT_EQ(run("set_component_location -coordinate {100 120} -orientation FS adder/XOR2X1_10").status, TCL_OK);
  std::string out = captured([] {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    update_highlightdrawbuffer();
  });
  EXPECT_EQ(out, "");
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    EXPECT_DOUBLE_EQ(highlightdrawbuffer[0].x, 100);
    EXPECT_DOUBLE_EQ(highlightdrawbuffer[0].y, 120);
    EXPECT_EQ(highlightdrawbuffer[0].orientation, 3);
  }
  // As a netlist edit that drops the component would.
  ASSERT_EQ(delete_component(0, "adder/XOR2X1_10"), 0);
  ASSERT_EQ(run("set_component_location -coordinate {50 60} -orientation N adder/NOR2X1_45").status, TCL_OK);
  out = captured([] {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    update_highlightdrawbuffer();
  });
  EXPECT_NE(out.find("ERROR: Specified Component adder/XOR2X1_10, does not exist! Cannot Update Highlight Draw Buffer!"),
            std::string::npos)
      << out;
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  // The entries after the failing one are left as they were.
  EXPECT_NE(highlightdrawbuffer[2].x, 50);
}

// aes_core after extract_cellgroups: a group member's cluster box at the cluster's origin, on
// the row of its origin, as tall as its rows; before any row exists the box is refused.
TEST_F(Highlights, CellGroupClusterBox) {
  const std::string netlist = shared_data_dir() + "/tau2015/aes_core/aes_core.v";
  if (shared_data_dir().empty() || !file_exists(netlist)) GTEST_SKIP() << "aes_core absent";
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  ASSERT_EQ(load_file(netlist).status, TCL_OK);
  ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const DesignStep& d = design[0];
  const plmodule_record& top = plmodule(0, d.topmodule);
  ASSERT_FALSE(top.cellgroups.empty());
  // A member of a level-0 group (its own cluster).
  size_t g = 0;
  while (g < top.cellgroups.size() && (top.cellgroups[g].level != 0 || top.cellgroups[g].members.empty())) ++g;
  ASSERT_LT(g, top.cellgroups.size());
  const cellgroup_record& group = top.cellgroups[g];
  const std::string member = d.components.name(group.members[0]);
  Result r = run("highlight_cluster " + member);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("lies on no Placement Row"), std::string::npos) << r.out;
  EXPECT_EQ(run("list_highlights").out, "");
  // The first placed cell lays the rows.
  ASSERT_EQ(run("set_component_location -coordinate {10 10} -orientation N " + member).status, TCL_OK);
  r = run("highlight_cluster " + member);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Component " + member + ", Associated Cluster " + std::to_string(g + 1) +
                       " - Group Name " + group.name + "."),
            std::string::npos)
      << r.out;
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  ASSERT_EQ(highlightdrawbuffer.size(), 1u);
  const drawbuffer_record& e = highlightdrawbuffer[0];
  const double sw = plsite.width, sh = plsite.height;
  EXPECT_EQ(e.kind, HIGHLIGHT_CELLGROUP_CLUSTER);
  EXPECT_EQ(e.name, group.name);
  EXPECT_DOUBLE_EQ(e.x, std::round((top.x + group.originx) / sw) * sw);
  const long r0 = std::lround((top.y - coreyoffset[0]) / sh);
  EXPECT_DOUBLE_EQ(e.y, d.rows[size_t(group.originy + r0)].y);
  // Nangate cells are one row tall.
  EXPECT_NEAR(e.height, ((group.rows - 1) * group.ystride + 1) * sh, 1e-9);
  EXPECT_GT(e.width, 0);
  EXPECT_NEAR(std::fmod(e.width / sw + 1e-9, 1.0), 0, 1e-6);
}

}  // namespace
