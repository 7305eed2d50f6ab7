// Shared fixture of the Verilog reader tests: a small library and files in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "../netlist/netlist_test_util.h"
#include "../test_files.h"

// Cells: AND2 (A, B inputs; Y output), INV (A; Y), DFF (D, CK; Q), MUX4 (D|0..D|3, S; Y).
inline void make_test_library() {
  library.clear();
  library.init_libhash(8);
  struct Cell {
    const char* name;
    std::vector<std::pair<const char*, int>> pins;  // name, Liberty direction code (0 in, 1 out)
  } cells[] = {{"AND2", {{"A", 0}, {"B", 0}, {"Y", 1}}},
               {"INV", {{"A", 0}, {"Y", 1}}},
               {"DFF", {{"D", 0}, {"CK", 0}, {"Q", 1}}},
               {"MUX4", {{"D|0", 0}, {"D|1", 0}, {"D|2", 0}, {"D|3", 0}, {"S", 0}, {"Y", 1}}}};
  for (const auto& c : cells) {
    uint64_t b = 0;
    int s = 0;
    insert_libhash_component(c.name, &b, &s);
    for (const auto& p : c.pins) {
      const int i = insert_libhash_pin(p.first, b, s);
      insert_libhash_pin_type(p.second, b, s, i);
    }
  }
}

class VerilogReaderTest : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    clearioglobals();
    make_test_library();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_verilog_designdata(s);
    library.clear();
    NetlistDb::TearDown();
  }
  std::string file(const std::string& name, const std::string& text) {
    // Test cases run as processes side by side (and other checkouts' tests beside them):
    // each writes into a scratch directory of its own.
    const std::string path = dir_ + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Loads text into step 0; returns the load's result and its output.
  int load(const std::string& text, std::string* out = nullptr) {
    const std::string path = file("design.v", text);
    int rc = 0;
    std::string o = captured([&] { rc = load_verilog_netlist(path, 0); });
    std::remove(path.c_str());
    if (out) *out = o;
    return rc;
  }
  hashref gatepin(const std::string& name) {
    hashref g;
    return design[0].gatepins.find(name, g) ? g : hashref{};
  }
  std::vector<std::string> cons(const std::string& name) {
    std::vector<std::string> out;
    const hashref g = gatepin(name);
    if (g.none()) return {"<none>"};
    for (hashref p : design[0].gatepins[g].cons) out.push_back(design[0].gatepins.name(p));
    return out;
  }
  const ScratchDir scratch_;
  const std::string dir_ = scratch_.path;
};
