// SET reports: scenario listings and states, the timing points of a scenario as a table or a
// CSV file, and every gatepin's SET analysis info as a table or a CSV file.
#pragma once

#include <string>

#include "analysis/set/set_timing_points.h"

// Width of the name column: 20, or the longest used gatepin name of the step rounded up to
// an even number.
int set_report_name_width(int step);
// The length of the longest used gatepin name; -1 when there is none.
int get_gatepin_max_name_length(int step);
std::string double_to_string(double value, int precision);

// Table into the named file, or standard output for an empty name. False after the ERROR line.
bool dump_timingpoints_column_formatted(const timingpoint_list& points, const std::string& file, int step);
bool dump_SET_scenario_timingpoints_column_formatted(int index, const std::string& file, int step);
bool dump_SET_scenario_timingpoints_to_csv_file(int index, const std::string& file, int step);
bool dump_all_setanalysisinfo_column_format(const std::string& file, int step);
bool dump_all_setanalysisinfo_to_csv_file(const std::string& file, int step);
bool dump_gatepins_SET_generation_probability(int step);

// The scenario listings; false after the ERROR line.
bool dump_SET_scenario(int index, int step);
bool dump_all_SET_scenarios(int step);
// "INFO: SET scenario %d is on ... state" of one scenario (nothing for an empty slot).
void report_SET_scenario_state(int index);
