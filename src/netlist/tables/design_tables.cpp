#include "netlist/tables/design_tables.h"

#include <cinttypes>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "netlist/tables/component_heap.h"
#include "netlist/tables/flatconns_pool.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/tables/side_table.h"
#include "shell/messages.h"
#include "shell/startup.h"

per_flow_step<DesignStep> design;

namespace {
// The extras of every gatepin record that has some, by the address of its hold. Made on first use
// and never destroyed, so that records released at exit still find it.
struct ExtrasMap {
  std::mutex lock;
  std::unordered_map<const gatepin_extras_link*, gatepin_extras> entries;
};
ExtrasMap& extras_map() {
  static ExtrasMap* m = new ExtrasMap;
  return *m;
}
}  // namespace

gatepin_extras* gatepin_extras_link::get() const {
  if (!held_) return nullptr;
  ExtrasMap& m = extras_map();
  std::lock_guard<std::mutex> hold(m.lock);
  return &m.entries.at(this);
}

gatepin_extras& gatepin_extras_link::make() {
  ExtrasMap& m = extras_map();
  std::lock_guard<std::mutex> hold(m.lock);
  held_ = 1;
  return m.entries[this];
}

void gatepin_extras_link::release() {
  ExtrasMap& m = extras_map();
  std::lock_guard<std::mutex> hold(m.lock);
  m.entries.erase(this);
  held_ = 0;
}

void gatepin_extras_link::move_from(gatepin_extras_link& o) {
  ExtrasMap& m = extras_map();
  std::lock_guard<std::mutex> hold(m.lock);
  auto node = m.entries.extract(&o);
  node.key() = this;
  m.entries.insert(std::move(node));
  held_ = 1;
  o.held_ = 0;
}
int globalcrossreferencing = 1;
std::string libffname = "sdf";

int set_libffname(std::string_view name) {
  if (name.size() > MAXLIBFFNAMELENGTH) {
    print_error("ERROR: Flip-Flop Cell Name Substring too long (%lu characters, at most %lu).\n",
                (unsigned long)name.size(), (unsigned long)MAXLIBFFNAMELENGTH);
    return -1;
  }
  libffname.assign(name.data(), name.size());
  return 0;
}

bool libcell_is_flipflop(hashref libcell) {
  return !libffname.empty() && get_libcell_name(libcell.bucket, libcell.slot).find(libffname) != std::string::npos;
}

int binnum = 0;
std::vector<double> binvalues;
std::vector<uint64_t> bincount;

namespace {
const int stepids[FLOWSTEPNUM] = {0, 1, 2, 3, 4, 5};

void grow_gatepin_side_tables(uint64_t b, int olddepth, int newdepth, void* context) {
  gatepinhash_resize_hashdepth_for_all_related_hash_tables(b, olddepth, newdepth, *static_cast<const int*>(context));
}
void grow_component_side_tables(uint64_t b, int olddepth, int newdepth, void* context) {
  componenthash_resize_hashdepth_for_all_related_hash_tables(b, olddepth, newdepth,
                                                             *static_cast<const int*>(context));
}

void* stepcontext(int step) { return const_cast<int*>(&stepids[step]); }

bool valid_step(int step) { return step >= 0 && step < FLOWSTEPNUM; }

// Stores a parse-time wire as a net of the table; shared by nets and special nets.
int store_netlike(KeyedTable<NetRec>& table, const char* what, std::string_view modulename,
                  std::string_view wirename, hashref wire, hashref& out) {
  std::string name;
  name.reserve(modulename.size() + 1 + wirename.size());
  name.append(modulename).append("/").append(wirename);
  hashref r;
  switch (table.insert(name, r, true)) {
    case InsertStatus::Duplicate:
      print_error("ERROR: %s %s already exists.\n", what, name.c_str());
      return -1;
    case InsertStatus::Full: return -1;
    case InsertStatus::Inserted: break;
  }
  if (modulewirehash().valid(wire)) table[r].gatepins = modulewirehash()[wire].gatepins;
  out = r;
  return 0;
}

void dump_netlike(const KeyedTable<NetRec>& table, int step, const char* heading, const char* label) {
  print_divider_line();
  printf("%s\n", heading);
  table.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
    print_divider_line();
    printf("%s: %s\n", label, sl.name.c_str());
    printf("Connections (%lu):\n", (unsigned long)sl.rec.gatepins.size());
    // A list that was never created prints NONE; a stored net always has one.
    for (hashref g : sl.rec.gatepins) printf("%s\n", design[step].gatepins.name(g).c_str());
  });
  print_divider_line();
}

void dump_netlike_connections(const KeyedTable<NetRec>& table, int step, hashref r, const char* what,
                              const char* label) {
  if (!table.valid(r)) {
    print_error("ERROR: %s at location %lu, hash depth %d is not present!\n", what, (unsigned long)r.bucket, r.slot);
    return;
  }
  const auto& g = table[r].gatepins;
  printf("%s Connections (%lu):\n", label, (unsigned long)g.size());
  if (g.empty()) printf("NONE.\n");
  for (hashref x : g) printf("%s\n", design[step].gatepins.name(x).c_str());
}
}  // namespace

void clearstructs() {
  for (int s = 0; s < FLOWSTEPNUM; ++s) clear_step_tables(s);
  clear_wiredescriptors();
  clear_wires();
  clear_modulewireassigns();
  std::vector<std::string>().swap(orderedmoduleports);
  clear_orderedmoduleportshash();
  clear_moduleparsedata();
  clear_scanpinnames();
  clear_hierarchymodulehash();
  clear_gatepinhashv();
  clear_egatepinhash();
  netcons.clear();
  netconssize = 0;
  clear_componentheap();
  clear_componentheaplookup();
  clear_bins();
  binnum = 0;
  globalcrossreferencing = 1;
  libffname = "sdf";
}

void clear_step_tables(int step) {
  if (!valid_step(step)) return;
  DesignStep& d = design[step];
  clear_gatepinhash(step);
  clear_componenthash(step);
  d.modules.clear();
  clear_nets(step);
  clear_specialnets(step);
  d.topmoduleports.clear();
  d.topmodule = hashref{};
  std::vector<std::pair<std::string, ModuleRec>>().swap(d.outsidemodules);
  clear_defrows(step);
  clear_paths(step);
  d.allgatepinnum = d.allcomponentnum = 0;
  d.bufferatcomponentinputormoduleIOcomponentnum = d.bufferatcomponentinputormoduleIOgatepinnum = 0;
  d.bufferatgatepincomponentnum = d.bufferatgatepinnum = 0;
  d.bufferatmultiplecomponentinputsormoduleIOgatepinscomponentnum = 0;
  d.bufferatmultiplecomponentinputsormoduleIOgatepinsnum = 0;
}

// ---- gatepins ----------------------------------------------------------------------

// The step's flat-connection lists went with its gatepins: their blocks go too.
void init_gatepinhash(int step, uint64_t n) {
  auto& t = design[step].gatepins;
  t.build(n, BucketDiscipline::Dynamic, 2);
  flatconns_pool(step).clear();
  t.set_growth_hook(grow_gatepin_side_tables, stepcontext(step));
}

void clear_gatepinhash(int step) {
  design[step].gatepins.clear();
  flatconns_pool(step).clear();
}

int get_hashdepth_gatepinhash(uint64_t b, int step) { return design[step].gatepins.depth(b); }

int insert_gatepin(int step, std::string_view name, hashref& out, int check) {
  switch (design[step].gatepins.insert(name, out, check == 1)) {
    case InsertStatus::Inserted: return 0;
    case InsertStatus::Duplicate: return -1;
    case InsertStatus::Full: break;
  }
  return -2;
}

int get_gatepin(int step, std::string_view name, hashref& out, int insert) {
  if (design[step].gatepins.find(name, out)) return 1;
  if (insert == 1) insert_gatepin(step, name, out, 0);
  return 0;
}

void insert_gatepin_con(int step, hashref gatepin, hashref partner) {
  design[step].gatepins[gatepin].cons.push_back(partner);
}

int delete_gatepin(int step, std::string_view name) {
  auto& t = design[step].gatepins;
  hashref r;
  if (!t.find(name, r)) {
    print_error("ERROR: Gatepin %.*s Does Not Exist!\n", int(name.size()), name.data());
    return -1;
  }
  t.erase(r);
  return 0;
}

// ---- components --------------------------------------------------------------------

void init_componenthash(int step, uint64_t n) {
  auto& t = design[step].components;
  t.build(n, BucketDiscipline::Dynamic, 0);
  t.set_growth_hook(grow_component_side_tables, stepcontext(step));
}

void clear_componenthash(int step) { design[step].components.clear(); }

int get_hashdepth_componenthash(uint64_t b, int step) { return design[step].components.depth(b); }

int insert_component(int step, std::string_view name, hashref libcell, hashref& out) {
  auto& t = design[step].components;
  switch (t.insert(name, out, true)) {
    case InsertStatus::Inserted:
      t[out].libcell = libcell;
      return 0;
    case InsertStatus::Duplicate:
      print_error("ERROR: Inconsistency in Verilog Netlist Naming. Identical Component (%.*s) Already Exists - "
                  "Please Correct!\n",
                  int(name.size()), name.data());
      return -1;
    case InsertStatus::Full: break;
  }
  return -2;
}

int delete_component(int step, std::string_view name) {
  auto& t = design[step].components;
  hashref r;
  if (!t.find(name, r)) {
    print_error("ERROR: Component %.*s Does Not Exist!\n", int(name.size()), name.data());
    return -1;
  }
  t.erase(r);
  return 0;
}

// ---- nets and special nets ---------------------------------------------------------

void init_nets(int step, uint64_t n) { design[step].nets.build(n, BucketDiscipline::Dynamic, 2); }
void init_specialnets(int step, uint64_t n) { design[step].specialnets.build(n, BucketDiscipline::Dynamic, 2); }
void clear_nets(int step) { design[step].nets.clear(); }
void clear_specialnets(int step) { design[step].specialnets.clear(); }
int get_hashdepth_nethash(uint64_t b, int step) { return design[step].nets.depth(b); }
int get_hashdepth_specialnethash(uint64_t b, int step) { return design[step].specialnets.depth(b); }


int store_specialnet(int step, std::string_view modulename, std::string_view wirename, hashref wire, hashref& out) {
  return store_netlike(design[step].specialnets, "Special Net", modulename, wirename, wire, out);
}

int store_net(int step, std::string_view modulename, std::string_view wirename, hashref wire, hashref& out) {
  return store_netlike(design[step].nets, "Net", modulename, wirename, wire, out);
}

int find_specialnet(int step, std::string_view name, hashref& out) {
  return design[step].specialnets.find(name, out) ? 0 : -1;
}

int find_net(int step, std::string_view name, hashref& out) { return design[step].nets.find(name, out) ? 0 : -1; }

uint64_t get_specialnetsnum_from_wires(int /*step*/, std::string_view modulename) {
  uint64_t n = 0;
  modulewirehash().for_each([&](hashref, const KeyedSlot<WireRec>& sl) {
    if (sl.rec.conscount() > HIGHFANOUT - 1) {
      printf("DEBUG: Wire %.*s/%s found as special net (fanout >= %d)\n", int(modulename.size()), modulename.data(),
             sl.name.c_str(), int(HIGHFANOUT));
      ++n;
    }
  });
  return n;
}

void dump_nets(int step) {
  dump_netlike(design[step].nets, step, "Dumping Nets (Hierarchical Verilog Wires):", "Net Name");
}
void dump_specialnets(int step) {
  dump_netlike(design[step].specialnets, step, "Dumping Special Nets:", "Special Net Name");
}
void dump_net_connections(int step, hashref net) {
  dump_netlike_connections(design[step].nets, step, net, "Net", "(Net)");
}
void dump_specialnet_connections(int step, hashref net) {
  dump_netlike_connections(design[step].specialnets, step, net, "Special Net", "(Special Net)");
}

// ---- rows, timing paths, histogram bins ---------------------------------------------

void init_defrows(int step, uint64_t count) { design[step].rows.assign(count, defrows_record{}); }
void clear_defrows(int step) { std::vector<defrows_record>().swap(design[step].rows); }
void clear_defrows_3D(int step, uint64_t /*count*/) { clear_defrows(step); }

void init_paths(int step) {
  std::vector<paths_record>().swap(design[step].paths);
  design[step].pathsbuilt = true;
}
void clear_paths(int step) {
  std::vector<paths_record>().swap(design[step].paths);
  design[step].pathsbuilt = false;
}

void init_bins() {
  binvalues.assign(size_t(binnum > 0 ? binnum : 0), 0.0);
  bincount.assign(size_t(binnum > 0 ? binnum : 0), 0);
}
void clear_bins() {
  std::vector<double>().swap(binvalues);
  std::vector<uint64_t>().swap(bincount);
}

static const StartupReset designreset(20, clearstructs);
