#include "placement/partitioning/histogram_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "io/gnuplot_strings.h"
#include "io/output_file.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

double data_mean(const double* values, uint64_t n) {
  if (n == 0) return 0;
  double sum = 0;
  for (uint64_t i = 0; i < n; ++i) sum += values[i];
  return sum / double(n);
}

double data_median(const double* sorted, uint64_t n) {
  if (n == 0) return 0;
  if (n % 2 == 1) return sorted[(n + 1) / 2 - 1];
  return (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

double data_standard_deviation(const double* values, uint64_t n) {
  if (n < 2) return 0;
  const double mean = data_mean(values, n);
  double sum = 0;
  for (uint64_t i = 0; i < n; ++i) sum += (values[i] - mean) * (values[i] - mean);
  return std::sqrt(sum / double(n - 1));
}

bool plot_histogram(std::vector<double>& values, uint64_t n, const char* xlabel, const char* ylabel) {
  std::sort(values.begin(), values.end());
  const uint64_t count = values.size();
  if (count == 0 || n == 0) return true;
  // n values fill at most n intervals: more only cost memory and console lines (a mistyped count
  // of 10^9 would ask for gigabytes), so the request is cut down rather than refused, as the path
  // histograms make no more bins than entries.
  if (n > count) {
    print_warning("WARNING: %lu Intervals requested for %lu values: the Histogram has %lu Intervals.\n",
                  (unsigned long)n, (unsigned long)count, (unsigned long)count);
    n = count;
  }
  const double lo = values.front(), hi = values.back();
  const double mean = data_mean(values.data(), count), median = data_median(values.data(), count);
  const double deviation = data_standard_deviation(values.data(), count);
  const double w = (hi - lo) / double(n);
  std::vector<uint64_t> bins(n, 0);
  for (double v : values) {
    // Equal values (width 0) all fall in the first bin; the maximum joins the last.
    uint64_t b = w > 0 ? uint64_t((v - lo) / w) : 0;
    if (b >= n) b = n - 1;
    ++bins[b];
  }
  const uint64_t M = *std::max_element(bins.begin(), bins.end());
  print_divider_line();
  print_info("INFO: Min value: %.3lf, Bin width: %.3lf, Max value: %.3lf\n", lo, w, hi);
  print_info("INFO: Median: %.3lf, Average: %.3lf, Standard Deviation: %.3lf\n", median, mean, deviation);
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t c = M > 0 ? bins[i] * 70 / M : 0;
    if (c == 0 && bins[i] > 0) c = 1;
    const std::string bar = std::string(c, '#') + std::string(70 - c, ' ');
    print_plain("||%s     | (%02lu) (%.3lf - %.3lf)\n", bar.c_str(), (unsigned long)bins[i], double(i) * w,
                double(i + 1) * w);
  }
  const bool plotted = GNUplot_histogram_image(bins, xlabel, w, ylabel);
  print_divider_line();
  return plotted;
}

bool write_histogram_gnuplot_files(const std::string& directory, const std::vector<uint64_t>& counts, double w,
                                   const char* xlabel, const char* ylabel) {
  const std::string script = directory + "gnuplot_script.gnu", data = directory + "uniform.dat";
  std::string quoteddata;
  if (!gnuplot_quoted(data, quoteddata)) return false;
  OutputFile d;
  if (!d.open(data)) {
    print_error("ERROR: opening data file\n");
    return false;
  }
  for (size_t i = 0; i < counts.size(); ++i)
    fprintf(d.get(), "[%.1lf,%.1lf) %lu\n", double(i) * w, double(i + 1) * w, (unsigned long)counts[i]);
  if (!d.commit("histogram data")) return false;
  OutputFile f;
  if (!f.open(script)) {
    print_error("ERROR: opening GNUplot script file\n");
    return false;
  }
  FILE* s = f.get();
  fprintf(s, "reset\n");
  fprintf(s, "set grid xtics lt 0 lc rgbcolor \"black\"\n");
  fprintf(s, "set grid ytics lt 0 lc rgbcolor \"black\"\n");
  fprintf(s, "set xlabel '%s' font 'Helvetica,10' textcolor rgbcolor \"black\"\n", xlabel);
  fprintf(s, "set ylabel '%s' font 'Helvetica,10' textcolor rgbcolor \"black\"\n", ylabel);
  fprintf(s, "set xtics rotate out\n");
  fprintf(s, "show xlabel\n");
  fprintf(s, "show ylabel\n");
  fprintf(s, "set title \"Histogram\" textcolor rgbcolor \"black\"\n");
  fprintf(s, "set linetype 1 lc rgbcolor \"blue\"\n");
  fprintf(s, "set style fill solid border -1\n");
  fprintf(s, "set key textcolor rgbcolor \"red\"\n");
  fprintf(s, "set obj 1 rectangle behind from screen 0,0 to screen 1,1\n");
  fprintf(s, "set obj 1 fillstyle solid 1.0 fillcolor rgbcolor \"white\"\n");
  fprintf(s, "unset key\n");
  fprintf(s, "set boxwidth 0.5\n");
  fprintf(s, "plot %s using 2:xticlabels(1) with boxes linetype 1\n", quoteddata.c_str());
  return f.commit("gnuplot script");
}

bool GNUplot_histogram_image(const std::vector<uint64_t>& counts, const char* xlabel, double w, const char* ylabel) {
  if (!write_histogram_gnuplot_files(temp_output_directory(), counts, w, xlabel, ylabel)) return false;
  // gnuplot keeps its window after the script (--persist) and the console goes on; without a
  // display there is nothing to show the plot on.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) return true;
  program_options options;
  options.output = "/dev/null";
  options.wait = false;
  run_program({"gnuplot", "--persist", temp_output_directory() + "gnuplot_script.gnu"}, options);
  return true;
}
