// Radiation-hardened groups on a small hand-made DEF (OSU 0.18 um inverters on ten rows): the
// group commands and their texts, the gap and reach distances and the violator report, the
// halo, window and order machinery, the fixing script, the legaliser with both walks, and the
// commands that choose its orders and maximum-spacing rule, each shown changing the legal result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../placement_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/crossreferencing.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"
#include "placement/detailed/rh_orders.h"
#include "placement/legalise/legalisation_parameters.h"

namespace {

struct cell {
  std::string name;
  double x, y;  // microns
  const char* macro = "INVX1";
};

class RHGroups : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    saved_ = {RHgroupsorttype, RHcomponentsorttype, RHmaxspacingconstraintmode, RHmaxspacingconstraintreconfigurable,
              componentsorttype};
  }
  void TearDown() override {
    RHgroupsorttype = saved_[0];
    RHcomponentsorttype = saved_[1];
    RHmaxspacingconstraintmode = saved_[2];
    RHmaxspacingconstraintreconfigurable = saved_[3];
    componentsorttype = saved_[4];
    clear_RHgroups();
    clear_RHcomponentsmapping();
    PlacementSession::TearDown();
  }
  // Ten rows of 250 sites (0.8 x 10 um) from the origin; the cells where given.
  void load_cells(const std::vector<cell>& cells, int rowcount = 10) {
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    std::ostringstream d;
    d << "VERSION 5.7 ;\nDIVIDERCHAR \"/\" ;\nBUSBITCHARS \"[]\" ;\nDESIGN rh ;\nUNITS DISTANCE MICRONS 100 ;\n"
      << "DIEAREA ( 0 0 ) ( 20000 " << rowcount * 1000 << " ) ;\n";
    for (int i = 0; i < rowcount; ++i)
      d << "ROW ROW_" << i << " core 0 " << i * 1000 << (i % 2 ? " N" : " FS") << " DO 250 BY 1 STEP 80 0 ;\n";
    d << "COMPONENTS " << cells.size() << " ;\n";
    for (const cell& c : cells)
      d << "- " << c.name << " " << c.macro << " + PLACED ( " << std::lround(c.x * 100) << " "
        << std::lround(c.y * 100) << " ) N ;\n";
    d << "END COMPONENTS\nPINS 0 ;\nEND PINS\nNETS 0 ;\nEND NETS\nEND DESIGN\n";
    const std::string file = scratch_.file("rh.def");
    write_file(file, d.str());
    const Result r = run("load_def " + file);
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 1500 ? r.out.size() - 1500 : 0);
  }
  hashref ref(const std::string& name) {
    hashref c;
    EXPECT_EQ(get_componenthash_indices(("rh/" + name).c_str(), c, 0), 1) << name;
    return c;
  }
  void place(const std::string& name, double x, double y) {
    ComponentRec& r = design[0].components[ref(name)];
    r.x = x;
    r.y = y;
  }
  std::vector<cell> row_of(int n, double y = 30) {
    std::vector<cell> cells;
    for (int i = 1; i <= n; ++i) cells.push_back(cell{"U" + std::to_string(i), 10.0 * i, y});
    return cells;
  }
  // How many times each component stands in the rows.
  std::map<std::string, int> row_entries() {
    std::map<std::string, int> n;
    for (const rows_record& r : rows[0])
      for (const rows_element_record& e : r.elements)
        if (e.kind == ROWELEMENT_COMPONENT) ++n[design[0].components.name(hashref{e.bucket, e.slot})];
    return n;
  }
  std::vector<int> saved_;
};

TEST_F(RHGroups, CommandTexts) {
  load_cells(row_of(6));
  struct text_case {
    std::string command;
    int status;
    std::vector<std::string> lines;
  };
  const std::vector<text_case> cases = {
      {"create_RH_group -name g1 -members {rh/U1 rh/U2 rh/U3}", TCL_OK,
       {"INFO: Group g1 created with members { rh/U1 rh/U2 rh/U3 }\n"}},
      {"create_RH_group -name g1 -members {rh/U4}", TCL_ERROR, {"ERROR: RADHARD group g1 already exists!\n"}},
      {"create_rh_group -name g2 -members {rh/U4 rh/U99}", TCL_ERROR,
       {"ERROR: Component rh/U99 does not exist!\n",
        "ERROR: Non-existing component defined as member of group g2. Group g2 is not created!\n"}},
      {"create_RH_group -name g2 -members {}", TCL_ERROR, {"ERROR: No RADHARD group members.\n"}},
      {"create_RH_group -name -g2 -members {rh/U4}", TCL_ERROR, {"wrong # args"}},
      {"create_RH_group -name g2 -members {rh/U4 rh/U5}", TCL_OK, {"INFO: Group g2 created"}},
      {"report_RH_groups -name g1", TCL_OK,
       {"Group: g1\n", "Spacing constraints:", "\tminimum: 0.000000\n", "\tmaximum: inf\n", "Members (3):",
        "\trh/U1\n\trh/U2\n\trh/U3\n"}},
      {"report_RH_groups -name g1 -all", TCL_ERROR, {"wrong # args"}},
      {"report_RH_groups -name -all", TCL_ERROR, {"wrong # args"}},
      {"report_RH_groups -name", TCL_ERROR, {"wrong # args"}},
      {"report_RH_groups -name g9", TCL_ERROR, {"ERROR: RADHARD Group g9 does not exists.\n"}},
      {"set_RH_group_spacing -name g1 -min 3", TCL_OK,
       {"WARNING: No max spacing constraint specified for RADHARD group g1.\n",
        "INFO: Updated spacing constraints (min: 3.000, max: inf) for group g1\n"}},
      {"set_RH_group_spacing -name g1 -max 10", TCL_OK,
       {"WARNING: No min spacing constraint specified for RADHARD group g1.\n",
        "INFO: Updated spacing constraints (min: 0.000, max: 10.000) for group g1\n"}},
      {"set_rh_group_spacing -name g1", TCL_OK,
       {"WARNING: No spacing constraints specified for RADHARD group g1.\n",
        "INFO: Updated spacing constraints (min: 0.000, max: inf) for group g1\n"}},
      // A bound that is not a number is refused, not read as "no rule".
      {"set_RH_group_spacing -name g1 -min abc", TCL_ERROR, {"ERROR: TCL Error reading min spacing value.\n"}},
      {"set_RH_group_spacing -name g1 -max -4", TCL_ERROR, {"ERROR: Spacing constraints must not be negative.\n"}},
      {"set_RH_group_spacing -name g9 -min 1 -max 2", TCL_ERROR, {"ERROR: No RADHARD group with name g9 exists!\n"}},
      {"get_RH_groups -flowstep 6", TCL_ERROR, {"ERROR: invalid flowstep value.\n"}},
      {"get_RH_groups -flowstep -1", TCL_ERROR, {"ERROR: invalid flowstep value.\n"}},
      {"get_RH_groups -flowstep x", TCL_ERROR, {"ERROR: TCL Error reading flowstep value.\n"}},
      {"report_RH_spacing_violators -min -max -min", TCL_ERROR, {"wrong # args"}},
      {"remove_RH_group -name g9", TCL_ERROR, {"ERROR: No RADHARD group with name g9 exists!\n"}},
      {"remove_RH_group -name g1 -all", TCL_ERROR, {"wrong # args"}},
  };
  for (const text_case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out << result();
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::string where = r.out + result();
      const size_t p = where.find(line, at);
      EXPECT_NE(p, std::string::npos) << c.command << ": " << line << "\n" << where;
      if (p != std::string::npos && line.find("wrong #") == std::string::npos) at = p + line.size();
    }
  }
  EXPECT_EQ(result_of("get_RH_groups"), "g1 g2");
  EXPECT_EQ(result_of("get_RH_groups -all -flowstep 2"), "g1 g2");
  EXPECT_EQ(isRHcell(ref("U5")), 1);  // a member of the last group only
  EXPECT_EQ(isRHcell(ref("U6")), 0);

  ASSERT_EQ(run("create_RH_group -name g3 -members {rh/U6}").status, TCL_OK);
  ASSERT_EQ(run("remove_RH_group -name g2").status, TCL_OK);
  ASSERT_EQ(RHgroups.size(), 2u);
  EXPECT_EQ(RHgroups[0].name, "g1");
  EXPECT_EQ(RHgroups[1].name, "g3");
  EXPECT_EQ(RHgroups[1].groupid, 3u);  // ids are not renumbered
  ASSERT_EQ(run("remove_RH_group -all").status, TCL_OK);
  const Result empty = run("get_RH_groups");
  EXPECT_EQ(empty.status, TCL_ERROR);
  EXPECT_TRUE(contains(empty.out, "ERROR: RHgroup-structure is empty.\n"));
  const Result fix = run("fix_RH_groups");
  EXPECT_EQ(fix.status, TCL_OK);
  EXPECT_TRUE(contains(fix.out, "WARNING: No RADHARD groups have been defined.\n"));
}

TEST_F(RHGroups, GapAndReachDistances) {
  struct distance_case {
    const char* what;
    double x1, y1, w1, h1, x2, y2, w2, h2, gap, reach;
  };
  const distance_case cases[] = {
      {"side by side with a gap of 3", 0, 0, 2, 10, 5, 0, 2, 10, 3, 5},
      {"same x, adjacent rows", 4, 0, 2, 10, 4, 10, 2, 10, 0, 10},
      {"overlapping by 2 across adjacent rows", 0, 0, 4, 10, 2, 10, 4, 10, 2, std::hypot(2.0, 10.0)},
      {"B left of A: left edges", 10, 0, 2, 10, 4, 0, 6, 10, 0, 6},
      {"diagonal", 0, 0, 2, 10, 5, 13, 2, 10, std::hypot(3.0, 3.0), std::hypot(5.0, 13.0)},
  };
  for (const distance_case& c : cases) {
    EXPECT_NEAR(rh_gap_distance(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.gap, 1e-12) << c.what;
    EXPECT_NEAR(rh_reach_distance(c.x1, c.y1, c.w1, c.h1, c.x2, c.y2, c.w2, c.h2), c.reach, 1e-12) << c.what;
  }
  // The order of the pair matters to the reach of members of different widths.
  EXPECT_NE(rh_reach_distance(0, 0, 2, 10, 5, 0, 4, 10), rh_reach_distance(5, 0, 4, 10, 0, 0, 2, 10));
}

TEST_F(RHGroups, ViolatorReport) {
  load_cells(row_of(10));
  ASSERT_EQ(run("create_RH_group -name near -members {rh/U1 rh/U2}").status, TCL_OK);
  ASSERT_EQ(run("set_RH_group_spacing -name near -min 5").status, TCL_OK);
  // INVX1 is 1.6 wide: gaps just inside and just outside the 1e-4 tolerance.
  struct tolerance_case {
    double gap;
    int violators;
  };
  for (const tolerance_case& c : {tolerance_case{4.99995, 0}, tolerance_case{4.9998, 1}, tolerance_case{5, 0}}) {
    place("U1", 10, 30);
    place("U2", 11.6 + c.gap, 30);
    const Result r = run("report_RH_spacing_violators");
    EXPECT_TRUE(contains(r.out, "INFO: Number of RADHARD Violators: " + std::to_string(c.violators) + "\n"))
        << c.gap << "\n" << r.out;
    EXPECT_EQ(check_RH_group_spacing_violations(RH_CHECK_BOTH, 0, 0), c.violators) << c.gap;
  }
  ASSERT_EQ(run("remove_RH_group -all").status, TCL_OK);

  // Reach beyond sqrt(2) x 10 in the default mode; the header shows that threshold.
  ASSERT_EQ(run("create_RH_group -name far -members {rh/U1 rh/U2 rh/U3}").status, TCL_OK);
  ASSERT_EQ(run("set_RH_group_spacing -name far -min 2 -max 10").status, TCL_OK);
  place("U1", 10, 30);
  place("U2", 22, 30);   // reach 12: within sqrt(200), beyond 10
  place("U3", 11, 30);   // overlaps U1 by 0.6: a gap of 0.6
  Result r = run("report_RH_spacing_violators");
  EXPECT_TRUE(contains(r.out, "Reporting RADHARD Spacing Violators\n"));
  EXPECT_TRUE(contains(r.out, "\tminimum: 2.000000\n\tmaximum: 14.142136\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "* rh/U1 with rh/U3 (spacing: 0.600)\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "* rh/U1 with rh/U2")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Number of RADHARD Violators: 1\n")) << r.out;
  r = run("report_RH_spacing_violators -max");
  EXPECT_TRUE(contains(r.out, "INFO: Number of RADHARD Violators: 0\n")) << r.out;
  RHmaxspacingconstraintmode = 0;
  r = run("report_RH_spacing_violators -max");
  EXPECT_TRUE(contains(r.out, "\tmaximum: 10.000000\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "* rh/U1 with rh/U2 (spacing: 12.000)\n")) << r.out;
  // U2 stands right of U3: left edges 11 apart.
  EXPECT_TRUE(contains(r.out, "* rh/U2 with rh/U3 (spacing: 11.000)\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Number of RADHARD Violators: 2\n")) << r.out;
  // A pair too close and too far is listed once, with its gap.
  ASSERT_EQ(run("set_RH_group_spacing -name far -min 20 -max 10").status, TCL_OK);
  r = run("report_RH_spacing_violators");
  EXPECT_TRUE(contains(r.out, "* rh/U1 with rh/U2 (spacing: 10.400)\n")) << r.out;
  EXPECT_FALSE(contains(r.out, "* rh/U1 with rh/U2 (spacing: 12.000)")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Number of RADHARD Violators: 3\n")) << r.out;

  r = run("report_RH_group_spacing -name far");
  EXPECT_TRUE(contains(r.out, "REPORT: RADHARD Group Spacing: far\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\tSpacing between rh/U1 and rh/U2: 10.400\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "\tSpacing between rh/U2 and rh/U1: 10.400\n")) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\t'), 6);
}

TEST_F(RHGroups, HaloAndWindowBoxes) {
  load_cells(row_of(10));
  const lefsites_record site = plsite;
  plsite.width = 1;
  plsite.height = 10;
  double x, y, w, h;
  // Minimum 3.2: four sites left and right, one row below and above.
  compute_RH_halo_coordinates_and_dimensions(x, y, w, h, false, 0, 3.2, 50, 30, 2, 10);
  EXPECT_DOUBLE_EQ(x, 46);
  EXPECT_DOUBLE_EQ(y, 20);
  EXPECT_DOUBLE_EQ(w, 10);
  EXPECT_DOUBLE_EQ(h, 30);
  // Maximum 10 rounded down: 10 each way; M / sqrt(2) in mode 0: 7 across, nothing up or down.
  compute_RH_halo_coordinates_and_dimensions(x, y, w, h, true, 0, 10, 50, 30, 2, 10);
  EXPECT_DOUBLE_EQ(x, 40);
  EXPECT_DOUBLE_EQ(h, 30);
  compute_RH_halo_coordinates_and_dimensions(x, y, w, h, true, 0, std::sqrt(50.0), 50, 30, 2, 10);
  EXPECT_DOUBLE_EQ(x, 43);
  EXPECT_DOUBLE_EQ(w, 16);
  EXPECT_DOUBLE_EQ(h, 10);
  // Clipped to the core on either side.
  compute_RH_halo_coordinates_and_dimensions(x, y, w, h, false, 0, 5, 2, 0, 2, 10);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
  compute_RH_halo_coordinates_and_dimensions(x, y, w, h, false, 0, 5, 197, 90, 2, 10);
  EXPECT_DOUBLE_EQ(x + w, 200);
  EXPECT_DOUBLE_EQ(y + h, 100);
  plsite = site;
}

TEST_F(RHGroups, HaloCutsAndRestores) {
  load_cells(row_of(10));
  init_hyperrows(0, rownum(0));
  create_hyperrows(0, 0, rownum(0), 0, 200);
  ASSERT_EQ(hyperrows[0][3].subrows.size(), 1u);
  rh_affected_rows save;
  save.add_range(3, 2);
  save.add_range(6, 1);
  save.add_range(5, 1);  // touches [3, 4] and [6, 6]: ranges only merge when they overlap
  EXPECT_EQ(save.minrows, (std::vector<uint64_t>{3, 5, 6}));
  save.add_range(4, 3);  // overlaps all three
  EXPECT_EQ(save.minrows, (std::vector<uint64_t>{3}));
  EXPECT_EQ(save.maxrows, (std::vector<uint64_t>{6}));
  save.store(0);
  EXPECT_EQ(save.rows.size(), 4u);
  // A halo in the middle splits the subrow; one over a whole subrow leaves it, closed.
  ASSERT_TRUE(update_RH_halo_row_subrows(2, 3, 0, 40, 20));
  ASSERT_EQ(hyperrows[0][3].subrows.size(), 2u);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[0].width, 40);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[1].x, 60);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[1].width, 140);
  ASSERT_TRUE(update_RH_halo_row_subrows(1, 3, 0, 0, 50));
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[0].width, 0);
  EXPECT_EQ(hyperrows[0][3].subrows.size(), 2u);
  // Outside the window everything closes, rows as well as the parts of a row.
  fill_subrows_beyond_maximum_spacing_constraint_boundary(0, 80, 30, 40, 20);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[1].x, 80);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[1].width, 40);
  EXPECT_DOUBLE_EQ(hyperrows[0][6].subrows[0].width, 0);
  save.restore(0);
  ASSERT_EQ(hyperrows[0][3].subrows.size(), 1u);
  EXPECT_DOUBLE_EQ(hyperrows[0][3].subrows[0].width, 200);
  EXPECT_DOUBLE_EQ(hyperrows[0][6].subrows[0].width, 200);
  // A row without subrows fails the member instead of ending the process.
  hyperrows[0][8].subrows.clear();
  EXPECT_FALSE(update_RH_halo_row_subrows(1, 8, 0, 10, 5));
  clear_hyperrows(0);
}

TEST_F(RHGroups, GroupOrders) {
  // Members' x decide the groups' keys: group i's members sit at 10 x (i + 1).
  load_cells(row_of(8));
  const char* names[] = {"a", "b", "c", "d"};
  for (int i = 0; i < 4; ++i)
    ASSERT_EQ(run(std::string("create_RH_group -name ") + names[i] + " -members {rh/U" + std::to_string(2 * i + 1) +
                  " rh/U" + std::to_string(2 * i + 2) + "}")
                  .status,
              TCL_OK);
  auto order = [&]() {
    std::string s;
    for (const RHgroups_record& g : RHgroups) s += g.name;
    return s;
  };
  // Spacings 2, 2.000008, 2.000016 form one run (neighbour to neighbour), ordered by mean x.
  RHgroups[0].minspacing = 2.000016;
  RHgroups[1].minspacing = 2;
  RHgroups[2].minspacing = 2.000008;
  RHgroups[3].minspacing = 1;
  RHgroupsorttype = 0;
  sort_RH_groups(0, 1);
  EXPECT_EQ(order(), "dabc");
  // 2 and 2.1 form two runs.
  for (RHgroups_record& g : RHgroups) g.minspacing = g.name == "a" ? 2.1 : 2;
  sort_RH_groups(0, 1);
  EXPECT_EQ(order(), "bcda");

  // Centre-outwards over means 0, 10, 20, 30: 2, 1, 3, 0.
  EXPECT_EQ(rh_centre_outwards({0, 10, 20, 30}), (std::vector<uint64_t>{2, 1, 3, 0}));
  EXPECT_EQ(rh_centre_outwards({5}), (std::vector<uint64_t>{0}));
  EXPECT_EQ(rh_centre_outwards({0, 10}), (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(rh_centre_outwards({0, 0.3}), (std::vector<uint64_t>{0, 1}));  // within half a site: left first

  // Decreasing with the maximum-x key: the largest maximum first, members ascending by x.
  RHgroupsorttype = 3;
  componentsorttype = 0;
  init_RHlegalisedflag(0);
  rh_member_vectors m;
  ASSERT_EQ(create_RH_sorted_vectors_group_based(0, 2, m), 8u);
  ASSERT_EQ(m.blocks.size(), 4u);
  EXPECT_EQ(RHgroups[m.blocks[0].group].name, "d");
  EXPECT_LT(m.v.positions[0], m.v.positions[1]);
  // A member of two groups: twice group by group, once member by member, fewest groups first.
  ASSERT_EQ(run("create_RH_group -name e -members {rh/U8 rh/U1}").status, TCL_OK);
  ASSERT_EQ(run("create_RH_group -name f -members {rh/U8}").status, TCL_OK);
  EXPECT_EQ(create_RH_sorted_vectors_group_based(0, 1, m), 11u);
  init_RHcomponentsmapping(0);
  RHcomponentsorttype = 1;
  ASSERT_EQ(create_RH_sorted_vectors_component_based(0, m), 8u);
  EXPECT_EQ(design[0].components.name(m.v.components.back()), "rh/U8");  // in three groups
  clear_RHlegalisedflag();
}

TEST_F(RHGroups, FixingScriptQuotesEveryName) {
  // Names with a brace and a backslash read back as one word each.
  std::vector<cell> cells = row_of(8, 60);
  for (const cell& c : {cell{"plain", 10, 30}, cell{"{e}f", 20, 30}, cell{"a\\b", 30, 30}, cell{"free", 40, 30}})
    cells.push_back(c);
  load_cells(cells);
  ASSERT_EQ(run("create_RH_group -name g -members {rh/plain rh/{e}f rh/a\\\\b}").status, TCL_OK) << result();
  const std::string file = scratch_.file("fix.tcl");
  ASSERT_EQ(run("save_Innovus_fixed_RH_cells -filename " + file).status, TCL_OK);
  const std::string text = read_file(file);
  EXPECT_TRUE(contains(text, "setInstancePlacementStatus -name {rh/plain} -status fixed\n")) << text;
  EXPECT_FALSE(contains(text, "free"));
  // Sourced with a stand-in of the outside tool's command, each name comes back whole.
  ASSERT_EQ(run("set got {}; proc setInstancePlacementStatus {- name - status} { lappend ::got $name }; source " + file)
                .status,
            TCL_OK)
      << result();
  const Result r = run("lsort $got");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(result_of("llength $got"), "3");
  EXPECT_EQ(result_of("lsort $got"), result_of("lsort [list rh/plain rh/{e}f {rh/a\\b}]"));
  EXPECT_EQ(run("save_Innovus_fixed_RH_cells -file " + file).status, TCL_ERROR);
  EXPECT_EQ(run("save_Innovus_fixed_RH_cells -filename /nonexistent/dir/fix.tcl").status, TCL_ERROR);
}

// Ten cells in two groups that share two members, legalised with either walk: every member once
// in the rows, no spacing violated, every cell legal.
TEST_F(RHGroups, BothWalksPlaceEachMemberOnce) {
  for (int walk : {0, 1}) {
    SCOPED_TRACE(walk);
    clear_RHgroups();
    std::vector<cell> cells;
    for (int i = 1; i <= 10; ++i) cells.push_back(cell{"U" + std::to_string(i), 50 + 0.3 * i, 40});
    cells.push_back(cell{"V1", 52, 40});
    cells.push_back(cell{"V2", 53, 41});
    load_cells(cells);
    RHcomponentsorttype = walk;
    ASSERT_EQ(run("create_RH_group -name g1 -members {rh/U1 rh/U2 rh/U3 rh/U4 rh/U5 rh/U6}").status, TCL_OK);
    ASSERT_EQ(run("create_RH_group -name g2 -members {rh/U5 rh/U6 rh/U7 rh/U8 rh/U9 rh/U10}").status, TCL_OK);
    ASSERT_EQ(run("set_RH_group_spacing -name g1 -min 6 -max 60").status, TCL_OK);
    ASSERT_EQ(run("set_RH_group_spacing -name g2 -min 4").status, TCL_OK);
    for (int order = 0; order <= 3; ++order) {
      const Result r = run("legalise_RH_components -order " + std::to_string(order) + " -blockagesmethod 0");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      EXPECT_TRUE(contains(r.out, "INFO: RADHARD Components (RADHARD) Number: 10\n")) << r.out;
      EXPECT_TRUE(contains(r.out, "INFO: Total Legal Components: 12\n")) << r.out;
      EXPECT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));
      EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal.")) << order;
      for (const auto& [name, n] : row_entries()) EXPECT_EQ(n, 1) << name;
      EXPECT_EQ(row_entries().size(), 12u);
      EXPECT_EQ(placementstate[0], PLACEMENT_FINALISED);
    }
  }
}

TEST_F(RHGroups, MaximumThatCannotHold) {
  // Three members on one row 10 apart with a minimum of 8: a maximum of 5 cannot hold.
  std::vector<cell> cells = row_of(3, 40);
  load_cells(cells);
  ASSERT_EQ(run("create_RH_group -name g -members {rh/U1 rh/U2 rh/U3}").status, TCL_OK);
  ASSERT_EQ(run("set_RH_group_spacing -name g -min 8 -max 5").status, TCL_OK);
  RHmaxspacingconstraintmode = 0;
  Result r = run("legalise_RH_components -order 1 -blockagesmethod 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Readjusted Max spacing constraint for RH group g to try to find a legal "
                              "position (Old value: 5.000, New value: 15.000)\n"))
      << r.out;
  EXPECT_GT(RHgroups[0].maxspacing, 5);
  r = run("report_RH_groups -name g");
  EXPECT_FALSE(contains(r.out, "\tmaximum: 5.000000")) << r.out;
  EXPECT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));

  ASSERT_EQ(run("set_RH_group_spacing -name g -min 8 -max 5").status, TCL_OK);
  RHmaxspacingconstraintreconfigurable = 0;
  r = run("legalise_RH_components -order 1 -blockagesmethod 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_FALSE(contains(r.out, "Readjusted")) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Component rh/U2 of group g could not be legalised. Current spacing "
                              "constraints: min = 8.000, max = 5.000\n"))
      << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: RADHARD Increasing Selection Order Legalisation Failed!\n"));
  EXPECT_DOUBLE_EQ(RHgroups[0].maxspacing, 5);
}

TEST_F(RHGroups, MinimumTooLargeLeavesEverythingAsItWas) {
  load_cells(row_of(10));
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  place("U4", 123.4, 56.7);  // off the rows: must come back here, not legalised
  const auto before_rows = rows[0];
  const int state = placementstate[0];
  ASSERT_EQ(run("create_RH_group -name g -members {rh/U1 rh/U2}").status, TCL_OK);
  ASSERT_EQ(run("set_RH_group_spacing -name g -min 500").status, TCL_OK);
  const Result r = run("legalise_RH_components -order 0 -blockagesmethod 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  for (const char* line :
       {"ERROR: Could not find for RADHARD component 1 a legal position satisfying min spacing constraint. Please set "
        "a lower one in order to find a legal position.\n",
        "ERROR: RADHARD Components (RADHARD) Legalisation Failed.\n",
        "OPT-INFO: Multi-Row Height Cells (MRHC) Legalisation Skipped.\n",
        "OPT-INFO: Single-Row Height Components (SRHC) Legalisation Skipped.\n",
        "INFO: Total Legal Components: 0\n"})
    EXPECT_TRUE(contains(r.out, line)) << line << "\n" << r.out;
  EXPECT_DOUBLE_EQ(design[0].components[ref("U4")].x, 123.4);
  EXPECT_DOUBLE_EQ(design[0].components[ref("U4")].y, 56.7);
  EXPECT_EQ(placementstate[0], state);
  ASSERT_EQ(rows[0].size(), before_rows.size());
  for (size_t i = 0; i < rows[0].size(); ++i) EXPECT_EQ(rows[0][i].elements.size(), before_rows[i].elements.size());
}

// Detailed placement in RADHARD mode on the adder as graywolf placed it, with eight groups of
// three cells: members never closer than their minimum, the placement legal, the nets no longer.
TEST_F(RHGroups, DetailedPlacementKeepsTheMinimum) {
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  std::vector<std::string> names;
  design[0].components.for_each([&](hashref, auto& s) { names.push_back(s.name); });
  std::sort(names.begin(), names.end());
  for (int g = 0; g < 8; ++g) {
    std::string members;
    for (int k = 0; k < 3; ++k) members += " {" + names[size_t(37 * g + 11 * k) % names.size()] + "}";
    const std::string name = "g" + std::to_string(g);
    ASSERT_EQ(run("create_RH_group -name " + name + " -members {" + members + "}").status, TCL_OK) << result();
    ASSERT_EQ(run("set_RH_group_spacing -name " + name + " -min 15 -max 150").status, TCL_OK);
  }
  ASSERT_EQ(run("legalise_RH_components -order 0 -blockagesmethod 0").status, TCL_OK);
  ASSERT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));
  ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0").status, TCL_OK);
  ASSERT_EQ(run("set_detail_place_dpmaxiterations 3").status, TCL_OK);
  auto hpwl = [&]() {
    const std::string out = run("report_HPWL").out;
    const std::string lead = "INFO: Current Placement THPWL = ";
    const size_t at = out.rfind(lead);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + lead.size()));
  };
  const double before = hpwl();
  ASSERT_GT(before, 0);
  const Result r = run("detail_place -optmode 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(contains(r.out, "INFO: Perfoming Detailed Placement in RADHARD mode.\n"));
  EXPECT_TRUE(contains(r.out, "OPT-INFO: DP Iteration 1: RH cost improvement : "));
  EXPECT_TRUE(contains(run("report_RH_spacing_violators -min").out, "INFO: Number of RADHARD Violators: 0\n"));
  EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal."));
  EXPECT_LE(hpwl(), before + 1e-6);
  EXPECT_EQ(placementstate[0], PLACEMENT_FINALISED);
  // Groups changed after the mapping was made: the next run builds it again.
  ASSERT_EQ(run("remove_RH_group -name g0").status, TCL_OK);
  EXPECT_FALSE(rh_mapping_current(0));
  ASSERT_EQ(run("detail_place -optmode 2").status, TCL_OK);
  EXPECT_TRUE(rh_mapping_current(0));
  EXPECT_TRUE(contains(run("report_RH_spacing_violators -min").out, "INFO: Number of RADHARD Violators: 0\n"));
}

// Member by member, a member of two groups keeps a halo for each: detailed placement in RADHARD
// mode then keeps both groups' minimums, also where the second group asks for more.
TEST_F(RHGroups, DetailedPlacementKeepsEachGroupsMinimum) {
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  std::vector<std::string> names;
  design[0].components.for_each([&](hashref, auto& s) { names.push_back(s.name); });
  std::sort(names.begin(), names.end());
  // Group g shares its first member with group g + 1; odd groups ask for more room.
  for (int g = 0; g < 8; ++g) {
    std::string members;
    for (int k = 0; k < 3; ++k) members += " {" + names[size_t(37 * g + 11 * k) % names.size()] + "}";
    if (g > 0) members += " {" + names[size_t(37 * (g - 1)) % names.size()] + "}";
    const std::string name = "g" + std::to_string(g);
    ASSERT_EQ(run("create_RH_group -name " + name + " -members {" + members + "}").status, TCL_OK) << result();
    ASSERT_EQ(run("set_RH_group_spacing -name " + name + " -min " + (g % 2 ? "30" : "10") + " -max 150").status,
              TCL_OK);
  }
  ASSERT_EQ(run("set_legalisation_RHcomponentsorttype 1").status, TCL_OK);
  ASSERT_EQ(run("legalise_RH_components -order 0 -blockagesmethod 0").status, TCL_OK);
  ASSERT_TRUE(contains(run("report_RH_spacing_violators -min").out, "INFO: Number of RADHARD Violators: 0\n"));
  ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 4 -vertical 4 -target 1.0").status, TCL_OK);
  ASSERT_EQ(run("set_detail_place_dpmaxiterations 3").status, TCL_OK);
  const Result r = run("detail_place -optmode 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  const std::string v = run("report_RH_spacing_violators -min").out;
  EXPECT_TRUE(contains(v, "INFO: Number of RADHARD Violators: 0\n")) << v;
  EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal."));
}

TEST_F(RHGroups, RefusedRuns) {
  load_cells(row_of(10));
  struct refusal {
    std::string command;
    std::string line;
  };
  const refusal cases[] = {
      {"legalise_RH_components -order 4 -blockagesmethod 0", "ERROR: Specified Order must be between 0 and 3!\n"},
      {"legalise_RH_components -order 0 -blockagesmethod 2", "ERROR: Blockages Method must be 0 or 1.\n"},
      {"legalise_RH_components -order x -blockagesmethod 0", "ERROR: TCL Error reading order parameter\n"},
      {"legalise_RH_components -order 0", "wrong # args"},
  };
  for (const refusal& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out + result(), c.line)) << c.command << "\n" << r.out;
  }
  // No groups: the run is the flat legaliser's, with RADHARD totals of 0.
  const Result r = run("legalise_RH_components -order 1 -blockagesmethod 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: RADHARD Components (RADHARD) Number: 0\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Total Cost of RADHARD Cells (RH): 0.000\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Total Legal Components: 10\n"));
}

TEST_F(RHGroups, OrderAndMaximumSetters) {
  struct setter_case {
    std::string command;
    int status;
    std::vector<std::string> lines;  // in this order
    int group, component, mode, reconfigurable;  // the values afterwards
  };
  const char* const group_reset =
      "WARNING: RADHARD Group Sort Type, RHgroupsorttype is NOT 0! It will be reset to its default value of 0!\n";
  const char* const component_reset =
      "WARNING: RADHARD Component Sort Type, RHcomponentsorttype is NOT 0! It will be reset to its default value of "
      "0!\n";
  RHgroupsorttype = 0;
  RHcomponentsorttype = 0;
  RHmaxspacingconstraintmode = 1;
  RHmaxspacingconstraintreconfigurable = 1;
  const std::vector<setter_case> cases = {
      {"set_legalisation_RHgroupsorttype 2", TCL_OK, {"INFO: Setting the RADHARD Group Sort Type to 2.\n"}, 2, 0, 1, 1},
      {"set_legalisation_RHgroupsorttype x", TCL_ERROR, {"ERROR: TCL Error reading RHgroupsorttypevalue.\n"}, 2, 0, 1, 1},
      {"set_legalisation_RHgroupsorttype 1.5", TCL_ERROR, {"ERROR: TCL Error reading RHgroupsorttypevalue.\n"}, 2, 0,
       1, 1},
      {"set_legalisation_RHgroupsorttype -s", TCL_ERROR,
       {"ERROR: Unknown switch -s for set_legalisation_RHgroupsorttype.\n"}, 2, 0, 1, 1},
      {"set_legalisation_RHgroupsorttype", TCL_ERROR, {"wrong # args"}, 2, 0, 1, 1},
      {"set_legalisation_RHgroupsorttype 1 2", TCL_ERROR, {"wrong # args"}, 2, 0, 1, 1},
      // Choosing the component order puts the group order back to 0, and the other way round.
      {"set_legalisation_RHcomponentsorttype 1", TCL_OK,
       {group_reset, "INFO: Setting the RADHARD Component Sort Type to 1.\n"}, 0, 1, 1, 1},
      {"set_legalisation_RHcomponentsorttype 1", TCL_OK, {"INFO: Setting the RADHARD Component Sort Type to 1.\n"}, 0,
       1, 1, 1},
      {"set_legalisation_RHcomponentsorttype y", TCL_ERROR, {"ERROR: TCL Error reading RHcomponentsorttypevalue.\n"},
       0, 1, 1, 1},
      {"set_legalisation_RHgroupsorttype 0", TCL_OK,
       {component_reset, "INFO: Setting the RADHARD Group Sort Type to 0.\n"}, 0, 0, 1, 1},
      // Neither order type is bounded: the legaliser gives every value a meaning.
      {"set_legalisation_RHgroupsorttype 7", TCL_OK, {"INFO: Setting the RADHARD Group Sort Type to 7.\n"}, 7, 0, 1,
       1},
      {"set_RH_max_spacing_constraint_mode 0", TCL_OK, {"INFO: Setting RADHARD max spacing constraint mode to 0.\n"},
       7, 0, 0, 1},
      {"set_RH_max_spacing_constraint_mode -1", TCL_ERROR,
       {"ERROR: RADHARD max spacing constraint mode must be either 0 or 1.\n"}, 7, 0, 0, 1},
      {"set_RH_max_spacing_constraint_mode 2", TCL_ERROR,
       {"ERROR: RADHARD max spacing constraint mode must be either 0 or 1.\n"}, 7, 0, 0, 1},
      {"set_RH_max_spacing_constraint_mode one", TCL_ERROR,
       {"ERROR: TCL Error reading RADHARD max spacing constraint mode.\n"}, 7, 0, 0, 1},
      {"set_RH_max_spacing_constraint_mode -mode 1", TCL_ERROR,
       {"ERROR: Unknown switch -mode for set_RH_max_spacing_constraint_mode.\n"}, 7, 0, 0, 1},
      {"set_RH_max_spacing_constraint_mode 1", TCL_OK, {"INFO: Setting RADHARD max spacing constraint mode to 1.\n"},
       7, 0, 1, 1},
      {"set_RH_max_spacing_constraint_reconfigurable 0", TCL_OK,
       {"INFO: RADHARD max spacing constraint is NOT reconfigurable\n"}, 7, 0, 1, 0},
      {"set_RH_max_spacing_constraint_reconfigurable 2", TCL_ERROR,
       {"ERROR: RADHARD max spacing constraint reconfigurable mode must be either 0 or 1.\n"}, 7, 0, 1, 0},
      {"set_RH_max_spacing_constraint_reconfigurable on", TCL_ERROR,
       {"ERROR: TCL Error reading RADHARD max spacing constraint reconfigurable mode.\n"}, 7, 0, 1, 0},
      {"set_RH_max_spacing_constraint_reconfigurable", TCL_ERROR, {"wrong # args"}, 7, 0, 1, 0},
      {"set_RH_max_spacing_constraint_reconfigurable 1", TCL_OK,
       {"INFO: RADHARD max spacing constraint is reconfigurable\n"}, 7, 0, 1, 1},
  };
  for (const setter_case& c : cases) {
    const Result r = run(c.command);
    const std::string where = r.out + result();
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << where;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t p = where.find(line, at);
      EXPECT_NE(p, std::string::npos) << c.command << ": " << line << "\n" << where;
      if (p != std::string::npos) at = p + line.size();
    }
    if (c.status == TCL_OK) {
      EXPECT_EQ(std::count(where.begin(), where.end(), '\n'), long(c.lines.size())) << where;
    }
    EXPECT_EQ(RHgroupsorttype, c.group) << c.command;
    EXPECT_EQ(RHcomponentsorttype, c.component) << c.command;
    EXPECT_EQ(RHmaxspacingconstraintmode, c.mode) << c.command;
    EXPECT_EQ(RHmaxspacingconstraintreconfigurable, c.reconfigurable) << c.command;
  }
  // The report names the orders now chosen.
  ASSERT_EQ(run("set_legalisation_RHgroupsorttype 3").status, TCL_OK);
  std::string out = run("report_legalisation_parameters").out;
  EXPECT_TRUE(contains(out, "INFO: RADHARD Groups Sort Type is order dependent (increasing, decreasing, "
                            "centre-outwards) x-coordinate.\n"))
      << out;
  EXPECT_TRUE(contains(out, "INFO: Sort RADHARD Components based on RHgroupsorttype.\n")) << out;
  ASSERT_EQ(run("set_legalisation_RHcomponentsorttype 1").status, TCL_OK);
  out = run("report_legalisation_parameters").out;
  EXPECT_TRUE(contains(out, "INFO: RADHARD Groups Sort Type is minimum group spacing and mean x-coordinate.\n")) << out;
  EXPECT_TRUE(contains(out, "INFO: Sort RADHARD Components based on the number of RADHARD groups they are members "
                            "of.\n"))
      << out;
}

// Each setting, chosen by its command, decides where the members of a small fixture end up
// (increasing order, INVX1 cells 1.6 wide on sites of 0.8). Two members that overlap on one row
// show which was placed first: it keeps its place, the other is pushed aside.
TEST_F(RHGroups, SettingsChangeTheLegalResult) {
  struct group {
    std::string name;
    std::string members;
    double minspacing;
    double maxspacing;  // 0: no maximum rule
  };
  struct result_case {
    std::string what;
    std::vector<cell> cells;
    std::vector<group> groups;
    std::vector<std::string> settings;
    std::map<std::string, double> x;  // the members' x afterwards
  };
  const std::vector<cell> contest = {{"A", 20, 30}, {"B", 100, 30}, {"C", 20.8, 30}, {"D", 50, 30}};
  // g1 = {A, B}: mean x 60, minimum x 20; g2 = {C, D}: mean x 35.4, minimum x 20.8.
  const std::vector<group> even = {{"g1", "rh/A rh/B", 2, 0}, {"g2", "rh/C rh/D", 2, 0}};
  const std::vector<group> g1closer = {{"g1", "rh/A rh/B", 1, 0}, {"g2", "rh/C rh/D", 2, 0}};
  const std::map<std::string, double> g1first = {{"A", 20}, {"C", 21.6}}, g2first = {{"A", 19.2}, {"C", 20.8}};
  // A belongs to two groups, B to one; with g's minimum of 2 the halo reaches 2.4 beyond either.
  const std::vector<cell> shared = {{"A", 20, 30}, {"B", 20.8, 30}, {"D", 100, 30}};
  const std::vector<group> twogroups = {{"g", "rh/A rh/B", 2, 0}, {"h", "rh/A rh/D", 0, 0}};
  // U2 must stay within the maximum of U1, placed first at 9.6.
  const std::vector<cell> apart = {{"U1", 9.6, 30}, {"U2", 40, 30}};
  const std::vector<group> bounded = {{"g", "rh/U1 rh/U2", 0, 10}};
  const std::vector<result_case> cases = {
      // Equal minimum spacings: types 0 and 2 go by mean x, 1 and 3 by minimum x in this order.
      {"group type 0, equal minimum", contest, even, {"set_legalisation_RHgroupsorttype 0"}, g2first},
      {"group type 1, equal minimum", contest, even, {"set_legalisation_RHgroupsorttype 1"}, g1first},
      {"group type 2, equal minimum", contest, even, {"set_legalisation_RHgroupsorttype 2"}, g2first},
      {"group type 3, equal minimum", contest, even, {"set_legalisation_RHgroupsorttype 3"}, g1first},
      // The smaller minimum first under types 0 and 1 only.
      {"group type 0, g1 closer", contest, g1closer, {"set_legalisation_RHgroupsorttype 0"}, g1first},
      {"group type 2, g1 closer", contest, g1closer, {"set_legalisation_RHgroupsorttype 2"}, g2first},
      // Group by group: h (minimum 0) first places A; B goes past A's halo on the right.
      {"group-based walk", shared, twogroups, {"set_legalisation_RHcomponentsorttype 0"}, {{"A", 20}, {"B", 24}}},
      // Member by member, fewest groups first: B keeps its place and A goes past B's halo on the left.
      {"component-based walk", shared, twogroups, {"set_legalisation_RHcomponentsorttype 1"},
       {{"A", 16.8}, {"B", 20.8}}},
      // A square window reaches 9.6 beyond U1 (1.6 wide), a round one 6.4 (10 / sqrt 2 in whole sites).
      {"square window", apart, bounded,
       {"set_legalisation_RHcomponentsorttype 0", "set_RH_max_spacing_constraint_mode 1"}, {{"U1", 9.6}, {"U2", 19.2}}},
      {"round window", apart, bounded,
       {"set_legalisation_RHcomponentsorttype 0", "set_RH_max_spacing_constraint_mode 0"}, {{"U1", 9.6}, {"U2", 16}}},
  };
  for (const result_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_RHgroups();
    load_cells(c.cells);
    for (const group& g : c.groups) {
      ASSERT_EQ(run("create_RH_group -name " + g.name + " -members {" + g.members + "}").status, TCL_OK);
      std::string spacing = "set_RH_group_spacing -name " + g.name + " -min " + std::to_string(g.minspacing);
      if (g.maxspacing > 0) spacing += " -max " + std::to_string(g.maxspacing);
      ASSERT_EQ(run(spacing).status, TCL_OK);
    }
    for (const std::string& s : c.settings) ASSERT_EQ(run(s).status, TCL_OK) << s;
    const Result r = run("legalise_RH_components -order 1 -blockagesmethod 0");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    for (const auto& [name, x] : c.x) {
      EXPECT_NEAR(design[0].components[ref(name)].x, x, 1e-9) << name;
      EXPECT_DOUBLE_EQ(design[0].components[ref(name)].y, 30) << name;
    }
    EXPECT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));
    EXPECT_TRUE(contains(run("check_placement_is_legal").out, "INFO: Current Placement is legal."));
  }

  // A maximum that cannot hold with a minimum of 8 and three members 10 apart: it grows row by
  // row while reconfigurable, and fails the run at once when not (group by group: the member
  // by member walk never widens a maximum).
  clear_RHgroups();
  load_cells(row_of(3, 40));
  ASSERT_EQ(run("set_legalisation_RHcomponentsorttype 0").status, TCL_OK);
  ASSERT_EQ(run("set_RH_max_spacing_constraint_mode 0").status, TCL_OK);
  ASSERT_EQ(run("create_RH_group -name g -members {rh/U1 rh/U2 rh/U3}").status, TCL_OK);
  ASSERT_EQ(run("set_RH_group_spacing -name g -min 8 -max 5").status, TCL_OK);
  ASSERT_EQ(run("set_RH_max_spacing_constraint_reconfigurable 0").status, TCL_OK);
  Result r = run("legalise_RH_components -order 1 -blockagesmethod 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_FALSE(contains(r.out, "Readjusted")) << r.out;
  EXPECT_DOUBLE_EQ(RHgroups[0].maxspacing, 5);
  EXPECT_DOUBLE_EQ(design[0].components[ref("U2")].x, 20);  // nothing moved
  ASSERT_EQ(run("set_RH_max_spacing_constraint_reconfigurable 1").status, TCL_OK);
  r = run("legalise_RH_components -order 1 -blockagesmethod 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "(Old value: 5.000, New value: 15.000)\n")) << r.out;
  EXPECT_GT(RHgroups[0].maxspacing, 5);
  EXPECT_TRUE(contains(run("report_RH_spacing_violators").out, "INFO: Number of RADHARD Violators: 0\n"));
  ASSERT_EQ(run("set_RH_group_spacing -name g -min 8 -max 5").status, TCL_OK);
  ASSERT_EQ(run("set_legalisation_RHcomponentsorttype 1").status, TCL_OK);
  r = run("legalise_RH_components -order 1 -blockagesmethod 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_FALSE(contains(r.out, "Readjusted")) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Component rh/U3 could not be legalised! Please readjust the spacing constraints "
                              "and perform legalisation again.\n"))
      << r.out;
  EXPECT_DOUBLE_EQ(RHgroups[0].maxspacing, 5);
}

}  // namespace
