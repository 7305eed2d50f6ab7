// SPICE decks of the current design: the subcircuit library read for one deck command, the
// circuit node name of every component pin, and the writers of the gatepin test deck, the
// module deck and the wires (RC nets from SPEF) they contain.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/interconnect/rc_net.h"

// Per library cell that has a subcircuit: per library pin its position in the subcircuit's
// port list (-1 when the header does not name it), and the number of ports.
struct spice_subcircuit {
  std::vector<int> portorder;
  int ports = 0;
};

struct spice_deck_tables {
  std::unordered_map<hashref, spice_subcircuit, hashref_hash> library;  // by library cell
  // Per component (by record number): its library pins' circuit node names, empty for none;
  // component i's are names[first[i]] .. names[first[i] + count[i] - 1].
  std::vector<uint32_t> first, count;
  std::vector<std::string> names;
  int step = 0;
  // Bounding-box wire models (lumped or pi, by RCmode) for drivers without an RC net.
  bool wires = false;
  // The node names of a component's pins (nullptr for none) and their number.
  std::string* nodes(hashref component, size_t& n);
  const std::string* nodes(hashref component, size_t& n) const {
    return const_cast<spice_deck_tables*>(this)->nodes(component, n);
  }
};

// Reads the subcircuit headers of a library file into the table: the first subcircuit of a
// library cell's name wins; header words that are no pin of the cell are reported ("ERROR:
// Cannot Find Library Pin ...") and still take their position. False when the file cannot be
// read.
bool processSPICE(const std::string& path, spice_deck_tables& tables);

// Names the node of every driven, receiving and port-connected component pin of the step.
// With `includewires`, a driver without an RC net whose net has a bounding box is named apart
// from its receivers, so that a lumped (u1:Z_R_Lumped, u1:Z_C_Lumped) or pi-model (u1:Z_Cnear,
// u1:Z_Cfar) wire can stand between them; output ports then keep those names and get their
// loads at the far end.
void create_spicecomponenthash_nets(spice_deck_tables& tables, int step, bool includewires = false);

// Node name forms shared by the decks.
std::string spice_driver_base_name(hashref gatepin, int step);     // u1/Z -> u1:Z
std::string spice_rcnode_name(const char* spefnodename);           // drops the design, '/' -> ':'
std::string spice_port_node_name(const std::string& portname);     // first '|' -> '#'

// The date line of a deck header (with its line end), the instance name of a component key (its
// last segment), and the port list of one instance: per port position the node written there
// (empty for none) and, when asked, the library pin at each position (-1 for none). False for a
// cell without a subcircuit.
std::string spice_deck_date();
std::string spice_instance_name(const std::string& componentkey);
bool spice_instance_ports(const spice_deck_tables& tables, hashref component, const std::string& power,
                          const std::string& ground, std::vector<std::string>& ports, std::vector<int>* pinat = nullptr);

// Values (0 or 1, one per literal of the cover, library input order) at which a deck ties a
// cell's inputs. Without a switching literal (-1): an input vector that holds the output at
// `level`, the first cube of the cover (level 1) or of its complement (level 0), its free
// literals at 0. With one: the side inputs that let that literal's edge reach the output, the
// first such vector counting up from all 0 (so 0 wherever 0 passes), the switching literal at
// 0. False when there is none (the output is constant, or does not depend on that literal).
bool spice_tied_input_values(const std::vector<uint32_t>& cover, int inputs, int level, int switching,
                             std::vector<int>& values);
// The library pins of a cell's inputs in literal order.
struct libcell_record;
std::vector<int> spice_cover_literal_pins(const libcell_record& cell);

// Rewrites the port list of one instance before it is written (ports and their library pins as
// spice_instance_ports gives them): how a caller ties pins of its own choosing.
using spice_port_rewrite = std::function<void(hashref component, std::vector<std::string>& ports,
                                              const std::vector<int>& pinat)>;

// Writes an RC net: capacitors and resistors named with the prefix, between the deck's node
// names with `suffix` appended to each.
void dump_spefnet_to_file(const spefnet_record& net, const std::string& prefix, FILE* f, const char* suffix = "");
// The bounding-box wire of a driver from its net's HPWL in the setup timing table, on the
// estimates' routing layer: a lumped R and C, or a pi model. Nothing for an HPWL of 0 (the
// lumped form says so) or without a routing layer.
void dump_lumpedRC_to_file(hashref driver, int step, FILE* f);
void dump_pimodel_to_file(hashref driver, int step, FILE* f);

// The writers: false after their ERROR line (a file that cannot be made, a cell without a
// subcircuit), the deck then incomplete and not put in place.
bool savegatepinSPICEdeckfile(const spice_deck_tables& tables, const std::string& path,
                              const std::vector<std::string>& files, hashref driver, double vdd,
                              const std::string& power, const std::string& ground, bool spectre);
bool saveSPICEdeckfile(spice_deck_tables& tables, const std::string& path, const std::string& power,
                       const std::string& ground, const std::vector<hashref>& gatepins, bool includewires);
// The instance lines (with their output loads and RC nets) of the components owning the gatepins
// (every component for an empty list), each instance's ports passed through `rewrite` when given.
// False when a cell has no subcircuit (its warning printed; the others are written).
bool write_spice_instances(spice_deck_tables& tables, FILE* f, const std::string& power, const std::string& ground,
                           const std::vector<hashref>& gatepins, const spice_port_rewrite& rewrite = nullptr);
