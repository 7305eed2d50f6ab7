#include "io/lef_reader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "io/def_reader.h"
#include "io/mapped_file.h"
#include "shell/messages.h"

namespace {

struct Token {
  std::string_view text;
  uint64_t line = 0;
  bool first = false;  // first token of its line
};

inline bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\a'; }

// Splits a whole file into tokens without copying: lines of any length, '#' in the first
// column makes a comment line, and blank, tab, newline and BEL separate tokens.
class LefLexer {
 public:
  explicit LefLexer(const std::string& buffer) : p_(buffer.data()), end_(buffer.data() + buffer.size()) {}

  bool next(Token& t) {
    if (!peeked_) return scan(t);
    t = peek_;
    peeked_ = false;
    return true;
  }
  // The next token when it lies on the same line as `after`, without taking it.
  bool peek_same_line(const Token& after, Token& t) {
    if (!peeked_) {
      if (!scan(peek_)) return false;
      peeked_ = true;
    }
    if (peek_.line != after.line) return false;
    t = peek_;
    return true;
  }
  // The line of the last token read.
  uint64_t line() const { return lastline_; }

 private:
  bool scan(Token& t) {
    for (;;) {
      if (p_ >= end_) return false;
      if (atlinestart_ && *p_ == '#') {
        while (p_ < end_ && *p_ != '\n') ++p_;
        continue;
      }
      if (*p_ == '\n') {
        ++p_;
        ++line_;
        atlinestart_ = true;
        firstonline_ = true;
        continue;
      }
      if (is_separator(*p_)) {
        ++p_;
        atlinestart_ = false;
        continue;
      }
      const char* start = p_;
      while (p_ < end_ && !is_separator(*p_)) ++p_;
      t.text = std::string_view(start, size_t(p_ - start));
      t.line = line_;
      lastline_ = line_;
      t.first = firstonline_;
      firstonline_ = false;
      atlinestart_ = false;
      return true;
    }
  }

  const char* p_;
  const char* end_;
  uint64_t line_ = 1;
  uint64_t lastline_ = 1;
  bool atlinestart_ = true;
  bool firstonline_ = true;
  bool peeked_ = false;
  Token peek_;
};

// A number written in the file; the numeric prefix of the token like atof, 0 when none.
double to_double(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0.0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// True and the value when the whole token is a number.
bool full_number(std::string_view s, double& v) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  return res.ec == std::errc() && res.ptr == s.data() + s.size();
}

// A CLASS statement's first word is CORE: files write the keyword in either case (CLASS core ;).
bool is_core_class(std::string_view s) {
  constexpr std::string_view core = "CORE";
  if (s.size() != core.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if ((s[i] & ~0x20) != core[i]) return false;
  return true;
}

// Pin names are stored with escapes removed and a bus bit A[3] written as A|3, the form the
// netlist uses for bus bits.
std::string internal_pin_name(std::string_view raw) {
  std::string s;
  s.reserve(raw.size());
  for (char c : raw)
    if (c != '\\') s.push_back(c);
  if (!s.empty() && s.back() == ']') {
    s.pop_back();
    const size_t open = s.rfind('[');
    if (open != std::string::npos) s[open] = '|';
    else s.push_back(']');
  }
  return s;
}

bool read_file(const std::string& path, std::string& out) {
  out.clear();
  return read_regular_file(path, out);
}

class LefParser {
 public:
  LefParser(const std::string& buffer, int pass, library_data& lib, lef_load_state& state)
      : lx_(buffer), pass_(pass), lib_(lib), state_(state) {}

  bool run();
  const lef_counts& filecounts() const { return file_; }

 private:
  bool store() const { return pass_ == 2; }
  // The value of a token that must be a number. Another word there (SIZE 1 BY two) is a syntax
  // error that fails the file, instead of a 0 read into the tables; the first one is printed.
  double number(const Token& t) {
    double v = 0.0;
    if (full_number(t.text, v)) return v;
    if (!badnumber_) syntaxerror(t.line, t.text);
    badnumber_ = true;
    return 0.0;
  }
  bool error(const Token& t) {
    syntaxerror(t.line, t.text);
    return false;
  }
  bool error(uint64_t line, const std::string& text) {
    syntaxerror(line, text);
    return false;
  }
  bool eof_in(std::string_view block, std::string_view name) {
    std::string what = "End of File inside " + std::string(block);
    if (!name.empty()) what += " " + std::string(name);
    return error(lx_.line(), what);
  }
  // A SIZE w BY h statement of a MACRO or SITE; false after the error line. A negative extent
  // would give a cell or row of negative width and a positive area, so the file is refused.
  bool size_statement(const Token& kw, const char* block, const std::string& name, double& w, double& h) {
    std::string_view wt, ht;
    w = h = 0.0;
    if (!statement_tokens([&](int pos, const Token& v) {
          if (pos == 1) wt = v.text, w = number(v);
          else if (pos == 3) ht = v.text, h = number(v);
        }))
      return eof_in(block, name);
    if (badnumber_) return false;
    if (w < 0 || h < 0) {
      print_error("ERROR: Negative SIZE %.*s BY %.*s of %s %s at Line %lu.\n", int(wt.size()), wt.data(),
                  int(ht.size()), ht.data(), block, name.c_str(), static_cast<unsigned long>(kw.line));
      return false;
    }
    return true;
  }
  // "END <name>" first on a line closes the block named `name`; takes the name when it does.
  bool block_end(const Token& t, std::string_view name) {
    if (!t.first || t.text != "END") return false;
    Token n;
    if (!lx_.peek_same_line(t, n) || n.text != name) return false;
    lx_.next(n);
    return true;
  }
  // Takes a stray END with the name on its line (the END of an OBS, or of another block).
  void skip_end(const Token& t) {
    Token n;
    if (lx_.peek_same_line(t, n)) lx_.next(n);
  }
  // The next statement of the block named `name` in `t`, passing over ';' and stray ENDs:
  // false at the block's END (`closed`) or at the end of the file.
  bool block_statement(Token& t, std::string_view name, bool& closed) {
    closed = false;
    while (lx_.next(t)) {
      if (block_end(t, name)) {
        closed = true;
        return false;
      }
      if (t.text == ";") continue;
      if (t.text == "END") {
        skip_end(t);
        continue;
      }
      return true;
    }
    return false;
  }
  // Skips the rest of a statement up to its ';'. A double-quoted value may hold blanks and
  // ';'; a token that opens and closes the quote itself does not leave it open.
  bool skip_statement() {
    Token t;
    bool quoted = false;
    while (lx_.next(t)) {
      if (!quoted && t.text == ";") return true;
      const bool opens = !quoted && t.text.front() == '"';
      const bool closes = t.text.back() == '"' && (quoted || t.text.size() > 1);
      if (opens && !closes) quoted = true;
      else if (quoted && closes) quoted = false;
    }
    return false;
  }
  // The tokens of a statement up to its ';' (which is taken), by position from 1.
  template <class F>
  bool statement_tokens(F&& f) {
    Token t;
    int pos = 0;
    while (lx_.next(t)) {
      if (t.text == ";") return true;
      f(++pos, t);
    }
    return false;
  }

  bool toplevel();
  bool macro(const Token& kw);
  bool pin(libcell_record* cell, const Token& kw);
  bool port(libpin_record* pin);
  bool site(const Token& kw);
  bool layer(const Token& kw);
  bool via(const Token& kw);
  bool skip_named_block(const Token& kw, const char* block);
  bool propertydefinitions(const Token& kw);
  bool shape_numbers(std::vector<double>* coords);

  LefLexer lx_;
  int pass_;
  library_data& lib_;
  lef_load_state& state_;
  lef_counts file_;
  std::vector<double> numbers_;  // the numbers of one shape, reused from shape to shape
  bool badnumber_ = false;
  bool ndrwarned_ = false;
  bool maskwarned_ = false;
  double databaseunit_ = 0.0;  // microns, from UNITS DATABASE MICRONS; 0 when the file gives none
};

bool LefParser::run() { return toplevel() && !badnumber_; }

// Top level: block keywords and MANUFACTURINGGRID start statements; every other statement is
// skipped up to its ';' (so a PIN inside USEMINSPACING PIN OFF ; is no pin). A file that ends
// inside a statement or before its END LIBRARY has been cut short and is refused, rather than
// loading the part of its cells that came before the cut.
bool LefParser::toplevel() {
  bool libraryended = false;
  Token t;
  while (lx_.next(t)) {
    const std::string_view k = t.text;
    if (k == ";") continue;
    if (k == "MACRO") {
      if (!macro(t)) return false;
    } else if (k == "SITE") {
      if (!site(t)) return false;
    } else if (k == "LAYER") {
      if (!layer(t)) return false;
    } else if (k == "VIA" || k == "Via") {
      if (!via(t)) return false;
    } else if (k == "VIARULE") {
      if (!skip_named_block(t, "VIARULE")) return false;
    } else if (k == "NONDEFAULTRULE") {
      if (pass_ == 1 && !ndrwarned_) {
        print_warning("WARNING: NONDEFAULTRULE is NOT supported yet!\n");
        ndrwarned_ = true;
      }
      if (!skip_named_block(t, "NONDEFAULTRULE")) return false;
    } else if (k == "PROPERTYDEFINITIONS") {
      if (!propertydefinitions(t)) return false;
    } else if (k == "UNITS") {
      // Its statements are read one by one below; its END UNITS is an END like the others.
    } else if (k == "DATABASE") {
      double perMicron = 0.0;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos == 2) perMicron = to_double(v.text);
          }))
        return eof_in("UNITS", "");
      if (perMicron > 0.0 && std::isfinite(perMicron)) databaseunit_ = 1.0 / perMicron;
    } else if (k == "MANUFACTURINGGRID") {
      double grid = 0.0;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos == 1) grid = to_double(v.text);
          }))
        return eof_in(k, "");
      if (store()) lib_.manufacturinggrid = grid;
    } else if (k == "BEGINEXT") {
      Token e;
      bool ended = false;
      while (!ended && lx_.next(e)) ended = e.text == "ENDEXT";
      if (!ended) return eof_in(k, "");
    } else if (k == "END") {
      Token n;  // END UNITS, END LIBRARY ...
      if (lx_.peek_same_line(t, n)) {
        lx_.next(n);
        if (n.text == "LIBRARY") libraryended = true;
      }
    } else if (k == "PIN") {
      return error(t);
    } else {
      if (!skip_statement()) return eof_in(k, "");
    }
  }
  if (!libraryended) return error(lx_.line(), "End of File before END LIBRARY");
  return true;
}

bool LefParser::macro(const Token& kw) {
  Token name;
  if (!lx_.next(name)) return eof_in("MACRO", "");
  ++file_.cells;
  libcell_record* cell = nullptr;
  if (store()) {
    hashref r;
    // A cell declared twice takes two slots; lookups find the first.
    if (lib_.libhash.insert(name.text, r, false) != InsertStatus::Inserted) {
      if (!lib_.libhash.built() || lib_.librarycompnum() == 0) return error(kw.line, "MACRO " + std::string(name.text));
      return false;  // bucket full: hasherror has been printed
    }
    cell = &lib_.libhash[r];
    cell->hasshapes = true;
  }
  const std::string macroname(name.text);
  bool sized = false;
  Token t;
  bool closed = false;
  while (block_statement(t, macroname, closed)) {
    const std::string_view k = t.text;
    if (k == "SIZE") {
      double w = 0, h = 0;
      if (!size_statement(t, "MACRO", macroname, w, h)) return false;
      sized = true;
      if (cell) {
        cell->width = w;
        cell->height = h;
      }
    } else if (k == "CLASS" || k == "SITE") {
      std::string_view word;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos == 1) word = v.text;
          }))
        break;
      if (!cell) continue;
      if (k == "CLASS") cell->core = is_core_class(word);
      else if (cell->site.empty()) cell->site = std::string(word);
    } else if (k == "SYMMETRY") {
      bool y = false;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos >= 1 && (v.text == "Y" || v.text == "y")) y = true;
          }))
        break;
      if (cell) cell->mirrors_about_y = y;
    } else if (k == "PIN") {
      if (!pin(cell, t)) return false;
    } else if (k == "OBS") {
      Token e;
      while (lx_.next(e) && e.text != "END") {
      }
    } else if (!skip_statement()) {
      break;
    }
  }
  if (!closed) return eof_in("MACRO", macroname);
  if (!sized && pass_ == 1)
    print_warning("WARNING: MACRO %s at Line %lu has no SIZE; its width and height are 0.\n", macroname.c_str(),
                  static_cast<unsigned long>(kw.line));
  return true;
}

bool LefParser::pin(libcell_record* cell, const Token& kw) {
  Token name;
  if (!lx_.next(name)) return eof_in("PIN", "");
  // The name as written closes the pin; the stored name is the netlist's form.
  const std::string rawname(name.text);
  libpin_record* p = nullptr;
  if (cell) {
    libpin_record rec;
    rec.name = internal_pin_name(rawname);
    rec.use = PINUSE_SIGNAL;
    cell->pins.push_back(std::move(rec));
    p = &cell->pins.back();
  }
  bool hasdirection = false;
  Token t;
  bool closed = false;
  while (block_statement(t, rawname, closed)) {
    const std::string_view k = t.text;
    if (k == "DIRECTION") {
      hasdirection = true;
      int dir = LIBPIN_UNKNOWN;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos == 1) dir = v.text == "INPUT" ? LIBPIN_INPUT : v.text == "OUTPUT" ? LIBPIN_OUTPUT : LIBPIN_UNKNOWN;
          }))
        break;
      if (p) p->direction = dir;
    } else if (k == "USE") {
      int use = PINUSE_NONE;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos != 1) return;
            const std::string_view u = v.text;
            use = u == "ANALOG" ? PINUSE_ANALOG
                  : u == "CLOCK"  ? PINUSE_CLOCK
                  : u == "GROUND" ? PINUSE_GROUND
                  : u == "POWER"  ? PINUSE_POWER
                  : u == "SIGNAL" ? PINUSE_SIGNAL
                                  : PINUSE_NONE;
          }))
        break;
      if (p) p->use = use;
    } else if (k == "PORT") {
      if (!port(p)) break;
    } else if (!skip_statement()) {
      break;
    }
  }
  (void)kw;
  if (!closed) return eof_in("PIN", rawname);
  if (!hasdirection) return error(t.line, rawname);
  return true;
}

// The numbers of a RECT or POLYGON up to its ';'; MASK and its number are skipped.
bool LefParser::shape_numbers(std::vector<double>* coords) {
  Token t;
  while (lx_.next(t)) {
    if (t.text == ";") return true;
    if (t.text == "MASK") {
      if (pass_ == 2 && !maskwarned_) {
        print_warning("WARNING: Multi-Patterning is NOT supported yet!\n");
        maskwarned_ = true;
      }
      lx_.next(t);
      continue;
    }
    // The words of an ITERATE shape (RECT ITERATE ... DO n BY m STEP dx dy) are passed over.
    if (t.text == "ITERATE" || t.text == "DO" || t.text == "BY" || t.text == "STEP") continue;
    const double v = number(t);
    if (coords) coords->push_back(v);
  }
  return false;
}

// A PORT up to its END: one shape record per LAYER statement; a pin keeps the shapes of its
// last PORT only.
bool LefParser::port(libpin_record* p) {
  if (p) p->shapes.clear();
  libhash_pinshape_record* rec = nullptr;
  size_t shapeindex = 0;
  Token t;
  while (lx_.next(t)) {
    const std::string_view k = t.text;
    if (k == "END") return true;
    if (k == ";") continue;
    if (k == "LAYER") {
      Token name;
      if (!lx_.next(name)) return false;
      if (p) {
        p->shapes.push_back({std::string(name.text), {libshape{}}});
        rec = &p->shapes.back();
        shapeindex = 0;
      }
      if (name.text != ";" && !skip_statement()) return false;
    } else if (k == "RECT" || k == "POLYGON") {
      numbers_.clear();
      if (!shape_numbers(rec ? &numbers_ : nullptr)) return false;
      if (rec) {
        if (!numbers_.empty()) {
          while (rec->shapes.size() <= shapeindex) rec->shapes.emplace_back();
          libshape& s = rec->shapes[shapeindex];
          s.kind = k == "POLYGON" ? SHAPE_POLYGON : SHAPE_RECTANGLE;
          s.coords.insert(s.coords.end(), numbers_.begin(), numbers_.end());
        }
        ++shapeindex;
      }
    } else if (!skip_statement()) {
      return false;
    }
  }
  return false;
}

bool LefParser::site(const Token&) {
  Token name;
  if (!lx_.next(name)) return eof_in("SITE", "");
  ++file_.sites;
  const std::string sitename(name.text);
  lefsites_record* s = nullptr;
  if (store() && state_.sitecnt < lib_.lefsites.size()) {
    s = &lib_.lefsites[state_.sitecnt];
    s->name = sitename;
  }
  Token t;
  bool closed = false;
  while (block_statement(t, sitename, closed)) {
    if (t.text == "SIZE") {
      double w = 0, h = 0;
      if (!size_statement(t, "SITE", sitename, w, h)) return false;
      // Rows and sites are whole database units: a site below one would make a core of more rows
      // than any table holds (a 1e-9 um site gives a 100 um core 1e11 rows).
      const double unit = databaseunit_ > 0.0 ? databaseunit_ : 1.0 / double(unitvalue);
      const auto below = [&](double extent) { return extent > 0.0 && !(extent / unit >= 1.0 - 1e-9); };
      if (below(w) || below(h)) {
        print_error("ERROR: SIZE %g BY %g of SITE %s at Line %lu is below one Database Unit (%g um).\n", w, h,
                    sitename.c_str(), static_cast<unsigned long>(t.line), unit);
        return false;
      }
      if (s) {
        s->width = w;
        s->height = h;
      }
    } else if (t.text == "CLASS") {
      std::string_view word;
      if (!statement_tokens([&](int pos, const Token& v) {
            if (pos == 1) word = v.text;
          }))
        break;
      if (s) s->core = is_core_class(word);
    } else if (!skip_statement()) {
      break;
    }
  }
  if (!closed) return eof_in("SITE", sitename);
  if (store()) ++state_.sitecnt;
  return true;
}

bool LefParser::layer(const Token& kw) {
  Token name;
  if (!lx_.next(name)) return eof_in("LAYER", "");
  const std::string layername(name.text);
  liblayer_record* L = nullptr;
  hashref ref;
  if (store()) {
    if (lib_.liblayerhash.insert(layername, ref, false) != InsertStatus::Inserted) {
      if (!lib_.liblayerhash.built()) return error(kw.line, "LAYER " + layername);
      return false;
    }
    L = &lib_.liblayerhash[ref];
  }
  bool widthtaken = false;
  liblayer_record scratch;  // pass 1 reads into it, so both passes follow one path
  liblayer_record& R = L ? *L : scratch;
  Token t;
  bool closed = false;
  while (block_statement(t, layername, closed)) {
    const std::string_view k = t.text;
    bool complete = true;
    if (k == "TYPE") {
      int type = LAYER_UNKNOWN;
      complete = statement_tokens([&](int pos, const Token& v) {
        if (pos != 1) return;
        const std::string_view s = v.text;
        type = s == "MASTERSLICE" ? LAYER_MASTERSLICE
               : s == "OVERLAP"   ? LAYER_OVERLAP
               : s == "CUT"       ? LAYER_CUT
               : s == "IMPLANT"   ? LAYER_IMPLANT
               : s == "ROUTING"   ? LAYER_ROUTING
                                  : LAYER_UNKNOWN;
      });
      R.type = type;
      if (L && type != LAYER_UNKNOWN) {
        R.order = int(lib_.layersorder[size_t(type)].size());
        lib_.layersorder[size_t(type)].push_back(ref);
      }
    } else if (k == "PITCH" || k == "OFFSET") {
      double x = 0, y = 0;
      int n = 0;
      complete = statement_tokens([&](int pos, const Token& v) {
        n = pos;
        if (pos == 1) x = number(v);
        else if (pos == 2) y = number(v);
      });
      if (n < 2) y = x;
      if (k == "PITCH") {
        R.pitchx = x;
        R.pitchy = y;
      } else {
        R.offsetx = x;
        R.offsety = y;
      }
    } else if (k == "DIRECTION") {
      complete = statement_tokens([&](int pos, const Token& v) {
        if (pos != 1) return;
        const std::string_view s = v.text;
        R.direction = s == "HORIZONTAL" ? LAYERDIR_HORIZONTAL
                      : s == "VERTICAL" ? LAYERDIR_VERTICAL
                      : s == "DIAG45"   ? LAYERDIR_DIAG45
                      : s == "DIAG135"  ? LAYERDIR_DIAG135
                                        : LAYERDIR_NONE;
      });
    } else if (k == "WIDTH" && !widthtaken) {
      widthtaken = true;
      complete = statement_tokens([&](int pos, const Token& v) {
        if (pos == 1) R.width = number(v);
      });
    } else if (k == "THICKNESS" || k == "HEIGHT" || k == "AREA" || k == "EDGECAPACITANCE") {
      double* field = k == "THICKNESS" ? &R.thickness
                      : k == "HEIGHT"  ? &R.height
                      : k == "AREA"    ? &R.area
                                       : &R.EdgeCperDIST;
      complete = statement_tokens([&](int, const Token& v) { *field = number(v); });
    } else if (k == "RESISTANCE") {
      const bool cut = R.type == LAYER_CUT;
      complete = statement_tokens([&](int pos, const Token& v) {
        if (cut && pos == 1) R.resistance = number(v);
        else if (!cut && pos == 2) R.RperSQ = number(v);
      });
    } else if (k == "CAPACITANCE") {
      complete = statement_tokens([&](int pos, const Token& v) {
        if (pos == 2) R.CperSQDIST = number(v);
      });
    } else {
      complete = skip_statement();  // PROPERTY, SPACING, SPACINGTABLE, ANTENNA..., a later WIDTH ...
    }
    if (!complete) break;
  }
  if (!closed) return eof_in("LAYER", layername);
  ++file_.layers;
  return true;
}

bool LefParser::via(const Token& kw) {
  Token name;
  if (!lx_.next(name)) return eof_in("VIA", "");
  const std::string vianame(name.text);
  int type = 0;
  Token tw;
  if (lx_.peek_same_line(name, tw)) {
    lx_.next(tw);
    type = tw.text == "DEFAULT" ? 0 : tw.text == "GENERATE" ? 1 : 0;
  }
  libvia_record* V = nullptr;
  hashref ref;
  if (store()) {
    if (lib_.libviahash.insert(vianame, ref, false) != InsertStatus::Inserted) {
      if (!lib_.libviahash.built()) return error(kw.line, "VIA " + vianame);
      return false;
    }
    V = &lib_.libviahash[ref];
    V->type = type;
  }
  bool layervalid = false;  // shapes go to the last layer when it is a declared one
  Token t;
  while (lx_.next(t)) {
    if (block_end(t, vianame)) {
      ++file_.vias;
      if (V) {
        for (const auto& l : V->layers) {
          if (lib_.liblayerhash.valid(l.layer) && lib_.liblayerhash[l.layer].type == LAYER_CUT) {
            V->order = lib_.liblayerhash[l.layer].order;
            break;
          }
        }
        if (lib_.viasorder.size() < size_t(V->order) + 1) lib_.viasorder.resize(size_t(V->order) + 1);
        lib_.viasorder[size_t(V->order)].push_back(ref);
      }
      return true;
    }
    const std::string_view k = t.text;
    bool complete = true;
    if (k == ";") continue;
    if (k == "END") {
      Token other;
      if (t.first && lx_.peek_same_line(t, other)) {
        lx_.next(other);
        if (pass_ == 1) print_error("ERROR: Name Inconsistency for Via %s.\n", vianame.c_str());
      }
      continue;
    }
    if (k == "RESISTANCE") {
      complete = statement_tokens([&](int pos, const Token& v) {
        if (pos == 1 && V) V->resistance = number(v);
      });
    } else if (k == "LAYER") {
      Token ln;
      if (!lx_.next(ln)) break;
      if (V) {
        hashref lref;
        layervalid = lib_.liblayerhash.find(ln.text, lref);
        if (layervalid) {
          V->layers.push_back({lref, {}});
        } else {
          print_warning("WARNING: Via %s names the undeclared Layer %.*s; the layer is skipped.\n", vianame.c_str(),
                        int(ln.text.size()), ln.text.data());
        }
      }
      if (ln.text != ";") complete = skip_statement();
    } else if (k == "RECT" || k == "POLYGON") {
      libshape shape;
      shape.kind = k == "POLYGON" ? SHAPE_POLYGON : SHAPE_RECTANGLE;
      const bool keep = V && layervalid && !V->layers.empty();
      complete = shape_numbers(keep ? &shape.coords : nullptr);
      if (keep) V->layers.back().shapes.push_back(std::move(shape));
    } else {
      complete = skip_statement();
    }
    if (!complete) break;
  }
  return eof_in("VIA", vianame);
}

// VIARULE and NONDEFAULTRULE: everything up to END followed by the block's own name.
bool LefParser::skip_named_block(const Token&, const char* block) {
  Token name;
  if (!lx_.next(name)) return eof_in(block, "");
  const std::string blockname(name.text);
  Token t;
  while (lx_.next(t))
    if (block_end(t, blockname)) return true;
  return eof_in(block, blockname);
}

bool LefParser::propertydefinitions(const Token&) {
  Token t;
  while (lx_.next(t)) {
    if (!t.first || t.text != "END") continue;
    Token n;
    if (!lx_.peek_same_line(t, n)) return error(t);
    lx_.next(n);
    if (n.text != "PROPERTYDEFINITIONS") return error(n);
    return true;
  }
  return eof_in("PROPERTYDEFINITIONS", "");
}

}  // namespace

int64_t processLEF(const std::string& path, int pass, library_data& lib, lef_counts& counts, lef_load_state& state) {
  print_info("Reading LEF file: %s\n", path.c_str());
  std::string buffer;
  if (!read_file(path, buffer)) {
    print_error("ERROR: Unable to open LEF file %s.\n", path.c_str());
    return -1;
  }
  if (pass == 1) state.sitecnt = 0;
  LefParser parser(buffer, pass, lib, state);
  if (!parser.run()) return -1;
  const lef_counts& f = parser.filecounts();
  if (pass == 1) {
    counts.cells += f.cells;
    counts.sites += f.sites;
    counts.layers += f.layers;
    counts.vias += f.vias;
    printf("LEF Contains %lu Components, %lu Sites\n", static_cast<unsigned long>(f.cells),
           static_cast<unsigned long>(f.sites));
    return int64_t(f.cells);
  }
  return int64_t(lib.librarycompnum());
}

int load_lef_files(const std::vector<std::string>& files, library_data& lib, const char* emptyfiletext) {
  lef_counts totals;
  lef_load_state state;
  for (const auto& file : files) {
    lef_counts before = totals;
    const int64_t cells = processLEF(file, 1, lib, totals, state);
    if (cells < 0 || (totals.cells == before.cells && totals.sites == before.sites && totals.layers == before.layers &&
                      totals.vias == before.vias)) {
      print_error("%s", emptyfiletext ? emptyfiletext : "ERROR: LEF File Error! No Library Elements, Sites or Layers Declared.\n");
      return -1;
    }
  }
  lib.clear();
  lib.init_libhash(totals.cells);
  lib.init_lefsites(totals.sites);
  lib.init_liblayerhash(totals.layers);
  lib.init_libviahash(totals.vias);
  lef_counts unused;
  state.sitecnt = 0;
  for (const auto& file : files)
    if (processLEF(file, 2, lib, unused, state) < 0) return -1;
  return 0;
}
