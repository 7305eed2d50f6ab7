#include "timing/delay/delay_analysis_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "io/gnuplot_strings.h"
#include "io/output_file.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "timing/library/timing_library.h"

namespace {

// A new file; false after the ERROR line naming it.
bool create(OutputFile& f, const std::string& name) {
  if (f.open(name)) return true;
  print_error("ERROR: Cannot Create File %s: %s!\n", name.c_str(), strerror(errno));
  return false;
}

// One table of an arc with its two axes (the table's own index values, else the template's).
struct arc_table {
  const timinghash_arc_record* table = nullptr;
  const std::string* name = nullptr;
  const std::vector<double>* axis[2] = {nullptr, nullptr};
  std::string variable[2];
  // The value at (row i of the first variable, column j of the second); 0 outside the values.
  double at(size_t i, size_t j) const {
    const size_t n2 = axis[1] ? axis[1]->size() : 1;
    const size_t k = i * n2 + j;
    return k < table->values.size() ? table->values[k] : 0.0;
  }
  size_t length(int v) const { return axis[v] ? axis[v]->size() : 0; }
};

bool find_table(uint64_t bucket, int slot, int corner, int pin, int container, int table, arc_table& out) {
  const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || container < 0 || container >= p->containercount()) return false;
  const timinghash_arccontainer_record& c = p->containers[size_t(container)];
  if (table < 0 || table >= c.arccount() || size_t(table) >= c.arcnames.size()) return false;
  out.table = &c.arcs[size_t(table)];
  out.name = &c.arcnames[size_t(table)];
  const tarctemplatesarray_record* tp = out.table->templ;
  for (int v = 0; v < 2; ++v) {
    out.axis[v] = nullptr;
    out.variable[v].clear();
    const std::vector<double>* own = own_axis(*out.table, v);
    if (own && !own->empty())
      out.axis[v] = own;
    else if (tp && size_t(v) < tp->indexvalues.size() && !tp->indexvalues[size_t(v)].empty())
      out.axis[v] = &tp->indexvalues[size_t(v)];
    if (tp && v < tp->variablecount()) out.variable[v] = tp->variablenames[size_t(v)];
  }
  return out.axis[0] != nullptr;
}

std::vector<int> corner_list(const int* corners, int ncorners) {
  std::vector<int> list;
  for (int i = 0; i < ncorners; ++i) list.push_back(corners ? corners[i] : i);
  return list;
}

// cell "_" pin "_" corner "_", made safe.
std::string file_stem(uint64_t bucket, int slot, int pin, int corner) {
  const libcell_record* lc = get_libcell(bucket, slot);
  std::string pinname = lc && pin >= 0 && size_t(pin) < lc->pins.size() ? lc->pins[size_t(pin)].name : "";
  return delay_analysis_safe_name(get_libcell_name(bucket, slot)) + "_" + delay_analysis_safe_name(pinname) + "_" +
         std::to_string(corner % 100) + "_";
}

bool has_transition(const std::string& s) { return s.find("transition") != std::string::npos; }

// Writes the data lines of `points` (x, y) into a new file; false after its ERROR line.
bool write_data(const std::string& name, const std::vector<std::pair<double, double>>& points) {
  OutputFile f;
  if (!create(f, name)) return false;
  for (const auto& p : points) fprintf(f.get(), "%.7lf %.7lf\n", p.first, p.second);
  return f.commit("delay analysis data");
}

bool write_curves_script(const std::vector<std::string>& files, const char* separator) {
  OutputFile f;
  if (!create(f, DELAY_ANALYSIS_SCRIPT)) return false;
  fputs("set xlabel 'Output Capacitance' font 'Helvetica,10'\n", f.get());
  fputs("set ylabel 'Delay' font 'Helvetica,10'\n", f.get());
  fputs("set key font 'Helvetica,6'\n", f.get());
  fputs("show xlabel\n", f.get());
  fputs("show ylabel\n", f.get());
  std::string plot = "plot ";
  for (const std::string& name : files) {
    std::string quoted;
    if (!gnuplot_quoted(name, quoted)) return false;
    plot += quoted + separator;
  }
  fprintf(f.get(), "%s\n", plot.c_str());
  return f.commit("gnuplot script");
}

// The plain (average 0) or averaged (1) curves.
int curves(const char* suffix, uint64_t bucket, int slot, const int* corners, int ncorners, int pin, int container,
           int table, bool average) {
  std::vector<std::string> files;
  const std::string safesuffix = delay_analysis_safe_name(suffix ? suffix : "");
  for (int corner : corner_list(corners, ncorners)) {
    arc_table t;
    if (!find_table(bucket, slot, corner, pin, container, table, t)) continue;
    const std::string stem = file_stem(bucket, slot, pin, corner) + delay_analysis_safe_name(*t.name) + "_";
    if (average) {
      std::vector<std::pair<double, double>> points;
      const size_t n1 = t.length(0), n2 = t.length(1);
      for (size_t j = 0; j < n2; ++j) {
        double sum = 0.0;
        for (size_t i = 0; i < n1; ++i) sum += t.at(i, j);
        points.emplace_back((*t.axis[1])[j], n1 ? sum / double(n1) : 0.0);
      }
      const std::string name = stem + "average_" + safesuffix;
      if (!write_data(name, points)) return -1;
      files.push_back(name);
      continue;
    }
    // The transition variable is the second when its name says so, else the first.
    const int tv = has_transition(t.variable[1]) ? 1 : 0, cv = 1 - tv;
    for (size_t ti = 0; ti < t.length(tv); ++ti) {
      std::vector<std::pair<double, double>> points;
      for (size_t ci = 0; ci < t.length(cv); ++ci)
        points.emplace_back((*t.axis[cv])[ci], tv == 0 ? t.at(ti, ci) : t.at(ci, ti));
      char value[64];
      snprintf(value, sizeof value, "%f", (*t.axis[tv])[ti]);
      const std::string name = stem + delay_analysis_safe_name(value) + "_" + safesuffix;
      if (!write_data(name, points)) return -1;
      files.push_back(name);
    }
  }
  return write_curves_script(files, average ? " with linespoints," : "  with linespoints,") ? 0 : -1;
}

}  // namespace

std::string delay_analysis_safe_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '+' || c == '-';
    if (!ok) c = '_';
  }
  // A name of dots alone would climb out of the directory.
  if (out.find_first_not_of('.') == std::string::npos) out.assign(out.size(), '_');
  return out;
}

int create_gatepin_delay_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                       int ncorners, int pin, int container, int table) {
  return curves(suffix, bucket, slot, corners, ncorners, pin, container, table, false);
}

int create_gatepin_average_delay_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                               int ncorners, int pin, int container, int table) {
  return curves(suffix, bucket, slot, corners, ncorners, pin, container, table, true);
}

int create_gatepin_delay_slope_analysis_file(const char* suffix, uint64_t bucket, int slot, const int* corners,
                                             int ncorners, int pin, int container) {
  // One pane per table of the group, four panes; further tables join the last pane.
  constexpr size_t PANES = 4;
  std::vector<std::string> plots(PANES, "plot ");
  const std::string safesuffix = delay_analysis_safe_name(suffix ? suffix : "");
  for (int corner : corner_list(corners, ncorners)) {
    const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
    if (!p || container < 0 || container >= p->containercount()) continue;
    const int tables = p->containers[size_t(container)].arccount();
    for (int i = 0; i < tables; ++i) {
      arc_table t;
      if (!find_table(bucket, slot, corner, pin, container, i, t)) continue;
      const std::string name =
          file_stem(bucket, slot, pin, corner) + delay_analysis_safe_name(*t.name) + "_" + safesuffix;
      printf("Opening file %s \n", name.c_str());
      const int tv = has_transition(t.variable[0]) ? 0 : 1, cv = 1 - tv;
      std::vector<std::pair<double, double>> points;
      for (size_t k = 0; k < t.length(0) && k < t.length(1); ++k) {
        const double c = (*t.axis[cv])[k], tr = (*t.axis[tv])[k], d = t.at(k, k);
        printf("x: %.7lf        y: %.7lf", (*t.axis[0])[k], (*t.axis[1])[k]);
        printf("\tslope: %.7lf      delay: %.7lf\n", c / tr, d);
        points.emplace_back(c / tr, d);
      }
      if (!write_data(name, points)) return -1;
      std::string& line = plots[std::min(size_t(i), PANES - 1)];
      std::string quoted;
      if (!gnuplot_quoted(name, quoted)) return -1;
      const std::string entry = quoted + "  with linespoints,";
      if (line.find(entry) == std::string::npos) line += entry;
    }
  }
  OutputFile f;
  if (!create(f, DELAY_ANALYSIS_SCRIPT)) return -1;
  fputs("set multiplot layout 2,2\n", f.get());
  fputs(" set key font 'Helvetica,10'\n", f.get());
  fputs("set xlabel 'Ocap/Itrans' font 'Helvetica,10'\n", f.get());
  fputs("set ylabel 'Delay' font 'Helvetica,10'\n", f.get());
  fputs("set key font 'Helvetica,6'\n", f.get());
  fputs("show xlabel\n", f.get());
  fputs("show ylabel\n", f.get());
  for (const std::string& line : plots) fprintf(f.get(), "%s\n", line.c_str());
  fputs("unset multiplot \n", f.get());
  return f.commit("gnuplot script") ? 0 : -1;
}

int run_gnuplot_script(const std::vector<std::string>& options, const std::string& script) {
  std::vector<std::string> words{"gnuplot"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(script);
  return run_program(words);
}

int dump_delay_calculation_longest(uint64_t, int, int) {
  print_divider_line();
  print_divider_line();
  return 1;
}

int dump_delay_calculation_shortest(uint64_t, int, int) {
  print_divider_line();
  print_divider_line();
  return 1;
}
