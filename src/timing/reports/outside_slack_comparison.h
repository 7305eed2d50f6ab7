// Comparison with an outside timer: its global slack report (the setup and hold, rise and fall
// slack of every pin) read into two tables parallel to the gatepins, and the own slacks
// compared with them gatepin by gatepin.
#pragma once

#include <cfloat>
#include <memory>
#include <string>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct ptgatepinhash_record {
  double rise_slack = DBL_MAX;  // ns; DBL_MAX: none in the report
  double fall_slack = DBL_MAX;
  char found = 0;  // the report named this gatepin
  char rise_present = 0;
  char fall_present = 0;
};

using outside_slack_table = SideTable<ptgatepinhash_record>;

// The report's maximum (setup) and minimum (hold) slacks; null until a report was read.
extern std::unique_ptr<outside_slack_table> ptgatepinhashlongest;
extern std::unique_ptr<outside_slack_table> ptgatepinhashshortest;

// Reads the report into both tables (replacing any earlier pair). A file that cannot be opened
// prints its red line and keeps the earlier tables. 0, or -1 when the file could not be read.
int process_primetime_global_slack_report(const std::string& file, int step);
// Prints the comparison of the setup and hold slacks (those present) with the outside ones,
// listing the gatepins whose error exceeds `threshold` percent.
void compare_slack_against_primetime(int step, double threshold);
// Resolves an outside pin name to a gatepin: 1, or -1 after "ERROR: Gatepin %s NOT Found!".
int get_primetime_gatepin_name_indices(const std::string& name, hashref& g, int step);
// Releases both tables.
void clear_primetime_slack_tables();
