// Sessions for the quadratic placement tests: small hand-made netlists on a Nangate core with
// their pins placed, and readings of the systems whatever their storage.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/qp_solve.h"

using DenseView = std::vector<std::vector<double>>;

// The matrix of a direction as a dense array, duplicate triplets summed.
inline DenseView system_matrix(int type, int direction) {
  const size_t n = qpsystems->QPsystemorder;
  DenseView m(n, std::vector<double>(n, 0.0));
  if (type == 0) {
    const gsl_matrix* g = direction == 0 ? qpsystems->QPmatrix_X_gsl : qpsystems->QPmatrix_Y_gsl;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j) m[i][j] = gsl_matrix_get(g, i, j);
  } else {
    const cs_dl* t = direction == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs;
    for (long k = 0; k < t->nz; ++k) m[size_t(t->i[k])][size_t(t->p[k])] += t->x[k];
  }
  return m;
}

inline std::vector<double> system_rhs(int type, int direction) {
  std::vector<double> b(qpsystems->QPsystemorder, 0.0);
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = type == 0 ? gsl_vector_get(direction == 0 ? qpsystems->Bvector_X_gsl : qpsystems->Bvector_Y_gsl, i)
                     : (direction == 0 ? qpsystems->Bvector_X_cs : qpsystems->Bvector_Y_cs)[i];
  return b;
}

inline std::vector<double> solution(int type, int direction) {
  std::vector<double> s(totalindexedcomponents, 0.0);
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = type == 0 ? gsl_vector_get(direction == 0 ? qpsystems->QPx_gsl : qpsystems->QPy_gsl, i)
                     : (direction == 0 ? qpsystems->QPx_cs : qpsystems->QPy_cs)[i];
  return s;
}

// Everything a run leaves, released.
inline void release_qp_run() {
  for (int type = 0; type < 5; ++type) {
    clear_QPmatrices(type);
    clear_QPBvectors(type);
    clear_QPsolution(type);
  }
  clear_QPwh_vector();
  clear_componentindexhash();
  clear_componentclusterindexhash();
  clear_level0grouplists();
  clear_componentclusterindexhash_timing_weights();
  totalindexedcomponents = totalindexedgroups = 0;
}

class QPSession : public FloorplanSession {
 protected:
  void TearDown() override {
    release_qp_run();
    b2berrorthresholdmult = 9.0;
    qpnetmodel = NETMODEL_B2B;
    FloorplanSession::TearDown();
  }
  void place_pin(const std::string& name, double x, double y) {
    ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {" + std::to_string(x) + " " + std::to_string(y) +
                  "} " + name)
                  .status,
              TCL_OK);
  }
  // The five-cell design most placement tests share (a NAND2 whose output feeds two inverters,
  // one of which feeds two more), pins a and b on the west side and y on the east, and the cells
  // at the corners given ("{x y} top/uN"), or unplaced.
  static constexpr const char* kFiveCells =
      "module top (a, b, y);\n input a, b;\n output y;\n wire n1, n2;\n"
      " NAND2_X1 u1 (.A1(a), .A2(b), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n INV_X1 u3 (.A(n1), .ZN(y));\n"
      " INV_X1 u4 (.A(n2), .ZN());\n INV_X1 u5 (.A(n2), .ZN());\nendmodule\n";
  void load_five_cells(std::initializer_list<const char*> locations) {
    load_on_core(kFiveCells);
    place_pin("a", 5, 12);
    place_pin("b", 5, 25);
    place_pin("y", 50, 18);
    place_components(locations);
  }
  void extract(int mode) {
    extract_componenthash_connected_components(mode, 0, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
  }
  // The five cells of the clustered runs, every corner on the site grid and on a row (where a
  // cluster of one cell can stand too), with the gate-output CC model.
  void load_five_cells_on_sites() {
    load_five_cells({"{12 8} top/u1", "{30 20} top/u2", "{45 9} top/u3", "{40 26} top/u4", "{21 14} top/u5"});
    design[0].components.for_each([&](hashref, auto& s) {
      s.rec.x = plsite.width * std::lround(s.rec.x / plsite.width);
      s.rec.y = coreyoffset[0] + plsite.height * std::lround((s.rec.y - coreyoffset[0]) / plsite.height);
    });
    extract(CC_GATEOUT);
  }
  // Every component at a random point of a 200 x 200 square (nets of every length, no two
  // objects on one coordinate), then the gate-output CC model, the rows and the net boxes.
  void scatter_and_number(unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> where(0, 200);
    design[0].components.for_each([&](hashref, auto& s) {
      s.rec.x = where(random);
      s.rec.y = where(random);
    });
    extract(CC_GATEOUT);
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    update_componentccBBshash(0);
  }
  hashref component(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find("top/" + name, c)) << name;
    return c;
  }
  size_t row(const std::string& name) {
    const int64_t r = get_componentindex(component(name));
    EXPECT_GE(r, 0) << name;
    return size_t(r);
  }
};
