// The net simulation commands: sources, dependent sources, initial conditions and probes on a
// driver's RC net, the simulator's settings and run, and the probe listings and files.
#include <tcl.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/transient_simulator.h"

namespace {

// A number with an optional scale letter, taken in lower case: f p n u m k; any other letter
// is dropped unscaled (so "M" is milli, as in SPICE). False for anything else or a value that
// is not finite.
bool supply_number(const std::string& word, double& out) {
  if (word.empty()) return false;
  std::string text = word;
  double scale = 1.0;
  const unsigned char lastc = static_cast<unsigned char>(text.back());
  if (std::isalpha(lastc)) {
    switch (std::tolower(lastc)) {
      case 'f': scale = 1e-15; break;
      case 'p': scale = 1e-12; break;
      case 'n': scale = 1e-9; break;
      case 'u': scale = 1e-6; break;
      case 'm': scale = 1e-3; break;
      case 'k': scale = 1e3; break;
      default: break;
    }
    text.pop_back();
  }
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v * scale)) return false;
  out = v * scale;
  return true;
}

bool find_gatepin(const char* name, hashref& g) {
  if (name[0] == '\0') {
    print_error("ERROR: No Gatepin Name Specified!\n");
    return false;
  }
  if (get_gatepinhash_indices(name, g, currentflowstep) == 1) return true;
  print_error("ERROR: Gatepin %s NOT Found!\n", name);
  return false;
}

// The driver's net of the analysis; nullptr after the error when it has none.
spefnet_record* gatepin_net(int analysis, hashref g) {
  spefnet_record* net = get_gatepin_spefnet(analysis, g, currentflowstep);
  if (!net) print_error("ERROR: Spef net does NOT exist for specified gatepin %s\n", design[currentflowstep].gatepins.name(g).c_str());
  return net;
}

int chosen_analysis(const CommandArgs& args) {
  return args.has("-shortest") && !args.has("-longest") ? RCNET_SHORTEST : RCNET_LONGEST;
}

// The table of the analysis must exist (a timing or SPEF run made it).
bool analysis_exists(int analysis) {
  if (rcnets(analysis, currentflowstep).exists()) return true;
  print_error(analysis == RCNET_SHORTEST ? "ERROR: Shortest Spefnet Info Not Found.\n"
                                         : "ERROR: Longest Spefnet Info Not Found.\n");
  return false;
}

// ---- set_net_supply ----------------------------------------------------------------------------

int set_net_supply_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<supplyname> <drivergatepin> <groundname> <transientspec> {<transientspec args>}");
  if (objc < 6) {
    if (objc < 2) print_error("ERROR: No Supply Name Specified!\n");
    return args.usage(), TCL_ERROR;
  }
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string name = args.word(1);
  char type = 0;
  if (name[0] == 'I' || name[0] == 'i') type = 'I';
  if (name[0] == 'V' || name[0] == 'v') type = 'V';
  if (type == 0) {
    print_error("ERROR: Invalid Supply Name %s Specified!\n", name.c_str());
    return TCL_ERROR;
  }
  // One terminal is the driver gatepin (its net's driver node), the other "0" or a node name.
  hashref g;
  const bool posisgatepin = get_gatepinhash_indices(args.word(2), g, currentflowstep) == 1;
  if (!posisgatepin && get_gatepinhash_indices(args.word(3), g, currentflowstep) != 1) {
    print_error("ERROR: No Gatepin Node Name Specified for Supply %s!\n", name.c_str());
    return TCL_ERROR;
  }
  spefnet_record* net = gatepin_net(RCNET_LONGEST, g);
  if (!net) return TCL_ERROR;
  const std::string other = args.word(posisgatepin ? 3 : 2);
  int othernode = -1;
  if (other != "0") {
    othernode = net->find_node(other);
    if (othernode < 0) {
      print_error("ERROR: SPEF Node %s NOT Found!\n", other.c_str());
      return TCL_ERROR;
    }
  }
  const int pos = posisgatepin ? net->drivernode : othernode;
  const int neg = posisgatepin ? othernode : net->drivernode;
  std::string waveform = args.word(4);
  for (char& c : waveform) c = char(std::toupper(static_cast<unsigned char>(c)));
  int kind = 0;
  if (waveform == "PWL") kind = SUPPLY_PWL;
  if (waveform == "VARR") kind = SUPPLY_VARR;
  if (kind == 0) {
    print_error("ERROR: Transient Waveform %s of Supply %s NOT Supported! Supported Transient Waveforms: "
                "PWL, VARR\n", args.word(4), name.c_str());
    return TCL_ERROR;
  }
  if (kind == SUPPLY_VARR && type == 'V') {
    print_error("ERROR: Variable Resistor (VARR) Transient Waveform is NOT Compatible with Voltage Source Type.\n");
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[objc - 1], &n, &elems) != TCL_OK) return args.usage(), TCL_ERROR;
  if (n % 2 != 0) {
    print_error("ERROR: PWL <Time Point-Supply Value> pairs Incomplete!\n");
    return TCL_ERROR;
  }
  std::vector<double> times, values;
  for (int k = 0; k < n; ++k) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    double v = 0.0;
    if (Tcl_ListObjGetElements(nullptr, elems[k], &m, &words) != TCL_OK || m == 0 ||
        !supply_number(Tcl_GetString(words[0]), v)) {
      print_error("ERROR: Tcl Could not Retrieve Point.\n");
      return TCL_ERROR;
    }
    (k % 2 == 0 ? times : values).push_back(v);
  }
  // The simulator brackets every time between two points of an ascending list, and divides by
  // a VARR resistance.
  if (times.size() < 2) {
    print_error("ERROR: Supply %s Needs at Least Two Time Points!\n", name.c_str());
    return TCL_ERROR;
  }
  for (size_t k = 1; k < times.size(); ++k)
    if (!(times[k] >= times[k - 1])) {
      print_error("ERROR: Time Points of Supply %s Are NOT in Ascending Order!\n", name.c_str());
      return TCL_ERROR;
    }
  if (kind == SUPPLY_VARR)
    for (double r : values)
      if (!(r > 0.0)) {
        print_error("ERROR: Variable Resistor (VARR) Values of Supply %s Must Be Greater Than 0 Ohm!\n", name.c_str());
        return TCL_ERROR;
      }
  for (const spefsupply_record& s : net->supplies)
    if (s.type == type && s.name == name) {
      print_error("ERROR: Supply %s Already Exists on the SPEF Net of Gatepin %s!\n", name.c_str(),
                  design[currentflowstep].gatepins.name(g).c_str());
      return TCL_ERROR;
    }
  if (insert_spefnet_supply(*net, name, type, kind, pos, neg) < 0) return TCL_ERROR;
  insert_spefnet_supply_time_points_and_values(*net, name, type, times.data(), values.data(), int(times.size()));
  return TCL_OK;
}

int list_net_supplies_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepin>");
  if (objc != 2) {
    if (objc < 2) print_error("ERROR: No Gatepin Name Specified!\n");
    return args.usage(), TCL_ERROR;
  }
  hashref g;
  if (!find_gatepin(args.word(1), g)) return TCL_ERROR;
  if (const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, currentflowstep)) dump_spefnet_supplies(*net);
  return TCL_OK;
}

int simulate_net_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<drivergatepin>");
  if (objc != 2) {
    if (objc < 2) print_error("ERROR: No Gatepin Name Specified!\n");
    return args.usage(), TCL_ERROR;
  }
  hashref g;
  if (!find_gatepin(args.word(1), g)) return TCL_ERROR;
  print_info("INFO: Simulating SPEF Net of Driver Gatepin %s.\n", args.word(1));
  const spefnet_record* net = gatepin_net(RCNET_LONGEST, g);
  if (!net) return TCL_ERROR;
  if (net->supplies.empty()) {
    print_error("ERROR: SPEF Net of Gatepin %s Has No Supply to Simulate!\n", args.word(1));
    return TCL_ERROR;
  }
  return simulate_gatepin_spefnet(RCNET_LONGEST, g, 1, currentflowstep).ok ? TCL_OK : TCL_ERROR;
}

int create_net_spice_probe_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<drivergatepin> -node <spefnodename> | -vsource <voltagesourcename> | -all ?-longest | -shortest?");
  if (!args.count_between(3, 5)) return TCL_ERROR;
  hashref g;
  if (!find_gatepin(args.word(1), g)) return TCL_ERROR;
  const int analysis = chosen_analysis(args);
  const int kinds = int(args.has("-node")) + int(args.has("-vsource")) + int(args.has("-all"));
  if (kinds != 1) return args.usage(), TCL_ERROR;
  std::string target;
  if (!args.has("-all") && !args.string_after(args.has("-node") ? "-node" : "-vsource", target))
    return args.usage(), TCL_ERROR;
  spefnet_record* net = gatepin_net(analysis, g);
  if (!net) return TCL_ERROR;
  if (args.has("-all")) {
    for (int i = 0; i < net->nodecount(); ++i) {
      insert_spefnet_node_probe(analysis, g, currentflowstep, i);
      print_info("INFO: Inserted spice probe at node: %s\n", net->nodename(i));
    }
    return TCL_OK;
  }
  if (args.has("-node")) {
    const int node = net->find_node(target);
    if (node < 0) {
      print_error("ERROR: Unable to Attach Voltage Probe! SPEF Net Node %s Does NOT Exist!\n", target.c_str());
      return TCL_ERROR;
    }
    return insert_spefnet_node_probe(analysis, g, currentflowstep, node) >= 0 ? TCL_OK : TCL_ERROR;
  }
  return insert_spefnet_vsource_probe(analysis, g, currentflowstep, target) >= 0 ? TCL_OK : TCL_ERROR;
}

int list_spice_probes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  dump_spiceprobes();
  return TCL_OK;
}

int plot_spice_probe_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<{probesindex}>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[1], &n, &elems) != TCL_OK) return args.usage(), TCL_ERROR;
  std::vector<int> numbers;
  for (int k = 0; k < n; ++k) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[k], &m, &words) != TCL_OK || m == 0) {
      print_error("ERROR: Tcl Could not Retrieve Point.\n");
      return TCL_ERROR;
    }
    int v = 0;
    if (read_number(words[0], v) != number_read::ok) {
      print_error("ERROR: TCL Error reading integer argument.\n");
      return TCL_ERROR;
    }
    numbers.push_back(v);
  }
  return gnuplot_spice_probe_data(numbers) ? TCL_OK : TCL_ERROR;
}

int save_spice_probe_data_to_gnuplot_format_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<probe index> <outputfilename>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  int number = 0;
  if (!args.int_at(1, number, "ERROR: TCL Error reading integer argument.\n")) return args.usage(), TCL_ERROR;
  const std::string path = args.word(2);
  if (path.empty()) {
    print_error("ERROR: TCL Error reading string argument.\n");
    return args.usage(), TCL_ERROR;
  }
  if (save_spice_probe_data_to_gnuplot_format(number, path) != 0) {
    print_error("ERROR: Could not save spice probe %d at %s, due to internal error\n", number, path.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Saved spice probe %d at %s\n", number, path.c_str());
  return TCL_OK;
}

int set_spice_simulation_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-timestep <timestepvalue> -totalduration <totaldurationvalue>");
  if (objc != 3 && objc != 5) return args.usage(), TCL_ERROR;
  if (!args.has("-timestep") && !args.has("-totalduration")) return args.usage(), TCL_ERROR;
  // Both values are checked before either is set: a step of 0 would never end a run.
  const number_range<double> positive{DBL_MIN, DBL_MAX, nullptr};
  double step = spicetimestep, duration = spicetotalduration;
  if (args.has("-timestep") &&
      !args.double_after("-timestep", step, "ERROR: Time Step Must Be a Number of Seconds Greater Than 0.\n",
                         positive))
    return TCL_ERROR;
  if (args.has("-totalduration") &&
      !args.double_after("-totalduration", duration,
                         "ERROR: Total Duration Must Be a Number of Seconds Greater Than 0.\n", positive))
    return TCL_ERROR;
  spicetimestep = step;
  spicetotalduration = duration;
  return TCL_OK;
}

int set_spefnode_initial_condition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<drivergatepinname> <spefnodename> <voltage> ?-longest | -shortest? -corner <cornernum>");
  if (!args.count_between(4, 7)) return TCL_ERROR;
  const int analysis = chosen_analysis(args);
  if (!analysis_exists(analysis)) return TCL_ERROR;
  double voltage = 0.0;
  if (!args.double_at(3, voltage, "ERROR: TCL Error reading voltage value.\n")) return TCL_ERROR;
  hashref g;
  if (!find_gatepin(args.word(1), g)) return TCL_ERROR;
  spefnet_record* net = get_gatepin_spefnet(analysis, g, currentflowstep);
  const int node = net ? net->find_node(args.word(2)) : -1;
  if (node < 0) {
    print_error("ERROR: Node %s does NOT exist in Gatepin %s SPEF Net.\n", args.word(2), args.word(1));
    return TCL_ERROR;
  }
  return insert_spefnet_node_initial_condition(*net, node, voltage) == 0 ? TCL_OK : TCL_ERROR;
}

// The two dependent-source commands differ only in the source type.
int dependent_supply(char type, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<drivergatepinname> <supplyname> <positivenode> <negativenode> <controllingpositivenode> "
                   "<controllingnegativenode> <factor> ?-longest | -shortest? ?-corner <cornernum>?");
  if (!args.count_between(8, 11)) return TCL_ERROR;
  const int analysis = chosen_analysis(args);
  if (!analysis_exists(analysis)) return TCL_ERROR;
  hashref g;
  if (!find_gatepin(args.word(1), g)) return TCL_ERROR;
  spefnet_record* net = gatepin_net(analysis, g);
  if (!net) return TCL_ERROR;
  double factor = 0.0;
  if (!args.double_at(7, factor, "ERROR: TCL Error reading voltage value.\n")) return TCL_ERROR;
  // Nodes are made only once every word has been read, so a refusal changes nothing.
  int nodes[4];
  for (int k = 0; k < 4; ++k) {
    const std::string word = args.word(3 + k);
    nodes[k] = word == "0" ? -1 : insert_gatepin_spefnode(analysis, g, word, currentflowstep);
  }
  return insert_spefnet_dependent_supply(*net, args.word(2), type, nodes[0], nodes[1], nodes[2], factor, nodes[3],
                                         "") >= 0
             ? TCL_OK
             : TCL_ERROR;
}

int set_net_voltage_controlled_voltage_supply_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return dependent_supply('E', interp, objc, objv);
}

int set_net_voltage_controlled_current_supply_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return dependent_supply('G', interp, objc, objv);
}

const CommandRegistrar registrar({
    {"set_net_supply", set_net_supply_TCL},
    {"list_net_supplies", list_net_supplies_TCL},
    {"simulate_net", simulate_net_TCL},
    {"create_net_spice_probe", create_net_spice_probe_TCL},
    {"list_spice_probes", list_spice_probes_TCL},
    {"plot_spice_probe", plot_spice_probe_TCL},
    {"save_spice_probe_data_to_gnuplot_format", save_spice_probe_data_to_gnuplot_format_TCL},
    {"set_spice_simulation_parameters", set_spice_simulation_parameters_TCL},
    {"set_spefnode_initial_condition", set_spefnode_initial_condition_TCL},
    {"set_net_voltage_controlled_voltage_supply", set_net_voltage_controlled_voltage_supply_TCL},
    {"set_net_voltage_controlled_current_supply", set_net_voltage_controlled_current_supply_TCL},
});

}  // namespace
