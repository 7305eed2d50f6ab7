// The DEF reader: the subset of DEF that carries a placed design (design name, units, die,
// core box, rows, components, pins, placement blockages and nets) read into one flow step.
// Without a netlist in the step the file builds the netlist; onto a Verilog netlist it only
// applies the floorplan and the placement.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// DEF database units per micron: set by a UNITS statement, used by the DEF and Bookshelf writers.
extern uint64_t unitvalue;
// DEF coordinates are 32-bit integers of database units.
constexpr double DEF_COORDINATE_LIMIT = 2147483647.0;
// True when a length in microns can be written as a DEF coordinate: finite and, in database
// units, within the 32-bit integers.
bool fits_def_units(double microns);
// The check of a point given to a placement command: false after
// "ERROR: Coordinate (%g, %g) does not fit the DEF Database Units.".
bool coordinate_in_range(double x, double y);

struct def_row {
  std::string_view name, site;
  double x = 0, y = 0;  // database units
  uint64_t across = 1, up = 1;
  int orientation = -1;  // component_orientation code, -1 when unrecognised
  uint64_t line = 0;
};

struct def_component {
  std::string_view name, cell;
  int placement = 0;  // 0 none, 1 PLACED, 2 FIXED
  double x = 0, y = 0;  // database units
  int orientation = 0;
  bool halo = false;
  double halovalues[4] = {0, 0, 0, 0};  // left, bottom, right, top, database units
  uint64_t line = 0;
};

struct def_rect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // database units
};

// One "+ LAYER name ( x1 y1 ) ( x2 y2 )" of a pin: its box relative to the pin's point, before
// the pin's orientation turns it.
struct def_pin_rect {
  std::string_view layer;
  def_rect box;
};

struct def_pin {
  std::string_view name;
  std::string_view direction;  // empty when absent
  std::string_view use;        // the word after + USE, empty when absent
  int placement = 0;
  bool cover = false;  // + COVER: placed as FIXED, and written back as COVER
  double x = 0, y = 0;
  int orientation = -1;  // component_orientation code, -1 when unrecognised
  std::vector<def_pin_rect> rects;
  uint64_t line = 0;
};

struct def_net {
  std::string_view name;
  size_t firstpair = 0, pairs = 0;  // into def_file::pairs
  uint64_t line = 0;
  // USE POWER 1, USE GROUND 0, else -1: a net of either that nothing drives ties its pins to
  // that constant.
  int tie = -1;
};

// What the file says, its names pointing into its text.
struct def_file {
  std::string text;
  std::string_view design;
  uint64_t units = 0;  // 0: no UNITS statement
  bool hasdie = false;
  def_rect die;
  bool hascorebox[4] = {false, false, false, false};  // LL_X, UR_X, LL_Y, UR_Y, in microns
  double corebox[4] = {0, 0, 0, 0};
  std::vector<def_row> rows;
  std::vector<def_component> components;
  std::vector<def_pin> pins;
  std::vector<def_rect> blockages;
  bool hasnets = false;
  std::vector<def_net> nets;
  std::vector<std::pair<std::string_view, std::string_view>> pairs;  // (component or PIN, pin)
};

// component_orientation code of a DEF orientation word, -1 for another word.
int def_orientation_code(std::string_view word);
extern const char* const def_orientation_words[8];

// Reads and checks the whole file. 0, or -1 after "ERROR: Unable to open DEF file %s." or
// "ERROR: Syntax Error at Line %lu: %s" (lines counted from 1).
int read_def_file(const std::string& path, def_file& def);

// Set by tests to build the nets of every file through the module wire tables, as files whose
// nets repeat a name always are, so that the two ways can be compared.
extern bool defnetsthroughwires;

// Loads a read file into the step: the netlist, floorplan and placement when the step holds
// no netlist, else the floorplan and placement onto its Verilog netlist. 0, or -1 after the
// ERROR lines; a failed build leaves the step empty, a failed placement keeps the netlist.
// A build releases the file's nets and pairs once they are in the netlist.
int load_def_into_step(def_file& def, const std::string& path, int step, Tcl_Interp* interp, bool fillrows,
                       bool forcecoordinates);
// load_def's read and load of one file into the step: 0; DEF_INVALID after "ERROR: Invalid DEF
// file <path>." (unreadable, malformed or without components, nothing loaded); DEF_LOAD_FAILED
// after "ERROR: DEF File Error!" (as load_def_into_step leaves the step).
enum { DEF_INVALID = -1, DEF_LOAD_FAILED = -2 };
int load_def_file(const std::string& path, int step, Tcl_Interp* interp, bool fillrows, bool forcecoordinates);
