// The units of the figures a timing report prints. The tables hold times in ns and capacitances
// in pF whatever the library's units, and the reports print what the tables hold; a library in
// other units (1ps and 1fF, say) reads the user's periods, delays and loads in its own units, so
// a report on it says which units its figures are in, once, before the first of them.
#pragma once

#include <string>

// The line a report opens with, "" when the library's units are the tables' own (ns and pF).
std::string report_units_line();

// Held by a report command while it prints: the first (outermost) of them prints the units
// line; the reports it runs inside itself (report_timing runs compute_slack) print none.
class TimingReportUnits {
 public:
  TimingReportUnits();
  ~TimingReportUnits();
  TimingReportUnits(const TimingReportUnits&) = delete;
  TimingReportUnits& operator=(const TimingReportUnits&) = delete;
};
