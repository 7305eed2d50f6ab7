// Switch scanning for command handlers. Every handler reads its words through these.
#pragma once

#include <tcl.h>

#include <cfloat>
#include <climits>
#include <string>
#include <vector>

// Position of the first word equal to `name` (the command word included) in *index;
// returns 1 when found, else 0 with *index = 0.
int findparameterindex(int objc, Tcl_Obj* const objv[], const char* name, int* index);

// For each of n names stores the position of its first exact match (0 when absent) in
// indices[]; returns how many of the names were found.
int findexclusiveparameterindex(int objc, Tcl_Obj* const objv[], const char* const names[], int* indices, int n);

// The one numeric reader of the commands. A number typed by the user is finite ("inf", "nan" and
// overflowing values such as 1e400 are refused) and, for the integer forms, fits the type without
// wrapping; `lo` and `hi` bound the accepted values (both included).
enum class number_read { ok, unreadable, out_of_range };
number_read read_number(Tcl_Obj* word, double& out, double lo = -DBL_MAX, double hi = DBL_MAX);
number_read read_number(Tcl_Obj* word, long& out, long lo = LONG_MIN, long hi = LONG_MAX);
number_read read_number(Tcl_Obj* word, int& out, int lo = INT_MIN, int hi = INT_MAX);

// The accepted values of a typed read and the line that refuses the others (the read error when
// null): the range checks of the commands go through the reader with the read itself.
template <typename T>
struct number_range {
  T lo;
  T hi;
  const char* error = nullptr;
};
inline number_range<double> any_double() { return {-DBL_MAX, DBL_MAX}; }

// Thrown by CommandArgs for a word it refuses (a switch that is none of the command's; with
// SwitchCheck::exact also a stray word); the registration wrapper that runs
// every handler turns it into TCL_ERROR (the message is printed).
struct unknown_switch {};

// How the words are checked against the switches of the usage text.
enum class SwitchCheck {
  usage,  // the switches that the usage text shows, and no other
  exact,  // as usage, and no word that is neither a switch nor its value (a repeat takes its first value)
  none    // the words go to another program as its own options
};

// A handler's view of its words. Typical use:
//   CommandArgs args(interp, objc, objv, "-corner <n> ?-file <name>?");
//   if (!args.count_between(1, 5)) return TCL_ERROR;          // usage answered
//   int corner = 0;
//   if (args.has("-corner") && !args.int_after("-corner", corner, "ERROR: Invalid Corner!\n")) return TCL_ERROR;
//
// The usage text is also the list of the command's switches: a "-name" word in it is a switch,
// taking a value when the next word of the text opens with "<", "{" or "[". A word of the command
// that starts with "-", is not a number, holds no blank, is not such a switch and is not the
// value of one is refused at construction: "ERROR: Unknown switch -x for <command>." and the
// usage, then unknown_switch is thrown. SwitchCheck::exact refuses as well a word that is neither a
// switch nor the value of one ("ERROR: Unexpected argument w for <command>."), which would otherwise
// be dropped unseen; a repeated switch takes its first occurrence.
class CommandArgs {
 public:
  CommandArgs(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage,
              SwitchCheck check = SwitchCheck::usage);

  int count() const { return objc_; }
  const char* word(int i) const { return Tcl_GetString(objv_[i]); }
  Tcl_Obj* obj(int i) const { return objv_[i]; }
  const char* command() const { return word(0); }

  // Answers a wrong word count with Tcl_WrongNumArgs and the usage text; returns false.
  bool usage() const;
  // The same, in the error colour.
  bool usage_in_red() const;
  // True when lo <= word count <= hi; else the usage answer and false.
  bool count_between(int lo, int hi) const;
  // Exactly one argument that does not look like a switch, in `name`; else the usage
  // answer and false.
  bool one_name(std::string& name) const;

  // Position of the switch (0 when absent).
  int find(const char* sw) const;
  bool has(const char* sw) const { return find(sw) > 0; }

  // The word after a switch. False (and `error` printed in red, when given) when the
  // switch is absent or is the last word, or the number is unreadable, not finite or outside
  // the range (then the range's error when it has one).
  bool string_after(const char* sw, std::string& out, const char* error = nullptr) const;
  bool int_after(const char* sw, int& out, const char* error = nullptr,
                 const number_range<int>& range = {INT_MIN, INT_MAX}) const;
  bool long_after(const char* sw, long& out, const char* error = nullptr,
                  const number_range<long>& range = {LONG_MIN, LONG_MAX}) const;
  bool double_after(const char* sw, double& out, const char* error = nullptr,
                    const number_range<double>& range = any_double()) const;
  // A Tcl list after a switch, as strings.
  bool list_after(const char* sw, std::vector<std::string>& out, const char* error = nullptr) const;
  // A word from a fixed set, after a switch or at a position: its index in `choices`, or -1
  // when the switch is absent. A word outside the set (or none after the switch) is refused:
  // "ERROR: Invalid value <w> for <what> of <command>, expected one of: a, b." and the usage,
  // then false.
  bool choice_after(const char* sw, const std::vector<const char*>& choices, int& index) const;
  bool choice_at(int i, const std::vector<const char*>& choices, int& index, const char* what) const;
  // "-flowstep <index>": the step named, or the current one without the switch. False after
  // the refusal (message and usage).
  bool flowstep_after(int& step) const;

  // Typed reads of one word by position, checked as above.
  bool int_at(int i, int& out, const char* error = nullptr, const number_range<int>& range = {INT_MIN, INT_MAX}) const;
  bool long_at(int i, long& out, const char* error = nullptr,
               const number_range<long>& range = {LONG_MIN, LONG_MAX}) const;
  bool double_at(int i, double& out, const char* error = nullptr,
                 const number_range<double>& range = any_double()) const;

  // Words that are neither switches in `switches_with_value` / `flags` nor the values of
  // the former: the positional arguments, in order.
  std::vector<int> positionals(const std::vector<const char*>& switches_with_value,
                               const std::vector<const char*>& flags = {}) const;
  // The same by the switches of the usage text: the words it neither refuses nor takes as a
  // switch or a switch's value, wherever they stand among the switches.
  std::vector<int> positionals() const;

 private:
  bool fail(const char* error) const;
  // The verdict of a read: true when ok, else the matching line printed and false.
  template <typename T>
  bool checked(number_read r, const char* error, const number_range<T>& range) const;
  void refuse_unknown_switch(SwitchCheck check) const;
  [[noreturn]] void refuse(const std::string& what) const;

  Tcl_Interp* interp_;
  int objc_;
  Tcl_Obj* const* objv_;
  const char* usage_;
};

// The switches a usage text shows, in order; `takes_value` tells which take the next word.
struct usage_switch {
  std::string name;
  bool takes_value;
};
std::vector<usage_switch> switches_of_usage(const char* usage);

// Commands without arguments answer any argument with the usage; true when there is none.
bool no_arguments(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
