// Sessions for the placement tests: a design session with the Nangate 45 nm or the OSU
// 0.18 um library, netlists written from text, and independent readings of LEF cell sizes
// and of the cells a Verilog file instantiates.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/shared_data.h"
#include "../io/design_session.h"
#include "../test_files.h"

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
