#include "io/def_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "netlist/design/design_state.h"
#include "io/mapped_file.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/assign_processing.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/run_parts.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/floorplan_guards.h"
#include "placement/floorplan/floorplan_init.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/edits/connection_edits.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

uint64_t unitvalue = 1000;

bool fits_def_units(double microns) {
  return std::isfinite(microns) && std::fabs(microns * double(unitvalue)) <= DEF_COORDINATE_LIMIT;
}

bool coordinate_in_range(double x, double y) {
  if (fits_def_units(x) && fits_def_units(y)) return true;
  print_error("ERROR: Coordinate (%g, %g) does not fit the DEF Database Units.\n", x, y);
  return false;
}
bool defnetsthroughwires = false;

const char* const def_orientation_words[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

int def_orientation_code(std::string_view w) {
  for (int o = 0; o < 8; ++o)
    if (w == def_orientation_words[o]) return o;
  return -1;
}

namespace {

std::string sv(std::string_view s) { return std::string(s); }

// A DEF name of a PIN or NET to the internal form of a bus bit ("d[3]" -> "d|3"). Brackets the
// file escapes ("d\[3\]") are part of the name, not a bit: such a name stays as the file has it,
// as a component's does, and is written back so.
void def_busbit_name(std::string& s) {
  if (s.size() >= 2 && s.back() == ']' && s[s.size() - 2] == '\\') return;
  convert_busexpansion(s);
}

// Threads for a loop over n independent items: one below a size where starting them costs more.
int threads_for(size_t n, int threads) { return n < 20000 ? 1 : threads; }

// Inserts into a large table wait on a cache miss for their bucket: a loop that knows its
// buckets loads the one it needs this many steps ahead.
constexpr size_t AHEAD = 16;

// buckets[i] = hashstring(name(i), n) for i < count, on the threads.
template <class Name>
void hash_names(uint64_t n, size_t count, int threads, Name&& name, std::vector<uint64_t>& buckets) {
  const int parts = threads_for(count, threads);
  run_parts(parts, [&](int part) {
    for (size_t i = part_begin(count, part, parts); i < part_begin(count, part + 1, parts); ++i)
      buckets[i] = n ? hashstring(name(i), n) : 0;
  });
}

// Tokens of a DEF text: separated by blanks, tabs, line ends, BEL and parentheses; a line
// that begins with '#' is a comment.
class DefLexer {
 public:
  explicit DefLexer(std::string_view text) : t_(text) {}
  bool next(std::string_view& tok) {
    for (;;) {
      if (p_ >= t_.size()) return false;
      const char c = t_[p_];
      if (c == '\n') {
        ++line_;
        ++p_;
        atlinestart_ = true;
        continue;
      }
      if (atlinestart_ && c == '#') {
        while (p_ < t_.size() && t_[p_] != '\n') ++p_;
        continue;
      }
      atlinestart_ = false;
      if (separator(c)) {
        ++p_;
        continue;
      }
      const size_t s = p_;
      while (p_ < t_.size() && !separator(t_[p_])) ++p_;
      tok = t_.substr(s, p_ - s);
      tokline_ = line_;
      return true;
    }
  }
  uint64_t line() const { return tokline_; }

 private:
  // Line ends included: they end a token too.
  static bool separator(char c) { return separators()[static_cast<unsigned char>(c)]; }
  static const std::array<bool, 256>& separators() {
    static const std::array<bool, 256> table = [] {
      std::array<bool, 256> t{};
      for (unsigned char c : {' ', '\t', '\r', '\a', '(', ')', '\n'}) t[c] = true;
      return t;
    }();
    return table;
  }
  std::string_view t_;
  size_t p_ = 0;
  uint64_t line_ = 1, tokline_ = 1;
  bool atlinestart_ = true;
};

// Sections of statements "- ... ;" closed by "END <name>".
enum def_section { SEC_COMPONENTS, SEC_PINS, SEC_BLOCKAGES, SEC_NETS, SEC_NONE };
const char* const sectionnames[4] = {"COMPONENTS", "PINS", "BLOCKAGES", "NETS"};

int section_of(std::string_view w) {
  for (int s = 0; s < 4; ++s)
    if (w == sectionnames[s]) return s;
  return SEC_NONE;
}

// Statements of other sections that may hold section keywords: skipped whole up to their END.
bool skipped_block(std::string_view w) {
  static const char* const blocks[] = {"SPECIALNETS", "VIAS", "NONDEFAULTRULES", "REGIONS", "GROUPS",
                                       "SCANCHAINS",  "FILLS", "STYLES",         "SLOTS",   "PINPROPERTIES"};
  for (const char* b : blocks)
    if (w == b) return true;
  return false;
}

bool number(std::string_view s, double& v) {
  if (s.empty()) return false;
  if (s[0] == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v);
}

// A coordinate in database units: a number that DEF's 32-bit integers hold.
bool coordinate(std::string_view s, double& v) { return number(s, v) && std::fabs(v) <= DEF_COORDINATE_LIMIT; }

// A row's count of sites: a whole number from 1 up to what a row of one-unit sites spanning
// DEF's coordinates could hold, so that it converts exactly.
bool site_count(std::string_view s, uint64_t& n) {
  double v = 0;
  if (!number(s, v) || v < 1 || v > DEF_COORDINATE_LIMIT || v != std::floor(v)) return false;
  n = uint64_t(v);
  return true;
}

class DefParser {
 public:
  explicit DefParser(def_file& d) : d_(d), lex_(d.text) {}

  // The file read, with a WARNING for each kind of content it holds that is not kept.
  int run() {
    const int rc = parse();
    if (rc == 0) warn_not_kept();
    return rc;
  }

 private:
  int parse() {
    std::string_view t;
    bool pending = false;  // t holds a keyword that ended a statement read past
    while (pending || lex_.next(t)) {
      pending = false;
      if (t == "DESIGN") {
        if (!lex_.next(d_.design)) return fail("Expected ; Character for DESIGN Section");
        if (!lex_.next(t) || t != ";") return fail("Expected ; Character for DESIGN Section");
      } else if (t == "UNITS") {
        if (d_.units != 0) return fail("UNITS");
        if (units() != 0) return -1;
      } else if (t == "DIEAREA") {
        if (d_.hasdie) return fail("DIEAREA");
        if (diearea() != 0) return -1;
      } else if (t == "PROPERTYDEFINITIONS") {
        if (properties() != 0) return -1;
      } else if (t == "ROW") {
        if (row() != 0) return -1;
      } else if (section_of(t) != SEC_NONE) {
        if (section(section_of(t)) != 0) return -1;
      } else if (t == "END") {
        if (!lex_.next(t)) return fail("END");
        if (t == "DESIGN") return 0;
      } else if (skipped_block(t)) {
        const std::string block = sv(t);
        not_kept(block);
        if (skip_block(block) != 0) return -1;
      } else if (t == "BEGINEXT") {
        while (lex_.next(t) && t != "ENDEXT") {}
      } else if (t == "BUSBITCHARS") {
        if (lex_.next(t) && t != ";") {
          busbitchars_ = sv(t);
          skip_statement();
        }
      } else if (t == "HISTORY") {
        skip_statement();  // free text up to its ";"
      } else if (t != ";") {
        // TRACKS are written again, from the LEF's layers.
        if (t == "GCELLGRID") not_kept(sv(t));
        pending = skip_unknown(t);
      }
    }
    return 0;
  }
  void not_kept(const std::string& what) {
    if (std::find(notkept_.begin(), notkept_.end(), what) == notkept_.end()) notkept_.push_back(what);
  }
  void warn_not_kept() {
    if (!notkept_.empty()) {
      std::string list;
      for (size_t k = 0; k < notkept_.size(); ++k)
        list += (k == 0 ? "" : k + 1 == notkept_.size() ? " and " : ", ") + notkept_[k];
      print_warning("WARNING: DEF %s read past: not kept, and not written by save_def.\n", list.c_str());
    }
    if (wirednets_ != 0)
      print_warning("WARNING: %lu DEF NETS have wiring (ROUTED, FIXED or COVER): only their connections are kept.\n",
                    (unsigned long)wirednets_);
    if (subnets_ != 0)
      print_warning("WARNING: %lu DEF NETS have SUBNETs: the pins and wiring of a SUBNET are not read.\n",
                    (unsigned long)subnets_);
    if (wildcards_ != 0)
      print_warning("WARNING: %lu DEF NETS connections ( * pin ) to a pin of every component are not kept.\n",
                    (unsigned long)wildcards_);
    if (layerblockages_ != 0)
      print_warning("WARNING: %lu DEF LAYER BLOCKAGES (of routing layers) are not kept.\n",
                    (unsigned long)layerblockages_);
    if (partialblockages_ != 0)
      print_warning("WARNING: %lu DEF PLACEMENT BLOCKAGES are SOFT or PARTIAL: each is kept as a full placement "
                    "blockage.\n",
                    (unsigned long)partialblockages_);
    // Bus bits are read in square brackets only: a file that declares others keeps such pins
    // as names of their own, which is said.
    if (busbitchars_.size() == 4 && busbitchars_ != "\"[]\"") {
      const char open = busbitchars_[1], close = busbitchars_[2];
      uint64_t named = 0;
      std::string_view first;
      for (const def_pin& p : d_.pins) {
        const size_t at = p.name.rfind(open);
        if (p.name.size() > 2 && p.name.back() == close && at != std::string_view::npos && at + 2 < p.name.size() &&
            ++named == 1)
          first = p.name;
      }
      if (named != 0)
        print_warning("WARNING: DEF BUSBITCHARS %s are not read: %lu PINs such as %s are names of their own, not bus "
                      "bits (bus bits are read in square brackets).\n",
                      busbitchars_.c_str(), (unsigned long)named, sv(first).c_str());
    }
    if (slantedpinpolygons_ != 0)
      print_warning("WARNING: %lu DEF PIN POLYGONs have slanted edges: each is kept as its bounding box.\n",
                    (unsigned long)slantedpinpolygons_);
    if (slantedpolygons_ != 0)
      print_warning("WARNING: %lu DEF PLACEMENT BLOCKAGES are POLYGONs with slanted edges: each is kept as its "
                    "bounding box.\n",
                    (unsigned long)slantedpolygons_);
  }
  int fail(const std::string& message) {
    syntaxerror(lex_.line(), message);
    return -1;
  }
  void skip_statement() {
    std::string_view t;
    while (lex_.next(t) && t != ";") {}
  }
  // A statement read past, up to its ";" or up to a keyword that this reader acts upon (left
  // in t, and true): words that are no statement of their own, such as those of a comment after
  // a statement ("DESIGN t ; # placed"), do not swallow the statement that follows them.
  bool skip_unknown(std::string_view& t) {
    while (lex_.next(t)) {
      if (t == ";") return false;
      if (t == "DESIGN" || t == "UNITS" || t == "DIEAREA" || t == "PROPERTYDEFINITIONS" || t == "ROW" ||
          t == "END" || t == "BEGINEXT" || t == "HISTORY" || t == "TRACKS" || t == "GCELLGRID" || section_of(t) != SEC_NONE || skipped_block(t))
        return true;
    }
    return false;
  }
  int skip_block(const std::string& block) {
    std::string_view t;
    while (lex_.next(t)) {
      if (t == "END") {
        if (!lex_.next(t)) break;
        if (t == block) return 0;
      }
    }
    return fail("Missing END " + block);
  }
  // The tokens up to the next ";" (not included): false at the end of the file.
  bool statement(std::vector<std::string_view>& toks) {
    toks.clear();
    std::string_view t;
    while (lex_.next(t)) {
      if (t == ";") return true;
      toks.push_back(t);
    }
    return false;
  }
  int units() {
    if (!statement(toks_) || toks_.size() != 3 || toks_[0] != "DISTANCE" || toks_[1] != "MICRONS")
      return fail("UNITS");
    double v = 0;
    if (!number(toks_[2], v) || v < 1 || v != std::floor(v) || v > 1e15) return fail(sv(toks_[2]));
    d_.units = uint64_t(v);
    return 0;
  }
  int diearea() {
    if (!statement(toks_) || toks_.size() < 4) return fail("DIEAREA");
    double v[4];
    for (int k = 0; k < 4; ++k)
      if (!coordinate(toks_[size_t(k)], v[k])) return fail(sv(toks_[size_t(k)]));
    // A polygon's bounding box is the die.
    double x1 = std::min(v[0], v[2]), y1 = std::min(v[1], v[3]), x2 = std::max(v[0], v[2]), y2 = std::max(v[1], v[3]);
    for (size_t k = 4; k + 1 < toks_.size(); k += 2) {
      double x = 0, y = 0;
      if (!coordinate(toks_[k], x) || !coordinate(toks_[k + 1], y)) return fail(sv(toks_[k]));
      x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    if (!(x2 > x1) || !(y2 > y1)) return fail("DIEAREA");
    d_.die = {x1, y1, x2, y2};
    d_.hasdie = true;
    return 0;
  }
  int properties() {
    static const char* const names[4] = {"FE_CORE_BOX_LL_X", "FE_CORE_BOX_UR_X", "FE_CORE_BOX_LL_Y",
                                         "FE_CORE_BOX_UR_Y"};
    std::string_view t;
    uint64_t statements = 0, kept = 0;
    while (lex_.next(t)) {
      if (t == "END") {
        if (statements > kept) not_kept("PROPERTYDEFINITIONS");
        if (lex_.next(t) && t == "PROPERTYDEFINITIONS") return 0;
        return fail("Missing END PROPERTYDEFINITIONS");
      }
      if (t == ";") ++statements;
      for (int k = 0; k < 4; ++k)
        if (t == names[k]) {
          ++kept;
          std::string_view type, value;
          if (!lex_.next(type) || !lex_.next(value) || !number(value, d_.corebox[k])) return fail(sv(t));
          d_.hascorebox[k] = true;
        }
    }
    return fail("Missing END PROPERTYDEFINITIONS");
  }
  int row() {
    if (!statement(toks_) || toks_.size() < 5) return fail("ROW");
    def_row r;
    r.line = lex_.line();
    r.name = toks_[0];
    r.site = toks_[1];
    if (!coordinate(toks_[2], r.x)) return fail(sv(toks_[2]));
    if (!coordinate(toks_[3], r.y)) return fail(sv(toks_[3]));
    r.orientation = def_orientation_code(toks_[4]);
    for (size_t k = 5; k + 3 < toks_.size(); ++k) {
      if (toks_[k] == "DO" && toks_[k + 2] == "BY") {
        if (!site_count(toks_[k + 1], r.across)) return fail(sv(toks_[k + 1]));
        if (!site_count(toks_[k + 3], r.up)) return fail(sv(toks_[k + 3]));
        break;
      }
    }
    d_.rows.push_back(r);
    return 0;
  }
  int section(int s) {
    const std::string name = sectionnames[s];
    std::string_view t;
    std::string_view count;
    if (!lex_.next(count) || !lex_.next(t) || t != ";") return fail("Expected ; Character for " + name + " Section");
    // A second section of a kind would be read on top of the first.
    if (seen_ & (1u << s)) return fail("Repeated " + name + " Section");
    seen_ |= 1u << s;
    if (s == SEC_NETS) d_.hasnets = true;
    reserve(s, count);
    for (;;) {
      if (!lex_.next(t)) return fail("Missing END " + name);
      if (t == "END") {
        if (lex_.next(t) && t == name) return 0;
        return fail("Missing END " + name);
      }
      if (section_of(t) != SEC_NONE || t == "ROW") return fail("Missing END " + name);
      if (t != "-") return fail("Expected - Character for " + name + " Section");
      const uint64_t line = lex_.line();
      toks_.clear();
      bool closed = false;
      while (lex_.next(t)) {
        if (t == ";") {
          closed = true;
          break;
        }
        if (section_of(t) == s || t == "END") return fail("Missing END " + name);
        toks_.push_back(t);
      }
      if (!closed) return fail("Missing END " + name);
      int rc = 0;
      switch (s) {
        case SEC_COMPONENTS: rc = component(line); break;
        case SEC_PINS: rc = pin(line); break;
        case SEC_BLOCKAGES: rc = blockage(); break;
        default: rc = net(line); break;
      }
      if (rc != 0) return -1;
    }
  }
  // Room for the statements the header announces (a count no file of this size can hold is
  // not believed).
  void reserve(int s, std::string_view count) {
    uint64_t n = 0;
    const auto r = std::from_chars(count.data(), count.data() + count.size(), n);
    if (r.ec != std::errc() || r.ptr != count.data() + count.size()) return;
    n = std::min<uint64_t>(n, d_.text.size() / 8);
    switch (s) {
      case SEC_COMPONENTS: d_.components.reserve(d_.components.size() + n); break;
      case SEC_PINS: d_.pins.reserve(d_.pins.size() + n); break;
      case SEC_NETS:
        d_.nets.reserve(d_.nets.size() + n);
        // Most nets join a few pins.
        d_.pairs.reserve(d_.pairs.size() + std::min<uint64_t>(4 * n, d_.text.size() / 8));
        break;
      default: break;
    }
  }
  // PLACED / FIXED ( x y ) orientation at toks_[k].
  int location(size_t k, int& placement, double& x, double& y, int& orientation) {
    if (k + 2 >= toks_.size() || !coordinate(toks_[k + 1], x) || !coordinate(toks_[k + 2], y))
      return fail(sv(toks_[std::min(k + 1, toks_.size() - 1)]));
    placement = toks_[k] == "PLACED" ? 1 : 2;
    orientation = k + 3 < toks_.size() ? def_orientation_code(toks_[k + 3]) : -1;
    return 0;
  }
  int component(uint64_t line) {
    if (toks_.size() < 2) return fail("Expected - Character for COMPONENTS Section");
    def_component c;
    c.line = line;
    c.name = toks_[0];
    c.cell = toks_[1];
    int orientation = -1;
    for (size_t k = 2; k < toks_.size(); ++k) {
      if (c.placement == 0 && (toks_[k] == "PLACED" || toks_[k] == "FIXED" || toks_[k] == "COVER")) {
        if (location(k, c.placement, c.x, c.y, orientation) != 0) return -1;
        if (orientation < 0)
          print_warning("WARNING: COMPONENT %s is missing Orientation String!\n", sv(c.name).c_str());
        k += 3;
      } else if (toks_[k] == "HALO") {
        size_t j = k + 1;
        if (j < toks_.size() && toks_[j] == "SOFT") ++j;
        for (int h = 0; h < 4; ++h, ++j)
          if (j >= toks_.size() || !number(toks_[j], c.halovalues[h])) return fail("HALO");
        c.halo = true;
        k = j - 1;
      }
    }
    if (c.placement == 0) print_warning("WARNING: COMPONENT %s is not PLACED or FIXED!\n", sv(c.name).c_str());
    c.orientation = orientation < 0 ? 0 : orientation;
    d_.components.push_back(c);
    return 0;
  }
  int pin(uint64_t line) {
    if (toks_.empty()) return fail("Expected - Character for PINS Section");
    def_pin p;
    p.line = line;
    p.name = toks_[0];
    // A pin of several PORTs (DEF 5.7) keeps the first: its shapes and its place. The others'
    // shapes would otherwise be drawn at the first one's place and their places lost.
    uint64_t ports = 0;
    for (size_t k = 1; k < toks_.size(); ++k) {
      if (toks_[k] == "PORT" && toks_[k - 1] == "+" && ++ports > 1) {
        for (size_t j = k + 1; j < toks_.size(); ++j)
          if (toks_[j] == "PORT" && toks_[j - 1] == "+") ++ports;
        print_warning("WARNING: PIN %s has %lu PORTs: only the first is kept.\n", sv(p.name).c_str(),
                      (unsigned long)ports);
        break;
      }
      if (toks_[k] == "DIRECTION" && k + 1 < toks_.size() && p.direction.empty()) {
        p.direction = toks_[++k];
      } else if (toks_[k] == "USE" && toks_[k - 1] == "+" && k + 1 < toks_.size() && p.use.empty()) {
        p.use = toks_[++k];
      } else if (toks_[k] == "LAYER" && toks_[k - 1] == "+") {
        if (pin_rect(k, p) != 0) return -1;
      } else if (toks_[k] == "POLYGON" && toks_[k - 1] == "+") {
        if (pin_polygon(k, p) != 0) return -1;
      } else if (p.placement == 0 && (toks_[k] == "PLACED" || toks_[k] == "FIXED" || toks_[k] == "COVER")) {
        p.cover = toks_[k] == "COVER";
        if (location(k, p.placement, p.x, p.y, p.orientation) != 0) return -1;
        if (p.orientation < 0) print_warning("WARNING: PIN %s is missing Orientation String!\n", sv(p.name).c_str());
        k += 3;
      }
    }
    if (p.placement == 0) print_warning("WARNING: PIN %s is not PLACED or FIXED!\n", sv(p.name).c_str());
    d_.pins.push_back(p);
    return 0;
  }
  // "LAYER name [MASK n] [SPACING d | DESIGNRULEWIDTH d] ( x1 y1 ) ( x2 y2 )" at toks_[k]; k is
  // left on its last token.
  int pin_rect(size_t& k, def_pin& p) {
    if (k + 1 >= toks_.size()) return fail("LAYER");
    def_pin_rect r;
    r.layer = toks_[++k];
    size_t j = k + 1;
    while (j + 1 < toks_.size() && (toks_[j] == "MASK" || toks_[j] == "SPACING" || toks_[j] == "DESIGNRULEWIDTH"))
      j += 2;
    double v[4];
    for (int c = 0; c < 4; ++c, ++j)
      if (j >= toks_.size() || !coordinate(toks_[j], v[c])) return fail(j < toks_.size() ? sv(toks_[j]) : "LAYER");
    r.box = {std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])};
    p.rects.push_back(r);
    k = j - 1;
    return 0;
  }
  // "POLYGON name [MASK n] [SPACING d | DESIGNRULEWIDTH d] pt pt pt ..." at toks_[k]: kept as
  // the rectangles that cover it, each a shape on that layer; k is left on its last token.
  int pin_polygon(size_t& k, def_pin& p) {
    if (k + 1 >= toks_.size()) return fail("POLYGON");
    const std::string_view layer = toks_[++k];
    size_t j = k + 1;
    while (j + 1 < toks_.size() && (toks_[j] == "MASK" || toks_[j] == "SPACING" || toks_[j] == "DESIGNRULEWIDTH"))
      j += 2;
    std::vector<std::array<double, 2>> points;
    for (; j < toks_.size() && toks_[j] != "+"; j += 2) {
      std::array<double, 2> pt{};
      if (j + 1 >= toks_.size() || !coordinate(toks_[j], pt[0]) || !coordinate(toks_[j + 1], pt[1]))
        return fail("POLYGON");
      points.push_back(pt);
    }
    if (points.size() < 3) return fail("POLYGON");
    std::vector<def_rect> rects;
    polygon_rects(points, rects, slantedpinpolygons_);
    for (const def_rect& r : rects) p.rects.push_back({layer, r});
    k = j - 1;
    return 0;
  }
  int blockage() {
    if (!toks_.empty() && toks_[0] == "LAYER") ++layerblockages_;
    if (toks_.empty() || toks_[0] != "PLACEMENT") return 0;
    for (size_t k = 1; k + 1 < toks_.size(); ++k)
      if (toks_[k] == "+" && (toks_[k + 1] == "SOFT" || toks_[k + 1] == "PARTIAL")) {
        ++partialblockages_;
        break;
      }
    for (size_t k = 1; k < toks_.size(); ++k) {
      if (toks_[k] == "POLYGON") {
        std::vector<std::array<double, 2>> points;
        for (; k + 2 < toks_.size() && toks_[k + 1] != "RECT" && toks_[k + 1] != "POLYGON"; k += 2) {
          std::array<double, 2> pt{};
          if (!coordinate(toks_[k + 1], pt[0]) || !coordinate(toks_[k + 2], pt[1])) return fail("POLYGON");
          points.push_back(pt);
        }
        if (points.size() < 3 || (k + 1 < toks_.size() && toks_[k + 1] != "RECT" && toks_[k + 1] != "POLYGON"))
          return fail("POLYGON");
        polygon_rects(points, d_.blockages, slantedpolygons_);
        continue;
      }
      if (toks_[k] != "RECT") continue;
      double v[4];
      for (int j = 0; j < 4; ++j)
        if (k + 1 + size_t(j) >= toks_.size() || !coordinate(toks_[k + 1 + size_t(j)], v[j])) return fail("RECT");
      d_.blockages.push_back({std::min(v[0], v[2]), std::min(v[1], v[3]), std::max(v[0], v[2]), std::max(v[1], v[3])});
      k += 4;
    }
    return 0;
  }
  // The rectangles that cover a rectilinear polygon exactly: the bands between its corners'
  // heights, each cut where its upright edges cross it, and a band's piece joined to the one
  // below when they have the same ends. A polygon with a slanted edge is covered by its
  // bounding box, which is said.
  void polygon_rects(const std::vector<std::array<double, 2>>& pts, std::vector<def_rect>& out, uint64_t& slanted_count) {
    struct edge {
      double x, y1, y2;
    };
    std::vector<edge> upright;
    std::vector<double> ys;
    bool slanted = false;
    for (size_t i = 0; i < pts.size(); ++i) {
      const auto& a = pts[i];
      const auto& b = pts[(i + 1) % pts.size()];
      if (a[0] == b[0] && a[1] != b[1]) upright.push_back({a[0], std::min(a[1], b[1]), std::max(a[1], b[1])});
      else if (a[0] != b[0] && a[1] != b[1]) slanted = true;
      ys.push_back(a[1]);
    }
    if (slanted) {
      def_rect box{1e300, 1e300, -1e300, -1e300};
      for (const auto& p : pts)
        box = {std::min(box.x1, p[0]), std::min(box.y1, p[1]), std::max(box.x2, p[0]), std::max(box.y2, p[1])};
      ++slanted_count;
      out.push_back(box);
      return;
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::vector<size_t> below;  // the pieces of the band below, by index into out
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
      const double mid = (ys[k] + ys[k + 1]) / 2;
      std::vector<double> xs;
      for (const edge& e : upright)
        if (e.y1 < mid && mid < e.y2) xs.push_back(e.x);
      std::sort(xs.begin(), xs.end());
      std::vector<size_t> band;
      for (size_t j = 0; j + 1 < xs.size(); j += 2) {
        const auto same = std::find_if(below.begin(), below.end(), [&](size_t r) {
          return out[r].x1 == xs[j] && out[r].x2 == xs[j + 1] && out[r].y2 == ys[k];
        });
        if (same != below.end()) {
          out[*same].y2 = ys[k + 1];
          band.push_back(*same);
        } else {
          band.push_back(out.size());
          out.push_back({xs[j], ys[k], xs[j + 1], ys[k + 1]});
        }
      }
      below = std::move(band);
    }
  }
  int net(uint64_t line) {
    if (toks_.empty()) return fail("Expected - Character for NETS Section");
    def_net n;
    n.line = line;
    n.name = toks_[0];
    n.firstpair = d_.pairs.size();
    size_t k = 1;
    // A pin may carry "+ SYNTHESIZED" inside its parentheses; the pins after it are the net's too.
    for (;;) {
      for (; k + 1 < toks_.size() && toks_[k][0] != '+'; k += 2) {
        // "( * pin )" joins that pin of every component (a supply net's, as a rule): not a
        // component of the file, so not kept, and said.
        if (toks_[k] == "*") {
          ++wildcards_;
          continue;
        }
        d_.pairs.emplace_back(toks_[k], toks_[k + 1]);
      }
      if (k + 1 < toks_.size() && toks_[k] == "+" && toks_[k + 1] == "SYNTHESIZED" && k > 1) {
        k += 2;
        continue;
      }
      break;
    }
    // A connection of one word, "( u1 )", names no pin: a file cut or mistyped there.
    if (k + 1 == toks_.size() && toks_[k][0] != '+') return fail(sv(toks_[k]));
    n.pairs = d_.pairs.size() - n.firstpair;
    for (size_t j = k; j + 1 < toks_.size(); ++j)
      if (toks_[j] == "+" && (toks_[j + 1] == "ROUTED" || toks_[j + 1] == "FIXED" || toks_[j + 1] == "COVER")) {
        ++wirednets_;
        break;
      }
    for (size_t j = k; j + 1 < toks_.size(); ++j)
      if (toks_[j] == "+" && toks_[j + 1] == "SUBNET") {
        ++subnets_;
        break;
      }
    for (; k + 2 < toks_.size(); ++k)
      if (toks_[k] == "+" && toks_[k + 1] == "USE")
        n.tie = toks_[k + 2] == "POWER" ? 1 : toks_[k + 2] == "GROUND" ? 0 : -1;
    d_.nets.push_back(n);
    return 0;
  }

  def_file& d_;
  DefLexer lex_;
  std::vector<std::string_view> toks_;
  unsigned seen_ = 0;  // the sections read, a bit each
  std::string busbitchars_;  // as the BUSBITCHARS statement writes them, quotes included
  // What the file holds that is not kept: the sections and statements read past, in the order
  // met, the nets with wiring, the routing blockages and the placement blockages kept whole.
  std::vector<std::string> notkept_;
  uint64_t wirednets_ = 0, layerblockages_ = 0, partialblockages_ = 0, wildcards_ = 0, slantedpolygons_ = 0,
           slantedpinpolygons_ = 0, subnets_ = 0;
};

}  // namespace

int read_def_file(const std::string& path, def_file& def) {
  print_info("Reading DEF file: %s\n", path.c_str());
  def.text.clear();
  if (!read_regular_file(path, def.text)) {
    print_error("ERROR: Unable to open DEF file %s.\n", path.c_str());
    return -1;
  }
  DefParser parser(def);
  if (parser.run() != 0) return -1;
  printf("DEF Contains %lu Components, %lu Gate Pin Annotations and %lu Rows\n", (unsigned long)def.components.size(),
         (unsigned long)def.pairs.size(), (unsigned long)def.rows.size());
  return 0;
}

namespace {

// The geometry of a read file in microns, relative to the die origin.
struct def_geometry {
  double u = 1000;
  double ox = 0, oy = 0;
  double diew = 0, dieh = 0;
  double corex = 0, corey = 0, corew = 0, coreh = 0;
  double x(double v) const { return v / u - ox; }
  double y(double v) const { return v / u - oy; }
};

// A DEF placement blockage (or a halo) keeps cells out of every site it covers, however little of
// it: its box is taken out to the sites and rows it touches within the core, so that one less
// than a row high or a site wide (which the file allows) blocks them rather than failing the
// load. A box that touches no site of the core stays as it is, and is refused as before.
void def_blockage_on_sites(int step, double& x1, double& y1, double& x2, double& y2) {
  double sw = 0, sh = 0;
  if (!lefsite_getsite(plsitename.c_str(), &sw, &sh) || !(sw > 0) || !(sh > 0)) return;
  const double cx = corexoffset[step], cy = coreyoffset[step];
  const double cw = coreareax[step], ch = coreareay[step];
  const auto down = [](double v, double o, double p) { return o + std::floor((v - o) / p + 1e-9) * p; };
  const auto up = [](double v, double o, double p) { return o + std::ceil((v - o) / p - 1e-9) * p; };
  const double bx1 = std::max(cx, down(x1, cx, sw)), by1 = std::max(cy, down(y1, cy, sh));
  const double bx2 = std::min(cx + cw, up(x2, cx, sw)), by2 = std::min(cy + ch, up(y2, cy, sh));
  if (!(bx2 - bx1 >= sw * (1 - 1e-9)) || !(by2 - by1 >= sh * (1 - 1e-9))) return;
  x1 = bx1, y1 = by1, x2 = bx2, y2 = by2;
}

int def_error(uint64_t line, const char* message) {
  syntaxerror(line, message);
  return -1;
}

// Die, core and the site of the rows; false after its error.
bool def_derive_geometry(const def_file& def, def_geometry& g, double& sitew, double& siteh) {
  g.u = double(def.units != 0 ? def.units : unitvalue);
  if (def.hasdie) {
    g.ox = def.die.x1 / g.u;
    g.oy = def.die.y1 / g.u;
    g.diew = (def.die.x2 - def.die.x1) / g.u;
    g.dieh = (def.die.y2 - def.die.y1) / g.u;
    if (g.ox != 0 || g.oy != 0) print_info("INFO: Die Origin in DEF is displaced by (%.3f, %.3f)\n", g.ox, g.oy);
    print_info("INFO: DEF Die Size is (%.3f, %.3f)\n", g.diew, g.dieh);
  }
  sitew = siteh = 0;
  for (const def_row& r : def.rows) {
    double w = 0, h = 0;
    if (!lefsite_getsite(sv(r.site).c_str(), &w, &h)) return def_error(r.line, "Unable to find Library Row Site.") == 0;
    if (sitew == 0) sitew = w, siteh = h;
  }
  const bool corebox = def.hascorebox[0] && def.hascorebox[1] && def.hascorebox[2] && def.hascorebox[3];
  if (corebox) {
    g.corex = def.corebox[0] - g.ox;
    g.corey = def.corebox[2] - g.oy;
    g.corew = def.corebox[1] - def.corebox[0];
    g.coreh = def.corebox[3] - def.corebox[2];
    print_info("INFO: DEF Core Size is (%.3f, %.3f)\n", g.corew, g.coreh);
  } else if (!def.rows.empty()) {
    // Without a core box the rows span the core.
    double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
    for (const def_row& r : def.rows) {
      double w = 0, h = 0;
      lefsite_getsite(sv(r.site).c_str(), &w, &h);
      x1 = std::min(x1, g.x(r.x)), y1 = std::min(y1, g.y(r.y));
      x2 = std::max(x2, g.x(r.x) + double(r.across) * w), y2 = std::max(y2, g.y(r.y) + double(r.up) * h);
    }
    g.corex = x1, g.corey = y1, g.corew = x2 - x1, g.coreh = y2 - y1;
  } else {
    g.corex = g.corey = 0;
    g.corew = g.diew;
    g.coreh = g.dieh;
  }
  return true;
}

// The file's rows by y, ascending (a row split in parts is several ROWs at one y), each line's
// parts in x order.
std::vector<std::vector<const def_row*>> def_row_lines(const def_file& def) {
  std::vector<const def_row*> order;
  for (const def_row& r : def.rows) order.push_back(&r);
  std::stable_sort(order.begin(), order.end(),
                   [](const def_row* a, const def_row* b) { return a->y < b->y || (a->y == b->y && a->x < b->x); });
  std::vector<std::vector<const def_row*>> lines;
  for (const def_row* r : order) {
    if (lines.empty() || lines.back().front()->y != r->y) lines.emplace_back();
    lines.back().push_back(r);
  }
  return lines;
}

// The floorplan of the file through the floorplan engine: the core exactly as given, the die
// as the file has it, and rows laid over the core.
int def_floorplan(const def_file& def, const def_geometry& g, int step) {
  if (!def.rows.empty()) plsitename = sv(def.rows.front().site);
  floorplan_request q;
  q.explicitsize = true;
  q.exactcore = true;
  q.width = g.corew;
  q.height = g.coreh;
  q.hoffset = g.corex;
  q.voffset = g.corey;
  if (initialise_floorplan(q, step) != 0) return -1;
  dieareax[step] = g.diew;
  dieareay[step] = g.dieh;
  if (create_placement_rows(step) != 0) return -1;
  if (def.rows.empty()) {
    print_warning("WARNING: DEF File has no ROW Statements: Rows of Site %s are laid over the Core.\n",
                  plsitename.c_str());
    return 0;
  }
  const std::vector<std::vector<const def_row*>> lines = def_row_lines(def);
  if (lines.size() != rownum(step)) {
    print_error("ERROR: Top-level Module Floorplan Rows Number Times Row Height do not Match Module Height - Please "
                "Check DEF Rows and Core Height Statements\n");
    return -1;
  }
  // The rows keep the file's names and orientations, in ascending y as the row indices run: the
  // cells the file places stand in its rows' orientations, and its supply rails follow them. A
  // row turned a quarter (W, E, FW, FE) or of a word not known keeps the alternation laid here.
  // So do their extents: a row shorter than the core (cut around a macro, or the core box wider)
  // holds cells only where the file has it, where it was laid across the whole core and the
  // legaliser put cells past its end. A row given in parts keeps its parts, and a placement
  // blockage in each gap between them keeps cells out of it.
  uint64_t narrowed = 0;
  std::vector<std::array<double, 5>> gaps;  // row, x, y, width, height
  for (size_t i = 0; i < lines.size(); ++i) {
    const def_row* first = lines[i].front();
    defrows_record& row = design[step].rows[i];
    row.name = sv(first->name);
    row.segments.clear();
    row.gapblockages.clear();
    if (first->orientation >= 0 && first->orientation < 4 && i < rows[step].size())
      rows[step][i].orientation = first->orientation;
    double sw = 0, sh = 0;
    if (!lefsite_getsite(sv(first->site).c_str(), &sw, &sh) || sw <= 0) continue;
    const double from = g.x(first->x);
    double to = from + double(first->across) * sw;
    if (lines[i].size() > 1) {
      for (const def_row* r : lines[i]) {
        double w = 0, h = 0;
        lefsite_getsite(sv(r->site).c_str(), &w, &h);
        const double x = g.x(r->x), end = x + double(r->across) * w;
        if (x > to + sw / 2) gaps.push_back({double(i), to, row.y, x - to, row.height});
        to = std::max(to, end);
        row.segments.push_back({sv(r->name), x, end - x});
      }
    }
    const double lo = std::max(row.x, from), hi = std::min(row.x + row.width, to);
    const double tolerance = sw / 2;
    if (hi - lo < tolerance || (lo < row.x + tolerance && hi > row.x + row.width - tolerance)) continue;
    row.x = lo;
    row.width = hi - lo;
    ++narrowed;
  }
  if (narrowed != 0)
    print_info("INFO: %lu DEF Rows are shorter than the Core: each holds cells only where the file has it.\n",
               (unsigned long)narrowed);
  for (const auto& gap : gaps) {
    defrows_record& row = design[step].rows[size_t(gap[0])];
    std::string name = "ROWGAP_" + row.name + "_" + std::to_string(row.gapblockages.size());
    while (find_plblockage(name, step) >= 0) name += "_";
    if (insert_plblockage_on_rows(&name, step, gap[1], gap[2], gap[3], gap[4]) != 1) return -1;
    row.gapblockages.push_back(name);
  }
  if (!gaps.empty()) {
    print_info("INFO: %lu Gaps between DEF Rows at one y are kept free of cells by Placement Blockages.\n",
               (unsigned long)gaps.size());
    insert_plblockages_to_rows(step);
  }
  return 0;
}

// Port entries of the file's pins: bits of one bus next to each other, in order of first
// appearance, sharing their header position.
void def_build_ports(const def_file& def, ModuleRec& top, std::vector<size_t>& portofpin) {
  std::vector<std::string> names;
  std::vector<std::string> bases;
  for (const def_pin& p : def.pins) {
    std::string n = sv(p.name);
    def_busbit_name(n);
    const size_t bar = n.rfind('|');
    bases.push_back(bar == std::string::npos ? n : n.substr(0, bar));
    names.push_back(std::move(n));
  }
  std::vector<size_t> order(def.pins.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<size_t> firstseen(order.size());
  std::unordered_map<std::string, size_t> first;
  for (size_t i = 0; i < order.size(); ++i) firstseen[i] = first.emplace(bases[i], first.size()).first->second;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return firstseen[a] < firstseen[b]; });
  portofpin.assign(def.pins.size(), 0);
  top.ports.clear();
  for (size_t k = 0; k < order.size(); ++k) {
    const size_t i = order[k];
    const def_pin& p = def.pins[i];
    ModulePortEntry e;
    e.name = names[i];
    e.direction = p.direction == "INPUT" ? PORT_INPUT : p.direction == "OUTPUT" ? PORT_OUTPUT : PORT_INOUT;
    e.order = int64_t(firstseen[i]);
    portofpin[i] = top.ports.size();
    top.ports.push_back(std::move(e));
  }
  rebuild_module_porttable(top);
}

// Pins written without DIRECTION (some placers' DEF has none) take it from their net: OUTPUT
// when a cell output drives it, else INPUT. A pin on no net keeps none and is refused.
int infer_pin_directions(def_file& def, const std::vector<hashref>& cells) {
  std::unordered_map<std::string_view, size_t> undirected;
  for (size_t i = 0; i < def.pins.size(); ++i)
    if (def.pins[i].direction.empty()) undirected.emplace(def.pins[i].name, i);
  if (undirected.empty()) return 0;
  std::unordered_map<std::string_view, hashref> cellof;
  for (size_t i = 0; i < def.components.size(); ++i) cellof.emplace(def.components[i].name, cells[i]);
  uint64_t inferred = 0;
  for (const def_net& n : def.nets) {
    bool driven = false;
    for (size_t k = n.firstpair; k < n.firstpair + n.pairs; ++k) {
      const auto& pr = def.pairs[k];
      const auto c = pr.first == "PIN" ? cellof.end() : cellof.find(pr.first);
      if (c == cellof.end()) continue;
      for (const libpin_record& q : library.libhash[c->second].pins)
        if (q.name == pr.second && q.direction == LIBPIN_OUTPUT) driven = true;
    }
    for (size_t k = n.firstpair; k < n.firstpair + n.pairs; ++k) {
      if (def.pairs[k].first != "PIN") continue;
      const auto u = undirected.find(def.pairs[k].second);
      if (u == undirected.end() || !def.pins[u->second].direction.empty()) continue;
      def.pins[u->second].direction = driven ? "OUTPUT" : "INPUT";
      ++inferred;
    }
  }
  if (inferred != 0)
    print_warning("WARNING: %lu DEF PINs have no DIRECTION: OUTPUT taken for those that a cell output drives, else "
                  "INPUT.\n",
                  (unsigned long)inferred);
  return 0;
}

// What the nets of a file add: per net its gatepins (a range of pins, the driver first; a pin
// with `existing` set was on an earlier net and stays there) and the pair of its PIN.
struct net_plan {
  size_t firstpin = 0, pins = 0;
  size_t portpair = 0;
  bool port = false;
  bool ignored = false;  // no driver: adds nothing
};
// A gatepin that joins a net once the nets are built: a further PIN of the net (a port that
// an assign makes equal to another), or the constant that ties the net.
struct net_join {
  size_t net = 0;
  std::string_view port;  // the PIN's name; empty for the constant
  int constant = -1;
};
struct def_net_plans {
  std::vector<net_plan> nets;
  std::vector<hashref> pins;
  std::vector<char> existing;
  std::vector<net_join> joins;
};

// The nets straight into connections and special nets, as the module wire tables would give
// them (the same gatepin, special-net and module lists, in the same order) without building
// those tables: the wires would be visited in bucket order, then slot order, which is the
// order of their names' buckets, ties in the order they were stored (the ports, then the
// nets). Only for files whose wires are all distinct names, whose PINs are ports and whose
// port gatepins are new; 0 leaves any other file to the wire tables untouched, 1 done, -1 failed.
int def_nets_direct(const def_file& def, int step, const std::string& top, const def_net_plans& plan) {
  DesignStep& d = design[step];
  ModuleRec& mod = d.modules[d.topmodule];
  // A table left by an earlier read is not needed.
  clear_wiredescriptors();
  clear_wires();
  const uint64_t nwires = std::max<uint64_t>(def.nets.size() + def.pins.size(), 1);
  // The wires: the ports, then one per net without a PIN.
  std::vector<std::string> names;
  names.reserve(mod.ports.size() + def.nets.size());
  std::unordered_map<std::string_view, size_t> portwire;
  for (const ModulePortEntry& e : mod.ports) {
    if (!portwire.emplace(e.name, names.size()).second) return 0;
    names.push_back(e.name);
  }
  const size_t ports = names.size();
  std::vector<size_t> wireofnet(def.nets.size(), 0);
  for (size_t ni = 0; ni < def.nets.size(); ++ni) {
    const net_plan& p = plan.nets[ni];
    if (p.ignored) continue;
    std::string w = sv(p.port ? def.pairs[p.portpair].second : def.nets[ni].name);
    def_busbit_name(w);
    if (p.port) {
      const auto at = portwire.find(w);
      if (at == portwire.end()) return 0;
      wireofnet[ni] = at->second;
    } else {
      wireofnet[ni] = names.size();
      names.push_back(std::move(w));
    }
  }
  std::unordered_map<std::string_view, size_t>().swap(portwire);
  // Visiting order, and no two wires of one name.
  std::vector<uint64_t> bucket(names.size());
  hash_names(nwires, names.size(), std::max(1, maxthreads), [&](size_t i) { return std::string_view(names[i]); },
             bucket);
  std::vector<size_t> start(nwires + 2, 0);
  for (uint64_t b : bucket) ++start[b + 1];
  for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
  std::vector<size_t> order(names.size());
  {
    std::vector<size_t> fill(start.begin(), start.end() - 1);
    for (size_t w = 0; w < names.size(); ++w) order[fill[bucket[w]]++] = w;
  }
  for (uint64_t b = 0; b + 1 < start.size(); ++b)
    for (size_t x = start[b]; x < start[b + 1]; ++x)
      for (size_t y = x + 1; y < start[b + 1]; ++y)
        if (names[order[x]] == names[order[y]]) return 0;
  std::vector<uint64_t>().swap(bucket);
  std::vector<size_t>().swap(start);
  for (size_t w = 0; w < ports; ++w) {
    hashref g;
    if (d.gatepins.find(top + "/" + names[w], g)) return 0;
  }
  // The gatepins of each wire, in the order its nets add them.
  std::vector<size_t> first(names.size() + 1, 0);
  for (size_t ni = 0; ni < def.nets.size(); ++ni) {
    const net_plan& p = plan.nets[ni];
    if (p.ignored) continue;
    for (size_t i = p.firstpin; i < p.firstpin + p.pins; ++i) first[wireofnet[ni] + 1] += plan.existing[i] ? 0 : 1;
  }
  for (size_t w = 1; w < first.size(); ++w) first[w] += first[w - 1];
  std::vector<hashref> members(first.back());
  {
    std::vector<size_t> fill(first.begin(), first.end() - 1);
    for (size_t ni = 0; ni < def.nets.size(); ++ni) {
      const net_plan& p = plan.nets[ni];
      if (p.ignored) continue;
      for (size_t i = p.firstpin; i < p.firstpin + p.pins; ++i)
        if (!plan.existing[i]) members[fill[wireofnet[ni]]++] = plan.pins[i];
    }
  }
  std::vector<size_t>().swap(wireofnet);
  auto list_of = [&](size_t w) { return std::make_pair(members.begin() + long(first[w]), members.begin() + long(first[w + 1])); };
  auto special = [&](size_t w, hashref& sn) {
    if (store_specialnet(step, top, names[w], hashref{}, sn) != 0) return false;
    const auto l = list_of(w);
    d.specialnets[sn].gatepins.items.assign(l.first, l.second);
    return true;
  };
  auto& modgatepins = mod.gatepins.items;
  modgatepins.reserve(modgatepins.size() + ports + members.size());
  // The ports first: each port's gatepin joins the module and its wire.
  std::vector<hashref> portnet(ports);
  for (size_t x = 0; x < order.size(); ++x) {
    const size_t w = order[x];
    if (w >= ports) continue;
    hashref pg;
    get_gatepin(step, top + "/" + names[w], pg, 1);
    modgatepins.push_back(pg);
    const auto l = list_of(w);
    if (l.first == l.second) continue;
    if (size_t(l.second - l.first) >= HIGHFANOUT) {
      if (!special(w, portnet[w])) return -1;
      compact_hashref& ref = d.gatepins[pg].specialnet;
      if (ref.none()) ref = portnet[w];
      modgatepins.insert(modgatepins.end(), l.first, l.second);
      continue;
    }
    auto& pcons = d.gatepins[pg].cons.items;
    pcons.reserve(pcons.size() + size_t(l.second - l.first));
    for (auto g = l.first; g != l.second; ++g) {
      pcons.push_back(*g);
      d.gatepins[*g].cons.push_back(pg);
      modgatepins.push_back(*g);
    }
  }
  // Then every wire: the large ones become special nets, the others connect their gatepins
  // each to all the others.
  std::vector<size_t> small;
  small.reserve(order.size());
  for (size_t x = 0; x < order.size(); ++x) {
    const size_t w = order[x];
    const auto l = list_of(w);
    if (size_t(l.second - l.first) >= HIGHFANOUT) {
      hashref sn = w < ports ? portnet[w] : hashref{};
      if (sn.none() && !special(w, sn)) return -1;
      for (auto g = l.first; g != l.second; ++g) {
        compact_hashref& ref = d.gatepins[*g].specialnet;
        if (ref.none()) ref = sn;
      }
    } else {
      small.push_back(w);
    }
    if (w >= ports) modgatepins.insert(modgatepins.end(), l.first, l.second);
  }
  // A gatepin is on one wire only, so the wires can be split over the threads: each thread
  // reads only its own wires' lists and writes only their gatepins.
  const int parts = threads_for(members.size(), std::max(1, maxthreads));
  run_parts(parts, [&](int part) {
    const size_t lo = part_begin(small.size(), part, parts), hi = part_begin(small.size(), part + 1, parts);
    for (size_t x = lo; x < hi; ++x) {
      if (x + AHEAD < hi) {
        const auto l = list_of(small[x + AHEAD]);
        for (auto g = l.first; g != l.second; ++g) d.gatepins.prefetch_slot(*g);
      }
      const auto l = list_of(small[x]);
      for (auto g = l.first; g != l.second; ++g) {
        auto& cons = d.gatepins[*g].cons.items;
        cons.reserve(cons.size() + size_t(l.second - l.first) - 1);
        for (auto h = l.first; h != l.second; ++h)
          if (h != g) cons.push_back(*h);
      }
    }
  });
  return 1;
}

// The nets through the module wire tables, as a Verilog module's: every file, whatever its
// names; a net with a PIN is the wire named after its port, so that the port joins it.
int def_nets_through_wires(const def_file& def, int step, const std::string& top, const def_net_plans& plan,
                           int threads) {
  DesignStep& d = design[step];
  const std::vector<net_plan>& plans = plan.nets;
  const std::vector<hashref>& pins = plan.pins;
  const std::vector<char>& existing = plan.existing;
  const uint64_t nwires = std::max<uint64_t>(def.nets.size() + def.pins.size(), 1);
  clear_wiredescriptors();
  clear_wires();
  init_wiredescriptors(nwires);
  init_wires(nwires);
  for (const ModulePortEntry& e : d.modules[d.topmodule].ports) store_wire(e.name, 0, 0, 0, 1);
  // The wire of each net; a wire and its descriptor share the bucket of the name.
  std::string wire;
  auto wire_of = [&](size_t ni, std::string& w) {
    const net_plan& p = plans[ni];
    w = sv(p.port ? def.pairs[p.portpair].second : def.nets[ni].name);
    def_busbit_name(w);
  };
  std::string ahead;
  for (size_t ni = 0; ni < def.nets.size(); ++ni) {
    if (ni + AHEAD < def.nets.size() && !plans[ni + AHEAD].ignored) {
      wire_of(ni + AHEAD, ahead);
      const uint64_t b = hashstring(ahead, nwires);
      modulewirehash().prefetch_bucket(b);
      modulewiredescriptorhash().prefetch_bucket(b);
    }
    if (plans[ni].ignored) continue;
    const net_plan& p = plans[ni];
    wire_of(ni, wire);
    if (!p.port) {
      // A net named like a port or an earlier net is a net of its own: its escaped name keeps
      // its pins off the other wire.
      hashref existing;
      while (check_wire_exists(wire, existing) == 0) wire.insert(0, "\\");
      store_wire(wire, 0, 0, 0, 0);
    }
    // The wire is looked up once per net.
    hashref w;
    for (size_t i = p.firstpin; i < p.firstpin + p.pins; ++i) {
      if (existing[i]) continue;
      if (w.none()) {
        if (find_wire_for_gatepins(wire, w) != 0) continue;
        auto& list = modulewirehash()[w].gatepins.items;
        if (list.empty()) list.reserve(p.pins);
      }
      insert_gatepin_to_wire(w, pins[i]);
    }
  }
  const int rc = process_wires(step, top, threads);
  clear_wiredescriptors();
  clear_wires();
  return rc;
}

// g on the net of anchor: on an ordinary net every member lists g and g lists them all; a
// special net takes it as a member.
void join_net_of(int step, hashref g, hashref anchor) {
  DesignStep& d = design[step];
  if (g == anchor) return;
  GatepinRec& a = d.gatepins[anchor];
  if (a.cons.empty() && !a.specialnet.none() && d.specialnets.valid(a.specialnet)) {
    const hashref sn = a.specialnet;
    if (!specialnet_has_member(step, sn, g)) d.specialnets[sn].gatepins.push_back(g);
    compact_hashref& ref = d.gatepins[g].specialnet;
    if (ref.none()) ref = sn;
    return;
  }
  if (gatepin_lists(a, g)) return;
  const std::vector<hashref> members(a.cons.begin(), a.cons.end());
  auto& own = d.gatepins[g].cons;
  for (hashref h : members) {
    if (h == g) continue;
    d.gatepins[h].cons.push_back(g);
    own.push_back(h);
  }
  d.gatepins[anchor].cons.push_back(g);
  own.push_back(anchor);
}

// The joins of the plan, once the nets are built: each PIN or constant joins the net of its
// net's PIN (or, without one, of its first pin). The constant gatepins are the module's own,
// as a Verilog module's are.
int def_join_nets(const def_file& def, int step, const std::string& top, const def_net_plans& plan) {
  DesignStep& d = design[step];
  hashref constants[2];
  std::string name;
  auto port_gatepin = [&](std::string_view port, hashref& g) {
    name.assign(port);
    def_busbit_name(name);
    return d.gatepins.find(top + "/" + name, g);
  };
  for (const net_join& j : plan.joins) {
    const net_plan& p = plan.nets[j.net];
    hashref anchor, g;
    if (p.port) {
      if (!port_gatepin(def.pairs[p.portpair].second, anchor)) return -1;
    } else {
      // A pin found made already belongs to an earlier net: tying it would tie that net.
      for (size_t i = p.firstpin; i < p.firstpin + p.pins && anchor.none(); ++i)
        if (!plan.existing[i]) anchor = plan.pins[i];
      if (anchor.none()) continue;
    }
    if (j.constant < 0) {
      if (!port_gatepin(j.port, g)) return -1;
    } else {
      hashref& c = constants[j.constant];
      if (c.none() && get_gatepin(step, top + (j.constant ? "/1'b1" : "/1'b0"), c, 1) == 0)
        d.modules[d.topmodule].gatepins.push_back(c);
      g = c;
    }
    join_net_of(step, g, anchor);
  }
  return 0;
}

// The netlist of the file: one top module with its ports, components and nets.
int def_build_netlist(def_file& def, int step, std::vector<hashref>& comps, std::vector<size_t>& portofpin) {
  const std::string top = sv(def.design);
  // Everything the build needs is checked before the first table is made.
  std::vector<hashref> cells(def.components.size());
  for (size_t i = 0; i < def.components.size(); ++i) {
    uint64_t b = 0;
    int s = 0;
    if (get_libhash_indices(sv(def.components[i].cell).c_str(), &b, &s) != 1)
      return def_error(def.components[i].line, "DEF library cell does not match to any stored library component.");
    cells[i] = hashref{b, s};
  }
  if (infer_pin_directions(def, cells) != 0) return -1;
  for (const def_pin& p : def.pins) {
    if (p.direction.empty()) {
      print_plain("ERROR: Unable to determine DIRECTION for PIN %s\n", sv(p.name).c_str());
      return def_error(p.line, "DEF Top-Level I/O (PIN) DIRECTION ERROR.");
    }
    if (p.direction != "INPUT" && p.direction != "OUTPUT" && p.direction != "INOUT") {
      print_plain("ERROR: Unrecognised PIN TYPE (NOT INPUT, OUTPUT or INOUT for PIN %s\n", sv(p.name).c_str());
      return def_error(p.line, "DEF Top-Level I/O (PIN) TYPE ERROR.");
    }
  }
  const uint64_t ncomp = std::max<uint64_t>(def.components.size(), 1);
  init_componenthash(step, ncomp);
  init_gatepinhash(step, std::max<uint64_t>(def.pairs.size() + def.pins.size(), 1));
  init_specialnets(step, SPECIALNETNUM);
  init_modules(step, 1);
  hashref topref;
  insert_module(step, top, topref);
  DesignStep& d = design[step];
  d.topmodule = topref;
  def_build_ports(def, d.modules[topref], portofpin);

  // The components' keys are hashed on the threads and inserted here in file order; each
  // insert's bucket is loaded some steps ahead, as the buckets lie in no useful order.
  const int threads = std::max(1, maxthreads);
  std::string names;
  std::vector<size_t> ends(def.components.size());
  names.reserve(def.components.size() * (top.size() + 16));
  for (size_t i = 0; i < def.components.size(); ++i) {
    names.append(top).append("/").append(def.components[i].name);
    ends[i] = names.size();
  }
  auto name_of = [](const std::string& all, const std::vector<size_t>& to, size_t i) {
    const size_t from = i == 0 ? 0 : to[i - 1];
    return std::string_view(all).substr(from, to[i] - from);
  };
  std::vector<uint64_t> buckets(def.components.size());
  hash_names(d.components.bucketcount(), buckets.size(), threads,
             [&](size_t i) { return name_of(names, ends, i); }, buckets);
  comps.assign(def.components.size(), hashref{});
  ModuleRec& topmod = d.modules[topref];
  topmod.components.items.reserve(topmod.components.size() + def.components.size());
  for (size_t i = 0; i < def.components.size(); ++i) {
    if (i + AHEAD < buckets.size()) d.components.prefetch_bucket(buckets[i + AHEAD]);
    const std::string_view name = name_of(names, ends, i);
    switch (d.components.insert_hashed(name, buckets[i], comps[i], true)) {
      case InsertStatus::Inserted: break;
      case InsertStatus::Duplicate:
        print_error("ERROR: Inconsistency in Verilog Netlist Naming. Identical Component (%.*s) Already Exists - "
                    "Please Correct!\n",
                    int(name.size()), name.data());
        [[fallthrough]];
      case InsertStatus::Full: return def_error(def.components[i].line, "Instance Name Declared Multiple Times.");
    }
    ComponentRec& r = d.components[comps[i]];
    r.libcell = cells[i];
    topmod.components.push_back(comps[i]);
    if (globalcrossreferencing == 1) r.module = topref;
  }
  std::string().swap(names);
  std::vector<size_t>().swap(ends);

  // What each (component, pin) pair of the nets names, looked up on the threads: the
  // component and its library pin. Nothing is changed here.
  struct pair_lookup {
    hashref component;
    int libpin = -1;  // index in the cell, -1 when absent
    bool output = false;
    // The gatepin's name is the one the cross references would look for ("component/pin"
    // of the cell's pin, unchanged by the bus conversion, naming no other pin of the cell),
    // so the two can be linked without it.
    bool linkable = false;
    bool supply = false;  // the cell's LEF pin is a supply pin
    enum : uint8_t { PORT, COMPONENT, NOCOMPONENT, NOLIBPIN } status = PORT;
  };
  std::vector<pair_lookup> looked(def.pairs.size());
  {
    const int parts = threads_for(def.pairs.size(), threads);
    run_parts(parts, [&](int part) {
      std::string key, libpin;
      for (size_t k = part_begin(def.pairs.size(), part, parts); k < part_begin(def.pairs.size(), part + 1, parts);
           ++k) {
        const auto& pr = def.pairs[k];
        pair_lookup& l = looked[k];
        if (pr.first == "PIN") continue;
        key.assign(top).append("/").append(pr.first);
        if (!d.components.find(key, l.component)) {
          l.status = pair_lookup::NOCOMPONENT;
          continue;
        }
        // The LEF holds a cell's bus pin D[0] as D|0, the name its gatepin takes below.
        libpin.assign(pr.second);
        convert_busexpansion(libpin);
        const libcell_record& cell = library.libhash[d.components[l.component].libcell];
        int matches = 0;
        for (size_t j = 0; j < cell.pins.size(); ++j)
          if (cell.pins[j].name == libpin) {
            l.libpin = int(j);
            ++matches;
          }
        l.status = l.libpin < 0 ? pair_lookup::NOLIBPIN : pair_lookup::COMPONENT;
        l.output = l.libpin >= 0 && cell.pins[size_t(l.libpin)].direction == LIBPIN_OUTPUT;
        l.supply = l.libpin >= 0 && (cell.pins[size_t(l.libpin)].use == PINUSE_POWER ||
                                     cell.pins[size_t(l.libpin)].use == PINUSE_GROUND);
        const std::string_view pin = pr.second;
        l.linkable = matches == 1 && !pin.empty() && pin.find('/') == std::string_view::npos &&
                     (pin[0] == '\\' || pin.find_first_of("[]") == std::string_view::npos);
      }
    });
  }

  // The nets in file order: the checks and the driver of each, and the names of the gatepins
  // it adds, the driver first. A net of several PINs is the net of the one that drives it (an
  // input), the others joining it; a net that nothing drives and whose USE is POWER or GROUND
  // is tied to that constant. A cell's supply pin (LEF USE POWER or GROUND) is no logic and
  // joins no net, whatever net lists it. A cell pin listed on a second net stays on the first,
  // as its gatepin exists by then, and is said so; a PIN on two nets is refused, since either
  // choice would cut the port from cells the file joins it to.
  struct pin_entry {
    bool drives = false;
    size_t net = SIZE_MAX;  // the first net listing it
  };
  std::unordered_map<std::string_view, pin_entry> pinentries;
  for (const def_pin& p : def.pins) pinentries.emplace(p.name, pin_entry{p.direction == "INPUT" || p.direction == "INOUT"});
  // The first net of each cell pin, by the component's record number and its library pin.
  std::vector<size_t> pinbase(d.components.record_numbers() + 1, 0);
  size_t cellpins = 0;
  for (size_t i = 0; i < comps.size(); ++i) {
    pinbase[d.components.record_number(comps[i])] = cellpins;
    cellpins += library.libhash[cells[i]].pins.size();
  }
  std::vector<size_t> firstnet(cellpins, SIZE_MAX);
  std::vector<char> skipped(def.pairs.size(), 0);  // a supply pin, a pin of an earlier net, a PIN listed again
  uint64_t supplypins = 0, elsewhere = 0;
  std::vector<net_plan> plans(def.nets.size());
  std::vector<net_join> joins;
  std::vector<size_t> pinpairs;  // the pair of each gatepin the nets add
  pinpairs.reserve(def.pairs.size());
  for (size_t ni = 0; ni < def.nets.size(); ++ni) {
    const def_net& n = def.nets[ni];
    int ports = 0;
    size_t portpair = 0, own = 0, lost = 0;
    bool portdrives = false;
    long driver = -1;
    for (size_t k = n.firstpair; k < n.firstpair + n.pairs; ++k) {
      const pair_lookup& l = looked[k];
      if (l.status == pair_lookup::PORT) {
        const auto in = pinentries.find(def.pairs[k].second);
        if (in == pinentries.end()) return def_error(n.line, "NET PIN not declared in the PINS Section.");
        if (in->second.net != SIZE_MAX && in->second.net != ni) {
          print_error("ERROR: DEF PIN %s is on NET %s and on NET %s.\n", sv(def.pairs[k].second).c_str(),
                      sv(def.nets[in->second.net].name).c_str(), sv(n.name).c_str());
          return def_error(n.line, "PIN on two NETS.");
        }
        if (in->second.net == ni) {
          skipped[k] = 1;
          continue;
        }
        in->second.net = ni;
        const bool drives = in->second.drives;
        if (ports++ == 0 || (drives && !portdrives)) portpair = k;
        portdrives = portdrives || drives;
        continue;
      }
      if (l.status == pair_lookup::NOCOMPONENT) return def_error(n.line, "Unable to find DEF Component in NETS section.");
      if (l.status == pair_lookup::NOLIBPIN) return def_error(n.line, "Unable to find Library Pin.");
      if (l.supply) {
        skipped[k] = 1;
        ++supplypins;
        ++lost;
        continue;
      }
      size_t& first = firstnet[pinbase[d.components.record_number(l.component)] + size_t(l.libpin)];
      if (first != SIZE_MAX && first != ni) {
        skipped[k] = 1;
        ++lost;
        if (++elsewhere <= 10)
          print_warning("WARNING: DEF Pin %s %s is on NET %s and on NET %s: it stays on NET %s.\n",
                        sv(def.pairs[k].first).c_str(), sv(def.pairs[k].second).c_str(),
                        sv(def.nets[first].name).c_str(), sv(n.name).c_str(), sv(def.nets[first].name).c_str());
        continue;
      }
      first = ni;
      ++own;
      if (l.output) driver = long(k);
    }
    const int tie = driver < 0 && !portdrives ? n.tie : -1;
    if (ports > 1 && driver < 0 && !portdrives && tie < 0)
      return def_error(n.line, "No Recognised Output Pin exists for unsupported NET feedthrough statement.");
    if (driver < 0 && ports == 0 && (tie < 0 || own == 0)) {
      // A net left without pins of its own (a supply net, or pins that stay on earlier nets)
      // has been accounted for already.
      if (own != 0 || lost == 0)
        print_warning("WARNING: No Recognised Output Pin exists for NET statement %s - IGNORING.\n",
                      sv(n.name).c_str());
      plans[ni].ignored = true;
      continue;
    }
    net_plan& p = plans[ni];
    p.port = ports > 0;
    p.portpair = portpair;
    p.firstpin = pinpairs.size();
    if (driver >= 0) pinpairs.push_back(size_t(driver));
    for (size_t k = n.firstpair; k < n.firstpair + n.pairs; ++k) {
      if (skipped[k]) continue;
      if (looked[k].status != pair_lookup::PORT) {
        if (long(k) != driver) pinpairs.push_back(k);
      } else if (k != portpair) {
        joins.push_back({ni, def.pairs[k].second, -1});
      }
    }
    p.pins = pinpairs.size() - p.firstpin;
    if (tie >= 0) joins.push_back({ni, {}, tie});
  }
  if (elsewhere > 10)
    print_warning("WARNING: %lu DEF Pins are listed on a second NET: each stays on the first NET listing it.\n",
                  (unsigned long)elsewhere);
  if (supplypins != 0)
    print_info("INFO: %lu Cell Supply Pins (LEF USE POWER or GROUND) listed in DEF NETS are not Logic: left out of "
               "the Netlist.\n",
               (unsigned long)supplypins);
  std::vector<char>().swap(skipped);
  std::vector<size_t>().swap(firstnet);

  // The gatepins likewise: a pin already on an earlier net (or earlier on this one) is
  // found, not made again, and stays where it is. Each name is made and hashed some steps
  // before its insert, so that its bucket can be loaded meanwhile.
  const size_t npins = pinpairs.size();
  std::vector<hashref> pins(npins);
  std::vector<char> existing(npins, 0);
  {
    std::string ring[AHEAD], pin;
    uint64_t ringbucket[AHEAD];
    const uint64_t n = d.gatepins.bucketcount();
    auto make = [&](size_t i) {
      std::string& name = ring[i % AHEAD];
      const auto& pr = def.pairs[pinpairs[i]];
      pin.assign(pr.second);
      convert_busexpansion(pin);
      name.assign(top).append("/").append(pr.first).append("/").append(pin);
      ringbucket[i % AHEAD] = n ? hashstring(name, n) : 0;
      d.gatepins.prefetch_bucket(ringbucket[i % AHEAD]);
    };
    for (size_t i = 0; i < npins && i < AHEAD; ++i) make(i);
    for (size_t i = 0; i < npins; ++i) {
      existing[i] = d.gatepins.insert_hashed(ring[i % AHEAD], ringbucket[i % AHEAD], pins[i], true) !=
                    InsertStatus::Inserted;
      if (i + AHEAD < npins) make(i + AHEAD);
    }
  }

  // The cross references of the components, from the pairs just looked up: the pin lists
  // sized first, then each thread links a range of the new gatepins (each is one
  // component pin's only, and its own entry of that component's list).
  bool linked = false;
  if (globalcrossreferencing == 1) {
    linked = true;
    for (size_t i = 0; i < npins && linked; ++i) linked = existing[i] || looked[pinpairs[i]].linkable;
    int parts = threads_for(comps.size(), threads);
    run_parts(parts, [&](int part) {
      for (size_t i = part_begin(comps.size(), part, parts); i < part_begin(comps.size(), part + 1, parts); ++i)
        d.components[comps[i]].pingatepins.assign(library.libhash[cells[i]].pins.size(), hashref{});
    });
    parts = threads_for(npins, threads);
    run_parts(parts, [&](int part) {
      for (size_t i = part_begin(npins, part, parts); i < part_begin(npins, part + 1, parts); ++i) {
        if (existing[i]) continue;
        const pair_lookup& l = looked[pinpairs[i]];
        if (l.linkable) link_component_pin_gatepin(step, l.component, l.libpin, pins[i]);
      }
    });
  }
  std::vector<pair_lookup>().swap(looked);
  std::vector<size_t>().swap(pinpairs);

  def_net_plans plan{std::move(plans), std::move(pins), std::move(existing), std::move(joins)};
  const int direct = defnetsthroughwires ? 0 : def_nets_direct(def, step, top, plan);
  if (direct < 0 || (direct == 0 && def_nets_through_wires(def, step, top, plan, threads) != 0) ||
      def_join_nets(def, step, top, plan) != 0)
    return def_error(0, "Error Processing DEF Nets.");
  // Only the direct build is sure to have made no other component pin's gatepin, and a
  // port's name with a "/" could be a component pin's too.
  if (direct != 1) linked = false;
  // Nor could a library pin's name with a "/".
  library.libhash.for_each([&](hashref, const KeyedSlot<libcell_record>& sl) {
    for (const auto& p : sl.rec.pins)
      if (p.name.find('/') != std::string::npos) linked = false;
  });
  for (const ModulePortEntry& e : d.modules[topref].ports)
    if (e.name.find('/') != std::string::npos) linked = false;

  d.allgatepinnum = gatepinnum(step);
  d.allcomponentnum = componentnum(step);
  defloaded[step] = 1;
  flowdata[step] = 1;
  print_info("INFO: DEF Netlist Loaded.\n");
  extract_total_module_component_gatepin_counts(step);
  print_info("INFO: Top-Level DEF Module %s (%lu Ports).\n", top.c_str(), (unsigned long)d.modules[topref].ports.size());
  if (create_topmodulemoduleportshash(d.modules[topref].ports.size(), step) != 0)
    return def_error(0, "Top-Level Port Declared Multiple Times.");
  set_module_hierarchynames(step);
  set_topmodule_hierarchyname(step);
  placementstate[step] = PLACEMENT_NODATA;
  prepare_placeable_modules(step);
  create_hierarchymodulehash(modulenum(step), step);
  if (globalcrossreferencing == 1) create_crossreferencing_for_components_gatepins_and_modules(step, threads, linked);
  return 0;
}

int core_side_of_pin(int orientation) {
  switch (orientation) {
    case 0: return SIDE_SOUTH;
    case 1: return SIDE_NORTH;
    case 5: return SIDE_WEST;
    case 4: return SIDE_EAST;
    default: return -1;
  }
}

// The top-level pins' layer names and the flags of their derivation as a load found them, put
// back when the load fails after it took the file's layers (unless it was kept).
struct pin_layer_state {
  std::string h = pinlayernameh, v = pinlayernamev;
  int exist = plioparametersexist, inlef = plionamesinleffile, warned = lowestpinmetalsWARNING;
  bool kept = false;
  pin_layer_state() = default;
  pin_layer_state(const pin_layer_state&) = delete;
  pin_layer_state& operator=(const pin_layer_state&) = delete;
  ~pin_layer_state() {
    if (kept) return;
    pinlayernameh = h;
    pinlayernamev = v;
    plioparametersexist = exist;
    plionamesinleffile = inlef;
    lowestpinmetalsWARNING = warned;
  }
};

bool is_lef_routing_layer(std::string_view name) {
  hashref r;
  return get_liblayerhash_indices(name, &r) == 1 && library.liblayerhash[r].type == LAYER_ROUTING;
}

// When the pin layers in force are no layers of the LEF (never named, and a LEF that has no layers
// of the default names and no heights to pick two from), the pins take the layers the file draws
// them on: that of its first pin on the West or East side for those sides, that of its first pin
// on the South or North side for the others. A DEF written later then draws each pin as the file
// did, on its own layer, where the default layers' names and shapes would name no layer of the LEF.
void take_pin_layers_of_file(const def_file& def) {
  if (is_lef_routing_layer(pinlayernameh) && is_lef_routing_layer(pinlayernamev)) return;
  std::string h, v;
  for (const def_pin& p : def.pins) {
    const int side = core_side_of_pin(p.orientation);
    if (!p.placement || side < 0 || p.rects.empty() || !is_lef_routing_layer(p.rects.front().layer)) continue;
    std::string& layer = side == SIDE_WEST || side == SIDE_EAST ? h : v;
    if (layer.empty()) layer = std::string(p.rects.front().layer);
    if (!h.empty() && !v.empty()) break;
  }
  if (h.empty() && v.empty()) return;
  if (h.empty()) h = is_lef_routing_layer(pinlayernameh) ? pinlayernameh : v;
  if (v.empty()) v = is_lef_routing_layer(pinlayernamev) ? pinlayernamev : h;
  print_info("INFO: Top-Level I/O Pin Metal Layers from the DEF PINS are %s (W, E), and %s (S, N).\n", h.c_str(),
             v.c_str());
  pinlayernameh = h;
  pinlayernamev = v;
  plioparametersexist = 0;
  plionamesinleffile = 0;
  lowestpinmetalsWARNING = 1;
}

// The side of a placed pin of the file on a die of W x H at (x, y): the side its orientation
// gives (N South, S North, E West, W East, as the writer draws them) unless the point stands
// nearer to another side (another tool's pins, N on every side, say); then, and for an
// orientation of no side, the nearest side, as set_port_location takes it.
int def_pin_side(const def_pin& p, double x, double y, double W, double H, double tolerance) {
  const int nearest = nearest_coreside(x, y, 0, H, W, 0);
  const int side = core_side_of_pin(p.orientation);
  auto distance = [&](int s) {
    switch (s) {
      case SIDE_WEST: return std::fabs(x);
      case SIDE_EAST: return std::fabs(x - W);
      case SIDE_NORTH: return std::fabs(y);
      default: return std::fabs(y - H);
    }
  };
  return side < 0 || distance(side) > distance(nearest) + tolerance ? nearest : side;
}

double footprint_width(hashref component, int step) {
  const ComponentRec& r = design[step].components[component];
  const libcell_record& cell = library.libhash[r.libcell];
  return r.orientation >= 4 ? cell.height : cell.width;
}

// Puts a placed component into the row it stands on; false for one that stands on no row (off
// the rows' grid, as another tool's DEF without ROW statements may leave it against the rows
// laid from the core's edge): the rows do not hold it, so that it reads as illegal until it is
// legalised, rather than as a cell of the nearest row.
bool def_fill_row(hashref c, int step) {
  if (plsite.height <= 0) return true;
  const ComponentRec& r = design[step].components[c];
  const double row = std::round((r.y - coreyoffset[step]) / plsite.height);
  if (row < 0 || row >= double(rownum(step))) return true;
  if (std::fabs(coreyoffset[step] + row * plsite.height - r.y) > 1e-6) return false;
  insert_component_to_row(uint64_t(row), c.bucket, c.slot, ROWELEMENT_COMPONENT, step, r.x, footprint_width(c, step));
  return true;
}

void warn_cells_between_rows(uint64_t count) {
  if (count != 0)
    print_warning("WARNING: %lu placed Components stand between the Rows and are not put into them: legalise the "
                  "placement before detailed placement.\n",
                  (unsigned long)count);
}

// How the file drew a placed pin, kept so that a DEF written later draws it the same.
void keep_pin_shape(const def_pin& p, const def_geometry& g, uint64_t port, double x, double y, int step) {
  port_pin_shape s;
  s.x = x;
  s.y = y;
  s.orientation = p.orientation < 0 ? 0 : p.orientation;
  s.fixed = p.placement == 2;
  s.cover = p.cover;
  s.placed = p.placement != 0;
  s.use = sv(p.use);
  for (const def_pin_rect& r : p.rects)
    s.rects.push_back({sv(r.layer), r.box.x1 / g.u, r.box.y1 / g.u, r.box.x2 / g.u, r.box.y2 / g.u});
  record_port_pin_shape(port, std::move(s), step);
}

int def_build(def_file& def, int step, bool fillrows) {
  if (!def.hasdie) return def_error(0, "DIEAREA");
  def_geometry g;
  double sw = 0, sh = 0;
  if (!def_derive_geometry(def, g, sw, sh)) return -1;
  std::vector<hashref> comps;
  std::vector<size_t> portofpin;
  if (def_build_netlist(def, step, comps, portofpin) != 0) return -1;
  if (def.nets.empty() && !def.hasnets) {
    print_warning("WARNING: Specified DEF File does NOT include a NETS Section.\n");
    print_warning("WARNING: Netlist Connectivity is UNKNOWN. Thus, all connectivity related tool functionality will "
                  "NOT work!\n");
    print_warning("WARNING: Please use a DEF File with a NETS Section instead.\n");
  }
  // The nets are in the netlist now: their memory serves the extractions that follow.
  std::vector<std::pair<std::string_view, std::string_view>>().swap(def.pairs);
  std::vector<def_net>().swap(def.nets);
  if (def_floorplan(def, g, step) != 0) return -1;
  DesignStep& d = design[step];
  for (size_t i = 0; i < def.components.size(); ++i) {
    ComponentRec& r = d.components[comps[i]];
    const def_component& c = def.components[i];
    r.x = c.placement ? g.x(c.x) : 0;
    r.y = c.placement ? g.y(c.y) : 0;
    r.orientation = c.orientation;
  }
  extract_componenthash_connected_components(CC_GATEOUT, 0, step);
  uint64_t between = 0;
  for (size_t i = 0; i < def.components.size(); ++i) {
    const def_component& c = def.components[i];
    (*cccomponenthash[step])[comps[i]].state = c.placement ? CC_PLACED : CC_NOTPLACED;
    if (c.placement == 2) {
      // The rows hold a fixed cell where it is quantised to: the cell stands there too, as
      // set_component_fixed_constraint puts it, else the cells legalised around the row's
      // record overlap the cell itself.
      ComponentRec& r = d.components[comps[i]];
      double x = r.x, y = r.y;
      if (insert_plfixedcomponent(comps[i], x, y, step) == 1) {
        r.x = x;
        r.y = y;
      }
    } else if (c.placement == 1 && fillrows) {
      if (!def_fill_row(comps[i], step)) ++between;
    }
  }
  warn_cells_between_rows(between);
  for (const def_rect& b : def.blockages) {
    double x1 = g.x(b.x1), y1 = g.y(b.y1), x2 = g.x(b.x2), y2 = g.y(b.y2);
    def_blockage_on_sites(step, x1, y1, x2, y2);
    if (insert_plblockage_on_rows(nullptr, step, x1, y1, x2 - x1, y2 - y1) != 1)
      return def_error(0, "DEF Blockage ERROR.");
  }
  if (!def.blockages.empty() && rownum(step) != 0) insert_plblockages_to_rows(step);
  if (!plfixedcomponents[step].empty()) insert_plfixedcomponents_to_rows(step);
  // Onto a netlist a HALO becomes a placement blockage; a file that builds the design keeps none.
  uint64_t halos = 0;
  for (const def_component& c : def.components) halos += c.halo ? 1 : 0;
  if (halos != 0)
    print_warning("WARNING: %lu DEF COMPONENTS HALOs are not kept: a DEF that builds the design places no blockage "
                  "around its cells.\n",
                  (unsigned long)halos);
  // The pins where the file puts them, on the side their orientation gives or the one they
  // stand on.
  take_pin_layers_of_file(def);
  moduleportspmhash[step] = d.topmodule;
  plmodule_record& top = plmodule(step, d.topmodule);
  // Pins that none of them has a place stay unplaced.
  if (std::any_of(def.pins.begin(), def.pins.end(), [](const def_pin& p) { return p.placement != 0; }))
    ensure_port_pin_arrays(step);
  uint64_t outside = 0;
  size_t first = 0;
  for (size_t i = 0; i < def.pins.size(); ++i) {
    const def_pin& p = def.pins[i];
    if (!p.placement) {
      // Kept unplaced (until it is placed), and its USE kept.
      keep_pin_shape(p, g, portofpin[i], 0, 0, step);
      continue;
    }
    if (core_side_of_pin(p.orientation) < 0)
      print_warning("WARNING: PIN %s has invalid orientation (not N, S, E or W)!\n", sv(p.name).c_str());
    const double x = g.x(p.x), y = g.y(p.y), W = dieareax[step], H = dieareay[step], tolerance = 0.5 / g.u;
    if (x < -tolerance || y < -tolerance || x > W + tolerance || y > H + tolerance) {
      if (outside++ == 0) first = i;
    }
    const int side = def_pin_side(p, x, y, W, H, tolerance);
    const size_t port = portofpin[i];
    top.portpinx[port] = x;
    top.portpiny[port] = y;
    top.portpinside[port] = side;
    insert_pin_to_coresides(side, port, step, side == SIDE_WEST || side == SIDE_EAST ? top.portpiny[port]
                                                                                     : top.portpinx[port]);
    keep_pin_shape(p, g, port, top.portpinx[port], top.portpiny[port], step);
  }
  // Kept where the file has them (another tool's unplaced pins stand anywhere), but said.
  if (outside != 0)
    print_warning("WARNING: %lu placed PINs stand outside the Die (%.3f x %.3f), the first PIN %s at (%.3f, %.3f): "
                  "place them again (io_place) before placement.\n",
                  (unsigned long)outside, dieareax[step], dieareay[step], sv(def.pins[first].name).c_str(),
                  g.x(def.pins[first].x), g.y(def.pins[first].y));
  extract_moduleports_connected_components(d.topmodule, step);
  coreutilisation = top.area / (coreareax[step] * coreareay[step]);
  print_info("INFO: Setting Utilisation from DEF to %.0f%%\n", shown_percent(100.0 * coreutilisation, 0));
  return 0;
}

// One of the system's commands with its words as separate Tcl words, quietly.
int eval_words(Tcl_Interp* interp, std::initializer_list<std::string> words) {
  std::vector<Tcl_Obj*> objs;
  for (const std::string& w : words) {
    objs.push_back(Tcl_NewStringObj(w.data(), int(w.size())));
    Tcl_IncrRefCount(objs.back());
  }
  processDEFactive = 1;
  const int rc = Tcl_EvalObjv(interp, int(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
  processDEFactive = 0;
  for (Tcl_Obj* o : objs) Tcl_DecrRefCount(o);
  return rc;
}

// A blockage of the file onto a netlist, through the blockage command. The command snaps to
// a grid from 0; a core whose corner is not on that grid has its rows off it too, and there the
// blockage goes onto the rows the file puts it on, snapped from the core corner.
int def_blockage_onto_netlist(Tcl_Interp* interp, int step, double x1, double y1, double x2, double y2) {
  def_blockage_on_sites(step, x1, y1, x2, y2);
  double sw = 0, sh = 0;
  const auto on_grid = [](double v, double pitch) { return std::fabs(v / pitch - std::round(v / pitch)) < 1e-9; };
  if (currentvintegrationmode != 0 || !lefsite_getsite(plsitename.c_str(), &sw, &sh) ||
      (on_grid(corexoffset[step], sw) && on_grid(coreyoffset[step], sh))) {
    char box[160];
    snprintf(box, sizeof box, "%.3f %.3f %.3f %.3f", x1, y1, x2, y2);
    return eval_words(interp, {"create_placement_blockage", "-bbox", box});
  }
  print_info("INFO: Attempting to Add a New Placement Blockage as (%.3f, %.3f)-(%.3f, %.3f).\n", x1, y1, x2 - x1,
             y2 - y1);
  if (insert_plblockage_on_rows(nullptr, step, x1, y1, x2 - x1, y2 - y1) != 1) return TCL_ERROR;
  if (rownum(step) != 0) insert_plblockages_to_rows(step);
  return TCL_OK;
}

std::string xy(double x, double y) {
  char b[80];
  snprintf(b, sizeof b, "%.3f %.3f", x, y);
  return b;
}

// The Verilog component key of a DEF instance name; false when there is none.
bool incremental_component_key(const std::string& instance, int step, std::string& key) {
  const DesignStep& d = design[step];
  const auto& top = d.modules.name(d.topmodule);
  auto lookup = [&](const std::string& inst) {
    uint64_t cut = 0;
    hashref m;
    const bool found = hierarchymodulehash.built()
                           ? get_component_module_by_hierarchyname_using_hierarchymodulehash(step, inst, cut, m) == 1
                           : get_component_module_by_hierarchyname(step, inst, cut, m) == 1;
    key = found ? d.modules.name(m) + "/" + inst.substr(cut + 1) : top + "/" + inst;
    hashref c;
    return d.components.find(key, c);
  };
  std::string inst = instance;
  if (inst.find("\\[") != std::string::npos || inst.find("\\]") != std::string::npos) {
    print_warning("WARNING: DEF Component Name %s contains Escaped Brackets. Instance Name %s will be converted to an "
                  "Escaped Name!\n",
                  instance.c_str(), instance.c_str());
    replace_escapedbrackets(inst);
  }
  if (lookup(inst)) return true;
  print_warning("WARNING: DEF Component Name %s is NOT identical in Verilog Netlist!\n", key.c_str());
  // The leaf as an escaped identifier.
  std::string plain = inst;
  filter_char(plain, '\\');
  const size_t s = plain.rfind('/');
  const std::string escaped = s == std::string::npos ? "\\" + plain : plain.substr(0, s + 1) + "\\" + plain.substr(s + 1);
  return lookup(escaped);
}

// The file's placed pins tried in file order on the sides, as set_port_location will place
// them: on the file's die and from empty sides when the file brings its floorplan, else on the
// pins there are. The step's sides and die are put back afterwards; false (after the reason and
// the ERROR lines) when a pin would find no slot.
bool def_pins_fit(const def_file& def, const def_geometry& g, int step, bool forcecoordinates) {
  if (forcecoordinates) return true;
  check_pinlayers_in_liblayerhash();
  pinlayernames_get_parameters();
  const auto sides = coresides[step];
  const double W = dieareax[step], H = dieareay[step];
  const hashref record = moduleportspmhash[step];
  moduleportspmhash[step] = design[step].topmodule;  // the pins' names in the reasons printed
  if (def.hasdie || def.hascorebox[0]) {
    init_coresides_contents(step);
    dieareax[step] = g.diew;
    dieareay[step] = g.dieh;
  }
  bool fit = true;
  uint64_t line = 0;
  for (const def_pin& p : def.pins) {
    uint64_t port = 0;
    std::string match;
    if (!p.placement || !find_named_toplevel_port(sv(p.name), step, port, match)) continue;
    double old = 0;
    const int was = find_pin_in_coresides(port, step, old);
    if (was >= 0) remove_pin_from_coresides(was, port, step);
    // The point as the command below reads it, in its three decimals: a coordinate halfway
    // between two slots rounds as the command's does.
    double x = 0, y = 0;
    sscanf(xy(g.x(p.x), g.y(p.y)).c_str(), "%lf %lf", &x, &y);
    double offset = 0;
    const int side = nearest_pin_slot(x, y, step, offset, true);
    if (!check_pin_slot(side, port, step, offset, 1)) {
      fit = false;
      line = p.line;
      break;
    }
    insert_pin_to_coresides(side, port, step, offset);
  }
  coresides[step] = sides;
  dieareax[step] = W;
  dieareay[step] = H;
  moduleportspmhash[step] = record;
  if (fit) return true;
  print_error("ERROR: User-Specified Pin Location is Invalid.\n");
  def_error(line, "DEF (Incremental) Top-Level I/O (PIN) ERROR.");
  return false;
}

int def_incremental(def_file& def, int step, Tcl_Interp* interp, bool fillrows, bool forcecoordinates) {
  def_geometry g;
  double sw = 0, sh = 0;
  if (!def_derive_geometry(def, g, sw, sh)) return -1;
  // Every component is matched before anything is applied: a file that names components the
  // netlist lacks changes nothing.
  std::vector<std::string> keys(def.components.size());
  size_t missing = 0;
  for (size_t i = 0; i < def.components.size(); ++i) {
    if (!incremental_component_key(sv(def.components[i].name), step, keys[i])) {
      print_error("ERROR: DEF Component %s NOT found in the Verilog Netlist.\n", sv(def.components[i].name).c_str());
      if (++missing == 1) syntaxerror(def.components[i].line, "DEF (Incremental) Component ERROR (escaped name also NOT found!).");
    }
  }
  if (missing != 0) {
    print_error("ERROR: %lu DEF Components are NOT in the Verilog Netlist.\n", (unsigned long)missing);
    return -1;
  }
  // So are the pins and the rows: what is refused here is refused before anything changes.
  for (const def_pin& p : def.pins) {
    uint64_t port = 0;
    std::string match;
    if (p.placement && !find_named_toplevel_port(sv(p.name), step, port, match))
      return def_error(p.line, "DEF (Incremental) Top-Level I/O (PIN) ERROR.");
  }
  if ((def.hasdie || def.hascorebox[0]) && !def.rows.empty() && sh > 0 &&
      rows_covering_core(g.coreh, g.corey, g.dieh, sh) != double(def_row_lines(def).size())) {
    print_error("ERROR: Top-level Module Floorplan Rows Number Times Row Height do not Match Module Height - Please "
                "Check DEF Rows and Core Height Statements\n");
    return def_error(0, "DEF (Incremental) Floorplan Initialisation ERROR.");
  }
  const bool floorplan = def.hasdie || def.hascorebox[0];
  if (!floorplan && rownum(step) == 0) return def_error(0, "DEF (Incremental) Floorplan Initialisation ERROR.");
  pin_layer_state layers;
  take_pin_layers_of_file(def);
  if (!def_pins_fit(def, g, step, forcecoordinates)) return -1;
  if (floorplan && def_floorplan(def, g, step) != 0)
    return def_error(0, "DEF (Incremental) Floorplan Initialisation ERROR.");
  const DesignStep& d = design[step];
  uint64_t between = 0;
  for (size_t i = 0; i < def.components.size(); ++i) {
    const def_component& c = def.components[i];
    // A component the file gives no place stays unplaced, as a DEF read alone leaves it: placed at
    // the origin, it would be counted as placed and the legaliser would not place it.
    if (c.placement == 0) {
      hashref ref;
      if (cccomponenthash_exists(step) && d.components.find(keys[i], ref))
        (*cccomponenthash[step])[ref].state = CC_NOTPLACED;
      continue;
    }
    const double x = g.x(c.x), y = g.y(c.y);
    const char* command = c.placement == 2 ? "set_component_fixed_constraint" : "set_component_location";
    if (eval_words(interp, {command, "-coordinate", xy(x, y), "-orientation", def_orientation_words[c.orientation],
                            keys[i]}) != TCL_OK)
      return def_error(c.line, "DEF (Incremental) Component ERROR.");
    hashref ref;
    d.components.find(keys[i], ref);
    if (fillrows && c.placement == 1 && !def_fill_row(ref, step)) ++between;
    if (c.halo) {
      const ComponentRec& r = d.components[ref];
      const libcell_record& cell = library.libhash[r.libcell];
      const double w = r.orientation >= 4 ? cell.height : cell.width, h = r.orientation >= 4 ? cell.width : cell.height;
      if (def_blockage_onto_netlist(interp, step, x - c.halovalues[0] / g.u, y - c.halovalues[3] / g.u,
                                    x + w + c.halovalues[2] / g.u, y + h + c.halovalues[1] / g.u) != TCL_OK)
        return def_error(c.line, "DEF Component HALO Blockage ERROR.");
    }
  }
  warn_cells_between_rows(between);
  for (const def_pin& p : def.pins) {
    if (!p.placement) {
      uint64_t port = 0;
      std::string base, key;
      const toplevel_port_lookup found = lookup_toplevel_port(sv(p.name), step, port, base, key);
      if (found == toplevel_port_lookup::port || found == toplevel_port_lookup::bus_bit)
        keep_pin_shape(p, g, port, 0, 0, step);
      continue;
    }
    std::string name = sv(p.name);
    const int rc = forcecoordinates
                       ? eval_words(interp, {"set_port_location", "-coordinate", xy(g.x(p.x), g.y(p.y)),
                                             "-forcecoordinates", name})
                       : eval_words(interp, {"set_port_location", "-coordinate", xy(g.x(p.x), g.y(p.y)), name});
    if (rc != TCL_OK) return def_error(p.line, "DEF (Incremental) Top-Level I/O (PIN) ERROR.");
    uint64_t port = 0;
    std::string match;
    if (!find_named_toplevel_port(name, step, port, match)) continue;
    // The point is the file's when the command kept it to the file's database unit: a die off
    // the origin moves it by a sum that need not come out to the last bit.
    double x = g.x(p.x), y = g.y(p.y);
    const plmodule_record& top = plmodule(step, design[step].topmodule);
    if (port < top.portpinx.size() && port < top.portpiny.size() && std::fabs(top.portpinx[port] - x) <= 0.5 / g.u &&
        std::fabs(top.portpiny[port] - y) <= 0.5 / g.u)
      x = top.portpinx[port], y = top.portpiny[port];
    keep_pin_shape(p, g, port, x, y, step);
  }
  for (const def_rect& b : def.blockages) {
    if (def_blockage_onto_netlist(interp, step, g.x(b.x1), g.y(b.y1), g.x(b.x2), g.y(b.y2)) != TCL_OK)
      return def_error(0, "DEF Blockage ERROR.");
  }
  layers.kept = true;
  return 0;
}

}  // namespace

int load_def_into_step(def_file& def, const std::string& path, int step, Tcl_Interp* interp, bool fillrows,
                       bool forcecoordinates) {
  const bool incremental = verilogloaded[step] == 1;
  if (library.librarycompnum() == 0) return def_error(0, "No LEF information loaded");
  // The file's units become those of the next save only with the file: a refused file keeps
  // the units the design was loaded with.
  const uint64_t units = unitvalue;
  if (def.units != 0) unitvalue = def.units;
  if (incremental) {
    print_coloured(COLOUR_SUCCESS, "INFO: Reading DEF design data in incremental mode.\n");
    if (def_incremental(def, step, interp, fillrows, forcecoordinates) != 0) {
      unitvalue = units;
      return -1;
    }
  } else {
    if (def.design.empty()) return def_error(0, "DESIGN");
    // An ERROR line on the way (a net stored twice, say) refuses the file as a failure does.
    const uint64_t errors = error_lines_printed();
    if (def_build(def, step, fillrows) != 0 || error_lines_printed() != errors) {
      clear_designdata(step);
      reset_design_load_flags(step);
      unitvalue = units;
      return -1;
    }
  }
  deffilenames[step] = path;
  flowdata[step] = 1;
  placementstate[step] = PLACEMENT_FINALISED;
  return 0;
}

int load_def_file(const std::string& path, int step, Tcl_Interp* interp, bool fillrows, bool forcecoordinates) {
  def_file def;
  defcomponents = 0;
  if (read_def_file(path, def) != 0 || def.components.empty()) {
    print_error("ERROR: Invalid DEF file %s.\n", path.c_str());
    return DEF_INVALID;
  }
  defcomponents = def.components.size();
  report_sdf_def_ratio();
  if (load_def_into_step(def, path, step, interp, fillrows, forcecoordinates) != 0) {
    print_error("ERROR: DEF File Error!\n");
    return DEF_LOAD_FAILED;
  }
  return 0;
}
