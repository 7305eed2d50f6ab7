// What the constraint commands share: the side rule of their min/max switches, the first words
// of a list argument, the user's units and the tables of the current flow step.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

class CommandArgs;
class TimingTable;

// The analyses a command annotates: the setup side when its switch is given or the hold switch
// is not, the hold side likewise (neither or both switches: both sides).
struct constraint_sides {
  bool setup = true;
  bool hold = true;
};
constraint_sides select_sides(const CommandArgs& args, const char* setupswitch, const char* holdswitch);

// The operands of a constraint command (its value, its object list, a clock's source): the words
// that are neither switches of its usage text nor their values, wherever they stand. SDC files
// write the object list before the trailing switches ("set_input_delay 7 -max [get_ports x]
// -clock c"), this system's scripts write it last: both read the same. `names` are the operands
// expected, in their order; another count is refused with a line naming them, and the usage.
bool constraint_operands(const CommandArgs& args, const std::vector<const char*>& names, std::vector<Tcl_Obj*>& out);

// The first word of every element of a Tcl list (an element without words is skipped). A word
// that is no list ("{s27/G1") is refused: the ERROR line with Tcl's reason, that reason as the
// command's result, and false.
bool list_first_words(Tcl_Interp* interp, Tcl_Obj* list, std::vector<std::string>& out);
// The object list of a constraint command, as list_first_words reads it. An empty list (a query
// that matched nothing) gets a WARNING that the command constrained nothing. A clock in it
// (listed_clock) gets a WARNING that it is not applied and is left out.
bool constraint_objects(Tcl_Interp* interp, const CommandArgs& args, Tcl_Obj* list, std::vector<std::string>& out);

// The clock a list element of a pin or port command stands for, or -1. get_clocks and
// all_clocks answer clocks by their names, and a clock usually shares its name with the port it
// is defined on, which a bare name also names: the port and pin queries answer every port and
// pin by its gatepin key ("top/clk", "u1/A"), so an element that is such a key is that pin or
// port, and any other element that is a clock's name is the clock. A port is then named through
// get_ports (or with its top module) where a clock has its name.
long listed_clock(const std::string& name);

// A gatepin of the current flow step by the name a user or another command gives: the table's
// own key, or a bus bit written with brackets as the port queries print it ("top/a[1]" for the
// key "top/a|1"), or in the escaped form the Verilog reader gives to such names.
struct hashref;
bool find_gatepin(const std::string& name, hashref& g);
// The same in the tables of flow step `step`.
bool find_gatepin(const std::string& name, hashref& g, int step);

// The table of the current flow step, built when absent (or built for another step).
TimingTable& current_table(bool setup);
// Both selected tables, built when absent.
void ensure_tables(constraint_sides sides);

// A time typed in the library time unit, in ns; a capacitance in the library unit, in pF.
double user_time(double value);
double user_capacitance(double value);
