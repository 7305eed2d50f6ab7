#include "io/def_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/def_reader.h"
#include "io/file_banner.h"
#include "io/floorplan_scripts.h"
#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/toplevel_pins.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"

namespace {

// Text gathered in one block of characters and written a block at a time: a million-component
// file is written at disk speed, not at the speed of one formatted call per field.
class DefOut {
 public:
  explicit DefOut(FILE* f) : f_(f), buf_(new char[kBlock]), p_(buf_.get()), end_(buf_.get() + kBlock) {}
  ~DefOut() { flush(); }
  DefOut(const DefOut&) = delete;
  DefOut& operator=(const DefOut&) = delete;

  DefOut& operator<<(std::string_view s) {
    if (size_t(end_ - p_) < s.size()) {
      flush();
      if (s.size() > kBlock) {
        fwrite(s.data(), 1, s.size(), f_);
        return *this;
      }
    }
    std::memcpy(p_, s.data(), s.size());
    p_ += s.size();
    return *this;
  }
  // A string literal: its length is known when compiled (a char array holding a shorter text
  // must be passed as a string_view).
  template <size_t N>
  DefOut& operator<<(const char (&s)[N]) {
    static_assert(N <= 256, "a literal fits a block");
    if (size_t(end_ - p_) < N) flush();
    std::memcpy(p_, s, N - 1);
    p_ += N - 1;
    return *this;
  }
  DefOut& operator<<(char c) {
    if (p_ == end_) flush();
    *p_++ = c;
    return *this;
  }
  DefOut& operator<<(int64_t v) {
    if (end_ - p_ < 20) flush();
    p_ = std::to_chars(p_, end_, v).ptr;
    return *this;
  }
  DefOut& operator<<(uint64_t v) { return *this << int64_t(v); }
  void flush() {
    if (p_ != buf_.get()) fwrite(buf_.get(), 1, size_t(p_ - buf_.get()), f_);
    p_ = buf_.get();
  }

 private:
  static constexpr size_t kBlock = size_t(1) << 20;
  FILE* f_;
  std::unique_ptr<char[]> buf_;
  char* p_;
  char* end_;
};

// Visits the used components in table order, as the table's for_each, reading ahead: records
// and names lie in memory in load order, not in table order, so each visit would otherwise wait
// for memory. The walk holds the table order (16 bytes a component) while it runs. `also` is
// told of each used component a few visits ahead, to read ahead what the visit needs besides.
template <class F, class Also>
void for_each_component_ahead(int step, F&& f, Also&& also) {
  const auto& t = design[step].components;
  std::vector<hashref> order;
  order.reserve(t.record_numbers());
  t.for_each_number([&](hashref r, uint32_t) { order.push_back(r); });
  constexpr size_t ahead = 16;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k + ahead < order.size()) __builtin_prefetch(&t.slot(order[k + ahead]));
    if (k + ahead / 2 < order.size()) {
      const auto& next = t.slot(order[k + ahead / 2]);
      if (next.used == 1) {
        __builtin_prefetch(next.name.data());
        also(order[k + ahead / 2]);
      }
    }
    const auto& sl = t.slot(order[k]);
    if (sl.used == 1) f(order[k], sl);
  }
}
template <class F>
void for_each_component_ahead(int step, F&& f) {
  for_each_component_ahead(step, f, [](hashref) {});
}

// A length in database units; signed, so that a position outside the die keeps its sign.
int64_t dbu(double microns) { return int64_t(std::llround(double(unitvalue) * microns)); }
int64_t dbu_truncated(double microns) { return int64_t(double(unitvalue) * microns); }

std::string port_def_name(std::string name) {
  replace_busexpansion(name, 0);
  return name;
}

const char* const directionwords[4] = {"UNKNOWN", "INPUT", "OUTPUT", "INOUT"};

// "\n  + LAYER name ( x1 y1 ) ( x2 y2 )" of a pin the pin layers draw on a side: as wide as the
// side's pin and as deep into the die. The shape is the one before the pin's orientation turns
// it: a South pin (y at the die's height, orientation N) reaches down from its point, a North
// pin (y 0, turned by S) up, a West pin (E) and an East pin (W) sideways into the die.
void write_pin_layer_shape(DefOut& out, int side) {
  const bool horizontal = side == SIDE_WEST || side == SIDE_EAST;
  const int k = horizontal ? 1 : 0;
  const int64_t s = dbu_truncated(pinsize[k] / 2), h = dbu_truncated(pinheight[k]);
  out << "\n  + LAYER " << (horizontal ? pinlayernameh : pinlayernamev) << " ( " << -s << ' ' << (horizontal ? 0 : -h)
      << " ) ( " << s << ' ' << (horizontal ? h : 0) << " )";
}

// The DEF names of the components, each made once: a net lists a component once for every pin
// it has on the net, and making a name costs a module look-up. A name whose making printed the
// flattened-instance warning is made again at every ask, so that the console shows the same.
// Kept in one block of characters; beside it, per component, where its name is and its cell, so
// that a net's pin entry reads one record for both (16 bytes a component besides the names).
class DefNames {
 public:
  explicit DefNames(int step) : step_(step), made_(design[step].components.record_numbers()) {}
  // The name, valid until the next ask, and the record number of the component's cell; false
  // (after the ERROR line) when the module is unknown.
  bool get(hashref c, std::string_view& name, uint32_t& cell) {
    const uint32_t i = design[step_].components.record_number(c);
    const bool keepable = i < made_.size();
    if (keepable && made_[i].at != 0) {
      name = std::string_view(chars_.data() + (made_[i].at - 1), made_[i].length);
      cell = made_[i].cell;
      return true;
    }
    bool warned = false;
    if (get_component_flat_module_hierarchy_name(c, scratch_, step_, &warned, memo_) != 1) return false;
    name = scratch_;
    cell = library.libhash.record_number(design[step_].components[c].libcell);
    if (!keepable || warned || scratch_.size() > UINT32_MAX) return true;
    made_[i] = {chars_.size() + 1, uint32_t(scratch_.size()), cell};
    chars_.append(scratch_);
    return true;
  }
  bool get(hashref c, std::string_view& name) {
    uint32_t cell = 0;
    return get(c, name, cell);
  }

 private:
  struct made {
    uint64_t at = 0;  // 1 + the name's place in chars_, 0 not made yet
    uint32_t length = 0;
    uint32_t cell = 0;
  };
  int step_;
  std::vector<made> made_;  // by record number
  std::string chars_;
  std::string scratch_;
  FlatNameMemo memo_;
};

bool write_component(DefOut& out, hashref c, int step, DefNames& names) {
  const DesignStep& d = design[step];
  std::string_view name;
  if (!names.get(c, name)) return false;
  const ComponentRec& r = d.components[c];
  out << "- " << name << ' ' << library.libhash.name(r.libcell) << " \n  + "
      << ((cc_component_state(step, c) & 2) ? "FIXED" : "PLACED") << " ( " << dbu(r.x) << ' ' << dbu(r.y) << " ) "
      << std::string_view(def_orientation_words[r.orientation & 7]) << " ;\n";
  return true;
}

// The DEF names of the library pins, by the cell's record number, made once for the library: a
// net statement names a pin for every entry it lists.
class PinNames {
 public:
  PinNames() : cells_(library.libhash.record_numbers()) {
    library.libhash.for_each([&](hashref lc, const auto& sl) {
      const uint32_t i = library.libhash.record_number(lc);
      if (i >= cells_.size()) return;
      for (const libpin_record& p : sl.rec.pins) {
        cells_[i].push_back(p.name);
        replace_busexpansion(cells_[i].back(), 0);
      }
    });
  }
  // The name of the cell's pin; empty for a pin the cell does not have.
  std::string_view get(uint32_t cell, int libpin) const {
    if (cell >= cells_.size() || libpin < 0 || size_t(libpin) >= cells_[cell].size()) return {};
    return cells_[cell][size_t(libpin)];
  }

 private:
  std::vector<std::vector<std::string>> cells_;
};

// "\n  ( name pin )" for one pin-level entry.
bool write_net_pin(DefOut& out, hashref c, int libpin, DefNames& names, const PinNames& pins) {
  std::string_view name;
  uint32_t cell = 0;
  if (!names.get(c, name, cell)) return false;
  out << "\n  ( " << name << ' ' << pins.get(cell, libpin) << " )";
  return true;
}

// The nets of the top-level ports as the file shows them. Ports that an assign makes one net
// (a port's list names the other's gatepin) are one net of the file, named after the input
// among them, else the first; a router would leave apart what two nets list. A port net that
// a constant drives carries the constant as its USE (POWER for 1, GROUND for 0), and the pins
// a constant ties besides make one net of that USE per constant: DEF has no other word for a
// tie, and a reader that knows none keeps the pins on a net of their own.
class PortNets {
 public:
  explicit PortNets(int step);
  // The port whose name p's net takes; the ports of that net in port order, it first.
  size_t leader(size_t p) const { return leader_[find(p)]; }
  const std::vector<size_t>& members(size_t leader) const { return members_[leader]; }
  // 0 or 1 when a constant drives the net of p, else -1.
  int tie(size_t p) const { return tie_[find(p)]; }
  // The pins the constant ties outside the port nets, and the name of their net.
  const std::vector<ccnet_pin>& constant_pins(int v) const { return constantpins_[v]; }
  const std::string& constant_name(int v) const { return constantnames_[v]; }
  uint64_t nets() const { return leaders_ + !constantpins_[0].empty() + !constantpins_[1].empty(); }

 private:
  size_t find(size_t p) const {
    while (parent_[p] != p) p = parent_[p];
    return p;
  }
  std::vector<size_t> parent_, leader_;
  std::vector<std::vector<size_t>> members_;
  std::vector<int> tie_;
  std::vector<ccnet_pin> constantpins_[2];
  std::string constantnames_[2];
  uint64_t leaders_ = 0;
};

// A component pin as one number: record number and library pin.
uint64_t pin_key(const DesignStep& d, hashref c, int libpin) {
  return (uint64_t(d.components.record_number(c)) << 24) ^ uint64_t(uint32_t(libpin));
}

PortNets::PortNets(int step) {
  const DesignStep& d = design[step];
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  const size_t n = ports.size();
  parent_.resize(n);
  for (size_t p = 0; p < n; ++p) parent_[p] = p;
  std::unordered_map<hashref, size_t, hashref_hash> portofgatepin;
  const std::string& module = d.modules.name(moduleportspmhash[step]);
  for (size_t p = 0; p < n; ++p) {
    hashref g;
    if (d.gatepins.find(join_name(module, ports[p].name), g)) portofgatepin.emplace(g, p);
  }
  // The walks of the net model, on the program's visit marks (made at the first walk when
  // there are none).
  bool ownmarks = false;
  hashref_list entries;
  std::vector<int> libpins;
  auto walk = [&](hashref g) {
    if (!gatepinhashv.exists()) {
      init_gatepinhashv(step);
      ownmarks = true;
    }
    entries.clear();
    libpins.clear();
    gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, REACH_FANOUT, 1, entries, libpins,
                                                               step);
    reinit_gatepinhashv(step);
  };
  // A port whose list names a module gatepin (another port, or a submodule's port behind which
  // an assign may lead to another) is one net with every top-level port its walk meets.
  const auto* records = moduleportsccp[step].get();
  for (const auto& [g, p] : portofgatepin) {
    if (!records || p >= records->size()) continue;
    const auto& cc = (*records)[p].cc;
    if (std::none_of(cc.begin(), cc.end(), [](const ccportp_entry& e) { return e.type == CC_ENTRY_MODULEGATEPIN; }))
      continue;
    walk(g);
    for (size_t k = 0; k < entries.size(); ++k) {
      const auto q = libpins[k] < 0 ? portofgatepin.find(entries[k]) : portofgatepin.end();
      if (q == portofgatepin.end()) continue;
      const size_t a = find(p), b = find(q->second);
      if (a != b) parent_[std::max(a, b)] = std::min(a, b);
    }
  }
  leader_.assign(n, SIZE_MAX);
  members_.resize(n);
  tie_.assign(n, -1);
  for (size_t p = 0; p < n; ++p) {
    const size_t r = find(p);
    auto drives = [&](size_t q) { return ports[q].direction == PORT_INPUT || ports[q].direction == PORT_INOUT; };
    if (leader_[r] == SIZE_MAX || (drives(p) && !drives(leader_[r]))) leader_[r] = p;
  }
  for (size_t p = 0; p < n; ++p) {
    const size_t l = leader_[find(p)];
    if (p == l) ++leaders_;
    if (p != l) members_[l].push_back(p);
  }
  for (size_t p = 0; p < n; ++p)
    if (leader_[find(p)] == p) members_[p].insert(members_[p].begin(), p);

  // What each constant of each module drives, through the hierarchy: ports and input pins.
  std::vector<hashref> constants[2];
  d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
    for (int v = 0; v < 2; ++v) {
      hashref g;
      if (d.gatepins.find(join_name(sl.name, v ? "1'b1" : "1'b0"), g)) constants[v].push_back(g);
    }
  });
  std::vector<std::pair<hashref, int>> reached[2];
  for (int v = 0; v < 2; ++v)
    for (hashref g : constants[v]) {
      walk(g);
      for (size_t k = 0; k < entries.size(); ++k) {
        if (libpins[k] >= 0) {
          reached[v].emplace_back(entries[k], libpins[k]);
          continue;
        }
        const auto q = portofgatepin.find(entries[k]);
        if (q != portofgatepin.end()) tie_[find(q->second)] = v;
      }
    }
  if (ownmarks) clear_gatepinhashv();
  // A pin on a tied port's net is written there.
  std::unordered_set<uint64_t> written;
  for (size_t p = 0; records && p < n && p < records->size(); ++p)
    if (tie_[find(p)] >= 0)
      for (const ccportp_entry& e : (*records)[p].cc)
        if (e.type == CC_ENTRY_COMPONENT) written.insert(pin_key(d, e.ref, e.libpin));
  std::unordered_set<std::string> portnames;
  for (const ModulePortEntry& e : ports) portnames.insert(port_def_name(e.name));
  for (int v = 0; v < 2; ++v) {
    for (const auto& [c, libpin] : reached[v])
      if (written.insert(pin_key(d, c, libpin)).second) constantpins_[v].push_back(ccnet_pin{c, libpin});
    const std::string wanted = v ? "constant1b1" : "constant1b0";
    constantnames_[v] = wanted;
    for (int k = 1; portnames.count(constantnames_[v]); ++k) constantnames_[v] = wanted + "_" + std::to_string(k);
  }
}

const char* const usewords[2] = {"GROUND", "POWER"};

int write_nets(DefOut& out, int step, DefNames& names, const PortNets& portnets) {
  uint64_t componentnets = 0;
  if (!visit_unique_ccnets(step, [&](const ccnet_record& net) { componentnets += net.port < 0; })) componentnets = 0;
  out << "\nNETS " << portnets.nets() + componentnets << " ;\n";
  const PinNames pins;
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  const DesignStep& d = design[step];
  const auto* records = moduleportsccp[step].get();
  std::string_view name;
  std::unordered_set<uint64_t> onnet;
  for (size_t p = 0; p < ports.size(); ++p) {
    if (portnets.leader(p) != p) continue;
    const std::vector<size_t>& members = portnets.members(p);
    out << "- " << port_def_name(ports[p].name);
    for (size_t q : members) out << "\n  ( PIN " << port_def_name(ports[q].name) << " )";
    // The ports of one net list the same pins: each is written once.
    onnet.clear();
    for (size_t q : members)
      if (records && q < records->size())
        for (const ccportp_entry& e : (*records)[q].cc) {
          if (e.type != CC_ENTRY_COMPONENT) continue;
          if (members.size() > 1 && !onnet.insert(pin_key(d, e.ref, e.libpin)).second) continue;
          if (!write_net_pin(out, e.ref, e.libpin, names, pins)) return -1;
        }
    if (portnets.tie(p) >= 0) out << "\n  + USE " << usewords[portnets.tie(p)];
    out << " ;\n";
  }
  int rc = 0;
  std::vector<uint64_t> driven;
  const PortListedComponents listed(step);
  const auto aheadlist = [&](hashref c) {
    if (cccomponenthashp[step]) __builtin_prefetch((*cccomponenthashp[step])[c].cc.data());
  };
  for_each_component_ahead(step, [&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (rc != 0 || !cccomponenthashp[step]) return;
    const std::vector<ccpin_entry>& list = (*cccomponenthashp[step])[c].cc;
    if (list.empty()) return;
    const libcell_record& cell = library.libhash[sl.rec.libcell];
    bool open = false, skipping = false;
    for (const ccpin_entry& e : list) {
      // A group starts at the component's own output pin.
      const bool self = e.component == c && e.libpin >= 0 && size_t(e.libpin) < cell.pins.size() &&
                        cell.pins[size_t(e.libpin)].direction == LIBPIN_OUTPUT;
      if (self) {
        if (open) out << " ;\n";
        open = false;
        // A pin that drives a top-level output was written with the port's net.
        driven.clear();
        skipping = listed.may_be_listed(c) && get_component_toplevel_pins_to_component_pin(c, e.libpin, driven, step) > 0;
        if (skipping) continue;
        uint32_t cellnumber = 0;
        if (!names.get(c, name, cellnumber)) {
          rc = -1;
          return;
        }
        out << "- " << name << "_net_" << pins.get(cellnumber, e.libpin);
        open = true;
      } else if (skipping || !open) {
        continue;
      }
      if (!write_net_pin(out, e.component, e.libpin, names, pins)) {
        rc = -1;
        return;
      }
    }
    if (open) out << " ;\n";
  }, aheadlist);
  if (rc != 0) return -1;
  for (int v = 0; v < 2; ++v) {
    const std::vector<ccnet_pin>& tied = portnets.constant_pins(v);
    if (tied.empty()) continue;
    out << "- " << portnets.constant_name(v);
    for (const ccnet_pin& e : tied)
      if (!write_net_pin(out, e.component, e.libpin, names, pins)) return -1;
    out << "\n  + USE " << usewords[v] << " ;\n";
  }
  out << "END NETS\n";
  return 0;
}

}  // namespace

bool component_def_name(hashref component, int step, std::string& name) {
  return get_component_flat_module_hierarchy_name(component, name, step) == 1;
}

int saveDEF(const std::string& path, int step, bool legal, bool nets) {
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to save DEF to file %s.\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  const DesignStep& d = design[step];
  savetclheader(f, step);
  int rc = 0;
  {
    DefOut out(f);
    out << "VERSION 5.7 ;\nDIVIDERCHAR \"/\" ;\nBUSBITCHARS \"[]\" ;\nDESIGN " << d.modules.name(d.topmodule)
        << " ;\n\n";
    out << "UNITS DISTANCE MICRONS " << unitvalue << " ;\n";
    out << formatted_text(
        "PROPERTYDEFINITIONS\nDESIGN FE_CORE_BOX_LL_X REAL %.3f ;\nDESIGN FE_CORE_BOX_UR_X REAL %.3f ;\n"
        "DESIGN FE_CORE_BOX_LL_Y REAL %.3f ;\nDESIGN FE_CORE_BOX_UR_Y REAL %.3f ;\nEND PROPERTYDEFINITIONS \n\n",
        corexoffset[step], corexoffset[step] + coreareax[step], coreyoffset[step], coreyoffset[step] + coreareay[step]);
    out << "DIEAREA ( 0 0 ) ( " << dbu(dieareax[step]) << ' ' << dbu(dieareay[step]) << " ) ;\n\n";
    std::set<std::string> gapblockages;
    for (uint64_t r = 0; r < rownum(step); ++r) {
      const defrows_record& row = d.rows[r];
      double sw = 0, sh = 0;
      lefsite_getsite(row.site.c_str(), &sw, &sh);
      const int orientation = r < rows[step].size() ? rows[step][r].orientation : 0;
      auto write_row = [&](const std::string& name, double x, double width) {
        out << "ROW " << name << ' ' << row.site << ' ' << dbu(x) << ' ' << dbu(row.y) << ' '
            << def_orientation_words[orientation & 7] << " DO " << int64_t(sw > 0 ? std::llround(width / sw) : 0)
            << " BY 1 STEP " << dbu(sw) << " 0 ;\n";
      };
      // A row read in parts is written in its parts; the blockages of its gaps are not written.
      if (row.segments.size() > 1) {
        for (const defrow_segment& part : row.segments) write_row(part.name, part.x, part.width);
        gapblockages.insert(row.gapblockages.begin(), row.gapblockages.end());
      } else {
        write_row(row.name, row.x, row.width);
      }
    }
    if (library.librarylayernum() != 0) {
      out << '\n';
      library.liblayerhash.for_each([&](hashref, const KeyedSlot<liblayer_record>& sl) {
        const liblayer_record& l = sl.rec;
        if (l.type != LAYER_ROUTING) return;
        out << "TRACKS X " << dbu(l.offsetx) << " DO " << int64_t(l.pitchx > 0 ? dieareax[step] / l.pitchx : 0)
            << " STEP " << dbu(l.pitchx) << " LAYER " << sl.name << " ;\n";
        out << "TRACKS Y " << dbu(l.offsety) << " DO " << int64_t(l.pitchy > 0 ? dieareay[step] / l.pitchy : 0)
            << " STEP " << dbu(l.pitchy) << " LAYER " << sl.name << " ;\n";
      });
    }
    DefNames names(step);
    out << '\n';
    // The nets name every component: those without a place (or, with -legal, outside the rows)
    // are listed too, unplaced, so that the file loads back.
    std::vector<char> written;
    uint64_t unwritten = 0;
    auto mark = [&](hashref c) {
      const uint32_t i = d.components.record_number(c);
      if (i >= written.size()) written.resize(size_t(i) + 1, 0);
      written[i] = 1;
    };
    const auto unwritten_count = [&](auto&& isplaced) {
      d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>&) { unwritten += isplaced(c) ? 0 : 1; });
    };
    if (legal) {
      if (nets) {
        for (uint64_t r = 0; r < rows[step].size(); ++r)
          for (const rows_element_record& e : rows[step][r].elements)
            if (e.kind == ROWELEMENT_COMPONENT) mark(hashref{e.bucket, e.slot});
        unwritten_count([&](hashref c) {
          const uint32_t i = d.components.record_number(c);
          return i < written.size() && written[i] != 0;
        });
      }
      out << "COMPONENTS " << get_total_components_in_rows(step) + unwritten << " ;\n";
      for (uint64_t r = 0; r < rows[step].size() && rc == 0; ++r)
        for (const rows_element_record& e : rows[step][r].elements)
          if (e.kind == ROWELEMENT_COMPONENT && !write_component(out, hashref{e.bucket, e.slot}, step, names)) {
            rc = -1;
            break;
          }
    } else {
      if (nets) unwritten_count([&](hashref c) { return (cc_component_state(step, c) & 1) != 0; });
      out << "COMPONENTS " << get_total_placed_components(step) + unwritten << " ;\n";
      for_each_component_ahead(step, [&](hashref c, const KeyedSlot<ComponentRec>&) {
        if (rc != 0 || !(cc_component_state(step, c) & 1)) return;
        if (!write_component(out, c, step, names)) rc = -1;
        if (nets) mark(c);
      });
    }
    if (rc == 0 && unwritten != 0) {
      for_each_component_ahead(step, [&](hashref c, const KeyedSlot<ComponentRec>& sl) {
        const uint32_t i = d.components.record_number(c);
        if (rc != 0 || (i < written.size() && written[i] != 0)) return;
        std::string_view name;
        if (!names.get(c, name)) {
          rc = -1;
          return;
        }
        out << "- " << name << ' ' << library.libhash.name(sl.rec.libcell) << " ;\n";
      });
    }
    if (rc == 0) {
      out << "END COMPONENTS\n";
      uint64_t blockages = 0;
      for (const plblockages_record& b : plblockages[step]) blockages += gapblockages.count(b.name) ? 0 : 1;
      if (blockages != 0) {
        out << "\nBLOCKAGES " << blockages << " ;\n";
        for (const plblockages_record& b : plblockages[step])
          if (gapblockages.count(b.name) == 0)
            out << "- PLACEMENT\nRECT ( " << dbu(b.x) << ' ' << dbu(b.y) << " ) ( " << dbu(b.x + b.width) << ' '
                << dbu(b.y + b.height) << " ) ;\n";
        out << "END BLOCKAGES\n";
      }
      if (moduleportspmhash[step].none()) moduleportspmhash[step] = d.topmodule;
      const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
      std::unique_ptr<PortNets> portnets;
      if (nets) portnets = std::make_unique<PortNets>(step);
      out << "\nPINS " << get_moduleports_size(step) << " ;\n";
      const plmodule_record* pm = plmodules_built(step) ? &plmodule(step, moduleportspmhash[step]) : nullptr;
      const bool positions = pm && !pm->portpinx.empty() && !pm->portpiny.empty();
      static const char* const sideorient[4] = {" E ;", " N ;", " W ;", " S ;"};
      for (size_t p = 0; p < ports.size(); ++p) {
        const std::string port = port_def_name(ports[p].name);
        const std::string net = portnets ? port_def_name(ports[portnets->leader(p)].name) : port;
        const std::string* use = read_port_pin_use(p, step);
        out << "- " << port << " + NET " << net << " + DIRECTION " << directionwords[ports[p].direction & 3]
            << " + USE " << (use ? use->c_str() : "SIGNAL");
        // A pin the file read left unplaced (beside placed ones) is written without a place, as read.
        if (!positions || p >= pm->portpinx.size() || port_pin_unplaced_as_read(p, step)) {
          out << " ;\n";
          continue;
        }
        if (const port_pin_shape* read = read_port_pin_shape(p, step)) {
          // As the file it was read from drew it.
          for (const port_pin_shape::rect& r : read->rects)
            out << "\n  + LAYER " << r.layer << " ( " << dbu(r.x1) << ' ' << dbu(r.y1) << " ) ( " << dbu(r.x2) << ' '
                << dbu(r.y2) << " )";
          if (read->rects.empty()) write_pin_layer_shape(out, pm->portpinside[p] & 3);
          out << "\n  + " << (read->cover ? "COVER" : read->fixed ? "FIXED" : "PLACED") << " ( " << dbu(pm->portpinx[p]) << ' '
              << dbu(pm->portpiny[p]) << " ) " << std::string_view(def_orientation_words[read->orientation & 7])
              << " ;\n";
          continue;
        }
        const int side = pm->portpinside[p] & 3;
        write_pin_layer_shape(out, side);
        out << "\n  + PLACED ( " << dbu(pm->portpinx[p]) << ' ' << dbu(pm->portpiny[p]) << " )" << sideorient[side]
            << '\n';
      }
      out << "END PINS\n";
      if (nets && write_nets(out, step, names, *portnets) != 0) rc = -1;
      if (rc == 0) out << "\nEND DESIGN\n";
    }
  }
  if (rc != 0) return -1;
  return file.commit("DEF") ? 0 : -1;
}

int savecomponentsDEFmapping(const std::string& path, int step) {
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to create file %s, to Save Component DEF Mapping.\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  savetclheader(f, step);
  int rc = 0;
  const DesignStep& d = design[step];
  std::string name;
  d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    if (rc != 0) return;
    if (!component_def_name(c, step, name)) {
      rc = -1;
      return;
    }
    // The key as one Tcl word, the DEF name as the file shows it.
    fprintf(f, "%s %s\n", tcl_list_element(sl.name).c_str(), tcl_list_element(name).c_str());
  });
  if (rc != 0) return -1;
  return file.commit("DEF mapping") ? 0 : -1;
}
