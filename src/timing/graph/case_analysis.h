// Case analysis: logic constants (tie cells, the netlist's constant nets, the user's
// set_case_analysis values on top-level inputs) pushed forward through the combinational cells
// by their Boolean functions, so that constant pins leave timing; and the evaluation of the
// `when` condition of a timing arc with those constants.
//
// A gatepin that a walk needs and cannot find ends the walk through the error exit of the
// timing table (the whole analysis is discarded): such a function returns -1, and its caller
// must not touch the table again and passes the -1 up.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

class TimingTable;
struct delaygatepinhash_record;
struct timinghash_arccontainer_record;

// A user constant: a top-level input gatepin of a flow step and its value ('0', '1', 'x', 'z').
struct case_analysis_constant {
  int step;
  hashref gatepin;
  char value;
};
extern std::vector<case_analysis_constant> constantPIs;  // constantPIsnum = constantPIs.size()

// Appends a user constant; the constants state of both timing tables becomes 1 (propagate again).
void insert_constant_PI_to_case_analysis(int step, hashref gatepin, char value);
// Releases the user constants.
void clear_case_analysis();
// Drops the user constants of a flow step whose design is going.
void clear_case_analysis_of_step(int step);

// Propagates the constants into the table: seeds (constant gatepins of every module read from
// the netlist, tie-cell outputs, user constants), then level by level every cell output whose
// function is constant under its inputs' constants; a constant output takes the constant,
// false-path bit 2 (for '0') or 1 (for '1') and constraint flag 0, and its successors the
// constant, false-path bits 3 and flag 0. Inputs whose value cannot change a constant are marked 'd'. The table's constants
// state becomes 2. Nothing happens without a table of this step or without a Verilog netlist.
// 0, or -1 after an error exit.
int propagate_constants(TimingTable& table, int step, int corner);

// Whether an input gatepin can carry a transition: not a constant, and not behind a cell all of
// whose inputs are constant while its own value is unknown (a cell without a function): such an
// output never switches, so the cells it feeds wait for no arrival from it.
bool gatepin_can_switch(const TimingTable& table, hashref g);
// The same with g's timing record r at hand.
bool gatepin_can_switch(const TimingTable& table, hashref g, const delaygatepinhash_record& r);
// Whether the last constant propagation into the table found such pins.
bool table_has_still_pins(const TimingTable& table);

// The constant of an output gatepin under its inputs' constants: '0', '1', 'x', 'z', or 0 when it
// cannot be evaluated (sequential cell, no function). A gatepin that is no component pin gives
// its stored constant. 0, or -1 after an error exit.
int calculate_output_gatepin_constant_value(TimingTable& table, hashref gatepin, int corner, int step, char& value);

// The value of a `when` condition on a component under the constants of its pins ('d' read as
// 'x'): '0', '1', 'x', or 0 when there is nothing to evaluate. An arc is used when it is '1' or
// 'x'. 0, or -1 after an error exit.
int calculate_when_constant_value(TimingTable& table, const char* when, hashref component, int step, char& value);

// The sense an arc of a component's output keeps under the constants on the component's other
// inputs. A combinational non-unate arc whose cell function, with those inputs at their
// constants, makes the output follow its input is positive unate, one that makes it invert the
// input negative unate, and one that leaves the output independent of it no arc at all
// (ARC_SENSE_NONE); any other arc, and one the constants do not narrow, keeps its own sense.
constexpr int ARC_SENSE_NONE = -1;
int arc_sense_under_constants(const TimingTable& table, const timinghash_arccontainer_record& arc,
                              hashref component, hashref libcell, int outpin, int step);

// "INFO: Constant Gatepins List: " and every gatepin holding '0' or '1'.
void dump_constant_gatepins(const TimingTable& table, int step);
