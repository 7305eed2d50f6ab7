// Histograms of cluster and partition measures: the statistics of the values, bars on the
// console, and the same bins handed to gnuplot (script and data in the temporary output
// directory, gnuplot started and left showing the plot when there is a display).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Over n values: sum / n; the median of values sorted ascending; the sample standard deviation
// (divided by n - 1; 0 for fewer than two values).
double data_mean(const double* values, uint64_t n);
double data_median(const double* sorted, uint64_t n);
double data_standard_deviation(const double* values, uint64_t n);

// Sorts the values, prints their statistics and a bar per interval (n >= 1, at most one per
// value: a larger n is cut down after a WARNING; equal values all fall in the first), then
// writes and shows the gnuplot files. False after the ERROR line of files not written.
bool plot_histogram(std::vector<double>& values, uint64_t n, const char* xlabel, const char* ylabel);

// The gnuplot script and data of bin counts of width w: "gnuplot_script.gnu" and "uniform.dat"
// in `directory`. True when both were written.
bool write_histogram_gnuplot_files(const std::string& directory, const std::vector<uint64_t>& counts, double w,
                                   const char* xlabel, const char* ylabel);
// Writes the files in the temporary output directory and, when there is a display, starts gnuplot
// on them without waiting for it. False after the ERROR line of files not written.
bool GNUplot_histogram_image(const std::vector<uint64_t>& counts, const char* xlabel, double w, const char* ylabel);
