#include "netlist/connectivity/reachability.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_set>

#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/parse_tables.h"
#include "shell/messages.h"
#include "shell/shell_state.h"


namespace {

// Messages printed by walks on this thread: a kept special-net result must print what the
// full walk prints, so results whose walk printed anything are not kept.
thread_local uint64_t reachmessages = 0;

SpecialNetMemo* openmemo = nullptr;

void walk_error(const char* fmt, const char* a, const char* b = nullptr) {
  ++reachmessages;
  print_error(fmt, a, b);
}

}  // namespace

// ---- special-net memo ------------------------------------------------------------------

struct SpecialNetMemo::Entry {
  bool usable = false;
  hashref_list entries;
  std::vector<int> pins;
  std::vector<hashref> marked;  // what the walk marks from clean marks
  std::unordered_set<hashref, hashref_hash> markedset;  // built when first needed
};

struct SpecialNetMemo::Impl {
  std::map<std::tuple<uint64_t, int, int, int, int>, Entry> entries;
};

SpecialNetMemo::SpecialNetMemo(int step) : impl_(std::make_unique<Impl>()), step_(step) {}
SpecialNetMemo::~SpecialNetMemo() = default;

SpecialNetMemo::Entry* SpecialNetMemo::find(hashref sn, ReachVariant v, int direction, int allios) {
  auto it = impl_->entries.find({sn.bucket, sn.slot, int(v), direction, allios});
  return it == impl_->entries.end() ? nullptr : &it->second;
}

SpecialNetMemo::Entry& SpecialNetMemo::add(hashref sn, ReachVariant v, int direction, int allios) {
  return impl_->entries[{sn.bucket, sn.slot, int(v), direction, allios}];
}

SpecialNetMemoScope::SpecialNetMemoScope(int step) : memo_(step), previous_(openmemo) { openmemo = &memo_; }
SpecialNetMemoScope::~SpecialNetMemoScope() { openmemo = previous_; }

ReachContext global_reach_context() {
  return ReachContext{gatepinhashv, reachablecomponentscalledfromspecialnet, openmemo};
}

// ---- classification -----------------------------------------------------------------------

bool is_constant_gatepin(hashref g, std::string_view portname, int step) {
  if (portname == "1'b1" || portname == "1'b0") return true;
  const auto& key = design[step].gatepins.name(g);
  const size_t cut = key.rfind('/');
  return cut != std::string::npos &&
         (key.compare(cut + 1, std::string::npos, "1'b0") == 0 || key.compare(cut + 1, std::string::npos, "1'b1") == 0);
}

bool is_scanpinname(std::string_view pin) {
  return std::find(scanpinnames.begin(), scanpinnames.end(), pin) != scanpinnames.end();
}

namespace {
bool find_module(int step, std::string_view name, hashref& out) {
  const auto& t = design[step].modules;
  return t.built() && t.bucketcount() > 0 && t.find(name, out);
}
}  // namespace

bool gatepin_direct_moduleport(hashref g, int step, hashref& module) {
  const auto& key = design[step].gatepins.name(g);
  const size_t cut = key.rfind('/');
  if (cut == std::string::npos) {
    ++reachmessages;
    print_plain("ERROR: Could not determine the Module Port name for Gatepin %s\n", key.c_str());
    return false;
  }
  if (find_module(step, std::string_view(key).substr(0, cut), module)) return true;
  // An escaped port name may itself hold '/': cut before the '/' its backslash follows (a module's
  // own name may open with a backslash).
  const size_t cut2 = key.find("/\\");
  if (cut2 == std::string::npos) return false;
  hashref m;
  if (!find_module(step, std::string_view(key).substr(0, cut2), m)) return false;
  const std::string_view port = std::string_view(key).substr(cut2 + 1);
  const ModuleRec& mr = design[step].modules[m];
  for (const auto& p : mr.ports)
    if (p.name == port) {
      module = m;
      return true;
    }
  return false;
}

ReachedPin classify_reached_gatepin(hashref n, int step, bool resolvelibpin) {
  const DesignStep& d = design[step];
  ReachedPin r;
  if (globalcrossreferencing == 1) {
    const GatepinRec& gr = d.gatepins[n];
    if (gr.kind & GATEPIN_COMPONENT) {
      r.kind = ReachedPin::ComponentPin;
      r.owner = gr.owner;
      r.index = gr.pinindex;
      if (d.components.valid(gr.owner)) {
        const hashref lc = d.components[gr.owner].libcell;
        const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
        if (cell && r.index >= 0 && size_t(r.index) < cell->pins.size()) r.name = cell->pins[size_t(r.index)].name;
      }
    } else if (!gr.owner.none()) {
      r.kind = ReachedPin::ModulePort;
      r.owner = gr.owner;
      r.index = gr.pinindex;
      if (d.modules.valid(gr.owner)) {
        const auto& ports = d.modules[gr.owner].ports;
        if (r.index >= 0 && size_t(r.index) < ports.size()) r.name = ports[size_t(r.index)].name;
      }
    }
    return r;
  }
  const auto& key = d.gatepins.name(n);
  const size_t cut = key.rfind('/');
  if (cut == std::string::npos) {
    walk_error("ERROR: Could not determine Component name for Gatepin Connection %s\n", key.c_str());
    r.kind = ReachedPin::Stop;
    return r;
  }
  hashref c;
  if (d.components.built() && d.components.bucketcount() > 0 && d.components.find(std::string_view(key).substr(0, cut), c)) {
    r.kind = ReachedPin::ComponentPin;
    r.owner = c;
    r.name = std::string_view(key).substr(cut + 1);
    (void)resolvelibpin;
    return r;
  }
  hashref m;
  if (gatepin_direct_moduleport(n, step, m)) {
    r.kind = ReachedPin::ModulePort;
    r.owner = m;
    const auto& mname = d.modules.name(m);
    r.name = std::string_view(key).substr(std::min(key.size(), mname.size() + 1));
  }
  return r;
}

namespace {

// With cross-referencing off, the library pin index of a component-pin member.
// 0 resolved; -1 the component has no cell (member ignored); -2 the pin is not in the cell.
int resolve_libpin(ReachedPin& r, int step) {
  if (globalcrossreferencing == 1) return 0;
  const DesignStep& d = design[step];
  const hashref lc = d.components[r.owner].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell) {
    walk_error("ERROR: Cannot Identify Library Cell for Component %s!\n", d.components.name(r.owner).c_str());
    return -1;
  }
  for (size_t i = 0; i < cell->pins.size(); ++i)
    if (cell->pins[i].name == r.name) {
      r.index = int(i);
      return 0;
    }
  walk_error("ERROR: Cannot Find Library Pin %s in Library Cell %s\n", std::string(r.name).c_str(),
             get_libcell_name(lc.bucket, lc.slot).c_str());
  return -2;
}

int libpin_direction_of(hashref component, int index, int step) {
  const hashref lc = design[step].components[component].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell || index < 0 || size_t(index) >= cell->pins.size()) return LIBPIN_UNKNOWN;
  return cell->pins[size_t(index)].direction;
}

}  // namespace

namespace {

template <class List>
void append_net_members(hashref g, int step, List& out) {
  const DesignStep& d = design[step];
  const GatepinRec& gr = d.gatepins[g];
  if (!gr.net.none() && d.nets.valid(gr.net)) {
    for (hashref h : d.nets[gr.net].gatepins) out.push_back(h);
    hashref h;
    if (d.gatepins.find(d.nets.name(gr.net), h)) out.push_back(h);
  }
  const size_t firstlevel = out.size();
  for (size_t i = 0; i < firstlevel; ++i) {
    hashref n;
    if (d.nets.built() && d.nets.bucketcount() > 0 && d.nets.find(d.gatepins.name(out[i]), n))
      for (hashref h : d.nets[n].gatepins) out.push_back(h);
  }
}

}  // namespace

void net_members_of(hashref g, int step, hashref_list& out) { append_net_members(g, step, out); }
void net_members_of(hashref g, int step, compact_hashref_list& out) { append_net_members(g, step, out); }

// ---- the walk ----------------------------------------------------------------------------

namespace {

struct Walk {
  const ReachContext& ctx;
  ReachVariant v;
  int direction;
  int allios;
  hashref_list& entries;
  std::vector<int>* pins;
  int step;
  const DesignStep& d;

  void record(hashref r, int pin) {
    if (v == ReachVariant::Components)
      insert_chashlist_chashdepthlist(r, entries);
    else
      insert_chashlist_chashdepthlist_clibpinlist(r, pin, entries, *pins);
  }

  // Top-level port rule: records a port of the top module met by the walk.
  void toplevel_rule(hashref n, hashref module) {
    if (module.none() || module != d.topmodule || ctx.marks.get(n)) return;
    const long idx = get_topmoduleport_index_from_portname(d.gatepins.name(n), step);
    if (idx < 0 || !d.modules.valid(d.topmodule)) return;
    const auto& ports = d.modules[d.topmodule].ports;
    if (size_t(idx) >= ports.size()) return;
    const int pdir = ports[size_t(idx)].direction;
    if (allios == 1 || (direction == 1 && pdir == PORT_OUTPUT) || (direction == 0 && pdir == PORT_INPUT))
      record(n, -1);
  }

  // Returns false when the current level must end.
  bool component_pin(hashref n, ReachedPin& r) {
    if (is_scanpinname(r.name)) return true;
    const int res = resolve_libpin(r, step);
    if (res == -1) return true;
    if (res == -2) return false;
    const int pdir = libpin_direction_of(r.owner, r.index, step);
    if (!((direction == 1 && pdir == LIBPIN_INPUT) || (direction == 0 && pdir == LIBPIN_OUTPUT))) return true;
    if (!ctx.marks.get(n)) {
      ctx.marks.mark(n);
      record(r.owner, r.index);
    }
    return true;
  }

  bool constant_port(hashref n, std::string_view name) const { return is_constant_gatepin(n, name, step); }

  void gatepin(hashref g) {
    if (!d.gatepins.valid(g) || ctx.marks.get(g)) return;
    ctx.marks.mark(g);
    if (reachablecomponentsusespecialnets == 1) {
      hashref own;
      bool keyed = false;
      if (specialnetnum(step) != 0 && d.specialnets.find(d.gatepins.name(g), own)) {
        keyed = true;
        specialnet(own);
      }
      const hashref sn = d.gatepins[g].specialnet;
      if (ctx.calledfromspecialnet == 0 && !sn.none() && !(keyed && sn == own)) specialnet(sn);
    }
    ctx.calledfromspecialnet = 0;

    const GatepinRec& gr = d.gatepins[g];
    compact_hashref_list members;
    const compact_hashref_list* neighbours = nullptr;
    if (!gr.cons.empty()) {
      if (!gr.net.none()) {
        ++reachmessages;
        print_error("ERROR: Gatepin and Net Connections are not Mutually Exclusive for Gatepin %s (gpcons = %d, net = %d)\n",
                    d.gatepins.name(g).c_str(), 1, 1);
        return;
      }
      neighbours = &gr.cons;
    } else if (!gr.net.none()) {
      net_members_of(g, step, members);
      neighbours = &members;
    } else {
      return;
    }
    // The connection list of g is not changed by the walk, so it can be read in place.
    // Cross-referenced component pins carry their library direction in their kind: one facing
    // the wrong way is passed over without classifying it (receivers list their whole net).
    const int wrongway = direction == 0 ? GATEPIN_COMPONENT : (GATEPIN_COMPONENT | GATEPIN_OUTPUT);
    const bool crossref = globalcrossreferencing == 1;
    // On a large net nearly every neighbour is passed over on its kind alone, and every
    // receiver of the net reads every member: load the records some steps ahead.
    constexpr size_t AHEAD = 8;
    const size_t count = neighbours->size();
    const bool ahead = crossref && count > AHEAD;
    for (size_t i = 0; i < count; ++i) {
      if (ahead) {
        if (i + 2 * AHEAD < count) d.gatepins.prefetch_bucket((*neighbours)[i + 2 * AHEAD].bucket);
        if (i + AHEAD < count)
          if (const GatepinRec* ahead_rec = d.gatepins.find_record((*neighbours)[i + AHEAD]))
            __builtin_prefetch(&ahead_rec->kind);
      }
      const hashref n = (*neighbours)[i];
      if (n == g) continue;
      const GatepinRec* nr = d.gatepins.find_record(n);
      if (!nr) continue;
      if (crossref && nr->kind == wrongway) continue;
      ReachedPin r = classify_reached_gatepin(n, step, true);
      if (r.kind == ReachedPin::Stop) return;
      if (r.kind == ReachedPin::ComponentPin) {
        if (!component_pin(n, r)) return;
      } else if (r.kind == ReachedPin::ModulePort) {
        if (constant_port(n, r.name)) continue;
        if (v == ReachVariant::TopPorts) toplevel_rule(n, r.owner);
        gatepin(n);
      }
    }
  }

  void specialnet(hashref sn) {
    if (!d.specialnets.valid(sn)) {
      ++reachmessages;
      print_error("ERROR: Special Net at location %lu, hash depth %d is not present! Cannot obtain reachable Components and Pins!\n",
                  (unsigned long)sn.bucket, sn.slot);
      return;
    }
    if (ctx.memo && ctx.calledfromspecialnet == 0 && from_memo(sn)) return;
    specialnet_walk(sn);
  }

  void specialnet_walk(hashref sn) {
    const auto& members = d.specialnets[sn].gatepins;
    for (size_t i = 0; i < members.size(); ++i) {
      const hashref m = members[i];
      if (!d.gatepins.valid(m)) continue;
      ReachedPin r = classify_reached_gatepin(m, step, true);
      if (r.kind == ReachedPin::Stop) return;
      if (r.kind == ReachedPin::ComponentPin) {
        if (!component_pin(m, r)) return;
      } else if (r.kind == ReachedPin::ModulePort) {
        if (constant_port(m, r.name)) continue;
        if (v == ReachVariant::TopPorts) toplevel_rule(m, r.owner);
        if (!ctx.marks.get(m)) {
          ctx.calledfromspecialnet = 1;
          gatepin(m);
        }
      }
    }
    hashref g;
    if (d.gatepins.find(d.specialnets.name(sn), g)) {
      if (v == ReachVariant::TopPorts) {
        hashref m;
        if (gatepin_direct_moduleport(g, step, m)) toplevel_rule(g, m);
      }
      gatepin(g);
    }
  }

  // Uses (computing it first when needed) the clean-marks result of the special net, when
  // it equals what the walk would find here.
  bool from_memo(hashref sn) {
    SpecialNetMemo& memo = *ctx.memo;
    SpecialNetMemo::Entry* e = memo.find(sn, v, direction, allios);
    if (!e) {
      e = &memo.add(sn, v, direction, allios);
      VisitMarks& scratch = memo.scratchmarks();
      if (!scratch.exists()) scratch.init(step);
      int flag = 0;
      const ReachContext fresh{scratch, flag, nullptr};
      const uint64_t before = reachmessages;
      Walk w{fresh, v, direction, allios, e->entries, &e->pins, step, d};
      w.specialnet_walk(sn);
      e->usable = reachmessages == before && flag == 0;
      std::vector<uint64_t> buckets = scratch.touched();
      std::sort(buckets.begin(), buckets.end());
      buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
      for (uint64_t b : buckets)
        for (int s = 0; s < d.gatepins.depth(b); ++s)
          if (scratch.get(hashref{b, s})) e->marked.push_back(hashref{b, s});
      scratch.reinit(step);
    }
    if (!e->usable || !disjoint(*e)) return false;
    for (hashref g : e->marked) ctx.marks.mark(g);
    for (size_t i = 0; i < e->entries.size(); ++i) record(e->entries[i], v == ReachVariant::Components ? 0 : e->pins[i]);
    memo.count_hit();
    return true;
  }

  // True when none of the gatepins the kept walk marks is marked already; costs the
  // smaller of the two sets.
  bool disjoint(SpecialNetMemo::Entry& e) {
    const auto& touched = ctx.marks.touched();
    if (e.marked.size() <= touched.size()) {
      for (hashref g : e.marked)
        if (ctx.marks.get(g)) return false;
      return true;
    }
    if (e.markedset.empty()) e.markedset.insert(e.marked.begin(), e.marked.end());
    for (uint64_t b : touched)
      for (int s = 0; s < d.gatepins.depth(b); ++s) {
        const hashref g{b, s};
        if (ctx.marks.get(g) && e.markedset.count(g)) return false;
      }
    return true;
  }
};

}  // namespace

void reach_from_gatepin(const ReachContext& ctx, ReachVariant v, hashref g, int direction, int allios,
                        hashref_list& entries, std::vector<int>* pins, int step) {
  if (!design[step].gatepins.built() || !ctx.marks.exists()) return;
  Walk w{ctx, v, direction, allios, entries, pins, step, design[step]};
  w.gatepin(g);
}

void reach_from_specialnet(const ReachContext& ctx, ReachVariant v, hashref sn, int direction, int allios,
                           hashref_list& entries, std::vector<int>* pins, int step) {
  if (!ctx.marks.exists()) return;
  Walk w{ctx, v, direction, allios, entries, pins, step, design[step]};
  w.specialnet(sn);
}

// ---- single-threaded entry points ------------------------------------------------------------

void gatepin_reachable_components(uint64_t b, int s, int direction, hashref_list& components, int step) {
  reach_from_gatepin(global_reach_context(), ReachVariant::Components, {b, s}, direction, 0, components, nullptr,
                     step);
}
void get_special_net_reachable_components(uint64_t b, int s, int direction, hashref_list& components, int step) {
  reach_from_specialnet(global_reach_context(), ReachVariant::Components, {b, s}, direction, 0, components, nullptr,
                        step);
}
void gatepin_reachable_components_pins(uint64_t b, int s, int direction, hashref_list& components,
                                       std::vector<int>& pins, int step) {
  reach_from_gatepin(global_reach_context(), ReachVariant::Pins, {b, s}, direction, 0, components, &pins, step);
}
void get_special_net_reachable_components_pins(uint64_t b, int s, int direction, hashref_list& components,
                                               std::vector<int>& pins, int step) {
  reach_from_specialnet(global_reach_context(), ReachVariant::Pins, {b, s}, direction, 0, components, &pins, step);
}
void gatepin_reachable_components_topmodulemoduleports_gatepins(uint64_t b, int s, int direction, int allios,
                                                                hashref_list& entries, std::vector<int>& pins,
                                                                int step) {
  reach_from_gatepin(global_reach_context(), ReachVariant::TopPorts, {b, s}, direction, allios, entries, &pins, step);
}
void get_special_net_reachable_components_topmodulemoduleports_gatepins(uint64_t b, int s, int direction, int allios,
                                                                        hashref_list& entries,
                                                                        std::vector<int>& pins, int step) {
  reach_from_specialnet(global_reach_context(), ReachVariant::TopPorts, {b, s}, direction, allios, entries, &pins,
                        step);
}

// ---- mark sets and twins -----------------------------------------------------------------------

void init_gatepinhashv_MT(int step, VisitMarks& marks) { marks.init(step); }
void modified_gatepinhashv_MT(uint64_t b, VisitMarks& marks) { marks.modified(b); }
void reinit_gatepinhashv_MT(int step, VisitMarks& marks) { marks.reinit(step); }
void clear_gatepinhashv_MT(VisitMarks& marks) { marks.clear(); }

void dump_gatepinhashvmod_MT(const VisitMarks& marks) {
  print_divider_line();
  const auto& t = marks.touched();
  if (!t.empty()) {
    printf("gatepinhashvmod: ");
    for (size_t i = 0; i < t.size(); ++i) printf(i + 1 < t.size() ? "%lu, " : "%lu.\n", (unsigned long)t[i]);
  }
  print_divider_line();
}

void gatepin_reachable_components_MT(uint64_t b, int s, int direction, hashref_list& components, int step,
                                     VisitMarks& marks, int& flag) {
  reach_from_gatepin(ReachContext{marks, flag, nullptr}, ReachVariant::Components, {b, s}, direction, 0, components,
                     nullptr, step);
}
void get_special_net_reachable_components_MT(uint64_t b, int s, int direction, hashref_list& components, int step,
                                             VisitMarks& marks, int& flag) {
  reach_from_specialnet(ReachContext{marks, flag, nullptr}, ReachVariant::Components, {b, s}, direction, 0,
                        components, nullptr, step);
}
void gatepin_reachable_components_pins_MT(uint64_t b, int s, int direction, hashref_list& components,
                                          std::vector<int>& pins, int step, VisitMarks& marks, int& flag) {
  reach_from_gatepin(ReachContext{marks, flag, nullptr}, ReachVariant::Pins, {b, s}, direction, 0, components, &pins,
                     step);
}
void get_special_net_reachable_components_pins_MT(uint64_t b, int s, int direction, hashref_list& components,
                                                  std::vector<int>& pins, int step, VisitMarks& marks, int& flag) {
  reach_from_specialnet(ReachContext{marks, flag, nullptr}, ReachVariant::Pins, {b, s}, direction, 0, components,
                        &pins, step);
}
void gatepin_reachable_components_topmodulemoduleports_gatepins_MT(uint64_t b, int s, int direction, int allios,
                                                                   hashref_list& entries, std::vector<int>& pins,
                                                                   int step, VisitMarks& marks, int& flag) {
  reach_from_gatepin(ReachContext{marks, flag, nullptr}, ReachVariant::TopPorts, {b, s}, direction, allios, entries,
                     &pins, step);
}
void get_special_net_reachable_components_topmodulemoduleports_gatepins_MT(uint64_t b, int s, int direction,
                                                                           int allios, hashref_list& entries,
                                                                           std::vector<int>& pins, int step,
                                                                           VisitMarks& marks, int& flag) {
  reach_from_specialnet(ReachContext{marks, flag, nullptr}, ReachVariant::TopPorts, {b, s}, direction, allios,
                        entries, &pins, step);
}
