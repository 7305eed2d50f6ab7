// The design binary snapshot: a save, clear and load keeps every listing of hierarchical
// designs and of aes_core; damaged files, files in another format and files whose lists
// the Verilog reader could not have built are refused and leave the step empty; tables the
// format cannot hold are not saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../io/design_session.h"
#include "../test_files.h"
#include "io/design_snapshot.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"

namespace {

class DesignSnapshot : public DesignSession {
 protected:
  // Files in a directory of the test process's own: tests run side by side.
  std::string path(const std::string& name) const { return scratch_.file(name); }

  // Everything the listings show of the loaded design: the summary, every module with its
  // ports and submodules, every hierarchical name, the tables and the design check.
  std::string every_listing() {
    std::vector<std::string> modules, hierarchynames;
    design[0].modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
      modules.push_back(sl.name);
      if (!sl.rec.hierarchyname.empty()) hierarchynames.push_back(sl.rec.hierarchyname);
    });
    std::string out = listing("report_design") + listing("report_area") + listing("list_modules");
    for (const std::string& m : modules)
      out += listing("list_verilog_module {" + m + "}") + listing("list_verilog_module_pins {" + m + "}") +
             listing("list_verilog_module_submodules {" + m + "}");
    for (const std::string& h : hierarchynames) out += listing("list_hierarchyname {" + h + "}");
    return out + listing("list_gatepins") + listing("list_components") + listing("list_nets") +
           listing("list_specialnets") + listing("check_design");
  }

  // Saves the loaded design, clears it and loads the file back.
  void round_trip(const std::string& file) {
    Result saved = run("save_design_binary " + file);
    ASSERT_EQ(saved.status, TCL_OK) << saved.out;
    EXPECT_TRUE(contains(saved.out, "INFO: Saving Design Binary Complete."));
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    Result loaded = run("load_design_binary " + file);
    ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
    EXPECT_TRUE(contains(loaded.out, "INFO: Binary Footer successfully read!"));
  }

  void expect_same_listings_after_round_trip(const std::string& file) {
    const std::string before = every_listing();
    round_trip(file);
    // (EXPECT_TRUE: a failure would print two copies of a listing of several megabytes.)
    EXPECT_TRUE(every_listing() == before);
  }

  // A refused file: its ERROR lines, a Tcl error and a step as empty as before the load.
  void expect_refused(const std::string& file, const std::string& message) {
    Result r = run("load_design_binary " + file);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_TRUE(contains(r.out, message)) << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR: Error with Binary Design File")) << r.out;
    EXPECT_FALSE(design[0].gatepins.built());
    EXPECT_FALSE(design[0].components.built());
    EXPECT_FALSE(design[0].modules.built());
    EXPECT_TRUE(design[0].topmodule.none());
    EXPECT_EQ(design[0].allcomponentnum, 0u);
    EXPECT_EQ(verilogloaded[0], 0);
    EXPECT_EQ(flowdata[0], 0);
  }

  const ScratchDir scratch_;
};

TEST_F(DesignSnapshot, HierarchicalDesignsKeepEveryListing) {
  // Three levels (5 instances), and three levels whose ports are a bus and a renamed port:
  // the header port tables are rebuilt from the port entries.
  for (const char* netlist : {"verilog/hier.v", "verilog/hier_bus_ports.v"}) {
    SCOPED_TRACE(netlist);
    ASSERT_EQ(load(netlist).status, TCL_OK);
    expect_same_listings_after_round_trip(path("hier.qelb"));
    // A step that holds a netlist is refused.
    Result again = run("load_design_binary " + path("hier.qelb"));
    EXPECT_EQ(again.status, TCL_ERROR);
    EXPECT_TRUE(contains(again.out, "ERROR: VERILOG Netlist is Loaded For the Current Flow Step."));
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

TEST_F(DesignSnapshot, AesCoreKeepsEveryListing) {
  const std::string netlist = aes_core_netlist();
  if (netlist.empty()) GTEST_SKIP() << "aes_core netlist could not be unpacked";
  ASSERT_EQ(run("load_verilog " + netlist).status, TCL_OK);
  expect_same_listings_after_round_trip(path("aes_core.qelb"));
}

// The instance and pin totals count what edits added; the tables' sizes do not. (The instances
// are the cells: the two submodule instances are none.)
TEST_F(DesignSnapshot, TotalsKeepTheEditsSinceTheNetlistWasRead) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  ASSERT_EQ(run("eco_insert_buffer BUF_X1 -from top/g3/ZN").status, TCL_OK);
  const std::string totals = "3 Gate-Level Instances, 33 Gate-Level Pins";
  const std::string edited = "4 Gate-Level Instances, 35 Gate-Level Pins";
  ASSERT_TRUE(contains(listing("report_design"), edited)) << listing("report_design");
  round_trip(path("edited.qelb"));
  EXPECT_TRUE(contains(listing("report_design"), edited)) << listing("report_design");
  EXPECT_FALSE(contains(listing("report_design"), totals));
}

std::string file_bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// A damaged file is refused before its body is interpreted; a file edited and sealed
// again with a fresh checksum (as a faulty writer would leave it) is refused field by field.
TEST_F(DesignSnapshot, DamagedFilesAreRefused) {
  ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
  const std::string file = path("good.qelb");
  ASSERT_EQ(run("save_design_binary " + file).status, TCL_OK);
  const std::string good = file_bytes(file);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);

  // Magic, revision, depth, special nets, format version; then the checksum and the body.
  const size_t version = 4 + 1 + 2 + 40 + 1 + 2 + 1 + 4;
  ASSERT_EQ(good.substr(version, 4), "F02K");
  const size_t body = version + 4 + 16;
  auto replaced = [&](size_t at, const std::string& with) { return good.substr(0, at) + with + good.substr(at + with.size()); };
  auto sealed = [&](std::string bytes) {
    char sum[17];
    snprintf(sum, sizeof sum, "%016llx", (unsigned long long)designbinary_checksum(std::string_view(bytes).substr(body)));
    return bytes.replace(body - 16, 16, sum);
  };
  // The body opens with the totals, then the component section: "CS", its count and 50
  // free slots of bucket 0 before the first record (its name, then its library cell).
  const size_t cs = good.find("CS", body);
  ASSERT_EQ(cs, body + 1 + 8 + 8);
  const size_t firstrec = good.find_first_not_of('0', cs + 2 + 8 + 50);
  const size_t cellref = firstrec + 8 + std::stoul(good.substr(firstrec, 8));
  // A digit of the library cell bucket: a changed one names another cell.
  const size_t digit = good.find_first_of("123456789", cellref);
  std::string flipped = good;
  flipped[digit] = flipped[digit] == '9' ? '8' : char(flipped[digit] + 1);
  // The first version had no version tag and no checksum: its components followed the header.
  const std::string version1 = good.substr(0, version) + good.substr(cs);

  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  const std::string damaged = "does not match the checksum it was saved with: the snapshot is damaged";
  const Case cases[] = {
      {"flipped digit", flipped, damaged.c_str()},
      {"truncated", good.substr(0, good.size() / 2), damaged.c_str()},
      {"truncated in the footer", good.substr(0, good.size() - 3), damaged.c_str()},
      {"trailing byte", good + "0", damaged.c_str()},
      {"checksum not hexadecimal", replaced(body - 16, "x"), damaged.c_str()},
      {"truncated in the checksum", good.substr(0, body - 3), damaged.c_str()},
      {"magic", replaced(3, "X"), "ERROR: Header Error!"},
      {"depth", replaced(version - 7, "49"), "ERROR: HASHDEPTH Error!"},
      {"first format", version1, "ERROR: The Design Binary is in format version 1; this build reads version 2 only."},
      {"later format", replaced(version + 1, "03"), "format version 3; this build reads version 2 only."},
      {"sealed: count not a number", sealed(replaced(cs + 2, "   1x  ")), "ERROR: Invalid Design Binary"},
      {"sealed: count beyond the file", sealed(replaced(cs + 2, "99999999")), "ERROR: Invalid Design Binary"},
      {"sealed: missing library cell", sealed(replaced(cellref, "99999999")), "names a library cell that does not exist"},
      {"sealed: trailing byte", sealed(good + "0"), "ERROR: Expected ME Section End!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(path("bad.qelb"), c.bytes);
    expect_refused(path("bad.qelb"), c.message);
  }
  // The untouched file still loads.
  EXPECT_EQ(run("load_design_binary " + file).status, TCL_OK);
}

// Files written from lists the Verilog reader never builds: each is refused with what is
// wrong, where today's passes would sweep for ever or report an ERROR and go on.
TEST_F(DesignSnapshot, ListsTheReaderCannotBuildAreRefused) {
  auto module = [](const char* name) -> ModuleRec& {
    hashref m;
    EXPECT_TRUE(design[0].modules.find(name, m)) << name;
    return design[0].modules[m];
  };
  auto ref = [](const KeyedTable<ModuleRec>& t, const char* name) {
    hashref m;
    t.find(name, m);
    return m;
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* message;
  };
  const Case cases[] = {
      {"self-loop", [&] { module("leaf").submodules.push_back(ref(design[0].modules, "leaf")); ++module("leaf").owncomponents; },
       "ERROR: Invalid Design Binary: module leaf lists itself as a submodule."},
      {"loop of two",
       [&] {
         // mid and leaf instantiate each other and nothing else does: each has one parent.
         auto& top = module("top").submodules.items;
         top.erase(std::find(top.begin(), top.end(), ref(design[0].modules, "mid")));
         --module("top").owncomponents;
         module("leaf").submodules.push_back(ref(design[0].modules, "mid"));
         ++module("leaf").owncomponents;
       },
       "instantiates itself through its submodules."},
      {"submodule of two modules",
       [&] { module("top").submodules.push_back(ref(design[0].modules, "leaf")); ++module("top").owncomponents; },
       "ERROR: Invalid Design Binary: module leaf is a submodule of module "},
      {"duplicate component list",
       [&] { module("mid").components.push_back(module("mid").components[0]); ++module("mid").owncomponents; },
       "ERROR: Invalid Design Binary: component mid/g2 is listed by module mid twice."},
      {"component of two modules",
       [&] { module("top").components.push_back(module("leaf").components[0]); ++module("top").owncomponents; },
       "ERROR: Invalid Design Binary: component leaf/g1 is listed by module "},
      {"duplicate connection list",
       [&] {
         hashref g;
         ASSERT_TRUE(design[0].gatepins.find("mid/g2/ZN", g));
         ASSERT_FALSE(design[0].gatepins[g].cons.empty());
         design[0].gatepins[g].cons.push_back(design[0].gatepins[g].cons[0]);
       },
       "gatepin mid/g2/ZN lists its connection to"},
      {"wrong own component count", [&] { module("leaf").owncomponents = 2; },
       "module leaf counts 2 components of its own but lists 1 components and 0 submodules."},
      {"wrong top total", [&] { ++module("top").totalcomponents; },
       "ERROR: Inconsistency Detected in Top-level Module's Component or Gatepin Counts."},
      {"port entries of no header", [&] { module("mid").ports[0].order = 3; },
       "ERROR: Invalid Design Binary: the ports of module mid do not form a module header."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load("verilog/hier.v").status, TCL_OK);
    c.change();
    ASSERT_EQ(run("save_design_binary " + path("changed.qelb")).status, TCL_OK);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    expect_refused(path("changed.qelb"), c.message);
  }
}

// A bucket whose records reach slot 50 does not fit the format: refused before anything is kept.
TEST_F(DesignSnapshot, TablesTheFormatCannotHoldAreRefused) {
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
  EXPECT_FALSE(file_exists(file));  // no partial file left
}

}  // namespace
