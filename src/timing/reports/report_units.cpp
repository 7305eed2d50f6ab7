#include "timing/reports/report_units.h"

#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

// The reports open on this thread, the outermost first.
thread_local int openreports = 0;

}  // namespace

std::string report_units_line() {
  // The exponents of the tables' own units; 0 is a unit no library has set.
  const bool times = timeunit == -9 || timeunit == 0, caps = capacitanceunit == -12 || capacitanceunit == 0;
  if (times && caps) return std::string();
  return "INFO: Times in ns, Capacitances in pF (Library Units: " + unit_text(times ? -9 : timeunit, 's') + ", " +
         unit_text(caps ? -12 : capacitanceunit, 'F') + ").\n";
}

TimingReportUnits::TimingReportUnits() {
  if (openreports++ > 0) return;
  const std::string line = report_units_line();
  if (!line.empty()) print_info("%s", line.c_str());
}

TimingReportUnits::~TimingReportUnits() { --openreports; }
