// list_gatepin_side_input_support: the top-level ports whose values the side inputs of a
// gatepin's fan-out depend on, or the component pins those ports drive.
#include <tcl.h>

#include <string>
#include <vector>

#include "analysis/eventgraph/side_input_support.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int list_gatepin_side_input_support_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-allios? ?-iosucc? <gatepinname>");
  if (!args.count_between(2, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool allios = args.has("-allios"), iosucc = args.has("-iosucc");
  const char* name = args.word(objc - 1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  hashref g;
  if (!d.gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name);
    return TCL_ERROR;
  }
  print_divider_line();
  printf("Gate Pin: %s\n", name);
  printf("Side Input Support:\n");
  if (allios) printf("(All Top-Level I/Os Enabled.)\n");
  std::vector<hashref> support;
  std::vector<uint64_t> ports;
  if (get_gatepin_side_input_support(g, support, ports, allios, iosucc, step) < 0) return TCL_ERROR;
  if (support.empty()) {
    printf("No Connected Top-Level I/O Support Gatepins.\n");
  } else {
    const std::vector<ModulePortEntry>& portlist = d.modules[d.topmodule].ports;
    for (size_t i = 0; i < support.size(); ++i) {
      const bool last = i + 1 == support.size();
      if (!ports.empty())
        printf("%s (%s)%s", d.gatepins.name(support[i]).c_str(), portlist[ports[i]].name.c_str(), last ? ".\n" : ", ");
      else
        printf("%s%s", d.gatepins.name(support[i]).c_str(), last ? ".\n" : ", ");
    }
  }
  print_divider_line();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_gatepin_side_input_support", list_gatepin_side_input_support_TCL},
});

}  // namespace
