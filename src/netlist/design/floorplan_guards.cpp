#include "netlist/design/floorplan_guards.h"

#include <cstdio>

#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "shell/messages.h"

int processDEFactive = 0;

bool check_floorplan_initialised(int step, const char* action) {
  if (floorplan_exists(step)) return true;
  if (action)
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before %s.\n", action);
  else
    print_error("ERROR: Floorplan NOT Initialised!\n");
  return false;
}

bool check_rows_exist(int step) {
  if (!rows[step].empty() && rownum(step) != 0) return true;
  print_error("ERROR: Placement rows are not initialised! Please perform placement or load a DEF file first!\n");
  // The floorplan gives the core its rows; the placement's rows are made when cells are placed.
  if (floorplan_exists(step))
    print_error("ERROR: The floorplan is initialised but no cell is placed on its rows yet: run global_place, or "
                "load a placed DEF, first.\n");
  return false;
}

void print_placement_state_refusal(int step, const char* refusal) {
  print_error("ERROR: Design is in Placement State: ");
  dump_placementstate(step);
  print_error(".\n");
  print_error("%s", refusal);
}

bool check_no_placement_data(int step, const char* refusal) {
  if (placementstate[step] == PLACEMENT_NODATA) return true;
  print_one_attr(0, COLOUR_ERROR);
  print_plain("ERROR: Design is in Placement State: ");
  dump_placementstate(step);
  print_plain(".\n");
  printf("%s\n", refusal);
  print_one_attr(0, COLOUR_RESET);
  return false;
}
