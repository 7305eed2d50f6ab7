#include "gui/dialogs/dialog_frame.h"

#include <cstdio>
#include <string>

#include "gui/gui_actions.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_state.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

bool refuse(const char* line, const char* box) {
  print_error("%s", line);
  errordialog(box);
  return false;
}

bool netlist_guard() {
  return design_loaded(currentflowstep) ||
         refuse("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n",
                "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
}

bool floorplan_guard(const char* action) {
  if (floorplan_exists(currentflowstep)) return true;
  const std::string line =
      std::string("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan\nbefore ") + action + "\n";
  const std::string box =
      std::string("ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore ") + action;
  return refuse(line.c_str(), box.c_str());
}

bool state_guard(bool accepted, const char* line, const char* box) {
  if (accepted) return true;
  print_error("ERROR: Design is in Placement State: ");
  dump_placementstate(currentflowstep);
  print_error(".\n");
  return refuse(line, box);
}

void print_placement_state_line() {
  printf("Design is in Placement State: ");
  dump_placementstate(currentflowstep);
  printf(".\n");
  fflush(stdout);
}

void view_follows() {
  eco_update_drawbuffer();
  if (showgui != 1 || !after_console_command) return;
  GdkGuard hold;
  after_console_command();
}

void reset_views() {
  if (showgui != 1) return;
  GdkGuard hold;
  GtkWidget* was = currentcanvas;
  currentcanvas = maincanvas;
  fit();
  if (rhscanvas) {
    currentcanvas = rhscanvas;
    fit();
  }
  currentcanvas = was;
}
