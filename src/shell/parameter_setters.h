// Parameter setter commands as table rows served by one procedure. A row names the command,
// its usage, the type and the globals of its one, two or four values, the read error of each
// value, the range tests in the order they refuse, the confirmation line and what else a store
// or a refusal does. Every setter reads: one argument word (a list of the row's length for
// pairs); each value converted in turn (a list element through its own first element); the
// tests; the confirmation; the store.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "shell/command_registry.h"
#include "shell/switches.h"

// i32 and u64 values are integers read as 32- and 64-bit numbers; f64 doubles.
enum class value_type { f64, i32, u64 };

// Refuses a value when: v <= a, v < a, v >= a, v > a, v outside [a, b], v neither -1 nor 1.
enum class refuse { at_most, below, at_least, above, outside, not_unit };

struct range_test {
  refuse when;
  double a, b;
  const char* message;
};

// A global, or a function giving the place to write now (a parameter kept per flow step gives its
// current step's entry).
using setter_target = std::variant<int*, int64_t*, uint64_t*, double*, int* (*)(), uint64_t* (*)(), double* (*)()>;

using value_list = std::vector<double>;

struct setter_row {
  const char* name;
  const char* usage;
  value_type type;
  std::vector<setter_target> targets;    // one per value
  std::vector<const char*> readerrors;   // one per value
  std::vector<range_test> tests;         // each applied to every value, in row order
  const char* confirmation;              // its % fields take the new values
  const char* resetline = nullptr;       // a refused range unsets the values and prints this
  void (*after)(const value_list&) = nullptr;  // more that a store does
  // Tests that look at several values together, or values the store turns into others: run
  // after the row's tests; a refusal line, or null to go on with the (possibly changed) values.
  const char* (*adjust)(value_list&) = nullptr;
  void (*confirmation_by_value)(const value_list&) = nullptr;  // instead of the one confirmation line
  // The values (after `adjust`) size a table, x by y: the name the refusal gives it when the
  // table would exceed the shared bound (shell/table_limits.h); null for other parameters.
  const char* table = nullptr;
  bool usage_after_refusal = false;      // a range refusal also answers the usage
  // Most setters take a number that may be negative: switch-like words are read as values.
  SwitchCheck switches = SwitchCheck::none;
};

// A setter of one integer in [lo, hi] whose words are checked against its usage's switches.
setter_row int_range_setter(const char* name, const char* usage, int* target, int lo, int hi, const char* readerror,
                            const char* rangeerror, const char* confirmation);

// A setter of one number in [lo, hi] (lo itself refused when `open`), switches checked.
setter_row double_range_setter(const char* name, const char* usage, double* target, double lo, double hi, bool open,
                               const char* readerror, const char* rangeerror, const char* confirmation);

// The bindings of a subsystem's rows. The rows must live as long as the program (a static
// table): the one procedure finds its row by the command's name.
std::vector<CommandBinding> setter_bindings(const std::vector<setter_row>& rows);

// A 0/1 flag served by two commands: its setter (one word, 0 or 1) and its report.
struct flag_row {
  const char* setter;
  const char* reporter;
  int (*get)();
  void (*set)(int);
  const char* usage;
  const char* readerror;  // the word is no integer
  const char* range;      // the integer is neither 0 nor 1
  const char* setting;    // the confirmation, its %d the new value
  const char* report;     // its %d the value
};

// The setter and report bindings of a subsystem's flag rows; the rows live as long as the
// program, as for setter_bindings.
std::vector<CommandBinding> flag_bindings(const std::vector<flag_row>& rows);

// A parameter report command: no arguments, then the report.
template <void (*report)()>
int parameter_report_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  report();
  return TCL_OK;
}

// The rows of every setter and flag command as data for the manual's generator, one line each:
//   @@setter <name> <i32|u64|f64> <values now, comma-separated> <1 when the row checks more in code>
//   @@confirm <name> <the line a store prints, its % fields the new values>
//   @@readerror <name> <the line refusing a word that is no number>
//   @@test <name> <when> <a> <b> <the line refusing such a value>
//   @@flag <setter> <reporter> <value now>
// <when> is one of at_most below at_least above outside not_unit (the refuse values); a message's
// inner line ends are written as \n. The values are those at start when nothing was set before.
std::string parameter_tables();
