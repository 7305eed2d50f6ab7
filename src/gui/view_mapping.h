// The one mapping of the layout view from design microns to canvas pixels, its inverse, the clip
// test and the label font sizes. Plain arithmetic on values passed in: the painter, the pin
// drawing, the rulers and picking all compute through it.
#pragma once

// What the mapping depends on: the canvas, the view and the die of the flow step shown.
struct ViewParams {
  int width = 650, height = 600;  // canvas size, pixels
  int ox = 0, oy = 0;             // scroll origin, pixels of the zoomed drawing
  double zoom = 1.0;
  int reversey = 0;               // 1: y grows upwards (origin bottom left)
  int lockaspectratio = 1;        // 1: die centred; 0: 5 % margin from the origin corner
  double diex = 0, diey = 0;      // die size, microns
  double siteheight = 0;          // height of the placement site, 0 when none is selected
};

struct ViewMapping {
  bool valid = false;  // false for a die of zero width or height: only the background is painted
  double f = 0;        // fit scale (zoom 1)
  double s = 0;        // f x zoom, pixels per micron
  double mx = 0, my = 0;
  double rowpx = 0;    // a placement row's height on screen
};

ViewMapping compute_view_mapping(const ViewParams& p);

// Round half away from zero, as an int.
int round_pixel(double v);

// Rectangle (x, y, a = width, b = height) or segment (x, y) to (a, b), already shifted by the
// margins, to canvas pixels: for a rectangle its corner and size, for a segment its end points.
// A flip other than 0 or 1 writes nothing.
void translatecoordinates(int ox, int oy, int canvasheight, int* X, int* Y, double x, double y, double a, double b,
                          double sx, double sy, int* A, int* B, bool rectangle, int flip);

struct ClipResult {
  bool degenerate = false, visible = false, inside = false;
};
ClipResult clipdepthvisible(int X, int Y, int A, int B, bool rectangle, int width, int height);

// A canvas box or segment mapped from design coordinates through the view.
struct CanvasShape {
  int X = 0, Y = 0, A = 0, B = 0;
};
CanvasShape map_box(const ViewParams& p, const ViewMapping& m, double x, double y, double w, double h);
CanvasShape map_segment(const ViewParams& p, const ViewMapping& m, double x, double y, double x2, double y2);

// Canvas pixel to design microns (no rounding).
void canvas_to_design(const ViewParams& p, const ViewMapping& m, double px, double py, double* x, double* y);

// Font size of a name of n characters in a W x H pixel box, by label style 0..7 (style 4 is the
// core caption, whose n is 9).
double label_font_size(int style, int n, int W, int H);

// Font size of a pin name in a pin shape's box.
double pin_label_font_size(int n, int w, int h);

// Colour band of a congestion or density bin by its weight in percent (8-bit components).
struct Rgb8 {
  int r, g, b;
};
Rgb8 bin_band_colour(int weight);

// Line width of a floorplan flyline of the given weight, and the font size of its label.
double flyline_width(int weight);
double flyline_label_size(double s, int weight);

// A pin point (x, y) of a library cell W wide and H high, moved into the placed footprint by
// the orientation code 0..7 (unchanged for other codes).
void orient_point(int orientation, double x, double y, double W, double H, double* ox, double* oy);

void rotate_coordinates_90_degrees(double* ox, double* oy, double x, double y, double w, double h);
void rotate_coordinates_180_degrees(double* ox, double* oy, double x, double y, double w, double h);
void rotate_coordinates_270_degrees(double* ox, double* oy, double x, double y, double w, double h);
void flip_coordinates_verticaly(double* ox, double* oy, double x, double y, double w, double h);

// True when a pin name names a power or ground pin (it gets no label).
bool is_power_pin_name(const char* name);
