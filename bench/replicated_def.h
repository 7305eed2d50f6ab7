// A placed design of any size for the DEF benchmarks: the placed EPFL adder
// (tests/data/def/adder_qflow.def, 710 cells) replicated side by side under new names (copy k
// prefixes every component and net with "k<k>_"), written as one DEF file.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/unit/test_files.h"

namespace replicated_def {

// The adder's statements, as lines of the sections that are replicated.
struct adder_sections {
  std::vector<std::string> components, pins, nets;
};

inline adder_sections read_adder(const std::string& path) {
  adder_sections a;
  std::istringstream in(read_file(path));
  std::string line, statement;
  std::vector<std::string>* into = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("COMPONENTS", 0) == 0) into = &a.components;
    else if (line.rfind("PINS", 0) == 0) into = &a.pins;
    else if (line.rfind("NETS", 0) == 0) into = &a.nets;
    else if (line.rfind("END ", 0) == 0) into = nullptr;
    else if (into) {
      statement += line + " ";
      if (line.find(" ;") != std::string::npos || (!line.empty() && line.back() == ';')) {
        into->push_back(statement);
        statement.clear();
      }
    }
  }
  return a;
}

// "- name ..." with every name prefixed: the statement's own name and the names inside ( ).
inline std::string prefixed(const std::string& s, const std::string& prefix, bool insideparens) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  std::string o;
  for (size_t i = 0; i < w.size(); ++i) {
    const bool name = i >= 1 && (i == 1 || w[i - 1] == "NET" || (insideparens && w[i - 1] == "(" && w[i] != "PIN") ||
                                 (insideparens && i >= 2 && w[i - 2] == "(" && w[i - 1] == "PIN"));
    o += (name ? prefix : "") + w[i] + (i + 1 < w.size() ? " " : "\n");
  }
  return o;
}

inline size_t write_replicated(const adder_sections& a, const std::string& out, int copies) {
  // Copies side by side in a square: the adder's die is 80000 x 64000 database units.
  int across = 1;
  while (across * across < copies) ++across;
  std::ofstream f(out);
  f << "VERSION 5.7 ;\nDESIGN replicated ;\nUNITS DISTANCE MICRONS 100 ;\nDIEAREA ( -20000 -16000 ) ( "
    << (-20000 + 80000 * across) << " " << (-16000 + 64000 * across) << " ) ;\n";
  f << "COMPONENTS " << size_t(copies) * a.components.size() << " ;\n";
  for (int k = 0; k < copies; ++k) {
    const std::string p = "k" + std::to_string(k) + "_";
    const long dx = 80000L * (k % across), dy = 64000L * (k / across);
    for (const std::string& c : a.components) {
      std::istringstream in(c);
      std::string dash, name, cell, plus, placed, open, x, y, close, orient;
      in >> dash >> name >> cell >> plus >> placed >> open >> x >> y >> close >> orient;
      f << "- " << p << name << " " << cell << " + PLACED ( " << std::atol(x.c_str()) + dx << " "
        << std::atol(y.c_str()) + dy << " ) " << orient << " ;\n";
    }
  }
  // Only the first copy has top-level pins, as a real design of this size has few; the nets
  // of the other copies' pins are internal nets (the undriven ones are ignored by the reader).
  f << "END COMPONENTS\nPINS " << a.pins.size() << " ;\n";
  for (const std::string& s : a.pins) f << prefixed(s, "k0_", false);
  f << "END PINS\nNETS " << size_t(copies) * a.nets.size() << " ;\n";
  for (int k = 0; k < copies; ++k)
    for (const std::string& s : a.nets) {
      std::string t = prefixed(s, "k" + std::to_string(k) + "_", true);
      if (k != 0)
        for (size_t at; (at = t.find("( PIN ")) != std::string::npos;) t.erase(at, t.find(')', at) + 1 - at);
      f << t;
    }
  f << "END NETS\nEND DESIGN\n";
  return size_t(f.tellp());
}

// The adder's own file.
inline std::string adder_path() { return std::string(TALVO_SOURCE_DIR) + "/tests/data/def/adder_qflow.def"; }

}  // namespace replicated_def
