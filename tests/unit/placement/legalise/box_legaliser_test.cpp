// Box legalisation of cell-group clusters and multi-level clusters: a register bank of two
// level-0 groups legalised as boxes (origins inside the core, member cells untouched), the halo
// and allowed-overlap geometry of a box and its exact write-back, each physical container
// taking only its own clusters (alone and end to end on a floorplan of two containers), members
// following their multi-level cluster by its own move, a cluster's member clusters legalised
// inside its box, tiers handed down the cluster tree, the wirelength-weighted and timing-driven
// costs of a box (its cells move with it while it is tried), and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../../output_figures.h"
#include "../clusters/cluster_fixtures.h"
#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_timing.h"
#include "placement/netmetrics/wirelength.h"
#include "timing/graph/slack_queries.h"
#include "placement/tiers/tier_box_legaliser.h"

namespace {

// Eight flip-flops (9.6 x 10 um each, sites of 0.8 um, rows of 10 um): four "lo", four "hi".
const char* const kBank = R"(
module bank(clk, d, q);
  input clk;
  input [7:0] d;
  output [7:0] q;
  DFFPOSX1 lo0(.CLK(clk), .D(d[0]), .Q(q[0]));
  DFFPOSX1 lo1(.CLK(clk), .D(d[1]), .Q(q[1]));
  DFFPOSX1 lo2(.CLK(clk), .D(d[2]), .Q(q[2]));
  DFFPOSX1 lo3(.CLK(clk), .D(d[3]), .Q(q[3]));
  DFFPOSX1 hi0(.CLK(clk), .D(d[4]), .Q(q[4]));
  DFFPOSX1 hi1(.CLK(clk), .D(d[5]), .Q(q[5]));
  DFFPOSX1 hi2(.CLK(clk), .D(d[6]), .Q(q[6]));
  DFFPOSX1 hi3(.CLK(clk), .D(d[7]), .Q(q[7]));
endmodule
)";

// The same bank as two modules of four.
const char* const kHierarchicalBank = R"(
module half_lo(clk, d0, d1, d2, d3, q0, q1, q2, q3);
  input clk, d0, d1, d2, d3;
  output q0, q1, q2, q3;
  DFFPOSX1 r0(.CLK(clk), .D(d0), .Q(q0));
  DFFPOSX1 r1(.CLK(clk), .D(d1), .Q(q1));
endmodule
module half_hi(clk, d0, d1, d2, d3, q0, q1, q2, q3);
  input clk, d0, d1, d2, d3;
  output q0, q1, q2, q3;
  DFFPOSX1 r0(.CLK(clk), .D(d0), .Q(q0));
  DFFPOSX1 r1(.CLK(clk), .D(d1), .Q(q1));
endmodule
module bank(clk, d, q);
  input clk;
  input [7:0] d;
  output [7:0] q;
  half_lo lo(.clk(clk), .d0(d[0]), .d1(d[1]), .d2(d[2]), .d3(d[3]), .q0(q[0]), .q1(q[1]), .q2(q[2]), .q3(q[3]));
  half_hi hi(.clk(clk), .d0(d[4]), .d1(d[5]), .d2(d[6]), .d3(d[7]), .q0(q[4]), .q1(q[5]), .q2(q[6]), .q3(q[7]));
endmodule
)";

// A flip-flop driving a chain of three: the first one's output net reaches the second.
const char* const kChain = R"(
module chain(clk, d, q);
  input clk, d;
  output q;
  wire a, b, c;
  DFFPOSX1 m0(.CLK(clk), .D(d), .Q(a));
  DFFPOSX1 s0(.CLK(clk), .D(a), .Q(b));
  DFFPOSX1 s1(.CLK(clk), .D(b), .Q(c));
  DFFPOSX1 s2(.CLK(clk), .D(c), .Q(q));
endmodule
)";

class BoxLegalise : public FloorplanSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    plmodulecellgroupspreplacementBBs[0] = 0;
    plsite = saved_site;
    clustershalos = 1;
    clustershalostype = 0;
    hhalo = vhalo = 0;
    mlclustersallowableoverlap = 0;
    hmlclusteroverlap = vmlclusteroverlap = 0.05;
    mlclustertier.clear();
    plcellgrouptier.clear();
    displacementweight = boundweight = 1.0;
    lgtimingdrivenmodeflag = 0;
    legalisation_retime = nullptr;
    FloorplanSession::TearDown();
    reset_tiers();
    currentflowstep = 0;
  }
  // The bank flattened on a 100 x 60 um core (flat floorplan), in a global clustered state.
  void start(const std::string& mode = "", const char* text = kBank) {
    for (int& state : placementstate) state = PLACEMENT_NODATA;
    if (!mode.empty()) {
      ASSERT_EQ(run("set_vertical_integration_mode " + mode).status, TCL_OK);
      ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
    }
    use_osu();
    ASSERT_EQ(load_text(text).status, TCL_OK);
    const Result fp = run("initialise_floorplan -corewidth 100 -coreheight 60 -exactcore");
    ASSERT_EQ(fp.status, TCL_OK) << fp.out;
    check_placement_site(0);
    ASSERT_EQ(create_placement_rows(0), 0);
    ASSERT_EQ(rownum(0), 6u);
    saved_site = plsite;
    placementstate[0] = 10;
    if (text == kBank) {
      ASSERT_EQ(cells_of("lo").size(), 4u);
    }
  }
  std::vector<hashref> cells_of(const char* prefix) {
    std::vector<hashref> out;
    for (int i = 0; i < 4; ++i) {
      hashref c;
      if (design[0].components.find(std::string("bank/") + prefix + std::to_string(i), c)) out.push_back(c);
    }
    return out;
  }
  // Two level-0 groups of four flip-flops in one row of four columns, the first with a
  // pre-placement box of its own size, both standing over each other and off the core's right.
  void make_bank_groups() {
    const hashref top = design[0].topmodule;
    add_cellgroup(0, top, "bank_lo", cells_of("lo"), 0, 1, 4, 9.6, 1, 80.0, 2);
    add_cellgroup(0, top, "bank_hi", cells_of("hi"), 0, 1, 4, 9.6, 1, 78.4, 2);
    plmodule(0, top).cellgrouppreplacementBBs.push_back(cellgroup_preplacementbb_record{0, 0, 38.4, 10});
    plmodulecellgroupspreplacementBBs[0] = 1;
  }
  // The chain at the core's left edge, its driver m0 alone in a cluster that overlaps an empty
  // blocking cluster beside it, both spanning every row, every cell placed so that the
  // wirelength counts it. With `parent`, both are the members of a cluster over the core.
  void start_chain_beside_blocker(const char* mode, hashref cell[4], uint64_t& moved, uint64_t* parent = nullptr) {
    start(mode, kChain);
    if (*mode) placementstate[0] = 9;
    const double cx = corexoffset[0], cy = coreyoffset[0];
    const hashref top = design[0].topmodule;
    const char* names[4] = {"chain/m0", "chain/s0", "chain/s1", "chain/s2"};
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(design[0].components.find(names[i], cell[i])) << names[i];
    for (int i = 1; i < 4; ++i) {
      design[0].components[cell[i]].x = cx;
      design[0].components[cell[i]].y = cy + 10 * i;
    }
    design[0].components[cell[0]].x = cx + 44;
    design[0].components[cell[0]].y = cy;
    place_every_cell();
    mlcluster_layout blocker;
    blocker.groups = {{top, add_cellgroup(0, top, "empty", {}, 0)}};
    blocker.x = cx + 40;
    blocker.y = cy;
    blocker.width = 20;
    blocker.height = 60;
    mlcluster_layout driver = blocker;
    driver.groups.clear();
    driver.components = {cell[0]};
    driver.x = cx + 44;
    const uint64_t b = add_mlcluster(0, blocker);
    moved = add_mlcluster(0, driver);
    if (parent) {
      mlcluster_layout all;
      all.level = 2;
      all.mlmembers = {b, moved};
      all.x = cx;
      all.y = cy;
      all.width = coreareax[0];
      all.height = coreareay[0];
      *parent = add_mlcluster(0, all);
    }
    finish_mlclusters(0);
  }
  static void place_every_cell() {
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    design[0].components.for_each([](hashref c, auto&) { (*cccomponenthash[0])[c].state = CC_PLACED; });
  }
  // s27, globally placed and constrained with negative slack, its cells paired in table order
  // into one-row clusters, each at its first cell with the second abutting it; with `parent`,
  // the pairs are the members of a cluster over the core.
  void start_s27_pairs(std::vector<hashref>& cells, uint64_t* parent = nullptr) {
    const std::string tau = kDesignData + "tau2015/";
    ASSERT_EQ(run("load_verilog " + tau + "s27.v; initialise_floorplan -utilisation 40 -aspectratio 1; io_place; "
                  "global_place -solver 2 -gradient 3")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("load_lib {{" + tau + "c17_Late.lib}}").status, TCL_OK);
    ASSERT_EQ(run("create_clock clk_net -period 50 -name clk; set_input_delay 20 -clock clk [get_ports {G0 G1 G2 "
                  "G3}]; set_output_delay 20 -clock clk -max [get_ports G17]")
                  .status,
              TCL_OK);
    cells.clear();
    design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
    ASSERT_GE(cells.size(), 6u);
    const double sh = plsite.height;
    std::vector<uint64_t> pairs;
    for (size_t i = 0; i + 1 < cells.size(); i += 2) {
      ComponentRec &a = design[0].components[cells[i]], &b = design[0].components[cells[i + 1]];
      mlcluster_layout s;
      s.components = {cells[i], cells[i + 1]};
      s.x = std::max(corexoffset[0], std::min(a.x, corexoffset[0] + coreareax[0] - 4));
      s.y = coreyoffset[0] + sh * std::floor((a.y - coreyoffset[0]) / sh);
      a.x = s.x;
      a.y = s.y;
      b.x = s.x + placed_width(cells[i], 0);
      b.y = s.y;
      s.width = placed_width(cells[i], 0) + placed_width(cells[i + 1], 0);
      s.height = sh;
      pairs.push_back(add_mlcluster(0, s));
    }
    if (parent) {
      mlcluster_layout all;
      all.level = 2;
      all.mlmembers = pairs;
      all.x = corexoffset[0];
      all.y = coreyoffset[0];
      all.width = coreareax[0];
      all.height = coreareay[0];
      *parent = add_mlcluster(0, all);
    }
    finish_mlclusters(0);
  }
  decltype(plsite) saved_site{};
};

TEST_F(BoxLegalise, RegisterBankGroupsBecomeLegalBoxesInsideTheCore) {
  start();
  make_bank_groups();
  std::vector<std::pair<double, double>> before;
  design[0].components.for_each([&](hashref, auto& s) { before.emplace_back(s.rec.x, s.rec.y); });
  const Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clusters Number: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Total Legal Clusters: 2\n"), std::string::npos) << r.out;
  const plmodule_record& top = plmodule(0, design[0].topmodule);
  const double W = 38.4, topx = top.x;
  double xs[2];
  int ys[2];
  for (int g = 0; g < 2; ++g) {
    const cellgroup_record& group = top.cellgroups[size_t(g)];
    xs[g] = topx + group.originx;
    ys[g] = group.originy;
    EXPECT_GE(xs[g], corexoffset[0] - 1e-9) << group.name;
    EXPECT_LE(xs[g] + W, corexoffset[0] + coreareax[0] + 1e-9) << group.name;
    EXPECT_GE(ys[g], 0) << group.name;
    EXPECT_LT(ys[g], int(rownum(0))) << group.name;
    const double site = (xs[g] - corexoffset[0]) / plsite.width;
    EXPECT_NEAR(site, std::round(site), 1e-6) << group.name;
  }
  // The two boxes of one row height share no stretch of a row.
  EXPECT_TRUE(ys[0] != ys[1] || xs[0] + W <= xs[1] + 1e-9 || xs[1] + W <= xs[0] + 1e-9)
      << xs[0] << "," << ys[0] << " " << xs[1] << "," << ys[1];
  size_t k = 0, moved = 0;
  design[0].components.for_each([&](hashref, auto& s) {
    moved += s.rec.x != before[k].first || s.rec.y != before[k].second;
    ++k;
  });
  EXPECT_EQ(moved, 0u);
}

TEST_F(BoxLegalise, DescendantGroupsFollowTheirLevel0Group) {
  start();
  const hashref top = design[0].topmodule;
  const uint64_t root = add_cellgroup(0, top, "root", cells_of("lo"), 0, 1, 4, 9.6, 1, 30.0, 1);
  const uint64_t child = add_cellgroup(0, top, "child", cells_of("hi"), 1, 1, 4, 9.6, 1, 33.0, 3);
  plmodule(0, top).cellgroups[root].relatives.push_back(child);
  // Another group in the way of the root's place, so that the root must move.
  add_cellgroup(0, top, "blocker", {}, 0, 1, 4, 9.6, 1, 30.0, 1);
  set_clusters_constraints_as_cluster_parameters(0);
  plmodule(0, top).cellgroups[root].originx += 8.0;
  plmodule(0, top).cellgroups[root].originy += 2;
  shift_clusters_relative_groups_origins(0);
  EXPECT_DOUBLE_EQ(plmodule(0, top).cellgroups[child].originx, 41.0);
  EXPECT_EQ(plmodule(0, top).cellgroups[child].originy, 5);
  EXPECT_DOUBLE_EQ(plmodule(0, top).cellgroups[root].originx, 38.0);
  // Without fixed origin constraints on one level-0 group nothing moves.
  set_clusters_constraints_as_cluster_parameters(0);
  (*plmodule(0, top).cellgroupconstraints)[2].originxkind = 0;
  plmodule(0, top).cellgroups[root].originx += 8.0;
  shift_clusters_relative_groups_origins(0);
  EXPECT_DOUBLE_EQ(plmodule(0, top).cellgroups[child].originx, 41.0);
}

TEST_F(BoxLegalise, PlacedRelativesAreLegalisedInBoxesOfTheirOwn) {
  start();
  const hashref top = design[0].topmodule;
  // After Phase I (state 5) the cluster's relative stands rows and sites from its array, on
  // another cluster's array; a relative never placed (no rows or columns) has no box and follows
  // its level-0 group; one listed twice has one box.
  placementstate[0] = 5;
  const uint64_t root = add_cellgroup(0, top, "root", cells_of("lo"), 0, 1, 4, 9.6, 1, 4.0, 1);
  const uint64_t rel = add_cellgroup(0, top, "rel", cells_of("hi"), 1, 1, 4, 9.6, 1, 52.0, 1);
  const uint64_t idle = add_cellgroup(0, top, "idle", {}, 1, 0, 0, 0, 1, 20.0, 3);
  plmodule(0, top).cellgroups[root].relatives = {rel, idle, rel};
  const uint64_t other = add_cellgroup(0, top, "other", {}, 0, 1, 4, 9.6, 1, 56.0, 1);

  // The boxes: two clusters and the placed relative, each box carrying its own cells.
  number_cellgroup_clusters(0);
  box_region core;
  core.region = core_region(0);
  cluster_boxes b;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b, true), 3u);
  ASSERT_EQ(b.relatives.size(), 1u);
  EXPECT_TRUE(b.stacked.empty());
  EXPECT_EQ(b.relatives[0].second, rel);
  EXPECT_EQ(cluster_box_name(b, b.clusters, 0), "rel");
  const uint64_t k = cluster_name(0, 0) == "root" ? 0 : 1;
  std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi"), both = lo;
  both.insert(both.end(), hi.begin(), hi.end());
  std::sort(lo.begin(), lo.end());
  std::sort(hi.begin(), hi.end());
  std::sort(both.begin(), both.end());
  EXPECT_EQ(cluster_box_cells(b, k, 0), lo);
  EXPECT_EQ(cluster_box_cells(b, b.clusters, 0), hi);
  // The array's own extent: three strides and the widest member.
  for (uint64_t i = 0; i < b.v.size(); ++i) EXPECT_NEAR(b.v.sizes[i], 3 * 9.6 + (b.v.boxes[i] == 1 - k ? 0 : 9.6), 1e-9);
  const auto corner = [](const cluster_boxes& c, uint64_t id) {
    const uint64_t i = uint64_t(std::find(c.v.boxes.begin(), c.v.boxes.end(), id) - c.v.boxes.begin());
    return std::make_pair(c.v.positions[i], c.v.positions[c.v.size() + i]);
  };
  const auto size = [](const cluster_boxes& c, uint64_t id) {
    const uint64_t i = uint64_t(std::find(c.v.boxes.begin(), c.v.boxes.end(), id) - c.v.boxes.begin());
    return std::make_pair(c.v.sizes[i], c.v.sizes[c.v.size() + i]);
  };
  EXPECT_NEAR(corner(b, b.clusters).first - corner(b, k).first, 48.0, 1e-9);
  EXPECT_NEAR(corner(b, b.clusters).second, corner(b, k).second, 1e-9);
  // After a global clustered placement, which left the relative where Phase I put it, the
  // relative lies in its cluster's box, one row above the array (its y stride leaves none free):
  // one box two rows high carrying both groups' cells.
  placementstate[0] = 10;
  cluster_boxes gp;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, gp, true), 2u);
  EXPECT_TRUE(gp.relatives.empty());
  ASSERT_EQ(gp.stacked.size(), 1u);
  EXPECT_EQ(gp.stacked[0].group, rel);
  EXPECT_EQ(gp.stacked[0].rows, 1);
  EXPECT_NEAR(size(gp, k).first, 38.4, 1e-9);
  EXPECT_NEAR(size(gp, k).second, 20.0, 1e-9);
  EXPECT_EQ(cluster_box_cells(gp, k, 0), both);
  // Without stacking the relative's box starts at its cluster's corner, where its cells were
  // costed; without relative boxes only the two arrays.
  cluster_boxes beside;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, beside, true, false), 3u);
  EXPECT_TRUE(beside.stacked.empty());
  EXPECT_EQ(corner(beside, beside.clusters), corner(beside, k));
  cluster_boxes arrays;
  EXPECT_EQ(create_cluster_vectors_XY_and_WH(0, core, arrays), 2u);
  EXPECT_TRUE(arrays.stacked.empty());
  clear_componentclusterindexhash();
  clear_level0grouplists();

  const Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clusters Number: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Total Legal Clusters: 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Relatives in BBs of their Own"), std::string::npos) << r.out;
  const std::vector<cellgroup_record>& g = plmodule(0, top).cellgroups;
  const uint64_t placed[3] = {root, rel, other};
  const double width[3] = {38.4, 38.4, 28.8};
  for (int i = 0; i < 3; ++i) {
    const double x = plmodule(0, top).x + g[placed[i]].originx;
    EXPECT_NEAR((x - corexoffset[0]) / plsite.width, std::round((x - corexoffset[0]) / plsite.width), 1e-6);
    EXPECT_GE(x, corexoffset[0] - 1e-9) << g[placed[i]].name;
    EXPECT_LE(x + width[i], corexoffset[0] + coreareax[0] + 1e-9) << g[placed[i]].name;
    for (int j = 0; j < i; ++j) {
      const double y = plmodule(0, top).x + g[placed[j]].originx;
      EXPECT_TRUE(g[placed[i]].originy != g[placed[j]].originy || x + width[i] <= y + 1e-9 || y + width[j] <= x + 1e-9)
          << g[placed[i]].name << " on " << g[placed[j]].name;
    }
  }
  // The relative on its cluster's array, a row up; the arrangement frozen as it stands, and the
  // unplaced relative moved with its root.
  EXPECT_DOUBLE_EQ(g[rel].originx, g[root].originx);
  EXPECT_EQ(g[rel].originy, g[root].originy + 1);
  const cellgroup_constraint_record& c = (*plmodule(0, top).cellgroupconstraints)[rel];
  EXPECT_EQ(c.originxkind, 1);
  EXPECT_DOUBLE_EQ(c.originxlow, g[rel].originx);
  EXPECT_NEAR(g[idle].originx - 20.0, g[root].originx - 4.0, 1e-9);
  EXPECT_EQ(g[idle].originy - 3, g[root].originy - 1);
}

// Relatives laid into their cluster's box after a global clustered placement: on the rows the
// y stride leaves free, then whole arrays above; too tall a box, or boxes that cannot all be
// legalised so, and the relatives have boxes of their own.
TEST_F(BoxLegalise, RelativesLieOnTheRowsTheirClustersStrideLeavesFree) {
  start();
  const hashref top = design[0].topmodule;
  std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  // Two rows of two columns, y stride 3: rows 0 and 3 of the array are the root's, rows 1, 2,
  // 4 and 5 free; relatives 1 and 2 take rows 1 and 2, relative 3 the array above (rows 6, 9).
  const uint64_t root = add_cellgroup(0, top, "root", {lo[0], lo[1], lo[2]}, 0, 2, 2, 9.6, 3, 0.0, 0);
  const uint64_t r1 = add_cellgroup(0, top, "r1", {lo[3]}, 1, 2, 2, 9.6, 3, 50.0, 5);
  const uint64_t r2 = add_cellgroup(0, top, "r2", {hi[0]}, 1, 2, 2, 9.6, 3, 60.0, 5);
  const uint64_t r3 = add_cellgroup(0, top, "r3", {hi[1]}, 2, 2, 2, 9.6, 3, 70.0, 5);
  plmodule(0, top).cellgroups[root].relatives = {r1, r2};
  plmodule(0, top).cellgroups[r2].relatives = {r3};
  number_cellgroup_clusters(0);
  box_region core;
  core.region = core_region(0);
  ASSERT_EQ(core.region.count, 6u);
  core.region.count = 12;
  cluster_boxes b;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b, true), 1u);
  ASSERT_EQ(b.stacked.size(), 3u);
  std::map<uint64_t, int> rows;
  for (const stacked_relative& s : b.stacked) rows[s.group] = s.rows;
  EXPECT_EQ(rows, (std::map<uint64_t, int>{{r1, 1}, {r2, 2}, {r3, 6}}));
  // Up to the top of r3's second row, 9 rows above the array's: ten rows; two columns wide.
  EXPECT_NEAR(b.v.sizes[0], 9.6 + 9.6, 1e-9);
  EXPECT_NEAR(b.v.sizes[1], 100.0, 1e-9);
  // The core's six rows cannot take it: boxes of their own.
  core.region.count = 6;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b, true), 4u);
  EXPECT_TRUE(b.stacked.empty());
  EXPECT_EQ(b.relatives.size(), 3u);
  // Nor can a relative of another y stride be laid into the array's rows.
  core.region.count = 12;
  plmodule(0, top).cellgroups[r1].ystride = 2;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b, true), 4u);
  EXPECT_TRUE(b.stacked.empty());
  plmodule(0, top).cellgroups[r1].ystride = 3;
  clear_componentclusterindexhash();
  clear_level0grouplists();

  // Without r3 the cluster's box is one array of six rows with r1 and r2 on its free rows.
  plmodule(0, top).cellgroups[r2].relatives.clear();
  plmodule(0, top).cellgroups[r3].rows = plmodule(0, top).cellgroups[r3].columns = 0;
  Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::vector<cellgroup_record>& g = plmodule(0, top).cellgroups;
  EXPECT_DOUBLE_EQ(g[r1].originx, g[root].originx);
  EXPECT_DOUBLE_EQ(g[r2].originx, g[root].originx);
  EXPECT_EQ(g[r1].originy, g[root].originy + 1);
  EXPECT_EQ(g[r2].originy, g[root].originy + 2);

}

// An x stride wider than the cluster's widest member holds relatives abreast of it in the
// array's own rows; one that does not fit there goes above. The box is then no taller than
// what the global placement charged the cluster for.
TEST_F(BoxLegalise, RelativesLieAbreastWhereTheirClustersStrideLeavesRoom) {
  start();
  const hashref top = design[0].topmodule;
  const std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  // One row of two columns 19.2 um apart: each column holds two flip-flops side by side.
  const uint64_t root = add_cellgroup(0, top, "root", {lo[0], lo[1]}, 0, 1, 2, 19.2, 1, 10.0, 2);
  const uint64_t r1 = add_cellgroup(0, top, "r1", {hi[0], hi[1]}, 1, 1, 2, 19.2, 1, 60.0, 4);
  plmodule(0, top).cellgroups[root].relatives = {r1};
  number_cellgroup_clusters(0);
  box_region core;
  core.region = core_region(0);
  cluster_boxes b;
  ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b, true), 1u);
  ASSERT_EQ(b.stacked.size(), 1u);
  EXPECT_EQ(b.stacked[0].rows, 0);
  EXPECT_NEAR(b.stacked[0].dx, 9.6, 1e-9);
  EXPECT_NEAR(b.v.sizes[0], 9.6 + 19.2 + 9.6, 1e-9);
  EXPECT_NEAR(b.v.sizes[1], 10.0, 1e-9);
  // The box, wider than the block the global placement placed (the root's two columns), starts
  // centred on that block.
  std::vector<double> block;
  ASSERT_EQ(get_clusters_WH(block, 0), 0);
  double x = 0, y = 0;
  cellgroup_cluster_point(0, {}, 0, x, y);
  const double start = x - (b.v.sizes[0] - block[0]) / 2;
  EXPECT_LT(block[0], b.v.sizes[0]);
  EXPECT_NEAR(b.v.positions[0], plsite.width * std::round(start / plsite.width), 1e-9);
  EXPECT_NEAR(b.v.positions[1], y, 1e-9);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  // A third group finds the array's row full and takes the row of the array above.
  const uint64_t r2 = add_cellgroup(0, top, "r2", {lo[2], lo[3]}, 1, 1, 2, 19.2, 1, 70.0, 5);
  plmodule(0, top).cellgroups[root].relatives.push_back(r2);
  const Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("Relatives in BBs of their Own"), std::string::npos) << r.out;
  const std::vector<cellgroup_record>& g = plmodule(0, top).cellgroups;
  EXPECT_NEAR(g[r1].originx, g[root].originx + 9.6, 1e-9);
  EXPECT_EQ(g[r1].originy, g[root].originy);
  EXPECT_DOUBLE_EQ(g[r2].originx, g[root].originx);
  EXPECT_EQ(g[r2].originy, g[root].originy + 1);
}

TEST_F(BoxLegalise, StackedClustersThatCannotAllBeLegalisedGiveTheirRelativesBoxes) {
  start();
  const hashref top = design[0].topmodule;
  // Two one-row clusters of one-cell groups, 48 and 57.6 um wide, with three and two relatives:
  // stacked four and three rows high they cannot stand side by side in the 100 um core, nor
  // above each other in its six rows; in boxes of their own two of the narrower fit a row.
  const std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  const uint64_t a = add_cellgroup(0, top, "a", {lo[0]}, 0, 1, 5, 9.6, 1, 0.0, 0);
  const uint64_t b = add_cellgroup(0, top, "b", {hi[0]}, 0, 1, 6, 9.6, 1, 0.0, 3);
  for (int j = 1; j < 4; ++j) {
    const uint64_t rel = add_cellgroup(0, top, "a" + std::to_string(j), {lo[j]}, 1, 1, 5, 9.6, 1);
    plmodule(0, top).cellgroups[a].relatives.push_back(rel);
  }
  for (int j = 1; j < 3; ++j) {
    const uint64_t rel = add_cellgroup(0, top, "b" + std::to_string(j), {hi[j]}, 1, 1, 6, 9.6, 1);
    plmodule(0, top).cellgroups[b].relatives.push_back(rel);
  }
  const Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clusters with their Relatives Cannot Be Legalised - Legalising Relatives in BBs of "
                       "their Own.\n"),
            std::string::npos)
      << r.out;
  // The orders that failed before the relatives had boxes of their own are no error of a run
  // that succeeded: they are told as warnings.
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("WARNING: Cluster BBs Increasing Selection Order Legalisation Failed!\n"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("INFO: Total Legal Clusters: 2\n"), std::string::npos) << r.out;
  // Every group's array inside the core, none on another's.
  const std::vector<cellgroup_record>& g = plmodule(0, top).cellgroups;
  for (size_t i = 0; i < g.size(); ++i) {
    const double xi = g[i].originx, wi = g[i].columns * 9.6;
    EXPECT_LE(xi + wi, coreareax[0] + 1e-9) << g[i].name;
    for (size_t j = 0; j < i; ++j) {
      const double xj = g[j].originx, wj = g[j].columns * 9.6;
      EXPECT_TRUE(g[i].originy != g[j].originy || xi + wi <= xj + 1e-9 || xj + wj <= xi + 1e-9)
          << g[i].name << " on " << g[j].name;
    }
  }
}

TEST_F(BoxLegalise, HaloMarginsAndTheirWriteBack) {
  start();
  // Sites of 1 um so that the margins read in whole units.
  plsite.width = 1.0;
  const hashref top = design[0].topmodule;
  add_cellgroup(0, top, "wide", {}, 0, 1, 1, 0, 1, 20.0, 1);
  plmodule(0, top).cellgrouppreplacementBBs.push_back(cellgroup_preplacementbb_record{0, 0, 50, 10});
  plmodulecellgroupspreplacementBBs[0] = 1;
  struct Case {
    int type;
    double h;
    double margin;
  } cases[] = {{0, 0.1, 5}, {1, 2.5, 3}, {0, 0.0, 0}};
  for (const Case& c : cases) {
    number_cellgroup_clusters(0);
    clustershalostype = c.type;
    hhalo = c.h;
    box_region core;
    core.region = core_region(0);
    cluster_boxes b;
    ASSERT_EQ(create_cluster_vectors_XY_and_WH(0, core, b), 1u);
    EXPECT_DOUBLE_EQ(b.v.sizes[0], 50 + 2 * c.margin) << c.type << " " << c.h;
    std::vector<double> XY = b.v.positions;
    XY[0] = corexoffset[0] + 11;
    set_clusters_origin_from_clusterXY_vectors(0, b, XY);
    EXPECT_NEAR(plmodule(0, top).x + plmodule(0, top).cellgroups[0].originx, XY[0] + c.margin, 1e-9)
        << c.type << " " << c.h;
  }
}

TEST_F(BoxLegalise, EachContainerTakesOnlyItsOwnClusters) {
  start("", kHierarchicalBank);
  hashref lo, hi, container;
  ASSERT_TRUE(design[0].modules.find("half_lo", lo));
  ASSERT_TRUE(design[0].modules.find("half_hi", hi));
  // The flat floorplan holds both halves in the top module's container.
  ASSERT_EQ(get_physicalcontainer(lo, container, 0), 1);
  add_cellgroup(0, lo, "in_lo_0", {}, 0, 1, 1, 9.6, 1, 0.0, 0);
  add_cellgroup(0, lo, "in_lo_1", {}, 0, 1, 1, 9.6, 1, 20.0, 0);
  add_cellgroup(0, hi, "in_hi", {}, 0, 1, 2, 9.6, 1, 40.0, 0);
  number_cellgroup_clusters(0);
  ASSERT_EQ(totalindexedgroups, 3u);
  for (const auto& [module, expected] : std::vector<std::pair<hashref, uint64_t>>{{container, 3}, {lo, 0}}) {
    box_region region;
    region.module = module;
    region.container = true;
    region.region = core_region(0);
    cluster_boxes b;
    EXPECT_EQ(create_cluster_vectors_XY_and_WH(0, region, b), expected) << design[0].modules.name(module);
  }
}

TEST_F(BoxLegalise, MlclusterBoxWithOverlapIsCentredAndMembersFollowItsMove) {
  start();
  plsite.width = 1.0;
  const hashref top = design[0].topmodule;
  const uint64_t group = add_cellgroup(0, top, "g", cells_of("hi"), 0, 1, 4, 9.6, 1, 10.0, 1);
  const std::vector<hashref> lo = cells_of("lo");
  mlcluster_layout inner;
  inner.components = {lo[0], lo[1]};
  inner.x = 12;
  inner.y = 10;
  inner.width = 30;
  inner.height = 20;
  const uint64_t child = add_mlcluster(0, inner);
  mlcluster_layout outer;
  outer.level = 2;
  outer.components = {lo[2]};
  outer.mlmembers = {child};
  outer.groups = {{top, group}};
  outer.x = 10;
  outer.y = 10;
  outer.width = 100;
  outer.height = 40;
  const uint64_t m = add_mlcluster(0, outer);
  finish_mlclusters(0);
  mlclustersallowableoverlap = 1;
  double x, y, w, h;
  mlcluster_box(m, 0, x, y, w, h);
  EXPECT_DOUBLE_EQ(w, 95);
  EXPECT_DOUBLE_EQ(h, 40);  // 38 rounded up to whole rows
  EXPECT_DOUBLE_EQ(x + w / 2, 10 + 50.0);
  EXPECT_DOUBLE_EQ(y + h / 2, 10 + 20.0);
  mrhc_vectors v;
  ASSERT_EQ(create_mlcluster_vectors_XY_and_WH(0, {m}, v), 1u);
  // An unmoved box gives back its origin and moves nothing.
  set_mlclusters_origin_from_mlclusterXY_vectors(0, v, v.positions);
  EXPECT_DOUBLE_EQ(mlclusters[0][m].x, 10);
  EXPECT_DOUBLE_EQ(mlclusters[0][m].y, 10);
  // A box moved by (3, 10): the cluster and every member at every depth move by (3, 10).
  const ComponentRec was0 = design[0].components[lo[0]], was2 = design[0].components[lo[2]];
  std::vector<double> XY = v.positions;
  XY[0] += 3;
  XY[1] += 10;
  set_mlclusters_origin_from_mlclusterXY_vectors(0, v, XY);
  EXPECT_DOUBLE_EQ(mlclusters[0][m].x, 13);
  EXPECT_DOUBLE_EQ(mlclusters[0][m].y, 20);
  EXPECT_DOUBLE_EQ(mlclusters[0][child].x, 15);
  EXPECT_DOUBLE_EQ(mlclusters[0][child].y, 20);
  EXPECT_DOUBLE_EQ(design[0].components[lo[0]].x, was0.x + 3);
  EXPECT_DOUBLE_EQ(design[0].components[lo[0]].y, was0.y + 10);
  EXPECT_DOUBLE_EQ(design[0].components[lo[2]].x, was2.x + 3);
  EXPECT_DOUBLE_EQ(plmodule(0, top).cellgroups[group].originx, 13.0);
  EXPECT_EQ(plmodule(0, top).cellgroups[group].originy, 2);
}

TEST_F(BoxLegalise, MlclustersLegaliseWithoutOverlapAndMembersKeepTheirOffsets) {
  start();
  const std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  // Two clusters of 20 x 20 standing over each other, their members 2 um apart in each.
  mlcluster_layout a;
  a.components = {lo[0], lo[1]};
  a.x = corexoffset[0] + 20;
  a.y = coreyoffset[0] + 10;
  a.width = a.height = 20;
  mlcluster_layout b = a;
  b.components = {hi[0], hi[1]};
  b.x = a.x + 4;
  for (const mlcluster_layout* m : {&a, &b})
    for (size_t i = 0; i < 2; ++i) {
      design[0].components[m->components[i]].x = m->x + 2 * double(i);
      design[0].components[m->components[i]].y = m->y;
    }
  const uint64_t ia = add_mlcluster(0, a), ib = add_mlcluster(0, b);
  finish_mlclusters(0);
  const Result r = run("legalise_mlclusters -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Multi-level Clusters Number: 2\n"), std::string::npos) << r.out;
  const mlclusters_record &A = mlclusters[0][ia], &B = mlclusters[0][ib];
  const bool apart = A.x + A.width <= B.x + 1e-9 || B.x + B.width <= A.x + 1e-9 || A.y + A.height <= B.y + 1e-9 ||
                     B.y + B.height <= A.y + 1e-9;
  EXPECT_TRUE(apart) << A.x << "," << A.y << " " << B.x << "," << B.y;
  for (const mlclusters_record* m : {&A, &B}) {
    EXPECT_GE(m->x, corexoffset[0] - 1e-9);
    EXPECT_LE(m->x + m->width, corexoffset[0] + coreareax[0] + 1e-9);
    for (size_t i = 0; i < 2; ++i) {
      const ComponentRec& c = design[0].components[m->members[i].component()];
      EXPECT_NEAR(c.x - m->x, 2 * double(i), 1e-9) << m->name;
      EXPECT_NEAR(c.y - m->y, 0, 1e-9) << m->name;
    }
  }
}

// Boxes of a list of clusters share no area.
bool boxes_apart(const std::vector<uint64_t>& list, std::string& why) {
  const auto& all = mlclusters[0];
  for (size_t i = 0; i < list.size(); ++i)
    for (size_t j = i + 1; j < list.size(); ++j) {
      const mlclusters_record &a = all[list[i]], &b = all[list[j]];
      if (a.x + a.width <= b.x + 1e-9 || b.x + b.width <= a.x + 1e-9 || a.y + a.height <= b.y + 1e-9 ||
          b.y + b.height <= a.y + 1e-9)
        continue;
      why = a.name + " overlaps " + b.name;
      return false;
    }
  return true;
}

bool box_inside(const mlclusters_record& r, double x, double y, double w, double h) {
  return r.x >= x - 1e-9 && r.y >= y - 1e-9 && r.x + r.width <= x + w + 1e-9 && r.y + r.height <= y + h + 1e-9;
}

TEST_F(BoxLegalise, MemberClustersLegaliseInsideTheirParentsBox) {
  start();
  const std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  // A parent of 60 x 25 whose lower edge lies half a row above a row boundary, so that it holds
  // two whole rows (15..25 and 25..35 above the core's lower edge); rows rounded to the nearest
  // would reach half a row past its top and a member pulled back in would land on another.
  // Three members of 20 x 10 piled up at its lower left, one reaching out of it; one of no area.
  const double px = corexoffset[0] + 10.4, py = coreyoffset[0] + 5;
  std::vector<uint64_t> members;
  for (int i = 0; i < 3; ++i) {
    mlcluster_layout s;
    s.components = {lo[size_t(i)]};
    s.x = px - 4 + 2 * i;
    s.y = py;
    s.width = 20;
    s.height = 10;
    design[0].components[lo[size_t(i)]].x = s.x + 1;
    design[0].components[lo[size_t(i)]].y = s.y;
    members.push_back(add_mlcluster(0, s));
  }
  mlcluster_layout flat;
  flat.components = {hi[0]};
  flat.x = px;
  flat.y = py;
  const uint64_t empty = add_mlcluster(0, flat);
  mlcluster_layout parent;
  parent.level = 2;
  parent.mlmembers = members;
  parent.mlmembers.push_back(empty);
  parent.components = {lo[3]};
  parent.x = px;
  parent.y = py;
  parent.width = 60;
  parent.height = 25;
  const uint64_t p = add_mlcluster(0, parent);
  finish_mlclusters(0);
  EXPECT_EQ(mlcluster_immediate_members(p, 0), members);
  const legal_region g = mlcluster_region(p, 0);
  EXPECT_EQ(g.first, 1u);
  EXPECT_EQ(g.count, 2u);
  const ComponentRec cell3 = design[0].components[lo[3]];
  for (int order = 0; order <= 3; ++order) {
    const std::string out = captured([&] { EXPECT_TRUE(legalise_mlcluster_mlclusters_members_2D(p, 0, order)); });
    EXPECT_NE(out.find("INFO: Multi-level Clusters of Multilevel Cluster MLC4 Number: 3\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("INFO: Total Legal Multi-level Clusters: 3\n"), std::string::npos) << out;
    std::string why;
    EXPECT_TRUE(boxes_apart(members, why)) << order << ": " << why;
    for (uint64_t m : members) {
      const mlclusters_record& r = mlclusters[0][m];
      EXPECT_TRUE(box_inside(r, px, py, 60, 25)) << order << " " << r.name << " at " << r.x << "," << r.y;
      // Each cell followed its cluster's own move.
      const ComponentRec& c = design[0].components[r.members[0].component()];
      EXPECT_NEAR(c.x - r.x, 1, 1e-9) << r.name;
      EXPECT_NEAR(c.y - r.y, 0, 1e-9) << r.name;
    }
    // The parent, its own cell and the member without a box stay.
    EXPECT_DOUBLE_EQ(mlclusters[0][p].x, px);
    EXPECT_DOUBLE_EQ(mlclusters[0][empty].x, px);
    EXPECT_DOUBLE_EQ(design[0].components[lo[3]].x, cell3.x);
  }
  // Members that cannot fit keep their places, and the answer says so.
  mlclusters[0][members[0]].width = 70;
  const double x1 = mlclusters[0][members[1]].x;
  const std::string out = captured([&] { EXPECT_FALSE(legalise_mlcluster_mlclusters_members_2D(p, 0, 0)); });
  EXPECT_NE(out.find("ERROR: Multi-level Cluster MLC4 BBs Increasing Selection Order Legalisation Failed!\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("ERROR: Unable to Legalise Multi-level Cluster MLC"), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: Multi-level Cluster MLC4 BB Legalisation Failed.\n"), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(mlclusters[0][members[1]].x, x1);
  // A cluster without member clusters has nothing to legalise.
  const std::string none = captured([&] { EXPECT_TRUE(legalise_mlcluster_mlclusters_members_2D(members[1], 0, 0)); });
  EXPECT_NE(none.find("INFO: Multi-level Clusters of Multilevel Cluster MLC1 Number: 0\n"), std::string::npos) << none;
}

TEST_F(BoxLegalise, TwoContainersEachLegaliseOnlyTheirOwnGroups) {
  start("", kHierarchicalBank);
  // Both halves become floorplan modules, each a physical container with its own rectangle.
  placementstate[0] = PLACEMENT_NODATA;
  for (const char* m : {"half_lo", "half_hi"}) {
    const Result t = run(std::string("toggle_floorplan_module ") + m);
    ASSERT_EQ(t.status, TCL_OK) << m << "\n" << t.out;
  }
  placementstate[0] = 10;
  const std::vector<container_region> containers = containers_of(0);
  ASSERT_GE(containers.size(), 2u);
  check_placement_site(0);
  rows[0].clear();
  ASSERT_EQ(create_placement_rows(0), 0);
  // Per module two one-cell groups stacked on the same spot of the module's frame.
  std::vector<std::pair<hashref, std::string>> modules;
  size_t groups = 0;
  for (const char* name : {"half_lo", "half_hi"}) {
    hashref m;
    ASSERT_TRUE(design[0].modules.find(name, m));
    bool region = false;
    for (const container_region& c : containers) region |= c.module == m;
    EXPECT_TRUE(region) << name << " has a region of its own";
    for (int i = 0; i < 2; ++i) {
      hashref cell;
      const std::string full = design[0].modules.name(m) + "r" + std::to_string(i);
      design[0].components.for_each([&](hashref c, auto&) {
        const std::string n = design[0].components.name(c);
        if (n.size() >= 3 && n.compare(n.size() - 3, 3, "/r" + std::to_string(i)) == 0 &&
            n.find(name[5] == 'l' ? "lo" : "hi") != std::string::npos)
          cell = c;
      });
      ASSERT_TRUE(design[0].components.valid(cell)) << full;
      add_cellgroup(0, m, std::string(name) + "_g" + std::to_string(i), {cell}, 0, 1, 1, 9.6, 1, 0.0, 0);
      ++groups;
    }
    modules.emplace_back(m, name);
  }
  const Result r = run("legalise_cellgroups -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // Every container reports its own two groups; the totals count each group once.
  size_t numbered = 0;
  for (size_t at = r.out.find("INFO: Clusters Number: 2\n"); at != std::string::npos;
       at = r.out.find("INFO: Clusters Number: 2\n", at + 1))
    ++numbered;
  EXPECT_EQ(numbered, 2u) << r.out;
  EXPECT_NE(r.out.find("INFO: Total Legal Clusters: " + std::to_string(groups) + "\n"), std::string::npos) << r.out;
  number_cellgroup_clusters(0);
  std::vector<double> WH;
  ASSERT_EQ(get_clusters_WH(WH, 0), 0);
  const uint64_t total = totalindexedgroups;
  ASSERT_EQ(total, groups);
  for (const auto& [m, name] : modules) {
    const plmodule_record& box = plmodule(0, m);
    std::vector<std::array<double, 4>> mine;
    for (uint64_t k = 0; k < total; ++k) {
      if (!(hashref{level0pmhashlist[k], level0pmhashdepthlist[k]} == m)) continue;
      double x = 0, y = 0;
      cellgroup_cluster_point(k, {}, 0, x, y);
      mine.push_back({x, y, WH[k], WH[total + k]});
      // The container's rectangle need not lie on the site grid: its region starts at the nearest
      // site.
      const double site = plsite.width / 2 + 1e-6;
      EXPECT_GE(x, box.x - site) << name;
      EXPECT_GE(y, box.y - 1e-6) << name;
      EXPECT_LE(x + WH[k], box.x + box.width + site) << name << " " << x;
      EXPECT_LE(y + WH[total + k], box.y + box.height + 1e-6) << name << " " << y;
    }
    ASSERT_EQ(mine.size(), 2u) << name;
    const auto &a = mine[0], &b = mine[1];
    EXPECT_TRUE(a[0] + a[2] <= b[0] + 1e-6 || b[0] + b[2] <= a[0] + 1e-6 || a[1] + a[3] <= b[1] + 1e-6 ||
                b[1] + b[3] <= a[1] + 1e-6)
        << name << ": " << a[0] << "," << a[1] << " " << b[0] << "," << b[1];
  }
  clear_componentclusterindexhash();
  clear_level0grouplists();
}

TEST_F(BoxLegalise, TierOfAClusterGoesToEveryDescendant) {
  start("2");
  const hashref top = design[0].topmodule;
  const std::vector<hashref> lo = cells_of("lo"), hi = cells_of("hi");
  const uint64_t group = add_cellgroup(0, top, "g", {hi[0]}, 0);
  mlcluster_layout leaf;
  leaf.components = {lo[0], lo[1]};
  leaf.groups = {{top, group}};
  const uint64_t l = add_mlcluster(0, leaf);
  mlcluster_layout mid;
  mid.level = 2;
  mid.mlmembers = {l};
  mid.components = {lo[2]};
  const uint64_t md = add_mlcluster(0, mid);
  mlcluster_layout root;
  root.level = 3;
  root.mlmembers = {md};
  const uint64_t rt = add_mlcluster(0, root);
  mlcluster_layout other;
  other.level = 3;
  other.components = {lo[3]};
  const uint64_t ot = add_mlcluster(0, other);
  finish_mlclusters(0);
  mlclustertier.assign(mlclusters[0].size(), 0);
  mlclustertier[rt] = 1;
  const double x = design[0].components[lo[0]].x;
  transfer_mlcluster_tier_to_members({rt, ot}, 0);
  EXPECT_EQ(mlclustertier[md], 1);
  EXPECT_EQ(mlclustertier[l], 1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(component_tier(lo[size_t(k)]), 1) << k;
  EXPECT_EQ(component_tier(lo[3]), 0);
  ASSERT_GT(plcellgrouptier.size(), group);
  EXPECT_EQ(plcellgrouptier[group], 1);
  EXPECT_DOUBLE_EQ(design[0].components[lo[0]].x, x);
}

TEST_F(BoxLegalise, CellGroupsAcrossTiers) {
  start("2");
  make_bank_groups();
  const Result r = run("legalise_cellgroups_3D -order 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Clusters Number: 2\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Total Legal Clusters: 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(placementstate[1], placementstate[0]);
}

// A cluster that must leave its place beside a blocking box: by displacement it goes to the
// nearer side, away from the cells it is wired to; with the wirelength weighed in it goes to
// the farther side next to them, and the design's wire is shorter. Both cost lines are labelled.
TEST_F(BoxLegalise, WirelengthWeightedCostPicksTheShorterWireBox) {
  struct Case {
    const char* mode;  // "" 2D, "2" 3D on two tiers
    const char* command;
    double weight;
    double x;  // the expected corner, from the core's left edge
    int tier;
  } cases[] = {
      {"", "legalise_mlclusters -order 1", 1.0, 60, 0},
      {"", "legalise_mlclusters -order 1", 0.2, 20, 0},
      // Across tiers the nearest place is the cluster's own on the tier above, where its wire
      // stays as long; weighed, it goes next to the chain on its own tier.
      {"2", "legalise_mlclusters_3D -order 1", 1.0, 44, 1},
      {"2", "legalise_mlclusters_3D -order 1", 0.2, 20, 0},
  };
  double wire[4] = {0, 0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(std::string(c.command) + " weight " + std::to_string(c.weight));
    hashref cell[4];
    uint64_t m = 0;
    start_chain_beside_blocker(c.mode, cell, m);
    ASSERT_FALSE(HasFatalFailure());
    const double cx = corexoffset[0];
    displacementweight = c.weight;
    const Result r = run(c.command);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    if (c.weight != 1.0) {
      EXPECT_NE(r.out.find("Selection Order Legalisation Cost: "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("(Weighted Displacement/HPWL cost)"), std::string::npos) << r.out;
    }
    EXPECT_NEAR(mlclusters[0][m].x - cx, c.x, 0.5) << r.out;
    EXPECT_EQ(m < mlclustertier.size() ? mlclustertier[m] : 0, c.tier);
    EXPECT_NEAR(design[0].components[cell[0]].x - mlclusters[0][m].x, 0, 1e-9);
    // The internal nets: the ports of this fixture are not placed.
    const Result hp = run("report_HPWL");
    ASSERT_EQ(hp.status, TCL_OK);
    wire[k] = THPWL - IOHPWL;
    TearDown();
    SetUp();
  }
  EXPECT_LT(wire[1], wire[0]);
  EXPECT_LT(wire[3], wire[2]);
}

// A timed design whose cells are paired into overlapping clusters: legalised with the total
// negative slack as the cost, a fresh analysis finds no more negative slack than after the
// displacement-driven run of the same clusters, and the clusters end apart.
TEST_F(BoxLegalise, TimingDrivenBoxesEndNoWorseThanDisplacement) {
  std::vector<hashref> cells;
  start_s27_pairs(cells);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::pair<double, double>> start_positions;
  for (const hashref c : cells) start_positions.emplace_back(design[0].components[c].x, design[0].components[c].y);
  const auto start_clusters = mlclusters[0];
  double tns[2];
  const char* commands[2] = {"legalise_mlclusters -order 0", "legalise_mlclusters -order 0 -timingdriven longest"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(commands[k]);
    for (size_t i = 0; i < cells.size(); ++i) {
      design[0].components[cells[i]].x = start_positions[i].first;
      design[0].components[cells[i]].y = start_positions[i].second;
    }
    mlclusters[0] = start_clusters;
    placementstate[0] = 10;
    ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
    ASSERT_LT(get_all_pins_negative_slack_longest(0), 0.0) << "nothing for the tries to weigh";
    const Result r = run(commands[k]);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    if (k == 1) {
      EXPECT_NE(r.out.find("Selection Order Legalisation Cost: "), std::string::npos) << r.out;
      EXPECT_NE(r.out.find(" (All-Pin Negative Slack)\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("DEBUG: Post-LG All-Pin Negative Slack: "), std::string::npos) << r.out;
    }
    const auto& all = mlclusters[0];
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        const bool apart = all[i].x + all[i].width <= all[j].x + 1e-6 || all[j].x + all[j].width <= all[i].x + 1e-6 ||
                           all[i].y + all[i].height <= all[j].y + 1e-6 || all[j].y + all[j].height <= all[i].y + 1e-6;
        EXPECT_TRUE(apart) << all[i].name << " " << all[j].name;
      }
    ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
    tns[k] = get_all_pins_negative_slack_longest(0);
  }
  EXPECT_GE(tns[1], tns[0] - 1e-9) << "displacement " << tns[0] << ", timing-driven " << tns[1];
}

// The closing lines of the one-step box legalisers against figures worked out apart from them:
// the displacement from the clusters' moves, the wirelength from a full measure of the cells
// moved with their clusters, the all-pin negative slack from a fresh analysis; the cost is
// labelled by the mode.
TEST_F(BoxLegalise, SummaryLinesAddUpTheKeptOrders) {
  enum Form { groups, scope, members };
  enum Mode { displacement, weighted, timing };
  struct Case {
    Form form;
    Mode mode;
  } cases[] = {{groups, displacement}, {groups, weighted},      {groups, timing},   {scope, displacement},
               {scope, weighted},     {scope, timing},        {members, displacement}, {members, weighted},
               {members, timing}};
  const char* formnames[3] = {"cell groups", "multi-level clusters", "member clusters"};
  const char* modenames[3] = {"displacement", "weighted", "timing-driven"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(formnames[c.form]) + ", " + modenames[c.mode]);
    std::vector<hashref> cells;
    uint64_t parent = 0, driver = 0;
    if (c.mode == timing) {
      start_s27_pairs(cells, c.form == members ? &parent : nullptr);
      ASSERT_FALSE(HasFatalFailure());
      if (c.form == groups) {
        // The same pairs as cell groups of one row by two columns, on the site grid, inside the core.
        const double sw = plsite.width, cx = corexoffset[0];
        const hashref top = design[0].topmodule;
        const std::vector<mlclusters_record> pairs = mlclusters[0];
        clear_test_clusters(0);
        for (const mlclusters_record& r : pairs) {
          const double widest = std::max(placed_width(r.members[0].component(), 0), placed_width(r.members[1].component(), 0));
          double x = std::min(sw * std::round(r.x / sw), sw * std::floor((cx + coreareax[0] - 2 * widest) / sw));
          x = std::max(x, sw * std::ceil(cx / sw - 1e-9));
          add_cellgroup(0, top, r.name, r.component_members(), 0, 1, 2, widest, 1, x - plmodule(0, top).x,
                        int(std::lround((r.y - coreyoffset[0]) / plsite.height)));
        }
      }
      placementstate[0] = 10;
      ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
    } else if (c.form == groups) {
      // Two banks of four flip-flops in a row, both at the same place inside the core.
      start();
      const hashref top = design[0].topmodule;
      for (const char* bank : {"lo", "hi"}) {
        const std::vector<hashref> members = cells_of(bank);
        for (size_t i = 0; i < members.size(); ++i) {
          design[0].components[members[i]].x = corexoffset[0] + 20 + 9.6 * double(i);
          design[0].components[members[i]].y = coreyoffset[0] + 20;
        }
        add_cellgroup(0, top, std::string("bank_") + bank, members, 0, 1, 4, 9.6, 1, 20.0, 2);
      }
      place_every_cell();
    } else {
      hashref chain[4];
      start_chain_beside_blocker("", chain, driver, c.form == members ? &parent : nullptr);
    }
    ASSERT_FALSE(HasFatalFailure());
    const double w = c.mode == weighted ? 0.2 : 1.0;
    displacementweight = w;
    // The lower-left corners of the clusters the run legalises.
    const hashref top = design[0].topmodule;
    auto corners = [&] {
      std::vector<std::pair<double, double>> out;
      if (c.form == groups) {
        for (const cellgroup_record& g : plmodule(0, top).cellgroups)
          out.emplace_back(plmodule(0, top).x + g.originx, coreyoffset[0] + plsite.height * g.originy);
      } else {
        for (const mlclusters_record& r : mlclusters[0])
          if (r.level == 0) out.emplace_back(r.x, r.y);
      }
      return out;
    };
    const auto before = corners();
    std::string out;
    if (c.form == groups) {
      const Result r = run(std::string("legalise_cellgroups -order 0") + (c.mode == timing ? " -timingdriven" : ""));
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      out = r.out;
    } else if (c.form == scope) {
      const Result r = run(std::string("legalise_mlclusters -order 0") + (c.mode == timing ? " -timingdriven" : ""));
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      out = r.out;
    } else {
      if (c.mode == timing) {
        lgtimingdrivenmodeflag = 1;
        // Inside the captured run: evaluated directly.
        legalisation_retime = [this] {
          return Tcl_Eval(interp_, "report_timing -corner 0 -longest -backannotate") == TCL_OK;
        };
      }
      out = captured([&] { EXPECT_TRUE(legalise_mlcluster_mlclusters_members_2D(parent, 0, 0)); });
    }
    const auto after = corners();
    ASSERT_EQ(after.size(), before.size());
    double D = 0;
    for (size_t i = 0; i < before.size(); ++i)
      D += std::hypot(after[i].first - before[i].first, after[i].second - before[i].second);
    EXPECT_GT(D, 0.0) << "nothing moved";
    // The figures apart from the legaliser: the wirelength of the cells where their clusters put
    // them (cell-group members stand still; they are moved here by their group's move).
    double expected = D;
    if (c.form == groups && c.mode != displacement)
      for (size_t g = 0; g < before.size(); ++g)
        for (const hashref m : plmodule(0, top).cellgroups[g].members) {
          design[0].components[m].x += after[g].first - before[g].first;
          design[0].components[m].y += after[g].second - before[g].second;
        }
    if (c.mode == weighted) {
      ASSERT_EQ(run("report_HPWL").status, TCL_OK);
      expected = (1 - w) * THPWL + w * D;
      EXPECT_NEAR(number_after(out, "INFO: Total HPWL: "), THPWL, 1e-3) << out;
    } else if (c.mode == timing) {
      ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
      expected = get_all_pins_negative_slack_longest(0);
      ASSERT_LT(expected, 0.0);
    }
    EXPECT_FALSE(std::isnan(number_after(out, "INFO: Total HPWL: "))) << out;
    const std::string label = c.mode == timing ? " (All-Pin Negative Slack)\n" : " (Weighted Displacement/HPWL cost)\n";
    std::string costline, displacementline;
    const std::string name = c.form == members ? mlclusters[0][parent].name : "";
    switch (c.form) {
      case groups:
        costline = "INFO: Total Cost of Clusters in the Design: ";
        displacementline = "INFO: Total Displacement Cost of Clusters in Design: ";
        break;
      case scope:
        costline = "INFO: Total Cost of Multi-level Clusters in the Design: ";
        displacementline = "INFO: Total Displacement Cost of Multi-level Clusters in Design: ";
        break;
      case members:
        costline = std::string("INFO: Total Cost of Multi-level Clusters of ") +
                   (c.mode == timing ? "Multilevel" : "Multi-level") + " Cluster " + name + ": ";
        displacementline = "INFO: Total Displacement Cost of Multi-level Clusters of Multi-level Cluster " + name + ": ";
        break;
    }
    const double cost = number_after(out, costline);
    EXPECT_NEAR(cost, expected, c.mode == timing ? 2e-3 : 1e-3) << out;
    char figure[64];
    snprintf(figure, sizeof figure, "%.3f", cost);
    EXPECT_NE(out.find(costline + figure + label), std::string::npos) << out;
    EXPECT_NEAR(number_after(out, displacementline), D, 1e-3) << out;
    TearDown();
    SetUp();
  }
}

TEST_F(BoxLegalise, RefusalsAreTclErrors) {
  struct Case {
    const char* mode;  // "" = 2D
    bool groups, mlclusters;
    const char* command;
    const char* line;
  } cases[] = {
      {"", false, false, "legalise_cellgroups -order 0", "ERROR: Module Groups do NOT exist!"},
      // No timing library: the analysis the timing-driven run starts from fails.
      {"", true, false, "legalise_cellgroups -order 0 -timingdriven longest", "ERROR: No Timing Library Loaded."},
      {"", true, true, "legalise_mlclusters -order 0 -timingdriven shortest", "ERROR: No Timing Library Loaded."},
      // Three words without "-order".
      {"", true, false, "legalise_clustersBBs -timingdriven longest", "-order <0 (all)"},
      {"", true, false, "legalise_clustersBBs -order 5", "ERROR: Specified Order must be between 0 and 3!"},
      {"", false, false, "legalise_mlclusters -order 0",
       "ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!"},
      {"2", false, false, "legalise_mlclusters_3D -order 0", "ERROR: Multi-level Clusters do NOT exist!"},
      {"1", true, false, "legalise_cellgroups_3D -order 0",
       "ERROR: Selected Vertical Integration Mode: 2.5D - Perform 3D Legalisation only on Vertical Integration Mode: "
       "3D."},
      {"1", false, true, "legalise_mlclusters_3D -order 0",
       "ERROR: Selected Vertical Integration Mode: 2.5D - Perform 3D Legalisation only on Vertical Integration Mode: "
       "3D."},
      {"", true, false, "legalise_cellgroups_3D -order 0",
       "ERROR: Selected Vertical Integration Mode: 2D - Perform 3D Legalisation only on Vertical Integration Mode: "
       "3D."},
  };
  for (const Case& c : cases) {
    start(c.mode);
    if (c.groups) make_bank_groups();
    if (c.mlclusters) {
      mlcluster_layout s;
      s.components = cells_of("lo");
      s.width = s.height = 20;
      add_mlcluster(0, s);
      finish_mlclusters(0);
    }
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    // The usage goes to the interpreter's result.
    EXPECT_NE((r.out + result()).find(c.line), std::string::npos) << c.command << "\n" << r.out;
    // A refused timing-driven run leaves no timing-driven mode behind for the next command.
    EXPECT_EQ(lgtimingdrivenmodeflag, 0) << c.command;
    TearDown();
    SetUp();
  }
}

}  // namespace
