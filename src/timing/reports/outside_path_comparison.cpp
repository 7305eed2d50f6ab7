#include "timing/reports/outside_path_comparison.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "io/mapped_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"
#include "timing/reports/outside_slack_comparison.h"

namespace {

bool blank(const std::string& line) { return line.find_first_not_of(" \t\r\n") == std::string::npos; }

// (own - outside) in percent of the outside value, reported when its integer part exceeds the
// threshold; an outside value of 0 has no percentage.
void check_value(const char* format, const std::string& name, double own, double outside, double threshold,
                 bool& failed) {
  if (outside == 0.0) return;
  const double e = (own - outside) * 100.0 / outside;
  if (std::fabs(std::trunc(e)) <= threshold) return;
  print_error(format, name.c_str(), e);
  failed = true;
}

}  // namespace

int compare_PBA_to_primetime(const std::vector<timing_path>& paths, const std::string& file, int step,
                             double threshold) {
  print_info("INFO: PrimeTime Comparison paths report. Error percentage threshold %lf.\n", threshold);
  if (file.empty()) return 0;
  std::string text;
  if (!read_regular_file(file, text)) {
    print_error("ERROR: PrimeTime report path %s does NOT Exist!\n", file.c_str());
    return -1;
  }
  std::istringstream in(text);
  const auto& gatepins = design[step].gatepins;
  std::vector<char> marked(paths.size(), 0);
  bool anyerror = false;
  long path = -1;
  size_t j = 0;
  double previous = 0.0;
  bool warned = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("Path:") != std::string::npos) {
      ++path;
      j = 0;
      previous = 0.0;
      if (size_t(path) >= paths.size()) {
        print_error("ERROR: PrimeTime Comparison. PrimeTime Found More Paths than Paths Specified!\n");
        anyerror = true;
        break;
      }
      continue;
    }
    if (line.find("Point ") != std::string::npos || line.find("----") != std::string::npos || blank(line)) continue;
    std::istringstream words(line);
    std::string name, trans, incr, arrival, direction, slack;
    if (!(words >> name >> trans >> incr >> arrival >> direction >> slack)) {
      print_warning("WARNING: PrimeTime Comparison. Line \"%s\" is not a path point and is skipped.\n", line.c_str());
      continue;
    }
    if (path < 0) {
      // Points with no path to belong to.
      if (!warned) print_warning("WARNING: PrimeTime Comparison. Points before the first Path: line are skipped.\n");
      warned = true;
      continue;
    }
    const timing_path& own = paths[size_t(path)];
    const size_t index = j++;
    bool failed = false;
    hashref g;
    if (index >= own.size()) {
      print_error(
          "ERROR: PrimeTime Comparison. PrimeTime Path is Larger than corresponding Found Path. Path Index %ld!\n",
          path);
      failed = true;
    } else if (get_primetime_gatepin_name_indices(name, g, step) != 1) {
      print_error("ERROR: PrimeTime Gatepin %s NOT Found!\n", name.c_str());
      failed = true;
    } else if (g != own[index].gatepin) {
      print_error("ERROR: PrimeTime Comparison. PrimeTime Path %ld Gatepin %s is Different than Expected Gatepin %s!\n",
                  path, gatepins.name(g).c_str(), gatepins.name(own[index].gatepin).c_str());
      failed = true;
    } else {
      const timingpath_point_record& p = own[index];
      const auto& pin = gatepins.name(g);
      if (direction[0] != p.direction) {
        print_error("ERROR: PrimeTime Comparison. Path %ld Gatepin %s has different direction (%c) than expected!\n",
                    path, pin.c_str(), p.direction ? p.direction : '-');
        failed = true;
      }
      const auto time = [](const std::string& w) { return adjust_time(std::strtod(w.c_str(), nullptr)); };
      check_value("ERROR: PrimeTime Comparison. Gatepin %s Trans (Slew) Error: %.8lf%%\n", pin, p.transition,
                  time(trans), threshold, failed);
      check_value("ERROR: PrimeTime Comparison. Gatepin %s Incr (Delay) Error: %.8lf%%\n", pin, p.arrival - previous,
                  time(incr), threshold, failed);
      check_value("ERROR: PrimeTime Comparison. Gatepin %s Arrival Error: %.8lf%%\n", pin, p.arrival, time(arrival),
                  threshold, failed);
      check_value("ERROR: PrimeTime Comparison. Gatepin %s Slack Error: %.8lf%%\n", pin, p.slack, time(slack),
                  threshold, failed);
      previous = p.arrival;
    }
    if (failed) {
      marked[size_t(path)] = 1;
      anyerror = true;
    }
  }
  int witherrors = 0;
  if (anyerror) {
    print_one_attr(0, COLOUR_INFO);
    printf("INFO: PrimeTime Comparison. Paths with error:");
    for (size_t i = 0; i < marked.size(); ++i)
      if (marked[i]) printf(" %d", int(i)), ++witherrors;
    printf("\n");
    print_one_attr(0, COLOUR_RESET);
  } else {
    print_info("INFO: PrimeTime Comparison. Paths are identical!\n");
  }
  return witherrors;
}
