#include "netlist/tables/parse_tables.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "netlist/tables/netlist_names.h"
#include "netlist/tables/run_parts.h"
#include "shell/messages.h"

namespace {
thread_local ModuleWireTables ownwiretables;
}
thread_local ModuleWireTables* currentwiretables = nullptr;

ModuleWireTables& own_wire_tables() {
  currentwiretables = &ownwiretables;
  return ownwiretables;
}
thread_local std::vector<AssignRec> modulewireassigns;
int verilogpass = 0;
thread_local std::vector<std::string> orderedmoduleports;
thread_local PortTable orderedmoduleportshash;
ModuleParseData moduleparsedata;
std::vector<std::string> scanpinnames;
bool scanpinnamesbuilt = false;

namespace {
std::string sv(std::string_view s) { return std::string(s); }

// A name declared again. A port may also be declared a wire, in either order (yosys writes
// `input a; wire a;` for every port), and a member of a dotted port may be given a direction:
// both are silent, and a wire declared before its port becomes the port. Two port or two
// wire declarations of one name are errors (-1); a name repeated inside dotted ports is
// warned about (1).
int redeclaration(const std::string& name, int newio, int existingio, const hashref_list& wires) {
  if (newio == 1 && existingio == 1) {
    print_error("ERROR: I/O Port Wire %s already exists.\n", name.c_str());
    return -1;
  }
  if (newio == 0 && existingio == 0) {
    print_error("ERROR: Wire %s already exists.\n", name.c_str());
    return -1;
  }
  if (newio == 2) {
    print_warning("WARNING: Wire %s already exists.\n", name.c_str());
    return 1;
  }
  if (newio == 1 && existingio == 0)
    for (hashref w : wires) modulewirehash()[w].io = 1;
  return 0;
}

// The descriptor of a name: Inserted for one just made (with its range), Duplicate for one
// declared before, Full when the table takes no more. One probe of the table does both, where
// a look-up followed by an insert would hash and scan the name twice.
InsertStatus find_or_store_descriptor(const std::string& name, int msb, int lsb, int dottedport, hashref& r) {
  const InsertStatus st = modulewiredescriptorhash().insert(name, r, true);
  if (st != InsertStatus::Inserted) return st;
  auto& d = modulewiredescriptorhash()[r];
  d.msb = msb;
  d.lsb = lsb;
  d.dottedport = dottedport;
  return st;
}
}  // namespace

void init_wiredescriptors(uint64_t count) { modulewiredescriptorhash().build(count, BucketDiscipline::Dynamic, 2); }
void init_wires(uint64_t count) { modulewirehash().build(count, BucketDiscipline::Dynamic, 2); }
void clear_wiredescriptors() { modulewiredescriptorhash().clear(); }
void clear_wires() { modulewirehash().clear(); }
int get_hashdepth_modulewirehash(uint64_t b) { return modulewirehash().depth(b); }
int get_hashdepth_modulewiredescriptorhash(uint64_t b) { return modulewiredescriptorhash().depth(b); }

int get_wiredescriptor_isio(hashref descriptor) {
  const auto& m = modulewiredescriptorhash()[descriptor].members;
  if (m.empty()) {
    print_error("ERROR: Wire Descriptor is Empty - Cannot get I/O type.\n");
    return -1;
  }
  return modulewirehash().valid(m[0]) ? modulewirehash()[m[0]].io : -1;
}

namespace {
// A name declared again: its descriptor d exists.
int declare_again(const std::string& name, hashref d, int msb, int lsb, int io, int dottedport) {
  auto& desc = modulewiredescriptorhash()[d];
  if (desc.msb != msb || desc.lsb != lsb) {
    if (!desc.dottedport && !dottedport) {
      print_error("ERROR: Inconsistent Size for Wire %s! Wire %s already exists as [%d:%d], and is redeclared as "
                  "[%d:%d]!\n",
                  name.c_str(), name.c_str(), desc.msb, desc.lsb, msb, lsb);
      return -1;
    }
    print_warning("WARNING: Resetting Dotted Port Wire %s from [%d:%d] to [%d:%d]!\n", name.c_str(), desc.msb,
                  desc.lsb, msb, lsb);
    desc.msb = msb;
    desc.lsb = lsb;
  }
  return redeclaration(name, io, get_wiredescriptor_isio(d), desc.members);
}

// The wire of a scalar declared for the first time (descriptor d): w, a wire of that name
// that existed before the descriptor, or one just made for it.
int attach_scalar_wire(const std::string& name, hashref d, hashref w, bool existed, int io) {
  hashref_list& members = modulewiredescriptorhash()[d].members;
  members.push_back(w);
  if (existed) return redeclaration(name, io, modulewirehash()[w].io, members);
  modulewirehash()[w].io = io;
  return 0;
}
}  // namespace

int store_wire(std::string_view name_, int bus, int msb, int lsb, int io, int dottedport) {
  if (!modulewiredescriptorhash().built() || !modulewirehash().built()) {
    print_error("ERROR: Wire structure is empty!\n");
    return -1;
  }
  const std::string name = sv(name_);
  hashref d;
  const InsertStatus ds = find_or_store_descriptor(name, msb, lsb, dottedport, d);
  if (ds == InsertStatus::Duplicate) return declare_again(name, d, msb, lsb, io, dottedport);
  if (ds != InsertStatus::Inserted) return -1;

  if (!bus) {
    hashref w;
    const InsertStatus ws = modulewirehash().insert(name, w, true);
    if (ws == InsertStatus::Full) return -1;
    return attach_scalar_wire(name, d, w, ws == InsertStatus::Duplicate, io);
  }

  const bool escaped = !name.empty() && name[0] == '\\';
  const int width = msb >= lsb ? msb - lsb : lsb - msb;
  std::string bitname;
  int result = 0;
  for (int j = 0; j <= width; ++j) {
    const int bit = msb >= lsb ? msb - j : msb + j;
    bitname = name;
    if (escaped)
      bitname.append("[").append(std::to_string(bit)).append("]");
    else
      bitname.append("|").append(std::to_string(bit));
    // A bit declared before as a name of its own is the same wire.
    hashref bitdesc;
    if (escaped) {
      const InsertStatus bs = find_or_store_descriptor(bitname, 0, 0, dottedport, bitdesc);
      if (bs == InsertStatus::Duplicate) {
        const hashref_list& members = modulewiredescriptorhash()[bitdesc].members;
        const int r = redeclaration(bitname, io, get_wiredescriptor_isio(bitdesc), members);
        if (r < 0) return r;
        result = std::max(result, r);
        if (!members.empty()) modulewiredescriptorhash()[d].members.push_back(members[0]);
        continue;
      }
      if (bs != InsertStatus::Inserted) return -1;
    }
    hashref w;
    const InsertStatus ws = modulewirehash().insert(bitname, w, true);
    if (ws == InsertStatus::Full) return -1;
    if (ws == InsertStatus::Duplicate) {
      hashref_list one;
      one.push_back(w);
      const int r = redeclaration(bitname, io, modulewirehash()[w].io, one);
      if (r < 0) return r;
      result = std::max(result, r);
    } else {
      modulewirehash()[w].io = io;
    }
    if (escaped) modulewiredescriptorhash()[bitdesc].members.push_back(w);
    modulewiredescriptorhash()[d].members.push_back(w);
  }
  return result;
}

size_t store_wires(const std::vector<WireDeclaration>& decls, int threads) {
  auto& descriptors = modulewiredescriptorhash();
  auto& wires = modulewirehash();
  const bool scalars = std::none_of(decls.begin(), decls.end(), [](const WireDeclaration& w) { return w.bus != 0; });
  if (threads <= 1 || !scalars || !descriptors.built() || !wires.built() || descriptors.bucketcount() == 0 ||
      wires.bucketcount() == 0) {
    for (size_t i = 0; i < decls.size(); ++i) {
      const WireDeclaration& w = decls[i];
      if (store_wire(w.name, w.bus, w.msb, w.lsb, w.io) < 0) return i;
    }
    return decls.size();
  }
  // Only scalars: a declaration makes the name's descriptor and wire, or finds the
  // descriptor, made before or earlier in the list, and is a redeclaration. The two tables
  // take their inserts as batches, in list order, so every record lands where one insert at
  // a time would put it.
  const size_t n = decls.size();
  std::vector<KeyedTable<WireDescriptorRec>::BatchInsert> dbatch(n);
  run_parts(threads, [&](int part) {
    for (size_t i = part_begin(n, part, threads), e = part_begin(n, part + 1, threads); i < e; ++i)
      dbatch[i] = {decls[i].name, hashstring(decls[i].name, descriptors.bucketcount()), true};
  });
  std::vector<hashref> dref;
  std::vector<char> again;
  descriptors.insert_batch(dbatch, dref, threads, &again);
  std::vector<size_t> fresh;  // the first declarations of their names
  fresh.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (!again[i]) fresh.push_back(i);
  std::vector<KeyedTable<WireRec>::BatchInsert> wbatch(fresh.size());
  run_parts(threads, [&](int part) {
    for (size_t k = part_begin(fresh.size(), part, threads), e = part_begin(fresh.size(), part + 1, threads); k < e;
         ++k)
      wbatch[k] = {dbatch[fresh[k]].name, hashstring(dbatch[fresh[k]].name, wires.bucketcount()), true};
  });
  std::vector<hashref> wref;
  std::vector<char> existed;
  wires.insert_batch(wbatch, wref, threads, &existed);
  // A first declaration of a name whose wire is new touches its own records only and says
  // nothing: those are filled on the threads. The others may print, and read what an
  // earlier declaration of the name left: they follow in list order.
  std::vector<size_t> wireof(n, ~size_t(0));
  for (size_t k = 0; k < fresh.size(); ++k) wireof[fresh[k]] = k;
  run_parts(threads, [&](int part) {
    for (size_t k = part_begin(fresh.size(), part, threads), e = part_begin(fresh.size(), part + 1, threads); k < e;
         ++k) {
      if (existed[k]) continue;
      const WireDeclaration& w = decls[fresh[k]];
      auto& desc = descriptors[dref[fresh[k]]];
      desc.msb = w.msb;
      desc.lsb = w.lsb;
      desc.members.push_back(wref[k]);
      wires[wref[k]].io = w.io;
    }
  });
  for (size_t i = 0; i < n; ++i) {
    const size_t k = wireof[i];
    if (k != ~size_t(0) && !existed[k]) continue;
    const WireDeclaration& w = decls[i];
    const std::string name = sv(w.name);
    if (k == ~size_t(0)) {
      if (declare_again(name, dref[i], w.msb, w.lsb, w.io, 0) < 0) return i;
      continue;
    }
    auto& desc = descriptors[dref[i]];
    desc.msb = w.msb;
    desc.lsb = w.lsb;
    if (attach_scalar_wire(name, dref[i], wref[k], true, w.io) < 0) return i;
  }
  return n;
}

int insert_wire_to_wiredescriptor(std::string_view descriptor, hashref wire) {
  if (!modulewiredescriptorhash().built()) {
    print_error("ERROR: Wire Descriptors structure is empty!\n");
    return -1;
  }
  hashref d;
  if (!modulewiredescriptorhash().find(descriptor, d)) {
    print_error("ERROR: Unable to find Wire Descriptor %s!\n", sv(descriptor).c_str());
    return -1;
  }
  auto& m = modulewiredescriptorhash()[d].members;
  for (hashref x : m) {
    if (x == wire) {
      print_error("ERROR: Wire %s already exists in Wire Descriptor %s.\n", modulewirehash().name(wire).c_str(),
                  sv(descriptor).c_str());
      return -1;
    }
  }
  m.push_back(wire);
  return 0;
}

int find_wire_for_gatepins(std::string_view wirename, hashref& wire) {
  if (!modulewirehash().built()) {
    print_error("ERROR: Wire structure is empty!\n");
    return -1;
  }
  hashref d;
  if (!modulewirehash().find(wirename, wire) && strip_bus_suffix_and_check_wire_exists(wirename, wire, d) != 0) {
    print_error("ERROR: Unable to find Wire %s to Insert Gatepin!\n", sv(wirename).c_str());
    return -1;
  }
  return 0;
}

int insert_gatepin_to_wire(int step, std::string_view wirename, hashref gatepin, int check) {
  hashref w;
  if (find_wire_for_gatepins(wirename, w) != 0) return -1;
  auto& list = modulewirehash()[w].gatepins;
  if (check == 1) {
    for (hashref x : list) {
      if (x == gatepin) {
        printf("DEBUG: Gate pin %s already exists in Wire %s.\n", design[step].gatepins.name(gatepin).c_str(),
               modulewirehash().name(w).c_str());
        return 1;
      }
    }
  }
  list.push_back(gatepin);
  return 0;
}

void insert_gatepin_to_wire(hashref wire, hashref gatepin) { modulewirehash()[wire].gatepins.push_back(gatepin); }

int check_wiredescriptor_exists(std::string_view name, hashref& out) {
  return modulewiredescriptorhash().find(name, out) ? 0 : -1;
}

int check_wire_exists(std::string_view name, hashref& out) { return modulewirehash().find(name, out) ? 0 : -1; }

int find_wire_unbussed(std::string_view name, hashref& out) {
  if (modulewiredescriptorhash().find(name, out)) return 0;
  print_error("ERROR: Unable to find Wire Descriptor %s!\n", sv(name).c_str());
  return -1;
}

int find_wire(std::string_view name, hashref& out) {
  if (modulewirehash().find(name, out)) return 0;
  print_error("ERROR: Unable to find Wire %s!\n", sv(name).c_str());
  return -1;
}

int strip_bus_suffix_and_check_wire_exists(std::string_view name, hashref& wire, hashref& descriptor) {
  if (name.size() < 3) return -1;
  std::string_view base, bittext;
  if (name[0] == '\\' && name.back() == ']') {
    const size_t p = name.rfind('[');
    if (p == std::string_view::npos) return -1;
    base = name.substr(0, p);
    bittext = name.substr(p + 1, name.size() - p - 2);
  } else {
    const size_t p = name.rfind('|');
    if (p == std::string_view::npos) return -1;
    base = name.substr(0, p);
    bittext = name.substr(p + 1);
  }
  const std::string bits(bittext);
  char* end = nullptr;
  const long bit = std::strtol(bits.c_str(), &end, 10);
  if (bits.empty() || *end != '\0') return -1;
  hashref d;
  if (!modulewiredescriptorhash().find(base, d)) return -1;
  descriptor = d;
  const auto& desc = modulewiredescriptorhash()[d];
  if (bit == desc.msb && desc.msb == desc.lsb) {
    hashref w;
    if (modulewirehash().find(base, w)) {
      wire = w;
      return 0;
    }
  }
  return -1;
}

int wireport_find(std::string_view name, int& msb, int& lsb) {
  std::string_view base;
  long bit;
  if (!split_busbit(name, base, bit)) base = name;
  hashref d;
  if (!modulewiredescriptorhash().find(base, d)) {
    if (verilogpass == 3)
      print_warning("WARNING: Unable to find Wire Descriptor %s! Undeclared Wire?\n", sv(base).c_str());
    else
      print_error("ERROR: Unable to find Wire Descriptor %s!\n", sv(base).c_str());
    return -1;
  }
  msb = modulewiredescriptorhash()[d].msb;
  lsb = modulewiredescriptorhash()[d].lsb;
  return msb == lsb ? 1 : 0;
}

void dump_wiredescriptors() {
  print_divider_line();
  printf("Dumping Module Wire Descriptors:\n");
  modulewiredescriptorhash().for_each([](hashref r, const KeyedSlot<WireDescriptorRec>& sl) {
    print_divider_line();
    printf("Wire Descriptor: %s (%lu, %d) - [%d:%d]\n", sl.name.c_str(), (unsigned long)r.bucket, r.slot, sl.rec.msb,
           sl.rec.lsb);
    printf("Individual Wires:\n");
    if (sl.rec.members.empty()) printf("NONE.\n");
    for (hashref w : sl.rec.members) printf("%s\n", modulewirehash().name(w).c_str());
  });
  print_divider_line();
}

void dump_wires(int step) {
  print_divider_line();
  printf("Dumping Module Wires:\n");
  modulewirehash().for_each([step](hashref r, const KeyedSlot<WireRec>& sl) {
    print_divider_line();
    printf(sl.rec.io != 0 ? "Wire Name (I/O): %s (%lu, %d)\n" : "Wire Name: %s (%lu, %d)\n", sl.name.c_str(),
           (unsigned long)r.bucket, r.slot);
    if (!sl.rec.parent.none())
      printf("Parent Assign Wire: %s (%lu, %d)\n", modulewirehash().name(sl.rec.parent).c_str(),
             (unsigned long)sl.rec.parent.bucket, sl.rec.parent.slot);
    printf("Connections (%lu):\n", (unsigned long)sl.rec.conscount());
    if (sl.rec.gatepins.empty()) printf("NONE.\n");
    for (hashref g : sl.rec.gatepins) printf("%s\n", design[step].gatepins.name(g).c_str());
  });
  print_divider_line();
}

// ---- assigns -------------------------------------------------------------------------

void insert_assign_to_modulewireassigns(hashref to, hashref from) { modulewireassigns.push_back({to, from}); }
void clear_modulewireassigns() { std::vector<AssignRec>().swap(modulewireassigns); }

void dump_modulewireassigns() {
  print_divider_line();
  printf("Dumping Module Wire Assigns:\n");
  for (const auto& a : modulewireassigns)
    printf("Assign: Wire to = %s, Wire from = %s\n", modulewirehash().name(a.to).c_str(),
           modulewirehash().name(a.from).c_str());
  print_divider_line();
}

// ---- ordered module ports --------------------------------------------------------------

void dump_orderedmoduleports() {
  for (size_t i = 0; i < orderedmoduleports.size(); ++i) printf("%d: %s\n", int(i), orderedmoduleports[i].c_str());
}

void init_orderedmoduleportshash(uint64_t count) { orderedmoduleportshash.build(count, BucketDiscipline::Fixed); }

int store_orderedmoduleports() {
  for (size_t i = 0; i < orderedmoduleports.size(); ++i) {
    hashref r;
    switch (orderedmoduleportshash.insert(orderedmoduleports[i], r, true)) {
      case InsertStatus::Duplicate:
        print_error("ERROR: Module Port %s already exists.\n", orderedmoduleports[i].c_str());
        return -1;
      case InsertStatus::Full: return -1;
      case InsertStatus::Inserted: orderedmoduleportshash[r].orderindex = i; break;
    }
  }
  return 0;
}

void clear_orderedmoduleportshash() { orderedmoduleportshash.clear(); }

void dump_orderedmoduleportshash() {
  print_divider_line();
  printf("Dumping Ordered Module Ports Hash:\n");
  orderedmoduleportshash.for_each([](hashref, const KeyedSlot<OrderedPortRec>& sl) {
    print_divider_line();
    printf("Module Port Name: %s\n", sl.name.c_str());
    printf("Index: %lu\n", (unsigned long)sl.rec.orderindex);
    printf("Module Port Index: %lu\n", (unsigned long)sl.rec.moduleportindex);
  });
  print_divider_line();
}

int64_t get_orderedmoduleport_index(std::string_view name) {
  hashref r;
  if (!orderedmoduleportshash.find(name, r)) {
    print_error("ERROR: Unable to find Module Port %s!\n", sv(name).c_str());
    return -1;
  }
  return int64_t(orderedmoduleportshash[r].orderindex);
}

int store_orderedmoduleporthash_moduleportindex(std::string_view name, uint64_t index) {
  hashref r;
  if (!orderedmoduleportshash.find(name, r)) {
    print_error("ERROR: Unable to find Module Port %s!\n", sv(name).c_str());
    return -1;
  }
  orderedmoduleportshash[r].moduleportindex = index;
  return 0;
}

int64_t get_orderedmoduleporthash_index_moduleportindex(std::string_view name, const PortTable& table,
                                                        uint64_t& moduleportindex) {
  hashref r;
  if (!table.find(name, r)) {
    print_error("ERROR: Unable to find Module Port %s!\n", sv(name).c_str());
    return -1;
  }
  moduleportindex = table[r].moduleportindex;
  return int64_t(table[r].orderindex);
}

// ---- module parse data ------------------------------------------------------------------

void ModuleParseData::set(hashref m, uint64_t v) {
  if (m.bucket >= slots_.size() || m.slot < 0) return;
  auto& b = slots_[m.bucket];
  if (size_t(m.slot) >= b.size()) b.resize(size_t(m.slot) + 1);
  b[size_t(m.slot)].wires = v;
}

const ModuleParseData::Slot* ModuleParseData::slot(hashref m) const {
  if (m.bucket >= slots_.size() || m.slot < 0) return nullptr;
  const auto& b = slots_[m.bucket];
  return size_t(m.slot) < b.size() ? &b[size_t(m.slot)] : nullptr;
}

ModuleParseData::Slot* ModuleParseData::slot(hashref m) {
  return const_cast<Slot*>(static_cast<const ModuleParseData*>(this)->slot(m));
}

uint64_t ModuleParseData::get(hashref m) const {
  const Slot* s = slot(m);
  return s ? s->wires : 0;
}

void ModuleParseData::set_submodules(hashref m, std::vector<hashref> submodules) {
  if (Slot* s = slot(m)) s->submodules = std::move(submodules);
}

const std::vector<hashref>& ModuleParseData::submodules(hashref m) const {
  static const std::vector<hashref> none;
  const Slot* s = slot(m);
  return s ? s->submodules : none;
}

void ModuleParseData::leave_out(hashref m) {
  if (Slot* s = slot(m)) s->leftout = true;
}

bool ModuleParseData::left_out(hashref m) const {
  const Slot* s = slot(m);
  return s && s->leftout;
}

void init_moduleparsedata(uint64_t count) { moduleparsedata.init(count); }
void clear_moduleparsedata() { moduleparsedata.clear(); }

void dump_moduleparsedata(int step) {
  print_divider_line();
  printf("Dumping Module Parse Data:\n");
  design[step].modules.for_each([](hashref r, const KeyedSlot<ModuleRec>& sl) {
    print_divider_line();
    printf("Module: %s\n", sl.name.c_str());
    printf("Number of Wires: %lu\n", (unsigned long)moduleparsedata.get(r));
  });
  print_divider_line();
}

// ---- scan pin names ---------------------------------------------------------------------

void init_scanpinnames(uint64_t count) {
  scanpinnames.assign(count, std::string());
  scanpinnamesbuilt = true;
}

void clear_scanpinnames() {
  std::vector<std::string>().swap(scanpinnames);
  scanpinnamesbuilt = false;
}

bool dump_scanpinnames() {
  if (!scanpinnamesbuilt) {
    print_error("ERROR: Scan Pin Names are Empty!\n");
    return false;
  }
  print_divider_line();
  printf("Scan Pin Names: ");
  for (size_t i = 0; i < scanpinnames.size(); ++i)
    printf(i + 1 < scanpinnames.size() ? "%s, " : "%s.\n", scanpinnames[i].c_str());
  if (scanpinnames.empty()) printf("\n");
  print_divider_line();
  return true;
}
