// The timing ECO commands: forcing a gatepin's timing values, critical-path and critical-cycle
// upsizing, resizing one component by timing cost, maximum-fanout repair and its estimate.
#include <tcl.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "placement/edits/cell_resizing.h"
#include "placement/optimisation/capacitance_ratios.h"
#include "placement/optimisation/critical_optimisation.h"
#include "placement/optimisation/fanout_buffering.h"
#include "placement/optimisation/gate_sizing.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/delay/delay_analysis_files.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/liberty_loader.h"

namespace {

const char* const FORCE_USAGE =
    "<risedelayvalue> <falldelayvalue> <risetransitionvalue> <falltransitionvalue> <gatepinname> -longest | -shortest";
const char* const OPTIMISE_DESIGN_USAGE =
    "?-async? ?-iterations <number>? ?-target_period <period (ns)>? ?-maxcoreutilisation <value (%)>?";
const char* const OPTIMISE_GATEPIN_USAGE =
    "<gatepinname> ?-opt rise | fall | max (default)? ?-target self (default) | endpoints? ?-aggregate sum | "
    "average? ?-slew | -delay (default)? ?-resize?";
const char* const MAX_FANOUT_USAGE = "<max fanout> <gatepinname> <buffer cell type> -arbitrary|-capacitance|-slew";
const char* const FANOUT_BUFFERS_USAGE = "<max fanout constraint> <gatepinname>";

const char* const NO_SLACKS =
    "ERROR: Delay/Slack Information NOT Present! STA Delay Analysis Information are required for this function. "
    "Please use the report_timing command first.\n";

bool slacks_computed() {
  return delaylongestgatepinhash.state > TABLE_ARRIVALS || delayshortestgatepinhash.state > TABLE_ARRIVALS;
}

int eco_force_gatepin_delay_slew_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FORCE_USAGE);
  if (objc != 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int longest = args.find("-longest"), shortest = args.find("-shortest");
  if ((!longest && !shortest) || (longest != 6 && shortest != 6)) return args.usage(), TCL_ERROR;
  static const char* const errors[] = {"ERROR: TCL Error reading risedelayvalue\n",
                                       "ERROR: TCL Error reading falldelayvalue\n",
                                       "ERROR: TCL Error reading risetransitionvalue\n",
                                       "ERROR: TCL Error reading falltransitionvalue\n"};
  double values[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    if (read_number(args.obj(i + 1), values[i]) != number_read::ok) {
      print_error("%s", errors[i]);
      return TCL_ERROR;
    }
  const std::string name = args.word(5);
  if (name.empty() || name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!design[step].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_info(
      "INFO: Forcing Gatepin %s Timing Values to Rise Delay = %.7f, Fall Delay = %.7f, Rise Transition = %.7f, Fall "
      "Transition = %.7f\n",
      name.c_str(), values[0], values[1], values[2], values[3]);
  TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(step)) init_delaygatepinhash(table, step);
  delaygatepinhash_record& r = table[g];
  r.rise_arrival = values[0];
  r.fall_arrival = values[1];
  r.rise_transition = values[2];
  r.fall_transition = values[3];
  insert_delay_incremental_queue_element(table, g, 1, 1, 1, 1, 1, -1, step);
  r.constraint_flag = CONSTRAINT_RISE;
  dump_delay_calculation_longest(g.bucket, g.slot, step);
  return TCL_OK;
}

// A value word of a switch: false (the usage answered) when the switch is the last word.
bool value_word(const CommandArgs& args, int at) { return at == 0 || at < args.count() - 1 || (args.usage(), false); }

int eco_optimise_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, OPTIMISE_DESIGN_USAGE);
  if (objc > 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  // Every step of the loops sizes cells from the library: without one no step could succeed.
  if (libloaded != 1) {
    print_error("ERROR: No .lib File Loaded.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  const bool async = args.has("-async");
  const int iterationsat = args.find("-iterations"), periodat = args.find("-target_period"),
            utilisationat = args.find("-maxcoreutilisation");
  if (!value_word(args, iterationsat) || !value_word(args, periodat) || !value_word(args, utilisationat))
    return TCL_ERROR;
  uint64_t limit = OPTIMISATION_NO_LIMIT;
  if (iterationsat) {
    const char* text = args.word(iterationsat + 1);
    char* end = nullptr;
    errno = 0;
    const long long n = std::strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno == ERANGE || n < 1) {
      print_error("ERROR: Invalid number of iterations, must be positive number!\n");
      return TCL_ERROR;
    }
    limit = uint64_t(n);
  }
  if (async) {
    if (!eventgraph) {
      print_error("%s", NO_SLACKS);
      return TCL_ERROR;
    }
    double period = 0.0;
    if (periodat) {
      if (read_number(args.obj(periodat + 1), period) != number_read::ok) return args.usage(), TCL_ERROR;
      if (period < 0.0) {
        print_error("ERROR: Target Period value must be positive number!\n");
        return TCL_ERROR;
      }
    }
    float maximum = 10000.0f;
    if (utilisationat) {
      double value = 0.0;
      if (read_number(args.obj(utilisationat + 1), value) != number_read::ok) {
        print_error("ERROR: User must specify float number after -maxcoreutilisation parameter!\n");
        return TCL_ERROR;
      }
      if (value < 0.0 || value > 100.0) {
        print_error("ERROR: Core Utilisation limit must be positive number and less than 100%%!\n");
        return TCL_ERROR;
      }
      maximum = float(value);
      if (100.0 * coreutilisation >= double(maximum)) {
        print_error("ERROR: Core Utilisation limit is lower than current core utilisation!\n");
        return TCL_ERROR;
      }
    }
    optimise_critical_cycle(limit, step, float(period), maximum);
    return TCL_OK;
  }
  if (!slacks_computed()) {
    print_error("%s", NO_SLACKS);
    return TCL_ERROR;
  }
  if (!delaylongestgatepinhash.exists() || delaylongestgatepinhash.worstslack.none()) {
    print_error("ERROR: Current design is not Clocked!\n");
    return TCL_ERROR;
  }
  if (periodat) {
    print_error("ERROR: Parameter -target_period works only on async designs!\n");
    return TCL_ERROR;
  }
  optimise_critical_path(limit, step);
  return TCL_OK;
}

// A word of a fixed set after a switch: its position in `choices` plus 1, 0 when absent, -1
// after the refusal.
int choice_after(const CommandArgs& args, const char* sw, const std::vector<const char*>& choices) {
  int index = -1;
  if (!args.choice_after(sw, choices, index)) return -1;
  return index + 1;
}

int eco_optimise_gatepin_timing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, OPTIMISE_GATEPIN_USAGE);
  if (objc < 2 || objc > 10) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (delaylongestgatepinhash.state < TABLE_ARRIVALS) {
    print_error("ERROR: Timing State is NOT Post Slew, Delay Calculation.\n");
    print_error("ERROR: Cannot Perform ECO Gatepin TIming Optimisation at this point. You must perform STA first.\n");
    return TCL_ERROR;
  }
  const std::string name = args.word(1);
  if (name.empty() || name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Gatepin %s does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  // A clock-network or asynchronous pin asks for a fresh analysis of each table that has one.
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (t->at_step(step) && t->in_range(g) && (*t)[g].constraint_flag < 0 && t->state != 0 && t->clocksstate != 0)
      reset_delaygatepinhash(*t, step);
  int quantity = SIZING_DELAY;
  if (args.has("-slew"))
    quantity = SIZING_SLEW;
  else if (!args.has("-delay") && objc == 10)
    return args.usage(), TCL_ERROR;
  const bool resize = args.has("-resize");
  if (!resize && objc == 10) return args.usage(), TCL_ERROR;
  static const char* const edges[] = {"", "rise", "fall", "max"};
  static const char* const targets[] = {"", "self", "endpoints"};
  static const char* const aggregates[] = {"sum", "sum", "sum", "average"};
  int edge = choice_after(args, "-opt", {"rise", "fall", "max"});
  if (edge < 0) return TCL_ERROR;
  if (edge == 0) {
    if (objc > 8) return args.usage(), TCL_ERROR;
    edge = SIZING_MAX;
  }
  int target = choice_after(args, "-target", {"self", "endpoints"});
  if (target < 0) return TCL_ERROR;
  if (target == SIZING_ENDPOINTS && edge != SIZING_MAX) {
    print_error("ERROR: Timing Cost type is %s and Timing Cost Target is %s; Invalid Combination.\n", edges[edge],
                targets[target]);
    return args.usage(), TCL_ERROR;
  }
  if (target == 0) {
    if (objc > 8) return args.usage(), TCL_ERROR;
    target = SIZING_SELF;
  }
  int aggregate = choice_after(args, "-aggregate", {"sum", "average"});
  if (aggregate < 0) return TCL_ERROR;
  if (aggregate > 0) {
    ++aggregate;  // sum 2, average 3
    if (target == SIZING_SELF) {
      print_error("ERROR: Cannot Select sum/average Aggregate, when Target is specified as self!\n");
      return args.usage(), TCL_ERROR;
    }
  } else {
    if (objc > 8) return args.usage(), TCL_ERROR;
    aggregate = SIZING_DEFAULT;
  }
  if (!resize) return TCL_OK;
  print_info("INFO: Attempting to resize component.\n");
  print_info("INFO: Optimizing cost: %s.\n", quantity == SIZING_SLEW ? "slew" : "delay");
  print_info("INFO: Cost type: %s.\n", edges[edge]);
  print_info("INFO: Cost target: %s.\n", targets[target]);
  print_info("INFO: Cost calculation method: %s.\n", aggregates[aggregate]);
  if (timing_optimise_component_size(g.bucket, g.slot, quantity, edge, target, aggregate, step) == -1) {
    print_error("ERROR: Could Not Identify a new Size improving timing!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Component Resizing Complete.\n");
  return TCL_OK;
}

// The library pin direction of a component pin, or -1 for a gatepin that is no component pin.
int component_pin_direction(hashref g, int step) {
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = pin < 0 ? nullptr : get_libcell(cell.bucket, cell.slot);
  return lc && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].direction : -1;
}

// Whether the output pin's fanout exceeds the maximum, so that a repair has work to do; false
// after the ERROR line. The fanout is what the repair splits and what the listing and the
// estimate count: every receiver of the pin's net, through module ports.
bool fanout_to_repair(hashref g, int maximum, const std::string& name, int step) {
  const DesignStep& d = design[step];
  const GatepinRec& r = d.gatepins[g];
  const uint64_t fanout = gatepin_fanout_count(g, step);
  if (r.cons.empty() && !r.specialnet.none() && d.specialnets.valid(r.specialnet)) {
    print_info("INFO: Gatepin belongs to a Special Net %s\n", d.specialnets.name(r.specialnet).c_str());
    if (uint64_t(maximum) >= fanout) {
      print_error("ERROR: Max Fanout Constraint (%d) cannot be greater than, or equal to its respective special net "
                  "Fanout (%lu).\n",
                  maximum, (unsigned long)fanout);
      return false;
    }
  } else if (fanout == 0) {
    print_error("ERROR: Gatepin %s drives no receivers.\n", name.c_str());
    return false;
  } else if (uint64_t(maximum) >= fanout) {
    print_error("ERROR: Max Fanout Constraint (%d) cannot be greater than, or equal to specified pin Fanout (%lu).\n",
                maximum, (unsigned long)fanout);
    return false;
  }
  return true;
}

int set_max_fanout_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MAX_FANOUT_USAGE);
  // A constraint file's "set_max_fanout 20 [current_design]" is a design rule for the tools that
  // read it, not the repair of one net this command makes: said, and the file goes on.
  if (objc == 3) {
    print_warning("WARNING: set_max_fanout %s {%s}: the fanout limit of a constraint file is not applied; "
                  "set_max_fanout repairs one net: %s.\n",
                  args.word(1), args.word(2), MAX_FANOUT_USAGE);
    return TCL_OK;
  }
  if (objc != 5) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (libloaded != 1) {
    print_error("ERROR: No .lib File Loaded.\n");
    return TCL_ERROR;
  }
  int maximum = 0;
  if (read_number(args.obj(1), maximum) != number_read::ok) return args.usage(), TCL_ERROR;
  if (maximum < 2) {
    print_error("ERROR: Max Fanout Constraint Cannot be less than 2.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  const std::string name = args.word(2);
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const int direction = component_pin_direction(g, step);
  if (direction < 0) {
    print_error("ERROR: Cannot Find gatepin %s lib index.\n", name.c_str());
    return TCL_ERROR;
  }
  if (direction != LIBPIN_OUTPUT) {
    print_error("ERROR: Gatepin %s is not output.\n", name.c_str());
    return TCL_ERROR;
  }
  if (!fanout_to_repair(g, maximum, name, step)) return TCL_ERROR;
  const std::string cell = args.word(3);
  if (check_cell_is_buffer(cell.c_str(), 0) != 1) {
    print_error("ERROR: Specified cell type %s is not buffer.\n", cell.c_str());
    return TCL_ERROR;
  }
  const std::string method = args.word(4);
  const int m = method == "-arbitrary" ? FANOUT_ARBITRARY
                : method == "-capacitance" ? FANOUT_CAPACITANCE
                : method == "-slew" ? FANOUT_SLEW
                                    : 0;
  if (!m) return args.usage(), TCL_ERROR;
  print_info("INFO: Attempting to DRC fix the max fanout constraint specified (%d), for gatepin %s\n", maximum,
             name.c_str());
  if (drc_fix_gatepin_fanout(g, cell.c_str(), maximum, m, step) == -1) {
    print_error("ERROR: Unable to fix DRC maxfanout constraint for gatepin %s.\n", name.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: DRC max fanout fixing complete\n");
  return TCL_OK;
}

int report_max_fanout_buffers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FANOUT_BUFFERS_USAGE);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int maximum = 0;
  if (read_number(args.obj(1), maximum) != number_read::ok) {
    print_error("ERROR: Unable to Get maxfanout Constraint.\n");
    return TCL_ERROR;
  }
  if (maximum < 1) {
    print_error("ERROR: maxfanout Constraint Cannot be less than 1.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  const std::string name = args.word(2);
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Could not Find Gatepin %s.\n", name.c_str());
    return TCL_ERROR;
  }
  if (component_pin_direction(g, step) != LIBPIN_OUTPUT) {
    print_error("ERROR: Gatepin %s is not Component Output.\n", name.c_str());
    return TCL_ERROR;
  }
  // The estimate is of the repair set_max_fanout would make: refused where it is refused.
  if (maximum >= 2 && !fanout_to_repair(g, maximum, name, step)) return TCL_ERROR;
  return dump_max_fanout_buffers(g, maximum, step) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"eco_force_gatepin_delay_slew", eco_force_gatepin_delay_slew_TCL},
    {"eco_optimise_design", eco_optimise_design_TCL},
    {"eco_optimise_gatepin_timing", eco_optimise_gatepin_timing_TCL},
    {"set_max_fanout", set_max_fanout_TCL},
    {"report_max_fanout_buffers", report_max_fanout_buffers_TCL},
});

}  // namespace
