// Library cell functions as cube covers over the cell's input pins, and the questions asked of a
// cover when some inputs are tied to constants: is the output constant, and how does it depend
// on each free input.
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "timing/library/pce_logic.h"
#include "timing/library/timing_library.h"

// Literal i of a cell's cover is its i-th input pin in pin order.
pce_literal_names libcell_input_literals(const libcell_record& cell);

// One-cube cover: the universe of n literals with the bits of v (1 or 2) cleared in the field of
// the named input pin of the cell (its literal number); the cube 0 when no input pin has the name.
pce_matrix allocate_positional_cube_matrix_for_inverted_lib_literal(const libcell_record& cell,
                                                                  const std::string& pinname, int v, int n);

// CELLTYPE_CONSTANT0 for the texts "0" and "1'b0", CELLTYPE_CONSTANT1 for "1" and "1'b1", else 0.
int function_constant_celltype(const char* text);

enum class CoverStatus {
  Built,          // cover and n written (the cover may be empty: constant 0)
  NoFunction,     // no text, or the text does not parse (the parser's line was printed)
  TooManyInputs   // more than MAXPCELITERALS inputs (the warning was printed)
};

// Parses `function` and converts it into a cover over the cell's inputs, the form stored for
// library pins. `cellname` names the cell in the warning.
CoverStatus build_libcell_pin_cover(const libcell_record& cell, const std::string& cellname, const char* function,
                                    pce_matrix& cover, int& n);

// With inputs tied as in `tied` (per field: 01 tied to 1, 10 tied to 0, 11 free): output '0' or
// '1' and false when the output is then constant; else output 'x', true, and per literal
// 255 (tied), 1 (a free input the output ignores) or 0 (a free input it depends on).
bool get_constants_and_true_dont_cares_with_tied_inputs_from_positional_cubes(char& output, const pce_matrix& cover,
                                                                             pce_cube tied, int n,
                                                                             std::vector<unsigned char>& dontcares);

enum pce_unateness { UNATE_DONTCARE = 0, UNATE_POSITIVE = 1, UNATE_NEGATIVE = 2, UNATE_BINATE = 3 };

// As above: output 0 or 1 and false when constant; else output 255, true, and the unateness of
// every literal (tied inputs are don't cares). Prints one DEBUG line per literal.
bool get_unateness_with_tied_inputs_from_positional_cubes(unsigned char& output, const pce_matrix& cover,
                                                          pce_cube tied, int n, std::vector<int>& unateness);
// The same finding for one free literal, quietly (the timing walks ask it per arc): don't care
// also when the output is then constant or the literal is tied.
int tied_input_unateness(const pce_matrix& cover, pce_cube tied, int n, int literal);

// ---- covers stored in the timing library ----

// Stores the function text of a pin at the corner being loaded (the first text of a pin at a
// corner wins), marks constant cells and stores the pin's cover. The Liberty reader calls it
// for every function attribute.
void store_tboolean_function(uint64_t bucket, int slot, int pin, const std::string& text);
// Builds the cover of a non-input pin of a combinational cell from its corner-0 function text
// and stores it, with its input count, in the pin's record at the corner being loaded.
void create_and_store_pce_based_on_bet_for_single_output_gatepin(uint64_t bucket, int slot, int pin);
// The same cover, returned: n is increased by the cell's input count (callers start it at 0).
// False when no cover can be built.
bool create_and_return_pce_based_on_bet_for_single_output_gatepin(uint64_t bucket, int slot, int pin,
                                                                  pce_matrix& cover, int& n, int& cubecount);
