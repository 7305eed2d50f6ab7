// The commands of the latch graph itself: its initialisation from the enabling clock edges,
// its reports, its clearing, the successor query and the setters of latch and connection
// values.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/timing_tables.h"
#include "timing/latches/latch_command_helpers.h"
#include "timing/latches/latch_graph.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/required/sequential_pins.h"

namespace {

int init_latchgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-corner <cornervalue>");
  int corner = 0;
  if (!latch_corner_args(args, 3, 3, corner) || !check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if ((delaylongestgatepinhash.clocksstate == 0 || eventgraph) && delaylongestgatepinhash.exists() &&
      propagate_clocks_longest(step, corner, 0) != 0)
    return TCL_ERROR;
  return init_latchgraph_delay_values(corner, step) == 0 ? TCL_OK : TCL_ERROR;
}

int clear_latchgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv) || !check_design_loaded()) return TCL_ERROR;
  clear_latchhash();
  clear_latchlookup();
  return TCL_OK;
}

int report_latchgraph_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv) || !check_latch_graph()) return TCL_ERROR;
  dump_latchhash(currentflowstep);
  dump_latchlookup(currentflowstep);
  return TCL_OK;
}

int get_latch_successor_latches_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<latchname>");
  if (!args.count_between(2, 2) || !check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref l;
  if (!find_named_latch(args.word(1), "ERROR: Cannot find Latch %s.\n", l)) return TCL_ERROR;
  std::vector<hashref> next;
  if (get_latchhash_successor_latches(l.bucket, l.slot, next, step) < 0) {
    print_info("INFO: No Latch Connections Found.\n");
    return TCL_OK;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const hashref k : next) {
    const auto& name = design[step].components.name(latch_at(k)->component);
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(name.c_str(), int(name.size())));
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int report_latch_delay_values_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<latchname>");
  if (!args.count_between(2, 2) || !check_design_loaded()) return TCL_ERROR;
  hashref l;
  if (!find_named_latch(args.word(1), "ERROR: LATCH %s NOT Found.\n", l)) return TCL_ERROR;
  print_divider_line();
  printf("Latch: %s\n", args.word(1));
  print_latch_times(*latch_at(l));
  print_divider_line();
  return TCL_OK;
}

int report_latch_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<latchname> -corner <cornerindex>");
  int corner = 0;
  if (!latch_corner_args(args, 4, 4, corner)) return TCL_ERROR;
  const std::vector<int> names = args.positionals({"-corner"});
  const std::string name = names.empty() ? std::string() : args.word(names[0]);
  const uint64_t cells = library.librarycompnum();
  const int slot = cells > 0 ? find_libcomponent(name) : -1;
  if (slot < 0) {
    print_error("ERROR: Specified Library Cell %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const hashref cell{hashstring(name, cells), slot};
  int pin = first_output_pin(cell);
  if (pin < 0) {
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    pin = lc ? int(lc->pins.size()) : 0;
  }
  const int type = get_latch_type(cell.bucket, cell.slot, uint8_t(corner), pin);
  if (type == 1)
    print_info("INFO: Latch %s is Active High.\n", name.c_str());
  else if (type == 0)
    print_info("INFO: Latch %s is Active Low.\n", name.c_str());
  else
    print_info("INFO: Latch %s is of Unknown Type.\n", name.c_str());
  return TCL_OK;
}

// The nine latch-time setters share one handler; the table gives each its switch and texts.
struct latch_setter {
  const char* command;
  const char* sw;
  latch_value_field field;
  const char* usage;
  const char* readerror;
};
const latch_setter kSetters[] = {
    {"set_latch_latest_departure_rise_time", "-latestdeparturerisetime", LATCH_LATEST_DEPARTURE_RISE,
     "<latchname> -latestdeparturerisetime <latestdeparturerisetimevalue>",
     "ERROR: TCL Error reading latestdeparturerisetimevalue.\n"},
    {"set_latch_latest_departure_fall_time", "-latestdeparturefalltime", LATCH_LATEST_DEPARTURE_FALL,
     "<latchname> -latestdeparturefalltime <latestdeparturefalltimevalue>",
     "ERROR: TCL Error reading latestdeparturefalltimevalue.\n"},
    {"set_latch_latest_arrival_rise_time", "-latestarrivalrisetime", LATCH_LATEST_ARRIVAL_RISE,
     "<latchname> -latestarrivalrisetime <latestarrivalrisetimevalue>",
     "ERROR: TCL Error reading latestarrivalrisetimevalue.\n"},
    {"set_latch_latest_arrival_fall_time", "-latestarrivalfalltime", LATCH_LATEST_ARRIVAL_FALL,
     "<latchname> -latestarrivalfalltime <latestarrivalfalltimevalue>",
     "ERROR: TCL Error reading latestarrivalfalltimevalue.\n"},
    {"set_latch_earliest_departure_rise_time", "-earliestdeparturerisetime", LATCH_EARLIEST_DEPARTURE_RISE,
     "<latchname> -earliestdeparturerisetime <earliestdeparturerisetimevalue>",
     "ERROR: TCL Error reading earliestdeparturerisetimevalue.\n"},
    {"set_latch_earliest_departure_fall_time", "-earliestdeparturefalltime", LATCH_EARLIEST_DEPARTURE_FALL,
     "<latchname> -earliestdeparturefalltime <earliestdeparturefalltimevalue>",
     "ERROR: TCL Error reading earliestdeparturefalltimevalue.\n"},
    {"set_latch_earliest_arrival_rise_time", "-earliestarrivalrisetime", LATCH_EARLIEST_ARRIVAL_RISE,
     "<latchname> -earliestarrivalrisetime <earliestarrivalrisetimevalue>",
     "ERROR: TCL Error reading earliestarrivalrisetimevalue.\n"},
    {"set_latch_earliest_arrival_fall_time", "-earliestarrivalfalltime", LATCH_EARLIEST_ARRIVAL_FALL,
     "<latchname> -earliestarrivalfalltime <earliestarrivalfalltimevalue>",
     "ERROR: TCL Error reading earliestarrivalfalltimevalue.\n"},
    {"set_latch_enabling_clock_edge", "-enablingclockedge", LATCH_ENABLING_CLOCK_EDGE,
     "<latchname> -enablingclockedge <enablingclockedgevalue>", "ERROR: TCL Error reading enablingclockedgevalue.\n"},
};

const latch_setter* setter_of(const char* command) {
  for (const latch_setter& s : kSetters)
    if (std::string(command) == s.command) return &s;
  return nullptr;
}

int set_latch_value_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const latch_setter* s = setter_of(Tcl_GetString(objv[0]));
  if (!s) return TCL_ERROR;
  CommandArgs args(interp, objc, objv, s->usage);
  const int at = args.find(s->sw);
  if (!args.count_between(4, 4)) return TCL_ERROR;
  if (at == 0 || at == objc - 1) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::vector<int> names = args.positionals({s->sw});
  if (names.empty()) return args.usage(), TCL_ERROR;
  hashref l;
  if (!find_named_latch(args.word(names[0]), "ERROR: Cannot find Latch %s.\n", l)) return TCL_ERROR;
  double value = 0.0;
  if (!args.double_at(at + 1, value, s->readerror)) return args.usage(), TCL_ERROR;
  if (s->field == LATCH_LATEST_DEPARTURE_RISE)
    print_info("INFO: Setting Latest Departure Rise time for Latch %s to %.7lf.\n", args.word(names[0]), value);
  insert_latch_value(l.bucket, l.slot, s->field, value);
  return TCL_OK;
}

struct connection_setter {
  const char* command;
  const char* sw;
  latch_connection_field field;
  const char* usage;
  const char* readerror;
};
const connection_setter kConnectionSetters[] = {
    {"set_latch_connection_maximum_rise_delay", "-maximumrisedelay", LATCH_CONNECTION_MAXIMUM_RISE,
     "<launchlatchname> <capturelatchname> -maximumrisedelay <maximumrisedelayvalue>",
     "ERROR: TCL Error reading maximumrisedelayvalue.\n"},
    {"set_latch_connection_maximum_fall_delay", "-maximumfalldelay", LATCH_CONNECTION_MAXIMUM_FALL,
     "<launchlatchname> <capturelatchname> -maximumfalldelay <maximumfalldelayvalue>",
     "ERROR: TCL Error reading maximumfalldelayvalue.\n"},
};

int set_latch_connection_delay_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const connection_setter* s = nullptr;
  for (const connection_setter& c : kConnectionSetters)
    if (std::string(Tcl_GetString(objv[0])) == c.command) s = &c;
  if (!s) return TCL_ERROR;
  CommandArgs args(interp, objc, objv, s->usage);
  if (!args.count_between(5, 5)) return TCL_ERROR;
  const int at = args.find(s->sw);
  const std::vector<int> names = args.positionals({s->sw});
  if (at == 0 || at == objc - 1 || names.size() < 2) return args.usage(), TCL_ERROR;
  double value = 0.0;
  if (!args.double_at(at + 1, value, s->readerror)) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  hashref launch, capture, data;
  if (!find_named_latch(args.word(names[0]), "ERROR: Cannot find Launching Latch %s!\n", launch) ||
      !find_named_latch(args.word(names[1]), "ERROR: Cannot find Capturing Latch %s!\n", capture) ||
      !capture_data_gatepin(capture, data))
    return TCL_ERROR;
  insert_latch_connection_delay(launch.bucket, launch.slot, data, currentflowstep, s->field, value);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"init_latchgraph", init_latchgraph_TCL},
    {"clear_latchgraph", clear_latchgraph_TCL},
    {"report_latchgraph", report_latchgraph_TCL},
    {"get_latch_successor_latches", get_latch_successor_latches_TCL},
    {"report_latch_delay_values", report_latch_delay_values_TCL},
    {"report_latch_type", report_latch_type_TCL},
    {"set_latch_latest_departure_rise_time", set_latch_value_TCL},
    {"set_latch_latest_departure_fall_time", set_latch_value_TCL},
    {"set_latch_latest_arrival_rise_time", set_latch_value_TCL},
    {"set_latch_latest_arrival_fall_time", set_latch_value_TCL},
    {"set_latch_earliest_departure_rise_time", set_latch_value_TCL},
    {"set_latch_earliest_departure_fall_time", set_latch_value_TCL},
    {"set_latch_earliest_arrival_rise_time", set_latch_value_TCL},
    {"set_latch_earliest_arrival_fall_time", set_latch_value_TCL},
    {"set_latch_enabling_clock_edge", set_latch_value_TCL},
    {"set_latch_connection_maximum_rise_delay", set_latch_connection_delay_TCL},
    {"set_latch_connection_maximum_fall_delay", set_latch_connection_delay_TCL},
});

}  // namespace
