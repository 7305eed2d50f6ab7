// Delay analysis files of one NLDM timing arc of a library cell: its tables written as
// gnuplot data files with a script "gnuplot.tmp" in the working directory (plain delay curves
// per input transition, the curve averaged over the transitions, and the load-to-transition
// slope view), and gnuplot run on the script.
//
// Library names become parts of file names and of gnuplot source, so every character outside
// [A-Za-z0-9_.+-] becomes "_" and the script quotes every name. A file that cannot be created
// is reported with an ERROR line and the writer returns -1 (the caller then must not plot).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* DELAY_ANALYSIS_SCRIPT = "gnuplot.tmp";

// A library name made safe as part of a file name and inside a quoted gnuplot string.
std::string delay_analysis_safe_name(std::string_view name);

// corners: null for corners 0 .. ncorners-1. 0 when written, -1 after an ERROR line.
int create_gatepin_delay_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                       int ncorners, int pin, int container, int table);
int create_gatepin_average_delay_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                               int ncorners, int pin, int container, int table);
int create_gatepin_delay_slope_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                             int ncorners, int pin, int container);

// Runs gnuplot on a script with an argument vector (no shell): "gnuplot" followed by `options`
// and the script. The exit status of gnuplot, or -1 after an ERROR line when it cannot run.
int run_gnuplot_script(const std::vector<std::string>& options, const std::string& script);

// The delay-calculation dumps: two divider lines; 1.
int dump_delay_calculation_longest(uint64_t bucket, int slot, int step);
int dump_delay_calculation_shortest(uint64_t bucket, int slot, int step);
