#include "io/verilog_reader.h"
#include "io/verilog_parse.h"
#include "io/mapped_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <algorithm>
#include <array>
#include <atomic>
#include <deque>
#include <unordered_map>
#include <unordered_set>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "netlist/design/design_state.h"
#include "io/verilog_constant.h"
#include "netlist/tables/assign_processing.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/run_parts.h"
#include "netlist/tables/text_index.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"
#include "shell/startup.h"

std::vector<std::string> verilogmodulelist;
std::vector<uint64_t> verilogmodulewireslist;
std::vector<uint64_t> verilogmodulelineslist;
uint64_t verilogsplitbytes = uint64_t(1) << 20;

namespace {

// The load under way: ERROR lines printed before it started, and whether a constant with
// x or z bits has been reported.
uint64_t loaderrorsbefore = 0;
std::atomic<bool> unknownbitsreported{false};

std::string sv(std::string_view s) { return std::string(s); }

// A name holds a letter or '_' (_5_ is a name), or is escaped (\\5 is one too); a number holds none.
bool may_hold_a_name(std::string_view s) {
  for (char c : s)
    if (unsigned((c | 0x20) - 'a') < 26 || c == '_' || c == '\\') return true;
  return false;
}

// The punctuation a name may not hold, by kind, the stand-ins of escapedchars and the '['
// of a select: holds() tells which a text holds, with one table look-up per character.
enum : uint8_t {
  HOLDS_PAREN = 1, HOLDS_BRACE = 2, HOLDS_DOT = 4, HOLDS_EQUALS = 8, HOLDS_COLON = 16, HOLDS_SEMICOLON = 32,
  HOLDS_STANDIN = 64, HOLDS_SELECT = 128
};
const std::array<uint8_t, 256> holdsclasses = [] {
  std::array<uint8_t, 256> t{};
  t[uint8_t('(')] = t[uint8_t(')')] = HOLDS_PAREN;
  t[uint8_t('{')] = t[uint8_t('}')] = HOLDS_BRACE;
  t[uint8_t('.')] = HOLDS_DOT;
  t[uint8_t('=')] = HOLDS_EQUALS;
  t[uint8_t(':')] = HOLDS_COLON;
  t[uint8_t(';')] = HOLDS_SEMICOLON;
  t[uint8_t('[')] = HOLDS_SELECT;
  for (unsigned c = 0x10; c <= 0x15; ++c) t[c] = HOLDS_STANDIN;
  return t;
}();
uint8_t holds(std::string_view s) {
  uint8_t seen = 0;
  for (char c : s) seen |= holdsclasses[uint8_t(c)];
  return seen;
}

// The connection list of an instance is taken apart at ( ) { } , and ; so an escaped name
// in it holds those as control characters, which a name never holds, until it is read back.
constexpr char escapedchars[] = "(){},;";
constexpr char escapedstandins[] = "\x10\x11\x12\x13\x14\x15";

// A text that grows a few characters at a time, with its appends inline: the connection
// lists of the instances are gathered in one.
class ListText {
 public:
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  // Room for `more` characters after the text, to be written there and kept by resize.
  char* room(size_t more) {
    if (size_ + more > buffer_.size()) buffer_.resize(std::max(2 * buffer_.size(), size_ + more + 256));
    return buffer_.data() + size_;
  }
  const char* data() const { return buffer_.data(); }
  void resize(size_t n) { size_ = n; }
  void push_back(char c) { *room(1) = c; ++size_; }
  void append(std::string_view s) {
    if (!s.empty()) std::memcpy(room(s.size()), s.data(), s.size());
    size_ += s.size();
  }
  operator std::string_view() const { return std::string_view(buffer_.data(), size_); }

 private:
  std::vector<char> buffer_;
  size_t size_ = 0;
};

// Each character as an escaped name holds it in a connection list: itself or its stand-in.
const std::array<char, 256> escapedform = [] {
  std::array<char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = char(c);
  for (size_t k = 0; escapedchars[k] != 0; ++k) t[uint8_t(escapedchars[k])] = escapedstandins[k];
  return t;
}();

void append_escaped(ListText& text, std::string_view name) {
  char* out = text.room(name.size());
  for (char c : name) *out++ = escapedform[uint8_t(c)];
  text.resize(text.size() + name.size());
}

// A token that is an escaped name, or the dotted port of a named connection to one (.\\a.b):
// no character of the name separates, closes or opens anything.
bool escaped_token(std::string_view tok) {
  return !tok.empty() && (tok[0] == '\\' || (tok.size() > 1 && tok[0] == '.' && tok[1] == '\\'));
}

bool escaped_stand_in(char c) { return c >= escapedstandins[0] && c <= escapedstandins[5]; }

// True when each pin of the cell has a name no other pin has, without a '/': a gatepin named
// after one of them is that pin's, and no module port's.
bool plain_pin_names(const libcell_record* cell) {
  if (!cell) return false;
  const auto& pins = cell->pins;
  for (size_t j = 0; j < pins.size(); ++j) {
    if (pins[j].name.find('/') != std::string::npos) return false;
    for (size_t i = 0; i < j; ++i)
      if (pins[i].name == pins[j].name) return false;
  }
  return true;
}

char escaped_original(char c) { return escaped_stand_in(c) ? escapedchars[c - escapedstandins[0]] : c; }

// Leading blanks and a sign accepted; reading stops at the first non-digit.
int read_int(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  long v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v < 100000000) v = v * 10 + (s[i++] - '0');
  return int(neg ? -v : v);
}

// |a - b| + 1, saturated: bounds near the ends of int must not wrap.
int width_of(int a, int b) {
  const int64_t w = (a >= b ? int64_t(a) - b : int64_t(b) - a) + 1;
  return w > INT32_MAX ? INT32_MAX : int(w);
}

std::string bitname(std::string_view name, long bit) {
  std::string s(name);
  if (!s.empty() && s[0] == '\\')
    s.append("[").append(std::to_string(bit)).append("]");
  else
    s.append("|").append(std::to_string(bit));
  return s;
}

// Strips every brace of a connection.
std::string without_braces(std::string_view c) {
  std::string s;
  s.reserve(c.size());
  for (char ch : c)
    if (ch != '{' && ch != '}') s.push_back(ch);
  return s;
}

}  // namespace

// ---- operand parsing ------------------------------------------------------------------

int bus_parse(std::string_view token, int& first, int& second) {
  if (token.size() < 2 || token.front() != '[' || token.back() != ']') {
    first = second = 0;
    return 0;
  }
  const size_t colon = token.rfind(':');
  if (colon == std::string_view::npos) return -1;
  first = read_int(token.substr(1, colon - 1));
  second = read_int(token.substr(colon + 1, token.size() - colon - 2));
  return 1;
}

int wirename_parse(std::string& text, int& bussed, int& kind, int& first, int& second) {
  if (!text.empty() && text[0] == '\\') {
    bussed = 0;
    kind = 0;
    hashref d, w;
    if (check_wiredescriptor_exists(text, d) == 0) {
      first = modulewiredescriptorhash()[d].msb;
      second = modulewiredescriptorhash()[d].lsb;
      return 0;
    }
    if (text.back() == ']' && strip_bus_suffix_and_check_wire_exists(text, w, d) == 0) {
      text = modulewirehash().name(w);
      first = modulewiredescriptorhash()[d].msb;
      second = modulewiredescriptorhash()[d].lsb;
      return 0;
    }
  }
  VerilogConstant c;
  const int isconstant = constant_parse(text, c);
  if (isconstant < 0) return -1;
  if (isconstant > 0) {
    bussed = 1;
    kind = -2;
    second = 0;
    if (!c.sized) {
      // Its width is the context's.
      first = -1;
      text = c.bits;
      return 0;
    }
    first = int(c.bits.size()) - 1;
    if (first == 0) {
      bussed = 0;
      kind = -1;
      text = "1'b" + c.bits;
    } else {
      text = c.bits;
    }
    return 0;
  }
  if (!text.empty() && text.back() == ']') {
    const size_t open = text.rfind('[');
    if (open != std::string::npos) {
      const std::string sel = text.substr(open);
      text.resize(open);
      bussed = 1;
      if (sel.find(':') != std::string::npos) {
        kind = 1;
        bus_parse(sel, first, second);
        if (first == second) {
          print_plain("ERROR: Incorrect Bussed Connection %s%s\n", text.c_str(), sel.c_str());
          return -1;
        }
      } else {
        kind = 0;
        first = second = read_int(std::string_view(sel).substr(1));
      }
      return 0;
    }
  }
  bussed = 0;
  kind = 0;
  return 0;
}

namespace {
// moduleport_parse with the port and the connection as views into the piece. `connholds` is
// holds(connection) when the parse has looked at all of it, else NOT_HELD.
constexpr uint8_t NOT_HELD = 0xff;
int moduleport_parse_view(std::string_view piece, std::string_view& port, std::string_view& connection,
                          uint8_t& connholds) {
  port = connection = std::string_view();
  connholds = NOT_HELD;
  if (piece == "();") return -2;
  // An empty positional connection keeps its place: it leaves its pin open.
  if (std::all_of(piece.begin(), piece.end(), [](char c) { return c == ' '; })) return 0;
  if (!may_hold_a_name(piece)) return -1;
  std::string_view rest = piece;
  if (!rest.empty() && rest.front() == '(') rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == ';') rest.remove_suffix(1);
  if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
  if (!rest.empty() && rest.back() == ')') rest.remove_suffix(1);
  if (rest.empty()) return 0;
  if (rest.front() != '.') {
    bool closed = false;
    if (rest.back() == '}') {
      rest.remove_suffix(1);
      closed = true;
    }
    if (!rest.empty() && rest.front() == '{') {
      connection = rest.substr(1);
      return 2;
    }
    connection = rest;
    return closed ? 2 : 0;
  }
  const size_t open = rest.find('(');
  if (open == std::string_view::npos) return -1;
  port = rest.substr(1, open - 1);
  std::string_view c = rest.substr(open + 1);
  if (!c.empty() && c.front() == '{') {
    c.remove_prefix(1);
    if (!c.empty() && c.back() == '}') {
      c.remove_suffix(1);
    } else {
      if (c.find('{') != std::string_view::npos) return -1;
      connection = c;
      return 2;
    }
  }
  const uint8_t held = holds(c);
  if (held & HOLDS_BRACE) return -1;
  connection = c;
  connholds = held;
  return 1;
}
}  // namespace

int moduleport_parse(std::string_view piece, std::string& port, std::string& connection) {
  std::string_view p, c;
  uint8_t held;
  const int r = moduleport_parse_view(piece, p, c, held);
  port.assign(p);
  connection.assign(c);
  return r;
}

namespace {

// Resolves an assign operand to a parse-time wire; false after its message.
bool assign_operand(std::string_view text, bool destination, hashref& wire) {
  std::string name(text);
  int bussed = 0, kind = 0, first = 0, second = 0;
  if (!looks_like_constant(text)) {
    if (wirename_parse(name, bussed, kind, first, second) != 0) return false;
    if (bussed) {
      if (first != second) {
        print_error("ERROR: Multi-bit assign is not allowed, for Wire %s!\n", sv(text).c_str());
        return false;
      }
      name = bitname(name, first);
    }
    hashref d;
    if (check_wire_exists(name, wire) == 0) return true;
    if (strip_bus_suffix_and_check_wire_exists(name, wire, d) == 0) return true;
  }
  print_error(destination ? "ERROR: Unable to find assign for to Wire %s!\n"
                          : "ERROR: Unable to find assign for from Wire %s!\n",
              name.c_str());
  return false;
}

// The single-bit wires of an assign destination, most significant first: a wire, a bit, a
// range or a whole bus. False after its message.
bool assign_destination_bits(std::string_view text, std::vector<hashref>& wires) {
  std::string name(text);
  int bussed = 0, kind = 0, first = 0, second = 0;
  hashref w, d;
  if (!looks_like_constant(text)) {
    if (wirename_parse(name, bussed, kind, first, second) != 0) return false;
    if (!bussed) {
      if (check_wire_exists(name, w) == 0) {
        wires.push_back(w);
        return true;
      }
      if (modulewiredescriptorhash().find(name, d) && !modulewiredescriptorhash()[d].members.empty()) {
        wires = modulewiredescriptorhash()[d].members.items;
        return true;
      }
      if (strip_bus_suffix_and_check_wire_exists(name, w, d) == 0) {
        wires.push_back(w);
        return true;
      }
    } else {
      const int step = first <= second ? 1 : -1;
      for (int b = first;; b += step) {
        const std::string bit = bitname(name, b);
        if (check_wire_exists(bit, w) != 0 && strip_bus_suffix_and_check_wire_exists(bit, w, d) != 0) {
          name = bit;
          break;
        }
        wires.push_back(w);
        if (b == second) return true;
      }
    }
  }
  print_error("ERROR: Unable to find assign for to Wire %s!\n", name.c_str());
  return false;
}

// Files d = s, unless it repeats an assignment of the module.
int file_assign(hashref d, hashref s, uint64_t line) {
  for (const auto& a : modulewireassigns) {
    if (a.to == d && a.from == s) {
      print_warning("WARNING: Duplicate assignment %s = %s, at Line %lu!\n", modulewirehash().name(d).c_str(),
                    modulewirehash().name(s).c_str(), (unsigned long)line);
      return 0;
    }
    if (a.to == s && a.from == d) {
      print_warning("WARNING: Cyclic assignment %s = %s, at Line %lu!\n", modulewirehash().name(d).c_str(),
                    modulewirehash().name(s).c_str(), (unsigned long)line);
      break;
    }
  }
  insert_assign_to_modulewireassigns(d, s);
  return 0;
}

// destination = constant: each destination bit is assigned the constant net of its bit; an
// x or z bit assigns nothing.
int insert_constant_assign(std::string_view destination, std::string_view source, uint64_t line) {
  VerilogConstant c;
  if (constant_parse(source, c) < 0) return -1;
  std::vector<hashref> to;
  if (!assign_destination_bits(destination, to)) return -1;
  if (c.sized && c.bits.size() != to.size()) {
    if (to.size() == 1)
      print_error("ERROR: Multi-bit constant assign is not allowed, for Wire %s!\n", sv(source).c_str());
    else
      print_error("ERROR: Inconsistent Size in assign %s = %s (%lu and %lu bits)!\n", sv(destination).c_str(),
                  sv(source).c_str(), (unsigned long)to.size(), (unsigned long)c.bits.size());
    return -1;
  }
  const std::string bits = c.fitted(to.size());
  for (size_t i = 0; i < to.size(); ++i) {
    const std::string_view net = constant_net(bits[i]);
    if (net.empty()) continue;
    hashref s;
    if (check_wire_exists(net, s) != 0) {
      print_error("ERROR: Unable to find assign for from Wire %s!\n", sv(net).c_str());
      return -1;
    }
    file_assign(to[i], s, line);
  }
  return 0;
}

}  // namespace

int insert_assign(std::string_view destination, std::string_view source, uint64_t line) {
  if (looks_like_constant(source)) return insert_constant_assign(destination, source, line);
  hashref d, s;
  if (!assign_operand(destination, true, d)) return -1;
  if (!assign_operand(source, false, s)) return -1;
  return file_assign(d, s, line);
}

void clear_processVERILOG_variables() {
  std::vector<std::string>().swap(orderedmoduleports);
  clear_orderedmoduleportshash();
  clear_wiredescriptors();
  clear_wires();
  clear_modulewireassigns();
}

namespace {
// What recycle_processVERILOG_variables empties besides the wire tables.
void recycle_module_lists() {
  orderedmoduleports.clear();
  clear_orderedmoduleportshash();
  clear_modulewireassigns();
}
}  // namespace

void recycle_processVERILOG_variables() {
  recycle_module_lists();
  modulewiredescriptorhash().reset();
  modulewirehash().reset();
}

// ---- the reader ---------------------------------------------------------------------------

namespace {

enum verilog_statement_state { EXPECT_MODULE = 0, MODULE_HEADER, MODULE_ITEM, DECLARATION, INSTANCE, ASSIGN };

// A dotted port of a module header: .p(x) or .p({a, b, c}).
struct DottedPort {
  std::string outer;
  std::vector<std::string> inner;
};

// The port an instance connection goes to.
struct PortTarget {
  std::string name;   // port or pin name (a submodule's base port name)
  long width = 0;     // 0 none, -1 position beyond the ports
  int firstbit = 0;
  int lastbit = 0;
  uint64_t entry = 0; // submodule: index of the first port entry
};

class VerilogReader {
 public:
  VerilogReader(int step, int pass, uint64_t componentbuckets, uint64_t gatepinbuckets, uint64_t modulebuckets,
                const verilog_range_options& options = verilog_range_options{})
      : step_(step), pass_(pass), compbuckets_(componentbuckets), gpbuckets_(gatepinbuckets),
        modbuckets_(modulebuckets), opts_(options) {}

  // A reader of a part of `owner`'s module body (passes 2 to 4): it begins between two
  // statements of that module and keeps what the part adds aside (see absorb).
  struct PartOf {};
  VerilogReader(const VerilogReader& owner, PartOf)
      : step_(owner.step_), pass_(owner.pass_), compbuckets_(owner.compbuckets_), gpbuckets_(owner.gpbuckets_),
        modbuckets_(owner.modbuckets_), opts_(owner.opts_), part_(true), state_(MODULE_ITEM),
        modulename_(owner.modulename_), module_(owner.module_), porttablebuilt_(owner.porttablebuilt_) {}

  int64_t run(const std::string& path, verilog_pass_counts& counts, VerilogText* filedata);
  int64_t run_range(std::string_view data, size_t begin, size_t end, uint64_t firstline, verilog_pass_counts& counts);
  // The lines of data[begin, end), the first being line firstline + 1. 0, or -1 after its
  // message (the parse tables then freed, unless this reads a part).
  int run_lines(std::string_view data, size_t begin, size_t end, uint64_t firstline);
  // run_lines over the header and declarations of a shared module. In the passes that
  // store wires, the declarations after the header are read in pieces side by side, each
  // keeping its names, and stored in file order at once.
  int read_declarations(std::string_view data, size_t begin, size_t end, uint64_t firstline, int threads);
  // The checks and totals at the end of a range: results as run_range.
  int64_t end_of_range(verilog_pass_counts& counts);
  // Reads a part (this reader made with PartOf) quietly; clean() tells whether it can stand
  // for reading the part in turn.
  void run_part(std::string_view data, size_t begin, size_t end, uint64_t firstline);
  bool clean() const { return partclean_; }
  // Takes a clean part's additions, in file order after everything read so far. False,
  // taking nothing, when the part is not clean or names an instance named before
  // (namedbefore: the part is known to). The gatepins it files on wires wait for
  // file_absorbed_pins, which the reader calls before it reads any more lines itself.
  bool absorb(std::unique_ptr<VerilogReader>& part, bool namedbefore);
  // Takes parts [first, last) of the building pass at once, as absorb one after the other
  // would before anything is read in turn (each clean and naming no instance named before),
  // copying their records on up to `threads` threads.
  void absorb_run(std::vector<std::unique_ptr<VerilogReader>>& parts, size_t first, size_t last, int threads);
  // Files the waiting gatepins of the parts taken, on up to `threads` threads, each thread
  // taking a range of wires, and frees those parts.
  void file_absorbed_pins(int threads);
  // Reads data[begin, end) itself, after the parts taken so far, in the place of part
  // `position` - 1 (the number of parts: after them all): as run_lines.
  int run_lines_in_turn(std::string_view data, size_t begin, size_t end, uint64_t firstline, int threads,
                        uint32_t position);
  // For each part (building pass), whether it names an instance that the module named
  // before it: in what this reader read, in an earlier part, or earlier in the part itself.
  std::vector<char> instances_named_before(const std::vector<std::unique_ptr<VerilogReader>>& parts, int threads);
  // Frees the instance names of the parts, on the threads that made them.
  void forget_part_names(int threads);
  // Room for the recorded inserts of the parts, so that taking them copies each once.
  void reserve_for(const std::vector<std::unique_ptr<VerilogReader>>& parts);

 private:
  // --- errors
  int fail(std::string_view msg) {
    if (!opts_.quiet) syntaxerror(line_, msg);
    return -1;
  }
  std::string code(const char* suffix) const { return "P" + std::to_string(pass_) + suffix; }
  int fail_code(const char* text, const char* suffix) { return fail(std::string(text) + " (" + code(suffix) + ")."); }

  // --- lines and tokens
  // The line to tokenise: the raw line itself, or its prepared form when one of the
  // rewrites that join or split tokens applies to it.
  std::string_view prepare_line(std::string_view raw);
  bool line_needs_preparing(std::string_view raw) const;
  // Whether each line needs preparing, as the first pass of the file found it, for the
  // passes after it over the same text (none for a range of a file).
  std::vector<bool>* preparedlines_ = nullptr;
  bool lineprepared_ = false;     // the current line is read in its prepared form
  std::string_view data_;         // the text run_lines reads
  const char* lineend_ = nullptr;  // the end of the current line's text
  // The counting pass records the instance statements that the building pass can take from
  // the record (see verilog_statement_record); the building pass replays them.
  std::deque<verilog_statement_record>* statements_ = nullptr;
  std::deque<verilog_connection_record>* connectionrecords_ = nullptr;
  bool recording_ = false;  // pass 3: the statement being read may still be recorded
  verilog_statement_record pending_;
  // Pass 3: the statement's connections are all recorded in pendingconnections_ so far; a
  // module with a wire undeclared fills its wire tables unlike the building pass does.
  bool recordedlist_ = false;
  bool moduleundeclared_ = false;
  size_t modulefirststatement_ = 0;
  std::vector<verilog_connection_record> pendingconnections_;
  // The counting pass's wire tables of a module of one file, kept for the building pass.
  VerilogText* text_ = nullptr;
  bool tablesfit_ = false;    // pass 3: the module's tables are as the building pass makes them
  bool tablestaken_ = false;  // pass 4: the module's tables are the counting pass's
  uint64_t declwires_ = 0, declconnections_ = 0;  // pass 3: the counts as the declaration began
  uint64_t declline_ = 0;
  bool ends_its_line(std::string_view semicolon) const;
  void record_declaration_end(std::string_view semicolon);
  void pass_declarations(const verilog_declaration_run& r, size_t& next);
  void record_connection(int kind, const PortTarget& t, const std::string& conn, uint8_t connholds);
  void record_statement_end(std::string_view semicolon);
  int replay_instance(const verilog_statement_record& r, size_t& next);
  // Pass 1 notes the runs of plain instance statements (see verilog_instance_run); pass 2
  // passes over each where it begins.
  std::vector<verilog_instance_run>* instanceruns_ = nullptr;
  size_t nextrun_ = 0;
  bool runcandidate_ = false;  // pass 1: the instance statement being read may join a run
  size_t candidatebegin_ = 0;
  uint64_t candidateline_ = 0;
  void note_instance_run(std::string_view semicolon);
  bool pass_instance_run(size_t& start, size_t end);
  void progress_line();
  void drop_statement_record();
  // Out of line: the line loop of the passes before stays as tight as it was.
  __attribute__((noinline)) int take_recorded(size_t& start);
  bool comma_is_delimiter() const {
    if (pass_ == 1) return !(state_ == MODULE_ITEM || state_ == DECLARATION || state_ == INSTANCE);
    return state_ != INSTANCE;
  }
  int process_line(std::string_view line);
  int token(std::string_view tok, bool firstofline);
  // Character classes of the tokeniser: delimiters always, the comma in some states; a
  // character of ( ) { } ; = is a token of its own; the others tell which characters the
  // current token holds (tokenclasses_).
  enum : uint8_t {
    CHAR_DELIMITER = 1, CHAR_COMMA = 2, CHAR_COMMENT = 4, CHAR_BRACKET = 8, CHAR_SEMICOLON = 16, CHAR_APART = 32
  };
  uint8_t tokenclasses_ = 0;

  // --- states
  int expect_module(std::string_view tok);
  int module_header(std::string_view tok);
  int module_item(std::string_view tok);
  int declaration(std::string_view tok);
  int instance(std::string_view tok);
  int assign(std::string_view tok);

  // --- pass actions
  int module_name(std::string_view name);
  int header_end();
  int dotted_port_closed();
  int first_declaration();
  int declare_name(std::string_view name);
  int module_end();
  int instance_type(std::string_view type);
  int instance_name(std::string_view name);
  int instance_end(std::string_view semicolon);
  int check_pins_named_once();
  int connection_piece(std::string_view piece);
  int assign_end();
  void undeclared(const std::string& conn);
  bool find_port(std::string_view port, bool bynumber, PortTarget& target);
  int build_named(const PortTarget& t, const std::string& conn, int& portbit, int step, const char* failcode);
  bool connect(const std::string& pin, const std::string& wire);
  bool connected_wire(const std::string& wire, hashref& w);
  bool find_connected_wire(const std::string& wire, hashref& w) const;
  hashref pin_gatepin(const std::string& pin, int libpin = -1);
  void add_gatepin_to_wire(hashref w, hashref g);
  hashref conndescriptor_;  // the descriptor undeclared() found for plain_, when it did
  hashref connwire_;        // the wire undeclared() found named plain_, when it did
  int insert_instance_gatepin(const PortTarget& t, const std::string& conn);
  int check_instance_gatepin_width(const PortTarget& t, const std::string& conn, int bitssofar, bool closing);
  int constant_bits(const PortTarget& t, const std::string& conn, long used, std::string& bits);
  // Shared-table inserts of the building pass: made at once by the single-threaded reader,
  // recorded for the module's turn by the threaded one.
  hashref new_gatepin(const std::string& name, bool findfirst);
  int file_instance(bool submodule, const std::string& name, hashref type);
  void begin_pin_links(hashref component, const std::string& name);
  void link_pin(const std::string& pin, hashref gatepin);
  void link_pin_at(int libpin, hashref gatepin);
  int build_module_nets();
  int commit_module();
  int drop_left_out_module();
  void reset_statement() {
    openb_ = closeb_ = 0;
    brackets_.clear();
    conntext_.clear();
    listopen_ = nameseen_ = false;
    dotted_ = false;
  }
  int count_bracket(std::string_view tok);
  // One character of a statement: an opening or closing bracket is counted and matched.
  int bracket(char c) {
    if (c == '(' || c == '{') {
      ++openb_;
      brackets_.push_back(c);
    } else if (c == ')' || c == '}') {
      ++closeb_;
      const char want = c == ')' ? '(' : '{';
      if (brackets_.empty() || brackets_.back() != want) return fail("Brackets Mismatch in Instance Ports (P10b).");
      brackets_.pop_back();
    }
    return 0;
  }

  int step_, pass_;
  uint64_t compbuckets_, gpbuckets_, modbuckets_;
  verilog_range_options opts_;
  uint64_t line_ = 0;
  size_t linestart_ = 0;            // byte offset of the current line
  int tokensonline_ = 0;            // statement tokens of the current line so far
  bool linestartedincomment_ = false;
  verilog_module_span span_;
  verilog_line_mark laststatement_;  // pass 1: the last line that begins a statement
  bool spandeclares_ = false;        // pass 1: the module declared something in this range

  // A part of another reader's module (PartOf): whatever would need a message or change the
  // module's wire tables ends it unclean; the gatepins it files on wires are kept aside.
  bool part_ = false;
  bool partclean_ = false;
  std::vector<std::pair<hashref, hashref>> partwires_;  // wire, local gatepin
  bool partspoiled_ = false;  // the part met an undeclared wire
  // A part of the declarations: it holds declarations only, and keeps them for the module's
  // reader instead of storing them.
  bool declpart_ = false;
  struct KeptDeclaration {
    uint64_t nameoffset;
    uint32_t namelength;
    int bus, msb, lsb, io;
    uint64_t line;
  };
  std::vector<KeptDeclaration> kept_;
  std::string keptnames_;
  // Pass 1: a statement begins; where the threaded passes may cut the module.
  void note_statement(bool declaration);

  // Deferred inserts of the threaded building pass, in the order the module makes them.
  // A recorded gatepin stands in the wires as a local reference until the commit.
  static constexpr uint64_t LOCALGATEPIN = uint64_t(1) << 63;
  enum DeferredKind { NEWPIN, FINDPIN, SUBMODULE, COMPONENT };
  // Names go into one buffer: a module records hundreds of thousands of them.
  struct DeferredInsert {
    DeferredKind kind;
    uint32_t namelength;
    uint64_t nameoffset;
    uint64_t bucket;  // the gatepin's bucket, hashed while parsing
    hashref type;
    uint64_t line;
  };
  std::vector<DeferredInsert> deferred_;
  std::string deferrednames_;
  void defer(DeferredKind kind, const std::string& name, hashref type) {
    const uint64_t bucket = kind == NEWPIN || kind == FINDPIN ? hashstring(name, gpbuckets_) : 0;
    deferred_.push_back({kind, uint32_t(name.size()), deferrednames_.size(), bucket, type, line_});
    deferrednames_.append(name);
  }
  std::string_view deferred_name(const DeferredInsert& d) const {
    return std::string_view(deferrednames_).substr(d.nameoffset, d.namelength);
  }
  uint64_t deferredpins_ = 0;
  bool committing_ = false;
  // Parts taken whose gatepins still wait to be filed on the wires, with the number of
  // the first recorded gatepin of each.
  std::vector<std::pair<std::unique_ptr<VerilogReader>, uint64_t>> absorbed_;
  // The instance names of the module's parts (building pass), split into shares by hash
  // value: each with the position where it first occurs (0 what this reader read first,
  // j + 1 part j). While the reader reads lines in turn, instancenames_ holds only what it
  // read itself, and a name is also named before when it first occurs before `turn_`.
  std::vector<std::unordered_map<std::string, uint32_t>> namesfirst_;
  uint32_t turn_ = 0;
  bool readinturn_ = false;
  bool is_instance(const DeferredInsert& d) const { return d.kind == SUBMODULE || d.kind == COMPONENT; }
  bool named_in_earlier_part(const std::string& name) const {
    if (namesfirst_.empty()) return false;
    const auto& share = namesfirst_[std::hash<std::string_view>()(name) % namesfirst_.size()];
    const auto it = share.find(name);
    return it != share.end() && it->second < turn_;
  }
  std::vector<char> preparebuffer_;
  std::string scratch_;

  // token position and comments
  int pos_ = 1;
  bool transition_ = false;
  bool incomment_ = false, blockopen_ = false;
  uint64_t lasttokenline_ = 0;

  // statement
  int state_ = EXPECT_MODULE;
  int openb_ = 0, closeb_ = 0;
  std::string brackets_;  // kinds of the open brackets, innermost last
  ListText conntext_;
  bool listopen_ = false, nameseen_ = false, dotted_ = false;
  int dottedlevel_ = 0;
  int declkind_ = 0, msb_ = 0, lsb_ = 0;
  bool bussed_ = false;
  int decltokens_ = 0;
  bool pendingcomma_ = false;       // pass 1: the next token on this line must begin with ','
  bool lineendsnocomma_ = false;    // pass 1: the line ended inside a declaration without ','
  bool lastnocomma_ = false;        // pass 1: the last declaration token was a range or a name without ','
  std::string assignto_, assignfrom_;

  // module
  std::string modulename_;
  hashref module_;
  uint64_t headerports_ = 0, instances_ = 0, connections_ = 0, wires_ = 0;
  std::vector<DottedPort> dottedports_;
  bool porttablebuilt_ = false;
  TextIndex instancenames_;  // the module's instance names, to find one named twice
  std::vector<hashref> submodules_;  // pass 3: the modules instantiated, in file order
  // Pass 4 reads a module that the design leaves out all the same, so that the file's errors
  // are found wherever they are: its inserts are recorded, as the threaded reader records
  // them for its turn, and dropped at its end.
  bool leftout_ = false;
  bool deferring() const { return opts_.commit || leftout_; }

  // instance
  std::string typename_, instname_;
  hashref type_;
  const libcell_record* cell_ = nullptr;  // the instance's library cell (none for a module)
  // The ports of each library cell as libcellport_find has given them to this pass: the
  // instances of a cell name its few ports again and again.
  struct CellPort {
    std::string name;
    long width;
    int high, low;
    int pin;  // its place in the cell's pins, when one of the first 256: -1 when none
  };
  int portpin_ = -1;  // the pin of the port find_port found last, as CellPort::pin
  std::unordered_map<const libcell_record*, std::vector<CellPort>> cellports_;
  // The library cells the instances of this pass have named, by name: a netlist names its
  // few dozen cell types again and again.
  // Keyed by views of celltypenames_, so that a type is found straight from the line's text.
  struct KnownCell {
    hashref type;
    const libcell_record* cell;
    std::vector<CellPort>* ports;  // in cellports_, whose entries stay where they are
    bool plainpins;
  };
  std::unordered_map<std::string_view, KnownCell> celltypes_;
  std::deque<std::string> celltypenames_;
  std::vector<CellPort>* portsofcell_ = nullptr;  // cell_'s
  // cell_'s pin names are each its own and hold no '/': a pin is linked by its place alone.
  bool plainpins_ = false;
  long cell_port(std::string_view port, int& high, int& low);
  bool typemodule_ = false;
  int style_ = -1;
  bool concat_ = false;
  uint64_t positional_ = 0;
  PortTarget concattarget_;
  PortTarget positionaltarget_;  // the port of a positional connection
  int concatbit_ = 0, concatstep_ = 1, concatbits_ = 0;
  std::string_view port_, conn_;  // views into the connection text of the instance
  std::string gpname_, wirebuf_, plain_, portbuf_;  // reused for every pin: no allocation per connection
  std::string compkey_;    // building pass: "module/instance", the component's name
  std::string pinprefix_;  // building pass: "module/instance/", the instance's gatepin names up to the pin
  std::vector<std::string> pinnames_;     // pass 3: the named pins of the instance, the first pinsnamed_
  size_t pinsnamed_ = 0;
  std::vector<const std::string*> sortedpins_;

  // file totals
  uint64_t filemoduleinstances_ = 0;  // pass 3: the instances of modules, which are no gates
  uint64_t moduleline_ = 0;  // the line of the module being read's `module` keyword
  uint64_t modulesseen_ = 0, fileinstances_ = 0, filegatepins_ = 0, maxwires_ = 0, specialnets_ = 0;
  uint64_t surepins_ = 0;  // pass 3: see verilog_pass_counts
  uint64_t progresslines_ = 0, progresstotal_ = 0;
  int progress_ = 0;

 public:
  // The building pass of the single-threaded reader links each cell instance's pins to their
  // gatepins as it makes them, while both records are in cache: the cross references then
  // need no look-up of every "component/pin" name. Whatever the links could not stand for
  // exactly (an instance name holding '/', a pin name met twice) leaves all of it to them.
  void link_pins(bool on) { linkpins_ = on; }

 private:
  bool linkpins_ = false;
  bool pinslinked_ = true;
  hashref linkcomponent_;  // the cell instance whose pins are being linked
};

}  // namespace

int VerilogText::load(const std::string& path) {
  release();
  const int fd = open_regular_file(path);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    print_error("ERROR: Unable to open VERILOG file %s.\n", path.c_str());
    return -1;
  }
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (m != MAP_FAILED) {
      map_ = m;
      size_ = size_t(st.st_size);
    }
  }
  if (!map_) {
    char buf[1 << 16];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) copy_.append(buf, size_t(n));
  }
  ::close(fd);
  loaded_ = true;
  return 0;
}

void VerilogText::release() {
  if (map_) munmap(map_, size_);
  map_ = nullptr;
  size_ = 0;
  std::string().swap(copy_);
  std::vector<bool>().swap(preparedlines);
  std::deque<verilog_statement_record>().swap(statements);
  std::deque<verilog_connection_record>().swap(connections);
  std::deque<verilog_declaration_run>().swap(declarations);
  std::vector<verilog_instance_run>().swap(instanceruns);
  wiretableskept = false;
  loaded_ = false;
}

std::string_view prepare_verilog_line(std::string_view raw, std::vector<char>& buffer, std::string& scratch) {
  // The comment and endmodule rewrites come first and are rare: a line without '/' needs none.
  if (std::memchr(raw.data(), '/', raw.size())) {
    static const char* const rules[][2] = {{"//*", "// "}, {"*//", " //"}, {"endmodule/", "endmodule /"}};
    std::string work;
    scratch.assign(raw.data(), raw.size());
    for (const auto& r : rules)
      if (scratch.find(r[0]) != std::string::npos) replace_substring(scratch, r[0], r[1], 0, work);
    raw = scratch;
  }
  // The other rewrites in one sweep, with the effect of applying them one after the other:
  // a tab is a blank; the one blank right before a '[' goes; a declaration keyword that
  // begins the line or follows a blank is parted from its '['; ( ) { } ; = get a blank on
  // either side; and ",." becomes ", .".
  enum : uint8_t { PLAIN = 0, BLANK, APART, COMMA, BRACKET };
  static const auto classes = [] {
    std::array<uint8_t, 256> t{};
    t[uint8_t(' ')] = t[uint8_t('\t')] = BLANK;
    for (unsigned char c : {'(', ')', '{', '}', ';', '='}) t[c] = APART;
    t[uint8_t(',')] = COMMA;
    t[uint8_t('[')] = BRACKET;
    return t;
  }();
  const size_t n = raw.size();
  const char* s = raw.data();
  if (buffer.size() < 3 * n) buffer.resize(3 * n);  // every character at most tripled
  char* o = buffer.data();
  auto blank = [&](size_t i) { return s[i] == ' ' || s[i] == '\t'; };
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '\\') {
      // An escaped name runs to the next blank whatever it holds: copied as it stands.
      for (; i < n && !blank(i); ++i) *o++ = s[i];
      // A select after it ("\n [2],") loses its blank as any '[' does and joins the name's
      // token; a blank after its ']' ends that token, which would else take in what follows
      // (a ',' read as a character of the name).
      size_t close = i + 2;
      if (i + 1 < n && s[i + 1] == '[')
        while (close < n && (std::isdigit(static_cast<unsigned char>(s[close])) || s[close] == ':' || s[close] == '-'))
          ++close;
      if (close < n && close > i + 2 && s[i + 1] == '[' && s[close] == ']') {
        for (size_t k = i + 1; k <= close; ++k) *o++ = s[k];
        *o++ = ' ';
        i = close;
        continue;
      }
      --i;
      continue;
    }
    switch (classes[uint8_t(c)]) {
      case PLAIN: *o++ = c; break;
      case BLANK:
        if (i + 1 < n && s[i + 1] == '[') break;
        *o++ = ' ';
        break;
      case APART:
        o[0] = ' ';
        o[1] = c;
        o[2] = ' ';
        o += 3;
        break;
      case COMMA:
        *o++ = ',';
        if (i + 1 < n && s[i + 1] == '.') *o++ = ' ';
        break;
      case BRACKET: {
        size_t k = i;  // the keyword ends at k (the blank before '[' is gone)
        if (k > 0 && blank(k - 1)) --k;
        for (std::string_view kw : {"input", "output", "inout", "wire"}) {
          if (k < kw.size() || raw.compare(k - kw.size(), kw.size(), kw) != 0) continue;
          const size_t b = k - kw.size();
          if (b == 0 || blank(b - 1)) *o++ = ' ';
          break;
        }
        *o++ = '[';
        break;
      }
    }
  }
  return std::string_view(buffer.data(), size_t(o - buffer.data()));
}

namespace {

std::string_view VerilogReader::prepare_line(std::string_view raw) {
  bool needed;
  if (preparedlines_ && pass_ > 1 && line_ <= preparedlines_->size()) {
    needed = (*preparedlines_)[size_t(line_ - 1)];
  } else {
    needed = line_needs_preparing(raw);
    if (preparedlines_ && pass_ == 1 && line_ == preparedlines_->size() + 1) preparedlines_->push_back(needed);
  }
  lineprepared_ = needed;
  if (needed) recording_ = runcandidate_ = false;
  return needed ? prepare_verilog_line(raw, preparebuffer_, scratch_) : raw;
}

bool VerilogReader::line_needs_preparing(std::string_view raw) const {
  // The tokeniser parts ( ) { } ; = from their neighbours itself and takes a tab for a
  // blank, so a line needs preparing only for a comment marker, a blank or a declaration
  // keyword before '[', or ",.".
  // Each of the three characters is looked for on its own with the C library's search: a
  // scan of every line character by character cost more than the tokeniser's own.
  const char* const s = raw.data();
  const size_t n = raw.size();
  auto next = [&](char c, size_t from) {
    const void* at = from < n ? std::memchr(s + from, c, n - from) : nullptr;
    return at ? size_t(static_cast<const char*>(at) - s) : n;
  };
  bool needed = next('/', 0) < n;
  for (size_t i = next(',', 0); !needed && i < n; i = next(',', i + 1)) needed = i + 1 < n && s[i + 1] == '.';
  for (size_t i = next('[', 1); !needed && i < n; i = next('[', i + 1)) {
    needed = s[i - 1] == ' ' || s[i - 1] == '\t';
    for (std::string_view kw : {"input", "output", "inout", "wire"})
      needed = needed || (i >= kw.size() && raw.compare(i - kw.size(), kw.size(), kw) == 0);
  }
  return needed;
}

int VerilogReader::process_line(std::string_view text) {
  static const auto classes = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : {' ', '\t', '\n', '\r', '\x07'}) t[c] = CHAR_DELIMITER;
    t[','] = CHAR_COMMA;
    t['/'] = t['*'] = CHAR_COMMENT;
    for (unsigned char c : {'(', ')', '{', '}'}) t[c] = CHAR_BRACKET | CHAR_APART;
    t[';'] = CHAR_SEMICOLON | CHAR_APART;
    t['='] = CHAR_APART;
    return t;
  }();
  // The same classes as the connection list sees them, where the comma is no delimiter.
  enum : uint8_t { LIST_PLAIN = 0, LIST_DELIMITER, LIST_BRACKET, LIST_APART, LIST_STOP };
  static const auto listclasses = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned c = 0; c < 256; ++c) {
      const uint8_t k = classes[c];
      if (k & CHAR_DELIMITER) t[c] = LIST_DELIMITER;
      else if (k & (CHAR_SEMICOLON | CHAR_COMMENT) || c == '\\') t[c] = LIST_STOP;
      else if (k & CHAR_BRACKET) t[c] = LIST_BRACKET;
      else if (k & CHAR_APART) t[c] = LIST_APART;
    }
    return t;
  }();
  const char* line = text.data();
  const size_t n = text.size();
  size_t i = 0;
  bool first = true;
  pos_ = 1;
  tokensonline_ = 0;
  linestartedincomment_ = incomment_ && blockopen_;
  // False once the line has shown a character that may open or close a comment or begin
  // an escaped name: the tokens then take the rest of it.
  bool plainline = true;
  // A line's indent, four blanks at a time: netlists written one connection a line are
  // mostly indent.
  for (uint32_t four; i + 4 <= n && (std::memcpy(&four, line + i, 4), four == 0x20202020u);) i += 4;
  for (;;) {
    const uint8_t delimiters = comma_is_delimiter() ? CHAR_DELIMITER | CHAR_COMMA : CHAR_DELIMITER;
    while (i < n && (classes[uint8_t(line[i])] & delimiters)) ++i;
    if (i >= n) break;
    if (plainline && state_ == INSTANCE && listopen_ && !incomment_) {
      // Inside a connection list every token before the ';' is only collected (its
      // brackets counted), so the text is taken here as the tokens would give it: its
      // characters without the delimiters. A character of a comment or an escaped name
      // hands the token it is in, and the rest of the line, back to the tokens.
      // The characters are written straight after the text (room for the whole rest of the
      // line); the declaration pass writes them too, and keeps none.
      const bool collect = pass_ != 2;  // the declaration pass passes over the lists
      char* const base = conntext_.room(n - i) - conntext_.size();
      char* out = base + conntext_.size();
      char* tokenout = out;
      size_t k = i, tokenbegin = i;
      if (!collect) {
        // Passing over, only the first character that ends the plain text matters: on a
        // long line the C library's search finds each of the four faster than a walk.
        if (n - i < 64) {
          while (k < n && listclasses[uint8_t(line[k])] != LIST_STOP) ++k;
        } else {
          k = n;
          for (char stop : {';', '/', '*', '\\'}) {
            const void* at = std::memchr(line + i, stop, k - i);
            if (at) k = size_t(static_cast<const char*>(at) - line);
          }
        }
        for (tokenbegin = k; tokenbegin > i && listclasses[uint8_t(line[tokenbegin - 1])] == LIST_PLAIN;) --tokenbegin;
      }
      for (; collect && k < n; ++k) {
        const char c = line[k];
        const uint8_t cls = listclasses[uint8_t(c)];
        if (cls == LIST_PLAIN) {
          *out++ = c;
          continue;
        }
        if (cls == LIST_STOP) break;
        if (cls != LIST_DELIMITER) {
          *out++ = c;
          if (collect && cls == LIST_BRACKET && bracket(c) != 0) return -1;
        }
        tokenbegin = k + 1;
        tokenout = out;
      }
      if (k < n && line[k] != ';') {
        // The token the character is in is the tokens' again.
        plainline = false;
        k = tokenbegin;
        out = tokenout;
      }
      if (collect) conntext_.resize(size_t(out - base));
      // The tokens' effect on the token count (whether a statement begins its line) and on
      // the position (read again only after the ';').
      if (k > i) {
        ++tokensonline_;
        pos_ = first ? 1 : pos_ + 1;
        first = false;
      }
      i = k;
      if (i >= n) break;
    }
    size_t j = i + 1;
    uint8_t seen = classes[uint8_t(line[i])];
    if (escaped_token(std::string_view(line + i, n - i))) {
      // An escaped name ends only at a blank, and no character of it separates anything;
      // inside a comment it may still close the comment.
      for (uint8_t k; j < n && !((k = classes[uint8_t(line[j])]) & CHAR_DELIMITER); ++j) seen |= k;
      seen &= CHAR_COMMENT;
    } else if (!(seen & CHAR_APART))
      for (uint8_t k; j < n && !((k = classes[uint8_t(line[j])]) & (delimiters | CHAR_APART)); ++j) seen |= k;
    tokenclasses_ = seen;
    if (token(std::string_view(line + i, j - i), first) != 0) return -1;
    first = false;
    i = j;
  }
  // Pass 1: a declaration line that ends with a range or a name without a comma.
  if (pass_ == 1 && state_ == DECLARATION) {
    pendingcomma_ = false;
    lineendsnocomma_ = lastnocomma_;
    lastnocomma_ = false;
  }
  return 0;
}

int VerilogReader::token(std::string_view tok, bool firstofline) {
  // Comments.
  if (lasttokenline_ != 0 && line_ > lasttokenline_ && incomment_) {
    incomment_ = blockopen_;
    if (!incomment_) pos_ = 0;
  }
  lasttokenline_ = line_;
  if (tokenclasses_ & CHAR_COMMENT || incomment_) recording_ = runcandidate_ = false;
  // Only a token with a '/' or a '*' can open or close a comment; an escaped name outside
  // a comment is a name whatever it holds.
  if ((tokenclasses_ & CHAR_COMMENT) && (incomment_ || !escaped_token(tok))) {
    if (!incomment_) {
      // A comment glued to the end of a name (`a// note`): the name, then the comment.
      const size_t c = tok.find('/', 1);
      if (c != std::string_view::npos && c + 1 < tok.size() && (tok[c + 1] == '/' || tok[c + 1] == '*')) {
        if (token(tok.substr(0, c), firstofline) != 0) return -1;
        return token(tok.substr(c), false);
      }
    }
    if (tok.substr(0, 2) == "//" || (tok.size() >= 2 && tok.substr(tok.size() - 2) == "//")) {
      if (!incomment_) incomment_ = true;
      ++pos_;
      return 0;
    }
    if (tok.substr(0, 2) == "/*") {
      if (incomment_) return fail("Error Parsing Comment - Expected */.");
      const size_t close = tok.find("*/", 2);
      if (close == std::string_view::npos) {
        incomment_ = blockopen_ = true;
        ++pos_;
        return 0;
      }
      if (close + 2 != tok.size()) return fail("Extra Characters after Closing Comment */.");
      pos_ = 1;
      return 0;
    }
    const size_t close = tok.find("*/");
    if (close != std::string_view::npos) {
      if (close + 2 != tok.size()) return fail("Extra Characters after Closing Comment */.");
      if (!incomment_) return fail("Error Parsing Comment - Expected /*.");
      incomment_ = blockopen_ = false;
      pos_ = 1;
      return 0;
    }
  }
  if (incomment_) {
    ++pos_;
    return 0;
  }

  // Pass 1 declaration separators.
  if (pass_ == 1 && state_ == DECLARATION) {
    const bool continues = tok.front() == ',' || tok == ";";
    if (lineendsnocomma_ && firstofline && !continues)
      return fail("Error Parsing Port Statement, missing semicolon (P16).");
    if (pendingcomma_ && !continues) return fail("Error Parsing Port Statement, missing comma separator (P17).");
    lineendsnocomma_ = pendingcomma_ = false;
  }

  transition_ = false;
  ++tokensonline_;
  int rc = 0;
  switch (state_) {
    case EXPECT_MODULE: rc = expect_module(tok); break;
    case MODULE_HEADER: rc = module_header(tok); break;
    case MODULE_ITEM: rc = module_item(tok); break;
    case DECLARATION: rc = declaration(tok); break;
    case INSTANCE: rc = instance(tok); break;
    case ASSIGN: rc = assign(tok); break;
  }
  if (rc != 0) return -1;
  if (transition_)
    pos_ = 1;
  else if ((tok.back() == ';' && !escaped_token(tok)) || firstofline)
    pos_ = 1;
  else
    ++pos_;
  return 0;
}

int VerilogReader::count_bracket(std::string_view tok) {
  for (char c : tok)
    if (bracket(c) != 0) return -1;
  return 0;
}

int VerilogReader::expect_module(std::string_view tok) {
  if (tok != "module") return fail("Expecting Verilog Module Definition.");
  if (opts_.spans) {
    // The threaded passes start a module at the beginning of its line.
    if (tokensonline_ != 1 || linestartedincomment_)
      return fail("Module Declarations must begin a Line for Multi-Threaded Reading.");
    span_ = verilog_module_span{};
    span_.offset = int64_t(linestart_);
    span_.startline = int64_t(line_) - 1;
    span_.lines = 1;
    laststatement_ = {span_.offset, span_.startline};
    spandeclares_ = false;
  }
  moduleline_ = line_;
  ++modulesseen_;
  orderedmoduleports.clear();
  headerports_ = instances_ = connections_ = wires_ = 0;
  dottedports_.clear();
  porttablebuilt_ = false;
  instancenames_.clear();
  submodules_.clear();
  modulename_.clear();
  module_ = hashref{};
  reset_statement();
  state_ = MODULE_HEADER;
  transition_ = true;
  return 0;
}

int VerilogReader::module_header(std::string_view tok) {
  if (pos_ == 1 && !nameseen_) {
    nameseen_ = true;
    return module_name(tok);
  }
  if (!listopen_) {
    if (tok == ";") return header_end();
    if (tok != "(") return fail("Expected ( character!");
    listopen_ = true;
    ++openb_;
    brackets_.push_back('(');
    return 0;
  }
  if (tok == ";") {
    if (openb_ != closeb_) return fail("Brackets Mismatch in Instance Ports (P10a).");
    return header_end();
  }
  if (tok == "(" || tok == "{" || tok == ")" || tok == "}") {
    if (count_bracket(tok) != 0) return -1;
    if (dotted_ && tok == ")" && openb_ - closeb_ == dottedlevel_) {
      dotted_ = false;
      return dotted_port_closed();
    }
    return 0;
  }
  if (tok.front() == '.') {
    dotted_ = true;
    dottedlevel_ = openb_ - closeb_;
    dottedports_.push_back({sv(tok.substr(1)), {}});
    ++headerports_;
    if (pass_ == 2) orderedmoduleports.push_back(sv(tok.substr(1)));
    return 0;
  }
  if (dotted_) {
    dottedports_.back().inner.push_back(sv(tok));
    return 0;
  }
  if (pass_ == 1) {
    if (tok.front() != '\\' && (holds(tok) & (HOLDS_PAREN | HOLDS_BRACE | HOLDS_DOT))) return fail("Parse Error. Invalid Characters in Module Port.");
    if (tok == "input" || tok == "output" || tok == "wire") return fail("Expected: end of module ports ;");
  }
  ++headerports_;
  if (pass_ == 2) orderedmoduleports.push_back(sv(tok));
  return 0;
}

int VerilogReader::module_name(std::string_view name) {
  modulename_.assign(name);
  if (pass_ == 1) return 0;
  const bool found = design[step_].modules.find(modulename_, module_);
  leftout_ = pass_ == 4 && found && moduleparsedata.left_out(module_);
  // Passes 3 and 4 both visit the module: it is announced by the pass that builds it, beside its totals.
  if (pass_ == 4 && !leftout_) print_success("Module %s Declared.\n", modulename_.c_str());
  if (!found) {
    printf("Module %s NOT Found!", modulename_.c_str());
    return fail("ERROR: Inconsistency Detected.");
  }
  // The declared wires and the two constants every module has.
  const uint64_t n = moduleparsedata.get(module_) + 2;
  if (opts_.commit) {
    // The counting pass knows how many gatepins and instances the module records.
    const ModuleRec& mod = design[step_].modules[module_];
    deferred_.reserve(size_t(mod.owngatepins + mod.owncomponents));
    deferrednames_.reserve(size_t(mod.owngatepins) * (modulename_.size() + 16));
  }
  if (pass_ == 4) instancenames_.reserve(size_t(design[step_].modules[module_].owncomponents));
  if (pass_ == 3 && statements_) {
    moduleundeclared_ = false;
    modulefirststatement_ = statements_->size();
    tablesfit_ = modbuckets_ == 1 && modulesseen_ == 1;
  }
  clear_modulewireassigns();
  tablestaken_ = pass_ == 4 && text_ && text_->wiretableskept;
  if (tablestaken_) {
    text_->wiretableskept = false;
    return 0;
  }
  init_wiredescriptors(n);
  init_wires(n);
  return 0;
}

int VerilogReader::dotted_port_closed() {
  tablesfit_ = false;
  if (pass_ == 1) {
    wires_ += dottedports_.back().inner.size() + 1;
    return 0;
  }
  DottedPort& d = dottedports_.back();
  // Brackets and braces inside the port are no names.
  std::vector<std::string> inner;
  for (auto& n : d.inner)
    if (n != "{" && n != "}" && n != "(" && n != ")") inner.push_back(n);
  d.inner.swap(inner);
  const int m = int(d.inner.size());
  store_wire(d.outer, m > 1, m > 1 ? m - 1 : 0, 0, 1, 1);
  for (const auto& n : d.inner) {
    store_wire(n, 0, 0, 0, 2);
    hashref w;
    if (pass_ == 2 && check_wire_exists(n, w) == 0) modulewirehash()[w].dottedportindex = int64_t(orderedmoduleports.size()) - 1;
  }
  if (pass_ == 4) {
    for (int k = 0; k < m; ++k) {
      if (insert_assign(d.outer + "|" + std::to_string(m - 1 - k), d.inner[size_t(k)], line_) != 0)
        return fail("Error in Dotted Port Implicit Assignment.");
    }
  }
  return 0;
}

int VerilogReader::header_end() {
  if (pass_ == 3) {
    store_wire("1'b1", 0, 0, 0, 0);
    store_wire("1'b0", 0, 0, 0, 0);
  } else if (pass_ == 4) {
    for (const char* c : {"1'b1", "1'b0"}) {
      const hashref g = new_gatepin(join_name(modulename_, c), false);
      if (!tablestaken_) store_wire(c, 0, 0, 0, 0);
      insert_gatepin_to_wire(step_, c, g, 0);
    }
  }
  reset_statement();
  state_ = MODULE_ITEM;
  transition_ = true;
  return 0;
}

void VerilogReader::note_statement(bool declaration) {
  if (declaration) {
    span_.cuts.clear();  // the cuts follow the last declaration
    spandeclares_ = true;
  }
  if (tokensonline_ != 1 || linestartedincomment_) return;
  laststatement_ = {int64_t(linestart_), int64_t(line_) - 1};
  if (declaration) return;
  if (span_.cuts.empty() || verilog_cut_stretch(laststatement_.offset) != verilog_cut_stretch(span_.cuts.back().offset))
    span_.cuts.push_back(laststatement_);
}

int VerilogReader::module_item(std::string_view tok) {
  reset_statement();
  int kind = 0;
  if (tok == "input") kind = 1;
  else if (tok == "output") kind = 2;
  else if (tok == "inout") kind = 4;
  else if (tok == "wire") kind = 3;
  if (opts_.spans) note_statement(kind != 0);
  // A part holds instances only, a part of the declarations declarations only: anything
  // else is read in turn by the module's reader.
  if (part_ && (declpart_ ? kind == 0 : kind || tok == "endmodule" || tok == "assign")) return -1;
  if (kind) {
    if (statements_ && pass_ == 3) {
      recording_ = tokensonline_ == 1 && !linestartedincomment_ && !lineprepared_ && line_ <= UINT32_MAX &&
                   data_.size() <= UINT32_MAX;
      for (const char* c = data_.data() + linestart_; recording_ && c < tok.data(); ++c)
        recording_ = *c == ' ' || *c == '\t';
      declwires_ = wires_;
      declconnections_ = connections_;
      declline_ = line_;
    }
    declkind_ = kind;
    msb_ = lsb_ = 0;
    bussed_ = false;
    decltokens_ = 0;
    pendingcomma_ = lineendsnocomma_ = lastnocomma_ = false;
    state_ = DECLARATION;
    transition_ = true;
    if (pass_ == 2 && !porttablebuilt_) return first_declaration();
    return 0;
  }
  if (tok == "endmodule") {
    state_ = EXPECT_MODULE;
    transition_ = true;
    return module_end();
  }
  if (tok == "assign") {
    assignto_.clear();
    assignfrom_.clear();
    state_ = ASSIGN;
    transition_ = true;
    return 0;
  }
  if (tok == ";") return fail("Unexpected Semicolon in Module Statement.");
  state_ = INSTANCE;
  transition_ = true;
  if (instanceruns_ && pass_ == 1) {
    runcandidate_ = tokensonline_ == 1 && !linestartedincomment_ && !lineprepared_;
    for (const char* c = data_.data() + linestart_; runcandidate_ && c < tok.data(); ++c)
      runcandidate_ = *c == ' ' || *c == '\t';
    candidatebegin_ = linestart_;
    candidateline_ = line_ - 1;
  }
  if (statements_ && pass_ == 3) {
    // A statement that begins its line, on a line read as it stands, may be recorded.
    recording_ = tokensonline_ == 1 && !linestartedincomment_ && !lineprepared_ && tok.size() <= UINT16_MAX &&
                 data_.size() <= UINT32_MAX;
    // Blanks alone before it: no comment either.
    for (const char* c = data_.data() + linestart_; recording_ && c < tok.data(); ++c)
      recording_ = *c == ' ' || *c == '\t';
    if (recording_) {
      pending_ = verilog_statement_record{};
      pending_.type = uint32_t(tok.data() - data_.data());
      pending_.typelength = uint16_t(tok.size());
      pending_.line = uint32_t(line_);
      recording_ = line_ <= UINT32_MAX;
      recordedlist_ = !moduleundeclared_;
      pendingconnections_.clear();
    }
  }
  style_ = -1;
  concat_ = false;
  positional_ = 0;
  instname_.clear();
  linkcomponent_ = hashref{};
  return instance_type(tok);
}

int VerilogReader::first_declaration() {
  porttablebuilt_ = true;
  init_orderedmoduleportshash(orderedmoduleports.size());
  // A header naming a port twice, or a full bucket, leaves the port table incomplete.
  if (store_orderedmoduleports() != 0) return fail("Module Port Table could not be built.");
  for (const auto& d : dottedports_) {
    size_t m = 0;
    for (const auto& n : d.inner)
      if (n != "{" && n != "}" && n != "(" && n != ")") ++m;
    if (m == 0) continue;
    int position = 0;
    insert_module_moduleport(d.outer, module_, m > 1, m > 1 ? int(m) - 1 : 0, 0, 0, position, step_);
    store_orderedmoduleporthash_moduleportindex(d.outer, uint64_t(position));
  }
  dottedports_.clear();
  return 0;
}

int VerilogReader::declaration(std::string_view tok) {
  if (tok == ";") {
    state_ = MODULE_ITEM;
    transition_ = true;
    if (recording_) record_declaration_end(tok);
    return 0;
  }
  // `input wire a;`: the net type of a port, no name.
  if (decltokens_ == 0 && declkind_ != 3 && tok == "wire") return 0;
  ++decltokens_;
  if (decltokens_ == 1) {
    int a = 0, b = 0;
    if (bus_parse(tok, a, b) == 1) {
      if (width_of(a, b) > MAXBUSBITS) return fail("Bus Range Exceeds 1048576 Bits.");
      msb_ = a;
      lsb_ = b;
      bussed_ = a != b;
      lastnocomma_ = true;  // a range that ends its line needs the names on the next
      return 0;
    }
  }
  const bool escaped = tok.front() == '\\';
  if (pass_ == 1) {
    lastnocomma_ = escaped || tok.back() != ',';
    // From the second name on, a name needs a comma after it on its own line.
    pendingcomma_ = decltokens_ >= 2 && lastnocomma_;
  }
  if (escaped) return declare_name(tok);  // its commas and semicolons are its own
  // Names, with the separators of pass 1 (commas stay in its tokens) cut away.
  size_t i = 0;
  while (i < tok.size()) {
    size_t j = tok.find(',', i);
    if (j == std::string_view::npos) j = tok.size();
    std::string_view name = tok.substr(i, j - i);
    if (!name.empty() && name.back() == ';') name.remove_suffix(1);
    if (!name.empty() && declare_name(name) != 0) return -1;
    i = j + 1;
  }
  return 0;
}

int VerilogReader::declare_name(std::string_view name) {
  const uint64_t width = uint64_t(width_of(msb_, lsb_));
  const bool port = declkind_ != 3;
  wires_ += width + (name.front() == '\\' ? 1 : 0);
  if (pass_ == 1) return 0;
  if (pass_ == 2) {
    if (!port) return 0;
    const std::string n(name);
    hashref w;
    if (check_wire_exists(n, w) != 0) {
      // A direction for a name of the header, once.
      hashref entry;
      if (!orderedmoduleportshash.find(n, entry)) {
        print_error("ERROR: Unable to find Module Port %s!\n", n.c_str());
        return fail("Port is not in the Module Port List (P3 portstatement).");
      }
      if (orderedmoduleportshash[entry].moduleportindex != ~uint64_t(0)) {
        print_error("ERROR: I/O Port Wire %s already exists.\n", n.c_str());
        return fail("Port Declared Multiple Times (P3 portstatement).");
      }
      int position = 0;
      insert_module_moduleport(n, module_, bussed_, msb_, lsb_, declkind_, position, step_);
      store_orderedmoduleporthash_moduleportindex(n, uint64_t(position));
      return 0;
    }
    const WireRec& wr = modulewirehash()[w];
    if (wr.io != 2) {
      print_error("ERROR: Port %s is predefined as a Wire!\n", n.c_str());
      return fail("Wire Redeclaration as an Input, Output or Inout Port is not allowed (P3 portstatement).");
    }
    if (wr.dottedportindex < 0 || size_t(wr.dottedportindex) >= orderedmoduleports.size()) {
      print_error("ERROR: Cannot determine Direction for Dotted Port %s!\n", n.c_str());
      return fail("Unknown Direction for Dotted Port (P3 portstatement).");
    }
    const std::string& outer = orderedmoduleports[size_t(wr.dottedportindex)];
    const int dir = declkind_ == 1 ? PORT_INPUT : declkind_ == 2 ? PORT_OUTPUT : PORT_INOUT;
    if (moduleport_replace_porttype(module_, step_, outer, dir) == 0) {
      print_error("ERROR: Cannot Update Direction for Dotted Port %s (%s)!\n", outer.c_str(), n.c_str());
      return fail("Direction Error for Dotted Port (P3 portstatement).");
    }
    return 0;
  }
  if (port) connections_ += width;
  if (declpart_) {
    kept_.push_back({keptnames_.size(), uint32_t(name.size()), bussed_ ? 1 : 0, msb_, lsb_, port ? 1 : 0, line_});
    keptnames_.append(name);
    return 0;
  }
  if (tablestaken_) return 0;
  const int stored = store_wire(name, bussed_, msb_, lsb_, port ? 1 : 0);
  if (stored < 0) return fail("Invalid Redeclaration of a Wire or Port.");
  // A redeclaration's warning is the building pass's to give again.
  if (stored != 0) tablesfit_ = false;
  return 0;
}

int VerilogReader::module_end() {
  if (pass_ == 1) {
    if (opts_.spans && span_.offset < 0) {
      // The module began before this piece: the caller joins what the piece read of it.
      verilog_body_seams& seams = *opts_.seams;
      span_.wires = wires_;
      span_.tail = laststatement_;
      seams.head = std::move(span_);
      seams.headdeclares = spandeclares_;
      seams.headended = true;
      span_ = verilog_module_span{};
      return 0;
    }
    maxwires_ = std::max(maxwires_, wires_);
    if (opts_.spans) {
      // Pieces of a file are checked side by side: the caller lists the modules.
      span_.name = modulename_;
      span_.wires = wires_;
      span_.tail = laststatement_;
      finish_module_span(span_);
      opts_.spans->push_back(std::move(span_));
      return 0;
    }
    verilogmodulelist.push_back(modulename_);
    verilogmodulewireslist.push_back(wires_);
    verilogmodulelineslist.push_back(moduleline_);
    return 0;
  }
  if (pass_ == 2) {
    ModuleRec& mod = design[step_].modules[module_];
    if (!orderedmoduleports.empty()) {
      if (!porttablebuilt_ && first_declaration() != 0) return -1;
      std::vector<char> carried(orderedmoduleports.size(), 0);
      for (const auto& e : mod.ports)
        if (e.order >= 0 && size_t(e.order) < carried.size()) carried[size_t(e.order)] = 1;
      for (size_t i = 0; i < carried.size(); ++i) {
        if (!carried[i]) {
          if (opts_.threaded) {
            print_error("ERROR: Port %s is not declared as input, output or inout!\n", orderedmoduleports[i].c_str());
            return fail("Not all Module Port directions are declared (P27).");
          }
          print_error("ERROR: Module %s, Port %s is not declared as input, output or inout!\n", modulename_.c_str(),
                      orderedmoduleports[i].c_str());
          return fail("Not all Module Port directions are declared (P37).");
        }
      }
      mod.porttable = std::make_unique<PortTable>(std::move(orderedmoduleportshash));
      orderedmoduleportshash.clear();
    }
    maxwires_ = std::max(maxwires_, moduleparsedata.get(module_));
    recycle_processVERILOG_variables();
    return 0;
  }
  if (leftout_) return drop_left_out_module();
  ModuleRec& mod = design[step_].modules[module_];
  if (pass_ == 3) {
    mod.owncomponents = mod.totalcomponents = instances_;
    mod.owngatepins = mod.totalgatepins = connections_ + 2;
    filemoduleinstances_ += submodules_.size();
    moduleparsedata.set_submodules(module_, std::move(submodules_));
    submodules_.clear();
  } else if (!opts_.threaded) {
    print_success("- %lu Module Ports, %lu Instantiations, %lu Connections.\n", (unsigned long)headerports_,
                  (unsigned long)instances_, (unsigned long)connections_);
  }
  fileinstances_ += instances_;
  filegatepins_ += connections_ + 2;
  if (pass_ == 3) specialnets_ += get_specialnetsnum_from_wires(step_, modulename_);
  if (pass_ == 4 && !opts_.commit) {
    // The module's instance names and the cells' ports are done with: their memory goes
    // before the nets are built, the largest need of the load.
    instancenames_ = TextIndex();
    decltype(cellports_)().swap(cellports_);
    portsofcell_ = nullptr;
    celltypes_.clear();  // it points into cellports_
    celltypenames_.clear();
  }
  if (pass_ == 4 && (opts_.commit ? commit_module() : build_module_nets()) != 0) return -1;
  if (pass_ == 3 && tablesfit_) {
    text_->wiretableskept = true;
    recycle_module_lists();
    return 0;
  }
  recycle_processVERILOG_variables();
  return 0;
}

// A module left out of the design, read through: its assigns are checked as a built module's
// are, and what it recorded goes.
int VerilogReader::drop_left_out_module() {
  check_assigns();
  std::vector<DeferredInsert>().swap(deferred_);
  std::string().swap(deferrednames_);
  deferredpins_ = 0;
  leftout_ = false;
  recycle_processVERILOG_variables();
  return 0;
}

// The module's wires become connections and special nets.
int VerilogReader::build_module_nets() {
  specialnets_ += get_specialnetsnum_from_wires(step_, modulename_);
  check_assigns();
  process_assigns(step_, modulename_);
  // The descriptors are done with; their memory serves the connection lists built next.
  clear_wiredescriptors();
  if (process_wires(step_, modulename_, opts_.commit ? opts_.committhreads : 1) != 0)
    return fail("Error Processing Module Wires.");
  return 0;
}

hashref VerilogReader::new_gatepin(const std::string& name, bool findfirst) {
  if (deferring()) {
    defer(findfirst ? FINDPIN : NEWPIN, name, hashref{});
    return hashref{LOCALGATEPIN | deferredpins_++, 0};
  }
  hashref g;
  if (findfirst)
    get_gatepin(step_, name, g, 1);
  else
    insert_gatepin(step_, name, g, 0);
  return g;
}

int VerilogReader::file_instance(bool submodule, const std::string& name, hashref type) {
  if (deferring() && !committing_) {
    defer(submodule ? SUBMODULE : COMPONENT, name, type);
    return 0;
  }
  if (submodule) {
    ModuleRec& sub = design[step_].modules[type];
    if (!sub.instancename.empty() || insert_submodule_to_module(step_, modulename_, type) != 0)
      return fail("Module Instantiated Multiple Times.");
    sub.instancename = name;
    return 0;
  }
  hashref c;
  compkey_.assign(modulename_).append("/").append(name);
  if (insert_component(step_, compkey_, type, c) != 0) return fail("Instance Name Declared Multiple Times.");
  // As insert_component_to_module files it, with the module at hand.
  design[step_].modules[module_].components.push_back(c);
  if (globalcrossreferencing == 1) design[step_].components[c].module = module_;
  if (linkpins_) begin_pin_links(c, name);
  return 0;
}

// The component's module, which file_instance has set, is the one the cross references
// would find from its name when the instance part holds no '/'.
void VerilogReader::begin_pin_links(hashref component, const std::string& name) {
  if (name.find('/') != std::string::npos) {
    pinslinked_ = false;
    return;
  }
  linkcomponent_ = component;
}

// The gatepin of `pin` is "component/pin": it is the gatepin of the library pin of that
// name. (The component's pin entries are filled from the gatepins once the building pass
// has freed its tables: see fill_component_pins_from_gatepins.)
void VerilogReader::link_pin(const std::string& pin, hashref gatepin) {
  auto& gatepins = design[step_].gatepins;
  if (!cell_ || !gatepins.valid(gatepin)) {
    pinslinked_ = false;
    return;
  }
  int found = -1;
  for (size_t j = 0; j < cell_->pins.size(); ++j) {
    if (cell_->pins[j].name != pin) continue;
    if (found >= 0 || pin.find('/') != std::string::npos) {
      // Two library pins of one name, or a pin name that could also end a module port's
      // gatepin name.
      pinslinked_ = false;
      return;
    }
    found = int(j);
  }
  if (found < 0) return;
  GatepinRec& gr = gatepins[gatepin];
  gr.owner = linkcomponent_;
  gr.pinindex = found;
  gr.kind = cell_->pins[size_t(found)].direction == LIBPIN_INPUT ? 2 : 3;
}

// link_pin for the pin at place libpin of a cell whose pin names are plain (plain_pin_names):
// the name's search would find that place and no other.
void VerilogReader::link_pin_at(int libpin, hashref gatepin) {
  auto& gatepins = design[step_].gatepins;
  if (!cell_ || !gatepins.valid(gatepin)) {
    pinslinked_ = false;
    return;
  }
  GatepinRec& gr = gatepins[gatepin];
  gr.owner = linkcomponent_;
  gr.pinindex = libpin;
  gr.kind = cell_->pins[size_t(libpin)].direction == LIBPIN_INPUT ? 2 : 3;
}

// The module's turn: its recorded inserts in their order, its wires pointed at the real
// gatepins, then its nets. Another thread's failure ends the wait without a message.
int VerilogReader::commit_module() {
  if (!opts_.commit->wait_turn(opts_.moduleindex)) return -1;
  committing_ = true;
  // The gatepins and the instances go to separate tables, so the gatepins can go first,
  // as one batch spread over the threads; then the instances likewise, as one batch of full
  // names, where a name taken before is found instead of inserted, and is the module's
  // duplicate instance. Both batches are laid out on the threads, each taking a run of the
  // recorded inserts, counted first so that it knows where its entries go.
  auto& gatepins = design[step_].gatepins;
  auto& components = design[step_].components;
  const int layout = deferred_.size() < 50000 ? 1 : std::max(1, opts_.committhreads);
  auto run_begin = [&](int part) { return size_t(part_begin(deferred_.size(), part, layout)); };
  std::vector<size_t> pinsat(size_t(layout) + 1, 0), compsat(size_t(layout) + 1, 0), bytesat(size_t(layout) + 1, 0);
  run_parts(layout, [&](int part) {
    size_t pins = 0, comps = 0, bytes = 0;
    for (size_t i = run_begin(part), e = run_begin(part + 1); i < e; ++i) {
      const DeferredInsert& d = deferred_[i];
      if (d.kind == NEWPIN || d.kind == FINDPIN) {
        ++pins;
      } else if (d.kind == COMPONENT) {
        ++comps;
        bytes += modulename_.size() + 1 + d.namelength;
      }
    }
    pinsat[size_t(part) + 1] = pins;
    compsat[size_t(part) + 1] = comps;
    bytesat[size_t(part) + 1] = bytes;
  });
  for (size_t k = 0; k < size_t(layout); ++k) {
    pinsat[k + 1] += pinsat[k];
    compsat[k + 1] += compsat[k];
    bytesat[k + 1] += bytesat[k];
  }
  std::vector<KeyedTable<GatepinRec>::BatchInsert> batch(pinsat.back());
  std::vector<KeyedTable<ComponentRec>::BatchInsert> compbatch(compsat.back());
  std::string fullnames(bytesat.back(), '\0');
  const uint64_t compbuckets = components.bucketcount();
  run_parts(layout, [&](int part) {
    size_t p = pinsat[size_t(part)], c = compsat[size_t(part)], at = bytesat[size_t(part)];
    for (size_t i = run_begin(part), e = run_begin(part + 1); i < e; ++i) {
      const DeferredInsert& d = deferred_[i];
      if (d.kind == NEWPIN || d.kind == FINDPIN) {
        batch[p++] = {deferred_name(d), d.bucket, d.kind == FINDPIN};
      } else if (d.kind == COMPONENT) {
        char* to = &fullnames[at];
        std::memcpy(to, modulename_.data(), modulename_.size());
        to[modulename_.size()] = '/';
        std::memcpy(to + modulename_.size() + 1, deferrednames_.data() + d.nameoffset, d.namelength);
        const std::string_view name(to, modulename_.size() + 1 + d.namelength);
        compbatch[c++] = {name, compbuckets ? hashstring(name, compbuckets) : 0, true};
        at += name.size();
      }
    }
  });
  std::vector<hashref> pins;
  gatepins.insert_batch(batch, pins, opts_.committhreads);
  std::vector<hashref> comps;
  std::vector<char> taken;
  components.insert_batch(compbatch, comps, opts_.committhreads, &taken);
  ModuleRec& mod = design[step_].modules[module_];
  const uint64_t parseline = line_;
  int rc = 0;
  size_t k = 0;
  for (const DeferredInsert& d : deferred_) {
    if (d.kind == NEWPIN || d.kind == FINDPIN) continue;
    line_ = d.line;
    if (d.kind == SUBMODULE) {
      if ((rc = file_instance(true, std::string(deferred_name(d)), d.type)) != 0) break;
      continue;
    }
    const size_t item = k++;
    const hashref c = comps[item];
    if (c.none() || taken[item]) {
      const std::string_view name = compbatch[item].name;
      if (!c.none())
        print_error("ERROR: Inconsistency in Verilog Netlist Naming. Identical Component (%.*s) Already Exists - "
                    "Please Correct!\n",
                    int(name.size()), name.data());
      rc = fail("Instance Name Declared Multiple Times.");
      break;
    }
    components[c].libcell = d.type;
    mod.components.push_back(c);
    if (globalcrossreferencing == 1) components[c].module = module_;
  }
  line_ = parseline;
  committing_ = false;
  std::vector<DeferredInsert>().swap(deferred_);
  std::string().swap(deferrednames_);
  deferredpins_ = 0;
  if (rc == 0) {
    // Each thread points the wires of a range of buckets at their gatepins.
    KeyedTable<WireRec>& wires = modulewirehash();
    const uint64_t span = wires.bucketcount() + 1;
    const int parts = pins.size() < 50000 ? 1 : std::max(1, opts_.committhreads);
    run_parts(parts, [&](int part) {
      wires.for_each_in(part_begin(span, part, parts), part_begin(span, part + 1, parts),
                        [&](hashref, KeyedSlot<WireRec>& sl) {
                          for (hashref& g : sl.rec.gatepins)
                            if (g.bucket & LOCALGATEPIN) g = pins[size_t(g.bucket & ~LOCALGATEPIN)];
                        });
    });
    rc = build_module_nets();
  }
  if (rc != 0) {
    opts_.commit->fail();
    return -1;
  }
  opts_.commit->done();
  return 0;
}

int VerilogReader::instance_type(std::string_view type) {
  // The syntax and declaration passes only count the instances: the type's name is read
  // from the counting pass on.
  if (pass_ >= 2) ++instances_;
  if (pass_ < 3) return 0;
  uint64_t b = 0;
  int s = 0;
  const auto known = celltypes_.find(type);
  if (known != celltypes_.end()) {
    type_ = known->second.type;
    typemodule_ = false;
    cell_ = known->second.cell;
    portsofcell_ = known->second.ports;
    plainpins_ = known->second.plainpins;
    return 0;
  }
  typename_.assign(type);
  if (get_libhash_indices(typename_.c_str(), &b, &s) == 1) {
    type_ = hashref{b, s};
    typemodule_ = false;
    cell_ = get_libcell(b, s);
    portsofcell_ = &cellports_[cell_];
    plainpins_ = plain_pin_names(cell_);
    celltypes_.emplace(celltypenames_.emplace_back(typename_), KnownCell{type_, cell_, portsofcell_, plainpins_});
    return 0;
  }
  if (design[step_].modules.find(typename_, type_)) {
    typemodule_ = true;
    cell_ = nullptr;
    plainpins_ = false;
    if (pass_ == 3) submodules_.push_back(type_);
    return 0;
  }
  if (!opts_.quiet)
    print_error("ERROR: Module %s instantiates %s, which is neither a cell of the loaded LEF libraries nor a "
                "module of the netlist (is the netlist mapped to these cells?).\n",
                modulename_.c_str(), typename_.c_str());
  return fail("ERROR: Unknown Module/Library Cell");
}

int VerilogReader::instance_name(std::string_view name) {
  // The instance's name is kept for the messages of the counting pass and the building pass's
  // records; the passes before them take nothing from it.
  if (pass_ < 3) return 0;
  instname_.assign(name);
  if (pass_ != 4) {
    if (recording_) {
      // The name follows the type on its line.
      const size_t after = size_t(pending_.type) + pending_.typelength;
      const size_t at = size_t(name.data() - data_.data());
      recording_ = line_ == pending_.line && at - after <= UINT16_MAX && name.size() <= UINT16_MAX;
      pending_.name = uint16_t(at - after);
      pending_.namelength = uint16_t(name.size());
    }
    return 0;
  }
  pinprefix_.assign(modulename_).append("/").append(instname_).append("/");
  // Every module is instantiated once, and an instance name names one instance. (The
  // names of a part are compared with all others once every part is read.)
  if (!(part_ && opts_.commit) && (!instancenames_.insert(instname_) || named_in_earlier_part(instname_)))
    return fail("Instance Name Declared Multiple Times.");
  return file_instance(typemodule_, instname_, type_);
}

int VerilogReader::instance(std::string_view tok) {
  if (!listopen_) {
    if (pos_ == 1 && !nameseen_) {
      nameseen_ = true;
      return instance_name(tok);
    }
    if (tok != "(") return fail("Expected ( character!");
    listopen_ = true;
    ++openb_;
    brackets_.push_back('(');
    return 0;
  }
  // The declaration pass takes nothing from a connection list: the syntax pass before it has
  // checked the list, with the same code on the same text, and the passes after it read it.
  if (pass_ == 2) {
    if (!(tokenclasses_ & CHAR_SEMICOLON)) return 0;
    state_ = MODULE_ITEM;
    transition_ = true;
    return 0;
  }
  if (!(tokenclasses_ & CHAR_SEMICOLON)) {
    if (escaped_token(tok)) {
      append_escaped(conntext_, tok);
      return 0;
    }
    conntext_.append(tok);
    return tokenclasses_ & CHAR_BRACKET ? count_bracket(tok) : 0;
  }
  if (openb_ != closeb_) return fail("Brackets Mismatch in Instance Ports (P10a).");
  state_ = MODULE_ITEM;
  transition_ = true;
  if (instance_end(tok) != 0) return -1;
  if (runcandidate_) note_instance_run(tok);
  return 0;
}

// Pass 1: an instance statement that ends its line joins the run of those on the lines
// before it.
void VerilogReader::note_instance_run(std::string_view semicolon) {
  runcandidate_ = false;
  if (!ends_its_line(semicolon)) return;
  const size_t next = size_t(lineend_ - data_.data()) + 1;
  std::vector<verilog_instance_run>& runs = *instanceruns_;
  if (!runs.empty() && runs.back().next == candidatebegin_) {
    runs.back().next = next;
    runs.back().lastline = line_;
    ++runs.back().instances;
    return;
  }
  runs.push_back({candidatebegin_, next, candidateline_, line_, 1});
}

// Pass 2: a run of instance statements that begins at `start` is passed over as reading
// it leaves the reader, each of its lines counted. True when it was.
bool VerilogReader::pass_instance_run(size_t& start, size_t end) {
  const std::vector<verilog_instance_run>& runs = *instanceruns_;
  while (nextrun_ < runs.size() && runs[nextrun_].begin < start) ++nextrun_;
  if (nextrun_ == runs.size()) return false;
  const verilog_instance_run& r = runs[nextrun_];
  if (r.begin != start || r.next > end + 1 || r.firstline != line_ || state_ != MODULE_ITEM ||
      (incomment_ && blockopen_))
    return false;
  ++nextrun_;
  line_ = r.lastline;  // (the progress is the building pass's to show)
  instances_ += r.instances;
  // Its last token was a ';' on its last line, after which no comment is open.
  incomment_ = false;
  lasttokenline_ = line_;
  pos_ = 1;
  transition_ = true;
  start = r.next;
  return true;
}

// A statement is recorded when nothing but blanks follow its ';' on the line: the building
// pass goes on reading at the next line.
bool VerilogReader::ends_its_line(std::string_view semicolon) const {
  for (const char* c = semicolon.data() + 1; c < lineend_; ++c)
    if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n' && *c != '\x07') return false;
  return true;
}

// Pass 3: a declaration that ends its line joins the run of those on the lines before it.
void VerilogReader::record_declaration_end(std::string_view semicolon) {
  recording_ = false;
  if (!ends_its_line(semicolon)) return;
  std::deque<verilog_declaration_run>& runs = text_->declarations;
  const uint64_t wires = wires_ - declwires_, connections = connections_ - declconnections_;
  verilog_declaration_run* last = runs.empty() ? nullptr : &runs.back();
  if (last && uint64_t(last->line) + last->endlines + 1 == declline_ && last->wires + wires <= UINT32_MAX &&
      last->connections + connections <= UINT32_MAX && line_ - last->line <= UINT32_MAX) {
    last->endlines = uint32_t(line_ - last->line);
    last->end = uint32_t(semicolon.data() - data_.data());
    last->wires += uint32_t(wires);
    last->connections += uint32_t(connections);
    return;
  }
  if (wires > UINT32_MAX || connections > UINT32_MAX) return;
  runs.push_back({uint32_t(declline_), uint32_t(line_ - declline_), uint32_t(semicolon.data() - data_.data()),
                  uint32_t(wires), uint32_t(connections)});
}

// Pass 4, on the counting pass's tables: the declarations' counts, their lines passed over.
void VerilogReader::pass_declarations(const verilog_declaration_run& r, size_t& next) {
  line_ = r.line;
  for (uint32_t k = 0; k < r.endlines; ++k) progress_line();
  line_ = uint64_t(r.line) + r.endlines;
  wires_ += r.wires;
  connections_ += r.connections;
  lasttokenline_ = line_;
  pos_ = 1;
  state_ = MODULE_ITEM;
  transition_ = true;
  progress_line();
  const size_t eol = data_.find('\n', r.end);
  next = eol == std::string_view::npos ? data_.size() : eol + 1;
}

// Pass 3: an instance statement of cells whose connections were all recorded.
void VerilogReader::record_statement_end(std::string_view semicolon) {
  recording_ = false;
  if (!ends_its_line(semicolon)) return;
  const size_t end = size_t(semicolon.data() - data_.data()) - pending_.type;
  if (end > UINT32_MAX || line_ - pending_.line > UINT16_MAX) return;
  if (!recordedlist_ || pendingconnections_.size() >= verilog_statement_record::TEXT) return;
  pending_.listend = uint32_t(end);
  pending_.endlines = uint16_t(line_ - pending_.line);
  pending_.connections = uint32_t(pendingconnections_.size());
  connectionrecords_->insert(connectionrecords_->end(), pendingconnections_.begin(), pendingconnections_.end());
  statements_->push_back(pending_);
}

// The building pass's actions on a recorded instance statement, as reading its text takes
// them, with its lines and progress. `next` becomes the offset of the line after it.
int VerilogReader::replay_instance(const verilog_statement_record& r, size_t& next) {
  const std::string_view type = data_.substr(r.type, r.typelength);
  const std::string_view name = data_.substr(size_t(r.type) + r.typelength + r.name, r.namelength);
  line_ = r.line;
  linestart_ = size_t(r.type);
  tokensonline_ = 1;
  if (module_item(type) != 0) return -1;
  pos_ = 1;
  if (instance(name) != 0) return -1;
  listopen_ = true;
  for (uint32_t k = 0; k < r.endlines; ++k) progress_line();
  line_ = uint64_t(r.line) + r.endlines;
  lasttokenline_ = line_;
  state_ = MODULE_ITEM;
  transition_ = true;
  // As connection_piece builds a named connection to a one-bit pin.
  if (style_ < 0) style_ = 1;
  for (uint32_t k = 0; k < r.connections; ++k) {
    const verilog_connection_record c = connectionrecords_->front();
    connectionrecords_->pop_front();
    const int libpin = int(c.slotpin & 0xff);
    const std::string& pin = cell_->pins[size_t(libpin)].name;
    add_gatepin_to_wire(hashref{c.bucket, int(c.slotpin >> 8)}, pin_gatepin(pin, plainpins_ ? libpin : -1));
    ++connections_;
    ++positional_;
  }
  pos_ = 1;
  progress_line();
  const size_t eol = data_.find('\n', size_t(r.type) + r.listend);
  next = eol == std::string_view::npos ? data_.size() : eol + 1;
  return 0;
}

// The building pass takes what the counting pass recorded of the statements that begin on
// the next line, instead of reading it: 1 when it did (`start` then at the line after them),
// 0 when the line is to be read, -1 after a failure's message.
int VerilogReader::take_recorded(size_t& start) {
  // Records of statements whose lists are to be read again go, as would a record that the
  // reading has passed (reading the text as the counting pass did leaves none).
  while (!statements_->empty() && (statements_->front().line <= line_ ||
                                   (statements_->front().connections & verilog_statement_record::TEXT)))
    drop_statement_record();
  std::deque<verilog_declaration_run>& runs = text_->declarations;
  while (!runs.empty() && runs.front().line <= line_) runs.pop_front();
  // A comment to the end of the line before ends with it.
  if (state_ != MODULE_ITEM || (incomment_ && blockopen_)) return 0;
  if (tablestaken_ && !runs.empty() && runs.front().line == line_ + 1) {
    const verilog_declaration_run r = runs.front();
    runs.pop_front();
    incomment_ = false;
    pass_declarations(r, start);
    return 1;
  }
  if (statements_->empty() || statements_->front().line != line_ + 1) return 0;
  const verilog_statement_record r = statements_->front();
  statements_->pop_front();
  incomment_ = false;
  return replay_instance(r, start) != 0 ? -1 : 1;
}

void VerilogReader::drop_statement_record() {
  const uint32_t n = statements_->front().connections & ~verilog_statement_record::TEXT;
  statements_->pop_front();
  connectionrecords_->erase(connectionrecords_->begin(), connectionrecords_->begin() + n);
}

void VerilogReader::progress_line() {
  if (pass_ == 4 && progresstotal_ >= 20 && progress_ < 100 && ++progresslines_ >= progresstotal_ * 5 / 100) {
    progress_ += 5;
    print_progress(false, "Netlist Progress: %d%%", progress_);
    fflush(stdout);
    progresslines_ = 0;
  }
}

int VerilogReader::instance_end(std::string_view semicolon) {
  // Every comma separates two connections: an empty one keeps its place and leaves its
  // pin open. The list's closing ")" ends the text, so no piece is lost at the end.
  const std::string_view text = conntext_;
  pinsnamed_ = 0;
  size_t i = 0;
  for (;;) {
    size_t j = text.find(',', i);
    const bool last = j == std::string::npos;
    if (last) j = text.size();
    if (connection_piece(text.substr(i, j - i)) != 0) return -1;
    if (last) break;
    i = j + 1;
  }
  if (pass_ != 3) return 0;
  if (check_pins_named_once() != 0) return -1;
  if (recording_) record_statement_end(semicolon);
  return 0;
}

// A pin connected twice would become two gatepins of one name.
int VerilogReader::check_pins_named_once() {
  if (pinsnamed_ < 2) return 0;
  sortedpins_.clear();
  for (size_t k = 0; k < pinsnamed_; ++k) sortedpins_.push_back(&pinnames_[k]);
  std::sort(sortedpins_.begin(), sortedpins_.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (size_t k = 1; k < sortedpins_.size(); ++k)
    if (*sortedpins_[k] == *sortedpins_[k - 1])
      return fail("Pin " + *sortedpins_[k] + " of Instance " + instname_ + " Connected Multiple Times.");
  return 0;
}

bool VerilogReader::find_port(std::string_view port, bool bynumber, PortTarget& t) {
  // Field by field: the target's name keeps its storage from one connection to the next.
  t.width = 0;
  t.firstbit = t.lastbit = 0;
  t.entry = 0;
  portpin_ = -1;
  if (typemodule_) {
    uint64_t index = 0;
    int first = 0, last = 0;
    long width;
    if (bynumber) {
      std::string name;
      width = moduleport_bynumber(type_, step_, int64_t(positional_), index, first, last, name);
      t.name = name;
    } else {
      width = moduleport_find(type_, step_, port, index, first, last);
      t.name = port;
    }
    t.width = width;
    t.firstbit = first;
    t.lastbit = last;
    t.entry = index;
    return width > 0;
  }
  const libcell_record* cell = cell_;
  if (bynumber) {
    if (!cell || positional_ >= cell->pins.size()) {
      t.name.clear();
      t.width = -1;
      return false;
    }
    t.name = cell->pins[positional_].name;
    t.width = 1;
    t.entry = positional_;
    return true;
  }
  int high = 0, low = 0;
  if (!port.empty() && port[0] == '\\') {
    std::string lookup(port);
    filter_char(lookup, '\\');
    convert_busexpansion(lookup);
    t.width = libcellport_find(type_, lookup, high, low);
  } else {
    t.width = cell_port(port, high, low);
  }
  t.name = port;
  // A bus of library pins is walked from its highest bit down.
  t.firstbit = t.width > 1 ? high : 0;
  t.lastbit = t.width > 1 ? low : 0;
  return t.width > 0;
}

long VerilogReader::cell_port(std::string_view port, int& high, int& low) {
  if (!cell_ || port.empty()) return libcellport_find(type_, port, high, low);
  for (const CellPort& p : *portsofcell_)
    if (p.name == port) {
      high = p.high;
      low = p.low;
      portpin_ = p.pin;
      return p.width;
    }
  const long width = libcellport_find(type_, port, high, low);
  // Names that are no port fail the load: a few are enough to keep.
  if (portsofcell_->size() < 64) {
    int pin = 0;
    while (size_t(pin) < cell_->pins.size() && pin < 256 && cell_->pins[size_t(pin)].name != port) ++pin;
    if (size_t(pin) == cell_->pins.size() || pin == 256) pin = -1;
    portsofcell_->push_back({std::string(port), width, high, low, pin});
  }
  return width;
}

// Files the instance's gatepin of `pin` (and, for a submodule, the gatepin of its port) on
// the wire. False, after the message, when no wire of that name exists: a 1-bit pin given a
// whole bus lands here, and a pin left off its net must fail the load, not vanish.
bool VerilogReader::connect(const std::string& pin, const std::string& wire) {
  const hashref g = pin_gatepin(pin);
  hashref w;
  if (!connected_wire(wire, w)) return false;
  add_gatepin_to_wire(w, g);
  if (!typemodule_) return true;
  add_gatepin_to_wire(w, new_gatepin(join_name(design[step_].modules.name(type_), pin), true));
  return true;
}

// The instance's gatepin of `pin`, linked to the pin when the instance's pins are linked.
// libpin: the pin's place in a cell of plain pin names, when the caller knows it (else -1).
hashref VerilogReader::pin_gatepin(const std::string& pin, int libpin) {
  gpname_.assign(pinprefix_).append(pin);
  const hashref g = new_gatepin(gpname_, false);
  if (!linkcomponent_.none()) {
    if (libpin >= 0)
      link_pin_at(libpin, g);
    else
      link_pin(pin, g);
  }
  return g;
}

bool VerilogReader::connected_wire(const std::string& wire, hashref& w) {
  if (find_connected_wire(wire, w)) return true;
  print_error("ERROR: Unable to find Wire %s to Insert Gatepin!\n", wire.c_str());
  return false;
}

// The wire of a connection, as insert_gatepin_to_wire finds it. Most connections name a
// declared scalar, which undeclared() has just found for the same text; a one-member
// descriptor it found gives its wire without a second look-up.
bool VerilogReader::find_connected_wire(const std::string& wire, hashref& w) const {
  if (!connwire_.none() && wire == plain_) {
    w = connwire_;
    return true;
  }
  if (wire == plain_ && modulewiredescriptorhash().valid(conndescriptor_)) {
    const auto& members = modulewiredescriptorhash()[conndescriptor_].members;
    if (members.size() == 1 && modulewirehash().name(members[0]) == wire) {
      w = members[0];
      return true;
    }
  }
  hashref d;
  return modulewirehash().find(wire, w) || strip_bus_suffix_and_check_wire_exists(wire, w, d) == 0;
}

void VerilogReader::add_gatepin_to_wire(hashref w, hashref g) {
  if (part_)
    partwires_.emplace_back(w, g);
  else
    modulewirehash()[w].gatepins.push_back(g);
}

// Builds the gatepins of one connection to port t from its bit `portbit` on, moving the
// bit by `step` per connected bit. -1 (after the syntax message "Error Parsing Gatepin" with
// its code) on failure.
int VerilogReader::build_named(const PortTarget& t, const std::string& conn, int& portbit, int step,
                               const char* failcode) {
  auto failed = [&] { return fail_code("Error Parsing Gatepin", failcode); };
  std::string bits;
  const int constant = constant_bits(t, conn, std::labs(long(portbit) - t.firstbit), bits);
  if (constant < 0) return failed();
  if (constant > 0) {
    for (char b : bits) {
      const std::string_view net = constant_net(b);
      if (!net.empty()) {
        wirebuf_.assign(net);
        if (!connect(t.width == 1 ? t.name : t.name + "|" + std::to_string(portbit), wirebuf_)) return failed();
      }
      portbit += step;
    }
    return 0;
  }
  if (t.width == 1) {
    wirebuf_.assign(conn);
    convert_busexpansion(wirebuf_);
    return connect(t.name, wirebuf_) ? 0 : failed();
  }
  std::string name = conn;
  int bussed = 0, kind = 0, first = 0, second = 0;
  if (wirename_parse(name, bussed, kind, first, second) != 0) return failed();
  std::vector<std::string> wires;
  if (bussed) {
    const int d = first <= second ? 1 : -1;
    for (int b = first;; b += d) {
      wires.push_back(bitname(name, b));
      if (b == second) break;
    }
  } else {
    hashref desc;
    if (find_wire_unbussed(name, desc) != 0) {
      print_error("ERROR: Unable to find Wire %s for Named, Bussed Port Connection!\n", name.c_str());
      return failed();
    }
    const auto& members = modulewiredescriptorhash()[desc].members;
    if (members.empty()) print_error("ERROR: Wire Descriptor %s does not contain Wires!\n", name.c_str());
    for (hashref m : members) wires.push_back(modulewirehash().name(m));
  }
  for (const auto& wire : wires) {
    const std::string pin = t.name + "|" + std::to_string(portbit);
    if (!connect(pin, wire)) return failed();
    portbit += step;
  }
  return 0;
}

// The bits a constant connection gives to port t after `used` of its bits: a sized constant
// as wide as it is, an unsized one as the bits left. 1 with the bits, 0 when the connection
// is no constant, -1 after its message.
int VerilogReader::constant_bits(const PortTarget& t, const std::string& conn, long used, std::string& bits) {
  if (!looks_like_constant(conn)) return 0;
  VerilogConstant c;
  if (constant_parse(conn, c) < 0) return -1;
  const long open = t.width - used;
  const long width = c.sized ? long(c.bits.size()) : open;
  if (width < 1 || width > open) {
    print_error("ERROR: Inconsistent Port Size for port %s (is %ld, %ld Expected)!\n", t.name.c_str(),
                used + std::max(width, 1L), t.width);
    return -1;
  }
  bits = c.fitted(size_t(width));
  return 1;
}

int VerilogReader::insert_instance_gatepin(const PortTarget& t, const std::string& conn) {
  if (t.width < 1) return 0;
  std::string bits;
  const int constant = constant_bits(t, conn, 0, bits);
  if (constant < 0) return -1;
  if (constant > 0) {
    const auto* ports = typemodule_ ? &design[step_].modules[type_].ports : nullptr;
    for (size_t m = 0; m < bits.size(); ++m) {
      const std::string_view net = constant_net(bits[m]);
      if (net.empty()) continue;
      if (ports && t.entry + m >= ports->size()) break;
      wirebuf_.assign(net);
      if (!connect(ports ? (*ports)[t.entry + m].name : t.name, wirebuf_)) return -1;
    }
    return 0;
  }
  if (t.width == 1) {
    const std::string pin = typemodule_ ? design[step_].modules[type_].ports[t.entry].name : t.name;
    std::string wire = conn;
    convert_busexpansion(wire);
    hashref w;
    if (find_wire(wire, w) != 0) {
      print_error("ERROR: Unable to find Wire %s for Numbered, Single Port Connection!\n", wire.c_str());
      return -1;
    }
    return connect(pin, wire) ? 0 : -1;
  }
  hashref desc;
  if (find_wire_unbussed(conn, desc) != 0) {
    print_error("ERROR: Unable to find Wire %s for Numbered, Bussed Port Connection!\n", conn.c_str());
    return -1;
  }
  const auto members = modulewiredescriptorhash()[desc].members;
  if (members.empty()) print_error("ERROR: Wire Descriptor %s does not contain Wires!\n", conn.c_str());
  const auto& ports = design[step_].modules[type_].ports;
  for (long m = 0; m < t.width && size_t(m) < members.size() && t.entry + uint64_t(m) < ports.size(); ++m) {
    const std::string pin = ports[t.entry + uint64_t(m)].name;
    const std::string wire = modulewirehash().name(members[size_t(m)]);
    if (!connect(pin, wire)) return -1;
  }
  return 0;
}

void VerilogReader::undeclared(const std::string& conn) {
  conndescriptor_ = connwire_ = hashref{};
  if (conn.empty()) return;
  if (looks_like_constant(conn)) {
    // The netlist has no net for an unknown value: its pins stay open, its assigns drive nothing.
    if (pass_ == 3 && conn.find_first_of("xXzZ?") != std::string::npos) {
      // The warning is the first one's of the file: the module's reader reads this part again.
      if (part_) {
        partspoiled_ = true;
        return;
      }
      if (!unknownbitsreported.exchange(true))
        print_warning("WARNING: Constant %s has x or z bits, which are left unconnected (reported once per load).\n",
                      conn.c_str());
    }
    return;
  }
  // Most connections name a declared scalar wire as written: one look-up finds the wire
  // that the pin joins. ('|' is the reader's own bus-bit separator, never a declared name.)
  // A plain name ending in ']' selects a bit, which no wire is named as written; an escaped
  // one is its wire's name, be it a scalar's or a bit's of an escaped bus.
  if ((conn.back() != ']' || conn[0] == '\\') && conn.find('|') == std::string::npos &&
      modulewirehash().find(conn, connwire_))
    return;
  hashref d;
  if (conn.back() != ']' && check_wiredescriptor_exists(conn, d) == 0) {
    conndescriptor_ = d;
    return;
  }
  std::string name = without_braces(conn);
  // An escaped identifier runs to its blank: "\n[2]" is one name, not a bit of "\n" (that is
  // written "\n [2]"). Undeclared, it is a wire of its own. The line's preparation joins
  // "\n [2]" and "\n [3:2]" to the name too: a select of a declared bus is no new wire.
  const bool identifier = name.size() > 1 && name[0] == '\\' && name.find_first_of(" \t") == std::string::npos;
  if (identifier && name.back() == ']') {
    const size_t open = name.rfind('[');
    if (open != std::string::npos && open > 1 && check_wiredescriptor_exists(name.substr(0, open), d) == 0) return;
  }
  int bussed, kind, first, second;
  if (!identifier && wirename_parse(name, bussed, kind, first, second) != 0) return;
  if (check_wiredescriptor_exists(name, d) == 0) return;
  if (part_) {
    // The module's reader makes the wire, in turn.
    partspoiled_ = true;
    return;
  }
  if (pass_ == 3) {
    print_warning("WARNING: Wire %s is not declared.\n", name.c_str());
    if (statements_ && !moduleundeclared_) {
      // The building pass makes the wire: its wire table is no longer the one recorded against.
      recordedlist_ = tablesfit_ = false;
      moduleundeclared_ = true;
      for (size_t k = modulefirststatement_; k < statements_->size(); ++k)
        (*statements_)[k].connections |= verilog_statement_record::TEXT;
    }
    // Pass 4 will create it: one more wire on top of the declared ones the tables are sized for.
    ++wires_;
    moduleparsedata.add(module_, 1);
  } else if (pass_ == 4) {
    print_warning("WARNING: Wire %s is not declared, it will be created as a 1-bit wire.\n", name.c_str());
    store_wire(name, 0, 0, 0, 0);
  }
}

int VerilogReader::connection_piece(std::string_view piece) {
  if (!piece.empty() && (piece.front() == '(' || piece.front() == ')')) return 0;
  if (!piece.empty() && piece.front() == '}') {
    recordedlist_ = false;
    if (!concat_) return fail_code("Extra Bracket in Instance Ports", "0a");
    concat_ = false;
    return 0;
  }
  uint8_t connholds;
  const int r = moduleport_parse_view(piece, port_, conn_, connholds);
  if (r == -2) return 0;
  const uint8_t portholds = holds(port_);
  if (portholds & HOLDS_STANDIN) {
    portbuf_.clear();
    for (char ch : port_) portbuf_.push_back(escaped_original(ch));
    port_ = portbuf_;
  }
  const bool escapedport = !port_.empty() && port_[0] == '\\';
  if (connholds == NOT_HELD) connholds = holds(conn_);
  const uint8_t portchecked = portholds & HOLDS_STANDIN ? holds(port_) : portholds;
  if ((!escapedport && (portchecked & (HOLDS_PAREN | HOLDS_DOT))) ||
      ((connholds & HOLDS_PAREN) || ((connholds & HOLDS_DOT) && conn_[0] != '\\')))
    return fail("Syntax Error during Gatepin Parsing. Check Netlist.");
  if (r == -1) return fail_code("Error Parsing Instance Ports", "2");
  const bool named = r == 1 || (r == 2 && !port_.empty());
  const bool inconcat = concat_;
  if (!inconcat) {
    if (style_ < 0) style_ = r == 2 ? (port_.empty() ? 0 : 1) : r;
    if ((style_ == 0 && named) || (style_ == 1 && !named && !conn_.empty()))
      return fail_code("Error Parsing Instance Ports", "1");
  }
  const bool opens = r == 2 && !inconcat;
  const bool closes = r == 2 && inconcat;
  if (r == 2) concat_ = !concat_;
  if (pass_ < 3) {
    if (!inconcat) ++positional_;
    return 0;
  }
  if (connholds & (HOLDS_BRACE | HOLDS_STANDIN)) {
    plain_.clear();
    for (char ch : conn_)
      if (ch != '{' && ch != '}') plain_.push_back(escaped_original(ch));
  } else {
    plain_.assign(conn_);
  }
  const std::string& conn = plain_;
  undeclared(conn);
  if (partspoiled_) return -1;

  if (inconcat) {
    // A middle or closing element of a concatenation: the port of the opening piece.
    recordedlist_ = false;
    if (pass_ == 3) {
      const int w = check_instance_gatepin_width(concattarget_, conn, concatbits_, closes);
      if (w < 0) return fail_code("Error Parsing Gatepin", "2");
      concatbits_ += w;
      return 0;
    }
    if (conn.empty() || concattarget_.width <= 0) return 0;
    return build_named(concattarget_, conn, concatbit_, concatstep_, "2");
  }

  // The port of a named connection, or of the first element of a concatenation, is also the
  // port of the elements that follow it: it is found straight into their target.
  PortTarget& t = named || opens ? concattarget_ : positionaltarget_;
  if (named || opens) {
    find_port(port_, port_.empty(), t);
    if (t.width == 0) {
      print_error("ERROR: Port %.*s does not exist!\n", int(port_.size()), port_.data());
      if (pass_ == 3) return fail_code("Error Parsing Gatepin", "1");
    }
    if (pass_ == 3 && named) {
      if (pinsnamed_ == pinnames_.size()) pinnames_.emplace_back();
      pinnames_[pinsnamed_++].assign(port_);
    }
  } else {
    find_port(port_, true, t);
  }
  if (pass_ == 3) {
    if (named || opens) {
      const int w = check_instance_gatepin_width(t, conn, 0, false);
      if (w < 0) return fail_code("Error Parsing Gatepin", "1");
      concatbits_ = w;
    } else if (t.width < 0) {
      return fail_code("Error Parsing Gatepin", "3");
    }
  } else if (named || opens) {
    concatbit_ = t.firstbit;
    concatstep_ = t.lastbit > t.firstbit ? 1 : -1;
    if (!conn.empty() && t.width > 0) {
      if (build_named(t, conn, concatbit_, concatstep_, "1") != 0)
        return -1;
    }
  } else if (!conn.empty()) {
    if (insert_instance_gatepin(t, conn) != 0) return fail_code("Error Parsing Gatepin", "3");
  }
  // A wire or bit named to a pin of the instance makes at least that pin's gatepin; an
  // empty or constant connection may make none.
  if (pass_ == 3 && !opens && t.width > 0 && !conn.empty() && !looks_like_constant(conn)) ++surepins_;
  if (t.width > 0) connections_ += uint64_t(t.width);
  ++positional_;
  if (recordedlist_) record_connection(r, t, conn, connholds);
  return 0;
}

// Pass 3: the building pass's gatepin of a named connection to a one-bit pin of a library
// cell, on a wire found as build_named would find it, is recorded; any other connection has
// the statement's list read again.
void VerilogReader::record_connection(int kind, const PortTarget& t, const std::string& conn, uint8_t connholds) {
  recordedlist_ = false;
  if (kind != 1 || typemodule_ || !cell_ || t.width != 1 || portpin_ < 0 || conn.empty() || looks_like_constant(conn))
    return;
  // The wire that undeclared() found for the connection is the one build_named takes when
  // the connection is a name as written: escaped, or holding no bit select.
  hashref w = connwire_;
  if (w.none() || (conn[0] != '\\' && (connholds & HOLDS_SELECT))) {
    wirebuf_.assign(conn);
    convert_busexpansion(wirebuf_);
    if (!find_connected_wire(wirebuf_, w)) return;
  }
  if (w.bucket > UINT32_MAX || w.slot < 0 || w.slot >= (1 << 24)) return;
  pendingconnections_.push_back({uint32_t(w.bucket), uint32_t(w.slot) << 8 | uint32_t(portpin_)});
  recordedlist_ = true;
}

int VerilogReader::check_instance_gatepin_width(const PortTarget& t, const std::string& conn, int bitssofar,
                                                bool closing) {
  if (conn.empty()) return 0;
  const int portwidth = int(t.width > 0 ? t.width : 0);
  if (portwidth == 1) return bitssofar > 0 ? -1 : 1;
  std::string bits;
  const int constant = constant_bits(t, conn, bitssofar, bits);
  if (constant < 0) return -1;
  std::string name = conn;
  int bussed = 0, kind = 0, first = 0, second = 0;
  if (!constant && wirename_parse(name, bussed, kind, first, second) != 0) return -1;
  int width = 0;
  if (constant) {
    width = int(bits.size());
  } else if (bussed) {
    width = width_of(first, second);
  } else {
    int msb = 0, lsb = 0;
    if (wireport_find(name, msb, lsb) < 0) return -1;
    width = width_of(msb, lsb);
  }
  const int sum = bitssofar + width;
  if (sum > portwidth || (closing && sum != portwidth)) {
    print_error("ERROR: Inconsistent Port Size for port %s (is %d, %d Expected)!\n", t.name.c_str(), sum, portwidth);
    return -1;
  }
  return width;
}

int VerilogReader::assign(std::string_view tok) {
  switch (pos_) {
    case 1:
      if (tok.front() != '\\' && (holds(tok) & (HOLDS_PAREN | HOLDS_BRACE | HOLDS_EQUALS | HOLDS_DOT | HOLDS_COLON | HOLDS_SEMICOLON))) return fail_code("Error Parsing Assignment", "5a");
      assignto_.assign(tok);
      return 0;
    case 2:
      if (tok != "=") return fail_code("Error Parsing Assignment", "5b");
      return 0;
    case 3:
      if (tok.front() != '\\' && (holds(tok) & (HOLDS_PAREN | HOLDS_BRACE | HOLDS_EQUALS | HOLDS_DOT | HOLDS_COLON))) return fail_code("Error Parsing Assignment", "5c");
      assignfrom_.assign(tok);
      return 0;
    case 4:
      if (tok != ";") return fail_code("Error Parsing Assignment", pass_ == 3 ? "5e" : "5d");
      state_ = MODULE_ITEM;
      transition_ = true;
      return assign_end();
    default: return fail_code("Error Parsing Assignment", "5e");
  }
}

int VerilogReader::assign_end() {
  if (pass_ < 3) return 0;
  undeclared(assignto_);
  undeclared(assignfrom_);
  if (pass_ == 4 && insert_assign(assignto_, assignfrom_, line_) != 0)
    return fail("Error Processing Assignment (P45f).");
  return 0;
}

int64_t VerilogReader::run(const std::string& path, verilog_pass_counts& counts, VerilogText* filedata) {
  verilogpass = pass_;
  VerilogText owntext;
  VerilogText& text = filedata ? *filedata : owntext;
  if (pass_ <= 3) {
    text.wiretableskept = false;
    std::deque<verilog_declaration_run>().swap(text.declarations);
  }
  if (text.wiretableskept)
    recycle_module_lists();
  else
    recycle_processVERILOG_variables();
  if (pass_ == 1) {
    verilogmodulelist.clear();
    verilogmodulewireslist.clear();
    verilogmodulelineslist.clear();
  }
  if (pass_ == 2) {
    if (modbuckets_ == 0) {
      print_error("ERROR: Invalid Number of Total Verilog Modules!\n");
      return -1;
    }
    if (declare_verilog_modules(step_, modbuckets_, true) != 0) return -1;
  }
  // Every pass reads the file; the user is told once.
  if (pass_ == 1) print_info("Reading VERILOG file: %s\n", path.c_str());
  // The passes of one load read the file once.
  if (!text.loaded() && text.load(path) != 0) return -1;
  const std::string_view data = text.view();
  if (pass_ == 1) text.preparedlines.clear();
  preparedlines_ = &text.preparedlines;
  if (pass_ == 3) {
    text.statements.clear();
    text.connections.clear();
  }
  if (pass_ == 1) text.instanceruns.clear();
  if (pass_ <= 2) {
    instanceruns_ = &text.instanceruns;
    nextrun_ = 0;
  }
  if (pass_ >= 3) {
    statements_ = &text.statements;
    connectionrecords_ = &text.connections;
    text_ = &text;
  }
  if (pass_ == 1 && library.librarycompnum() == 0) {
    print_error("ERROR: No cells are loaded: load the LEF of the netlist's cells (load_lef) before load_verilog.\n");
    syntaxerror(0, "No LEF information loaded.");
    return -1;
  }
  progresstotal_ = counts.lines;
  const int64_t r = run_range(data, 0, data.size(), 0, counts);
  if (pass_ == 3 && (r < 0 || !text.wiretableskept)) std::deque<verilog_declaration_run>().swap(text.declarations);
  if (pass_ == 2) std::vector<verilog_instance_run>().swap(text.instanceruns);
  if (r >= 0 && pass_ == 4) clear_moduleparsedata();
  if (pass_ == 4) {
    std::deque<verilog_statement_record>().swap(text.statements);
    std::deque<verilog_connection_record>().swap(text.connections);
    std::deque<verilog_declaration_run>().swap(text.declarations);
    text.wiretableskept = false;
  }
  return r;
}

int64_t VerilogReader::run_range(std::string_view data, size_t begin, size_t end, uint64_t firstline,
                                 verilog_pass_counts& counts) {
  if (pass_ == 1 && opts_.spans && opts_.seams && opts_.seams->beginsinbody) {
    // Between two statements of a module declared before the range.
    state_ = MODULE_ITEM;
    span_ = verilog_module_span{};
    span_.offset = -1;
    laststatement_ = {-1, -1};
    spandeclares_ = false;
  }
  if (run_lines(data, begin, end, firstline) != 0) return -1;
  return end_of_range(counts);
}

int VerilogReader::run_lines(std::string_view data, size_t begin, size_t end, uint64_t firstline) {
  line_ = firstline;
  data_ = data;
  size_t start = begin;
  while (start < end) {
    if (pass_ == 4 && statements_) {
      const int taken = take_recorded(start);
      if (taken < 0) {
        clear_processVERILOG_variables();
        return -1;
      }
      if (taken > 0) continue;
    }
    if (pass_ == 2 && instanceruns_ && pass_instance_run(start, end)) continue;
    size_t stop = data.find('\n', start);
    if (stop == std::string::npos || stop > end) stop = end;
    ++line_;
    linestart_ = start;
    const std::string_view raw = data.substr(start, stop - start);
    if (opts_.spans && state_ != EXPECT_MODULE && raw.find_first_not_of(" \t\r\n\x07") != std::string_view::npos)
      ++span_.lines;
    lineend_ = raw.data() + raw.size();
    if (process_line(prepare_line(raw)) != 0) {
      // A part reads another reader's tables: they are not its to free.
      if (!part_) clear_processVERILOG_variables();
      return -1;
    }
    progress_line();
    start = stop + 1;
  }
  return 0;
}

namespace {
// The first line at or after `from` and before `end` that follows a line ending with ';',
// blanks aside: where a statement likely begins. `end` when there is none.
size_t line_after_semicolon(std::string_view data, size_t from, size_t end) {
  for (size_t at = data.find('\n', from); at != std::string_view::npos && at + 1 < end; at = data.find('\n', at + 1)) {
    size_t i = at;
    while (i > from && (data[i - 1] == ' ' || data[i - 1] == '\t' || data[i - 1] == '\r')) --i;
    if (i > from && data[i - 1] == ';') return at + 1;
  }
  return end;
}
}  // namespace

int VerilogReader::read_declarations(std::string_view data, size_t begin, size_t end, uint64_t firstline,
                                     int threads) {
  if (pass_ < 3 || threads <= 1 || end - begin < verilogsplitbytes) return run_lines(data, begin, end, firstline);
  // The header, and the first statement after it, are read here; the rest is cut where a
  // line follows one that ends a statement. Whether a piece really begins between two
  // statements shows when the one before it is read: from the first that does not, the
  // pieces are read here, in turn.
  const size_t start = line_after_semicolon(data, data.find(';', begin), end);
  std::vector<size_t> edges{start};
  for (int k = 1; k < threads; ++k) {
    const size_t target = start + (end - start) / size_t(threads) * size_t(k);
    const size_t at = line_after_semicolon(data, std::max(edges.back(), target), end);
    if (at < end && at > edges.back()) edges.push_back(at);
  }
  edges.push_back(end);
  const size_t n = edges.size() - 1;
  std::vector<uint64_t> lines(n, 0);
  std::vector<std::unique_ptr<VerilogReader>> parts(n);
  std::atomic<size_t> next{0};
  run_parts(std::max(1, std::min<int>(threads, int(n))), [&](int) {
    for (size_t j; (j = next++) < n;)
      lines[j] = uint64_t(std::count(data.begin() + long(edges[j]), data.begin() + long(edges[j + 1]), '\n'));
  });
  if (run_lines(data, begin, start, firstline) != 0) return -1;
  if (state_ != MODULE_ITEM || (incomment_ && blockopen_)) return run_lines(data, start, end, line_);
  std::vector<uint64_t> firstlines(n, line_);
  for (size_t j = 1; j < n; ++j) firstlines[j] = firstlines[j - 1] + lines[j - 1];
  next = 0;
  run_parts(std::max(1, std::min<int>(threads, int(n))), [&](int) {
    for (size_t j; (j = next++) < n;) {
      auto part = std::make_unique<VerilogReader>(*this, PartOf{});
      part->declpart_ = true;
      part->run_part(data, edges[j], edges[j + 1], firstlines[j]);
      parts[j] = std::move(part);
    }
  });
  size_t taken = 0;
  while (taken < n && parts[taken]->clean()) ++taken;
  std::vector<WireDeclaration> decls;
  std::vector<uint64_t> declines;
  for (size_t j = 0; j < taken; ++j) {
    const VerilogReader& part = *parts[j];
    wires_ += part.wires_;
    connections_ += part.connections_;
    for (const KeptDeclaration& d : part.kept_) {
      const std::string_view name = std::string_view(part.keptnames_).substr(d.nameoffset, d.namelength);
      decls.push_back({name, d.bus, d.msb, d.lsb, d.io});
      declines.push_back(d.line);
    }
  }
  if (taken > 0) {
    const VerilogReader& last = *parts[taken - 1];
    incomment_ = last.incomment_;
    blockopen_ = last.blockopen_;
    lasttokenline_ = last.lasttokenline_;
  }
  const size_t failed = store_wires(decls, threads);
  if (failed < decls.size()) {
    line_ = declines[failed];
    fail("Invalid Redeclaration of a Wire or Port.");
    clear_processVERILOG_variables();
    return -1;
  }
  return taken < n ? run_lines(data, edges[taken], end, firstlines[taken]) : 0;
}

int64_t VerilogReader::end_of_range(verilog_pass_counts& counts) {
  if (incomment_ && blockopen_) {
    clear_processVERILOG_variables();
    return fail("Error Parsing Comment - Expected */.");
  }
  if (state_ == MODULE_ITEM && opts_.seams && opts_.seams->mayendinbody) {
    // A piece that ends between two statements of a module body hands the module on.
    verilog_body_seams& seams = *opts_.seams;
    span_.name = modulename_;
    span_.wires = wires_;
    span_.tail = laststatement_;
    seams.endsinbody = true;
    if (span_.offset < 0) {
      seams.head = std::move(span_);
      seams.headdeclares = spandeclares_;
      seams.headended = false;
    } else {
      seams.open = std::move(span_);
    }
    state_ = EXPECT_MODULE;
  }
  if (state_ != EXPECT_MODULE) {
    // A module that never ends would leave its wires unprocessed.
    clear_processVERILOG_variables();
    return fail("Expecting endmodule.");
  }
  // The next pass reads the modules again into tables of the same sizes: they keep their
  // memory until the last pass is done.
  if (pass_ == 4)
    clear_processVERILOG_variables();
  else if (text_ && text_->wiretableskept)
    recycle_module_lists();
  else
    recycle_processVERILOG_variables();
  counts.modules = modulesseen_;
  counts.instances = pass_ >= 3 ? fileinstances_ : 0;
  if (pass_ == 3) {
    counts.moduleinstances = filemoduleinstances_;
    counts.surepins = surepins_;
  }
  counts.maxwires = maxwires_ + 2;
  counts.specialnets = specialnets_;
  counts.nets = 0;
  counts.lines = line_;
  if (pass_ == 4) {
    counts.pinslinked = linkpins_ && pinslinked_;
    // The cross references look everything up again: the links made so far go, so that no
    // gatepin keeps a link that they would not make.
    if (linkpins_ && !pinslinked_) forget_component_pin_links(step_);
  }
  if (pass_ == 1) return 0;
  return int64_t(filegatepins_);
}

void VerilogReader::run_part(std::string_view data, size_t begin, size_t end, uint64_t firstline) {
  const MessageHold hold;
  partclean_ = run_lines(data, begin, end, firstline) == 0 && hold.dropped() == 0 && !partspoiled_ &&
               state_ == MODULE_ITEM && !(incomment_ && blockopen_);
}

bool VerilogReader::absorb(std::unique_ptr<VerilogReader>& partptr, bool namedbefore) {
  VerilogReader& part = *partptr;
  if (!part.partclean_ || namedbefore) return false;
  if (part.opts_.commit) {
    // What was read in turn may have named what this part names too.
    if (readinturn_)
      for (const DeferredInsert& d : part.deferred_)
        if (is_instance(d) && instancenames_.contains(part.deferred_name(d))) return false;
  } else {
    for (size_t k = 0; k < part.instancenames_.size(); ++k)
      if (instancenames_.contains(part.instancenames_.text(k))) return false;
    for (size_t k = 0; k < part.instancenames_.size(); ++k) instancenames_.insert(part.instancenames_.text(k));
    part.instancenames_.clear();
  }
  instances_ += part.instances_;
  connections_ += part.connections_;
  submodules_.insert(submodules_.end(), part.submodules_.begin(), part.submodules_.end());
  // The part's recorded gatepins follow those recorded so far.
  const uint64_t firstpin = deferredpins_, firstname = deferrednames_.size();
  for (DeferredInsert d : part.deferred_) {
    d.nameoffset += firstname;
    deferred_.push_back(d);
  }
  deferrednames_ += part.deferrednames_;
  deferredpins_ += part.deferredpins_;
  incomment_ = part.incomment_;
  blockopen_ = part.blockopen_;
  lasttokenline_ = part.lasttokenline_;
  absorbed_.emplace_back(std::move(partptr), firstpin);
  return true;
}

void VerilogReader::absorb_run(std::vector<std::unique_ptr<VerilogReader>>& parts, size_t first, size_t last,
                               int threads) {
  if (first >= last) return;
  // Where each part's records, names and gatepin numbers go.
  std::vector<size_t> records, names;
  std::vector<uint64_t> pins;
  size_t r = deferred_.size(), n = deferrednames_.size();
  uint64_t p = deferredpins_;
  for (size_t j = first; j < last; ++j) {
    const VerilogReader& part = *parts[j];
    records.push_back(r);
    names.push_back(n);
    pins.push_back(p);
    r += part.deferred_.size();
    n += part.deferrednames_.size();
    p += part.deferredpins_;
    instances_ += part.instances_;
    connections_ += part.connections_;
    submodules_.insert(submodules_.end(), part.submodules_.begin(), part.submodules_.end());
  }
  deferred_.resize(r);
  deferrednames_.resize(n);
  deferredpins_ = p;
  std::atomic<size_t> next{first};
  run_parts(std::max(1, std::min<int>(threads, int(last - first))), [&](int) {
    for (size_t j; (j = next++) < last;) {
      const VerilogReader& part = *parts[j];
      const size_t k = j - first;
      DeferredInsert* to = deferred_.data() + records[k];
      for (DeferredInsert d : part.deferred_) {
        d.nameoffset += names[k];
        *to++ = d;
      }
      std::memcpy(&deferrednames_[names[k]], part.deferrednames_.data(), part.deferrednames_.size());
    }
  });
  const VerilogReader& lastpart = *parts[last - 1];
  incomment_ = lastpart.incomment_;
  blockopen_ = lastpart.blockopen_;
  lasttokenline_ = lastpart.lasttokenline_;
  for (size_t j = first; j < last; ++j) absorbed_.emplace_back(std::move(parts[j]), pins[j - first]);
}

void VerilogReader::file_absorbed_pins(int threads) {
  if (absorbed_.empty()) return;
  KeyedTable<WireRec>& wires = modulewirehash();
  const uint64_t span = wires.bucketcount() + 1;
  size_t pins = 0;
  for (const auto& a : absorbed_) pins += a.first->partwires_.size();
  const int parts = pins < 50000 ? 1 : std::max(1, threads);
  // A wire's gatepins are filed by one thread, in file order.
  run_parts(parts, [&](int part) {
    const uint64_t lo = part_begin(span, part, parts), hi = part_begin(span, part + 1, parts);
    for (const auto& [reader, firstpin] : absorbed_)
      for (const auto& [wire, pin] : reader->partwires_)
        if (wire.bucket >= lo && wire.bucket < hi)
          wires[wire].gatepins.push_back(hashref{LOCALGATEPIN | (firstpin + (pin.bucket & ~LOCALGATEPIN)), 0});
  });
  // The parts hold hundreds of thousands of small allocations: freed on the threads too.
  std::atomic<size_t> next{0};
  run_parts(parts, [&](int) {
    for (size_t i; (i = next++) < absorbed_.size();) absorbed_[i].first.reset();
  });
  absorbed_.clear();
}

int VerilogReader::run_lines_in_turn(std::string_view data, size_t begin, size_t end, uint64_t firstline,
                                     int threads, uint32_t position) {
  file_absorbed_pins(threads);
  readinturn_ = true;
  turn_ = position;
  return run_lines(data, begin, end, firstline);
}

std::vector<char> VerilogReader::instances_named_before(const std::vector<std::unique_ptr<VerilogReader>>& parts,
                                                        int threads) {
  std::vector<char> named(parts.size(), 0);
  if (!opts_.commit) return named;
  // Each reader's instance names are hashed once, on the threads, and sorted into shares by
  // hash value; each thread then takes the names of one share, in file order.
  const size_t shares = size_t(std::max(1, threads)), readers = parts.size() + 1;
  auto reader_at = [&](size_t position) -> const VerilogReader& {
    return position == 0 ? *this : *parts[position - 1];
  };
  std::vector<std::vector<std::vector<uint32_t>>> inshare(readers);  // [position][share]: deferred_ indices
  std::atomic<size_t> next{0};
  run_parts(int(shares), [&](int) {
    for (size_t p; (p = next++) < readers;) {
      const VerilogReader& r = reader_at(p);
      std::vector<std::vector<uint32_t>>& mine = inshare[p];
      mine.resize(shares);
      for (size_t i = 0; i < r.deferred_.size(); ++i)
        if (is_instance(r.deferred_[i]))
          mine[std::hash<std::string_view>()(r.deferred_name(r.deferred_[i])) % shares].push_back(uint32_t(i));
    }
  });
  namesfirst_.assign(shares, {});
  std::vector<std::vector<char>> found(shares, std::vector<char>(parts.size(), 0));
  run_parts(int(shares), [&](int share) {
    auto& first = namesfirst_[size_t(share)];
    std::vector<char>& mine = found[size_t(share)];
    size_t names = 0;
    for (const auto& s : inshare) names += s[size_t(share)].size();
    first.reserve(names);
    for (size_t p = 0; p < readers; ++p) {
      const VerilogReader& r = reader_at(p);
      for (uint32_t i : inshare[p][size_t(share)])
        if (!first.emplace(std::string(r.deferred_name(r.deferred_[i])), uint32_t(p)).second && p > 0) mine[p - 1] = 1;
    }
  });
  for (const auto& f : found)
    for (size_t j = 0; j < parts.size(); ++j) named[j] |= f[j];
  return named;
}

void VerilogReader::forget_part_names(int threads) {
  if (namesfirst_.empty()) return;
  std::atomic<size_t> next{0};
  run_parts(std::max(1, threads), [&](int) {
    for (size_t i; (i = next++) < namesfirst_.size();) decltype(namesfirst_)::value_type().swap(namesfirst_[i]);
  });
  namesfirst_.clear();
}

void VerilogReader::reserve_for(const std::vector<std::unique_ptr<VerilogReader>>& parts) {
  size_t records = deferred_.size(), names = deferrednames_.size();
  for (const auto& p : parts) {
    records += p->deferred_.size();
    names += p->deferrednames_.size();
  }
  deferred_.reserve(records);
  deferrednames_.reserve(names);
}

}  // namespace

uint64_t verilog_cut_stretch(int64_t offset) {
  return uint64_t(offset) / std::max<uint64_t>(1, verilogsplitbytes / 64);
}

void finish_module_span(verilog_module_span& span) {
  while (!span.cuts.empty() && span.cuts.back().offset >= span.tail.offset) span.cuts.pop_back();
  if (uint64_t(span.tail.offset - span.offset) < verilogsplitbytes) span.cuts.clear();
}

int declare_verilog_modules(int step, uint64_t modulebuckets, bool syntaxline) {
  init_moduleparsedata(modulebuckets);
  for (size_t i = 0; i < verilogmodulelist.size(); ++i) {
    hashref m;
    if (insert_module(step, verilogmodulelist[i], m) != 0) {
      printf("Module %s has already been Declared!\n", verilogmodulelist[i].c_str());
      // The line of the repeated declaration.
      const uint64_t line = i < verilogmodulelineslist.size() ? verilogmodulelineslist[i] : 0;
      if (syntaxline) syntaxerror(line, "ERROR: Module is Declared Multiple Times.");
      return -1;
    }
    moduleparsedata.set(m, verilogmodulewireslist[i]);
  }
  std::vector<std::string>().swap(verilogmodulelist);
  std::vector<uint64_t>().swap(verilogmodulewireslist);
  std::vector<uint64_t>().swap(verilogmodulelineslist);
  return 0;
}

int64_t processVERILOG_range(std::string_view data, size_t begin, size_t end, uint64_t firstline, int step, int pass,
                             uint64_t componentbuckets, uint64_t gatepinbuckets, uint64_t modulebuckets,
                             verilog_pass_counts& counts, const verilog_range_options& options) {
  if (step < 0 || step >= FLOWSTEPNUM || pass < 1 || pass > 4) return -1;
  VerilogReader reader(step, pass, componentbuckets, gatepinbuckets, modulebuckets, options);
  return reader.run_range(data, begin, end, firstline, counts);
}

int64_t processVERILOG_shared_module(std::string_view data, const verilog_module_span& span, size_t end, int step,
                                     int pass, uint64_t componentbuckets, uint64_t gatepinbuckets,
                                     uint64_t modulebuckets, verilog_pass_counts& counts,
                                     const verilog_range_options& options, int threads) {
  if (step < 0 || step >= FLOWSTEPNUM || pass < 2 || pass > 4 || span.cuts.empty()) return -1;
  VerilogReader reader(step, pass, componentbuckets, gatepinbuckets, modulebuckets, options);
  const auto& cuts = span.cuts;
  const size_t n = cuts.size();
  auto part_end = [&](size_t j) { return size_t(j + 1 < n ? cuts[j + 1].offset : span.tail.offset); };
  // The header and the declarations make the wire tables that the parts read.
  if (reader.read_declarations(data, size_t(span.offset), size_t(cuts[0].offset), uint64_t(span.startline), threads) !=
      0)
    return -1;
  std::vector<std::unique_ptr<VerilogReader>> parts(n);
  ModuleWireTables& tables = wire_tables();
  std::atomic<size_t> next{0};
  run_parts(std::max(1, threads), [&](int) {
    const BorrowedWireTables borrowed(tables);
    for (size_t j; (j = next++) < n;) {
      auto part = std::make_unique<VerilogReader>(reader, VerilogReader::PartOf{});
      part->run_part(data, size_t(cuts[j].offset), part_end(j), uint64_t(cuts[j].line));
      parts[j] = std::move(part);
    }
  });
  // A part that cannot be taken is read in turn. No part holds a declaration (the cuts
  // follow the last one), so what reading it adds (a wire it meets undeclared, an assign,
  // its instance names) changes nothing that a later clean part relied on: a part that
  // names such a wire met it undeclared and is not clean, and a part naming an instance
  // named before is not taken.
  reader.reserve_for(parts);
  const std::vector<char> namedbefore = reader.instances_named_before(parts, threads);
  // The building pass's parts up to the first that cannot be taken are taken at once.
  size_t taken = 0;
  if (options.commit)
    while (taken < n && parts[taken]->clean() && !namedbefore[taken]) ++taken;
  reader.absorb_run(parts, 0, taken, threads);
  for (size_t j = taken; j < n; ++j) {
    if (reader.absorb(parts[j], namedbefore[j] != 0)) continue;
    parts[j].reset();
    if (reader.run_lines_in_turn(data, size_t(cuts[j].offset), part_end(j), uint64_t(cuts[j].line), threads,
                                 uint32_t(j + 1)) != 0)
      return -1;
  }
  if (reader.run_lines_in_turn(data, size_t(span.tail.offset), end, uint64_t(span.tail.line), threads,
                               uint32_t(n + 1)) != 0)
    return -1;
  reader.forget_part_names(threads);
  return reader.end_of_range(counts);
}

int64_t processVERILOG(const std::string& path, int step, int pass, uint64_t componentbuckets, uint64_t gatepinbuckets,
                       uint64_t modulebuckets, verilog_pass_counts& counts, VerilogText* filedata) {
  if (step < 0 || step >= FLOWSTEPNUM || pass < 1 || pass > 4) return -1;
  VerilogReader reader(step, pass, componentbuckets, gatepinbuckets, modulebuckets);
  reader.link_pins(pass == 4 && globalcrossreferencing == 1);
  return reader.run(path, counts, filedata);
}

void clearioglobals() {
  clear_design_state();
  std::vector<std::string>().swap(verilogmodulelist);
  std::vector<uint64_t>().swap(verilogmodulewireslist);
  std::vector<uint64_t>().swap(verilogmodulelineslist);
  clear_processVERILOG_variables();
}

void clear_verilog_designdata(int step) {
  clear_processVERILOG_variables();
  clear_moduleparsedata();
  std::vector<std::string>().swap(verilogmodulelist);
  std::vector<uint64_t>().swap(verilogmodulewireslist);
  std::vector<uint64_t>().swap(verilogmodulelineslist);
  clear_designdata(step);
  reset_design_load_flags(step);
}

bool begin_verilog_load(int step) {
  if (!verilog_load_allowed(step)) return false;
  loaderrorsbefore = error_lines_printed();
  unknownbitsreported = false;
  return true;
}

bool verilog_load_clean() { return error_lines_printed() == loaderrorsbefore; }

bool verilog_load_allowed(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return false;
  if (verilogloaded[step] || defloaded[step] || sdfloaded[step] || design[step].gatepins.built() ||
      design[step].modules.built()) {
    print_error("ERROR: VERILOG design data Exist in Memory!\nLoading a new VERILOG file requires clearing any "
                "loaded VERILOG, DEF, SDF and STA design data.\n");
    return false;
  }
  return true;
}

int verilog_load_failed(int step) {
  print_error("ERROR: VERILOG File Error!\n");
  clear_verilog_designdata(step);
  return -1;
}

void leave_out_modules_outside_top(int step, uint64_t& components, uint64_t& gatepins) {
  auto& t = design[step].modules;
  // The counting pass's submodules stand in for the links, which the building pass makes.
  t.for_each([](hashref m, KeyedSlot<ModuleRec>& sl) {
    sl.rec.submodules.clear();
    for (hashref s : moduleparsedata.submodules(m)) sl.rec.submodules.push_back(s);
  });
  extract_total_module_component_gatepin_counts(step);
  const hashref top = topmodule_candidate(step);
  const std::vector<hashref> outside = top.none() ? std::vector<hashref>{} : modules_outside_hierarchy(step, top);
  if (!outside.empty()) {
    components = t[top].totalcomponents;
    gatepins = t[top].totalgatepins;
  }
  t.for_each([](hashref, KeyedSlot<ModuleRec>& sl) {
    sl.rec.submodules.clear();
    sl.rec.totalcomponents = sl.rec.owncomponents;
    sl.rec.totalgatepins = sl.rec.owngatepins;
  });
  // A module left out holds nothing, so that every count of the design is its top module's.
  for (hashref m : outside) {
    moduleparsedata.leave_out(m);
    ModuleRec& r = t[m];
    r.owncomponents = r.owngatepins = r.totalcomponents = r.totalgatepins = 0;
  }
}

// The building pass makes its components and gatepins one by one, each table's records
// then coming a chunk at a time, every chunk mapped a page at a time as it is first written.
// Storage for the records the pass is sure to make is taken at once instead, in one block,
// which the allocator can back with large pages: no more than that, so that each table ends
// with the storage it would have had (the memory report shows it). Sure are the cell
// instances (the instances less the instances of modules, which make no component), and,
// when no module is left out, one gatepin per connection that names a wire.
static void reserve_building_records(int step, uint64_t instances, uint64_t components,
                                     const verilog_pass_counts& counts) {
  DesignStep& d = design[step];
  bool leftout = false;
  d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>&) { leftout = leftout || moduleparsedata.left_out(m); });
  if (components > counts.moduleinstances) d.components.reserve_records(size_t(components - counts.moduleinstances));
  if (!leftout && components == instances) d.gatepins.reserve_records(size_t(counts.surepins));
}

int load_verilog_netlist(const std::string& path, int step) {
  if (!begin_verilog_load(step)) return -1;
  auto failed = [step]() { return verilog_load_failed(step); };
  verilogfilenames[step] = path;
  VerilogText data;
  verilog_pass_counts c1;
  const int64_t r1 = processVERILOG(path, step, 1, 0, 0, 0, c1, &data);
  printf("DEBUG: %lu Maximum Wires across all Modules.\n", (unsigned long)c1.maxwires);
  if (r1 < 0 || !verilog_load_clean()) return failed();
  print_success("INFO: Initial Verilog Syntax Analysis Successful.\n");
  const uint64_t nm = c1.modules;
  init_modules(step, nm);
  verilog_pass_counts c2 = c1;
  if (processVERILOG(path, step, 2, 0, 0, nm, c2, &data) < 0 || !verilog_load_clean()) return failed();
  verilog_pass_counts c3 = c2;
  const int64_t ng = processVERILOG(path, step, 3, 0, 0, nm, c3, &data);
  if (ng < 0 || !verilog_load_clean()) return failed();
  const uint64_t nc = c3.instances;
  // The instances of modules are no gates: the count says how many cells the design holds.
  print_info("INFO: Found Total of %lu Verilog Module Declarations, %lu Gate-Level Instances, and %lu Gate-Level "
             "Pins.\n",
             (unsigned long)nm, (unsigned long)(nc - c3.moduleinstances), (unsigned long)ng);
  uint64_t components = nc, gatepins = uint64_t(ng);
  leave_out_modules_outside_top(step, components, gatepins);
  init_componenthash(step, components);
  init_gatepinhash(step, gatepins);
  reserve_building_records(step, nc, components, c3);
  init_specialnets(step, SPECIALNETNUM);
  init_nets(step, c3.nets);
  verilog_pass_counts c4 = c3;
  const int64_t ng4 = processVERILOG(path, step, 4, components, gatepins, nm, c4, &data);
  if (ng4 < 0 || !verilog_load_clean()) return failed();
  // The building pass counts by the same rule as the counting pass: the totals are said again only
  // when they differ, as they do when modules are left out.
  if (c4.instances != nc || ng4 != ng)
    print_info("INFO: Found Total of %lu Verilog Module Declarations, %lu Gate-Level Instances, and %lu Gate-Level "
               "Pins.\n",
               (unsigned long)nm, (unsigned long)(c4.instances - std::min(c4.instances, c3.moduleinstances)),
               (unsigned long)ng4);
  printf("DEBUG: %lu Special Nets across all Modules (HIGHFANOUT = %d).\n", (unsigned long)c4.specialnets,
         int(HIGHFANOUT));
  return finish_verilog_load(step, uint64_t(ng4), c4.instances, c4.specialnets, 1, c4.pinslinked);
}

// The modules outside the top module's hierarchy leave the design's module table, and one
// line names them all.
// True when it set any aside.
static bool set_aside_modules_outside_top_with_warning(int step) {
  const DesignStep& d = design[step];
  std::string names;
  for (const std::string& name : set_aside_modules_outside_top(step))
    names.append(names.empty() ? "" : ", ").append(name);
  if (!names.empty())
    print_warning("WARNING: Verilog Modules not Instantiated under Top-level Module %s, kept without their "
                  "Instances: %s.\n",
                  d.modules.name(d.topmodule).c_str(), names.c_str());
  return !names.empty();
}

int finish_verilog_load(int step, uint64_t gatepins, uint64_t components, uint64_t specialnets, int threads,
                        bool pinslinked) {
  if (specialnets > SPECIALNETNUM - 1)
    print_error("ERROR: Too many Special Nets\nPlease contact the EDA Tool developers for fixing this problem.\n");
  DesignStep& d = design[step];
  d.allgatepinnum = gatepins;
  d.allcomponentnum = components;
  verilogloaded[step] = 1;
  flowdata[step] = 1;
  print_info("INFO: Verilog Netlist Loaded.\n");
  fflush(stdout);
  extract_total_module_component_gatepin_counts(step);
  // A design without a top module, or whose top-level pins do not fit, is not loaded.
  if (derive_topmodule(step) != 0) {
    printf("\n");
    return verilog_load_failed(step);
  }
  // A module set aside no longer answers for its components' names, and a module port's
  // gatepin could be a component pin's when a module or port name holds a '/' (the cross
  // references link the ports first, then the components): all is then looked up again.
  const bool linked = pinslinked;
  if (set_aside_modules_outside_top_with_warning(step)) pinslinked = false;
  if (pinslinked)
    d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
      if (sl.name.find('/') != std::string::npos) pinslinked = false;
      for (const ModulePortEntry& e : sl.rec.ports)
        if (e.name.find('/') != std::string::npos) pinslinked = false;
    });
  check_topmodule_components_gatepins(step);
  set_module_hierarchynames(step);
  set_topmodule_hierarchyname(step);
  // The netlist is read; what follows prepares placement, whose messages (no LEF site, say)
  // are no fault of the file.
  if (!verilog_load_clean()) return verilog_load_failed(step);
  // A new netlist starts without placement, die or core.
  placementstate[step] = PLACEMENT_NODATA;
  dieareax[step] = dieareay[step] = coreareax[step] = coreareay[step] = 0.0;
  corexoffset[step] = coreyoffset[step] = 0.0;
  prepare_placeable_modules(step);
  create_hierarchymodulehash(modulenum(step), step);
  if (globalcrossreferencing == 1) {
    // The pin entries are made now, when the building pass's tables have made room for them.
    if (pinslinked && !fill_component_pins_from_gatepins(step)) pinslinked = false;
    if (linked && !pinslinked) forget_component_pin_links(step);
    create_crossreferencing_for_components_gatepins_and_modules(step, threads, pinslinked);
  }
  return 0;
}

// After the netlist tables: the design-file state names them.
static const StartupReset ioreset(30, clearioglobals);
