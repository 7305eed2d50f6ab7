// Connectivity on loaded designs: the walks against an independent breadth-first search
// on aes_core, the twin listings against the single-threaded ones, and the binary
// snapshot round trip and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../io/design_session.h"
#include "../test_files.h"
#include "io/design_state.h"
#include "netlist/library_tables.h"
#include "netlist/design_checks.h"
#include "netlist/parse_tables.h"
#include "netlist/successors.h"
#include "shell/shell_state.h"

namespace {

// Fan-out (direction 1) or fan-in (0) of a gatepin by breadth-first search over the raw
// tables: wires, special nets and module ports are crossed, component pins end a path.
// Entries as "component (/pin)" or the top-level port's name, sorted.
std::vector<std::string> bfs(hashref start, int direction, int step) {
  const DesignStep& d = design[step];
  std::set<hashref> visited{start};
  std::vector<hashref> queue{start};
  std::vector<std::string> found;
  auto neighbours = [&](hashref x) {
    std::vector<hashref> out(d.gatepins[x].cons.begin(), d.gatepins[x].cons.end());
    auto specialnet = [&](hashref s) {
      for (hashref m : d.specialnets[s].gatepins) out.push_back(m);
      hashref g;
      if (d.gatepins.find(d.specialnets.name(s), g)) out.push_back(g);
    };
    if (reachablecomponentsusespecialnets == 1) {
      hashref s;
      if (d.specialnets.bucketcount() > 0 && d.specialnets.find(d.gatepins.name(x), s)) specialnet(s);
      if (!d.gatepins[x].specialnet.none()) specialnet(d.gatepins[x].specialnet);
    }
    return out;
  };
  for (size_t q = 0; q < queue.size(); ++q) {
    for (hashref n : neighbours(queue[q])) {
      if (!visited.insert(n).second) continue;
      const GatepinRec& gr = d.gatepins[n];
      if (gr.kind & GATEPIN_COMPONENT) {
        const auto& pin = library.libhash[d.components[gr.owner].libcell].pins[size_t(gr.pinindex)];
        if (std::find(scanpinnames.begin(), scanpinnames.end(), pin.name) != scanpinnames.end()) continue;
        if ((direction == 1 && pin.direction == LIBPIN_INPUT) || (direction == 0 && pin.direction == LIBPIN_OUTPUT))
          found.push_back(d.components.name(gr.owner) + " (/" + pin.name + ")");
      } else if (!gr.owner.none()) {
        const std::string& key = d.gatepins.name(n);
        if (key.size() >= 4 && (key.compare(key.size() - 4, 4, "1'b0") == 0 || key.compare(key.size() - 4, 4, "1'b1") == 0))
          continue;
        if (gr.owner == d.topmodule) {
          const int dir = d.modules[gr.owner].ports[size_t(gr.pinindex)].direction;
          if ((direction == 1 && dir == PORT_OUTPUT) || (direction == 0 && dir == PORT_INPUT)) found.push_back(key);
        }
        queue.push_back(n);
      }
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<std::string> entries_of(const gatepinflatconns_record* r, int step) {
  std::vector<std::string> out;
  if (!r) return out;
  const DesignStep& d = design[step];
  for (size_t i = 0; i < r->gatepins.size(); ++i) {
    if (r->libpins[i] == -1) {
      out.push_back(d.gatepins.name(r->gatepins[i]));
      continue;
    }
    const hashref c = r->gatepins[i];
    out.push_back(d.components.name(c) + " (/" + library.libhash[d.components[c].libcell].pins[size_t(r->libpins[i])].name +
                  ")");
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ConnectivityDesign : public DesignSession {
 protected:
  void TearDown() override {
    maxthreads = 8;
    DesignSession::TearDown();
  }
  bool load_aes_core() {
    const std::string netlist = aes_core_netlist();
    if (netlist.empty()) return false;
    Result r = run("load_verilog " + netlist);
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    return r.status == TCL_OK;
  }
  // Snapshot files in a directory of the test process's own: tests run side by side, and
  // several of them write a file of the same name.
  std::string path(const std::string& name) const { return scratch_.file(name); }
  const ScratchDir scratch_;
};

TEST_F(ConnectivityDesign, AesCoreWalksAgreeWithBreadthFirstSearch) {
  if (!load_aes_core()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  const DesignStep& d = design[0];
  ASSERT_GT(d.specialnets.count(), 0u);  // the clock
  init_gatepinhashv(0);
  size_t checked = 0, mismatches = 0, nonempty = 0;
  d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    // Each pin in its own direction: drivers to their loads, loads to their drivers.
    int direction = -1;
    if (sl.rec.kind == (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) direction = 1;
    if (sl.rec.kind == GATEPIN_COMPONENT) direction = 0;
    if (sl.rec.kind == (GATEPIN_TOPLEVEL | GATEPIN_MODULEPORT)) direction = 1;
    if (sl.rec.kind == (GATEPIN_TOPLEVEL | GATEPIN_MODULEPORT | GATEPIN_OUTPUT)) direction = 0;
    if (direction < 0) return;
    const gatepinflatconns_record* r = nullptr;
    if (direction == 1)
      get_gatepin_successors(g.bucket, g.slot, r, 0);
    else
      get_gatepin_predecessors(g.bucket, g.slot, r, 0);
    const auto walked = entries_of(r, 0);
    if (!walked.empty()) ++nonempty;
    if (walked != bfs(g, direction, 0) && ++mismatches < 5) ADD_FAILURE() << "walk differs from the search at " << sl.name;
    ++checked;
  });
  clear_gatepinhashv();
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(checked, 50000u);
  EXPECT_GT(nonempty, checked / 2);
}

TEST_F(ConnectivityDesign, AesCoreTwinListingsPrintTheSingleThreadedText) {
  if (!load_aes_core()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  const char* listings[] = {"list_gatepins_connections -predecessors", "list_gatepins_connections -allios -successors",
                            "list_components_connections_pins_all -allios", "list_components_connections"};
  for (const char* l : listings) {
    const std::string single = listing(l);
    ASSERT_GT(single.size(), 100000u) << l;
    for (int threads : {1, 2, 8}) {
      maxthreads = threads;
      EXPECT_TRUE(listing(std::string(l).replace(std::string(l).find(' ') == std::string::npos ? std::string(l).size()
                                                                                              : std::string(l).find(' '),
                                                 0, "_MT")) == single)
          << l << " with " << threads << " threads";
    }
  }
}

TEST_F(ConnectivityDesign, SnapshotRoundTripGivesTheSameTables) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  // (Module port tables are not in the snapshot, so the module listing differs by them.)
  const std::string before = listing("list_gatepins") + listing("list_components");
  const std::string file = path("hier.qelb");
  Result saved = run("save_design_binary " + file);
  ASSERT_EQ(saved.status, TCL_OK) << saved.out;
  EXPECT_TRUE(contains(saved.out, "INFO: Saving Design Binary Complete."));
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  Result loaded = run("load_design_binary " + file);
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_TRUE(contains(loaded.out, "INFO: Binary Footer successfully read!"));
  EXPECT_TRUE(listing("list_gatepins") + listing("list_components") == before);
  // A step that holds a netlist is refused.
  Result again = run("load_design_binary " + file);
  EXPECT_EQ(again.status, TCL_ERROR);
  EXPECT_TRUE(contains(again.out, "ERROR: VERILOG Netlist is Loaded For the Current Flow Step."));
  std::remove(file.c_str());
}

TEST_F(ConnectivityDesign, AesCoreSnapshotRoundTrip) {
  if (!load_aes_core()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  const std::string before = listing("list_gatepins");
  const std::string checks = listing("check_design");
  const std::string file = path("aes_core.qelb");
  ASSERT_EQ(run("save_design_binary " + file).status, TCL_OK);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  ASSERT_EQ(run("load_design_binary " + file).status, TCL_OK);
  EXPECT_TRUE(listing("list_gatepins") == before);
  EXPECT_TRUE(listing("check_design") == checks);
  std::remove(file.c_str());
}

// A damaged snapshot is refused field by field: an ERROR, a Tcl error and an empty step.
TEST_F(ConnectivityDesign, DamagedSnapshotsAreRefused) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const std::string file = path("good.qelb");
  ASSERT_EQ(run("save_design_binary " + file).status, TCL_OK);
  std::string good;
  {
    std::ifstream in(file, std::ios::binary);
    good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  const size_t header = 4 + 1 + 2 + 40 + 1 + 2 + 1 + 4;  // magic, revision, depth, special nets
  const size_t cs = good.find("CS");
  ASSERT_EQ(cs, header);
  const size_t gs = good.find("GE") == std::string::npos ? 0 : good.find("GS");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  auto replaced = [&](size_t at, const std::string& with) { return good.substr(0, at) + with + good.substr(at + with.size()); };
  // The component count is the first U8 after "CS"; the first component record follows 50
  // "0" of bucket 0: its library cell bucket is set beyond any library.
  const size_t firstrec = good.find_first_not_of('0', cs + 2 + 8 + 50);
  const size_t namelen = std::stoul(good.substr(firstrec, 8));
  const size_t cellref = firstrec + 8 + namelen;
  const Case cases[] = {
      {"magic", replaced(3, "X"), "ERROR: Header Error!"},
      {"depth", replaced(header - 7, "49"), "ERROR: HASHDEPTH Error!"},
      {"truncated", good.substr(0, good.size() / 2), "ERROR: Invalid Design Binary"},
      {"truncated in the footer", good.substr(0, good.size() - 3), "ERROR: Expected ME Section End!"},
      {"component count beyond the file", replaced(cs + 2, "99999999"), "ERROR: Invalid Design Binary"},
      {"component count not a number", replaced(cs + 2, "   1x  "), "ERROR: Invalid Design Binary"},
      {"library cell that does not exist", replaced(cellref, "99999999"), "ERROR: Invalid Design Binary"},
      {"gatepin section tag", replaced(gs, "GX"), "ERROR: Expected GS Section Start!"},
      {"trailing bytes", good + "0", "ERROR: Expected ME Section End!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = path("bad.qelb");
    {
      std::ofstream out(bad, std::ios::binary);
      out << c.bytes;
    }
    Result r = run("load_design_binary " + bad);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_TRUE(contains(r.out, c.message)) << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: Error with Binary Design File")) << r.out;
    EXPECT_FALSE(design[0].gatepins.built());
    EXPECT_FALSE(design[0].components.built());
    EXPECT_FALSE(design[0].modules.built());
    EXPECT_EQ(verilogloaded[0], 0);
    std::remove(bad.c_str());
  }
  // Every reference of a gatepin connection must lie inside the table.
  {
    const size_t gcount = gs + 2;
    const std::string n = good.substr(gcount, 8);
    const size_t rec = good.find_first_not_of('0', gcount + 8 + 50);
    const size_t len = std::stoul(good.substr(rec, 8));
    const size_t list = rec + 8 + len;  // connection count, then (bucket, slot) pairs
    ASSERT_NE(good[list], '0');
    char beyond[16];
    snprintf(beyond, sizeof beyond, "%8lu", std::stoul(n) + 1);
    const std::string bad = path("bad.qelb");
    {
      std::ofstream out(bad, std::ios::binary);
      out << replaced(list + 8, beyond);
    }
    Result r = run("load_design_binary " + bad);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_TRUE(contains(r.out, "bucket beyond the table")) << r.out;
    EXPECT_FALSE(design[0].gatepins.built());
    std::remove(bad.c_str());
  }
  // The untouched file still loads.
  EXPECT_EQ(run("load_design_binary " + file).status, TCL_OK);
  std::remove(file.c_str());
}

// A bucket whose records reach slot 50 does not fit the format: refused before anything is kept.
TEST_F(ConnectivityDesign, TablesTheFormatCannotHoldAreRefused) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const uint64_t n = gatepinnum(0);
  for (const std::string& name : same_bucket_names("top/extra", n, 52)) {
    hashref r;
    insert_gatepin(0, name, r, 1);
  }
  const std::string file = path("deep.qelb");
  Result r = run("save_design_binary " + file);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Cannot Save Design Binary")) << r.out;
  EXPECT_FALSE(std::ifstream(file).good());  // no partial file left
}

}  // namespace

namespace {

TEST_F(ConnectivityDesign, CrossReferenceVerification) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  EXPECT_FALSE(contains(captured([] { verify_gatepinhash_componenthash_modulehash_crossreferencing(0); }), "DEBUG"));
  hashref g;
  ASSERT_TRUE(design[0].gatepins.find("mid/g2/A2", g));
  design[0].gatepins[g].pinindex = 0;  // now claims to be pin A1
  EXPECT_TRUE(contains(captured([] { verify_gatepinhash_componenthash_modulehash_crossreferencing(0); }),
                       "DEBUG: Gatepinhash Cross Referencing Error at Gatepin mid/g2/A2\n"));
}

}  // namespace
