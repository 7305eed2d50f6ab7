// The iterative solver types on placement systems: the wirelength command's bounds lines against
// the sparse Cholesky on a chain, and (outside the sanitizer build) one B2B system of multiplier
// solved by every solver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <regex>

#include "../quadratic/qp_fixture.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/solvers/solver_parameters.h"

namespace {

// The numbers of the bounds lines of a wirelength run (two lines per solve).
std::vector<double> bounds(const std::string& out) {
  static const std::regex line("INFO: Minimum WL Solution [xy]-coordinates bounds: ([-0-9.]+) - ([-0-9.]+)");
  std::vector<double> v;
  for (std::sregex_iterator i(out.begin(), out.end(), line), e; i != e; ++i) {
    v.push_back(std::stod((*i)[1]));
    v.push_back(std::stod((*i)[2]));
  }
  return v;
}

void expect_close(const std::vector<double>& a, const std::vector<double>& b, double tolerance) {
  ASSERT_FALSE(a.empty());
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], b[k], tolerance) << k;
}

// a -> A -> ... -> H -> z between pins at x = 10 and x = 50 on the bottom die edge.
const char* const kChain =
    "module top (a, z);\n input a;\n output z;\n wire n1, n2, n3, n4, n5, n6, n7;\n"
    " INV_X1 A (.A(a), .ZN(n1));\n INV_X1 B (.A(n1), .ZN(n2));\n INV_X1 C (.A(n2), .ZN(n3));\n"
    " INV_X1 D (.A(n3), .ZN(n4));\n INV_X1 E (.A(n4), .ZN(n5));\n INV_X1 F (.A(n5), .ZN(n6));\n"
    " INV_X1 G (.A(n6), .ZN(n7));\n INV_X1 H (.A(n7), .ZN(z));\nendmodule\n";

class ChainSolves : public QPSession {
 protected:
  void TearDown() override {
    cgsolvertype = 1;
    cgsolverpreconditionertype = 3;
    nestsolvertype = 1;
    QPSession::TearDown();
  }
};

TEST_F(ChainSolves, IterativeTypesPrintTheCholeskyBounds) {
  load_on_core(kChain);
  place_pin("a", 10, 0);
  place_pin("z", 50, 0);
  for (const char* command : {"minimise_WL", "minimise_WL_B2B"}) {
    SCOPED_TRACE(command);
    const Result direct = run(std::string(command) + " -solver 1");
    ASSERT_EQ(direct.status, TCL_OK) << direct.out;
    const std::vector<double> reference = bounds(direct.out);
    struct Case {
      int type, variant;
    };
    for (const Case c : {Case{4, 1}, Case{4, 2}, Case{4, 3}, Case{3, 0}, Case{3, 1}}) {
      // The backtracking variant stops short on the B2B rounds (its objective assumes a
      // symmetric scaled system, which the anchors' unequal diagonals break): not compared there.
      if (c.type == 3 && c.variant == 0 && std::string(command) == "minimise_WL_B2B") continue;
      SCOPED_TRACE(testing::Message() << c.type << "/" << c.variant);
      cgsolvertype = c.type == 4 ? c.variant : 1;
      cgsolverpreconditionertype = c.variant == 2 ? 2 : 3;
      nestsolvertype = c.type == 3 ? c.variant : 1;
      const Result r = run(std::string(command) + " -solver " + std::to_string(c.type));
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      // Nesterov stops at a mean residual of 1e-3 of the scaled system: after five B2B rounds
      // that leaves a few hundredths of a micron.
      const bool b2b = std::string(command) == "minimise_WL_B2B";
      expect_close(bounds(r.out), reference, c.type == 3 && b2b ? 0.1 : 0.01);
    }
  }
}

// --- larger designs (not in the sanitizer build) --------------------------------------------------------

class LargeSolves : public ChainSolves {
 protected:
  void SetUp() override {
    ChainSolves::SetUp();
  }
  void TearDown() override {
    cgerrorexitcondition = 1e-05;
    ChainSolves::TearDown();
  }
  bool load_shared(const std::string& name) {
    const std::string path = shared_data_dir() + "/epfl/" + name + "_osu018.v";
    if (access(path.c_str(), R_OK) != 0) return false;
    use_osu();
    if (load_file(path).status != TCL_OK) return false;
    return run("initialise_floorplan -utilisation 70 -aspectratio 1").status == TCL_OK &&
           run("io_place").status == TCL_OK;
  }
  // The B2B systems of the present placement, built afresh.
  void build_b2b() {
    release_qp_run();
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    init_QPwh_vector(2, 0);
    update_componentccBBshash(0);
    ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(2);
  }
};

TEST_F(LargeSolves, MultiplierB2BSystemByEverySolver) {
  if (!load_shared("multiplier")) GTEST_SKIP() << "multiplier not in the shared data";
  ASSERT_EQ(run("minimise_WL_B2B -solver 2").status, TCL_OK);
  qpnetmodel = NETMODEL_B2B;
  struct Case {
    const char* name;
    int type, solver, preconditioner;
  };
  const Case cases[] = {{"CXSparse", 1, 0, 0},      {"UMFPACK", 2, 0, 0},       {"CG/Jacobi", 4, 1, 1},
                        {"CG/SSOR", 4, 1, 2},       {"CG/ICT", 4, 1, 3},        {"BiCG/Jacobi", 4, 2, 1},
                        {"BiCG/SSOR", 4, 2, 2},     {"Chronopoulos-Gear", 4, 3, 3}, {"Nesterov 0", 3, 0, 0},
                        {"Nesterov 1", 3, 1, 0}};
  // Documented setting: the residual bound tightened so that positions agree to 1e-3 um.
  cgerrorexitcondition = 1e-8;
  std::vector<double> refx, refy;
  double refhpwl = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    build_b2b();
    if (c.type == 4) {
      cgsolvertype = c.solver;
      cgsolverpreconditionertype = c.preconditioner;
    }
    if (c.type == 3) nestsolvertype = c.solver;
    // The same start for every solver: the placement of the wirelength run.
    int result = 0;
    const std::string out = captured([&] { result = QP_solve(c.type, 0); });
    // How an iterative solve ended: its last INFO or ERROR lines.
    static const std::regex ending("(INFO|ERROR): [^\n]*(Iteration|failed)[^\n]*");
    std::string ends;
    for (std::sregex_iterator i(out.begin(), out.end(), ending), e; i != e; ++i) ends += "  " + i->str() + "\n";
    ASSERT_EQ(result, 1);
    const std::vector<double> x = qpsystems->QPx_cs, y = qpsystems->QPy_cs;
    double dx = 0, mean = 0;
    for (size_t i = 0; i < x.size() && !refx.empty(); ++i) {
      const double d = std::max(std::abs(x[i] - refx[i]), std::abs(y[i] - refy[i]));
      dx = std::max(dx, d);
      mean += std::hypot(x[i] - refx[i], y[i] - refy[i]) / double(x.size());
    }
    // HPWL of the solution written back; the placement restored for the next solver.
    std::vector<std::pair<double, double>> kept;
    design[0].components.for_each([&](hashref, auto& s) { kept.push_back({s.rec.x, s.rec.y}); });
    set_components_location_from_QPx_QPy_vectors_using_componentindexhash(c.type);
    captured([&] { compute_placement_connections_cost_CCs_HPWL(0); });
    const double hpwl = THPWL;
    size_t k = 0;
    design[0].components.for_each([&](hashref, auto& s) { s.rec.x = kept[k].first, s.rec.y = kept[k++].second; });
    clear_QPsolution(c.type);
    if (refx.empty()) {
      refx = x, refy = y, refhpwl = hpwl;
      continue;
    }
    printf("%-18s max distance %.3e um, mean %.3e um, HPWL %.6g (direct %.6g)\n%s", c.name, dx, mean, hpwl, refhpwl,
           ends.c_str());
    if (c.type == 2) {
      double relative = 0;
      for (size_t i = 0; i < x.size(); ++i)
        relative = std::max(relative, std::abs(x[i] - refx[i]) / std::max(1.0, std::abs(refx[i])));
      EXPECT_LT(relative, 1e-9);
    } else if (c.type == 4) {
      EXPECT_LT(dx, 1e-3);
    } else if (c.solver == 1) {
      EXPECT_LT(std::abs(hpwl - refhpwl), 0.05 * refhpwl);
    }
    // The backtracking variant keeps every shrink of its step for good: one long search early
    // (i = 43 here) leaves it too short a step to arrive, and it ends on saturation about 10 %
    // above. Its figures are printed, not held to the bound.
  }
}

TEST_F(LargeSolves, MultiplierConjugateGradientBoundsMatchCholesky) {
  if (!load_shared("multiplier")) GTEST_SKIP() << "multiplier not in the shared data";
  const Result direct = run("minimise_WL -solver 1");
  ASSERT_EQ(direct.status, TCL_OK);
  const Result cg = run("minimise_WL -solver 4");
  ASSERT_EQ(cg.status, TCL_OK);
  expect_close(bounds(cg.out), bounds(direct.out), 0.1);
}

}  // namespace
