// The design tables of the netlist database: gatepins, components, modules, nets and
// special nets, one copy per flow step, all instances of the one keyed-table template.
//
// Every table of a step is built by a loader with the bucket count N it counted (the
// table remembers it: N = table.bucketcount()), filled through the insert functions
// below, and freed when the step's design data is cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "netlist/tables/boxed_vector.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"

constexpr uint64_t SPECIALNETNUM = 1024;  // special-net buckets built by the loaders
constexpr uint64_t HIGHFANOUT = 128;      // a wire of this many connections is a special net

// gatepin_kind bits.
enum gatepin_kind_bits { GATEPIN_OUTPUT = 1, GATEPIN_COMPONENT = 2, GATEPIN_MODULEPORT = 4, GATEPIN_TOPLEVEL = 8 };

// A read-only run of the entries of a gatepinflatconns_record.
template <class T>
class flatconns_span {
 public:
  flatconns_span() = default;
  flatconns_span(const T* p, size_t n) : p_(p), n_(n) {}
  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  const T& operator[](size_t i) const { return p_[i]; }
  const T* begin() const { return p_; }
  const T* end() const { return p_ + n_; }
  const T* data() const { return p_; }

 private:
  const T* p_ = nullptr;
  size_t n_ = 0;
};

// A run of the entries of a gatepinflatconns_record, laid out after the record in its block.
// A timed design holds a list for nearly every pin, most of one entry, so the run stores
// nothing: it is a one-byte tag at byte `AT` of its record, which finds the entry count at the
// record's start and its entries `BEFORE` bytes per entry past the record's end (after the
// lists that come first). Never copied: take a flatconns_span of it.
template <class T, size_t AT, size_t BEFORE>
class flatconns_run {
 public:
  flatconns_run() = default;
  flatconns_run(const flatconns_run&) = delete;
  flatconns_run& operator=(const flatconns_run&) = delete;
  size_t size() const { return count(); }
  bool empty() const { return count() == 0; }
  const T* data() const {
    return reinterpret_cast<const T*>(record() + RECORDBYTES + BEFORE * count());
  }
  const T& operator[](size_t i) const { return data()[i]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + count(); }
  operator flatconns_span<T>() const { return flatconns_span<T>(data(), count()); }

  static constexpr size_t RECORDBYTES = 8;  // sizeof(gatepinflatconns_record), checked there

 private:
  const char* record() const { return reinterpret_cast<const char*>(this) - AT; }
  uint32_t count() const {
    uint32_t n;
    std::memcpy(&n, record(), sizeof n);
    return n;
  }
  char tag_ = 0;
};

// Cache of a gatepin's flat successors or predecessors (filled by the connectivity walks).
// Entries with libpin -1 are top-level port gatepins, the others components. `pins` holds the
// gatepin each entry stands for: the port gatepin itself, or the component's gatepin of that
// library pin (none where it has none), so that the timing walks need not look it up; every
// edit that changes which gatepin that is drops the lists of the pin's whole net.
// Laid out in one run, in its step's pool or in a block of its own (make_gatepinflatconns,
// successors.h): the record, then `count` entries of gatepins, of pins and of libpins; the
// lists never change after. The references are the
// 8-byte form: a timed design holds these lists for nearly every pin.
struct gatepinflatconns_record {
  uint32_t count = 0;     // entries of each list
  int8_t direction = 1;   // reach_direction the lists answer: 1 successors, 0 predecessors
  flatconns_run<compact_hashref, 5, 0> gatepins;
  flatconns_run<compact_hashref, 6, sizeof(compact_hashref)> pins;
  flatconns_run<int, 7, 2 * sizeof(compact_hashref)> libpins;
};
static_assert(sizeof(gatepinflatconns_record) == flatconns_run<int, 0, 0>::RECORDBYTES &&
                  offsetof(gatepinflatconns_record, gatepins) == 5 && offsetof(gatepinflatconns_record, pins) == 6 &&
                  offsetof(gatepinflatconns_record, libpins) == 7,
              "each run knows its place in the record");
// Starts the loads of a list's first two cache lines: its count and the entries of its first
// three receivers, what a timing walk reads of it first. Nothing for no list.
inline void prefetch_flatconns_head(const gatepinflatconns_record* r) {
  if (!r) return;
  __builtin_prefetch(r);
  __builtin_prefetch(reinterpret_cast<const char*>(r) + 64);
}
// A hold on one list: either a block of its own, freed with the hold (make_gatepinflatconns), or
// a list in its step's pool (flatconns_pool.h), which the hold does not free: the lists of a
// gatepin are given back through clear_gatepin_flatconns and netlist_connectivity_changed.
// Records are 4-byte aligned, so the lowest bit of the address tells the two apart.
class gatepinflatconns_ptr {
 public:
  gatepinflatconns_ptr() = default;
  gatepinflatconns_ptr(std::nullptr_t) {}
  gatepinflatconns_ptr(const gatepinflatconns_ptr&) = delete;
  gatepinflatconns_ptr& operator=(const gatepinflatconns_ptr&) = delete;
  gatepinflatconns_ptr(gatepinflatconns_ptr&& o) noexcept : bits_(o.bits_) { o.bits_ = 0; }
  gatepinflatconns_ptr& operator=(gatepinflatconns_ptr&& o) noexcept {
    if (this != &o) {
      reset();
      bits_ = o.bits_;
      o.bits_ = 0;
    }
    return *this;
  }
  ~gatepinflatconns_ptr() { reset(); }

  static gatepinflatconns_ptr owning(gatepinflatconns_record* r) { return gatepinflatconns_ptr(uintptr_t(r)); }
  static gatepinflatconns_ptr pooled(gatepinflatconns_record* r) { return gatepinflatconns_ptr(uintptr_t(r) | POOLED); }

  gatepinflatconns_record* get() const { return reinterpret_cast<gatepinflatconns_record*>(bits_ & ~POOLED); }
  gatepinflatconns_record& operator*() const { return *get(); }
  gatepinflatconns_record* operator->() const { return get(); }
  explicit operator bool() const { return bits_ != 0; }
  bool in_pool() const { return (bits_ & POOLED) != 0; }
  // Lets go of the list: frees a block of its own, leaves a pooled list to its pool.
  void reset() {
    if (bits_ && !(bits_ & POOLED)) std::free(get());
    bits_ = 0;
  }

  friend bool operator==(const gatepinflatconns_ptr& p, std::nullptr_t) { return !p; }
  friend bool operator!=(const gatepinflatconns_ptr& p, std::nullptr_t) { return bool(p); }

 private:
  static constexpr uintptr_t POOLED = 1;
  explicit gatepinflatconns_ptr(uintptr_t bits) : bits_(bits) {}
  uintptr_t bits_ = 0;
};

// The delays an outside file gave one connection.
struct connection_delay {
  double rise = 0.0;
  double fall = 0.0;
};

// What few gatepins carry: per-connection SDF delays. Kept out of line so that the common
// record stays small; both delays of a connection in one array, one heap block per driver.
struct gatepin_extras {
  std::vector<connection_delay> delays;  // one per connection, in connection order
};

// The hold of a gatepin record on its extras: one byte in the record, the extras themselves in
// a map beside the tables, found by the address of the hold (records never move, and a record
// that is moved or assigned takes its extras along). Most records have none, so a pointer in
// each of them would cost 8 bytes a pin for nothing.
class gatepin_extras_link {
 public:
  gatepin_extras_link() = default;
  gatepin_extras_link(const gatepin_extras_link&) = delete;
  gatepin_extras_link& operator=(const gatepin_extras_link&) = delete;
  gatepin_extras_link(gatepin_extras_link&& o) noexcept { take(o); }
  gatepin_extras_link& operator=(gatepin_extras_link&& o) noexcept {
    if (this != &o) {
      drop();
      take(o);
    }
    return *this;
  }
  ~gatepin_extras_link() { drop(); }

  gatepin_extras* get() const;  // null while there are none
  gatepin_extras& make();       // made empty on first use
  explicit operator bool() const { return held_ != 0; }
  gatepin_extras* operator->() const { return get(); }

 private:
  void drop() {
    if (held_) release();
  }
  void take(gatepin_extras_link& o) {
    if (o.held_) move_from(o);
  }
  void release();
  void move_from(gatepin_extras_link& o);
  uint8_t held_ = 0;
};

// One pin of the design: a component pin, a module port or a top-level I/O pin.
// Kept lean: this is the largest table of a design (64 bytes, a 72-byte slot with its name).
struct GatepinRec {
  compact_hashref_list cons;  // direct connections, in insertion order
  // The flat-connection caches, indexed by direction: a timed design asks for one direction of
  // nearly every pin, so they are held here rather than behind the extras.
  gatepinflatconns_ptr flatconns[2];
  compact_hashref specialnet;  // bucket 0 = on no special net
  compact_hashref net;         // bucket 0 = no net
  compact_hashref owner;       // component or module (cross-referencing)
  int pinindex = 0;            // library pin or port entry index (cross-referencing)
  uint8_t kind = 0;            // gatepin_kind bits (cross-referencing)
  uint8_t noflatconns = 0;  // bit d: the walk of direction d found nothing (kept like flatconns)
  gatepin_extras_link extras;  // none for most gatepins

  uint64_t conscount() const { return cons.size(); }
  gatepin_extras& extra() { return extras.make(); }
};
static_assert(sizeof(GatepinRec) <= 64, "one record per pin of the design: keep it small");
static_assert(sizeof(KeyedSlot<GatepinRec>) <= 72, "the used flag sits in the record's tail padding");

// component_orientation: 0 N, 1 S, 2 FN, 3 FS, 4 W, 5 E, 6 FW, 7 FE.
// The references in their 8-byte form and the orientation last: the record is then 96 bytes with
// room at its end for the slot's used flag, a 104-byte slot where the 12-byte forms took 112.
struct ComponentRec {
  double x = 0.0;
  double y = 0.0;
  compact_hashref libcell;  // bucket 0: an I/O pin stand-in
  // Per library pin (cross-referencing); bucket 0 = unconnected. Most cells have at most five
  // pins, supply pins included: those fit in the record, saving a heap block per component.
  // The 8-byte references: a design holds one per component pin.
  inline_list<compact_hashref, 5> pingatepins;
  boxed_vector<hashref> mlpingatepins;  // per library pin, written by multi-level clustering
  compact_hashref module;               // owning module (cross-referencing)
  int orientation = 0;

  // The gatepin of library pin `libpin` (cross-referencing); bucket 0 when there is none.
  hashref pingatepin(int libpin) const {
    return libpin >= 0 && size_t(libpin) < pingatepins.size() ? hashref(pingatepins[size_t(libpin)]) : hashref{};
  }
};
static_assert(sizeof(ComponentRec) <= 96, "one record per component of the design: keep it small");
static_assert(sizeof(KeyedSlot<ComponentRec>) <= 104, "the used flag sits in the record's tail padding");

// Nets and special nets share one layout.
struct NetRec {
  hashref_list gatepins;
  uint64_t conscount() const { return gatepins.size(); }
};

// Port table of a module header (fixed-depth buckets keyed by port name).
struct OrderedPortRec {
  uint64_t orderindex = ~uint64_t(0);
  uint64_t moduleportindex = ~uint64_t(0);
};
using PortTable = KeyedTable<OrderedPortRec>;

// moduleport_direction
enum moduleport_direction { PORT_UNKNOWN = 0, PORT_INPUT = 1, PORT_OUTPUT = 2, PORT_INOUT = 3 };

struct ModulePortEntry {
  std::string name;   // scalar "a" or bus bit "d|7"
  int direction = PORT_UNKNOWN;
  int64_t order = -1; // position of its port in the module header; -1 when not there
  hashref gatepin;    // cross-referencing
};

struct ModuleRec {
  int physicalcontainer = 0;
  std::string instancename;   // empty for the top module
  std::string hierarchyname;  // empty until set
  std::vector<ModulePortEntry> ports;
  std::unique_ptr<PortTable> porttable;  // N = porttable->bucketcount()
  compact_hashref_list components;
  compact_hashref_list gatepins;
  hashref_list submodules;
  uint64_t owncomponents = 0;
  uint64_t owngatepins = 0;
  uint64_t totalcomponents = 0;
  uint64_t totalgatepins = 0;
};

// A part of a row that a DEF file gives as a ROW of its own: a row split by a macro or a
// blockage is several ROW statements at one y.
struct defrow_segment {
  std::string name;
  double x = 0, width = 0;
};

struct defrows_record {
  std::string name;
  std::string site;
  double x = 0, y = 0, width = 0, height = 0;
  // The parts of a split row, in x order, when there are two or more (x and width span them
  // all), and the placement blockages that keep cells out of the gaps between them.
  std::vector<defrow_segment> segments;
  std::vector<std::string> gapblockages;
};

struct paths_record {
  hashref_list gatepins;
  double slack = 0, arrival = 0, required = 0;
};

// Everything one flow step holds of a design.
struct DesignStep {
  KeyedTable<GatepinRec> gatepins;
  KeyedTable<ComponentRec> components;
  KeyedTable<ModuleRec> modules;
  KeyedTable<NetRec> nets;
  KeyedTable<NetRec> specialnets;
  uint64_t allgatepinnum = 0;
  uint64_t allcomponentnum = 0;
  hashref topmodule;
  PortTable topmoduleports;  // top-level pins: "top/port" -> port index (orderindex)
  // The modules a netlist declares outside the top module's hierarchy, by name, with their
  // ports: listed with the modules, but no part of the design (no components, gatepins or
  // links, and not in the module table that every walk of the design reads).
  std::vector<std::pair<std::string, ModuleRec>> outsidemodules;
  std::vector<defrows_record> rows;
  std::vector<paths_record> paths;
  bool pathsbuilt = false;
  // Buffer-insertion name counters.
  uint64_t bufferatcomponentinputormoduleIOcomponentnum = 0;
  uint64_t bufferatcomponentinputormoduleIOgatepinnum = 0;
  uint64_t bufferatgatepincomponentnum = 0;
  uint64_t bufferatgatepinnum = 0;
  uint64_t bufferatmultiplecomponentinputsormoduleIOgatepinscomponentnum = 0;
  uint64_t bufferatmultiplecomponentinputsormoduleIOgatepinsnum = 0;
};

extern per_flow_step<DesignStep> design;

// 1 while gatepins, components and modules carry their owner and pin references.
extern int globalcrossreferencing;
// Substring that marks flip-flop library cells.
extern std::string libffname;
constexpr size_t MAXLIBFFNAMELENGTH = 2047;
// Sets libffname, as "-ffname" of the walks that stop at flip-flops does. A substring longer
// than MAXLIBFFNAMELENGTH is refused with its red ERROR line and libffname is kept: 0 done, -1.
int set_libffname(std::string_view name);
// True when the library cell's name contains libffname (an empty libffname marks nothing).
bool libcell_is_flipflop(hashref libcell);

inline uint64_t gatepinnum(int step) { return design[step].gatepins.bucketcount(); }
inline uint64_t componentnum(int step) { return design[step].components.bucketcount(); }
inline uint64_t modulenum(int step) { return design[step].modules.bucketcount(); }
inline uint64_t netnum(int step) { return design[step].nets.bucketcount(); }
inline uint64_t specialnetnum(int step) { return design[step].specialnets.bucketcount(); }

// Start-up defaults of the database: every step empty, the parse-time tables empty,
// cross-referencing on, libffname "sdf".
void clearstructs();

// Frees every design table of one step (gatepins, components, modules, nets, special
// nets, top-level pins, rows, paths) and resets its counters.
void clear_step_tables(int step);

// ---- gatepins --------------------------------------------------------------------
void init_gatepinhash(int step, uint64_t n);
void clear_gatepinhash(int step);
int get_hashdepth_gatepinhash(uint64_t b, int step);
// 0 and the new hashref; with check 1 an existing name gives -1 and its hashref.
// -2 when the table is not built.
int insert_gatepin(int step, std::string_view name, hashref& out, int check);
// 1 when found; when absent: with insert 1 inserts (check 0) and returns 0 with the new
// hashref, otherwise 0 with out unchanged.
int get_gatepin(int step, std::string_view name, hashref& out, int insert);
// Appends a partner to a gatepin's connection list (no duplicate test).
void insert_gatepin_con(int step, hashref gatepin, hashref partner);
// 0 when deleted (every field of the slot released); -1 with the red message when absent.
int delete_gatepin(int step, std::string_view name);

// ---- components ------------------------------------------------------------------
void init_componenthash(int step, uint64_t n);
void clear_componenthash(int step);
int get_hashdepth_componenthash(uint64_t b, int step);
// 0 and the new hashref; -1 with the red inconsistency message and the existing hashref
// for a duplicate name; -2 when the table is not built.
int insert_component(int step, std::string_view name, hashref libcell, hashref& out);
int delete_component(int step, std::string_view name);

// ---- nets and special nets ---------------------------------------------------------
void init_nets(int step, uint64_t n);
void init_specialnets(int step, uint64_t n);
void clear_nets(int step);
void clear_specialnets(int step);
int get_hashdepth_nethash(uint64_t b, int step);
int get_hashdepth_specialnethash(uint64_t b, int step);
// Stores the wire's connections as a net "module/wire". 0 and the hashref; -1 with the
// red message when the name exists.
int store_specialnet(int step, std::string_view modulename, std::string_view wirename, hashref wire, hashref& out);
int store_net(int step, std::string_view modulename, std::string_view wirename, hashref wire, hashref& out);
// 0 and the hashref when found; -1 otherwise.
int find_specialnet(int step, std::string_view name, hashref& out);
int find_net(int step, std::string_view name, hashref& out);
// Counts (with a DEBUG line each) the wires of the module being read with 128 or more
// connections.
uint64_t get_specialnetsnum_from_wires(int step, std::string_view modulename);
void dump_nets(int step);
void dump_specialnets(int step);
void dump_net_connections(int step, hashref net);
void dump_specialnet_connections(int step, hashref net);

// ---- rows, timing paths, histogram bins ---------------------------------------------
void init_defrows(int step, uint64_t count);
void clear_defrows(int step);
void clear_defrows_3D(int step, uint64_t count);
inline uint64_t rownum(int step) { return design[step].rows.size(); }
void init_paths(int step);
void clear_paths(int step);
inline uint64_t numpaths(int step) { return design[step].paths.size(); }

extern int binnum;
extern std::vector<double> binvalues;
extern std::vector<uint64_t> bincount;
void init_bins();
void clear_bins();
