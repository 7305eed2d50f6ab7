#include "gui/current_path.h"

#include <tcl.h>

#include <mutex>

#include "gui/gui_state.h"
#include "gui/window_module.h"
#include "netlist/tables/design_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/reports/path_display_list.h"
#include "timing/reports/topn_endpoints.h"

uint64_t current_path_family_size(int type) {
  if (type == 0) return topn(TOPN_LONGEST_DELAY).size;
  if (type == 1) return topn(TOPN_SHORTEST_DELAY).size;
  return 0;
}

void show_current_path(uint64_t k) {
  std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
  if (currentpathtype == 0)
    append_longest_delay_path_to_pathdrawbuffer(k, 0, -1, currentflowstep);
  else
    append_shortest_delay_path_to_pathdrawbuffer(k, 0, -1, currentflowstep);
}

namespace {

int set_ui_currentpath_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<currentpathvalue>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  long value = 0;
  if (!args.long_at(1, value, "ERROR: TCL Error reading currentpathvalue.\n")) return TCL_ERROR;
  if (value < 1) {
    print_error("ERROR: currentpathvalue must be greater than 0.\n");
    return TCL_ERROR;
  }
  const uint64_t k = uint64_t(value - 1);
  if ((currentpathtype == 0 || currentpathtype == 1) && k < current_path_family_size(currentpathtype)) {
    print_info("INFO: Setting Current Path to %ld.\n", long(k));
    currentpath = k;
    show_current_path(k);
    if (const WindowModule* window = loaded_window_module()) window->refresh_path_view();
    return TCL_OK;
  }
  print_error("ERROR: Path %lu Delay Data are not available!\n", (unsigned long)k);
  return TCL_ERROR;
}

const CommandRegistrar registrar({{"set_ui_currentpath", set_ui_currentpath_TCL}});

}  // namespace
