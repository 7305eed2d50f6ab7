// Timing exports: save_sdf writes the delays of one timing table as SDF, save_gatepin_slews the
// slews of every gatepin as a Tcl script of set_annotated_transition lines.
#include <tcl.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/interconnect/sdf_writer.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/reports/gatepin_slews_writer.h"
#include "timing/reports/timing_guards.h"

namespace {

int save_sdf_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename> -corner <cornerindex> -longest | -shortest");
  if (!args.count_between(5, 5)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!table_of_current_step(delaylongestgatepinhash) || delaylongestgatepinhash.state < TABLE_CYCLIC_SLEWS) {
    print_error("ERROR: Longest Delay Info Not Found. You must perform STA before saving SDF.\n");
    return TCL_ERROR;
  }
  const std::string file = args.word(1);
  if (file[0] == '-') return args.usage(), TCL_ERROR;
  const int at = args.find("-corner");
  if (at != 2 && at != 3) return args.usage(), TCL_ERROR;
  int corner = 0;
  if (read_number(args.obj(at + 1), corner) != number_read::ok) {
    print_error("ERROR: TCL Error reading <cornerindex>.\n");
    return TCL_ERROR;
  }
  // The writer reads the library at that corner.
  if (corner < 0 || corner >= int(libcornerscount)) {
    print_invalid_corner();
    return TCL_ERROR;
  }
  int longest;
  if (args.has("-longest"))
    longest = 1;
  else if (args.has("-shortest"))
    longest = 0;
  else
    return args.usage(), TCL_ERROR;
  // The hold table is written only where a hold analysis made one for this step.
  if (!longest && !check_table_present(delayshortestgatepinhash)) return TCL_ERROR;
  print_info("INFO: Writing SDF File: %s\n", file.c_str());
  if (saveSDF(file, corner, longest, currentflowstep) == -1) return TCL_ERROR;
  print_info("INFO: Writing SDF File Complete.\n");
  return TCL_OK;
}

int save_gatepin_slews_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-filename <name> ?-longest | -shortest?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if (!args.has("-filename") || (longest && shortest)) return args.usage(), TCL_ERROR;
  // The name is the third word, wherever -filename stands.
  const std::string file = args.word(2);
  if (file[0] == '-') return args.usage(), TCL_ERROR;
  const TimingTable& table = shortest ? delayshortestgatepinhash : delaylongestgatepinhash;
  if (!check_table_present(table)) return TCL_ERROR;
  return savegatepinslewstcl(file, table, currentflowstep) == 0 ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"save_sdf", save_sdf_TCL},
    {"save_gatepin_slews", save_gatepin_slews_TCL},
});

}  // namespace
