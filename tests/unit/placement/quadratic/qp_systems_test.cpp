// The initial systems (point-to-point, clique), the hybrid rebuild, the direct solvers on them,
// and the sound handling of stamps outside the system.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/solvers/solver_parameters.h"
#include "qp_fixture.h"
#include "shell/shell_state.h"

namespace {

// a -> A -> B -> C -> z: a chain between two pins at x = 10 and x = 50 on the bottom die edge. The spare
// cell, tied to nothing, only brings the design to the smallest utilisation a floorplan takes.
const char* const kChain =
    "module top (a, z);\n input a;\n output z;\n wire n1, n2;\n"
    " INV_X1 A (.A(a), .ZN(n1));\n INV_X1 B (.A(n1), .ZN(n2));\n INV_X1 C (.A(n2), .ZN(z));\n"
    " INV_X1 spare (.A(1'b0), .ZN());\nendmodule\n";

class Chain : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_on_core(kChain);
    place_pin("a", 10, 0);
    place_pin("z", 50, 0);
  }
};

TEST_F(Chain, PointToPointSystemAndItsSolutionAgreeForEveryDirectSolver) {
  extract(CC_ALL);
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(QP_setup(type, 0), 1);
    remove_QPmatrices_duplicates(type);
    ASSERT_EQ(totalindexedcomponents, 3u);
    const size_t a = row("A"), b = row("B"), c = row("C");
    for (int d = 0; d < 2; ++d) {
      const DenseView m = system_matrix(type, d);
      for (size_t i : {a, b, c}) EXPECT_DOUBLE_EQ(m[i][i], 2.0);
      EXPECT_DOUBLE_EQ(m[a][b], -1.0);
      EXPECT_DOUBLE_EQ(m[b][a], -1.0);
      EXPECT_DOUBLE_EQ(m[b][c], -1.0);
      EXPECT_DOUBLE_EQ(m[c][b], -1.0);
      EXPECT_DOUBLE_EQ(m[a][c], 0.0);
    }
    const std::vector<double> bx = system_rhs(type, 0);
    EXPECT_DOUBLE_EQ(bx[a], 10.0);
    EXPECT_DOUBLE_EQ(bx[b], 0.0);
    EXPECT_DOUBLE_EQ(bx[c], 50.0);
    EXPECT_EQ(check_QPmatrices_QPBvectors(type), 1);
    qpnetmodel = NETMODEL_P2P;
    ASSERT_EQ(QP_solve(type, 0), 1);
    const std::vector<double> x = solution(type, 0), y = solution(type, 1);
    EXPECT_NEAR(x[a], 20.0, 1e-9);
    EXPECT_NEAR(x[b], 30.0, 1e-9);
    EXPECT_NEAR(x[c], 40.0, 1e-9);
    // At the pins' y of 0, pulled back into the core: its bottom plus half the 1.4 cell height.
    for (double v : y) EXPECT_NEAR(v, 5.7, 1e-9);
    double minx, maxx, miny, maxy;
    compute_QPsolution_bounds(minx, maxx, miny, maxy, type);
    EXPECT_NEAR(minx, 20.0, 1e-9);
    EXPECT_NEAR(maxx, 40.0, 1e-9);
    // Written back as corners: the centre less half the 0.38 x 1.4 inverter.
    set_components_location_from_QPx_QPy_vectors_using_componentindexhash(type);
    EXPECT_NEAR(design[0].components[component("B")].x, 30.0 - 0.19, 1e-9);
    EXPECT_NEAR(design[0].components[component("B")].y, 5.0, 1e-9);
    // A second solve without releasing the solution is refused, and releases the run.
    EXPECT_EQ(QP_solve(type, 0), 0);
    EXPECT_FALSE(componentindexhash);
    release_qp_run();
  }
}

TEST_F(Chain, SetupsRefuseWithoutTheirInputs) {
  struct Case {
    int mode;
    bool ports;
    int (*setup)();
    const char* text;
  };
  const Case cases[] = {
      {CC_ALL, false, [] { return QP_setup(2, 0); },
       "ERROR: Module Ports CCs are Empty - Cannot Setup QP without Top-Level I/O Pins Placed!"},
      {CC_GATEOUT, true, [] { return QP_setup(2, 0); }, "ERROR: CCstate is not componentCCsALL - Cannot Setup QP!"},
      {CC_ALL, true, [] { return QP_setup_clique_weights(2, 0, 0, 0, 0, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!"},
      {CC_ALL, true, [] { return QP_resetup_B2B(2, 0, 0, 0, 0, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP B2B!"},
      {CC_ALL, true, [] { return QP_resetup_hybrid(2, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP HYBRID!"},
      {CC_GATEOUT, true, [] { return QP_resetup_B2B(0, 0, 0, 0, 0, 0); },
       "ERROR: GSL Dense Systems are not supported by the B2B Edge Enumeration"},
      {CC_GATEOUT, true, [] { return QP_sized_matrix_resetup_B2B(0, 0, 0, 0, 0, 0); },
       "ERROR: GSL Dense Systems are not supported by the B2B Edge Enumeration"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_moduleportscc(0);
    extract_componenthash_connected_components(c.mode, 0, 0);
    if (c.ports) extract_moduleports_connected_components(design[0].topmodule, 0);
    int result = -1;
    const std::string out = captured([&] { result = c.setup(); });
    EXPECT_EQ(result, 0);
    EXPECT_NE(out.find(c.text), std::string::npos) << out;
    EXPECT_FALSE(qpsystems->QPmatrix_X_cs);
    EXPECT_FALSE(qpsystems->QPmatrix_X_gsl);
  }
}

TEST_F(Chain, StampsOutsideTheSystemAreDroppedWhole) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(allocate_QPsystems(type, 2));
    QP_stamp_edge(type, 0, 0, -1, 5.0);
    QP_stamp_edge(type, 1, 1, 2, 5.0);
    QP_stamp_anchor(type, 0, -1, 5.0, 3.0);
    QP_add_rhs(type, 1, -1, 7.0);
    QP_stamp_edge(type, 2, 0, 1, 5.0);  // no such direction
    QP_stamp_edge(type, 0, 0, 1, 1.0);
    const DenseView x = system_matrix(type, 0), y = system_matrix(type, 1);
    EXPECT_EQ(x, (DenseView{{1.0, -1.0}, {-1.0, 1.0}}));
    EXPECT_EQ(y, (DenseView{{0.0, 0.0}, {0.0, 0.0}}));
    EXPECT_EQ(system_rhs(type, 0), (std::vector<double>{0.0, 0.0}));
    EXPECT_EQ(system_rhs(type, 1), (std::vector<double>{0.0, 0.0}));
    if (type == 1) {
      EXPECT_EQ(qpsystems->QPmatrix_X_cs->nz, 4);
    }
    release_qp_run();
  }
}

TEST_F(Chain, SingularDenseSystemIsAnErrorNotAnAbort) {
  totalindexedcomponents = 2;
  ASSERT_TRUE(allocate_QPsystems(0, 2));
  QP_stamp_edge(0, 0, 0, 1, 1.0);  // no anchor: singular in x
  QP_stamp_anchor(0, 1, 0, 1.0, 3.0);
  int result = -1;
  const std::string out = captured([&] { result = QP_solve(0, 0); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find("ERROR: GSL Reports"), std::string::npos) << out;
  EXPECT_FALSE(qpsystems->QPx_gsl);
  EXPECT_FALSE(qpsystems->QPmatrix_X_gsl);
  EXPECT_FALSE(componentindexhash);
}

TEST_F(Chain, IterativeSolversGiveTheDirectSolution) {
  extract(CC_ALL);
  qpnetmodel = NETMODEL_P2P;
  for (int type : {3, 4}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(QP_setup(type, 0), 1);
    remove_QPmatrices_duplicates(type);
    int result = 0;
    captured([&] { result = QP_solve(type, 0); });
    ASSERT_EQ(result, 1);
    const size_t a = row("A"), b = row("B"), c = row("C");
    const std::vector<double> x = solution(type, 0);
    EXPECT_NEAR(x[a], 20.0, 0.01);
    EXPECT_NEAR(x[b], 30.0, 0.01);
    EXPECT_NEAR(x[c], 40.0, 0.01);
    release_qp_run();
  }
  // A Krylov solver that refuses leaves no solution: the solve fails and releases the run.
  ASSERT_EQ(QP_setup(4, 0), 1);
  remove_QPmatrices_duplicates(4);
  cgsolvertype = 2;
  int result = -1;
  const std::string out = captured([&] { result = QP_solve(4, 0); });
  cgsolvertype = 1;
  EXPECT_EQ(result, 0);
  EXPECT_NE(out.find("ERROR: Change the preconditioner type to Jacobi or SSOR!"), std::string::npos) << out;
  EXPECT_TRUE(qpsystems->QPx_cs.empty());
  EXPECT_TRUE(qpsystems->QPy_cs.empty());
  EXPECT_FALSE(componentindexhash);
  EXPECT_FALSE(qpsystems->QPmatrix_X_cs);
}

struct Entry {
  long i, j;
  double x;
  bool operator==(const Entry& o) const { return i == o.i && j == o.j && x == o.x; }
};

std::vector<Entry> entries(const cs_dl* t) {
  std::vector<Entry> out;
  for (long k = 0; k < t->nz; ++k) out.push_back(Entry{t->i[k], t->p[k], t->x[k]});
  return out;
}

// A stamp sequence with many repeats at scattered positions, in an order that is not sorted.
void stamp_scatter(int n, int edges) {
  for (int k = 0; k < edges; ++k) {
    const int a = (k * 7) % n, b = (k * 13 + 5) % n;
    if (a != b) QP_stamp_edge(1, k % 2, a, b, 1.0 / (k + 3));
    QP_stamp_anchor(1, (k + 1) % 2, b, 0.1 * (k % 5 + 1), double(k));
  }
}

// The library's compressed, duplicate-free form of a triplet, column by column.
std::vector<Entry> library_merge(const cs_dl* t) {
  cs_dl* c = cs_dl_compress(t);
  std::vector<Entry> want;
  if (!c || !cs_dl_dupl(c)) {
    ADD_FAILURE() << "no compressed form";
    cs_dl_spfree(c);
    return want;
  }
  for (long j = 0; j < c->n; ++j)
    for (long q = c->p[j]; q < c->p[j + 1]; ++q) want.push_back(Entry{c->i[q], j, c->x[q]});
  cs_dl_spfree(c);
  return want;
}

TEST_F(Chain, MergedTripletIsTheLibrarysCompressedDuplicateFreeForm) {
  ASSERT_TRUE(allocate_QPsystems(1, 9));
  stamp_scatter(9, 200);
  for (cs_dl* t : {qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs}) {
    const std::vector<Entry> want = library_merge(t);
    ASSERT_EQ(entries(merge_triplet_duplicates(t, "X")), want);
  }
  release_qp_run();
}

TEST_F(Chain, LargeTripletsMergedOnSeveralThreadsGiveTheLibrarysForm) {
  // Tens of thousands of entries on loop threads; few columns give columns of thousands of
  // repeats; hundreds of thousands over many columns are counted in several chunks and summed
  // in several column blocks. A second merge in the same scratch must not see the first one's rows.
  // A few thousand entries over thousands of columns are one chunk of several blocks, merged on
  // one thread at any thread count.
  struct Case {
    int order, edges, threads;
  };
  const Case cases[] = {{3001, 30000, 2}, {3001, 30000, 3}, {3001, 30000, 8},   {9, 40000, 8},
                        {5, 40000, 8},    {9, 40000, 3},    {20011, 250000, 8}, {20011, 250000, 1},
                        {3001, 2000, 1},  {3001, 2000, 8}};
  const int saved = maxthreads;
  for (const Case& c : cases) {
    maxthreads = c.threads;
    ASSERT_TRUE(allocate_QPsystems(1, uint64_t(c.order)));
    stamp_scatter(c.order, c.edges);
    const std::vector<Entry> wantx = library_merge(qpsystems->QPmatrix_X_cs);
    const std::vector<Entry> wanty = library_merge(qpsystems->QPmatrix_Y_cs);
    ASSERT_TRUE(remove_QPmatrices_duplicates(1));
    EXPECT_EQ(entries(qpsystems->QPmatrix_X_cs), wantx) << c.order << " " << c.threads;
    EXPECT_EQ(entries(qpsystems->QPmatrix_Y_cs), wanty) << c.order << " " << c.threads;
    ASSERT_TRUE(allocate_QPsystems(1, uint64_t(c.order)));
    stamp_scatter(c.order, c.edges);
    ASSERT_TRUE(remove_QPmatrices_duplicates(1));
    EXPECT_EQ(entries(qpsystems->QPmatrix_X_cs), wantx) << c.order << " " << c.threads << " again";
  }
  maxthreads = saved;
  release_qp_run();
}

TEST_F(Chain, MatricesMergedSideBySideGiveTheEntriesOfOneThread) {
  auto merged = [](int threads) {
    maxthreads = threads;
    EXPECT_TRUE(allocate_QPsystems(1, 9));
    stamp_scatter(9, 300);
    remove_QPmatrices_duplicates(1);
    return std::make_pair(entries(qpsystems->QPmatrix_X_cs), entries(qpsystems->QPmatrix_Y_cs));
  };
  const int saved = maxthreads;
  const auto one = merged(1), eight = merged(8);
  maxthreads = saved;
  EXPECT_EQ(one.first, eight.first);
  EXPECT_EQ(one.second, eight.second);
  EXPECT_NE(one.first, one.second);
  release_qp_run();
}

TEST_F(Chain, RebuildAfterALargerOneGivesTheSystemOfAFreshOne) {
  auto build = [] {
    EXPECT_TRUE(allocate_QPsystems(1, 5));
    stamp_scatter(5, 30);
    remove_QPmatrices_duplicates(1);
    return std::make_pair(entries(qpsystems->QPmatrix_X_cs), entries(qpsystems->QPmatrix_Y_cs));
  };
  release_qp_run();
  const auto fresh = build();
  const std::vector<double> bx = qpsystems->Bvector_X_cs, by = qpsystems->Bvector_Y_cs;
  // A larger system first: its entries and right-hand sides must not leak into the next one.
  ASSERT_TRUE(allocate_QPsystems(1, 9, 4000, 4000));
  stamp_scatter(9, 500);
  remove_QPmatrices_duplicates(1);
  EXPECT_EQ(build(), fresh);
  EXPECT_EQ(qpsystems->QPmatrix_X_cs->m, 5);
  EXPECT_EQ(qpsystems->QPmatrix_X_cs->n, 5);
  EXPECT_EQ(qpsystems->Bvector_X_cs, bx);
  EXPECT_EQ(qpsystems->Bvector_Y_cs, by);
  release_qp_run();
}

// The sliced stamping's triplets are kept between rebuilds: each call hands them back empty, of
// the order asked, with the room they grew to; more slices add pairs, fewer keep the rest.
TEST_F(Chain, SliceTripletsComeBackEmptyOfTheOrderAskedWithTheirRoom) {
  release_qp_run();
  cs_dl* const* first = QP_slice_triplets(2, 9);
  ASSERT_NE(first, nullptr);
  std::vector<cs_dl*> pairs(first, first + 4);
  for (cs_dl* t : pairs) {
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m, 9);
    EXPECT_EQ(t->n, 9);
    EXPECT_EQ(t->nz, 0);  // triplet form, empty
  }
  EXPECT_EQ(std::set<cs_dl*>(pairs.begin(), pairs.end()).size(), 4u);
  // The first pair grows past its first room.
  const long room = pairs[0]->nzmax;
  for (long k = 0; k < room + 10; ++k) ASSERT_EQ(cs_dl_entry(pairs[0], k % 9, (k * 7) % 9, 1.0), 1);
  const long grown = pairs[0]->nzmax;
  ASSERT_GT(grown, room);
  // A smaller order and more slices: the same triplets first, emptied, at the new order.
  cs_dl* const* again = QP_slice_triplets(3, 5);
  ASSERT_NE(again, nullptr);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(again[k], pairs[k]) << k;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(again[k]->nz, 0) << k;
    EXPECT_EQ(again[k]->m, 5) << k;
    EXPECT_EQ(again[k]->n, 5) << k;
  }
  EXPECT_EQ(again[0]->nzmax, grown);
  // Entries stamped now are all that a triplet holds.
  ASSERT_EQ(cs_dl_entry(again[0], 4, 3, 2.5), 1);
  EXPECT_EQ(again[0]->nz, 1);
  EXPECT_EQ(again[0]->i[0], 4);
  EXPECT_EQ(again[0]->p[0], 3);
  // A triplet compressed meanwhile (not in triplet form) is replaced by a fresh one.
  cs_dl* compressed = cs_dl_compress(again[1]);
  ASSERT_NE(compressed, nullptr);
  std::swap(*compressed, *again[1]);
  cs_dl_spfree(compressed);
  cs_dl* const* third = QP_slice_triplets(1, 7);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third[0], pairs[0]);
  EXPECT_GE(third[1]->nz, 0);
  EXPECT_EQ(third[1]->nz, 0);
  EXPECT_EQ(third[1]->n, 7);
  clear_QPmerge_scratch();  // lets them all go
  release_qp_run();
}

// u1 drives u2 and u3 (a net of three); a reaches u1, u2 drives y, u3 drives z.
const char* const kFork =
    "module top (a, y, z);\n input a;\n output y, z;\n wire n1;\n"
    " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(y));\n INV_X1 u3 (.A(n1), .ZN(z));\n"
    " INV_X1 spare (.A(1'b0), .ZN());\nendmodule\n";

class Fork : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_on_core(kFork);
    place_pin("a", 5, 10);
    place_pin("y", 50, 20);
    place_pin("z", 50, 30);
  }
};

TEST_F(Fork, CliqueOfThreeObjectsWeighsTwoThirdsInEveryStorage) {
  extract(CC_GATEOUT);
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    ASSERT_EQ(QP_setup_clique_weights(type, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(type);
    const size_t u1 = row("u1"), u2 = row("u2"), u3 = row("u3");
    for (int d = 0; d < 2; ++d) {
      const DenseView m = system_matrix(type, d);
      // Each object also has its one two-pin port net (weight 2/2) to a pin.
      for (size_t i : {u1, u2, u3}) EXPECT_NEAR(m[i][i], 4.0 / 3 + 1, 1e-12);
      for (size_t i : {u1, u2, u3})
        for (size_t j : {u1, u2, u3})
          if (i != j) {
            EXPECT_NEAR(m[i][j], -2.0 / 3, 1e-12);
          }
    }
    EXPECT_NEAR(system_rhs(type, 0)[u2], 50.0, 1e-12);
    double zx = 0, zy = 0;
    moduleport_point(2, 0, zx, zy);  // z, the third port
    EXPECT_NEAR(system_rhs(type, 1)[u3], zy, 1e-12);
    release_qp_run();
  }
}

// d drives a net of three (d, e, f) and g a net of four (g, h, k, m); every object also reaches a pin.
const char* const kHybrid =
    "module top (a, b, p, q, r, s, t);\n input a, b;\n output p, q, r, s, t;\n wire n1, n2;\n"
    " INV_X1 d (.A(a), .ZN(n1));\n INV_X1 e (.A(n1), .ZN(p));\n INV_X1 f (.A(n1), .ZN(q));\n"
    " INV_X1 g (.A(b), .ZN(n2));\n INV_X1 h (.A(n2), .ZN(r));\n INV_X1 k (.A(n2), .ZN(s));\n"
    " INV_X1 m (.A(n2), .ZN(t));\nendmodule\n";

TEST_F(QPSession, HybridNetsAreCliquesBelowFourObjectsAndStarsFromFour) {
  load_on_core(kHybrid);
  const char* pins[] = {"a", "b", "p", "q", "r", "s", "t"};
  for (int i = 0; i < 7; ++i) place_pin(pins[i], 5 + 6.0 * i, 0);
  const char* cells[] = {"d", "e", "f", "g", "h", "k", "m"};
  for (int i = 0; i < 7; ++i)
    ASSERT_EQ(run("set_component_location -coordinate {" + std::to_string(10 + 4 * i) + " " +
                  std::to_string(10 + 2 * i) + "} top/" + cells[i])
                  .status,
              TCL_OK);
  extract(CC_GATEOUT);
  ASSERT_EQ(QP_setup_globals_only(0, 0), 1);
  ASSERT_EQ(QP_resetup_hybrid(0, 0), 1);
  const DenseView x = system_matrix(0, 0);
  const size_t d = row("d"), e = row("e"), f = row("f"), g = row("g"), h = row("h"), k = row("k"), m = row("m");
  // The clique of three: every pair at 2/3.
  EXPECT_NEAR(x[d][e], -2.0 / 3, 1e-12);
  EXPECT_NEAR(x[e][f], -2.0 / 3, 1e-12);
  // The star of four: three driver edges of 1/5, no member pairs.
  for (size_t j : {h, k, m}) EXPECT_NEAR(x[g][j], -1.0 / 5, 1e-12);
  EXPECT_EQ(x[h][k], 0.0);
  EXPECT_EQ(x[k][m], 0.0);
  // Diagonal of a star member: its driver edge and its anchor (1/5 each), plus its port net (1).
  EXPECT_NEAR(x[h][h], 2.0 / 5 + 1, 1e-12);
  // The driver: three edges and its anchor, plus the port net of b.
  EXPECT_NEAR(x[g][g], 4.0 / 5 + 1, 1e-12);
  // The anchors pull toward the centroid of the four cell centres.
  double cx = 0;
  for (const char* c : {"g", "h", "k", "m"}) cx += design[0].components[component(c)].x + 0.19;
  cx /= 4;
  const double pinx[] = {11, 29};  // b, r
  EXPECT_NEAR(system_rhs(0, 0)[g], cx / 5 + pinx[0], 1e-9);
  EXPECT_NEAR(system_rhs(0, 0)[h], cx / 5 + pinx[1], 1e-9);
}

// Twelve cells: a chain of eleven from a to y and one that nothing reaches.
TEST_F(QPSession, UnconnectedComponentReportCountsTheIsolatedCell) {
  std::string v = "module top (a, y);\n input a;\n output y;\n wire [10:0] n;\n";
  v += " INV_X1 c0 (.A(a), .ZN(n[0]));\n";
  for (int i = 1; i < 10; ++i)
    v += " INV_X1 c" + std::to_string(i) + " (.A(n[" + std::to_string(i - 1) + "]), .ZN(n[" + std::to_string(i) + "]));\n";
  v += " INV_X1 c10 (.A(n[9]), .ZN(y));\n INV_X1 lone (.A(1'b0), .ZN());\nendmodule\n";
  ASSERT_EQ(load_text(v).status, TCL_OK);
  const Result r = run("report_unconnected_components");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Dumping Unconnected Components:"), std::string::npos);
  EXPECT_NE(r.out.find("top/lone\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: 1 Unconnected Components, 11 Connected Components, 12 Total."), std::string::npos)
      << r.out;
  // The port table it borrowed is gone again.
  EXPECT_TRUE(moduleportspmhash[0].none());
  EXPECT_NE(run("report_unconnected_components x").status, TCL_OK);
}

TEST_F(QPSession, ReportUnconnectedComponentsNeedsADesign) {
  const Result r = run("report_unconnected_components");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Design Information Loaded For the Current Flow Step."), std::string::npos);
}

}  // namespace
