// The path canvas: the timing path of the path display list drawn as a zig-zag schematic on a
// 10 x 10 grid (ports, driving pins with their arrivals, wires with their lengths), or a
// placeholder while the flow step holds no timing data.
#pragma once

#include <cairo.h>

#include <vector>

// Both draw the whole W x H canvas into cr.
void drawrhscanvas(cairo_t* cr);
void drawemptyrhscanvas(cairo_t* cr);
// The expose of the path canvas in the path views: the path, the placeholder, or nothing.
void draw_path_view(cairo_t* cr);

// The grid point (x, y) in canvas pixels.
void path_grid_point(double x, double y, int& X, int& Y);

// Node positions of one column of the two-path view, in canvas fractions (y = 1 at the bottom).
void getpathnodexy(std::vector<double>& x, std::vector<double>& y, int n, const int* direction, const int* component,
                   const double* wirelength, double x0, double totalwirelength);
