// Timing one concrete path point by point: the next point's arrival, slew and direction from the
// previous one (an NLDM cell stage or a lumped-RC wire stage), and the checks that turn the last
// point's arrival into the slack of the whole path. The path enumerators and the path-based
// analysis share them; the timing tables are only read.
#pragma once

#include "timing/graph/timing_tables.h"
#include "timing/reports/timing_endpoints.h"

// Fills `target` (its gatepin set) from `source`. A wire stage (into an input pin or a port)
// adds the lumped-RC delay and slew of the source's net length on the estimate layer; a cell
// stage (into an output pin of the source's cell) evaluates the matching timing groups: positive
// unate keeps the direction, negative unate inverts it, non-unate (or no sense on a sequential
// cell) keeps it in mode 0 and inverts it in mode 1. `nonunate` is 1 when the stage has an
// alternative direction worth timing with mode 1, else -1. -1 after "ERROR: Gatepins %s and %s
// are NOT Related!" for a cell stage between pins of different cells; else 1.
int timing_annotate_from_gatepin_to_gatepin(const TimingTable& table, timingpath_point_record& target, int& nonunate,
                                            int mode, int corner, int step, const timingpath_point_record& source);

// The slack of the path's last point, written into every point: a flip-flop input gets the setup
// check with the setup table and the hold check with the hold table, a top-level output port its
// output-delay check. 1; 0 when the flip-flop input checks only the other edge than the one the
// path ends on (no timing path, slacks unchanged); or -1 after "ERROR: Path endpoint %s Slack
// calculation Failed!".
int check_timing_path_setup_hold(const TimingTable& table, timing_path& path, int corner, int step);
// The single checks; 1, 0 as above (flip-flop checks), or -1 (slacks unchanged).
int timing_path_endpoint_ff_setup_check(timing_path& path, int corner, int step);
int timing_path_endpoint_ff_hold_check(timing_path& path, int corner, int step);
int timing_path_endpoint_moduleport_setup_check(timing_path& path);
int timing_path_endpoint_moduleport_hold_check(timing_path& path);
