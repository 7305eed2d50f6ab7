// Preconditions shared by the floorplan, location and I/O commands: each prints its refusal
// once and answers false; the handler then returns TCL_ERROR.
#pragma once

// "ERROR: Floorplan NOT Initialised!" followed by " You must Initialise the Floorplan before
// <action>." when an action is named, unless a floorplan tree exists for the step.
bool check_floorplan_initialised(int step, const char* action);
// Unless the step has placement rows: "ERROR: Placement rows are not initialised! Please perform
// placement or load a DEF file first!".
bool check_rows_exist(int step);
// Unless the step is in placement state 0: "ERROR: Design is in Placement State: <name>." in
// red and then the refusal line given.
bool check_no_placement_data(int step, const char* refusal);

// "ERROR: Design is in Placement State: <name>." in red (the name as dump_placementstate
// prints it) and then the refusal line given: a step in a state the command does not start from.
void print_placement_state_refusal(int step, const char* refusal);

// 1 while the DEF reader applies a DEF file through the floorplan and location commands,
// which then print none of their INFO lines.
extern int processDEFactive;
// 1 (default): the net measures use the centre of a cell; 0 its stored corner.
extern int placementlocationreference;
