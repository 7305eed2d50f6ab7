#include "timing/library/liberty_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/leakage_library.h"
#include "timing/library/liberty_scanner.h"
#include "timing/library/timing_library.h"

int libparserpass = 0;
int incrementalparsing = 0;
int componentfound = 0;
uint64_t lh = 0;
int ld = -1;
int pinindex = -1;
int skiptokenstoring = 0;
int lib_parser_test = 0;
int LUTindex = 0;
int lib_parser_error = 0;
int lib_parser_debug_flag = 0;

std::vector<std::string> definedattributes, definedgroupnames, definedattributetypes;

namespace {
// Liberty pins of LEF cells that their LEF macro lacks, per cell in the order first met.
std::vector<std::pair<hashref, std::vector<std::string>>> pinsmissingfromlef;
}  // namespace

void note_pin_missing_from_lef(hashref cell, const std::string& pin) {
  // A cell's pins come one after the other: its entry is the last one, or a new one.
  if (pinsmissingfromlef.empty() || pinsmissingfromlef.back().first != cell) {
    const auto it = std::find_if(pinsmissingfromlef.begin(), pinsmissingfromlef.end(),
                                 [&](const auto& e) { return e.first == cell; });
    if (it != pinsmissingfromlef.end()) {
      it->second.push_back(pin);
      return;
    }
    pinsmissingfromlef.emplace_back(cell, std::vector<std::string>());
  }
  pinsmissingfromlef.back().second.push_back(pin);
}

void report_pins_missing_from_lef() {
  for (const auto& [cell, pins] : pinsmissingfromlef) {
    const libcell_record* c = get_libcell(cell.bucket, cell.slot);
    if (!c) continue;
    std::string missing, lef;
    for (const std::string& p : pins) missing.append(missing.empty() ? "" : ", ").append("\"").append(p).append("\"");
    for (const libpin_record& p : c->pins) {
      if (std::find(pins.begin(), pins.end(), p.name) != pins.end()) continue;
      lef.append(lef.empty() ? "" : ", ").append("\"").append(p.name).append("\"");
    }
    print_warning(
        "WARNING: Library Cell %s: .lib Pins %s NOT Found in its LEF Macro (LEF Pins: %s)! Adding them from .lib "
        "file!\n",
        get_libcell_name(cell.bucket, cell.slot).c_str(), missing.c_str(), lef.empty() ? "none" : lef.c_str());
  }
  forget_pins_missing_from_lef();
}

void forget_pins_missing_from_lef() { std::vector<std::pair<hashref, std::vector<std::string>>>().swap(pinsmissingfromlef); }

static LibertyScanner scanner;

static std::string unquoted(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

void define_attribute(std::string_view name, std::string_view group, std::string_view type) {
  definedattributes.push_back(unquoted(name));
  definedgroupnames.push_back(unquoted(group));
  definedattributetypes.push_back(unquoted(type));
}

static bool attribute_defined(std::string_view name) {
  for (const auto& a : definedattributes)
    if (a == name) return true;
  return false;
}

int check_attribute_exists(std::string_view name) {
  if (attribute_defined(name)) return 1;
  print_plain("ERROR: Unexpected string \"%.*s\"!\n", int(name.size()), name.data());
  return 0;
}

void clear_attributes() {
  definedattributes.clear();
  definedgroupnames.clear();
  definedattributetypes.clear();
}

void print_unsupported_attribute(const char* name) {
  if (libparserpass == 2)
    print_warning("WARNING: .lib %s Attribute in Line %d NOT Supported!\n", name, scanner.yylineno);
}

namespace {

// Ends the parse of the file; the report has been printed and the error flag set.
struct parse_abort {};

int corner_index() { return int(libcornerscount) - 1; }
bool K() { return componentfound == 1; }
bool N() { return pinindex != -1; }

std::string strip_seq_quotes(std::string_view text) {
  const size_t q = text.find('"');
  if (q == std::string_view::npos) return std::string(text);
  const size_t e = text.find('"', q + 1);
  return std::string(text.substr(q + 1, e == std::string_view::npos ? std::string_view::npos : e - q - 1));
}

// ---------------------------------------------------------------- actions

struct threshold_action {
  int kind;
  const char* name;
  double* field;
};

const threshold_action thresholdactions[] = {
    {LTK_INPUT_THRESHOLD_PCT_FALL, "input_threshold_pct_fall", &inputthresholdpctfall},
    {LTK_INPUT_THRESHOLD_PCT_RISE, "input_threshold_pct_rise", &inputthresholdpctrise},
    {LTK_OUTPUT_THRESHOLD_PCT_FALL, "output_threshold_pct_fall", &outputthresholdpctfall},
    {LTK_OUTPUT_THRESHOLD_PCT_RISE, "output_threshold_pct_rise", &outputthresholdpctrise},
    {LTK_SLEW_LOWER_THRESHOLD_PCT_FALL, "slew_lower_threshold_pct_fall", &slewlowerthresholdpctfall},
    {LTK_SLEW_LOWER_THRESHOLD_PCT_RISE, "slew_lower_threshold_pct_rise", &slewlowerthresholdpctrise},
    {LTK_SLEW_UPPER_THRESHOLD_PCT_FALL, "slew_upper_threshold_pct_fall", &slewupperthresholdpctfall},
    {LTK_SLEW_UPPER_THRESHOLD_PCT_RISE, "slew_upper_threshold_pct_rise", &slewupperthresholdpctrise},
};

bool feq(double a, double b) { return a == b || std::abs(a - b) < 1e-5; }

void parse_ff_attribute(timinghash_seqgroup_record& g, int code, const std::string& text) {
  for (int c : g.attributecodes)
    if (c == code) return;
  g.attributecodes.push_back(code);
  g.attributevalues.push_back(text);
}

int ff_attribute_code(int kind) {
  switch (kind) {
    case LTK_CLOCKED_ON: return 1;
    case LTK_CLOCKED_ON_ALSO: return 2;
    case LTK_PRESET: return 3;
    case LTK_NEXT_STATE: return 4;
    case LTK_POWER_DOWN_FUNC: return 5;
    case LTK_CLEAR: return 7;
    case LTK_CLEAR_PRES_VAR1: return 8;
    case LTK_CLEAR_PRES_VAR2: return 9;
    default: return 0;
  }
}

int latch_attribute_code(int kind) {
  switch (kind) {
    case LTK_ENABLE: return 1;
    case LTK_DATA_IN: return 2;
    case LTK_DATA_IN_TYPE: return 3;
    case LTK_CLEAR: return 4;
    case LTK_PRESET: return 5;
    case LTK_CLEAR_PRES_VAR1: return 6;
    case LTK_CLEAR_PRES_VAR2: return 7;
    case LTK_POWER_DOWN_FUNC: return 8;
    default: return 0;
  }
}

class liberty_grammar {
 public:
  int run(std::string_view text) {
    scanner.reset(text);
    // The second pass reads the numbers the first one found; they go with it.
    if (libparserpass == 1) {
      scanner.keep_numbers();
    } else if (libparserpass == 2) {
      scanner.reuse_numbers();
    } else {
      scanner.forget_numbers();
    }
    have_ = false;
    lib_parser_test = 0;
    componentfound = 0;
    pinindex = -1;
    clear_attributes();
    try {
      library_group();
    } catch (const parse_abort&) {
      clear_attributes();
      scanner.forget_numbers();
      return 1;
    }
    clear_attributes();
    if (libparserpass != 1) scanner.forget_numbers();
    return 0;
  }

 private:
  // ---- tokens
  const liberty_tok& peek() {
    if (!have_) {
      tok_ = scanner.next();
      have_ = true;
      if (tok_.kind == LT_ERROR) {
        print_error("ERROR: .lib Token of %zu characters at Line %d is longer than the %zu the reader accepts!\n",
                    tok_.text.size(), tok_.line, LIBERTY_MAX_TOKEN);
        lib_parser_error = 1;
        throw parse_abort{};
      }
    }
    return tok_;
  }
  liberty_tok take() {
    peek();
    have_ = false;
    last_ = tok_;
    return tok_;
  }
  // A syntax error at the token taken last (a value that has been read and then refused).
  [[noreturn]] void reject_last(const char* expecting) {
    tok_ = last_;
    have_ = true;
    syntax_error(expecting);
  }
  bool at(int kind) { return peek().kind == kind; }
  bool accept(int kind) {
    if (!at(kind)) return false;
    take();
    return true;
  }

  [[noreturn]] void syntax_error(const char* expecting = nullptr) {
    const liberty_tok& t = peek();
    std::string msg = "syntax error, unexpected ";
    msg += liberty_token_name(t.kind);
    if (expecting) {
      msg += ", expecting ";
      msg += expecting;
    }
    yyerror(msg.c_str());
  }

  [[noreturn]] void yyerror(const char* msg) {
    fflush(stdout);
    const liberty_tok& t = tok_;
    if (lib_parser_debug_flag == 1) {
      print_plain("ERROR: Unexpected string \"%.*s\"!\n", int(t.text.size()), t.text.data());
      print_one_attr(0, COLOUR_ERROR);
      printf("%s Token: %.*s at Line %d!", msg, int(t.text.size()), t.text.data(), scanner.yylineno);
      print_one_attr(0, COLOUR_RESET);
      printf("\n");
    }
    lib_parser_error = 1;
    throw parse_abort{};
  }

  // A data error found by an action: its message is printed, the load fails.
  [[noreturn]] void data_error() {
    lib_parser_error = 1;
    throw parse_abort{};
  }

  void expect(int kind, const char* name) {
    if (!accept(kind)) syntax_error(name);
  }
  void end_simple(bool optional) {
    if (accept(LT_TSCOLON)) return;
    if (!optional) syntax_error("TSCOLON");
  }
  // "keyword :" of a simple attribute, taken.
  void attribute_colon() {
    take();
    expect(LT_TCOLON, "TCOLON");
  }
  // "keyword : number ;" taken whole (the semicolon may be left out when `optional`).
  double number_attribute(bool optional) {
    attribute_colon();
    const double v = number();
    end_simple(optional);
    return v;
  }
  // "keyword ( name )" at the head of a group: taken whole, giving the name.
  std::string group_name(bool lh_ok = false) {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    std::string n(name(lh_ok));
    expect(LT_TRPAREN, "TRPAREN");
    return n;
  }
  // Inside a group's braces: false at its closing brace (taken), else true with the kind of
  // the next statement's first token. The end of the file is a syntax error.
  bool next_statement(int& k) {
    if (accept(LT_TRBRACE)) return false;
    k = peek().kind;
    if (k == LT_EOF) syntax_error("TRBRACE");
    return true;
  }

  static bool is_number(int k) { return k == LT_S_DOUBLE || k == LT_B_DOUBLE; }
  static bool is_identifier(int k) { return k == LT_STRING_ID || k == LTK_STRING; }

  double number() {
    if (is_number(peek().kind)) return take().number();
    if (at(LT_TQUOTES)) {
      take();
      if (!is_number(peek().kind)) syntax_error("S_DOUBLE");
      const double v = take().number();
      expect(LT_TQUOTES, "TQUOTES");
      return v;
    }
    syntax_error("S_DOUBLE");
  }

  // A number, or a word read by the standard string-to-double conversion.
  double number_or_string() {
    if (is_identifier(peek().kind)) {
      const std::string s(take().text);
      return std::strtod(s.c_str(), nullptr);
    }
    return number();
  }

  // An identifier, bare or between quotes; `lh_ok` also takes the tokens L and H.
  std::string_view name(bool lh_ok = false) {
    const int k = peek().kind;
    if (is_identifier(k) || (lh_ok && (k == LTK_L || k == LTK_H))) return strip_lh(take().text);
    if (k == LT_READABLE_STRING) return take().text;
    if (k == LT_TQUOTES) {
      take();
      const int k2 = peek().kind;
      if (!is_identifier(k2) && !(lh_ok && (k2 == LTK_L || k2 == LTK_H))) syntax_error("STRING");
      std::string_view v = take().text;
      expect(LT_TQUOTES, "TQUOTES");
      return v;
    }
    syntax_error("STRING");
  }
  static std::string_view strip_lh(std::string_view t) {
    if (t.size() == 3 && t[0] == '"') return t.substr(1, 1);
    return t;
  }

  // A keyword value, bare or between quotes; returns its kind.
  int keyword_value(std::string_view* text = nullptr) {
    bool quoted = accept(LT_TQUOTES);
    const liberty_tok t = take();
    if (t.kind < LTK_LIBRARY && t.kind != LT_STRING_ID) reject_last(nullptr);
    if (quoted) expect(LT_TQUOTES, "TQUOTES");
    if (text) *text = t.text;
    return t.kind;
  }

  // Boolean functions, conditions and pin names.
  std::string expression() {
    const int k = peek().kind;
    if (k == LT_READABLE_STRING) return std::string(take().text);
    if (k == LTK_H || k == LTK_L) return std::string(strip_lh(take().text));
    if (is_identifier(k)) {
      std::string s(take().text);
      if (at(LT_TCOLON)) {
        take();
        if (!at(LTK_RISE_FALL)) syntax_error("RISE_FALL");
        take();
      }
      return s;
    }
    if (k == LT_TQUOTES) {
      take();
      const int k2 = peek().kind;
      if (!is_identifier(k2) && k2 != LT_READABLE_STRING) syntax_error("STRING");
      std::string s(take().text);
      if (at(LT_TCOLON)) {
        take();
        if (!at(LTK_RISE_FALL)) syntax_error("RISE_FALL");
        take();
      }
      expect(LT_TQUOTES, "TQUOTES");
      return s;
    }
    syntax_error("READABLE_STRING");
  }

  // "(" numbers, bare or in quoted rows, ")" : f(value) for each; a list the pass does not
  // keep (wanted false) is only checked, its numbers not converted.
  template <class F>
  void number_list(F&& f, bool wanted = true) {
    expect(LT_TLPAREN, "TLPAREN");
    for (;;) {
      // The plain numbers of the list straight from the text; the rest token by token.
      if (!have_) {
        double values[64];
        for (size_t n; (n = scanner.take_numbers(values, 64, wanted)) > 0;)
          if (wanted)
            for (size_t i = 0; i < n; ++i) f(values[i]);
      }
      const int k = peek().kind;
      if (k == LT_TRPAREN) {
        take();
        return;
      }
      if (k == LT_TQUOTES || k == LT_TCOMMA || k == LT_TBSLASH) {
        take();
        continue;
      }
      if (is_number(k)) {
        const liberty_tok t = take();
        if (wanted) f(t.number());
        continue;
      }
      syntax_error("S_DOUBLE");
    }
  }

  // ---- generic statements (accepted and dropped)
  void skip_statement() {
    // A statement begins with a name. Punctuation or a value there is damage (a name lost in
    // an edit): skipping it as a statement would drop the group behind it without a word.
    const int head = peek().kind;
    if (head != LT_STRING_ID && !(head > LT_ERROR && head < LT_KIND_END)) syntax_error();
    take();
    if (at(LT_TCOLON)) {
      const int line = take().line;
      skip_simple_value(line);
      return;
    }
    if (at(LT_TLPAREN)) {
      skip_parens();
      if (at(LT_TLBRACE)) {
        take();
        skip_group_body();
      } else {
        accept(LT_TSCOLON);
      }
      return;
    }
    syntax_error("TCOLON");
  }
  void skip_simple_value(int line) {
    bool inquotes = false;
    for (;;) {
      const liberty_tok& t = peek();
      if (t.kind == LT_TSCOLON) {
        take();
        return;
      }
      if (t.kind == LT_EOF) syntax_error("TSCOLON");
      if (!inquotes && (t.kind == LT_TRBRACE || t.line != line)) return;
      if (t.kind == LT_TQUOTES) inquotes = !inquotes;
      take();
    }
  }
  void skip_parens() {
    expect(LT_TLPAREN, "TLPAREN");
    int depth = 1;
    while (depth > 0) {
      const int k = take().kind;
      if (k == LT_TLPAREN) ++depth;
      if (k == LT_TRPAREN) --depth;
      if (k == LT_EOF) syntax_error("TRPAREN");
    }
  }
  void skip_group_body() {
    int depth = 1;
    while (depth > 0) {
      const int k = peek().kind;
      if (k == LT_EOF) syntax_error("TRBRACE");
      take();
      if (k == LT_TLBRACE) ++depth;
      if (k == LT_TRBRACE) --depth;
    }
  }
  // A statement that is dropped: a group or a complex attribute (never a simple one).
  void skip_group_statement() {
    take();
    if (!at(LT_TLPAREN)) syntax_error("TLPAREN");
    skip_parens();
    if (accept(LT_TLBRACE)) {
      skip_group_body();
    } else {
      accept(LT_TSCOLON);
    }
  }

  // Statements of the library, cell, pin and timing bodies that every body shares.
  // True when the statement was taken.
  bool common_statement() {
    const int k = peek().kind;
    if (is_identifier(k)) {
      user_defined_attribute();
      return true;
    }
    if (k == LTK_CELL_DESCR || k == LTK_RELATED_CCB_NODE) {
      take();
      scanner.set_state_GENERIC_ACTIVE();
      expect(LT_TCOLON, "TCOLON");
      expect(LT_GENERIC_STRING, "GENERIC_STRING");
      expect(LT_TSCOLON, "TSCOLON");
      return true;
    }
    if (k == LT_READABLE_STRING) {
      // Can only begin while free text was expected: a misplaced value, which fails the load.
      syntax_error();
    }
    return false;
  }

  void user_defined_attribute() {
    const liberty_tok head = take();
    // The value of a user-defined attribute is free text.
    scanner.set_state_GENERIC_ACTIVE();
    const int exists = check_attribute_exists(head.text);
    expect(LT_TCOLON, "TCOLON");
    expect(LT_GENERIC_STRING, "GENERIC_STRING");
    expect(LT_TSCOLON, "TSCOLON");
    if (!exists) {
      print_error("ERROR: Unknown Token %.*s\n", int(head.text.size()), head.text.data());
      tok_ = head;
      yyerror(std::string(head.text).c_str());
    }
  }

  // ---- library
  void library_group() {
    scanner.yylineno = 1;
    expect(LTK_LIBRARY, "LIBRARY");
    expect(LT_TLPAREN, "TLPAREN");
    const std::string libname(name());
    if (libparserpass == 1) insert_library_name(libname);
    expect(LT_TRPAREN, "TRPAREN");
    expect(LT_TLBRACE, "TLBRACE");
    while (!at(LT_TRBRACE)) library_statement();
    take();
    if (!at(LT_EOF)) syntax_error("end of file");
  }

  void library_statement() {
    const int k = peek().kind;
    if (k == LT_EOF) syntax_error("TRBRACE");
    for (const auto& t : thresholdactions) {
      if (k == t.kind) {
        const double v = number_attribute(true);
        if (libparserpass == 1) threshold(t, v);
        return;
      }
    }
    switch (k) {
      case LTK_TIME_UNIT:
      case LTK_VOLTAGE_UNIT:
      case LTK_CURRENT_UNIT:
      case LTK_LEAK_POWER_UNIT: {
        attribute_colon();
        std::string_view text;
        const int vk = keyword_value(&text);
        const int want = k == LTK_TIME_UNIT ? LTK_SEC
                         : k == LTK_VOLTAGE_UNIT ? LTK_VOLT
                         : k == LTK_CURRENT_UNIT ? LTK_AMPERE
                                                 : LTK_WATT;
        if (vk != want) reject_last(liberty_token_name(want));
        end_simple(false);
        if (libparserpass != 1) return;
        const std::string s = unquoted(text);
        if (k == LTK_TIME_UNIT) {
          printf("Time Unit %s\n", s.c_str());
          insert_time_unit(s);
        } else if (k == LTK_VOLTAGE_UNIT) {
          insert_voltage_unit(s);
        } else if (k == LTK_CURRENT_UNIT) {
          insert_current_unit(s);
        } else {
          insert_leakage_power_unit(s);
        }
        return;
      }
      case LTK_CAPACITIVE_LOAD_UNIT: {
        take();
        expect(LT_TLPAREN, "TLPAREN");
        const double v = number();
        expect(LT_TCOMMA, "TCOMMA");
        const int u = keyword_value();
        if (u != LTK_PF && u != LTK_FF) reject_last("PF");
        expect(LT_TRPAREN, "TRPAREN");
        end_simple(true);
        if (libparserpass == 1) insert_capacitance_unit(u == LTK_PF ? -12 : -15, v);
        return;
      }
      case LTK_NOM_VOLT: {
        const double v = number_attribute(true);
        if (libparserpass == 2) insert_nominal_voltage(v);
        return;
      }
      case LTK_SLEW_DERATE_FROM_LIBRARY: {
        const double v = number_attribute(true);
        if (libparserpass == 1) slewderatefromlibrary = v;
        return;
      }
      case LTK_DEFAULT_MAX_TRANS:
      case LTK_DEFAULT_MAX_CAP: {
        const double v = number_attribute(true);
        (k == LTK_DEFAULT_MAX_TRANS ? defaultmaxtransition : defaultmaxcapacitance) = v;
        return;
      }
      case LTK_DEFAULT_WIRE_LOAD: {
        attribute_colon();
        const std::string wl(name());
        end_simple(false);
        if (libparserpass == 2 && libparserfileindex == 0) defaultwireloadindex = selectedwireloadindex = find_wireload(wl);
        return;
      }
      case LTK_T_DEFINE:
        define_statement();
        return;
      case LTK_WIRE_LOAD:
        wire_load_group();
        return;
      case LTK_WIRE_LOAD_TBL:
        wire_load_table_group();
        return;
      case LTK_LU_TABLE_TEMP:
        lu_table_template_group();
        return;
      case LTK_OUTPUT_CUR_TEMP:
        output_current_template_group();
        return;
      case LTK_OPER_COND:
        operating_conditions_group();
        return;
      case LTK_CELL:
        cell_group();
        return;
      case LTK_PIN:
      case LTK_TIMING:
      case LTK_LIBRARY:
        syntax_error();
      default:
        break;
    }
    if (common_statement()) return;
    skip_statement();
  }

  void threshold(const threshold_action& t, double v) {
    if (libparserfileindex == 0) {
      *t.field = v / 100.0;
      return;
    }
    if (!feq(v, 100.0 * *t.field)) {
      print_error("ERROR: Inconsistent %s Value %lf!\n", t.name, v);
      data_error();
    }
    *t.field = v / 100.0;
  }

  void define_statement() {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    // Attribute name.
    const liberty_tok n = take();
    bool record = true;
    switch (n.kind) {
      case LT_STRING_ID:
      case LTK_STRING:
      case LT_READABLE_STRING:
      case LTK_CELL_DESCR:
        break;
      case LTK_PARAMETERI:
      case LTK_PROCESS_CORNER:
      case LTK_PROCESS:
      case LTK_TEMPERATURE:
      case LTK_VOLTAGE:
      case LTK_DRIVE_STRENGTH:
        record = false;
        break;
      default:
        reject_last("STRING");
    }
    expect(LT_TCOMMA, "TCOMMA");
    // Group name; its length is not limited.
    const liberty_tok g = take();
    std::string group;
    switch (g.kind) {
      case LTK_OPER_COND: group = "operating_condition"; break;
      case LTK_CELL: group = "cell"; break;
      case LTK_WIRE_LOAD: group = "wire_load"; break;
      case LTK_PIN: group = "pin"; break;
      case LTK_RECEIVE_CAP: group = "receiver_capacitance"; break;
      case LTK_LIBRARY: group = "library"; break;
      case LTK_CCSN_FL_STAGE: group = "ccsn_first/last_stage"; break;
      case LTK_TIMING: group = "timing"; break;
      case LT_STRING_ID:
      case LTK_STRING:
      case LT_READABLE_STRING: group.assign(g.text); break;
      default:
        reject_last("STRING");
    }
    expect(LT_TCOMMA, "TCOMMA");
    const liberty_tok t = take();
    if (!is_identifier(t.kind) && t.kind != LT_READABLE_STRING && t.kind < LTK_LIBRARY) {
      reject_last("STRING");
    }
    expect(LT_TRPAREN, "TRPAREN");
    end_simple(true);
    if (record) define_attribute(n.text, group, t.text);
  }

  void wire_load_group() {
    const std::string wl = group_name();
    const bool p1 = libparserpass == 1;
    if (p1) {
      allocate_wireload();
      wireload.back().name = wl;
    }
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_RESISTANCE || k == LTK_CAPACITANCE || k == LTK_SLOPE) {
        const double v = number_attribute(true);
        if (!p1) continue;
        if (k == LTK_RESISTANCE) wireload.back().resistance = v;
        if (k == LTK_CAPACITANCE) wireload.back().capacitance = v;
        if (k == LTK_SLOPE) wireload.back().slope = v;
      } else if (k == LTK_FANOUT_LEN) {
        take();
        double v[5];
        int n = 0;
        expect(LT_TLPAREN, "TLPAREN");
        for (;;) {
          v[n++] = number();
          if (at(LT_TRPAREN) || n == 5) break;
          expect(LT_TCOMMA, "TCOMMA");
        }
        expect(LT_TRPAREN, "TRPAREN");
        end_simple(true);
        if (p1) {
          wireload.back().fanouts.push_back(v[0]);
          wireload.back().lengths.push_back(v[1]);
        }
      } else {
        skip_statement();
      }
    }
  }

  void wire_load_table_group() {
    const std::string wl = group_name();
    const bool p1 = libparserpass == 1;
    if (p1) {
      allocate_wireloadtables();
      wireloadtables.back().name = wl;
    }
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_FANOUT_AREA || k == LTK_FANOUT_LEN || k == LTK_FANOUT_CAP || k == LTK_FANOUT_RES) {
        take();
        double v[5];
        int n = 0;
        expect(LT_TLPAREN, "TLPAREN");
        // Two numbers; fanout_length also has a five-number form.
        for (;;) {
          v[n++] = number();
          if (at(LT_TRPAREN) || n == 5 || (n == 2 && k != LTK_FANOUT_LEN)) break;
          expect(LT_TCOMMA, "TCOMMA");
        }
        expect(LT_TRPAREN, "TRPAREN");
        end_simple(true);
        if (!p1 || n != 2) continue;
        if (k == LTK_FANOUT_AREA) insert_wl_table_fanout_area(v[0], v[1]);
        if (k == LTK_FANOUT_LEN) insert_wl_table_fanout_length(v[0], v[1]);
        if (k == LTK_FANOUT_CAP) insert_wl_table_fanout_capacitance(v[0], v[1]);
        if (k == LTK_FANOUT_RES) insert_wl_table_fanout_resistance(v[0], v[1]);
      } else {
        skip_statement();
      }
    }
  }

  // The values of an index, one after the other: each above the one before, since a table is
  // looked up between the two index values around a point.
  struct increasing_index {
    bool any = false;
    double last = 0.0;
    bool operator()(double v) {
      const bool ok = !any || v > last;
      any = true;
      last = v;
      return ok;
    }
  };

  static int index_number(int kind) {
    switch (kind) {
      case LTK_IN_1: return 1;
      case LTK_IN_2: return 2;
      case LTK_IN_3: return 3;
      case LTK_IN_4: return 4;
      default: return 0;
    }
  }
  static bool is_variable(int kind) {
    return kind == LTK_VAR_1 || kind == LTK_VAR_2 || kind == LTK_VAR_3 || kind == LTK_VAR_4;
  }

  void lu_table_template_group() {
    const std::string tname = group_name();
    const bool p1 = libparserpass == 1;
    if (p1) {
      activeindex = 0;
      insert_tarctemplate(tname);
    }
    skiptokenstoring = 0;
    bool warned = false;
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (is_variable(k)) {
        attribute_colon();
        std::string_view word;
        const int w = keyword_value(&word);
        end_simple(true);
        switch (w) {
          case LTK_INPUT_NET_TRANSITION:
          case LTK_TOTAL_OUT_CAP:
          case LTK_REL_PIN_TRANSITION:
          case LTK_CONSTR_PIN_TRANSITION:
            if (p1) insert_variable_type(unquoted(word));
            break;
          case LTK_TIME:
          case LTK_INPUT_VOL:
          case LTK_OUTPUT_VOL:
          case LTK_INPUT_TRANSITION_TIME:
          case LTK_NORMALIZED_VOLTAGE:
          case LTK_INPUT_NOISE_HEIGHT:
          case LTK_INPUT_NOISE_WIDTH:
            skiptokenstoring = 1;
            break;
          default:
            break;
        }
      } else if (index_number(k)) {
        take();
        const int line = peek().line;
        increasing_index increasing;
        number_list([&](double v) {
          if (p1 && !increasing(v)) {
            print_error("ERROR: .lib Template %s at Line %d has index values that do not increase!\n", tname.c_str(),
                        line);
            data_error();
          }
          if (!p1 || skiptokenstoring == 1) return;
          // An index beyond the template's variables has nowhere to go: it is dropped.
          if (!insert_template_index_val(v) && !warned) {
            print_warning("WARNING: .lib Template %s has more index groups than variables at Line %d!\n",
                          tname.c_str(), line);
            warned = true;
          }
        }, p1);
        end_simple(true);
        if (p1) ++activeindex;
      } else {
        skip_statement();
      }
    }
    if (p1) drop_repeated_tarctemplate();
  }

  void output_current_template_group() {
    const std::string tname = group_name();
    const bool p1 = libparserpass == 1;
    if (p1) insert_output_current_template(tname.c_str());
    const int t = int(tcurrentvectortemplatesarray.size()) - 1;
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (is_variable(k)) {
        const int var = k == LTK_VAR_1 ? 1 : k == LTK_VAR_2 ? 2 : k == LTK_VAR_3 ? 3 : 4;
        attribute_colon();
        const int w = keyword_value();
        end_simple(true);
        const int code = w == LTK_INPUT_NET_TRANSITION ? 1 : w == LTK_TOTAL_OUT_CAP ? 2 : w == LTK_TIME ? 3 : 0;
        if (p1 && code) insert_output_current_template_index_type(t, var, code);
      } else if (index_number(k)) {
        activeindex = index_number(k);
        LUTindex = 0;
        take();
        number_list([&](double v) {
          if (p1) insert_output_current_template_index_values(t, activeindex, v);
        }, p1);
        end_simple(true);
      } else {
        skip_statement();
      }
    }
    if (p1) drop_repeated_output_current_template();
  }

  void operating_conditions_group() {
    const std::string cname = group_name();
    const bool p2 = libparserpass == 2;
    if (p2 && libparserfileindex == 0) insert_corner_name(cname);
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_PROCESS || k == LTK_TEMPERATURE || k == LTK_VOLTAGE) {
        attribute_colon();
        const double v = number_or_string();
        end_simple(true);
        if (!p2) continue;
        bool ok = k == LTK_PROCESS ? insert_process(v) : k == LTK_TEMPERATURE ? insert_temperature(v) : insert_voltage(v);
        // Files of one corner that disagree on its conditions would mix two corners' data.
        if (!ok) data_error();
      } else {
        skip_statement();
      }
    }
  }

  // ---- cells
  void cell_group() {
    const std::string cname = group_name();
    bison_cell(cname);
    expect(LT_TLBRACE, "TLBRACE");
    while (!accept(LT_TRBRACE)) cell_statement(false);
  }

  void bison_cell(const std::string& cname) {
    componentfound = 1;
    pinindex = -1;
    hashref r;
    new_cell = false;
    if (library.libhash.built() && library.libhash.find(cname, r)) {
      lh = r.bucket;
      ld = r.slot;
      if (libparserpass == 1) set_timing_info_present(lh, ld);
      return;
    }
    if (incrementalparsing == 1 || libparserpass == 2) {
      print_warning("WARNING: Undefined Library Cell %s at Line %d! Not known from LEF file.\n", cname.c_str(),
                    scanner.yylineno);
      print_warning("WARNING: Cell %s will be introduced without Physical LEF Information!\n", cname.c_str());
    }
    uint64_t b = 0;
    int s = -1;
    if (insert_libhash_component(cname.c_str(), &b, &s) != 0) {
      print_error("ERROR: .lib Cell %s at Line %d could not be stored in the library cell table!\n", cname.c_str(),
                  scanner.yylineno);
      data_error();
    }
    lh = b;
    ld = s;
    new_cell = true;
    allocate_timinghash_component_corner(lh, ld);
    set_timing_info_present(lh, ld);
  }

  // Whether this file's pins of the current cell are all its pins: in a load that sized the cell
  // table itself, and for a cell this file introduces into a table that existed before (from LEF
  // data or an earlier corner), which is read as a fresh load reads it. A cell that table knew
  // keeps its pins and their directions; this file only adds the pins it lacks.
  bool pins_from_this_file() const { return incrementalparsing == 0 || new_cell; }
  bool new_cell = false;

  void cell_statement(bool test) {
    const int k = peek().kind;
    switch (k) {
      case LT_EOF:
        syntax_error("TRBRACE");
      case LTK_PIN:
        if (test) {
          test_pin_group();
        } else {
          pin_group();
        }
        return;
      case LTK_BUS:
      case LTK_BUNDLE:
        if (test) {
          skip_group_statement();
        } else {
          bus_group(k == LTK_BUS);
        }
        return;
      case LTK_FF:
      case LTK_FF_BANK:
      case LTK_LATCH:
      case LTK_LATCH_BANK:
        seq_group(k);
        return;
      case LTK_STATETABLE:
        statetable_group();
        return;
      case LTK_CELL_LEAK_PWR: {
        const double v = number_attribute(false);
        if (libparserpass == 2 && K()) insert_default_cell_leakage_power(lh, ld, v);
        return;
      }
      case LTK_LEAKG_POWER:
        leakage_power_group();
        return;
      case LTK_TEST_CELL:
        if (test) syntax_error();
        take();
        expect(LT_TLPAREN, "TLPAREN");
        expect(LT_TRPAREN, "TRPAREN");
        expect(LT_TLBRACE, "TLBRACE");
        lib_parser_test = 1;
        while (!accept(LT_TRBRACE)) cell_statement(true);
        lib_parser_test = 0;
        return;
      case LTK_TIMING:
      case LTK_CELL:
      case LTK_LIBRARY:
        syntax_error();
      default:
        break;
    }
    if (common_statement()) return;
    skip_statement();
  }

  // A pin of a test cell: nothing of it is stored.
  void test_pin_group() {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    name(true);
    expect(LT_TRPAREN, "TRPAREN");
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_INPUT_OUTPUT_CCB) {
        take();
        expect(LT_TLPAREN, "TLPAREN");
        const std::string ccb = at(LT_TRPAREN) ? std::string() : std::string(name());
        expect(LT_TRPAREN, "TRPAREN");
        printf("DEBUG: test_pin_body, input_output_ccb = %s, (Line = %d)\n", ccb.c_str(), scanner.yylineno);
        expect(LT_TLBRACE, "TLBRACE");
        skip_group_body();
        continue;
      }
      if (common_statement()) continue;
      skip_statement();
    }
  }

  void seq_group(int kind) {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    const std::string first(name());
    expect(LT_TCOMMA, "TCOMMA");
    const std::string second(name());
    if (kind == LTK_FF_BANK || kind == LTK_LATCH_BANK) {
      expect(LT_TCOMMA, "TCOMMA");
      number();
    }
    expect(LT_TRPAREN, "TRPAREN");
    const bool ff = kind == LTK_FF || kind == LTK_FF_BANK;
    bison_seqgroup(kind == LTK_FF || kind == LTK_FF_BANK ? SEQ_FF : SEQ_LATCH, first, second);
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      const int code = ff ? ff_attribute_code(k) : latch_attribute_code(k);
      if (!code && k != LTK_NEXT_STATE) {
        skip_statement();
        continue;
      }
      attribute_colon();
      std::string text;
      if (k == LTK_CLEAR_PRES_VAR1 || k == LTK_CLEAR_PRES_VAR2) {
        const int v = keyword_value();
        if (v != LTK_L && v != LTK_H) reject_last("H");
        text = v == LTK_L ? "L" : "H";
      } else {
        text = expression();
      }
      end_simple(false);
      if (!code || lib_parser_test == 1 || libparserpass != 1 || !K()) continue;
      timinghash_slot* ts = timing_cell(lh, ld);
      if (ts) parse_ff_attribute(ts->seqgroup, code, strip_seq_quotes(text));
    }
  }

  void bison_seqgroup(int type, const std::string& first, const std::string& second) {
    if (libparserpass != 1 || !K()) return;
    insert_seqgroup(lh, ld, type);
    timinghash_slot* ts = timing_cell(lh, ld);
    if (ts && !ts->seqgroup.firstvariable) {
      ts->seqgroup.firstvariable = std::make_unique<std::string>(first);
      ts->seqgroup.secondvariable = std::make_unique<std::string>(second);
    }
  }

  void statetable_group() {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    const std::string first = expression();
    expect(LT_TCOMMA, "TCOMMA");
    const std::string second = expression();
    expect(LT_TRPAREN, "TRPAREN");
    bison_seqgroup(SEQ_STATETABLE, first, second);
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_TABLE) {
        attribute_colon();
        const int line = scanner.yylineno;
        const std::string text = expression();
        end_simple(false);
        if (lib_parser_test == 1 || libparserpass != 1 || !K()) continue;
        timinghash_slot* ts = timing_cell(lh, ld);
        if (!ts) continue;
        if (text.empty()) {
          print_warning("WARNING: Invalid State Table at Line %d!\n", line);
          continue;
        }
        ts->seqgroup.attributecodes.push_back(STATETABLE_LINE_CODE);
        ts->seqgroup.attributevalues.push_back(text);
      } else {
        skip_statement();
      }
    }
  }

  void leakage_power_group() {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    expect(LT_TRPAREN, "TRPAREN");
    const bool store = libparserpass == 2 && K();
    if (store) allocate_leakage_power_array(lh, ld);
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_WHEN) {
        attribute_colon();
        const std::string text = expression();
        end_simple(false);
        if (store) insert_leakage_power_when(lh, ld, text);
      } else if (k == LTK_VALUE) {
        const double v = number_attribute(false);
        if (store) insert_leakage_power_value(lh, ld, v);
      } else {
        skip_statement();
      }
    }
  }

  // ---- pins
  // Set while the pin being read takes its direction from this file: a pin it created.
  bool pin_takes_direction = false;

  // Creates a pin of the current cell that its table lacks.
  void add_pin(const std::string& pname) {
    pinindex = insert_libhash_pin(pname.c_str(), lh, ld);
    if (pinindex < 0) {
      print_error("ERROR: .lib Pin %s at Line %d could not be stored!\n", pname.c_str(), scanner.yylineno);
      data_error();
    }
    allocate_timinghash_pin(lh, ld, pinindex);
  }

  // Pins are created by the first pass, so that the second finds every pin a timing group
  // names, wherever the file declares it. A pin the cell's table lacks (its LEF macro's pins are
  // named otherwise) is added then too: added by the second pass, a related pin declared after
  // the pin whose arcs name it was not there yet, and those arcs were lost.
  void bison_pin_parse(const std::string& pname) {
    pin_takes_direction = false;
    if (!K()) return;
    if (libparserpass == 1) {
      if (!pins_from_this_file()) {
        // The table's own pin keeps what its source said.
        if (find_libhashpin(lh, ld, pname) != -1) {
          pinindex = -1;
          return;
        }
        // Said once per cell when the load ends (a cell's pins may differ from its LEF macro's
        // altogether); a cell the Liberty file brought itself has its own warning already.
        const libcell_record* cell = get_libcell(lh, ld);
        if (cell && cell->hasshapes) note_pin_missing_from_lef(hashref{lh, ld}, pname);
      }
      add_pin(pname);
      pin_takes_direction = true;
      return;
    }
    if (libparserpass == 2) {
      pinindex = find_libhashpin(lh, ld, pname);
      if (pinindex == -1) add_pin(pname);
      set_pin_timing_info_present(lh, ld, pinindex);
    }
  }

  void pin_group() {
    const std::string pname = group_name(true);
    bison_pin_parse(pname);
    expect(LT_TLBRACE, "TLBRACE");
    while (!accept(LT_TRBRACE)) pin_statement(false);
  }

  void bus_group(bool bus) {
    const std::string bname = group_name();
    print_warning(bus ? "WARNING: BUS pin %s, Line %d\n" : "WARNING: BUNDLE pin %s, Line %d\n", bname.c_str(),
                  scanner.yylineno);
    bison_pin_parse(bname + "[*]");
    expect(LT_TLBRACE, "TLBRACE");
    while (!accept(LT_TRBRACE)) pin_statement(true);
  }

  static bool is_table_keyword(int k) {
    switch (k) {
      case LTK_CELL_FR:
      case LTK_FR_TRANS:
      case LTK_FR_CONS:
      case LTK_FR_PROP:
      case LTK_RETAIN_FR:
      case LTK_RETAIN_FR_SLEW:
      case LTK_CCS_RET:
      case LTK_COMP_CCS:
      case LTK_NOISE_IMM:
      case LTK_PROP_NOISE:
      case LTK_STEADY_STATE:
      case LTK_RECEIVE_CAP_X:
      case LTK_CHAR_CONF:
        return true;
      default:
        return false;
    }
  }

  void pin_statement(bool inbus) {
    const int k = peek().kind;
    const bool store = libparserpass == 2 && K() && N();
    switch (k) {
      case LT_EOF:
        syntax_error("TRBRACE");
      case LTK_PIN:
        if (!inbus) syntax_error();
        // The pins of a bus all describe the one bus pin.
        take();
        expect(LT_TLPAREN, "TLPAREN");
        name(true);
        // A member of the bus: its bit range, "[3]" or "[3:0]".
        if (accept(LT_SQR_TLBRACE)) {
          while (!accept(LT_SQR_TRBRACE)) {
            if (at(LT_EOF) || at(LT_TRPAREN)) syntax_error("SQR_TRBRACE");
            take();
          }
        }
        expect(LT_TRPAREN, "TRPAREN");
        expect(LT_TLBRACE, "TLBRACE");
        // Members hold no pins of their own, so nesting stays one level deep.
        while (!accept(LT_TRBRACE)) pin_statement(false);
        return;
      case LTK_DIRECTION: {
        attribute_colon();
        const int v = keyword_value();
        if (v != LTK_INPUT && v != LTK_OUTPUT && v != LTK_DIR_VALUES) reject_last("INPUT");
        end_simple(false);
        // inout and internal record no direction here.
        const int code = v == LTK_INPUT ? 0 : v == LTK_OUTPUT ? 1 : -1;
        // A pin this file created always has its index (a failed insert ends the load).
        if (code >= 0 && libparserpass == 1 && pin_takes_direction) insert_libhash_pin_type(code, lh, ld, pinindex);
        return;
      }
      case LTK_CAPACITANCE:
      case LTK_RISE_CAPACITANCE:
      case LTK_FALL_CAPACITANCE:
      case LTK_MAX_CAPACITANCE:
      case LTK_MAX_TRANSITION:
      case LTK_MIN_PULSE_WIDTH_HIGH:
      case LTK_MIN_PULSE_WIDTH_LOW: {
        const double v = number_attribute(false);
        if (!store) return;
        if (k == LTK_CAPACITANCE) insert_capacitance(lh, ld, pinindex, v);
        if (k == LTK_RISE_CAPACITANCE) insert_risecapacitance(lh, ld, pinindex, v);
        if (k == LTK_FALL_CAPACITANCE) insert_fallcapacitance(lh, ld, pinindex, v);
        if (k == LTK_MAX_CAPACITANCE) insert_maxcapacitance(lh, ld, pinindex, v);
        if (k == LTK_MAX_TRANSITION) insert_maxtransition(lh, ld, pinindex, v);
        if (k == LTK_MIN_PULSE_WIDTH_HIGH) insert_min_pulse_width_high(lh, ld, pinindex, v);
        if (k == LTK_MIN_PULSE_WIDTH_LOW) insert_min_pulse_width_low(lh, ld, pinindex, v);
        return;
      }
      case LTK_RISE_CAPACITANCE_RANGE:
      case LTK_FALL_CAPACITANCE_RANGE: {
        take();
        expect(LT_TLPAREN, "TLPAREN");
        const double lo = number();
        expect(LT_TCOMMA, "TCOMMA");
        const double hi = number();
        expect(LT_TRPAREN, "TRPAREN");
        end_simple(false);
        if (!store) return;
        if (k == LTK_RISE_CAPACITANCE_RANGE) insert_risecapacitance_range(lh, ld, pinindex, lo, hi);
        if (k == LTK_FALL_CAPACITANCE_RANGE) insert_fallcapacitance_range(lh, ld, pinindex, lo, hi);
        return;
      }
      case LTK_FUNCTION: {
        attribute_colon();
        std::string text = expression();
        end_simple(false);
        if (!store) return;
        if (!text.empty() && text[0] == '"') text = strip_seq_quotes(text);
        insert_tboolean_function(lh, ld, pinindex, text);
        return;
      }
      case LTK_TIMING:
        timing_group();
        return;
      case LTK_CELL:
      case LTK_LIBRARY:
        syntax_error();
      default:
        break;
    }
    if (is_table_keyword(k)) {
      // Pin-level tables are read and dropped; these words never name a simple attribute.
      skip_group_statement();
      return;
    }
    if (common_statement()) return;
    skip_statement();
  }

  // ---- timing groups
  void timing_group() {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    if (!at(LT_TRPAREN)) name();
    expect(LT_TRPAREN, "TRPAREN");
    const bool store = libparserpass == 2 && K() && N();
    if (store) allocate_tarccontainer_parse(lh, ld, pinindex);
    expect(LT_TLBRACE, "TLBRACE");
    while (!accept(LT_TRBRACE)) timing_statement(store);
    if (store) index_lumped_tables(lh, ld, pinindex);
  }

  static const char* unsupported_name(int k) {
    switch (k) {
      case LTK_CCS_RET: return "ccs_retain";
      case LTK_CHAR_CONF: return "char_config";
      case LTK_COMP_CCS: return "compact_ccs";
      case LTK_NOISE_IMM: return "noise_immunity";
      case LTK_PROP_NOISE: return "propagated_noise";
      case LTK_RETAIN_FR: return "retaining";
      case LTK_RETAIN_FR_SLEW: return "retaining_slew";
      case LTK_FR_PROP: return "propagation";
      case LTK_STEADY_STATE: return "steady_state";
      default: return nullptr;
    }
  }

  void timing_statement(bool store) {
    const int k = peek().kind;
    switch (k) {
      case LT_EOF:
        syntax_error("TRBRACE");
      case LTK_RELATED_PIN: {
        attribute_colon();
        const std::string rp(name());
        end_simple(false);
        if (!store) return;
        const int idx = find_libhashpin(lh, ld, rp);
        if (idx >= 0) insert_relatedpin(lh, ld, pinindex, idx);
        return;
      }
      case LTK_TIMING_SENSE: {
        attribute_colon();
        std::string_view w;
        const int v = keyword_value(&w);
        if (v != LTK_TIMING_SENSE_VALUES) reject_last("TIMING_SENSE_VALUES");
        end_simple(false);
        if (!store) return;
        const std::string word = unquoted(w);
        const int code = word == "positive_unate" ? 1 : word == "negative_unate" ? 2 : word == "non_unate" ? 3 : 0;
        if (code) insert_unateness(lh, ld, pinindex, code);
        return;
      }
      case LTK_TIMING_TYPE: {
        attribute_colon();
        std::string word;
        const int vk = peek().kind;
        if (vk == LTK_PRESET || vk == LTK_CLEAR || vk == LTK_MIN_PULSE_WIDTH || vk == LTK_MIN_PERIOD) {
          word.assign(take().text);
        } else {
          word.assign(name());
        }
        end_simple(false);
        if (store) parse_timing_type(word);
        return;
      }
      case LTK_WHEN:
      case LTK_SDF_COND: {
        attribute_colon();
        std::string text = expression();
        end_simple(false);
        if (!store) return;
        // Stored without its quotes, as functions are, so that the writer's quotes are the only ones.
        if (!text.empty() && text[0] == '"') text = strip_seq_quotes(text);
        if (k == LTK_WHEN) {
          insert_when(lh, ld, pinindex, text);
        } else {
          insert_sdfcond(lh, ld, pinindex, text);
        }
        return;
      }
      case LTK_CELL_FR:
      case LTK_FR_CONS:
      case LTK_FR_TRANS:
      case LTK_RECEIVE_CAP_X:
        table_group(store, k == LTK_RECEIVE_CAP_X);
        return;
      case LTK_OUT_CURR_RISE:
      case LTK_OUT_CURR_FALL:
        output_current_group(store, k == LTK_OUT_CURR_RISE ? 1 : 0);
        return;
      case LTK_PIN:
      case LTK_CELL:
      case LTK_TIMING:
        syntax_error();
      default:
        break;
    }
    if (const char* u = unsupported_name(k)) {
      skiptokenstoring = 1;
      print_unsupported_attribute(u);
      skip_group_statement();
      return;
    }
    if (common_statement()) return;
    skip_statement();
  }

  void parse_timing_type(const std::string& word) {
    const int code = liberty_timing_type_code(word);
    if (code <= 0) return;
    insert_timingtype(lh, ld, pinindex, code);
    if (code >= 100) {
      timinghash_slot* ts = timing_cell(lh, ld);
      if (ts && ts->celltype == CELLTYPE_COMBINATIONAL) ts->celltype = CELLTYPE_SEQUENTIAL;
    }
  }

  void table_group(bool store, bool capacitance) {
    const liberty_tok head = peek();
    const std::string arcname(head.text);
    const std::string tname = group_name();
    skiptokenstoring = 0;
    if (store && !allocate_arc(lh, ld, pinindex, arcname, tname)) {
      print_error("ERROR: .lib Table %s at Line %d names the undefined template %s!\n", arcname.c_str(), head.line,
                  tname.c_str());
      data_error();
    }
    expect(LT_TLBRACE, "TLBRACE");
    int valuesline = head.line;
    for (int k; next_statement(k);) {
      if (const int n = index_number(k)) {
        const int line = take().line;
        if (store && !allocate_arc_LUT_index(lh, ld, pinindex, char('0' + n))) {
          print_error("ERROR: .lib Table %s at Line %d has more index groups than its template %s!\n",
                      arcname.c_str(), line, tname.c_str());
          data_error();
        }
        increasing_index increasing;
        number_list([&](double v) {
          if (!store) return;
          if (!insert_LUT_index_value(lh, ld, pinindex, v)) {
            print_error("ERROR: .lib Table %s at Line %d holds more index values than its template %s!\n",
                        arcname.c_str(), line, tname.c_str());
            data_error();
          }
          if (!increasing(v)) {
            print_error("ERROR: .lib Table %s at Line %d has index values that do not increase!\n", arcname.c_str(),
                        line);
            data_error();
          }
        }, store);
        end_simple(true);
        // A short index would leave the rest of the template's grid at 0.
        if (store && arc_LUT_index_values_missing(lh, ld, pinindex) > 0) {
          print_error("ERROR: .lib Table %s at Line %d holds fewer index values than its template %s!\n",
                      arcname.c_str(), line, tname.c_str());
          data_error();
        }
      } else if (k == LTK_VALUES) {
        const int line = take().line;
        valuesline = line;
        number_list([&](double v) {
          if (!store) return;
          const bool ok = capacitance ? insert_capacitance_arc_LUT_value(lh, ld, pinindex, v)
                                      : insert_arc_LUT_value(lh, ld, pinindex, v);
          if (!ok) {
            print_error("ERROR: .lib Table %s at Line %d holds more values than its template %s!\n", arcname.c_str(),
                        line, tname.c_str());
            data_error();
          }
        }, store);
        end_simple(true);
      } else if (k == LTK_SIGMA_TYPE) {
        attribute_colon();
        const int v = keyword_value();
        if (v != LTK_EARLY && v != LTK_LATE) reject_last("EARLY");
        end_simple(false);
        if (libparserpass == 2 && store) insert_arc_OCV_sigma_type(lh, ld, pinindex, v == LTK_EARLY ? 1 : 2);
      } else {
        skip_statement();
      }
    }
    // Every point of the grid has its value: a missing one would read as 0.
    if (store && arc_LUT_values_missing(lh, ld, pinindex) > 0) {
      print_error("ERROR: .lib Table %s at Line %d holds fewer values than its template %s!\n", arcname.c_str(),
                  valuesline, tname.c_str());
      data_error();
    }
  }

  void output_current_group(bool store, int rf) {
    take();
    expect(LT_TLPAREN, "TLPAREN");
    expect(LT_TRPAREN, "TRPAREN");
    const int corner = corner_index();
    if (store) {
      if (rf == 1) {
        insert_output_current_rise_arc(lh, ld, pinindex, corner);
      } else {
        insert_output_current_fall_arc(lh, ld, pinindex, corner);
      }
    }
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_VECTOR) {
        vector_group(store, rf);
      } else {
        skip_statement();
      }
    }
  }

  void vector_group(bool store, int rf) {
    const int line = take().line;
    expect(LT_TLPAREN, "TLPAREN");
    const std::string tname = expression();
    expect(LT_TRPAREN, "TRPAREN");
    const int corner = corner_index();
    if (store && !insert_current_vector(tname, lh, ld, pinindex, rf, corner)) {
      print_error("ERROR: .lib Current Vector at Line %d names the undefined template %s!\n", line, tname.c_str());
      data_error();
    }
    expect(LT_TLBRACE, "TLBRACE");
    for (int k; next_statement(k);) {
      if (k == LTK_REF_TIME) {
        const double v = number_attribute(false);
        if (store) insert_current_vector_reference_time(lh, ld, pinindex, rf, corner, v);
      } else if (const int n = index_number(k)) {
        take();
        activeindex = n;
        LUTindex = 0;
        listvalues_.clear();
        number_list([&](double v) { listvalues_.push_back(v); }, store);
        end_simple(true);
        if (!store) continue;
        if (listvalues_.size() == 1) {
          insert_current_vector_single_index_value(lh, ld, pinindex, rf, n, corner, listvalues_[0]);
        } else {
          for (double v : listvalues_) insert_current_vector_time_index_value(lh, ld, pinindex, rf, LUTindex++, corner, v);
          fix_current_vector_template_time_index_size(lh, ld, pinindex, rf, LUTindex, corner);
        }
      } else if (k == LTK_VALUES) {
        take();
        LUTindex = 0;
        number_list([&](double v) {
          if (store) insert_current_vector_current_value(lh, ld, pinindex, rf, LUTindex++, corner, v);
        }, store);
        end_simple(true);
      } else {
        skip_statement();
      }
    }
    if (store) calculate_current_vector_voltage_values(lh, ld, corner, pinindex, rf);
  }

  liberty_tok tok_, last_;
  bool have_ = false;
  std::vector<double> listvalues_;
};

liberty_grammar grammar;

}  // namespace

int liberty_parse_buffer(std::string_view text) { return grammar.run(text); }
