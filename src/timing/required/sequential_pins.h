// The pins of a sequential cell instance that the timing walks need: clock (or latch enable),
// data, clear and preset, read from the cell's Liberty `ff` / `latch` group; and the active
// clock edge of a flip-flop, read from its clock-to-output arcs.
#pragma once

#include <string>

#include "netlist/tables/keyed_table.h"

// Attribute codes of the sequential group that name pins.
enum seqgroup_pin_attribute {
  SEQATTR_CLOCKED_ON = 1,  // `clocked_on` of an ff, `enable` of a latch
  SEQATTR_DATA_IN = 2,     // `data_in` of a latch
  SEQATTR_PRESET = 3,
  SEQATTR_NEXT_STATE = 4,
  SEQATTR_CLEAR = 7
};

// The clock pin named by a `clocked_on` text: the text itself, or, for an inverted clock such
// as "(!CLK)", the pin inside (parentheses and one leading "!" removed).
std::string ff_clock_pin_name(const std::string& clockedon);

// A flip-flop for the timing walks: a sequential cell with an `ff` group, or one without any
// sequential group whose clock shows in its arcs (libraries that describe flip-flops by their
// clock-edge and check arcs alone).
bool is_flipflop_cell(hashref libcell);
// The clock pin such a cell's arcs name: the related pin of its first clock-edge or check arc
// at the corner; -1 when it has none.
int arc_clock_pin(hashref libcell, int corner);

// Each lookup takes a component and its library cell and returns the library pin index with
// the component's gatepin for it in `gatepin`, or -1. A missing attribute, or one whose text
// is no pin name of the cell, gives -1 silently; a pin whose gatepin cannot be found prints
// "ERROR: Cannot Find Input Gatepin %s!". The int argument is not used.
// The clock lookup falls back on arc_clock_pin (at the corner passed as the int) for a cell
// without a sequential group.
int get_ff_clock_gatepin(hashref component, hashref libcell, hashref& gatepin, int corner, int step);
// `next_state` of one character names the pin; any longer text is taken as the pin D. No such
// pin: "ERROR: Cannot Find Data Input Gatepin for FF %s!".
int get_ff_data_gatepin(hashref component, hashref libcell, hashref& gatepin, int unused, int step);
int get_latch_enable_gatepin(hashref component, hashref libcell, hashref& gatepin, int unused, int step);
int get_latch_data_gatepin(hashref component, hashref libcell, hashref& gatepin, int unused, int step);
int get_ff_preset_gatepin(hashref component, hashref libcell, hashref& gatepin, int unused, int step);
int get_ff_reset_gatepin(hashref component, hashref libcell, hashref& gatepin, int unused, int step);

// 0 rising-edge flip-flop, 1 falling-edge, -1 unknown: the first timing group of library pin
// `pin` at `corner` whose related pin is the clock decides (rising_edge / falling_edge).
// A cell that is no flip-flop gives -1.
int get_ff_type(hashref libcell, int corner, int pin);
