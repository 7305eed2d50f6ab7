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

// The first word of every element of a Tcl list (an element without words is skipped); false
// when the object is no list.
bool list_first_words(Tcl_Obj* list, std::vector<std::string>& out);

// The table of the current flow step, built when absent (or built for another step).
TimingTable& current_table(bool setup);
// Both selected tables, built when absent.
void ensure_tables(constraint_sides sides);

// A time typed in the library time unit, in ns; a capacitance in the library unit, in pF.
double user_time(double value);
double user_capacitance(double value);
