// Sessions for the placement tests: a design session with the Nangate 45 nm or the OSU
// 0.18 um library, netlists written from text, and independent readings of LEF cell sizes
// and of the cells a Verilog file instantiates.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/shared_data.h"
#include "../io/design_session.h"
#include "../test_files.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"

inline const std::string kOsuLef = kDesignData + "osu/osu018_stdcells.lef";
inline const std::string kNangateLefs =
    kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " + kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef";

// A design session whose library is chosen by the fixture (Nangate unless osu()).
class PlacementSession : public DesignSession {
 protected:
  void SetUp() override { DesignSession::SetUp(); }
  // Replaces the Nangate library with the OSU one.
  void use_osu() {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
  }
  // Loads Verilog text into the current flow step.
  Result load_text(const std::string& text, const std::string& name = "design.v") {
    const std::string file = scratch_.file(name);
    write_file(file, text);
    return run("load_verilog " + file);
  }
  Result load_file(const std::string& path) { return run("load_verilog " + path); }
  // A module of step 0 by name; the test fails when there is none.
  hashref module(const std::string& name) {
    hashref m;
    EXPECT_TRUE(design[0].modules.find(name, m)) << name;
    return m;
  }
  const ScratchDir scratch_;
};

// "MACRO name ... SIZE w BY h" of LEF files, read without the program's reader.
inline std::map<std::string, double> lef_cell_areas(const std::vector<std::string>& files) {
  std::map<std::string, double> areas;
  for (const std::string& f : files) {
    std::istringstream in(read_file(f));
    std::string word, macro;
    while (in >> word) {
      if (word == "MACRO") {
        in >> macro;
      } else if (word == "SIZE" && !macro.empty()) {
        double w = 0, h = 0;
        std::string by;
        in >> w >> by >> h;
        areas[macro] = w * h;
        macro.clear();
      } else if (word == "END" && !macro.empty()) {
        std::string name;
        in >> name;
        if (name == macro) macro.clear();
      }
    }
  }
  return areas;
}

// The cell type of every instance statement of a Verilog text whose first word is a cell of
// `cells`, in file order. Comments are skipped; statements end at ";".
inline std::vector<std::string> verilog_instance_cells(const std::string& text,
                                                       const std::map<std::string, double>& cells) {
  std::vector<std::string> out;
  size_t i = 0;
  const size_t n = text.size();
  bool atstart = true;  // at the first word of a statement
  while (i < n) {
    const char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      const size_t e = text.find("*/", i + 2);
      i = e == std::string::npos ? n : e + 2;
    } else if (c == ';') {
      atstart = true;
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (atstart && (std::isalpha(static_cast<unsigned char>(c)) || c == '_')) {
      size_t e = i;
      while (e < n && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_' || text[e] == '$')) ++e;
      const std::string word = text.substr(i, e - i);
      if (cells.count(word)) out.push_back(word);
      atstart = word == "endmodule";
      i = e;
    } else {
      atstart = false;
      ++i;
    }
  }
  return out;
}

// Pin directions of the LEF cells ("INPUT", "OUTPUT", ...), read without the program's reader.
inline std::map<std::string, std::map<std::string, std::string>> lef_pin_directions(const std::string& file) {
  std::map<std::string, std::map<std::string, std::string>> cells;
  std::istringstream in(read_file(file));
  std::string word, macro, pin;
  while (in >> word) {
    if (word == "MACRO") {
      in >> macro;
    } else if (word == "PIN" && !macro.empty()) {
      in >> pin;
    } else if (word == "DIRECTION" && !pin.empty()) {
      in >> word;
      cells[macro][pin] = word;
    } else if (word == "END") {
      std::string name;
      in >> name;
      if (name == pin) pin.clear();
      if (name == macro) macro.clear();
    }
  }
  return cells;
}

// A flat gate-level Verilog netlist read by the test itself: ports, cell instances with their
// pin connections, and the assigns joining two wires or tying a wire to a constant.
struct FlatNetlist {
  struct Instance {
    std::string cell, name;
    std::vector<std::pair<std::string, std::string>> pins;  // pin, wire
  };
  std::string module;
  std::vector<std::string> inputs, outputs;
  std::vector<Instance> instances;
  std::vector<std::pair<std::string, std::string>> assigns;
};

// Names as the netlist database keeps them: an escaped identifier without its closing blank.
inline FlatNetlist read_flat_netlist(const std::string& text, const std::map<std::string, double>& cells) {
  FlatNetlist n;
  std::vector<std::string> words;
  size_t i = 0;
  const size_t size = text.size();
  auto flush = [&] {
    if (words.empty()) return;
    const std::string& w0 = words[0];
    if (w0 == "module" && words.size() > 1) {
      n.module = words[1];
    } else if (w0 == "input" || w0 == "output") {
      for (size_t k = 1; k < words.size(); ++k)
        if (words[k] != ",") (w0 == "input" ? n.inputs : n.outputs).push_back(words[k]);
    } else if (w0 == "assign" && words.size() >= 4) {
      n.assigns.push_back({words[1], words[3]});
    } else if (cells.count(w0) && words.size() > 2) {
      FlatNetlist::Instance inst{w0, words[1], {}};
      for (size_t k = 2; k + 3 < words.size(); ++k)
        if (words[k] == "." && words[k + 2] == "(") {
          const std::string wire = words[k + 3] == ")" ? std::string() : words[k + 3];
          inst.pins.push_back({words[k + 1], wire});
        }
      n.instances.push_back(std::move(inst));
    }
    words.clear();
  };
  while (i < size) {
    const char c = text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
      while (i < size && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < size && text[i + 1] == '*') {
      const size_t e = text.find("*/", i + 2);
      i = e == std::string::npos ? size : e + 2;
    } else if (c == '\\') {
      size_t e = i;
      while (e < size && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
      words.push_back(text.substr(i, e - i));
      i = e;
    } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '\'') {
      size_t e = i;
      while (e < size && (std::isalnum(static_cast<unsigned char>(text[e])) || text[e] == '_' || text[e] == '$' ||
                          text[e] == '\''))
        ++e;
      words.push_back(text.substr(i, e - i));
      i = e;
    } else if (c == ';') {
      flush();
      ++i;
    } else {
      words.push_back(std::string(1, c));
      ++i;
    }
    if (words.size() == 1 && words[0] == "endmodule") words.clear();
  }
  flush();
  return n;
}

// True for the constants of a netlist (1'b0, 1'h1, ...).
inline bool is_constant_wire(const std::string& wire) { return wire.find('\'') != std::string::npos; }

// The rows of step 0's loaded design on a core sized for its cells at the default
// utilisation (aspect 1.44, corner at (12.5, 7.25)): their number, names, places and length
// as the site gives them, alternating FS and N from the bottom. Clears the core and rows.
inline void expect_rows_cover_core() {
  const std::string sitename = plsitename;
  check_placement_site(0);
  ASSERT_FALSE(library.lefsites.empty());
  const lefsites_record site = library.lefsites.front();
  const double side = std::sqrt(topmodulearea[0] / coreutilisation);
  coreareax[0] = side * 1.2;
  coreareay[0] = side / 1.2;
  corexoffset[0] = 12.5;
  coreyoffset[0] = 7.25;
  plmodule_record& top = plmodule(0, design[0].topmodule);
  top.width = coreareax[0];
  top.height = coreareay[0];
  ASSERT_EQ(create_placement_rows(0), 0);
  const uint64_t count = uint64_t(std::llround(side / 1.2 / site.height));
  const uint64_t sites = uint64_t(std::llround(side * 1.2 / site.width));
  ASSERT_EQ(rownum(0), count);
  ASSERT_EQ(rows[0].size(), count);
  EXPECT_LE(std::fabs(double(count) * site.height - coreareay[0]), site.height / 2);
  EXPECT_LE(std::fabs(double(sites) * site.width - coreareax[0]), site.width / 2);
  for (uint64_t r = 0; r < count; ++r) {
    const defrows_record& d = design[0].rows[r];
    EXPECT_EQ(d.name, "COREROW_" + std::to_string(r));
    EXPECT_EQ(d.site, site.name);
    EXPECT_DOUBLE_EQ(d.x, 12.5);
    EXPECT_DOUBLE_EQ(d.y, 7.25 + double(r) * site.height);
    EXPECT_DOUBLE_EQ(d.width, double(sites) * site.width);
    EXPECT_DOUBLE_EQ(d.height, site.height);
    EXPECT_EQ(rows[0][r].orientation, r % 2 == 0 ? 3 : 0);
    EXPECT_TRUE(rows[0][r].elements.empty());
  }
  EXPECT_EQ(plsite.name, site.name);
  coreareax[0] = coreareay[0] = corexoffset[0] = coreyoffset[0] = 0;
  plsitename = sitename;
}
