// Design directories: the work on one flow step saved as small Tcl scripts of the system's own
// commands which, sourced in a fixed order into a session without design data, load the same
// LEF, Liberty and Verilog files and replay the floorplan, pins, fixed components, blockages,
// cell groups, placement and row contents, and last restore the placement state.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

struct design_directory_file {
  const char* name;
  bool required;  // a load fails without it; the others are sourced when present
  bool whole;     // read as a replay file: a failing line leaves nothing of it loaded
};

// The files in the order a load sources them.
const std::vector<design_directory_file>& design_directory_files();

// Writes the directory of the step (made when missing, rewritten when present); files of an
// earlier save that this one does not write are removed, so that a load does not replay them.
// 0, or -1 after the ERROR line (or the writer's WARNING).
int save_design_directory(const std::string& dir, int step);

// Sources the directory's files in order into the interpreter (paths taken literally, whatever
// they hold); the first that is missing or fails prints "ERROR: TCL Error with Design File
// <path>" and stops, keeping what the files before it loaded. The cell-group files are read as
// replay files (load_replay_file), so that one of them that fails leaves the groups as they were
// before it. TCL_OK after "INFO: Loading Design Complete.", else TCL_ERROR.
int load_design_directory(Tcl_Interp* interp, const std::string& dir);

// The writer of the cell-group files (the groups, their parameters, their placement), which
// belongs to the cell groups above this layer: they set it at start-up. 0, or -1 after its
// WARNING or ERROR line.
using cellgroup_files_writer = int (*)(const std::string& groups, const std::string& parameters,
                                       const std::string& placement, int step);
void set_design_directory_cellgroups_writer(cellgroup_files_writer writer);
