#include "netlist/tables/assign_processing.h"

#include <cstdio>
#include <string>
#include <vector>

#include "netlist/tables/module_table.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/run_parts.h"
#include "shell/messages.h"

namespace {
bool is_constant(const std::string& name) { return name == "1'b0" || name == "1'b1"; }

hashref root_of(hashref w) {
  // Parent chains are acyclic (cyclic assigns are refused), but stay bounded anyway.
  size_t guard = modulewirehash().count() + 1;
  while (!modulewirehash()[w].parent.none() && guard--) w = modulewirehash()[w].parent;
  return w;
}

void append_all(hashref to, const hashref_list& from) {
  auto& dst = modulewirehash()[to].gatepins;
  dst.items.reserve(dst.size() + from.size());
  for (hashref g : from) dst.push_back(g);
}

// Frees a merged wire and its descriptor (bus bits keep their bus descriptor).
void remove_wire(hashref w) {
  const std::string name = modulewirehash().name(w);
  printf("DEBUG: Removing Assign Wire %s\n", name.c_str());
  if (name.find('|') != std::string::npos) {
    printf("DEBUG: Wire Descriptor %s not Removed.\n", name.c_str());
  } else {
    hashref d;
    if (modulewiredescriptorhash().find(name, d)) {
      modulewiredescriptorhash().erase(d);
    } else {
      print_error("ERROR: Unable to find Wire Descriptor %s!\n", name.c_str());
      printf("DEBUG: Unable to find Wire Descriptor %s of Assign Wire.\n", name.c_str());
    }
  }
  modulewirehash().erase(w);
}

void redirect_later(size_t from, hashref oldw, hashref neww) {
  for (size_t j = from; j < modulewireassigns.size(); ++j) {
    if (modulewireassigns[j].to == oldw) modulewireassigns[j].to = neww;
    if (modulewireassigns[j].from == oldw) modulewireassigns[j].from = neww;
  }
}

// The name a wire goes by outside its module: its port gatepin's and its special net's.
// A port wire is named like its port entry, which the parent's connections and the
// top-level pins name, except for a bit of an escaped bus: its wire is "\\name[N]" (the
// brackets belong to the escaped identifier, as the module's own connections write it)
// and its entry "\\name|N", like every other bus bit.
std::string_view outside_name(const ModuleRec& mod, std::string_view wirename, int io, std::string& scratch) {
  if (io != 1 || !escaped_busbit_entry(wirename, scratch)) return wirename;
  if (!mod.porttable || !mod.porttable->built()) {
    for (const auto& e : mod.ports) {
      if (e.name == wirename) return wirename;  // a scalar port named with brackets of its own
      if (e.name == scratch) return scratch;
    }
    return wirename;
  }
  hashref r;
  if (mod.porttable->find(wirename, r)) return wirename;
  std::string_view base;
  long bit = 0;
  if (!split_busbit(scratch, base, bit) || !mod.porttable->find(base, r)) return wirename;
  // A bus's entries run from its first bit to its last, one bit a step.
  const size_t first = (*mod.porttable)[r].moduleportindex;
  std::string_view b;
  long b0 = 0, b1 = 0;
  if (first >= mod.ports.size() || !split_busbit(mod.ports[first].name, b, b0)) return wirename;
  long offset = bit - b0;
  if (first + 1 < mod.ports.size() && split_busbit(mod.ports[first + 1].name, b, b1) && b == base && b1 < b0)
    offset = -offset;
  if (offset < 0 || first + size_t(offset) >= mod.ports.size()) return wirename;
  return mod.ports[first + size_t(offset)].name == scratch ? std::string_view(scratch) : wirename;
}

hashref port_gatepin(int step, std::string_view modulename, std::string_view outsidename) {
  std::string key(modulename);
  key.append("/").append(outsidename);
  hashref g;
  get_gatepin(step, key, g, 1);
  return g;
}

// Sets a gatepin's special-net reference: when empty, or replacing one that is named
// like the gatepin itself (a port's own net seen from inside).
void set_specialnet_reference(int step, hashref g, hashref sn) {
  DesignStep& d = design[step];
  compact_hashref& ref = d.gatepins[g].specialnet;
  if (ref.none()) {
    ref = sn;
    return;
  }
  if (ref != sn && d.specialnets.valid(ref) && d.specialnets.name(ref) == d.gatepins.name(g)) {
    printf("DEBUG: Replacing Original Special Net of I/O Gatepin %s (was %s) with %s\n", d.gatepins.name(g).c_str(),
           d.specialnets.name(ref).c_str(), d.specialnets.name(sn).c_str());
    ref = sn;
  }
}

bool wire_specialnet(int step, const ModuleRec& mod, std::string_view modulename, hashref w, hashref& sn) {
  std::string scratch;
  const std::string_view wirename = outside_name(mod, modulewirehash().name(w), modulewirehash()[w].io, scratch);
  std::string name(modulename);
  name.append("/").append(wirename);
  if (find_specialnet(step, name, sn) == 0) return true;
  return store_specialnet(step, modulename, wirename, w, sn) == 0;
}
}  // namespace

int check_assigns() {
  if (modulewireassigns.empty()) return -1;
  const auto& a = modulewireassigns;
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = i + 1; j < a.size(); ++j) {
      if (a[i].to == a[j].to) {
        print_error("ERROR: Multiple Assignments to same Destination Wire %s!\n", modulewirehash().name(a[i].to).c_str());
        return -1;
      }
    }
  }
  for (const auto& r : a) {
    if (modulewirehash().valid(r.to) && modulewirehash().valid(r.from) && modulewirehash()[r.to].io == 1 &&
        modulewirehash()[r.from].io == 1)
      print_warning("WARNING: Port to Port Wire Assignment, Wires %s, %s!\n", modulewirehash().name(r.to).c_str(),
                    modulewirehash().name(r.from).c_str());
  }
  return 0;
}

int check_assign_fromwire_contained_in_towire_transitive_parent(hashref wire, hashref candidate) {
  size_t guard = modulewirehash().count() + 1;
  hashref p = modulewirehash()[wire].parent;
  while (!p.none() && guard--) {
    if (p == candidate) return 1;
    p = modulewirehash()[p].parent;
  }
  return 0;
}

void process_assigns(int step, std::string_view modulename) {
  const ModuleRec* mod = module_named(step, modulename);
  if (!mod) return;
  std::string dscratch, sscratch;
  for (size_t i = 0; i < modulewireassigns.size(); ++i) {
    const hashref D = modulewireassigns[i].to;
    const hashref S = modulewireassigns[i].from;
    if (D == S) continue;
    if (!modulewirehash().valid(D) || !modulewirehash().valid(S)) continue;
    const std::string dname = modulewirehash().name(D);
    const std::string sname = modulewirehash().name(S);
    const int dio = modulewirehash()[D].io;
    const int sio = modulewirehash()[S].io;
    if (dio == 0) {
      const hashref_list moved = modulewirehash()[D].gatepins;
      append_all(root_of(S), moved);
      redirect_later(i + 1, D, S);
      remove_wire(D);
      continue;
    }
    if (sio == 0 && !is_constant(sname)) {
      const hashref_list moved = modulewirehash()[S].gatepins;
      append_all(root_of(D), moved);
      redirect_later(i + 1, S, D);
      remove_wire(S);
      continue;
    }
    if (check_assign_fromwire_contained_in_towire_transitive_parent(D, S)) {
      print_warning("WARNING: Cyclic assignment %s = %s detected; will be ignored.\n", dname.c_str(), sname.c_str());
      continue;
    }
    print_warning("WARNING: Port to Port Wire Assignment, Wires %s, %s!\n", dname.c_str(), sname.c_str());
    if (!is_constant(sname)) {
      if (modulewirehash()[S].parent.none()) {
        const hashref_list sbefore = modulewirehash()[S].gatepins;
        const hashref_list dlist = modulewirehash()[D].gatepins;
        append_all(S, dlist);
        append_all(D, sbefore);
        modulewirehash()[S].parent = D;
      } else {
        const hashref g = port_gatepin(step, modulename, outside_name(*mod, dname, dio, dscratch));
        const hashref root = root_of(S);
        modulewirehash()[root].gatepins.push_back(g);
        modulewirehash()[D].parent = root;
      }
    }
    modulewirehash()[D].gatepins.push_back(port_gatepin(step, modulename, outside_name(*mod, sname, sio, sscratch)));
    if (!modulewirehash()[D].parent.none()) {
      const hashref root = root_of(D);
      const hashref_list dlist = modulewirehash()[D].gatepins;
      for (hashref g : dlist) insert_gatepin_to_wire(step, modulewirehash().name(root), g, 1);
    }
  }
}

int process_wires(int step, std::string_view modulename, int threads) {
  if (!modulewirehash().built()) {
    print_error("ERROR: No Wires to Process!\n");
    return -1;
  }
  DesignStep& d = design[step];
  ModuleRec* mod = module_named(step, modulename);
  if (!mod) return -1;
  auto& modgatepins = mod->gatepins.items;
  int rc = 0;
  // One walk over the wire table, each thread taking a range of buckets, sorts the wires:
  // the ports; the wires that are an assign's child or a special net (they may print, so
  // they are handled in table order here); the lists of the small wires, whose gatepins
  // connect to each other; and the lists that join the module's gatepin list.
  KeyedTable<WireRec>& wires = modulewirehash();
  const uint64_t wirespan = wires.bucketcount() + 1;
  const int ranges = wires.count() < 50000 ? 1 : std::max(1, threads);
  struct Range {
    std::vector<std::pair<hashref, KeyedSlot<WireRec>*>> ports, events;
    std::vector<const hashref_list*> small, joining;
    size_t smallpins = 0, joiningpins = 0;
  };
  std::vector<Range> sorted(static_cast<size_t>(ranges));
  run_parts(ranges, [&](int part) {
    Range& r = sorted[size_t(part)];
    wires.for_each_in(part_begin(wirespan, part, ranges), part_begin(wirespan, part + 1, ranges),
                      [&](hashref w, KeyedSlot<WireRec>& sl) {
                        const WireRec& wr = sl.rec;
                        if (wr.io == 1) r.ports.push_back({w, &sl});
                        if (!wr.parent.none() || wr.gatepins.size() >= HIGHFANOUT) {
                          r.events.push_back({w, &sl});
                        } else {
                          r.small.push_back(&wr.gatepins);
                          r.smallpins += wr.gatepins.size();
                        }
                        if (wr.parent.none() && wr.io == 0) {
                          r.joining.push_back(&wr.gatepins);
                          r.joiningpins += wr.gatepins.size();
                        }
                      });
  });
  size_t added = 0;
  for (const Range& r : sorted) {
    added += r.joiningpins;
    for (const auto& p : r.ports) added += 1 + (p.second->rec.parent.none() ? p.second->rec.gatepins.size() : 0);
  }
  modgatepins.reserve(modgatepins.size() + added);

  // Module ports first: their port gatepins join the module and their wires.
  for (const Range& r : sorted)
    for (const auto& [w, sl] : r.ports) {
      const WireRec& wr = sl->rec;
      std::string scratch;
      const hashref pg = port_gatepin(step, modulename, outside_name(*mod, sl->name, wr.io, scratch));
      modgatepins.push_back(pg);
      if (!wr.parent.none()) {
        printf("DEBUG: Ignoring Wire %s (is Module I/O), as corresponds to a Port to Port Wire Assignment!\n",
               sl->name.c_str());
        continue;
      }
      if (wr.gatepins.empty()) continue;
      if (wr.conscount() > HIGHFANOUT - 1) {
        hashref sn;
        if (!wire_specialnet(step, *mod, modulename, w, sn)) {
          rc = -1;
          continue;
        }
        set_specialnet_reference(step, pg, sn);
        for (hashref g : wr.gatepins) modgatepins.push_back(g);
        continue;
      }
      auto& pcons = d.gatepins[pg].cons.items;
      pcons.reserve(pcons.size() + wr.gatepins.size());
      for (hashref g : wr.gatepins) {
        insert_gatepin_con(step, pg, g);
        insert_gatepin_con(step, g, pg);
        modgatepins.push_back(g);
      }
    }

  // Then the wires in table order: special nets and their references are made here; the
  // module's gatepin list takes the internal wires' gatepins, and the direct connections
  // of the small wires are left for the pass below.
  for (const Range& r : sorted)
    for (const auto& [w, sl] : r.events) {
      const WireRec& wr = sl->rec;
      if (!wr.parent.none()) {
        printf("DEBUG: Ignoring Wire %s, as corresponds to a Port to Port Wire Assignment!\n", sl->name.c_str());
        continue;
      }
      hashref sn;
      if (!wire_specialnet(step, *mod, modulename, w, sn)) {
        rc = -1;
        continue;
      }
      for (hashref g : wr.gatepins) set_specialnet_reference(step, g, sn);
    }
  // Each range copies its lists to their places: the module's gatepins, and the small
  // wires' lists laid end to end, so that each gatepin's record can be loaded some steps
  // before its turn (the records lie in no useful order, and one by one every gatepin
  // waited on its own cache misses).
  std::vector<size_t> joinat(sorted.size() + 1, modgatepins.size()), flatat(sorted.size() + 1, 0),
      listat(sorted.size() + 1, 0);
  for (size_t k = 0; k < sorted.size(); ++k) {
    joinat[k + 1] = joinat[k] + sorted[k].joiningpins;
    flatat[k + 1] = flatat[k] + sorted[k].smallpins;
    listat[k + 1] = listat[k] + sorted[k].small.size();
  }
  modgatepins.resize(joinat.back());
  const size_t work = flatat.back();
  std::vector<size_t> starts(listat.back() + 1, work);
  std::vector<hashref> flat(work);
  run_parts(ranges, [&](int part) {
    const Range& r = sorted[size_t(part)];
    compact_hashref* to = modgatepins.data() + joinat[size_t(part)];
    for (const hashref_list* l : r.joining) to = std::copy(l->begin(), l->end(), to);
    size_t at = flatat[size_t(part)], list = listat[size_t(part)];
    for (const hashref_list* l : r.small) {
      starts[list++] = at;
      std::copy(l->begin(), l->end(), flat.begin() + long(at));
      at += l->size();
    }
  });
  std::vector<Range>().swap(sorted);

  // Each gatepin of a small wire lists every other gatepin of the wire, in list order.
  // A gatepin's list only grows here, so the gatepins can be split by bucket over the
  // threads: each list is still filled by one thread, in wire order.
  auto& gatepins = d.gatepins;
  const uint64_t span = gatepins.bucketcount() + 1;
  const int parts = work < 50000 ? 1 : std::max(1, threads);
  run_parts(parts, [&](int part) {
    const uint64_t lo = part_begin(span, part, parts), hi = part_begin(span, part + 1, parts);
    auto mine = [&](hashref g) { return g.bucket >= lo && g.bucket < hi; };
    constexpr size_t AHEAD = 16;  // steps between a record's load and its use
    const auto& table = gatepins;
    size_t list = 0;
    for (size_t x = 0; x < work; ++x) {
      if (x + 2 * AHEAD < work && mine(flat[x + 2 * AHEAD])) table.prefetch_bucket(flat[x + 2 * AHEAD].bucket);
      if (x + AHEAD < work && mine(flat[x + AHEAD])) {
        // The connection list, which may lie on the record's second cache line.
        if (table.valid(flat[x + AHEAD])) __builtin_prefetch(&table[flat[x + AHEAD]].cons);
      }
      while (starts[list + 1] <= x) ++list;
      const hashref g = flat[x];
      if (!mine(g) || !gatepins.valid(g)) continue;
      const size_t from = starts[list], to = starts[list + 1];
      auto& cons = gatepins[g].cons.items;
      cons.reserve(cons.size() + (to - from) - 1);
      for (size_t j = from; j < to; ++j)
        if (j != x) cons.push_back(flat[j]);
    }
  });
  return rc;
}
