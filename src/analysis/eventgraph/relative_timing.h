// Relative-timing paths and constraints: timed gate-level paths kept in named collections, and
// constraints that one collection's path arrives before (or after) another's with a margin.
// A collection name N denotes every path whose name starts with N.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "timing/paths/gate_path_tracing.h"

// One timed path; `named` false for the unnamed paths of a one-command listing.
struct rtpaths_record {
  std::string name;
  bool named = false;
  std::vector<traced_point> points;
  double delay = 0.0;
};

// The primary must arrive before the reference (less-than, type 0: primary - margin -
// reference < 0) or after it (greater-than, type 1: > 0). The paths belong to
// RTpathsconstraints; a constraint never outlives them.
struct rtconstraints_record {
  const rtpaths_record* primary = nullptr;
  const rtpaths_record* reference = nullptr;
  double margin = 0.0;
  char type = 0;
};

using rtpath_collection = std::vector<std::unique_ptr<rtpaths_record>>;

// Every named path of set_RT_path, sorted by ascending delay after each call.
extern rtpath_collection RTpathsconstraints;
// The unnamed paths of one path report, emptied at its end.
extern rtpath_collection RTpathsreport;
// The constraints in their order of creation.
extern std::vector<rtconstraints_record> RTconstraints;

// Appends a path; a name that k > 0 stored paths already start with gets the suffix
// "_Vuruzavuvudar_k" so that one collection holds several paths.
void insert_RTpath(rtpath_collection& c, const traced_path& path, const std::string* name);
// Number of paths whose names start with `name`.
int search_RTpath(const rtpath_collection& c, const std::string& name);
// Sorts by ascending delay.
void quicksort_RTpaths(rtpath_collection& c);
// The slowest (fastest) path whose name starts with `name`, the earliest winning a tie; null
// when there is none.
const rtpaths_record* get_slowest_RTpath_from_collection(const rtpath_collection& c, const std::string& name);
const rtpaths_record* get_fastest_RTpath_from_collection(const rtpath_collection& c, const std::string& name);
// The name as printed: cut at the clash suffix.
std::string RTpath_display_name(const rtpaths_record& p);

// One path to `out` (nothing for a named path that does not start with `filter`, when given).
void dump_RTpath(const rtpaths_record* p, FILE* out, bool verbose, const std::string* filter, int step);
// A collection, largest delay first with `descending`; one path with `index` >= 0. To the file
// when `file` is given (written anew), else to standard output. False when the file could not
// be written.
bool dump_RTpaths(const rtpath_collection& c, bool descending, int index, bool verbose, const std::string* file,
                  const std::string* filter, int step);

void insert_RTconstraint(const rtpaths_record* primary, const rtpaths_record* reference, char type, double margin);
void clear_RTconstraints();
// Removes the constraints whose primary (with `primary`) or reference (with `reference`) path
// name starts with `name`; returns how many are left.
int clear_RTconstraint_containing_path(const std::string& name, bool primary, bool reference);
void clear_RTconstraint_containing_path_pair(const std::string& primary, const std::string& reference);
// Removes the paths whose names start with `name` (every path without one), and first their
// constraints with `constraints` (all constraints without a name).
void clear_RTpaths(rtpath_collection& c, const std::string* name, bool constraints, bool primary, bool reference);

// The constraint listing and the violation report, to the file (written anew) or standard
// output. False when the file could not be written.
bool dump_RTconstraints(const std::string* file);
bool check_RTconstraint_violations(const std::string* file);
