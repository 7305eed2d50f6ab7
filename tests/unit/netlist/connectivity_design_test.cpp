// Connectivity on loaded designs: the walks against an independent breadth-first search
// on aes_core, the twin listings against the single-threaded ones, and the check of the
// cross references.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../io/design_session.h"
#include "../io/real_designs.h"
#include "cached_lists.h"
#include "reference_reach.h"
#include "../test_files.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/flatconns_pool.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/connectivity/successors.h"
#include "shell/shell_state.h"

namespace {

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
    if (walked != reference_reach(g, direction, 0) && ++mismatches < 5) ADD_FAILURE() << "walk differs from the search at " << sl.name;
    ++checked;
  });
  clear_gatepinhashv();
  EXPECT_EQ(mismatches, 0u);
  EXPECT_GT(checked, 50000u);
  EXPECT_GT(nonempty, checked / 2);
}

// The lists a fill makes for a whole design in one sweep are those of the walks, entry for
// entry, and what it leaves the walks make as before: on a flat design with a special net
// (the clock), a hierarchical one (wires through module ports), and a small hierarchy.
TEST_F(ConnectivityDesign, FilledListsEqualTheWalks) {
  static const UnpackedGzip trio(kDesignData + "epfl/trio_osu018.v.gz", "trio_osu018.v");
  struct Case {
    const char* what;
    std::string lef;  // empty: the session's Nangate library
    std::string netlist;
    size_t filledshare;  // at least 1/filledshare of all gatepin directions answered by the fill
  };
  const Case cases[] = {
      {"aes_core", "", aes_core_netlist(), 3},
      {"trio", kDesignData + "osu/osu018_stdcells.lef", trio.path, 3},
      {"hier", "", kDesignData + "verilog/hier.v", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.netlist.empty()) continue;
    clear_design_and_library();
    ASSERT_EQ(run("load_lef {" + (c.lef.empty() ? kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " +
                                                      kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef"
                                                : c.lef) +
                  "}")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("load_verilog " + c.netlist).status, TCL_OK);
    StepLists walked, filled;
    const size_t answered = compare_fill_with_walks(0, walked, filled);
    EXPECT_TRUE(filled == walked);
    EXPECT_EQ(filled.lists.size(), 2 * design[0].gatepins.count());
    if (c.filledshare) {
      EXPECT_GT(answered * c.filledshare, filled.lists.size());
    }
    size_t differing = 0;
    for (size_t i = 0; i < walked.lists.size() && i < filled.lists.size(); ++i)
      if (walked.lists[i] != filled.lists[i] && ++differing < 3) ADD_FAILURE() << "list " << i << " differs";
  }
}

// The lists live in the step's pool. A fill on one thread or several gives the walks' lists; the
// lists of some pins dropped and asked for again come back fresh while every other list stays
// where it was; clearing the design frees the pool, and a second load gives the first load's lists.
TEST_F(ConnectivityDesign, AesCorePooledListsAcrossThreadsDropsAndReloads) {
  if (!load_aes_core()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  StepLists first;
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE("load " + std::to_string(load));
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE("threads " + std::to_string(threads));
      maxthreads = threads;
      StepLists walked, filled;
      compare_fill_with_walks(0, walked, filled);
      EXPECT_TRUE(filled == walked);
      if (first.lists.empty()) {
        first = walked;
      } else {
        EXPECT_TRUE(walked == first);
      }
    }
    struct Held {
      hashref g;
      int direction;
      const gatepinflatconns_record* list;
    };
    std::vector<Held> held;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      for (int direction : {0, 1})
        if (sl.rec.flatconns[direction]) held.push_back({g, direction, sl.rec.flatconns[direction].get()});
    });
    ASSERT_GT(held.size(), 50000u);
    std::set<hashref> dropped;
    for (size_t i = 0; i < held.size(); i += 97) {
      dropped.insert(held[i].g);
      clear_gatepin_flatconns(held[i].g.bucket, held[i].g.slot, 0);
    }
    EXPECT_TRUE(step_lists(0) == first);  // the dropped ones walked again
    size_t moved = 0;
    for (const Held& h : held)
      if (!dropped.count(h.g) && design[0].gatepins[h.g].flatconns[h.direction].get() != h.list) ++moved;
    EXPECT_EQ(moved, 0u);
    EXPECT_GT(expect_kept_lists_fresh(0), 50000u);
    EXPECT_GT(flatconns_pool(0).held_bytes(), 0u);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    EXPECT_EQ(flatconns_pool(0).held_bytes(), 0u);
    if (load == 0) {
      ASSERT_TRUE(load_aes_core());
    }
  }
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
