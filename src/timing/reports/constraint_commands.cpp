// create_clock, set_input_delay, set_output_delay, set_input_transition, set_load, report_clocks:
// they only record clocks and boundary values; the next timing run applies them. With them the
// two views of the clocks' launch and capture edges: report_relative_clocks_relationships (the
// clock-pair table of the last timing run) and check_clocks_min_distance (two waveforms typed in).
//
// A list element that names a wrong port or pin is reported and the rest of the list is still
// annotated, but the command then fails, so that a script never goes on with a constraint
// silently missing. Every gatepin annotated after a timing run is queued for the incremental
// update, not only the last one of the list.
#include <tcl.h>

#include <cctype>
#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/successors.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/constraint_inserts.h"
#include "timing/reports/constraint_args.h"
#include "timing/reports/report_units.h"

namespace {

const char* const CREATE_CLOCK_USAGE =
    "<source_object (PI or gatepin)> -period <period_value> ?-name <clock_name>? ?-waveform {edge_list}?";
const char* const IO_DELAY_USAGE =
    "<delay_value> ?-clock <clock_name>? ?-clock_fall? ?-rise | -fall? ?-max | -min ?-add_delay? {port_pin_list}";
const char* const TRANSITION_USAGE =
    "<transitionvalue> <-rise | -fall> <-min | -max> ?-clock <clock_name>? ?-clock_fall? {port_pin_list}";
const char* const LOAD_USAGE = "<loadvalue> <-min | -max> <-pin_load | -wire_load> <-subtract_pin_load> {port_pin_list}";
const char* const MIN_DISTANCE_USAGE =
    "<captureclk period> <captureclk edge> <launchclk period> <launchclk edge> ?-allow_overlaps?";

void syntax_line(const char* usage) { print_plain("Syntax: %s\n", usage); }

// Queues every annotated gatepin of a side whose table holds propagated arrivals.
void queue_annotated(TimingTable& table, const std::vector<hashref>& gatepins, int annotated) {
  if (!table.exists() || table.state <= TABLE_CYCLIC_SLEWS) return;
  for (hashref g : gatepins)
    insert_delay_incremental_queue_element(table, g, -1, -1, -1, -1, 1, annotated, currentflowstep);
}

void reset_for_new_clock(TimingTable& table) {
  if (!table.at_step(currentflowstep)) {
    current_table(table.longest());
    return;
  }
  if (table.clocksstate == 1) {
    print_warning("WARNING: Resetting Timing Data, Clock(s) Information Updated!\n");
    reset_delaygatepinhash(table, currentflowstep);
  }
}

// The clock source a create_clock operand names: a bare port name, a gatepin, or the one-element
// list of get_ports. A port named with its top module ("s27/clk", as get_ports gives it) is the
// primary input the bare name is, not a generated clock on an inner pin.
bool clock_source(Tcl_Interp* interp, Tcl_Obj* operand, std::string& source, int& type) {
  source = Tcl_GetString(operand);
  hashref g;
  // An escaped name keeps its blank: only a word that is no gatepin is read as a list (an empty
  // one, from a get_ports that matched nothing, has no source).
  if (source.empty() || (source.find_first_of(" \t\n\r\f\v") != std::string::npos &&
                         get_gatepinhash_indices(source.c_str(), g, currentflowstep) != 1)) {
    std::vector<std::string> names;
    if (!list_first_words(interp, operand, names)) return false;
    if (names.size() != 1) {
      print_error("ERROR: create_clock takes one source object, given %zu.\n", names.size());
      // Tcl's own formatter has no %zu: the count goes as an int.
      Tcl_SetObjResult(interp, Tcl_ObjPrintf("create_clock takes one source object, given %d", int(names.size())));
      return false;
    }
    source = names[0];
  }
  type = source.find('/') != std::string::npos ? CLOCK_GENERATED : CLOCK_USER_DEFINED;
  const DesignStep& d = design[currentflowstep];
  if (type == CLOCK_GENERATED && d.modules.valid(d.topmodule)) {
    const std::string top = std::string(d.modules.name(d.topmodule)) + "/";
    if (source.compare(0, top.size(), top) == 0 && get_gatepinhash_indices(source.c_str(), g, currentflowstep) == 1 &&
        toplevel_port_direction(g, currentflowstep) != PORT_UNKNOWN) {
      source.erase(0, top.size());
      type = CLOCK_USER_DEFINED;
    }
  }
  return true;
}

int create_clock_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CREATE_CLOCK_USAGE);
  // Without a source (a virtual clock) the words after the command are the switches alone.
  if (objc < 3 || objc > 8) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  // Every argument is checked before the timing data are touched: a refused clock discards
  // nothing.
  if (!args.has("-period")) {
    print_error("ERROR: Argument \"-period\" was not used.\n");
    return args.usage(), TCL_ERROR;
  }
  double period = 0.0;
  if (!args.double_after("-period", period) || !(period > 0.0)) {
    print_error("ERROR: The given period is not valid.\n");
    return TCL_ERROR;
  }
  period = user_time(period);
  std::vector<Tcl_Obj*> operands;
  std::string source;
  int type = CLOCK_VIRTUAL;
  // A clock without a source object is virtual: it is known only by its name, which the I/O
  // delays relative to it give.
  if (!args.positionals().empty() &&
      (!constraint_operands(args, {"<source_object>"}, operands) || !clock_source(interp, operands[0], source, type)))
    return TCL_ERROR;
  std::string name;
  if (type == CLOCK_VIRTUAL && !args.has("-name")) {
    print_error("ERROR: create_clock takes a source object, or -name <clock_name> for a virtual clock.\n");
    return args.usage(), TCL_ERROR;
  }
  if (args.has("-name")) {
    if (!args.string_after("-name", name)) return args.usage(), TCL_ERROR;
    if (find_clock_by_name(name) >= 0) {
      print_plain("There is already a clock with name \"%s\".\n", name.c_str());
      return TCL_ERROR;
    }
  }
  std::vector<double> rising, falling;
  if (args.has("-waveform")) {
    int n = 0;
    Tcl_Obj** elems = nullptr;
    const int at = args.find("-waveform") + 1;
    if (at >= objc || Tcl_ListObjGetElements(nullptr, objv[at], &n, &elems) != TCL_OK || n <= 0 || n % 2 != 0) {
      print_error("ERROR: Invalid list of edges.\n");
      return args.usage(), TCL_ERROR;
    }
    for (int i = 0; i < n; ++i) {
      int m = 0;
      Tcl_Obj** words = nullptr;
      double edge = 0.0;
      if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK || m == 0 ||
          read_number(words[0], edge) != number_read::ok) {
        print_error("ERROR: TCL Error reading list of edges.\n");
        return TCL_ERROR;
      }
      (i % 2 == 0 ? rising : falling).push_back(user_time(edge));
    }
  } else {
    rising = {0.0};
    falling = {period * 0.5};
  }
  reset_for_new_clock(delaylongestgatepinhash);
  reset_for_new_clock(delayshortestgatepinhash);
  const long index = insert_clock(source, name, rising, falling, type, period, currentflowstep);
  {
    TimingReportUnits units;
    dump_clocks();
  }
  delaylongestgatepinhash.clocksstate = 0;
  delayshortestgatepinhash.clocksstate = 0;
  return index < 0 ? TCL_ERROR : TCL_OK;
}

// set_input_delay (input) and set_output_delay.
int io_delay(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool input) {
  CommandArgs args(interp, objc, objv, IO_DELAY_USAGE);
  if (objc < 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::vector<Tcl_Obj*> operands;
  if (!constraint_operands(args, {"<delay_value>", "{port_pin_list}"}, operands)) return TCL_ERROR;
  const constraint_sides sides = select_sides(args, "-max", "-min");
  ensure_tables(sides);
  double value = 0.0;
  if (read_number(operands[0], value) != number_read::ok) {
    print_error("ERROR: Error reading input delay value!\n");
    syntax_line(IO_DELAY_USAGE);
    return TCL_ERROR;
  }
  if (input && value < 0.0) {
    print_error("ERROR: set_input_delay Delay Value must be greater than 0.0!\n");
    return TCL_ERROR;
  }
  value = user_time(value);
  long clock = 0;
  const int clockat = args.find("-clock");
  if (clockat > 0 && clockat < objc - 1) {
    clock = find_clock_by_name(args.word(clockat + 1));
    if (clock < 0) {
      print_error("ERROR: Clock %s NOT Found!\n", args.word(clockat + 1));
      return TCL_ERROR;
    }
  }
  double reference = 0.0;
  if (input && size_t(clock) < clocksarray.size()) {
    const clock_waveform_record& w = clocksarray[size_t(clock)].waveform;
    const std::vector<double>& edges = args.has("-clock_fall") ? w.falling : w.rising;
    if (!edges.empty()) reference = edges[0];
  }
  std::vector<std::string> names;
  if (!constraint_objects(interp, args, operands[1], names)) return TCL_ERROR;
  const bool rise = args.has("-rise") || !args.has("-fall");
  const bool fall = args.has("-fall") || !args.has("-rise");
  const bool add = args.has("-add_delay");
  const double notgiven = input ? -1.0 : OUTPUT_DELAY_NOT_GIVEN;
  std::vector<hashref> annotated;
  bool refused = false;
  for (const std::string& name : names) {
    hashref g;
    if (!find_gatepin(name, g)) {
      print_error("ERROR: Gatepin %s NOT Found!\n", name.c_str());
      refused = true;
      break;
    }
    if (input && find_clock_by_indices(g) >= 0) {
      print_warning("WARNING: Skipping PI %s, as is defined as a Clock.\n", name.c_str());
      continue;
    }
    bool stored = false;
    for (const bool setup : {true, false}) {
      if (!(setup ? sides.setup : sides.hold)) continue;
      TimingTable& table = current_table(setup);
      double present_rise = 0.0, present_fall = 0.0;
      if (add) {
        const delaygatepinhash_record& r = table[g];
        if (input) {
          present_rise = r.rise_arrival;
          present_fall = r.fall_arrival;
        } else {
          // The record keeps hold delays negated.
          const gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
          const double sign = setup ? 1.0 : -1.0;
          present_rise = sdc ? sign * sdc->rise_output_delay : 0.0;
          present_fall = sdc ? sign * sdc->fall_output_delay : 0.0;
        }
      }
      const double base = input ? reference : 0.0;
      const double r = rise ? (add ? present_rise + value : value + base) : notgiven;
      const double f = fall ? (add ? present_fall + value : value + base) : notgiven;
      const int status = input ? insert_input_gatepin_delay(table, g, int(clock), currentflowstep, r, f,
                                                            args.has("-clock_fall"))
                               : insert_output_gatepin_delay(table, g, int(clock), currentflowstep, r, f,
                                                             args.has("-clock_fall"));
      if (status != 0) {
        refused = true;
        break;
      }
      stored = true;
    }
    if (stored) annotated.push_back(g);
  }
  if (sides.setup) queue_annotated(delaylongestgatepinhash, annotated, 1);
  if (sides.hold) queue_annotated(delayshortestgatepinhash, annotated, 1);
  return refused ? TCL_ERROR : TCL_OK;
}

int set_input_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return io_delay(interp, objc, objv, true);
}

int set_output_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return io_delay(interp, objc, objv, false);
}

// The top-level port a list element names, or why it is refused (with its line printed).
enum class port_check { ok, not_found, wrong_direction };
port_check toplevel_port(const std::string& name, int direction, hashref& g) {
  if (!find_gatepin(name, g) || toplevel_port_direction(g, currentflowstep) == PORT_UNKNOWN) {
    print_error("ERROR: Moduleport %s NOT Found.\n", name.substr(name.find('/') + 1).c_str());
    return port_check::not_found;
  }
  const int actual = toplevel_port_direction(g, currentflowstep);
  if (actual != direction && actual != PORT_INOUT) return port_check::wrong_direction;
  return port_check::ok;
}

int set_input_transition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, TRANSITION_USAGE);
  if (objc < 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::vector<Tcl_Obj*> operands;
  if (!constraint_operands(args, {"<transitionvalue>", "{port_pin_list}"}, operands)) return TCL_ERROR;
  double value = 0.0;
  // A slew is a duration: a negative one is refused as unreadable.
  if (read_number(operands[0], value, 0.0, DBL_MAX) != number_read::ok) {
    print_error("ERROR: TCL Error reading transition value.\n");
    syntax_line(TRANSITION_USAGE);
    return TCL_ERROR;
  }
  value = user_time(value);
  // A port keeps one slew whichever clock launches its data: the clock of an SDC line is only
  // checked, so that a misspelt one is not passed over.
  std::string clockname;
  if (args.string_after("-clock", clockname) && find_clock_by_name(clockname) < 0) {
    print_error("ERROR: Clock %s NOT Found!\n", clockname.c_str());
    return TCL_ERROR;
  }
  const constraint_sides sides = select_sides(args, "-max", "-min");
  ensure_tables(sides);
  std::vector<std::string> names;
  if (!constraint_objects(interp, args, operands[1], names)) return TCL_ERROR;
  const bool rise = args.has("-rise") || !args.has("-fall");
  const bool fall = args.has("-fall") || !args.has("-rise");
  bool refused = false;
  for (const std::string& name : names) {
    if (name.find('/') == std::string::npos) return args.usage(), TCL_ERROR;
    hashref g;
    const port_check check = toplevel_port(name, PORT_INPUT, g);
    if (check == port_check::wrong_direction)
      print_error("ERROR: Moduleport %s is NOT an Input.\n", name.substr(name.find('/') + 1).c_str());
    if (check != port_check::ok) {
      refused = true;
      continue;
    }
    if (find_clock_by_indices(g) >= 0) {
      print_warning("WARNING: Skipping PI %s, as is defined as a Clock.\n", name.c_str());
      continue;
    }
    for (const bool setup : {true, false}) {
      if (!(setup ? sides.setup : sides.hold)) continue;
      TimingTable& table = current_table(setup);
      if (rise) insert_delaygatepinhash_rise_transition(table, g, value);
      if (fall) insert_delaygatepinhash_fall_transition(table, g, value);
    }
  }
  return refused ? TCL_ERROR : TCL_OK;
}

// The cell output driving a top-level output port's net (the last one found), else the port.
// The predecessor lists hold (component, library pin) pairs, a port as (gatepin, -1). False
// when a driving pin has no gatepin.
bool port_driver(hashref port, hashref& driver) {
  const int step = currentflowstep;
  const gatepinflatconns_record* drivers = nullptr;
  get_gatepin_predecessors(port.bucket, port.slot, drivers, step);
  driver = port;
  if (!drivers) return true;
  for (size_t i = 0; i < drivers->gatepins.size(); ++i) {
    const int libpin = drivers->libpins[i];
    if (libpin < 0) continue;
    const hashref c = drivers->gatepins[i];
    const libcell_record* cell = component_libcell(c, step);
    if (!cell || size_t(libpin) >= cell->pins.size() || cell->pins[size_t(libpin)].direction != LIBPIN_OUTPUT) continue;
    if (!component_pin_gatepin(c, libpin, driver, step)) return false;
  }
  return true;
}

int set_load_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LOAD_USAGE);
  if (objc < 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  // The value may follow the switches, as SDC files write it ("set_load -pin_load 4 [get_ports y]").
  std::vector<Tcl_Obj*> operands;
  if (!constraint_operands(args, {"<loadvalue>", "{port_pin_list}"}, operands)) return TCL_ERROR;
  const constraint_sides sides = select_sides(args, "-max", "-min");
  ensure_tables(sides);
  double value = 0.0;
  const number_read read = read_number(operands[0], value, 0.0);
  if (read == number_read::out_of_range) {
    print_error("ERROR: Load Value < 0!\n");
    return TCL_ERROR;
  }
  if (read != number_read::ok) {
    print_error("ERROR: TCL Error reading load value.\n");
    syntax_line(LOAD_USAGE);
    return TCL_ERROR;
  }
  value = user_capacitance(value);
  std::vector<std::string> names;
  if (!constraint_objects(interp, args, operands[1], names)) return TCL_ERROR;
  const bool wire = args.has("-wire_load") || !args.has("-pin_load");
  const bool pin = args.has("-pin_load");
  std::vector<hashref> drivers;
  bool refused = false;
  for (const std::string& name : names) {
    if (name.find('/') == std::string::npos) return args.usage(), TCL_ERROR;
    hashref g, driver;
    if (find_gatepin(name, g) && toplevel_port_direction(g, currentflowstep) != PORT_UNKNOWN) {
      const int direction = toplevel_port_direction(g, currentflowstep);
      if (direction != PORT_OUTPUT && direction != PORT_INOUT) {
        print_error("ERROR: Moduleport %s is NOT an Output.\n", name.substr(name.find('/') + 1).c_str());
        refused = true;
        continue;
      }
      if (!port_driver(g, driver)) {
        print_plain("Gatepin NOT Found.\n");
        return TCL_ERROR;
      }
    } else {
      hashref component, cell;
      if (!design[currentflowstep].gatepins.valid(g) || get_component_from_gatepin(g, component, currentflowstep) != 1) {
        print_error("ERROR: Gatepin %s NOT Found.\n", name.c_str());
        refused = true;
        continue;
      }
      const int libpin = get_gatepin_libindices(g, cell, currentflowstep);
      if (libpin < 0) {
        print_error("ERROR: Gatepin %s NOT Found in Library.\n", name.c_str());
        refused = true;
        continue;
      }
      if (get_libcell(cell.bucket, cell.slot)->pins[size_t(libpin)].direction != LIBPIN_OUTPUT) {
        print_error("ERROR: Gatepin %s Does NOT Drive Any Net.\n", name.c_str());
        refused = true;
        continue;
      }
      driver = g;
    }
    double load = value;
    if (args.has("-subtract_pin_load")) {
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(driver.bucket, driver.slot, fanout, currentflowstep);
      double total = 0.0, rise = 0.0, fall = 0.0;
      TimingTable& table = current_table(!(args.has("-min") && !args.has("-max")));
      if (fanout && get_net_receivers_total_capacitance(table, fanout, 0, currentflowstep, total, rise, fall) != 0)
        return TCL_ERROR;
      // The receivers' pin capacitance once: their rise and fall sums are each a whole load
      // of the net (a pin without edge values counts in both), so their sum would take it twice.
      load -= total;
    }
    for (const bool setup : {true, false}) {
      if (!(setup ? sides.setup : sides.hold)) continue;
      TimingTable& table = current_table(setup);
      if (wire) insert_gatepin_SDC_wireload(table, g, load);
      if (pin) insert_gatepin_SDC_pinload(table, g, load);
    }
    drivers.push_back(driver);
  }
  if (sides.setup) queue_annotated(delaylongestgatepinhash, drivers, -1);
  if (sides.hold) queue_annotated(delayshortestgatepinhash, drivers, -1);
  return refused ? TCL_ERROR : TCL_OK;
}

int report_clocks_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  TimingReportUnits units;
  dump_clocks();
  return TCL_OK;
}

int report_relative_clocks_relationships_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!clocksrelativearrivaltimesarray_built()) {
    print_error("ERROR: Relative Clock Relationship information NOT available!\n");
    return TCL_ERROR;
  }
  TimingReportUnits units;
  dump_clocksrelativearrivaltimesarray();
  return TCL_OK;
}

// The four numbers are taken as typed (no library unit): the command answers a question about two
// waveforms, not about the design's clocks, so it needs neither a design nor a library.
int check_clocks_min_distance_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MIN_DISTANCE_USAGE);
  if (!args.count_between(5, 6)) return TCL_ERROR;
  if (objc == 6 && args.find("-allow_overlaps") != 5) return args.usage(), TCL_ERROR;
  // A period is a positive duration; an edge may be any time.
  const number_range<double> period{std::numeric_limits<double>::min(), DBL_MAX};
  double captureperiod = 0.0, captureedge = 0.0, launchperiod = 0.0, launchedge = 0.0;
  if (!args.double_at(1, captureperiod, "ERROR: TCL Error reading captureclkperiod\n", period) ||
      !args.double_at(2, captureedge, "ERROR: TCL Error reading captureclkedge\n") ||
      !args.double_at(3, launchperiod, "ERROR: TCL Error reading launchclkperiod\n", period) ||
      !args.double_at(4, launchedge, "ERROR: TCL Error reading launchclkedge\n"))
    return TCL_ERROR;
  print_info("INFO: Attempting to Run Clocks Minimum Distance Analysis.\n");
  double launch = 0.0;
  const double capture = get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(
      launch, objc == 6 ? 1 : 0, captureperiod, captureedge, launchperiod, launchedge);
  // Clocks without a common period on the time grid have no pair (the engine said why).
  if (capture == DBL_MAX) return TCL_ERROR;
  print_info("INFO: Minimum Distance Capture, Launch Clock Edges ATs: %.3f, %.3f\n", capture, launch);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"create_clock", create_clock_TCL},
    {"set_input_delay", set_input_delay_TCL},
    {"set_output_delay", set_output_delay_TCL},
    {"set_input_transition", set_input_transition_TCL},
    {"set_load", set_load_TCL},
    {"report_clocks", report_clocks_TCL},
    {"report_relative_clocks_relationships", report_relative_clocks_relationships_TCL},
    {"check_clocks_min_distance", check_clocks_min_distance_TCL},
});

}  // namespace
