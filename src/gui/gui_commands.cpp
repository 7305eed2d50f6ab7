// The commands that steer the window and its view (set_ui_*, redraw, export_screenshot,
// show_gui, hide_gui). They are part of the program; what needs the toolkit they reach through
// the window module, loaded when first needed.
#include <tcl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "gui/gui_state.h"
#include "gui/layout_scene.h"
#include "gui/window_module.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

// One 0-or-1 argument; its read and range errors; the stored value on success.
bool read_flag(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, const char* name, int& value) {
  CommandArgs args(interp, objc, objv, usage);
  if (!args.count_between(2, 2)) return false;
  const std::string read_error = std::string("ERROR: TCL Error reading ") + name + ".\n";
  if (!args.int_at(1, value, read_error.c_str())) return false;
  if (unsigned(value) > 1) {
    print_error("ERROR: %s must be either 0 or 1!\n", name);
    return false;
  }
  return true;
}

// The plain setters: the confirmation "INFO: Setting <flag> to %d." and the store.
template <class Flag>
int set_flag(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, const char* valuename,
             const char* flagname, Flag& flag, bool locked) {
  int value = 0;
  if (!read_flag(interp, objc, objv, usage, valuename, value)) return TCL_ERROR;
  print_info("INFO: Setting %s to %d.\n", flagname, value);
  if (locked) {
    // The builders and the painter read it under the display-list lock.
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    flag = value;
  } else {
    flag = value;
  }
  return TCL_OK;
}

int set_ui_shift_origin_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<reverseyvalue>", "reverseyvalue", "reversey", reversey, false);
}
int set_ui_draw_componentflylines_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<drawcomponentflylinesvalue>", "drawcomponentflylinesvalue",
                  "drawcomponentflylines", drawcomponentflylines, true);
}
int set_ui_draw_flylines_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<drawflylinesvalue>", "drawflylinesvalue", "drawflylines", drawflylines, true);
}
int set_ui_draw_rows_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<drawrowsvalue>", "drawrowsvalue", "drawrows", drawrows, false);
}
int set_ui_draw_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<drawpathvalue>", "drawpathvalue", "drawpath", defpath, true);
}
int set_ui_draw_vias_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return set_flag(interp, objc, objv, "<drawviasvalue>", "drawviasvalue", "drawvias", drawvias, true);
}

int set_ui_draw_densitybins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int value = 0;
  if (!read_flag(interp, objc, objv, "<drawdrawdensitybinsvalue>", "drawdensitybinsvalue", value)) return TCL_ERROR;
  print_info(value ? "INFO: Placement Density Bins Drawing Enabled.\n" : "INFO: Placement Density Bins Drawing Disabled.\n");
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  drawdensitybins = value;
  return TCL_OK;
}

int set_ui_draw_componentsmetallayers_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int value = 0;
  if (!read_flag(interp, objc, objv, "<drawcomponentsmetallayersvalue>", "drawcomponentsmetallayersvalue", value))
    return TCL_ERROR;
  print_info(value ? "INFO: Components Metal Layer Drawing Enabled.\n" : "INFO: Components Metal Layer Drawing Disabled.\n");
  drawcomponentsmetallayers = value;
  return TCL_OK;
}

int set_components_colour_coding_based_on_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                         Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<0 (deactivated) | 1 (activated)>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (!args.int_at(1, value, "ERROR: TCL Error reading value.\n")) return TCL_ERROR;
  if (unsigned(value) > 1) {
    print_error("ERROR: Multi-Level Clusters Components Colour Coding must be 0 or 1!\n");
    return TCL_ERROR;
  }
  print_warning("WARNING: In case of more than %d Top-Level Multi-Level Clusters, colour coding is automatically disabled!\n",
                125);
  print_info(value ? "INFO: Enabling Multi-Level Clusters Components Colour Coding.\n"
                   : "INFO: Disabling Multi-Level Clusters Components Colour Coding.\n");
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  colourcodecomponentsbasedonmlclusters[currentflowstep] = value;
  return TCL_OK;
}

int set_ui_mode_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<singlepath | SET | GP >");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const std::string mode = args.word(1);
  if (mode == "singlepath") {
    const WindowModule* window = loaded_window_module();
    if (window && window->window_built()) {
      window->single_step_mode();
    } else {
      kessomode = 0;
    }
    return TCL_OK;
  }
  if (mode == "GP") {
    // The GP-results view: the layout beside the graphs of the spreading run's progress files.
    const WindowModule* window = loaded_window_module();
    if (window && window->window_built()) {
      window->gp_mode();
    } else {
      // Without a window there is no view to build; global placement sets the mode every run.
      kessomode = 4;
    }
    return TCL_OK;
  }
  if (mode == "SET") {
    const WindowModule* window = loaded_window_module();
    if (window && window->window_built()) {
      window->set_mode();
    } else {
      printf("DEBUG: SET Tool Mode Action.\n");
      kessomode = 3;
    }
    return TCL_OK;
  }
  return args.usage() ? TCL_OK : TCL_ERROR;
}

int redraw_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (showgui == 1) eco_update_drawbuffer();
  return TCL_OK;
}

int export_screenshot_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  std::string filename;
  if (!args.one_name(filename)) return TCL_ERROR;
  const WindowModule* window = window_module();
  return window && window->take_screenshot(filename) ? TCL_OK : TCL_ERROR;
}

int show_gui_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (showgui == 0) {
    const WindowModule* window = window_module();
    if (window) window->show_gui();
    if (!window || !window->window_built()) {
      // No display: the console goes on without a window.
      showgui = 0;
      return TCL_ERROR;
    }
    // The view shows the current design at once.
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    capture_layout_scene();
  }
  return TCL_OK;
}

int hide_gui_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (showgui == 1) {
    // Hiding before the main loop runs would be undone by its start-up.
    while (!main_loop_running() && !threadexit) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (const WindowModule* window = loaded_window_module()) window->hide_gui();
  }
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_ui_shift_origin", set_ui_shift_origin_TCL},
    {"set_ui_draw_componentflylines", set_ui_draw_componentflylines_TCL},
    {"set_ui_draw_flylines", set_ui_draw_flylines_TCL},
    {"set_ui_draw_rows", set_ui_draw_rows_TCL},
    {"set_ui_draw_path", set_ui_draw_path_TCL},
    {"set_ui_draw_vias", set_ui_draw_vias_TCL},
    {"set_ui_draw_densitybins", set_ui_draw_densitybins_TCL},
    {"set_ui_draw_componentsmetallayers", set_ui_draw_componentsmetallayers_TCL},
    {"set_components_colour_coding_based_on_mlclusters", set_components_colour_coding_based_on_mlclusters_TCL},
    {"set_ui_mode", set_ui_mode_TCL},
    {"redraw", redraw_TCL},
    {"export_screenshot", export_screenshot_TCL},
    {"show_gui", show_gui_TCL},
    {"hide_gui", hide_gui_TCL},
});

}  // namespace
