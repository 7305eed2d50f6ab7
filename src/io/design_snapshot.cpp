#include "io/design_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_table.h"
#include "shell/build_revision.h"
#include "shell/messages.h"

namespace {

// Field widths of the format: numbers in 8 characters, slots in 4, directions in 1.
constexpr uint64_t U8MAX = 99999999;
constexpr int I4MIN = -999;
constexpr int I4MAX = 9999;
// A port entry that is not in its module header (order -1) is stored as the largest
// number the field holds.
constexpr uint64_t ORDERNONE = U8MAX;
constexpr size_t REVISIONLENGTH = 40;
// Raised whenever the layout changes. Files of version 1 carry no version tag: their
// special-net tag is followed directly by the component section.
constexpr int FORMATVERSION = 2;
constexpr size_t CHECKSUMDIGITS = 16;

std::string revision_text() {
  std::string r = talvo_revision;
  r.resize(REVISIONLENGTH, ' ');
  return r;
}

// ---- writer ---------------------------------------------------------------------------------

class Writer {
 public:
  explicit Writer(FILE* f) : f_(f) {}

  // Everything appended from here on is covered by the checksum.
  void start_checksum() {
    summing_ = true;
    sumfrom_ = buf_.size();
  }
  uint64_t checksum() const { return sum_; }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  void fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }

  void raw(const char* s) { buf_ += s; flush_if_full(); }
  void raw(const std::string& s) { buf_ += s; flush_if_full(); }
  void u8(uint64_t v, const char* what) {
    if (v > U8MAX) return fail(std::string(what) + " " + std::to_string(v) + " does not fit 8 digits");
    char b[16];
    snprintf(b, sizeof b, "%8" PRIu64, v);
    raw(b);
  }
  void i4(int v, const char* what) {
    if (v < I4MIN || v > I4MAX) return fail(std::string(what) + " " + std::to_string(v) + " does not fit 4 characters");
    char b[16];
    snprintf(b, sizeof b, "%4d", v);
    raw(b);
  }
  void d1(int v, const char* what) {
    if (v < 0 || v > 9) return fail(std::string(what) + " " + std::to_string(v) + " does not fit 1 digit");
    char b[4];
    snprintf(b, sizeof b, "%1d", v);
    raw(b);
  }
  void text(const std::string& s, const char* what) {
    u8(s.size(), what);
    raw(s);
  }
  void ref(hashref r, const char* what) {
    u8(r.bucket, what);
    i4(r.slot, what);
  }
  // An empty list is stored as absent: the tables keep no difference between the two.
  template <class R>
  void list(const basic_hashref_list<R>& l, const char* what) {
    if (l.empty()) return raw("0");
    u8(l.size(), what);
    for (hashref r : l) ref(r, what);
  }
  bool flush() {
    if (summing_) sum_ = designbinary_checksum(std::string_view(buf_).substr(sumfrom_), sum_);
    sumfrom_ = 0;
    if (!buf_.empty() && fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) {
      fail(std::string("write failed: ") + strerror(errno));
      return false;
    }
    buf_.clear();
    return true;
  }

 private:
  void flush_if_full() {
    if (buf_.size() >= (1u << 20)) flush();
  }
  FILE* f_;
  std::string buf_;
  std::string error_;
  bool summing_ = false;
  size_t sumfrom_ = 0;
  uint64_t sum_ = designbinary_checksum({});
};

// Every bucket 0..N, 50 slot positions each: "0" or the record. A used record beyond
// position 49 cannot be stored.
template <class Rec, class F>
void write_section(Writer& w, const KeyedTable<Rec>& t, const char* what, F&& record) {
  const uint64_t n = t.bucketcount();
  for (uint64_t b = 0; b <= n && !w.failed(); ++b) {
    const int depth = t.depth(b);
    for (int s = 0; s < HASHDEPTH; ++s) {
      if (s < depth) {
        const auto& sl = t.slot(b, s);
        if (sl.used == 1 && record(hashref{b, s}, sl)) continue;
      }
      w.raw("0");
    }
    for (int s = HASHDEPTH; s < depth; ++s)
      if (t.slot(b, s).used == 1) {
        w.fail(std::string(what) + " " + t.slot(b, s).name + " is at slot " + std::to_string(s) + " of its bucket; " +
               "the format holds " + std::to_string(HASHDEPTH));
        return;
      }
  }
}

std::string hex16(uint64_t v) {
  char b[CHECKSUMDIGITS + 1];
  snprintf(b, sizeof b, "%016" PRIx64, v);
  return b;
}

// Writes everything but the checksum's digits, which the header holds before the body they
// cover: they are written as zeros at `checksumat`, to be replaced once the body is known.
void write_design(Writer& w, int step, size_t& checksumat) {
  const DesignStep& d = design[step];
  std::string header = "QELBV" + std::to_string(REVISIONLENGTH) + revision_text() + "H" + std::to_string(HASHDEPTH) +
                       "S" + std::to_string(SPECIALNETNUM);
  char version[8];
  snprintf(version, sizeof version, "F%02dK", FORMATVERSION);
  header += version;
  checksumat = header.size();
  w.raw(header);
  w.raw(std::string(CHECKSUMDIGITS, '0'));
  w.start_checksum();

  // Instance and pin totals count what edits added since the netlist was read; the
  // tables' bucket counts do not.
  w.raw("T");
  w.u8(d.allcomponentnum, "Instance count");
  w.u8(d.allgatepinnum, "Pin count");

  w.raw("CS");
  w.u8(d.components.bucketcount(), "Component count");
  write_section(w, d.components, "Component", [&](hashref, const KeyedSlot<ComponentRec>& sl) {
    w.text(sl.name, "Component name length");
    w.ref(sl.rec.libcell, "Library cell reference");
    return true;
  });
  w.raw("CE");

  w.raw("GS");
  if (d.gatepins.bucketcount() == 0) {
    w.raw("0");
  } else {
    w.u8(d.gatepins.bucketcount(), "Gatepin count");
    write_section(w, d.gatepins, "Gatepin", [&](hashref, const KeyedSlot<GatepinRec>& sl) {
      w.text(sl.name, "Gatepin name length");
      w.list(sl.rec.cons, "Gatepin connection");
      w.ref(sl.rec.specialnet, "Special net reference");
      w.ref(sl.rec.net, "Net reference");
      return true;
    });
  }
  w.raw("GE");

  auto netrecord = [&](hashref, const KeyedSlot<NetRec>& sl) {
    w.text(sl.name, "Net name length");
    w.list(sl.rec.gatepins, "Net member");
    return true;
  };
  w.raw("NS");
  if (d.nets.bucketcount() == 0) {
    w.raw("0");
  } else {
    w.u8(d.nets.bucketcount(), "Net count");
    write_section(w, d.nets, "Net", netrecord);
  }
  w.raw("NE");

  w.raw("SS");
  w.u8(d.specialnets.bucketcount(), "Special net count");
  write_section(w, d.specialnets, "Special net", netrecord);
  w.raw("SE");

  w.raw("MS");
  w.u8(d.modules.bucketcount(), "Module count");
  write_section(w, d.modules, "Module", [&](hashref, const KeyedSlot<ModuleRec>& sl) {
    const ModuleRec& m = sl.rec;
    if (m.physicalcontainer) return false;  // rebuilt after loading, never stored
    w.text(sl.name, "Module name length");
    if (m.instancename.empty())
      w.raw("0");
    else
      w.text(m.instancename, "Instance name length");
    w.text(m.hierarchyname, "Hierarchical name length");
    if (m.ports.empty()) {
      w.raw("0");
    } else {
      w.u8(m.ports.size(), "Port count");
      for (const ModulePortEntry& p : m.ports) {
        w.text(p.name, "Port name length");
        w.d1(p.direction, "Port direction");
        w.u8(p.order < 0 ? ORDERNONE : uint64_t(p.order), "Port order");
        if (p.order >= 0 && uint64_t(p.order) >= ORDERNONE) w.fail("Port order " + std::to_string(p.order) + " too large");
      }
    }
    w.list(m.components, "Module component");
    w.list(m.gatepins, "Module gatepin");
    hashref_list submodules;
    for (hashref s : m.submodules)
      if (!d.modules.valid(s) || !d.modules[s].physicalcontainer) submodules.push_back(s);
    w.list(submodules, "Submodule");
    w.u8(m.owncomponents, "Module component count");
    w.u8(m.owngatepins, "Module gatepin count");
    w.u8(m.totalcomponents, "Module total component count");
    w.u8(m.totalgatepins, "Module total gatepin count");
    return true;
  });
  w.raw("ME");
  w.raw("ENDQELB");
}

// ---- reader ------------------------------------------------------------------------------------

class Reader {
 public:
  explicit Reader(const std::string& buf) : b_(buf) {}

  size_t left() const { return b_.size() - pos_; }
  size_t pos() const { return pos_; }
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }

  bool fail(const std::string& why) {
    if (error_.empty()) {
      char at[32];
      snprintf(at, sizeof at, " at byte %zu", pos_);
      error_ = why + at;
    }
    return false;
  }
  bool next_is(const char* t) const {
    const size_t n = strlen(t);
    return left() >= n && b_.compare(pos_, n, t) == 0;
  }
  // The literal `t` next (not consumed otherwise).
  bool tag(const char* t) {
    if (!next_is(t)) return false;
    pos_ += strlen(t);
    return true;
  }
  bool skip(size_t n) {
    if (n > left()) return false;
    pos_ += n;
    return true;
  }
  // A single "0": an absent optional item or a free slot.
  bool absent() {
    if (left() > 0 && b_[pos_] == '0') {
      ++pos_;
      return true;
    }
    return false;
  }
  bool number(size_t width, bool sign, long long& v, const char* what) {
    if (left() < width) return fail(std::string("truncated ") + what);
    size_t i = pos_, end = pos_ + width;
    while (i < end && b_[i] == ' ') ++i;
    bool negative = false;
    if (sign && i < end && b_[i] == '-') {
      negative = true;
      ++i;
    }
    if (i == end) return fail(std::string("no digits in ") + what);
    long long x = 0;
    for (; i < end; ++i) {
      if (b_[i] < '0' || b_[i] > '9') return fail(std::string("bad character in ") + what);
      x = x * 10 + (b_[i] - '0');
    }
    pos_ = end;
    v = negative ? -x : x;
    return true;
  }
  bool u8(uint64_t& v, const char* what) {
    long long x = 0;
    if (!number(8, false, x, what)) return false;
    v = uint64_t(x);
    return true;
  }
  bool i4(int& v, const char* what) {
    long long x = 0;
    if (!number(4, true, x, what)) return false;
    v = int(x);
    return true;
  }
  bool d1(int& v, const char* what) {
    long long x = 0;
    if (!number(1, false, x, what)) return false;
    v = int(x);
    return true;
  }
  bool text(std::string& s, const char* what) {
    uint64_t n = 0;
    if (!u8(n, what)) return false;
    if (n > left()) return fail(std::string(what) + " longer than the file");
    s.assign(b_, pos_, size_t(n));
    pos_ += size_t(n);
    return true;
  }
  // A count of items of at least `itemsize` bytes each that must fit in what is left.
  bool count(uint64_t& n, size_t itemsize, const char* what) {
    if (!u8(n, what)) return false;
    if (n > left() / itemsize) return fail(std::string(what) + " larger than the file can hold");
    return true;
  }
  // A reference into a table of n buckets: bucket 1..n (or 0 where `none` is allowed),
  // slot within the stored depth.
  bool ref(hashref& r, uint64_t n, bool none, const char* what) {
    // Read into locals: hashref is packed, so its 64-bit bucket may sit at an address no
    // uint64_t reference may bind to.
    uint64_t bucket = 0;
    int slot = 0;
    if (!u8(bucket, what) || !i4(slot, what)) return false;
    r.bucket = bucket;
    r.slot = slot;
    if (r.bucket == 0 && none) {
      if (r.slot != 0 && r.slot != -1) return fail(std::string(what) + " has a slot but no bucket");
      r = hashref{};
      return true;
    }
    if (r.bucket < 1 || r.bucket > n) return fail(std::string(what) + " bucket beyond the table");
    if (r.slot < 0 || r.slot >= HASHDEPTH) return fail(std::string(what) + " slot beyond the bucket depth");
    return true;
  }
  bool ref(compact_hashref& r, uint64_t n, bool none, const char* what) {
    hashref full;
    if (!ref(full, std::min<uint64_t>(n, UINT32_MAX), none, what)) return false;
    r = full;
    return true;
  }
  template <class R>
  bool list(basic_hashref_list<R>& l, uint64_t n, const char* what) {
    if (absent()) return true;
    uint64_t k = 0;
    if (!count(k, 12, what)) return false;
    l.items.reserve(size_t(k));
    for (uint64_t i = 0; i < k; ++i) {
      hashref r;
      if (!ref(r, n, false, what)) return false;
      l.push_back(r);
    }
    return true;
  }

 private:
  const std::string& b_;
  size_t pos_ = 0;
  std::string error_;
};

// Reads every slot record of a section into `t` (built here with n buckets).
template <class Rec, class F>
bool read_section(Reader& r, KeyedTable<Rec>& t, uint64_t n, const char* what, F&& record) {
  for (uint64_t b = 0; b <= n; ++b)
    for (int s = 0; s < HASHDEPTH; ++s) {
      if (r.absent()) continue;
      std::string name;
      if (!r.text(name, what)) return false;
      if (b == 0 || hashstring(name, n) != b) return r.fail(std::string(what) + " " + name + " is not in its bucket");
      hashref earlier;
      if (t.find_hashed(name, b, earlier)) return r.fail(std::string(what) + " " + name + " is stored twice");
      if (!t.place(hashref{b, s}, name)) return r.fail(std::string(what) + " " + name + " cannot be placed");
      if (!record(t[hashref{b, s}])) return false;
    }
  return true;
}

// A section's bucket count: at least 50 bytes per bucket must follow.
bool section_count(Reader& r, uint64_t& n, const char* what) {
  if (!r.u8(n, what)) return false;
  if (n + 1 > r.left() / HASHDEPTH) return r.fail(std::string(what) + " larger than the file can hold");
  return true;
}

bool read_header(Reader& r) {
  long long len = 0;
  if (!r.tag("QELB") || !r.tag("V") || !r.number(2, false, len, "revision length") || !r.skip(size_t(len)) ||
      !r.tag("H")) {
    print_error("ERROR: Header Error!\n");
    return false;
  }
  long long depth = 0;
  if (!r.number(2, false, depth, "depth") || depth != HASHDEPTH) {
    print_error("ERROR: HASHDEPTH Error! The file has been saved with a different value for compilation variable "
                "HASHDEPTH. Cannot Load!\n");
    return false;
  }
  if (!r.tag("S")) {
    print_error("ERROR: Header Error!\n");
    return false;
  }
  long long snum = 0;
  if (!r.number(4, false, snum, "special net count") || uint64_t(snum) != SPECIALNETNUM) {
    print_warning("ERROR: SPECIALNETNUM Error! The file has been saved with a different value for compilation "
                  "variable SPECIALNETNUM. Cannot Load!\n");
    return false;
  }
  long long version = -1;
  if (r.tag("F")) {
    if (!r.number(2, false, version, "format version")) version = -1;
  } else if (r.next_is("CS")) {
    version = 1;
  }
  if (version != FORMATVERSION) {
    if (version < 0)
      print_error("ERROR: Header Error!\n");
    else
      print_error("ERROR: The Design Binary is in format version %lld; this build reads version %d only. Load the "
                  "netlist again and save a new Design Binary.\n",
                  version, FORMATVERSION);
    return false;
  }
  print_info("INFO: Binary Header successfully read!\n");
  return true;
}

// The checksum tag and digits, then the body they cover: the rest of the file.
bool check_checksum(Reader& r, const std::string& buf, const std::string& path) {
  uint64_t stored = 0;
  bool ok = r.tag("K") && r.left() >= CHECKSUMDIGITS;
  for (size_t i = 0; ok && i < CHECKSUMDIGITS; ++i) {
    const char c = buf[r.pos() + i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    ok = digit >= 0;
    stored = stored << 4 | uint64_t(digit & 15);
  }
  if (ok) {
    r.skip(CHECKSUMDIGITS);
    ok = designbinary_checksum(std::string_view(buf).substr(r.pos())) == stored;
  }
  if (!ok)
    print_error("ERROR: Design Binary %s does not match the checksum it was saved with: the snapshot is damaged\n",
                path.c_str());
  return ok;
}

// A section tag; its own message when missing.
bool section_tag(Reader& r, const char* tag, const char* message) {
  if (r.tag(tag)) return true;
  print_error("%s\n", message);
  return false;
}

// Field errors have one message form: what was wrong and where.
bool field_error(const Reader& r) {
  print_error("ERROR: Invalid Design Binary: %s.\n", r.error().c_str());
  return false;
}

// The first problem found in the records read, in the message form of field errors; the
// text of a problem is only made when there is one.
class Problems {
 public:
  template <class Text>
  void need(bool ok, Text&& what) {
    if (!ok && first_.empty()) first_ = what();
  }
  bool none() const { return first_.empty(); }
  bool report() const {
    if (none()) return true;
    print_error("ERROR: Invalid Design Binary: %s.\n", first_.c_str());
    return false;
  }

 private:
  std::string first_;
};

// Every stored reference must name a record of the file (or a library cell of the
// loaded library): the tables are used without further checks afterwards.
bool check_references(int step) {
  const DesignStep& d = design[step];
  Problems p;
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    const hashref lc = sl.rec.libcell;
    p.need(lc.none() || (lc.bucket <= library.librarycompnum() && library.libhash.valid(lc)),
           [&] { return "component " + sl.name + " names a library cell that does not exist"; });
  });
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    for (hashref h : sl.rec.cons)
      p.need(d.gatepins.valid(h), [&] { return "gatepin " + sl.name + " connects to a missing gatepin"; });
    p.need(sl.rec.specialnet.none() || d.specialnets.valid(sl.rec.specialnet),
           [&] { return "gatepin " + sl.name + " names a missing special net"; });
    p.need(sl.rec.net.none() || d.nets.valid(sl.rec.net), [&] { return "gatepin " + sl.name + " names a missing net"; });
  });
  auto members = [&](const KeyedTable<NetRec>& t, const char* what) {
    t.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
      for (hashref h : sl.rec.gatepins)
        p.need(d.gatepins.valid(h), [&] { return std::string(what) + " " + sl.name + " holds a missing gatepin"; });
    });
  };
  members(d.nets, "net");
  members(d.specialnets, "special net");
  d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
    for (hashref h : sl.rec.components)
      p.need(d.components.valid(h), [&] { return "module " + sl.name + " holds a missing component"; });
    for (hashref h : sl.rec.gatepins)
      p.need(d.gatepins.valid(h), [&] { return "module " + sl.name + " holds a missing gatepin"; });
    for (hashref h : sl.rec.submodules)
      p.need(d.modules.valid(h), [&] { return "module " + sl.name + " holds a missing submodule"; });
  });
  return p.report();
}

// A list that names one record twice. Most lists are short: those are compared pair by
// pair without a sorted copy.
template <class R>
bool has_duplicate(const basic_hashref_list<R>& l, hashref& twice) {
  if (l.size() <= 16) {
    for (size_t i = 0; i < l.size(); ++i)
      for (size_t j = i + 1; j < l.size(); ++j)
        if (l[i] == l[j]) {
          twice = l[i];
          return true;
        }
    return false;
  }
  std::vector<hashref> sorted(l.begin(), l.end());
  std::sort(sorted.begin(), sorted.end());
  const auto it = std::adjacent_find(sorted.begin(), sorted.end());
  if (it == sorted.end()) return false;
  twice = *it;
  return true;
}

// The lists and counts must be those the Verilog reader builds: the walks that follow the
// load trust them. The hierarchy is a tree (a loop of submodules would make the area pass
// sweep for ever), every component belongs to one module once, no connection, net or
// special-net list names a gatepin twice, and a module counts as its own components its
// cells and its submodule instances. (A module's gatepin list may name a gatepin twice: the
// reader lists a port that a port is assigned to again.)
bool check_lists(int step) {
  const DesignStep& d = design[step];
  Problems p;
  hashref twice;
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    p.need(!has_duplicate(sl.rec.cons, twice),
         [&] { return "gatepin " + sl.name + " lists its connection to " + d.gatepins.name(twice) + " twice"; });
  });
  auto members = [&](const KeyedTable<NetRec>& t, const char* what) {
    t.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
      p.need(!has_duplicate(sl.rec.gatepins, twice),
           [&] { return std::string(what) + " " + sl.name + " lists gatepin " + d.gatepins.name(twice) + " twice"; });
    });
  };
  members(d.nets, "net");
  members(d.specialnets, "special net");

  std::unordered_map<hashref, hashref, hashref_hash> owner, parent;
  d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>& sl) {
    const ModuleRec& rec = sl.rec;
    for (hashref c : rec.components) {
      // C++17 lambdas cannot capture a structured binding: the iterator is named plainly.
      const auto placed = owner.emplace(c, m);
      const auto at = placed.first;
      p.need(placed.second, [&] {
        return "component " + d.components.name(c) + " is listed by module " + d.modules.name(at->second) +
               (at->second == m ? " twice" : " and by module " + sl.name);
      });
    }
    for (hashref s : rec.submodules) {
      p.need(s != m, [&] { return "module " + sl.name + " lists itself as a submodule"; });
      const auto placed = parent.emplace(s, m);
      const auto at = placed.first;
      p.need(placed.second, [&] {
        return "module " + d.modules.name(s) + " is a submodule of module " + d.modules.name(at->second) +
               (at->second == m ? " twice" : " and of module " + sl.name);
      });
    }
    p.need(rec.owncomponents == rec.components.size() + rec.submodules.size(), [&] {
      return "module " + sl.name + " counts " + std::to_string(rec.owncomponents) + " components of its own but lists " +
             std::to_string(rec.components.size()) + " components and " + std::to_string(rec.submodules.size()) +
             " submodules";
    });
  });
  // With one parent at most per module, a loop is a chain of parents that comes back to a
  // module of the same walk.
  if (p.none()) {
    std::unordered_map<hashref, int, hashref_hash> state;  // 1 on the current walk, 2 done
    std::vector<hashref> walk;
    d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>&) {
      walk.clear();
      hashref at = m;
      for (;;) {
        int& st = state[at];
        if (st == 2) break;
        if (st == 1) {
          p.need(false, [&] { return "module " + d.modules.name(at) + " instantiates itself through its submodules"; });
          break;
        }
        st = 1;
        walk.push_back(at);
        const auto up = parent.find(at);
        if (up == parent.end()) break;
        at = up->second;
      }
      for (hashref w : walk) state[w] = 2;
    });
  }
  return p.report();
}

// The header port tables are not in the file: they follow from the port entries.
bool rebuild_porttables(int step) {
  bool ok = true;
  design[step].modules.for_each([&](hashref, KeyedSlot<ModuleRec>& sl) {
    if (ok && !rebuild_module_porttable(sl.rec)) {
      print_error("ERROR: Invalid Design Binary: the ports of module %s do not form a module header.\n",
                  sl.name.c_str());
      ok = false;
    }
  });
  return ok;
}

bool read_design(Reader& r, const std::string& buf, const std::string& path, int step) {
  if (!read_header(r) || !check_checksum(r, buf, path)) return false;

  DesignStep& d = design[step];
  uint64_t instances = 0, pins = 0;
  if (!r.tag("T") || !r.u8(instances, "instance count") || !r.u8(pins, "pin count")) return field_error(r);

  uint64_t n = 0;
  if (!section_tag(r, "CS", "ERROR: Expected CS Section Start!")) return false;
  if (!section_count(r, n, "component count")) return field_error(r);
  init_componenthash(step, n);
  if (!read_section(r, design[step].components, n, "component", [&](ComponentRec& c) {
        return r.ref(c.libcell, UINT64_MAX, true, "library cell reference");
      }))
    return field_error(r);
  print_info("INFO: Components Section successfully read (%lu Components).\n", (unsigned long)n);
  if (!section_tag(r, "CE", "ERROR: Expected CE Section End!")) return false;

  // Gatepins reference special nets and nets that come later: their counts are checked
  // here, their records once everything is read.
  if (!section_tag(r, "GS", "ERROR: Expected GS Section Start!")) return false;
  n = 0;
  const bool hasgatepins = !r.absent();
  if (hasgatepins && !section_count(r, n, "gatepin count")) return field_error(r);
  init_gatepinhash(step, n);
  if (hasgatepins && !read_section(r, design[step].gatepins, n, "gatepin", [&](GatepinRec& g) {
        return r.list(g.cons, n, "gatepin connection") && r.ref(g.specialnet, UINT64_MAX, true, "special net reference") &&
               r.ref(g.net, UINT64_MAX, true, "net reference");
      }))
    return field_error(r);
  const uint64_t gatepins = n;
  print_info("INFO: Gatepins Section successfully read (%lu Gatepins).\n", (unsigned long)n);
  if (!section_tag(r, "GE", "ERROR: Expected GE Section End!")) return false;

  auto netrecord = [&](NetRec& net) { return r.list(net.gatepins, gatepins, "net member"); };
  if (!section_tag(r, "NS", "ERROR: Expected NS Section Start!")) return false;
  n = 0;
  const bool hasnets = !r.absent();
  if (hasnets && !section_count(r, n, "net count")) return field_error(r);
  init_nets(step, n);
  if (hasnets && !read_section(r, design[step].nets, n, "net", netrecord)) return field_error(r);
  print_info("INFO: Nets Section successfully read (%lu Nets).\n", (unsigned long)n);
  if (!section_tag(r, "NE", "ERROR: Expected NE Section End!")) return false;

  if (!section_tag(r, "SS", "ERROR: Expected SS Section Start!")) return false;
  if (!section_count(r, n, "special net count")) return field_error(r);
  init_specialnets(step, n);
  if (!read_section(r, design[step].specialnets, n, "special net", netrecord)) return field_error(r);
  print_info("INFO: Special Nets Section successfully read (%lu Special Nets).\n", (unsigned long)n);
  if (!section_tag(r, "SE", "ERROR: Expected SE Section End!")) return false;

  if (!section_tag(r, "MS", "ERROR: Expected MS Section Start!")) return false;
  if (!section_count(r, n, "module count")) return field_error(r);
  init_modules(step, n);
  const uint64_t components = componentnum(step), modules = n;
  if (!read_section(r, design[step].modules, n, "module", [&](ModuleRec& m) {
        if (!r.absent() && !r.text(m.instancename, "instance name")) return false;
        if (!r.text(m.hierarchyname, "hierarchical name")) return false;
        if (!r.absent()) {
          uint64_t k = 0;
          if (!r.count(k, 17, "port count")) return false;
          m.ports.resize(size_t(k));
          for (ModulePortEntry& p : m.ports) {
            uint64_t order = 0;
            if (!r.text(p.name, "port name") || !r.d1(p.direction, "port direction") || !r.u8(order, "port order"))
              return false;
            if (p.direction > PORT_INOUT) return r.fail("port direction " + std::to_string(p.direction));
            p.order = order == ORDERNONE ? -1 : int64_t(order);
          }
        }
        return r.list(m.components, components, "module component") &&
               r.list(m.gatepins, gatepins, "module gatepin") && r.list(m.submodules, modules, "submodule") &&
               r.u8(m.owncomponents, "module component count") && r.u8(m.owngatepins, "module gatepin count") &&
               r.u8(m.totalcomponents, "module total component count") &&
               r.u8(m.totalgatepins, "module total gatepin count");
      }))
    return field_error(r);
  print_info("INFO: Verilog Modules Section successfully read (%lu Verilog Modules).\n", (unsigned long)n);
  if (!r.tag("ME") || !r.tag("ENDQELB") || r.left() != 0) {
    print_error("ERROR: Expected ME Section End!\n");
    return false;
  }
  if (!check_references(step) || !check_lists(step) || !rebuild_porttables(step)) return false;
  d.allcomponentnum = instances;
  d.allgatepinnum = pins;
  print_info("INFO: Binary Footer successfully read!\n");
  return true;
}

}  // namespace

// FNV-1a, 64 bits: any one changed byte changes it, and it is cheap beside the parsing.
uint64_t designbinary_checksum(std::string_view bytes, uint64_t sum) {
  for (const char c : bytes) {
    sum ^= uint8_t(c);
    sum *= 0x100000001b3ull;
  }
  return sum;
}

int savedesignbinary(const std::string& path, int step) {
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to create binary file %s, to save Design Binary.\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  Writer w(f);
  size_t checksumat = 0;
  write_design(w, step, checksumat);
  if (w.flush() && (fseek(f, long(checksumat), SEEK_SET) != 0 || fputs(hex16(w.checksum()).c_str(), f) == EOF))
    w.fail(std::string("the checksum could not be written: ") + strerror(errno));
  if (w.failed()) {
    // A file that cannot be read back whole is worse than none: the temporary goes, the target
    // stays as it was.
    print_error("ERROR: Cannot Save Design Binary %s: %s.\n", path.c_str(), w.error().c_str());
    return -1;
  }
  return file.commit("Design Binary") ? 0 : -1;
}

int processdesignbinary(const std::string& path, int step) {
  const DesignStep& d = design[step];
  std::string buf;
  if (!read_regular_file(path, buf)) {
    print_warning("WARNING: Unable to read binary file %s, to load Design Binary.\n", path.c_str());
    return -1;
  }
  if (d.gatepins.built() || d.components.built() || d.modules.built()) {
    print_error("ERROR: The Current Flow Step already holds Design Data.\n");
    return -1;
  }
  Reader r(buf);
  if (read_design(r, buf, path, step)) return 0;
  // Nothing half-read stays: the step is as empty as before the load.
  clear_step_tables(step);
  return -1;
}
