// Bound-to-bound edges: the order and ends of each walk, the checks before it, the count check
// after it, and the edge listings of the net box reports.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/quadratic/b2b_edges.h"

namespace {

// What the recording callbacks saw: one "a b" per edge, ends named "S" (source or port) or by
// their position in the member names, "p" marking a port end.
std::vector<std::string> seen;
std::vector<std::string> members;  // names of the positions, in list order
std::string sourcename;
uint64_t seensize = 0;
uint64_t* seencounter = nullptr;
int seendirection = -1;

std::string end_label(uint64_t ref, int slot, int portflag) {
  if (portflag == -1) return "p";
  const std::string name = design[0].components.name(hashref{ref, slot});
  if (name == sourcename) return "S";
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i] == name) return std::to_string(i);
  return "?" + name;
}

void record_component_edge(uint64_t ab, int as, uint64_t bb, int bs, int direction, uint64_t size, uint64_t* counter,
                           uint64_t*, uint64_t*, double*, int) {
  seen.push_back(end_label(ab, as, 0) + " " + end_label(bb, bs, 0));
  seensize = size;
  seencounter = counter;
  seendirection = direction;
}

void record_port_edge(uint64_t a, int as, uint64_t b, int bs, int af, int bf, int direction, uint64_t size,
                      uint64_t* counter, uint64_t*, uint64_t*, double*, int) {
  seen.push_back(end_label(a, as, af) + " " + end_label(b, bs, bf));
  seensize = size;
  seencounter = counter;
  seendirection = direction;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& e : v) s += (s.empty() ? "" : ", ") + e;
  return s;
}

// u1 drives u2, u3 and u4 (a net of four pins); a drives u1 alone; u4 drives the output y.
// Nangate INV_X1 centres sit 0.19 right of and 0.7 above the corners.
class B2BEdges : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    seen.clear();
    load_on_core("module top (a, y);\n input a;\n output y;\n wire n1, n2, n3;\n"
                 " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
                 " INV_X1 u3 (.A(n1), .ZN(n3));\n INV_X1 u4 (.A(n1), .ZN(y));\nendmodule\n");
    // x: u3 smallest, u4 largest; y: u4 smallest, u3 largest.
    place_components({"{10 10} top/u1", "{20 10} top/u2", "{5 20} top/u3", "{30 5} top/u4"});
    place_ports({"{0 8} a", "{50 20} y"});
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
    ASSERT_TRUE(design[0].components.find("top/u1", u1_));
    sourcename = "top/u1";
    members.clear();
    for (const hashref& m : (*cccomponenthash[0])[u1_].cc) members.push_back(design[0].components.name(m));
    ASSERT_EQ(members, (std::vector<std::string>{"top/u2", "top/u3", "top/u4"}));
  }
  hashref u1_;
};

TEST_F(B2BEdges, ComponentNetWalksEveryBoundCaseInItsOrder) {
  // Positions 0..2 are u2, u3, u4; -1 is the source. Every case joins each other pin to both
  // bounds and the bounds once: 2p - 3 = 5 edges.
  struct Case {
    int64_t m, M;
    const char* edges;
  } cases[] = {
      {-1, -1, "S 0, S 1, S 2, 1 0, 2 0"},  // the first member is the second bound
      {1, 1, "1 S, 1 0, 1 2, 0 S, 2 S"},    // a member bound: the source is the second
      {-1, 2, "S 0, S 1, S 2, 0 2, 1 2"},
      {0, -1, "0 S, 0 1, 0 2, 1 S, 2 S"},
      {0, 2, "0 S, 0 1, 0 2, 1 2, S 2"},
      {2, 0, "2 S, 2 0, 2 1, 1 0, S 0"},
  };
  uint64_t counter = 0;
  for (const Case& c : cases) {
    seen.clear();
    std::string out = captured([&] {
      EXPECT_EQ(enumerate_B2B_clique_edges_cccomponenthash(u1_.bucket, u1_.slot, c.m, c.M, 0, 4, 1, &counter, nullptr,
                                                           nullptr, nullptr, 0, record_component_edge),
                5u);
    });
    EXPECT_EQ(joined(seen), c.edges) << c.m << " " << c.M;
    EXPECT_EQ(out, "") << c.m << " " << c.M;
    // Size, direction and the caller's storage pass through untouched.
    EXPECT_EQ(seensize, 4u);
    EXPECT_EQ(seendirection, 1);
    EXPECT_EQ(seencounter, &counter);
    EXPECT_EQ(counter, 0u);
  }
  // Two pins: the one edge between source and member.
  seen.clear();
  enumerate_B2B_clique_edges_cccomponenthash(u1_.bucket, u1_.slot, 0, -1, 0, 2, 0, nullptr, nullptr, nullptr, nullptr,
                                             0, record_component_edge);
  EXPECT_EQ(joined(seen), "0 S");
}

TEST_F(B2BEdges, ChecksBeforeTheWalkAndTheCountCheckAfterIt) {
  hashref u2;
  ASSERT_TRUE(design[0].components.find("top/u2", u2));
  struct Case {
    const char* what;
    hashref component;
    int64_t m, M;
    int ionet;
    uint64_t size;
    bool withcallback;
    uint64_t edges;
    const char* out;  // the whole console output
  } cases[] = {
      {"no list", u2, -1, -1, 0, 3, true, 0, "WARNING: Component top/u2 has No Connected Components stored!\n"},
      {"port net", u1_, -1, -1, 1, 4, true, 0, "DEBUG: skipping as is a Top-Level I/O\n"},
      {"no members", u1_, -1, -1, 0, 0, true, 0, ""},
      // A bound that names no position makes no edge; the count check reports the net.
      {"bound past the list", u1_, -1, 7, 0, 4, true, 0,
       "ERROR:  Inconsistent B2B Number of Edges for Component: ccsize = 4, count = 0, B2B edges count = 5\n"},
      // Counting alone runs the same checks.
      {"counting", u1_, 1, 1, 0, 4, false, 5, ""},
      {"counting, bad bound", u1_, -3, 1, 0, 4, false, 0,
       "ERROR:  Inconsistent B2B Number of Edges for Component: ccsize = 4, count = 0, B2B edges count = 5\n"},
  };
  for (const Case& c : cases) {
    seen.clear();
    uint64_t edges = 99;
    const std::string out = captured([&] {
      edges = enumerate_B2B_clique_edges_cccomponenthash(c.component.bucket, c.component.slot, c.m, c.M, c.ionet,
                                                         c.size, 0, nullptr, nullptr, nullptr, nullptr, 0,
                                                         c.withcallback ? record_component_edge : nullptr);
    });
    EXPECT_EQ(edges, c.edges) << c.what;
    EXPECT_EQ(seen.size(), c.withcallback ? c.edges : 0u) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
  }
}

TEST_F(B2BEdges, IgnoredMembersTakePartInNoEdge) {
  const int flags[] = {0, 1, 0};
  struct Case {
    int64_t m, M;
    int uniquify;
    uint64_t size;  // passed to the callbacks
    const char* edges;
    const char* out;
  } cases[] = {
      // The second bound is the first member not ignored.
      {-1, -1, 1, 3, "S 0, S 2, 2 0", ""},
      {-1, -1, 0, 4, "S 0, S 2, 2 0", ""},
      {0, 2, 1, 3, "0 S, 0 2, S 2", ""},
      {1, 2, 1, 0, "",
       "ERROR: minindex of Component top/u1 is set as ignored! Cannot Enumerate B2B clique edges!\n"},
  };
  for (const Case& c : cases) {
    seen.clear();
    seensize = 0;
    uniquifyclusterccs = c.uniquify;
    const std::string out = captured([&] {
      enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(u1_.bucket, u1_.slot, c.m, c.M, 0, 3, flags, 3, 0,
                                                                 nullptr, nullptr, nullptr, nullptr, 0,
                                                                 record_component_edge);
    });
    uniquifyclusterccs = 1;
    EXPECT_EQ(joined(seen), c.edges) << c.m << " " << c.M;
    EXPECT_EQ(seensize, c.size) << c.m << " " << c.M;
    EXPECT_EQ(out, c.out);
  }
}

TEST_F(B2BEdges, PortNetsSkipModulePinEntriesButCountTheirPositions) {
  // a's list with a submodule pin between two components: positions 0 and 2 are pins of the net.
  auto& list = (*moduleportscc[0])[0].cc;
  hashref u2, u3;
  ASSERT_TRUE(design[0].components.find("top/u2", u2));
  ASSERT_TRUE(design[0].components.find("top/u3", u3));
  list = {ccport_entry{u2, CC_ENTRY_COMPONENT, 1}, ccport_entry{hashref{1, 0}, CC_ENTRY_MODULEGATEPIN, 0},
          ccport_entry{u3, CC_ENTRY_COMPONENT, 1}};
  members = {"top/u2", "?", "top/u3"};
  struct Case {
    int64_t m, M;
    const char* edges;
    const char* out;
  } cases[] = {
      {-1, -1, "p 0, p 2, 2 0", ""},
      {-1, 2, "p 0, p 2, 0 2", ""},
      {2, 0, "2 p, 2 0, p 0", ""},
      // A module pin is no bound.
      {-1, 1, "", "ERROR: Inconsistent B2B Number of Edges for Top-Level I/O: ccsize = 3, count = 0, B2B edges count = 3\n"},
  };
  for (const Case& c : cases) {
    seen.clear();
    const std::string out = captured([&] {
      enumerate_B2B_clique_edges_moduleportscc(0, c.m, c.M, 3, 0, nullptr, nullptr, nullptr, nullptr, 0,
                                               record_port_edge);
    });
    EXPECT_EQ(joined(seen), c.edges) << c.m << " " << c.M;
    EXPECT_EQ(out, c.out);
  }
  // Port flags: -1 on the port end only.
  std::vector<std::string> flags;
  static std::vector<std::string>* into = nullptr;
  into = &flags;
  enumerate_B2B_clique_edges_moduleportscc(
      0, 2, 0, 3, 0, nullptr, nullptr, nullptr, nullptr, 0,
      [](uint64_t, int, uint64_t, int, int af, int bf, int, uint64_t, uint64_t*, uint64_t*, uint64_t*, double*, int) {
        into->push_back(std::to_string(af) + "/" + std::to_string(bf));
      });
  EXPECT_EQ(joined(flags), "0/-1, 0/0, -1/0");
  list.clear();
  const std::string out = captured([&] {
    enumerate_B2B_clique_edges_moduleportscc(0, -1, -1, 3, 0, nullptr, nullptr, nullptr, nullptr, 0, record_port_edge);
  });
  EXPECT_EQ(out, "WARNING: Module Port a has No Connected Components stored!\n");
}

// The lines between a listing's header and the next header.
std::string block(const std::string& out, const std::string& header, const std::string& next) {
  const size_t from = out.find(header);
  if (from == std::string::npos) return "<no " + header + ">";
  const size_t start = from + header.size();
  const size_t end = next.empty() ? out.size() : out.find(next, start);
  return out.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST_F(B2BEdges, ReportsListTheEdgesOfBothDirections) {
  const Result r = run("report_component_CC_net_BB_size top/u1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // x: u3 is the minimum, u4 the maximum; y the other way round. A direction line before
  // every edge line.
  EXPECT_EQ(block(r.out, "DEBUG: x-coordinate B2B Clique Edges:\n", "DEBUG: y coordinate"),
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge top/u3 -> top/u1\n"
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge top/u3 -> top/u2\n"
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge top/u3 -> top/u4\n"
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge top/u2 -> top/u4\n"
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge top/u1 -> top/u4\n");
  EXPECT_EQ(block(r.out, "DEBUG: y coordinate B2B Clique Edges:\n", ""),
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge top/u4 -> top/u1\n"
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge top/u4 -> top/u2\n"
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge top/u4 -> top/u3\n"
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge top/u2 -> top/u3\n"
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge top/u1 -> top/u3\n");

  const Result port = run("report_moduleport_CC_net_BB_size a");
  ASSERT_EQ(port.status, TCL_OK) << port.out;
  EXPECT_EQ(block(port.out, "DEBUG: x-coordinate B2B Clique Edges:\n", "DEBUG: y coordinate"),
            "DEBUG: * x-coordinate:\nDEBUG: * B2B edge a -> top/u1\n");
  EXPECT_EQ(block(port.out, "DEBUG: y coordinate B2B Clique Edges:\n", ""),
            "DEBUG: * y-coordinate\nDEBUG: * B2B edge a -> top/u1\n");

  // u4 drives y: its net is the port's, listed under the port, so the component lists none.
  const Result io = run("report_component_CC_net_BB_size top/u4");
  ASSERT_EQ(io.status, TCL_OK) << io.out;
  EXPECT_EQ(io.out.find("B2B edge"), std::string::npos) << io.out;
}

}  // namespace
