// Bounding boxes of the nets the placers see: the CC net of a component (the component and its
// CC list, or the top-level output port net it drives), the CC net of a top-level port, and the
// pin-level nets (one per driven output pin, one per port). Every box gives the size (points
// counted, 0 when only the start object), the box, the centroid and, for CC nets, which list
// entry holds each extreme (-1 = the start object). Component CC boxes are cached per component
// in componentccBBshash while enableccBBs is 1.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/tables/keyed_table.h"

// 1 (default): component CC boxes are kept in and read from componentccBBshash.
extern int enableccBBs;
// Set by a worker of a parallel multi-level level: its boxes are measured every time and never
// cached, the cache being the run's (its entries would race between the level's workers).
extern thread_local bool netboxcachebypass;
inline bool netbox_cache_on() { return enableccBBs == 1 && !netboxcachebypass; }

// The point a net measure takes for a top-level port: its placed pin, or the origin with its
// warning when the pins are not placed.
void moduleport_point(uint64_t port, int step, double& x, double& y);
// The same, telling whether the pin was placed (false after the warning).
bool placed_moduleport_point(uint64_t port, int step, double& x, double& y);
// The placed pin's point without a warning; false (and the origin) when the pins are not placed.
bool placed_port_pin_point(uint64_t port, int step, double& x, double& y);

// Which of two members at (nearly) the same extreme of a CC net box holds it: the smaller key.
double get_component_tie_key(hashref c, int step);

// How a component's CC net meets the top-level outputs it drives: the ports; portnet when the
// port's net stands for the component's (separatemutipleoutputcomponentnetstoPOs 0, or 1 with a
// single-output cell); skipmembers when members on those ports are left out (1 with several outputs).
struct output_port_rule {
  std::vector<uint64_t> ports;
  bool portnet = false;
  bool skipmembers = false;
};
output_port_rule component_output_port_rule(hashref component, int step);
// Whether a member component lies on the net of one of the ports.
bool member_on_output_port(hashref member, const std::vector<uint64_t>& ports, int step);
// The first top-level output port the component's output pin drives; -1 when none (or no
// reverse table).
int64_t component_pin_driven_port(hashref component, int libpin, int step);

// The CC net of a port: its pin and the component entries of its moduleportscc list.
class pass_points;
// `points`: the pass's gathered points (the pin and the components), or null to read each one.
uint64_t get_moduleportscc_net_BB_and_size(uint64_t port, netBB_record& bb, int verbose, int step,
                                           const pass_points* points = nullptr);
// The CC net of a component (size in bb.size too); bb.ionet 1 when the port net stands for it.
uint64_t get_unique_cccomponenthash_net_BB_and_size(hashref component, netBB_record& bb, int verbose, int step);
// The used components whose CC net counts at least `threshold` objects (those whose net is a
// top-level port's left out), and the top-level ports whose CC net does: the nets worth a star.
uint64_t get_totalccstarcomponents(uint64_t threshold, int step);
uint64_t get_totalccstarmoduleports(uint64_t threshold, int step);
// Fills the cache for every used component with a CC list (ccBBsstate 1).
void create_componentccBBshash(int step);

// One pin-level net.
struct pinnet_box {
  uint64_t size = 0;
  int libpin = 0;
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, centroidx = 0, centroidy = 0;
  int ionet = 0;
  int tiermin = 0, tiermax = 0;  // the lowest and highest die tier the net touches (3D measures)
  double hpwl() const { return (xmax - xmin) + (ymax - ymin); }
};
// The pin-level net of a port, appended to `out`; returns its size.
uint64_t get_moduleportsccp_net_BB_and_size(uint64_t port, std::vector<pinnet_box>& out, int verbose, int step);
// One box per net the component drives, appended to `out` (a net reaching a top-level output
// is that port's net, with ionet 1).
void get_unique_cccomponenthashp_nets_BB_and_size(hashref component, std::vector<pinnet_box>& out, int verbose,
                                                   int step);
// The same, quiet, for a walk over many components.
void get_unique_cccomponenthashp_nets_BB_and_size(hashref component, std::vector<pinnet_box>& out,
                                                   const PortDrivers& drivers, int step);

// The same two measures in 2.5D/3D designs, with the tier span of each net: a component is on
// its tier of the tier table, a placed port on the tier of the step measured (tier 0 when the
// pins are not placed). The callers make sure a tier table exists.
uint64_t get_moduleportsccp_net_BB_and_size_3D(uint64_t port, std::vector<pinnet_box>& out, int verbose, int step);
void get_unique_cccomponenthashp_nets_BB_and_size_3D(hashref c, std::vector<pinnet_box>& out, int verbose,
                                                      int step);

// The components that drive a port's pin-level net through an output pin.
struct port_driver {
  hashref component;
  int libpin = 0;
  uint64_t port = 0;
};
uint64_t create_moduleportsccp_cccomponenthashp_common_output_components_arrays(int step,
                                                                                std::vector<port_driver>& out);
