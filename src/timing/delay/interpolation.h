// Table interpolation and the two lookup-table accessors of the timing
// analyser.
//
// Every reader of a Liberty delay, transition or constraint table goes through
// get_LUT_delay / get_LUT_constraint; they allocate nothing and pass the
// table's own arrays to the interpolation. Beyond a table's ends the end
// segment extrapolates linearly.
#pragma once

#include <cstdint>
#include <string>

// Two table values closer than this are one value and are not interpolated
// between. Kept at 0 so that timing values compare exactly and results repeat
// bit for bit.
constexpr double DBL_THRSHLD = 0.0;

// Brackets x on an ascending axis of n points: (0, 1) at or below the first
// point, (n-2, n-1) above the last, else the first i with a[i] < x <= a[i+1];
// (0, 1) when the axis is not ascending. One point: (0, 0). Returns the lower
// index inside the axis, 0 at the first point, -1 otherwise.
int find_indices(const double* axis, int n, int* lo, int* hi, double x);
double linear_interpolation(double x0, double x1, double x, double y0, double y1);
// The smaller of y0, y1 is taken at x0 and the larger at x1 (time points of a
// rising curve).
double linear_interpolation_timepoints(double x0, double x1, double x, double y0, double y1);
// c00, c10, c01, c11: the values at (x0, y0), (x1, y0), (x0, y1), (x1, y1).
double bilinear_interpolation(double x0, double x1, double x, double y0, double y1, double y, double c00, double c10,
                              double c01, double c11);
double bilinear_interpolation_timepoints(double x0, double x1, double x, double y0, double y1, double y, double c00,
                                         double c10, double c01, double c11);
double interpolation1D(const double* values, const double* axis, int n, double x);
// values: ny rows of nx columns.
double interpolation2D(const double* values, const double* xaxis, int nx, const double* yaxis, int ny, double x,
                       double y);

// The value of table `table` of container `container` of library pin `pin` of
// the cell at (bucket, slot) at `corner`, at an input slew and an output load.
// 0 when the table does not exist.
double get_LUT_delay(uint64_t bucket, int slot, uint8_t corner, int pin, int container, int table, double slew,
                     double load);
// The same on a table record already at hand (the annotation, which holds its arc's container).
struct timinghash_arc_record;
double LUT_delay(const timinghash_arc_record& t, double slew, double load);
// LUT_delay of two two-variable tables on the same variables and axes (bit for bit), the point
// bracketed once for both: `slewfirst` when index_1 is the slew.
void LUT_delay_pair(const timinghash_arc_record& a, const timinghash_arc_record& b, bool slewfirst, double slew,
                    double load, double& va, double& vb);
// A constraint table at the related pin's and the constrained pin's slews.
double get_LUT_constraint(uint64_t bucket, int slot, uint8_t corner, int pin, int container, int table,
                          double relatedslew, double constrainedslew);

// Piecewise-linear value at x of the points (xs[i], ys[i]); 0 below two points.
double list_linear_interpolation(const double* xs, const double* ys, int n, double x);
// A number with an optional SPICE scale letter (K M m u n p f): "10p" is 1e-11.
double spice_string_value_to_double(const std::string& text);
// The same, checked: false for a word that is no such number or whose value is not finite.
bool spice_number(const std::string& word, double& out);
