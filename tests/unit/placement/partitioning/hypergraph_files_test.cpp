// The outside partitioners' hypergraph files, read back independently: header counts against the
// body, node numbers in 1..n, node weights from the LEF areas, PaToH's pin count, and the
// hyperedges themselves (a cell with its distinct successors, a port net's distinct cells).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "../placement_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/outside/hypergraph_files.h"
#include "shell/shell_state.h"

namespace {

// g1 drives g2 and g3 (g3 on both its inputs), g2 drives the submodule's s1 (a 2-pin net), g4
// drives an output port's net and g5.
const char* const kSmall = R"(
module sub (p, k, q);
  input p, k;
  output q;
  NAND2_X1 s1 (.A1(p), .A2(k), .ZN(q));
endmodule
module top (a, b, c, y, z, w);
  input a, b, c;
  output y, z, w;
  wire n1, n2, n3;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(n1));
  INV_X1 g2 (.A(n1), .ZN(n2));
  NAND2_X1 g3 (.A1(n1), .A2(n1), .ZN(n3));
  sub u (.p(n2), .k(1'b0), .q(y));
  NOR2_X1 g4 (.A1(n3), .A2(c), .ZN(z));
  INV_X1 g5 (.A(z), .ZN(w));
endmodule
)";

struct read_back {
  std::vector<std::string> header;
  std::vector<std::vector<long>> lines;  // hyperedge lines
  std::vector<long> weights;
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> w;
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

read_back read_file(const std::string& path, size_t edges, bool weighted) {
  std::ifstream in(path);
  read_back r;
  std::string line;
  std::getline(in, line);
  r.header = words(line);
  for (size_t k = 0; k < edges && std::getline(in, line); ++k) {
    std::vector<long> v;
    for (const std::string& w : words(line)) v.push_back(std::stol(w));
    r.lines.push_back(v);
  }
  if (weighted)
    while (std::getline(in, line)) r.weights.push_back(std::stol(line));
  return r;
}

class HypergraphFiles : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    currentflowstep = 0;
    ASSERT_EQ(load_text(kSmall).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    extract_componenthash_connected_components(4, 1, 0);
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
    numbers.build(0);
  }
  std::string name(long node) const { return design[0].components.name(numbers.components[size_t(node - 1)]); }
  std::set<std::string> names(const std::vector<long>& ids) const {
    std::set<std::string> s;
    for (long id : ids) s.insert(name(id));
    return s;
  }
  component_numbering numbers;
};

TEST_F(HypergraphFiles, EveryFormatReadsBackToItsCounts) {
  const auto areas = lef_cell_areas({kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef"});
  const std::set<std::set<std::string>> cellnets = {
      {"top/g1", "top/g2", "top/g3"}, {"top/g2", "sub/s1"}, {"top/g3", "top/g4"}, {"top/g4", "top/g5"}};
  for (const hypergraph_format f : {hypergraph_format::hmetis, hypergraph_format::khmetis, hypergraph_format::mtkahypar,
                                    hypergraph_format::kahypar, hypergraph_format::patoh})
    for (const bool io : {true, false}) {
      SCOPED_TRACE(int(f) * 2 + io);
      const std::string path = scratch_.file("top" + std::to_string(int(f)) + (io ? "io" : ""));
      hypergraph_counts counts;
      testing::internal::CaptureStdout();
      ASSERT_TRUE(write_hypergraph_file(path, f, io, numbers, 0, counts));
      const std::string out = testing::internal::GetCapturedStdout();
      // The output port z's net (g4, g5) is the only port net of two cells.
      const size_t edges = io ? 5 : 4;
      EXPECT_EQ(counts.edges, edges);
      EXPECT_EQ(counts.nodes, 6u);
      EXPECT_NE(out.find("hyperedges Created: " + std::to_string(edges) + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find("Weighted Nodes Assigned 6\n"), std::string::npos) << out;
      const bool weighted = f == hypergraph_format::kahypar || f == hypergraph_format::patoh;
      const read_back r = read_file(path, edges, weighted);
      ASSERT_EQ(r.lines.size(), edges);
      size_t pins = 0;
      std::multiset<std::set<std::string>> seen;
      size_t portweights = 0;  // a port line weighs its cells, a cell line its successors
      for (std::vector<long> line : r.lines) {
        if (weighted) {
          const long w = line.front();
          line.erase(line.begin());
          EXPECT_TRUE(w == long(line.size()) || w == long(line.size()) - 1) << w;
          portweights += w == long(line.size());
        }
        for (long id : line) {
          EXPECT_GE(id, 1);
          EXPECT_LE(id, 6);
        }
        pins += line.size();
        seen.insert(names(line));
      }
      std::multiset<std::set<std::string>> expected(cellnets.begin(), cellnets.end());
      if (io) expected.insert({"top/g4", "top/g5"});
      EXPECT_EQ(seen, expected);
      if (weighted) {
        EXPECT_EQ(portweights, io ? 1u : 0u);
      }
      const std::string e = std::to_string(edges);
      switch (f) {
        case hypergraph_format::hmetis:
        case hypergraph_format::khmetis:
        case hypergraph_format::mtkahypar: EXPECT_EQ(r.header, (std::vector<std::string>{e, "6"})); break;
        case hypergraph_format::kahypar: EXPECT_EQ(r.header, (std::vector<std::string>{e, "6", "11"})); break;
        case hypergraph_format::patoh:
          EXPECT_EQ(r.header, (std::vector<std::string>{"1", "6", e, std::to_string(pins), "3"}));
          break;
      }
      if (weighted) {
        ASSERT_EQ(r.weights.size(), 6u);
        for (size_t k = 0; k < 6; ++k) {
          const hashref lc = design[0].components[numbers.components[k]].libcell;
          EXPECT_EQ(r.weights[k], long(std::ceil(areas.at(library.libhash.name(lc)))));
        }
      }
    }
}

TEST_F(HypergraphFiles, AFileThatCannotBeWrittenIsRefused) {
  hypergraph_counts counts;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(write_hypergraph_file(scratch_.file("none/top.hgr"), hypergraph_format::hmetis, true, numbers, 0, counts));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to open hMETIS hypergraph file"),
            std::string::npos);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(write_fix_components_file(scratch_.file("fix.txt"), 7, "ERROR: x\n"));
  testing::internal::GetCapturedStdout();
  std::ifstream in(scratch_.file("fix.txt"));
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "-1\n-1\n-1\n-1\n-1\n-1\n-1\n");
}

}  // namespace
