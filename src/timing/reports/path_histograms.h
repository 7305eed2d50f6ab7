// Path histograms: the values of one top-N endpoint family grouped into bins, written as a
// two-column gnuplot data file with its script ("gnuplot.tmp") into a directory.
#pragma once

#include <cstdint>
#include <string>

#include "timing/reports/topn_endpoints.h"

struct histogram_request {
  int64_t paths = 0;       // N
  int64_t bins = 0;        // number of bins (0: not given)
  double binsrange = 0.0;  // value width of one bin (0: not given); whole levels for the level families
  int theme = 0;           // 0 light, other dark
};

struct histogram_result {
  uint64_t available = 0;  // P: leading filled entries, at most N
  uint64_t lines = 0;      // W: data lines written (non-empty bins)
  uint64_t capacity = 0;   // Q
  uint64_t yrange = 0;     // the largest bin count + 1
};

// The data file name of a family ("llpaths.tmp", ...).
const char* histogram_data_file(topn_family_kind kind);

// Bins the filled family and writes `directory` + data file and `directory` + "gnuplot.tmp".
// 1 when both were written; 0 when there is nothing to write (no fill: "ERROR: No Paths Found";
// no entry; N not positive; both a bin number and a bin range); -1 after "ERROR: Cannot Open
// File %s for Writing!" (nothing more is written). Equal values never fall into different bins;
// a bin closes once it holds at least ceil(P / bins) entries.
int create_histogram_files(topn_family_kind kind, const histogram_request& request, const std::string& directory,
                           histogram_result& result);
