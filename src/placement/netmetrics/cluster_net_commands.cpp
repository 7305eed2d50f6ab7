// The net bounding-box reports as the clustered and multi-level placers see the nets: cell-group
// clusters collapsed, multi-level clusters of one level collapsed, or both. A member that stands
// for a cluster already counted on the net is flagged, and the edge listing leaves it out.
#include <tcl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "netlist/design/placeable_modules.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_report_frame.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

enum class Collapse { cellgroups, mlclusters, both };
enum class Object { component, all_components, port, all_ports };
enum class Model { cc, pin };

// One command of the family.
struct cluster_report {
  Collapse collapse;
  Object object;
  Model model;
  bool groups_check;  // the cell-groups refusal
  bool pins_b;        // the pin refusal names "the net BB Sizes"
  bool ml_b;          // the cluster refusal names "the net BB Sizes"
  bool pins_first;    // pins before the clusters (else after)
  bool lenient;       // the level is the word after "-level", or word 1
  bool hyphen;        // "x-coordinate" in the x header
  int ignore;         // the ignore line: 0 cell groups, 1 to 4 the multi-level texts
  bool tie;           // ties the port tables to the top module for its run
  bool trailing_divider = true;
};

const char* const kPinsB =
    "ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting the net BB "
    "Sizes.\n";
const char* const kMlA =
    "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting the CC net BB "
    "Size.\n";
const char* const kMlB =
    "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting the net BB "
    "Sizes.\n";

bool check_pins(bool textb, int fs) {
  if (!moduleportspmhash[fs].none()) return true;
  print_error("%s", textb ? kPinsB : kPinsNotPlaced);
  return false;
}

bool check_groups(int fs) {
  if (plmodulecellgroups[fs] == 1) return true;
  print_error("ERROR: Module Groups do NOT exist! You must Create Groups before Reporting the CC net BB Size.\n");
  return false;
}

// The cluster numbering and sizes, made for the command and dropped after it.
class cluster_index {
 public:
  explicit cluster_index(int fs) {
    init_componentclusterindexhash(fs);
    create_componentclusterindexhash(fs);
    get_clusters_WH(sizes, fs);
  }
  ~cluster_index() {
    clear_componentclusterindexhash();
    clear_level0grouplists();
  }
  cluster_index(const cluster_index&) = delete;
  cluster_index& operator=(const cluster_index&) = delete;
  std::vector<double> sizes;
};

void print_ignore_lines(const cluster_report& r, const cluster_net_lists& lists) {
  for (size_t k = 0; k < lists.flags.size(); ++k) {
    const unsigned long at = (unsigned long)k;
    const int f = lists.flags[k];
    const unsigned long net = (unsigned long)(k < lists.netindex.size() ? lists.netindex[k] : 0);
    if (r.model == Model::cc && r.ignore == 1)
      print_plain("DEBUG: Ignore Clustered/Multi-Level Clustered Component %lu : %d\n", at, f);
    else if (r.model == Model::cc)
      print_plain("DEBUG: Ignore Clustered Component %lu : %d\n", at, f);
    else if (r.ignore == 0)
      print_plain("DEBUG: Ignore Clustered Component %lu : %d (Net Index %lu)\n", at, f, net);
    else if (r.ignore == 3)
      print_plain("DEBUG: Ignore Clustered/Multi-Level Clustered Component %lu : %d (Net Index %lu)\n", at, f, net);
    else
      print_plain("DEBUG: Ignore Multi-Level Clustered Component %lu : %d (Net Index %lu)\n", at, f, net);
  }
}

const std::vector<double>& no_sizes() {
  static const std::vector<double> none;
  return none;
}

void report_component(const cluster_report& r, hashref c, int level, const std::vector<double>& wh, int fs) {
  cluster_net_lists lists;
  if (r.model == Model::pin) {
    std::vector<pinnet_box> nets;
    if (r.collapse == Collapse::cellgroups)
      get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(c, nets, wh, lists, 1, fs);
    else if (r.collapse == Collapse::mlclusters)
      get_unique_cccomponenthashp_nets_BB_and_size_mlclusters(c, level, nets, lists, 1, fs);
    else
      get_unique_cccomponenthashp_nets_BB_and_size_mlclusters_cellgroups(c, level, nets, wh, lists, 1, fs);
    print_ignore_lines(r, lists);
    print_component_pin_net_lines(c, nets, fs);
    return;
  }
  netBB_record bb;
  uint64_t size = 0;
  if (r.collapse == Collapse::cellgroups)
    size = get_unique_cccomponenthash_net_BB_and_size_cellgroups(c, bb, wh, lists, 1, fs);
  else if (r.collapse == Collapse::mlclusters)
    size = get_unique_cccomponenthash_net_BB_and_size_mlclusters(c, level, bb, lists, 1, fs);
  else
    size = get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(c, level, bb, wh, lists, 1, fs);
  print_ignore_lines(r, lists);
  print_component_cc_lines(size, bb);
  print_plain(r.hyphen ? "DEBUG: x-coordinate B2B Clique Edges:\n" : "DEBUG: x coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb.xminindex, bb.xmaxindex, bb.ionet,
                                                             size, lists.flags.data(), lists.flags.size(), 0, nullptr,
                                                             nullptr, nullptr, nullptr, fs, B2B_components_edge_dump);
  print_plain("DEBUG: y coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb.yminindex, bb.ymaxindex, bb.ionet,
                                                             size, lists.flags.data(), lists.flags.size(), 1, nullptr,
                                                             nullptr, nullptr, nullptr, fs, B2B_components_edge_dump);
}

void report_port(const cluster_report& r, uint64_t port, int level, const std::vector<double>& wh, int fs) {
  cluster_net_lists lists;
  if (r.model == Model::pin) {
    std::vector<pinnet_box> nets;
    uint64_t size = 0;
    if (r.collapse == Collapse::cellgroups)
      size = get_moduleportsccp_net_BB_and_size_cellgroups(port, 0, nets, wh, lists, 1, fs);
    else if (r.collapse == Collapse::mlclusters)
      size = get_moduleportsccp_net_BB_and_size_mlclusters(port, level, 0, nets, lists, 1, fs);
    else
      size = get_moduleportsccp_net_BB_and_size_mlclusters_cellgroups(port, level, 0, nets, wh, lists, 1, fs);
    print_ignore_lines(r, lists);
    if (!nets.empty()) print_port_pin_net_line(size, nets[0]);
    return;
  }
  netBB_record bb;
  uint64_t size = 0;
  if (r.collapse == Collapse::cellgroups)
    size = get_moduleportscc_net_BB_and_size_cellgroups(port, bb, wh, lists, 1, fs);
  else if (r.collapse == Collapse::mlclusters)
    size = get_moduleportscc_net_BB_and_size_mlclusters(port, level, bb, lists, 1, fs);
  else
    size = get_moduleportscc_net_BB_and_size_mlclusters_cellgroups(port, level, bb, wh, lists, 1, fs);
  print_ignore_lines(r, lists);
  print_port_cc_lines(size, bb);
  print_plain(r.hyphen ? "DEBUG: x-coordinate B2B Clique Edges:\n" : "DEBUG: x coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(port, bb.xminindex, bb.xmaxindex, size, lists.flags.data(),
                                                           lists.flags.size(), 0, nullptr, nullptr, nullptr, nullptr,
                                                           fs, B2B_moduleports_edge_dump);
  print_plain("DEBUG: y coordinate B2B Clique Edges:\n");
  enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(port, bb.yminindex, bb.ymaxindex, size, lists.flags.data(),
                                                           lists.flags.size(), 1, nullptr, nullptr, nullptr, nullptr,
                                                           fs, B2B_moduleports_edge_dump);
}

const char* usage_of(const cluster_report& r) {
  const bool one = r.object == Object::component || r.object == Object::port;
  if (r.collapse == Collapse::cellgroups)
    return !one ? "" : r.object == Object::component ? "<componentname>" : "<moduleportname>";
  return !one                             ? "-level <mlclusterlevel>"
         : r.object == Object::component ? "-level <mlclusterlevel> <componentname>"
                                         : "-level <mlclusterlevel> <moduleportname>";
}

// The level: word 2 after a "-level" in word 1 (strict), or the word after the first "-level",
// else word 1 (lenient). -1 (flat) for level 0. False after the usage or the ERROR line.
bool read_level(const cluster_report& r, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], int& level, int fs) {
  CommandArgs args(interp, objc, objv, usage_of(r), SwitchCheck::none);
  int at = 0;
  findparameterindex(objc, objv, "-level", &at);
  int word = 0;
  if (r.lenient) {
    word = at > 0 ? at + 1 : 1;
    // A "-level" with nothing after it has no level to read.
    if (word >= objc) return args.usage();
  } else {
    if (at != 1) return args.usage();
    word = 2;
  }
  int L = 0;
  if (!args.int_at(word, L, "ERROR: TCL Error reading -level argument")) return false;
  const long max = long(mlclustersmaxlevel(fs));
  if (L < 0 || L > max) {
    print_error("ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is %ld, Minimum is 0 "
                "(Flat).\n",
                max);
    return false;
  }
  level = L - 1;
  return true;
}

template <const cluster_report& R>
int cluster_report_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const cluster_report& r = R;
  const int fs = currentflowstep;
  const bool one = r.object == Object::component || r.object == Object::port;
  const bool ml = r.collapse != Collapse::cellgroups;
  CommandArgs args(interp, objc, objv, usage_of(r), SwitchCheck::none);
  const int words = (one ? 2 : 1) + (ml ? 2 : 0);
  if (objc != words) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (r.groups_check && !check_groups(fs)) return TCL_ERROR;
  if (ml) {
    const bool needpins = r.pins_b || !r.tie;
    if (needpins && r.pins_first && !check_pins(r.pins_b, fs)) return TCL_ERROR;
    if (mlclusters[fs].empty()) {
      print_error("%s", r.ml_b ? kMlB : kMlA);
      return TCL_ERROR;
    }
    if (needpins && !r.pins_first && !check_pins(r.pins_b, fs)) return TCL_ERROR;
  } else if (!check_pins(false, fs)) {
    return TCL_ERROR;
  }
  int level = -1;
  if (ml && !read_level(r, interp, objc, objv, level, fs)) return TCL_ERROR;
  std::string name;
  if (one) {
    name = args.word(objc - 1);
    if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
  }
  const bool rows = r.collapse != Collapse::mlclusters;
  const bool index = r.collapse != Collapse::mlclusters;
  if (r.object == Object::component || r.object == Object::all_components) {
    hashref c;
    if (r.object == Object::component && !find_named_component(name, c, fs)) return TCL_ERROR;
    if (rows) ensure_placement_rows(fs);
    prepare_component_nets(r.model == Model::pin, fs);
    const bool tie = r.tie && moduleportspmhash[fs].none();
    if (tie) {
      moduleportspmhash[fs] = design[fs].topmodule;
      if (!moduleportscc[fs]) extract_moduleports_connected_components(design[fs].topmodule, fs);
    }
    {
      std::unique_ptr<cluster_index> ci;
      if (index) ci = std::make_unique<cluster_index>(fs);
      const std::vector<double>& wh = ci ? ci->sizes : no_sizes();
      if (r.object == Object::component) {
        report_component(r, c, level, wh, fs);
      } else {
        design[fs].components.for_each([&](hashref k, auto&) {
          print_divider_line();
          report_component(r, k, level, wh, fs);
        });
        if (r.trailing_divider) print_divider_line();
      }
    }
    if (tie) {
      clear_moduleportscc(fs);
      moduleportspmhash[fs] = hashref{};
    }
    return TCL_OK;
  }
  if (rows) ensure_placement_rows(fs);
  if (r.model == Model::pin) {
    if (!moduleportsccp[fs]) extract_moduleportsp_connected_components(design[fs].topmodule, fs);
  } else if (!moduleportscc[fs]) {
    extract_moduleports_connected_components(design[fs].topmodule, fs);
  }
  uint64_t port = 0;
  if (r.object == Object::port && !find_named_port(name, port, fs)) return TCL_ERROR;
  std::unique_ptr<cluster_index> ci;
  if (index) ci = std::make_unique<cluster_index>(fs);
  const std::vector<double>& wh = ci ? ci->sizes : no_sizes();
  if (r.object == Object::port) {
    report_port(r, port, level, wh, fs);
  } else {
    const uint64_t ports = topmodulemoduleportssize(fs);
    for (uint64_t p = 0; p < ports; ++p) report_port(r, p, level, wh, fs);
  }
  return TCL_OK;
}

constexpr int kI0 = 0, kI0p = 0, kI1 = 1, kI2 = 2, kI3 = 3, kI4 = 4;

using C = Collapse;
using O = Object;
using M = Model;
// collapse, object, model, groups, pins B, clusters B, pins first, lenient, hyphen, ignore, tie, trailing divider
const cluster_report kCompCCcg{C::cellgroups, O::component, M::cc, true, false, false, true, false, true, kI0, false};
const cluster_report kAllCompCCcg{C::cellgroups, O::all_components, M::cc, true, false, false, true, false, false, kI0, false};
const cluster_report kPortCCcg{C::cellgroups, O::port, M::cc, true, false, false, true, false, true, kI0, false};
const cluster_report kAllPortCCcg{C::cellgroups, O::all_ports, M::cc, false, false, false, true, false, true, kI0, false};
const cluster_report kCompPincg{C::cellgroups, O::component, M::pin, false, false, false, true, false, false, kI0p, false};
const cluster_report kAllCompPincg{C::cellgroups, O::all_components, M::pin, false, false, false, true, false, false, kI0p, false};
const cluster_report kPortPincg{C::cellgroups, O::port, M::pin, true, false, false, true, false, false, kI0p, false};

const cluster_report kCompCCml{C::mlclusters, O::component, M::cc, false, false, true, false, false, true, kI2, true};
const cluster_report kAllCompCCml{C::mlclusters, O::all_components, M::cc, false, false, true, false, false, false, kI2, true};
const cluster_report kPortCCml{C::mlclusters, O::port, M::cc, false, false, false, true, false, true, kI1, false};
const cluster_report kAllPortCCml{C::mlclusters, O::all_ports, M::cc, false, false, false, true, false, true, kI1, false};
const cluster_report kCompPinml{C::mlclusters, O::component, M::pin, false, true, true, false, true, false, kI4, false};
const cluster_report kAllCompPinml{C::mlclusters, O::all_components, M::pin, false, true, true, false, true, false, kI4, false, false};
const cluster_report kPortPinml{C::mlclusters, O::port, M::pin, false, false, false, true, false, false, kI3, false};

const cluster_report kCompCCboth{C::both, O::component, M::cc, true, false, false, true, false, true, kI2, false};
const cluster_report kAllCompCCboth{C::both, O::all_components, M::cc, true, false, false, true, false, false, kI2, false};
const cluster_report kPortCCboth{C::both, O::port, M::cc, true, false, false, true, false, true, kI1, false};
const cluster_report kAllPortCCboth{C::both, O::all_ports, M::cc, false, false, false, true, false, true, kI2, false};
const cluster_report kCompPinboth{C::both, O::component, M::pin, false, true, true, false, true, false, kI4, false};
const cluster_report kAllCompPinboth{C::both, O::all_components, M::pin, false, true, true, false, true, false, kI4, false, false};
const cluster_report kPortPinboth{C::both, O::port, M::pin, false, false, false, true, false, false, kI3, false};

const CommandRegistrar registrar({
    {"report_component_CC_net_BB_size_cellgroups", cluster_report_TCL<kCompCCcg>},
    {"report_all_components_CC_net_BB_size_cellgroups", cluster_report_TCL<kAllCompCCcg>},
    {"report_moduleport_CC_net_BB_size_cellgroups", cluster_report_TCL<kPortCCcg>},
    {"report_all_moduleport_CC_net_BB_size_cellgroups", cluster_report_TCL<kAllPortCCcg>},
    {"report_component_nets_BB_sizes_cellgroups", cluster_report_TCL<kCompPincg>},
    {"report_all_components_nets_BB_sizes_cellgroups", cluster_report_TCL<kAllCompPincg>},
    {"report_moduleport_net_BB_size_cellgroups", cluster_report_TCL<kPortPincg>},
    {"report_component_CC_net_BB_size_mlclusters", cluster_report_TCL<kCompCCml>},
    {"report_all_components_CC_net_BB_size_mlclusters", cluster_report_TCL<kAllCompCCml>},
    {"report_moduleport_CC_net_BB_size_mlclusters", cluster_report_TCL<kPortCCml>},
    {"report_all_moduleport_CC_net_BB_size_mlclusters", cluster_report_TCL<kAllPortCCml>},
    {"report_component_nets_BB_sizes_mlclusters", cluster_report_TCL<kCompPinml>},
    {"report_all_components_nets_BB_sizes_mlclusters", cluster_report_TCL<kAllCompPinml>},
    {"report_moduleport_net_BB_size_mlclusters", cluster_report_TCL<kPortPinml>},
    {"report_component_CC_net_BB_size_mlclusters_cellgroups", cluster_report_TCL<kCompCCboth>},
    {"report_all_components_CC_net_BB_size_mlclusters_cellgroups", cluster_report_TCL<kAllCompCCboth>},
    {"report_moduleport_CC_net_BB_size_mlclusters_cellgroups", cluster_report_TCL<kPortCCboth>},
    {"report_all_moduleport_CC_net_BB_size_mlclusters_cellgroups", cluster_report_TCL<kAllPortCCboth>},
    {"report_component_nets_BB_sizes_mlclusters_cellgroups", cluster_report_TCL<kCompPinboth>},
    {"report_all_components_nets_BB_sizes_mlclusters_cellgroups", cluster_report_TCL<kAllCompPinboth>},
    {"report_moduleport_net_BB_size_mlclusters_cellgroups", cluster_report_TCL<kPortPinboth>},
});

}  // namespace
