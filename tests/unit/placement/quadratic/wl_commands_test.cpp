// The wirelength-only placement commands on real designs (the EPFL adder and i2c controller on
// OSU 0.18 cells): every direct solver gives the same placement; the refusals change nothing;
// a completed run leaves state 7. The sanitizer build leaves the larger designs out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <cmath>
#include <map>
#include <regex>

#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "qp_fixture.h"

namespace {

class WLCommands : public QPSession {
 protected:
  void load_real(const std::string& path) {
    use_osu();
    ASSERT_EQ(load_file(path).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
  }
  std::map<std::string, std::pair<double, double>> positions() {
    std::map<std::string, std::pair<double, double>> out;
    design[0].components.for_each(
        [&](hashref c, auto& s) { out[design[0].components.name(c)] = {s.rec.x, s.rec.y}; });
    return out;
  }
  static std::string bounds_lines(const std::string& out) {
    static const std::regex line("INFO: Minimum WL Solution [xy]-coordinates bounds: [-0-9.]+ - [-0-9.]+");
    std::string found;
    for (std::sregex_iterator i(out.begin(), out.end(), line), e; i != e; ++i) found += i->str() + "\n";
    return found;
  }
  void solvers_agree(const std::string& path) {
    load_real(path);
    std::string firstbounds;
    std::map<std::string, std::pair<double, double>> first;
    for (int s : {0, 1, 2}) {
      SCOPED_TRACE(s);
      const Result r = run("minimise_WL -solver " + std::to_string(s));
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      const std::string bounds = bounds_lines(r.out);
      ASSERT_FALSE(bounds.empty());
      const auto placed = positions();
      if (s == 0) {
        firstbounds = bounds;
        first = placed;
        continue;
      }
      EXPECT_EQ(bounds, firstbounds);
      for (const auto& [name, p] : placed) {
        EXPECT_NEAR(p.first, first[name].first, 1e-6) << name;
        EXPECT_NEAR(p.second, first[name].second, 1e-6) << name;
      }
    }
  }
};

TEST_F(WLCommands, DirectSolversAgreeOnTheAdder) { solvers_agree(TALVO_SOURCE_DIR "/examples/adder_osu018.v"); }

TEST_F(WLCommands, DirectSolversAgreeOnTheI2cController) {
  static const UnpackedGzip netlist(kDesignData + "epfl/i2c_osu018.v.gz", "i2c_osu018.v");
  solvers_agree(netlist.path);
}

TEST_F(WLCommands, RefusalsPrintTheirLineAndChangeNothing) {
  struct Case {
    int stage;  // 0 nothing loaded, 1 netlist, 2 floorplan, 3 pins placed
    const char* command;
    const char* text;  // printed line, or the usage when it starts with "wrong"
  };
  const Case cases[] = {
      {0, "minimise_WL -solver 2", "ERROR: No Design Information Loaded For the Current Flow Step."},
      {1, "minimise_WL_B2B -solver 2",
       "ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Minimising the Total WL."},
      {2, "minimise_WL_clique_weights -solver 2",
       "ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Minimising the "
       "Total WL."},
      {3, "minimise_WL -solver 5", "wrong # args: should be \"minimise_WL -solver <0 (GSL)"},
      {3, "minimise_WL -solver -1", "wrong # args"},
      {3, "minimise_WL 2 -solver", "wrong # args"},
      {3, "minimise_WL -solver", "wrong # args"},
      {3, "minimise_WL_B2B -solver two", "ERROR: TCL Error reading integer argument"},
  };
  int stage = 0;
  use_osu();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    while (stage < c.stage) {
      ++stage;
      const std::string step = stage == 1   ? "load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v"
                               : stage == 2 ? "initialise_floorplan -utilisation 70 -aspectratio 1"
                                            : "io_place";
      ASSERT_EQ(run(step).status, TCL_OK) << step;
    }
    const auto before = positions();
    const int state = placementstate[0];
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR);
    const std::string seen = std::string(c.text).rfind("wrong", 0) == 0 ? result() : r.out;
    EXPECT_NE(seen.find(c.text), std::string::npos) << seen;
    EXPECT_EQ(positions(), before);
    EXPECT_EQ(placementstate[0], state);
    EXPECT_FALSE(componentindexhash);
  }
}

TEST_F(WLCommands, CompletedRunsPrintTheirLinesAndLeaveStateSeven) {
  load_real(TALVO_SOURCE_DIR "/examples/adder_osu018.v");
  qpnetmodel = NETMODEL_CLIQUE;
  Result r = run("minimise_WL_clique_weights -solver 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Attempting to run Global QP-based WL Minimisation, using SuiteSparse CXSparse Library, "
                       "based on existing Top-Level I/O Pin Locations."),
            std::string::npos);
  EXPECT_NE(r.out.find("REPORT: CPU Time = "), std::string::npos);
  EXPECT_NE(r.out.find("INFO: QP WL Minimisation Complete."), std::string::npos);
  r = run("minimise_WL_B2B -solver 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("DEBUG: B2B QP Iteration 0, HPWL = "), std::string::npos);
  EXPECT_NE(r.out.find("DEBUG: End of B2B QP Iteration 5, HPWL = "), std::string::npos);
  EXPECT_EQ(qpnetmodel, NETMODEL_CLIQUE);
  EXPECT_FALSE(componentindexhash);
  EXPECT_FALSE(qpsystems->QPmatrix_X_cs);
  EXPECT_TRUE(qpsystems->QPx_cs.empty());
  EXPECT_NE(run("report_design").out.find("INFO: Design is in Placement State: phaseQPflat - QP Flat Placement."),
            std::string::npos);
  // Every cell inside the core.
  design[0].components.for_each([&](hashref, auto& s) {
    EXPECT_GE(s.rec.x, corexoffset[0] - 1e-9);
    EXPECT_LE(s.rec.x, corexoffset[0] + coreareax[0] + 1e-9);
  });
}

// --- larger designs (not in the sanitizer build) --------------------------------------------------------

class LargeWL : public WLCommands {
 protected:
  void SetUp() override {
    WLCommands::SetUp();
  }
  bool load_shared(const std::string& name) {
    const std::string path = shared_data_dir() + "/epfl/" + name + "_osu018.v";
    if (access(path.c_str(), R_OK) != 0) return false;
    load_real(path);
    return true;
  }
  // The box of the top-level pins.
  void pin_box(double& x0, double& x1, double& y0, double& y1) {
    const plmodule_record& pm = plmodule(0, design[0].topmodule);
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    for (size_t p = 0; p < pm.portpinx.size(); ++p) {
      x0 = std::min(x0, pm.portpinx[p]);
      x1 = std::max(x1, pm.portpinx[p]);
      y0 = std::min(y0, pm.portpiny[p]);
      y1 = std::max(y1, pm.portpiny[p]);
    }
  }
  void numbered_cells_inside_pin_box() {
    double x0, x1, y0, y1;
    pin_box(x0, x1, y0, y1);
    int outside = 0;
    design[0].components.for_each([&](hashref c, auto&) {
      if (get_componentindex(c) < 0) return;
      const placement_position p = component_location(c, 0);
      outside += p.x < x0 - 1e-6 || p.x > x1 + 1e-6 || p.y < y0 - 1e-6 || p.y > y1 + 1e-6;
    });
    EXPECT_EQ(outside, 0);
  }
  // minimise_WL, then the B2B rounds of minimise_WL_B2B one by one, checking each.
  void physics(const std::string& name) {
    if (!load_shared(name)) GTEST_SKIP() << name << " not in the shared data";
    ASSERT_EQ(run("minimise_WL -solver 2").status, TCL_OK);
    extract_componenthash_connected_components(CC_ALL, 1, 0);
    ASSERT_EQ(QP_setup(2, 0), 1);  // the numbering of the run just made
    numbered_cells_inside_pin_box();
    release_qp_run();
    extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    init_QPwh_vector(2, 0);
    set_components_location_as_core_area_centre_for_B2B_using_componentindexhash();
    update_componentccBBshash(0);
    double first = 0;
    for (int r = 0; r < 5; ++r) {
      SCOPED_TRACE(r);
      ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
      remove_QPmatrices_duplicates(2);
      ASSERT_EQ(QP_solve(2, 0), 1);
      set_components_location_from_QPx_QPy_vectors_using_componentindexhash(2);
      clear_QPsolution(2);
      update_componentccBBshash(0);
      numbered_cells_inside_pin_box();
      std::string ignore = captured([&] { compute_placement_connections_cost_CCs_HPWL(0); });
      if (r == 0) first = THPWL;
      EXPECT_LE(THPWL, first * 1.001);
    }
  }
};

TEST_F(LargeWL, MultiplierCellsStayInsideThePinBoxAndB2BDoesNotGrow) { physics("multiplier"); }
TEST_F(LargeWL, SqrtCellsStayInsideThePinBoxAndB2BDoesNotGrow) { physics("sqrt"); }

TEST_F(LargeWL, MultiplierCholeskyAndLUAgree) {
  if (!load_shared("multiplier")) GTEST_SKIP();
  ASSERT_EQ(run("minimise_WL -solver 1").status, TCL_OK);
  const auto cholesky = positions();
  ASSERT_EQ(run("minimise_WL -solver 2").status, TCL_OK);
  for (const auto& [name, p] : positions()) {
    EXPECT_NEAR(p.first, cholesky.at(name).first, 1e-6) << name;
    EXPECT_NEAR(p.second, cholesky.at(name).second, 1e-6) << name;
  }
}

TEST_F(LargeWL, MultiplierB2BNetsHoldTwiceTheirSpan) {
  if (!load_shared("multiplier")) GTEST_SKIP();
  ASSERT_EQ(run("minimise_WL -solver 2").status, TCL_OK);
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
  update_componentccBBshash(0);
  b2berrorthresholdmult = 1e-9;
  std::vector<double> x(totalindexedcomponents), y(totalindexedcomponents);
  design[0].components.for_each([&](hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    const placement_position p = component_location(c, 0);
    if (r >= 0) x[size_t(r)] = p.x, y[size_t(r)] = p.y;
  });
  std::vector<uint64_t> rows, columns;
  std::vector<double> values;
  netBB_record bb;
  int nets = 0, bad = 0;
  design[0].components.for_each([&](hashref c, auto&) {
    if ((*cccomponenthash[0])[c].cc.empty()) return;
    get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, 0);
    if (bb.ionet == 1 || bb.size < 2) return;
    ++nets;
    for (int d = 0; d < 2; ++d) {
      const size_t most = 4 * (2 * bb.size - 3);
      rows.assign(most, 0), columns.assign(most, 0), values.assign(most, 0);
      uint64_t n = 0;
      enumerate_B2B_clique_edges_cccomponenthash(c.bucket, c.slot, d == 0 ? bb.xminindex : bb.yminindex,
                                                 d == 0 ? bb.xmaxindex : bb.ymaxindex, 0, bb.size, d, &n,
                                                 rows.data(), columns.data(), values.data(), 0,
                                                 B2B_components_edge_add_to_QPmatrix);
      const std::vector<double>& v = d == 0 ? x : y;
      double sum = 0;
      for (uint64_t e = 0; e < n; ++e)
        if (rows[e] != columns[e]) sum += -values[e] * std::pow(v[rows[e]] - v[columns[e]], 2) / 2;
      const double span = d == 0 ? bb.xmax - bb.xmin : bb.ymax - bb.ymin;
      bad += std::fabs(sum - 2 * span) > 1e-9 * span + 1e-8;
    }
  });
  EXPECT_GT(nets, 1000);
  EXPECT_EQ(bad, 0);
}

}  // namespace
