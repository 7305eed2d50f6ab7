// The path histogram files, and the six histogram commands that fill a family, write its files,
// run gnuplot on them and empty the family again.
#include "timing/reports/path_histograms.h"

#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "io/gnuplot_strings.h"
#include "io/output_file.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"
#include "shell/switches.h"

namespace {

struct histogram_style {
  const char* datafile;
  const char* onevalue;   // label of a bin of one value
  const char* twovalues;  // label of a bin of several: last value, then first
  const char* xlabel;
  const char* title;
};

const histogram_style STYLES[] = {
    {"toppaths.tmp", "\"%.3lf\" %lu\n", "\"%.3lf-%.3lf\" %lu\n", "Delay", "Number of Longest Paths for each Delay range"},
    {"kspaths.tmp", "\"%.3lf\" %lu\n", "\"%.3lf-%.3lf\" %lu\n", "Delay", "Number of Shortest Paths for each Delay range"},
    {"toppaths.tmp", "\"%.3lf\" %lu\n", "\"%.3lf,%.3lf\" %lu\n", "Slack", "Number of Longest Paths for each Slack range"},
    {"toppaths.tmp", "\"%.3lf\" %lu\n", "\"%.3lf-%.3lf\" %lu\n", "Slack", "Number of Shortest Paths for each Slack range"},
    {"llpaths.tmp", "\"%lu\" %lu\n", "\"%lu,%lu\" %lu\n", "Levels", "Number of Longest Paths for each Level"},
    {"slpaths.tmp", "\"%lu\" %lu\n", "\"%lu,%lu\" %lu\n", "Levels", "Number of Shortest Paths for each Level"},
};

bool is_level_family(topn_family_kind k) { return k == TOPN_LONGEST_LEVELS || k == TOPN_SHORTEST_LEVELS; }

struct bin {
  uint64_t count = 0;
  topn_family::entry first, last;
};

bool same_value(topn_family_kind k, const topn_family::entry& a, const topn_family::entry& b) {
  return is_level_family(k) ? a.level == b.level : a.value == b.value;  // NaN differs from all
}

// A file of the temporary directory, opened for writing; false after the ERROR line.
bool open_for_writing(OutputFile& f, const std::string& path) {
  if (f.open(path)) return true;
  print_error("ERROR: Cannot Open File %s for Writing!\n", path.c_str());
  return false;
}

void write_label(FILE* f, topn_family_kind k, const bin& b) {
  const histogram_style& s = STYLES[k];
  if (same_value(k, b.first, b.last)) {
    if (is_level_family(k))
      fprintf(f, s.onevalue, (unsigned long)b.last.level, (unsigned long)b.count);
    else
      fprintf(f, s.onevalue, b.last.value, (unsigned long)b.count);
  } else if (is_level_family(k)) {
    fprintf(f, s.twovalues, (unsigned long)b.last.level, (unsigned long)b.first.level, (unsigned long)b.count);
  } else {
    fprintf(f, s.twovalues, b.last.value, b.first.value, (unsigned long)b.count);
  }
}

bool write_script(const std::string& path, const std::string& datafile, topn_family_kind k, bool dark,
                  uint64_t yrange) {
  std::string quoteddata;
  if (!gnuplot_quoted(datafile, quoteddata)) return false;
  OutputFile f;
  if (!open_for_writing(f, path)) return false;
  const char* ink = dark ? "white" : "black";
  FILE* o = f.get();
  fputs("reset\n", o);
  fprintf(o, "set grid xtics lt 0 lc rgbcolor \"%s\"\n", dark ? "gray80" : "black");
  fprintf(o, "set grid ytics lt 0 lc rgbcolor \"%s\"\n", dark ? "gray80" : "black");
  fprintf(o, "set xlabel '%s' font 'Helvetica,10' textcolor rgbcolor \"%s\"\n", STYLES[k].xlabel, ink);
  fprintf(o, "set ylabel 'Number of Paths' font 'Helvetica,10' textcolor rgbcolor \"%s\"\n", ink);
  fputs("set xtics rotate out\n", o);
  fputs("show xlabel\n", o);
  fputs("show ylabel\n", o);
  fprintf(o, "set yrange [0:%lu]\n", (unsigned long)yrange);
  fprintf(o, "set title \"%s\" textcolor rgbcolor \"%s\"\n", STYLES[k].title, ink);
  fprintf(o, "set linetype 1 lc rgbcolor \"%s\"\n", dark ? "dark-turquoise" : "red");
  fprintf(o, "set linetype 2 lc rgbcolor \"%s\" lw 1.8\n", dark ? "orange" : "black");
  fputs(dark ? "set style fill solid border\n" : "set style fill solid border -1\n", o);
  fputs("set key textcolor rgbcolor \"red\"\n", o);
  fprintf(o, "set border linecolor rgbcolor \"%s\"\n", ink);
  fputs("set obj 1 rectangle behind from screen 0,0 to screen 1,1\n", o);
  fprintf(o, "set obj 1 fillstyle solid 1.0 fillcolor rgbcolor \"%s\"\n", dark ? "grey20" : "white");
  fputs("unset key\n", o);
  fputs("set boxwidth 0.5\n", o);
  fprintf(o,
          "plot %s using 2:xticlabels(1) with boxes linetype 1, \"\" using 2:xticlabels(1) with linespoints "
          "linetype 2\n",
          quoteddata.c_str());
  return f.commit("gnuplot script");
}

}  // namespace

const char* histogram_data_file(topn_family_kind kind) { return STYLES[kind].datafile; }

int create_histogram_files(topn_family_kind k, const histogram_request& request, const std::string& directory,
                           histogram_result& result) {
  result = histogram_result{};
  const topn_family& f = topn(k);
  if (f.empty()) {
    print_error("ERROR: No Paths Found\n");
    return 0;
  }
  if (request.paths <= 0 || f.filled() == 0) return 0;
  const uint64_t p = std::min<uint64_t>(f.filled(), uint64_t(request.paths));
  if (request.bins != 0 && request.binsrange != 0.0) return 0;
  uint64_t binsnumber = p;
  if (request.binsrange != 0.0) {
    const double spread = is_level_family(k) ? double(f.entries[0].level) - double(f.entries[p - 1].level)
                                             : f.entries[0].value - f.entries[p - 1].value;
    // Rounded up before the sign is dropped: an ascending family's negative spread rounds
    // towards zero.
    const double b = std::fabs(std::ceil(spread / request.binsrange));
    binsnumber = std::isfinite(b) && b >= 1.0 ? uint64_t(b) : 1;
  } else if (request.bins > 0) {
    binsnumber = uint64_t(request.bins);
  }
  binsnumber = std::min(binsnumber, p);  // never more bins than entries to fill them
  const uint64_t capacity = uint64_t(std::ceil(double(p) / double(binsnumber)));
  std::vector<bin> bins(binsnumber);
  size_t current = 0;
  uint64_t largest = 0;
  for (uint64_t i = 0; i < p; ++i) {
    bin& b = bins[current];
    if (b.count == 0) b.first = f.entries[i];
    ++b.count;
    b.last = f.entries[i];
    largest = std::max(largest, b.count);
    if (i + 1 < p && !same_value(k, f.entries[i + 1], f.entries[i]) && b.count >= capacity &&
        current + 1 < bins.size())
      ++current;
  }
  const std::string datafile = directory + STYLES[k].datafile;
  {
    OutputFile data;
    if (!open_for_writing(data, datafile)) return -1;
    for (size_t i = bins.size(); i-- > 0;) {
      if (bins[i].count == 0) continue;
      write_label(data.get(), k, bins[i]);
      ++result.lines;
    }
    if (!data.commit("histogram data")) return -1;
  }
  result.available = p;
  result.capacity = capacity;
  result.yrange = largest + 1;
  print_info("INFO: Available Paths Number: %lu.\n", (unsigned long)p);
  print_info("INFO: Adjusted Bins Number: %lu.\n", (unsigned long)result.lines);
  print_info("INFO: Adjusted Bins Capacity: %lu.\n", (unsigned long)capacity);
  return write_script(directory + "gnuplot.tmp", datafile, k, request.theme != 0, result.yrange) ? 1 : -1;
}

namespace {

const char* const HISTOGRAM_USAGE =
    "-paths_number <pathsnum> -bins_number <binsnum> | -bins_range <binsrange> ?-theme? <type>";

// The words of a histogram command; false after the usage answer, also for a number that is
// unreadable or not finite, or a negative count, before anything is filled.
bool read_histogram_words(const CommandArgs& args, topn_family_kind k, histogram_request& r) {
  const int objc = args.count();
  if (objc != 3 && objc != 5 && objc != 7 && objc != 9) return args.usage();
  const int paths = args.find("-paths_number"), bins = args.find("-bins_number"), range = args.find("-bins_range"),
            theme = args.find("-theme");
  const int last = objc - 1;
  if (paths == 0 || paths == last) return args.usage();
  if (bins > 0 && (bins == last || bins + 1 == paths)) return args.usage();
  if (range > 0 && (range == last || range + 1 == paths || range + 1 == bins)) return args.usage();
  if (theme > 0 && theme == last) return args.usage();
  int value = 0;
  if (read_number(args.obj(paths + 1), value, 0) != number_read::ok) return args.usage();
  r.paths = value;
  if (bins > 0) {
    if (read_number(args.obj(bins + 1), value, 0) != number_read::ok) return args.usage();
    r.bins = value;
  }
  if (range > 0) {
    if (is_level_family(k)) {
      if (read_number(args.obj(range + 1), value) != number_read::ok) return args.usage();
      r.binsrange = value;
    } else {
      double d = 0.0;
      if (read_number(args.obj(range + 1), d) != number_read::ok) return args.usage();
      r.binsrange = d;
    }
  }
  if (theme > 0) {
    if (read_number(args.obj(theme + 1), value) != number_read::ok) return args.usage();
    r.theme = value;
  }
  return true;
}

int histogram_TCL(topn_family_kind k, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, HISTOGRAM_USAGE);
  histogram_request request;
  if (!read_histogram_words(args, k, request)) return TCL_ERROR;
  get_top_paths(k, uint64_t(request.paths), currentflowstep);
  histogram_result result;
  const int written = create_histogram_files(k, request, temp_output_directory(), result);
  if (written < 0) return TCL_ERROR;
  if (written == 0) return args.usage(), TCL_ERROR;
  program_options options;
  options.output = "/dev/null";
  run_program({"gnuplot", "--persist", temp_output_directory() + "gnuplot.tmp"}, options);
  printf("\n");
  clear_topn(k);
  return TCL_OK;
}

template <int K>
int histogram_entry(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return histogram_TCL(topn_family_kind(K), interp, objc, objv);
}

const CommandRegistrar registrar({
    {"create_histogram_top_longest_delay_paths", histogram_entry<TOPN_LONGEST_DELAY>},
    {"create_histogram_top_shortest_delay_paths", histogram_entry<TOPN_SHORTEST_DELAY>},
    {"create_histogram_top_longest_slack_paths", histogram_entry<TOPN_LONGEST_SLACK>},
    {"create_histogram_top_shortest_slack_paths", histogram_entry<TOPN_SHORTEST_SLACK>},
    {"create_histogram_top_longest_levels_paths", histogram_entry<TOPN_LONGEST_LEVELS>},
    {"create_histogram_top_shortest_levels_paths", histogram_entry<TOPN_SHORTEST_LEVELS>},
});

}  // namespace
