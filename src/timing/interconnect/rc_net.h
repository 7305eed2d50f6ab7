// RC nets: the resistor-capacitor network of the net a driver gatepin drives, read from SPEF
// or built as a star. Every driver owns at most one RC net per analysis (setup and hold);
// the nets of a flow step are kept here, keyed by the driver's gatepin hashref, and live
// until they are cleared or the step's design goes.
//
// Nodes, capacitors and resistors refer to each other by index, so that growing or
// shrinking a net never leaves a stale reference. The per-node lists of capacitors and
// resistors are derived on demand and rebuilt after a change. Capacitances in pF,
// resistances in kOhm.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The analysis a net belongs to; the values are those of the setup and hold timing tables.
enum rcnet_analysis { RCNET_LONGEST = 0, RCNET_SHORTEST = 1 };

struct spefnode_record {
  hashref gatepin;    // the receiver input pin or top-level output port it stands for; none otherwise
  uint32_t name = 0;  // offset of its NUL-terminated name in the net's name arena
  int level = 0;      // resistors from the driver node (0 there)
};

// Every capacitor is grounded: nodeB is -1.
struct spefcapacitor_record {
  int nodeA = -1;
  int nodeB = -1;
  double value = 0.0;
};

// An end of -1 is ground.
struct spefresistor_record {
  int nodeA = -1;
  int nodeB = -1;
  double value = 0.0;
};

// The values of a node per voltage region. Every node of every levelised net has six of them and
// most keep the value they were given, so the values are one number until one of them is
// written (or handed out for writing): then each region gets its own.
class region_values {
 public:
  void assign(size_t n, double value) {
    values_.reset();
    size_ = uint32_t(n);
    fill_ = value;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double operator[](size_t i) const { return values_ ? values_[i] : fill_; }
  double& operator[](size_t i) { return own()[i]; }
  double* begin() { return own(); }
  double* end() { return own() + size_; }

 private:
  double* own() {
    if (!values_ && size_ > 0) {
      values_.reset(new double[size_]);
      for (uint32_t i = 0; i < size_; ++i) values_[i] = fill_;
    }
    return values_.get();
  }
  std::unique_ptr<double[]> values_;
  double fill_ = 0.0;
  uint32_t size_ = 0;
};

// The values per voltage region (thresholds - 1) of each edge of a node: effective
// capacitances, shielding factors (1.0 until computed) and slews.
struct nodeceff_regions {
  region_values ceffrise, cefffall;
  region_values shieldingrise, shieldingfall;
  region_values slewrise, slewfall;
};

// Per-node results of the downstream-capacitance walk and the effective-capacitance
// iterations, made when a node is first levelised. Every node of every timed net has one, and
// only the SPICE comparison reads the region values, which nothing in the analysis writes, and
// the measured slews: a record holds those only once they are written.
class nodeceffinfo_record {
 public:
  double downstreamcaprise = 0.0, downstreamcapfall = 0.0;
  double pincaprise = 0.0, pincapfall = 0.0;  // of the receiver pin the node stands for

  // A record of a node levelised with that many thresholds per edge.
  void make(size_t risethresholds, size_t fallthresholds);
  bool made() const { return riseregions_ > 0; }
  // The region values for writing, made at the first call each at its first value.
  nodeceff_regions& regions();
  // The region values written so far; null while every region holds its first value.
  const nodeceff_regions* written_regions() const { return later_ && later_->regionsmade ? &later_->regions : nullptr; }
  // The rise and fall slews in ns read from SPICE: null until read; made at 0 for writing.
  const double* measured_slews() const { return later_ && later_->measured ? later_->measuredslews : nullptr; }
  double* measured_slews_for_writing();

 private:
  struct written {
    nodeceff_regions regions;
    double measuredslews[2] = {0.0, 0.0};
    bool regionsmade = false, measured = false;
  };
  written& later();
  std::unique_ptr<written> later_;
  // The region counts plus one: 0 until made.
  uint32_t riseregions_ = 0, fallregions_ = 0;
};

// The two-pole model of a node: step response 1 + residue1 e^(-pole1 t) + residue2 e^(-pole2 t).
struct spefnode_awe {
  long double pole1 = 0, pole2 = 0, residue1 = 0, residue2 = 0;
  int awecomputed = 0;
};

// A node's model as the net keeps it, one per node of every timed net: each value in the bytes
// that carry an extended-precision number (ten of the sixteen on x86). Unpacks to exactly the
// model stored.
class packed_spefnode_awe {
 public:
  packed_spefnode_awe() = default;
  explicit packed_spefnode_awe(const spefnode_awe& a);
  spefnode_awe unpack() const;
  bool computed() const { return computed_ != 0; }

 private:
  static constexpr size_t VALUEBYTES = std::numeric_limits<long double>::digits == 64 ? 10 : sizeof(long double);
  int computed_ = 0;
  unsigned char values_[4][VALUEBYTES] = {};  // pole1, pole2, residue1, residue2
};

// The lists of capacitors and resistors touching each node: node i's are items[start[i]] up
// to items[start[i + 1]], in the order the elements were added. The resistor lists may be let go
// (resstart empty) and are made again when asked for.
struct rcnet_adjacency {
  std::vector<int> capstart, caps;
  std::vector<int> resstart, res;
};

// A depth-first spanning tree of the resistors from the driver node: each node is entered
// once; a resistor that would enter a node a second time closes a loop and is not part of it.
struct rcnet_tree {
  std::vector<int> preorder, postorder;  // the nodes reached, parents before and after their subtrees
  std::vector<int> parentres;            // per node the resistor from its parent; -1 at the root and unreached
  int root = -1;
};

// A load per node, held as the loads that are not zero: most nodes carry none.
class node_loads {
 public:
  void assign(const std::vector<double>& loads);
  // Exactly the loads assigned (compared as numbers: a NaN differs from everything).
  bool same(const std::vector<double>& loads) const;
  bool empty() const { return nodes_ == 0; }

 private:
  size_t nodes_ = 0;
  std::vector<std::pair<int, double>> nonzero_;  // by ascending node
};

struct spefnet_analysis {
  std::unique_ptr<rcnet_adjacency> adjacency;
  std::unique_ptr<rcnet_tree> tree;  // built once per net by the AWE orders, kept until an edit
  std::vector<packed_spefnode_awe> awe;  // per node once fitted; shorter means not fitted
  std::vector<nodeceffinfo_record> ceff;  // per node; made once levelised
  // Per node the gatepin its name finds in the step's netlist among the driver and the receivers
  // the driver has now (none when it finds none, or a pin an edit took off the net), so that the
  // pin loads of the moments and the effective capacitance are not looked up by name on every
  // call. Resolved again when the step differs, its gatepins changed since (a gatepin inserted or
  // erased: the table's change count) or its wiring did (netlist_connectivity_generation).
  // Most nodes are wire nodes that name no pin: each node holds 1 + the position of its pin in
  // `namedpins`, 0 for none.
  std::vector<uint32_t> namedindex;
  std::vector<hashref> namedpins;
  uint64_t namedgatepinschanges = 0;
  uint64_t namedgatepinswiring = 0;
  int namedgatepinsstep = -1;
  // The node pin loads the AWE fits of `awe` were made with: the fits are made again when the
  // loads differ (a receiver given another cell, or taken off the net).
  node_loads fitloads;
  int fitcorner = 0;  // the library corner of those loads, whose pin capacitances the fits take
  // The driving-point admittance moments last reduced, with the driver node they were reduced
  // at (-1: none): both analyses and every iteration time the driver on the same network. They
  // are made of the pin loads above and the net's capacitors, so they are dropped when the loads
  // differ and when the net's shape changes (every capacitor edit changes it).
  int admittancedriver = -1;
  double admittance[3] = {0.0, 0.0, 0.0}, admittancepins = 0.0;
};

// A source attached to a net for the transient simulator: independent ('V', 'I', diode 'D')
// or dependent ('E' VCVS, 'G' VCCS; 'F' and 'H' are kept but not simulated). Nodes are
// indices into the net's nodes, -1 ground.
enum spefsupply_waveform_kind { SUPPLY_NONE = 0, SUPPLY_PWL = 1, SUPPLY_DEXP = 2, SUPPLY_VARR = 3, SUPPLY_BIASDEXP = 4 };
struct spefsupply_record {
  char type = 'V';
  std::vector<double> time, value;  // waveform points (s; V, A or ohm), ascending times
  char form = 0;                    // 0 waveform points, 1 pulse parameters, 255 dependent
  int posnode = -1, negnode = -1;
  char posisdriver = 0, negisdriver = 0;
  std::string name;
  int kind = SUPPLY_NONE;
  double tdelay = 0, tau1 = 0, tau2 = 0, q = 0;  // pulses: s, s, s, C
  int ctrlposnode = -1, ctrlnegnode = -1;        // 'E', 'G'; the scaling node of a bias pulse
  std::string ctrlsupply;                        // 'F', 'H'
  int biasposnode = -1, biasnegnode = -1;        // bias pulse only
  double factor = 0;
  int points() const { return int(time.size()); }
};

// A node voltage the simulation starts from (V); later records of a node win.
struct spefnet_initial_condition {
  int node = 0;
  double voltage = 0;
};

struct spefnet_record {
  std::vector<spefnode_record> nodes;
  std::string names;  // the node names, each ended by a NUL
  std::vector<spefcapacitor_record> capacitors;
  std::vector<spefresistor_record> resistors;
  hashref driver;       // the gatepin that owns the net
  int step = 0;         // and its flow step
  int drivernode = 0;   // the node that stands for the driver gatepin
  char levelised = 0;   // 1 once levelised or walked from the driver node
  char loopwarned = 0;  // the resistor-loop warning has been printed
  std::unique_ptr<spefnet_analysis> analysis;  // made by the first analysis
  // Stimuli and starting voltages of the net simulation: they go with the net.
  std::vector<spefsupply_record> supplies;
  std::vector<spefnet_initial_condition> initialconditions;
  // Tells this net from any other the same driver had before or after: probes keep it and
  // find out that the net they observed is gone.
  uint64_t serial = next_serial();

  int nodecount() const { return int(nodes.size()); }
  int capcount() const { return int(capacitors.size()); }
  int rescount() const { return int(resistors.size()); }
  const char* nodename(int i) const { return names.c_str() + nodes[size_t(i)].name; }

  // Appends a node, capacitor or resistor without any search or check; returns its index.
  int add_node(std::string_view name, hashref gatepin = hashref{});
  int add_capacitor(int node, double value);
  int add_resistor(int a, int b, double value);
  // The node of that exact name, -1 when none.
  int find_node(std::string_view name) const;
  int find_node_case_insensitive(std::string_view name) const;

  // Sum of the values of the capacitors at a node.
  double node_capacitance(int node);
  // The derived lists, rebuilt after a change.
  const rcnet_adjacency& adjacency();
  // Lets the resistor lists go until they are asked for again: once a net's tree is built, its
  // timing walks the tree and reads only the capacitor lists.
  void release_resistor_lists();
  spefnet_analysis& analysis_data();
  // Whatever was derived from the shape of the net is dropped (called by every change).
  void shape_changed();
  // The AWE model of a node, or an empty one when the node has not been fitted.
  spefnode_awe awe(int node) const;
  bool awe_computed(int node) const;
  nodeceffinfo_record* ceffinfo(int node) const;
  // Releases what the net holds and leaves it with no nodes, capacitors or resistors.
  void clear();

 private:
  static uint64_t next_serial();
};

// The RC nets of one flow step and analysis.
class rcnet_store {
 public:
  // The store counts as created once anything has been allocated in it or a SPEF load has
  // targeted it; clearing the nets keeps it created.
  bool exists() const { return created_; }
  void create() { created_ = true; }
  // A SPEF load has filled the store for its analysis (until the nets are cleared).
  bool loaded() const { return loaded_; }
  void mark_loaded() { created_ = loaded_ = true; }
  explicit rcnet_store(int step = 0) : step_(step) {}
  spefnet_record* find(hashref driver) const;
  // The driver's net, made empty when it had none.
  spefnet_record& allocate(hashref driver);
  // Stores a net for a driver, replacing the one it had; returns true when one was replaced.
  bool put(hashref driver, std::unique_ptr<spefnet_record> net);
  std::unique_ptr<spefnet_record> take(hashref driver);
  // Moves every net of `other` here, replacing a driver's net (told to `replaced` first).
  template <class F>
  void absorb(rcnet_store& other, F&& replaced) {
    created_ = true;
    if (nets_.empty()) {
      nets_.swap(other.nets_);
    } else {
      for (auto& kv : other.nets_) {
        if (nets_.count(kv.first)) replaced(kv.first);
        put(kv.first, std::move(kv.second));
      }
      other.clear();
    }
    for (auto& kv : nets_) kv.second->step = step_;
  }
  void erase(hashref driver) { nets_.erase(driver); }
  void clear() {
    std::unordered_map<hashref, std::unique_ptr<spefnet_record>, hashref_hash>().swap(nets_);
    loaded_ = false;
  }
  void release() {
    clear();
    created_ = false;
  }
  size_t size() const { return nets_.size(); }
  template <class F>
  void for_each(F&& f) const {
    for (const auto& kv : nets_) f(kv.first, *kv.second);
  }
  void reserve(size_t n) { nets_.reserve(n); }

 private:
  std::unordered_map<hashref, std::unique_ptr<spefnet_record>, hashref_hash> nets_;
  bool created_ = false;
  bool loaded_ = false;
  int step_;
};

rcnet_store& rcnets(int analysis, int step);

// The store whose nets an analysis times with: its own once a SPEF was loaded for it; else the
// one loaded for the other analysis, so that one file serves both; else the setup store (the
// star nets of the SET analysis).
int timing_rcnet_analysis(int analysis, int step);

// The RC net of a driver, or nullptr when the gatepin is not in use in the step or has none.
spefnet_record* get_gatepin_spefnet(int analysis, hashref driver, int step);

// ---- building ---------------------------------------------------------------------------
// Creates an empty net for a used driver gatepin unless it has one; nullptr for a gatepin
// that is not in use.
spefnet_record* allocate_spefnet(int analysis, hashref driver, int step);
// The gatepin a node of that name stands for: a component input pin, or a top-level output
// port; none otherwise.
hashref spefnode_receiver_gatepin(hashref gatepin, int step);
// The load declared on a port (set_load: wire plus pin load, pF) in the setup timing table, which
// every RC net of the step is timed with; 0 without one.
double declared_port_load(hashref port, int step);
// The node of that name, inserted (and bound to the gatepin of its name, or made the driver
// node when it names the driver) when absent. -1 when the driver has no net.
int insert_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step);
// A grounded capacitor at a node; its index, -1 when the driver has no net or no such node.
int insert_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int node, int step, double value);
// A resistor between two nodes (either -1 for ground); its index, -1 as above.
int insert_gatepin_spefresistor(int analysis, hashref driver, int a, int b, int step, double value);
int find_spefnode_index_by_name(int analysis, hashref driver, std::string_view name, int step);
int find_spefnode_index_by_name_case_insensitive(int analysis, hashref driver, std::string_view name, int step);

// A star net for a driver that has none: a 1e-8 kOhm resistor from the driver node to a node
// per receiver, each with a grounded capacitor of the receiver's pin capacitance at the corner
// (a port: its wire and pin load in the setup timing table, 1e-11 pF without one). 1 with the net, -1 without fan-out (nothing made)
// or after "ERROR: Cannot Find Reachable Component Input Gatepin %s." (the net stays as built).
int create_gatepin_spefnet(int analysis, hashref driver, spefnet_record** out, int corner, int step);

// ---- walks ---------------------------------------------------------------------------------
// The spanning tree of the net from a node (see rcnet_tree); prints the loop warning once per net.
void build_spefnet_tree(spefnet_record& net, int start, rcnet_tree& tree);
// Levels from a node (its own level kept), the nodes' effective-capacitance records made; from
// the driver node the net becomes levelised.
void levelise_spefnet(spefnet_record& net, int start);
// Makes the node's effective-capacitance record unless it has one.
nodeceffinfo_record& initialise_spefnode_nodeceffinfo(spefnet_record& net, int node);
// 1 when any node has a nonzero level.
int is_spefnet_levelised(const spefnet_record& net);
// Sorts node indices by ascending level (equal levels keep their order).
void sort_spefnodes_by_level(const spefnet_record& net, std::vector<int>& nodes);

// ---- edits of a finished net (undone in reverse order) ----------------------------------------
int append_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step);
int append_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int node, int step, double value);
void remove_last_gatepin_grounded_spefcapacitor(int analysis, hashref driver, int step);
// Removes a node without capacitors or resistors; the last node takes its place (its
// references renumbered). The freed position, or -1 ("ERROR: Capacitors or Resistors are
// connected to %s node." for a connected node).
int remove_gatepin_spefnode(int analysis, hashref driver, std::string_view name, int step);
// The last resistor takes the place of the removed one.
void remove_spefnet_resistor_by_index(spefnet_record& net, int index);

// ---- clearing ------------------------------------------------------------------------------------
void clear_gatepin_spefnet(int analysis, hashref driver, int step);
void clear_spefnets(int analysis, int step);
void clear_spefnet_nodes(spefnet_record& net);
// Every RC net of a step in both analyses, and the stores themselves (the step's design goes).
void release_spefnets(int step);
