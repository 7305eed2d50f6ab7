#include "netlist/design_snapshot.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "netlist/module_table.h"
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

std::string revision_text() {
  std::string r = TALVO_REVISION;
  r.resize(REVISIONLENGTH, ' ');
  return r;
}

// ---- writer ---------------------------------------------------------------------------------

class Writer {
 public:
  explicit Writer(FILE* f) : f_(f) {}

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
  void list(const hashref_list& l, const char* what) {
    if (l.empty()) return raw("0");
    u8(l.size(), what);
    for (hashref r : l) ref(r, what);
  }
  bool flush() {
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

void write_design(Writer& w, int step) {
  const DesignStep& d = design[step];
  w.raw("QELB");
  w.raw("V");
  w.raw(std::to_string(REVISIONLENGTH));
  w.raw(revision_text());
  w.raw("H");
  w.raw(std::to_string(HASHDEPTH));
  w.raw("S");
  w.raw(std::to_string(SPECIALNETNUM));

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
  // The literal `t` next (not consumed otherwise).
  bool tag(const char* t) {
    const size_t n = strlen(t);
    if (left() < n || b_.compare(pos_, n, t) != 0) return false;
    pos_ += n;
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
    if (!u8(r.bucket, what) || !i4(r.slot, what)) return false;
    if (r.bucket == 0 && none) {
      if (r.slot != 0 && r.slot != -1) return fail(std::string(what) + " has a slot but no bucket");
      r = hashref{};
      return true;
    }
    if (r.bucket < 1 || r.bucket > n) return fail(std::string(what) + " bucket beyond the table");
    if (r.slot < 0 || r.slot >= HASHDEPTH) return fail(std::string(what) + " slot beyond the bucket depth");
    return true;
  }
  bool list(hashref_list& l, uint64_t n, const char* what) {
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
  print_info("INFO: Binary Header successfully read!\n");
  return true;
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

// Every stored reference must name a record of the file (or a library cell of the
// loaded library): the tables are used without further checks afterwards.
bool check_references(int step) {
  const DesignStep& d = design[step];
  std::string bad;
  auto need = [&](bool ok, const std::string& what) {
    if (!ok && bad.empty()) bad = what;
  };
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    const hashref lc = sl.rec.libcell;
    need(lc.none() || (lc.bucket <= library.librarycompnum() && library.libhash.valid(lc)),
         "component " + sl.name + " names a library cell that does not exist");
  });
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    for (hashref h : sl.rec.cons) need(d.gatepins.valid(h), "gatepin " + sl.name + " connects to a missing gatepin");
    need(sl.rec.specialnet.none() || d.specialnets.valid(sl.rec.specialnet),
         "gatepin " + sl.name + " names a missing special net");
    need(sl.rec.net.none() || d.nets.valid(sl.rec.net), "gatepin " + sl.name + " names a missing net");
  });
  auto members = [&](const KeyedTable<NetRec>& t, const char* what) {
    t.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
      for (hashref h : sl.rec.gatepins)
        need(d.gatepins.valid(h), std::string(what) + " " + sl.name + " holds a missing gatepin");
    });
  };
  members(d.nets, "net");
  members(d.specialnets, "special net");
  d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
    for (hashref h : sl.rec.components) need(d.components.valid(h), "module " + sl.name + " holds a missing component");
    for (hashref h : sl.rec.gatepins) need(d.gatepins.valid(h), "module " + sl.name + " holds a missing gatepin");
    for (hashref h : sl.rec.submodules) need(d.modules.valid(h), "module " + sl.name + " holds a missing submodule");
  });
  if (bad.empty()) return true;
  print_error("ERROR: Invalid Design Binary: %s.\n", bad.c_str());
  return false;
}

bool read_design(Reader& r, int step) {
  if (!read_header(r)) return false;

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
  if (!check_references(step)) return false;
  print_info("INFO: Binary Footer successfully read!\n");
  return true;
}

}  // namespace

int savedesignbinary(const std::string& path, int step) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    print_warning("WARNING: Unable to create binary file %s, to save Design Binary.\n", path.c_str());
    return -1;
  }
  Writer w(f);
  write_design(w, step);
  w.flush();
  const bool closed = fclose(f) == 0;
  if (!closed) w.fail("the file could not be closed");
  if (w.failed()) {
    // A file that cannot be read back whole is worse than none.
    remove(path.c_str());
    print_error("ERROR: Cannot Save Design Binary %s: %s.\n", path.c_str(), w.error().c_str());
    return -1;
  }
  return 0;
}

int processdesignbinary(const std::string& path, int step) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    print_warning("WARNING: Unable to read binary file %s, to load Design Binary.\n", path.c_str());
    return -1;
  }
  const DesignStep& d = design[step];
  if (d.gatepins.built() || d.components.built() || d.modules.built()) {
    print_error("ERROR: The Current Flow Step already holds Design Data.\n");
    return -1;
  }
  const std::string buf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader r(buf);
  if (read_design(r, step)) return 0;
  // Nothing half-read stays: the step is as empty as before the load.
  clear_step_tables(step);
  return -1;
}
