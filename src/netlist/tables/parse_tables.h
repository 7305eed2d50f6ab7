// Parse-time tables of the module being read (one set per thread, so that the threaded
// reader parses a module on each of its threads with the same functions): wire descriptors, wires, the assign list,
// the ordered ports of the module header; plus the per-module wire counts of a read
// (module parse data) and the scan pin names. One copy each, not per flow step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/design_tables.h"

// One declared name with its range and its single-bit member wires.
struct WireDescriptorRec {
  int msb = 0;
  int lsb = 0;
  int dottedport = 0;
  hashref_list members;
};

// One single-bit wire of the module being read.
struct WireRec {
  int io = 0;                 // 0 internal, 1 module port, 2 member of a dotted port
  int64_t dottedportindex = -1;
  hashref parent;             // parent assign wire; bucket 0 = none
  hashref_list gatepins;      // connected gatepins of the step
  uint64_t conscount() const { return gatepins.size(); }
};

struct AssignRec {
  hashref to;
  hashref from;
};

// The wire tables of the module being read. Every thread has its own; a thread that reads
// a part of a module whose tables another thread holds reads those (BorrowedWireTables).
struct ModuleWireTables {
  KeyedTable<WireDescriptorRec> descriptors;
  KeyedTable<WireRec> wires;
};
extern thread_local ModuleWireTables* currentwiretables;  // null until this thread's first use
ModuleWireTables& own_wire_tables();  // makes this thread's own tables the current ones
inline ModuleWireTables& wire_tables() {
  ModuleWireTables* t = currentwiretables;
  return t ? *t : own_wire_tables();
}
inline KeyedTable<WireDescriptorRec>& modulewiredescriptorhash() { return wire_tables().descriptors; }
inline KeyedTable<WireRec>& modulewirehash() { return wire_tables().wires; }

// While it lives, this thread's wire tables are those of another thread, which must not
// change them meanwhile; this thread only reads them.
class BorrowedWireTables {
 public:
  explicit BorrowedWireTables(ModuleWireTables& other) : previous_(&wire_tables()) { currentwiretables = &other; }
  ~BorrowedWireTables() { currentwiretables = previous_; }
  BorrowedWireTables(const BorrowedWireTables&) = delete;
  BorrowedWireTables& operator=(const BorrowedWireTables&) = delete;

 private:
  ModuleWireTables* previous_;
};
extern thread_local std::vector<AssignRec> modulewireassigns;
// Which reader pass is running (3 = the counting pass): chooses wireport_find's message.
extern int verilogpass;

inline uint64_t modulewirenum() { return modulewirehash().bucketcount(); }

// Both tables use modulewirenum as modulus; the descriptor table is built from the same
// count, which is all that is ever addressed.
void init_wiredescriptors(uint64_t count);
void init_wires(uint64_t count);
void clear_wiredescriptors();
void clear_wires();
int get_hashdepth_modulewirehash(uint64_t b);
int get_hashdepth_modulewiredescriptorhash(uint64_t b);

// Declares a scalar or bus wire. io: 0 internal, 1 port, 2 dotted-port member.
// Returns 0 when everything was stored, -1 when a message stopped the declaration.
int store_wire(std::string_view name, int bus, int msb, int lsb, int io, int dottedport = 0);
// A declaration for store_wires.
struct WireDeclaration {
  std::string_view name;
  int bus = 0, msb = 0, lsb = 0, io = 0;
};
// store_wire for each declaration in list order, with the same records, messages and
// results, on up to `threads` threads. The position of the first that failed (after its
// messages; the tables are then to be cleared), or decls.size().
size_t store_wires(const std::vector<WireDeclaration>& decls, int threads);
int insert_wire_to_wiredescriptor(std::string_view descriptor, hashref wire);
// Appends a gatepin to a wire (exact name, else a one-bit bus base). 0 appended, 1 already
// there (check 1), -1 error.
int insert_gatepin_to_wire(int step, std::string_view wirename, hashref gatepin, int check);
// The wire that insert_gatepin_to_wire appends to: 0, or -1 after its ERROR line. A loader that
// adds many gatepins to one wire looks it up once and appends with the second form (no check).
int find_wire_for_gatepins(std::string_view wirename, hashref& wire);
void insert_gatepin_to_wire(hashref wire, hashref gatepin);

int check_wiredescriptor_exists(std::string_view name, hashref& out);
int check_wire_exists(std::string_view name, hashref& out);
int find_wire_unbussed(std::string_view name, hashref& out);
int find_wire(std::string_view name, hashref& out);
int strip_bus_suffix_and_check_wire_exists(std::string_view name, hashref& wire, hashref& descriptor);
// 1 scalar (msb == lsb), 0 bus, -1 not found (with its message).
int wireport_find(std::string_view name, int& msb, int& lsb);
int get_wiredescriptor_isio(hashref descriptor);
void dump_wiredescriptors();
void dump_wires(int step);

// ---- assigns ---------------------------------------------------------------------
void insert_assign_to_modulewireassigns(hashref to, hashref from);
void clear_modulewireassigns();
void dump_modulewireassigns();

// ---- ordered module ports --------------------------------------------------------
extern thread_local std::vector<std::string> orderedmoduleports;
extern thread_local PortTable orderedmoduleportshash;
inline uint64_t orderedmoduleportsnum() { return orderedmoduleports.size(); }
// "%d: %s" per header port, from 0.
void dump_orderedmoduleports();
void init_orderedmoduleportshash(uint64_t count);
// Stores every name of orderedmoduleports. 0 when all were stored; -1 after the red
// "already exists" message or a full bucket (hasherror).
int store_orderedmoduleports();
void clear_orderedmoduleportshash();
void dump_orderedmoduleportshash();
// Order index of a header port name; -1 with the red message when absent.
int64_t get_orderedmoduleport_index(std::string_view name);
int store_orderedmoduleporthash_moduleportindex(std::string_view name, uint64_t index);
int64_t get_orderedmoduleporthash_index_moduleportindex(std::string_view name, const PortTable& table,
                                                        uint64_t& moduleportindex);

// ---- module parse data: per module slot, any depth ----------------------------------
// The wire count of each module, the modules it instantiates as the counting pass met
// them, and whether the building pass leaves it out. A slot exists once its wire count is
// set (the modules' declaration): the readers' threads then write only their own module's.
class ModuleParseData {
 public:
  void init(uint64_t buckets) { slots_.assign(buckets + 1, {}); built_ = true; }
  void clear() { std::vector<std::vector<Slot>>().swap(slots_); built_ = false; }
  bool built() const { return built_; }
  void set(hashref m, uint64_t v);
  uint64_t get(hashref m) const;
  void add(hashref m, uint64_t v) { set(m, get(m) + v); }
  void set_submodules(hashref m, std::vector<hashref> submodules);
  // Empty for a module without a slot.
  const std::vector<hashref>& submodules(hashref m) const;
  void leave_out(hashref m);
  bool left_out(hashref m) const;

 private:
  struct Slot {
    uint64_t wires = 0;
    std::vector<hashref> submodules;
    bool leftout = false;
  };
  Slot* slot(hashref m);
  const Slot* slot(hashref m) const;
  std::vector<std::vector<Slot>> slots_;
  bool built_ = false;
};
extern ModuleParseData moduleparsedata;
void init_moduleparsedata(uint64_t count);
void clear_moduleparsedata();
void dump_moduleparsedata(int step);

// ---- scan pin names ----------------------------------------------------------------
extern std::vector<std::string> scanpinnames;
extern bool scanpinnamesbuilt;
void init_scanpinnames(uint64_t count);
void clear_scanpinnames();
bool dump_scanpinnames();  // false after its ERROR line when none were set
