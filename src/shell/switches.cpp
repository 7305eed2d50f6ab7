#include "shell/switches.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"

int findparameterindex(int objc, Tcl_Obj* const objv[], const char* name, int* index) {
  for (int i = 0; i < objc; ++i) {
    if (strcmp(Tcl_GetString(objv[i]), name) == 0) {
      *index = i;
      return 1;
    }
  }
  *index = 0;
  return 0;
}

int findexclusiveparameterindex(int objc, Tcl_Obj* const objv[], const char* const names[], int* indices, int n) {
  int found = 0;
  for (int k = 0; k < n; ++k) found += findparameterindex(objc, objv, names[k], &indices[k]);
  return found;
}

number_read read_number(Tcl_Obj* word, double& out, double lo, double hi) {
  double v = 0.0;
  if (!word || Tcl_GetDoubleFromObj(nullptr, word, &v) != TCL_OK || !std::isfinite(v)) return number_read::unreadable;
  if (v < lo || v > hi) return number_read::out_of_range;
  out = v;
  return number_read::ok;
}

number_read read_number(Tcl_Obj* word, long& out, long lo, long hi) {
  Tcl_WideInt v = 0;
  if (!word || Tcl_GetWideIntFromObj(nullptr, word, &v) != TCL_OK) return number_read::unreadable;
  // Tcl wraps a value beyond the signed 64-bit range that fits in 64 bits (4294967297 stays, but
  // 18446744073709551615 reads as -1): a sign that differs from the text's is such a wrap.
  const char* text = Tcl_GetString(word);
  while (isspace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '-' ? v > 0 : v < 0) return number_read::unreadable;
  if (v < Tcl_WideInt(LONG_MIN) || v > Tcl_WideInt(LONG_MAX)) return number_read::unreadable;
  if (v < lo || v > hi) return number_read::out_of_range;
  out = long(v);
  return number_read::ok;
}

number_read read_number(Tcl_Obj* word, int& out, int lo, int hi) {
  long v = 0;
  const number_read r = read_number(word, v, long(INT_MIN), long(INT_MAX));
  if (r != number_read::ok) return number_read::unreadable;
  if (v < lo || v > hi) return number_read::out_of_range;
  out = int(v);
  return number_read::ok;
}

namespace {

// A word that can only be meant as a switch: "-" and more, no blank (a list), not a number.
bool looks_like_switch(const char* w) {
  if (w[0] != '-' || w[1] == '\0') return false;
  for (const char* p = w; *p; ++p)
    if (isspace(static_cast<unsigned char>(*p))) return false;
  char* end = nullptr;
  strtod(w, &end);
  return *end != '\0';
}

// Characters after which a "-name" of a usage text is a switch: not inside a hyphenated word.
// "/" joins two alternatives without a blank ("<y>/-startingrow <row>").
bool starts_usage_word(char c) { return isspace(static_cast<unsigned char>(c)) || strchr("?[{|(</", c); }

}  // namespace

std::vector<usage_switch> switches_of_usage(const char* usage) {
  std::vector<usage_switch> out;
  if (!usage) return out;
  for (const char* p = usage; *p; ++p) {
    if (*p != '-' || !isalpha(static_cast<unsigned char>(p[1]))) continue;
    if (p != usage && !starts_usage_word(p[-1])) continue;
    const char* end = p + 1;
    // Names may hold inner hyphens (-non-incremental).
    while (isalnum(static_cast<unsigned char>(*end)) || *end == '_' ||
           (*end == '-' && isalnum(static_cast<unsigned char>(end[1]))))
      ++end;
    const char* next = end;
    while (*next == ' ' || *next == '\t') ++next;
    out.push_back({std::string(p, end), *next == '<' || *next == '{' || *next == '['});
    p = end - 1;
  }
  return out;
}

CommandArgs::CommandArgs(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, SwitchCheck check)
    : interp_(interp), objc_(objc), objv_(objv), usage_(usage ? usage : "") {
  if (check != SwitchCheck::none) refuse_unknown_switch(check);
  note_words_checked(check, false);
}

void CommandArgs::refuse(const std::string& what) const {
  note_words_checked(SwitchCheck::usage, true);
  print_error("ERROR: %s for %s.\n", what.c_str(), command());
  Tcl_SetObjResult(interp_, Tcl_ObjPrintf("should be \"%s%s%s\"", command(), *usage_ ? " " : "", usage_));
  throw unknown_switch{};
}

namespace {

// The switches of a usage text, read once a text and thread: constraint files run one command
// thousands of times over. Kept by the text's address with a copy of the text, so that another
// text at an address once used is read afresh.
const std::vector<usage_switch>& known_switches(const char* usage) {
  struct entry {
    std::string text;
    std::vector<usage_switch> switches;
  };
  thread_local std::unordered_map<const char*, entry> kept;
  if (kept.size() > 4096) kept.clear();  // texts made on the fly do not pile up
  entry& e = kept[usage];
  if (e.text.empty() || e.text != usage) {
    e.text = usage;
    e.switches = switches_of_usage(usage);
  }
  return e.switches;
}

}  // namespace

void CommandArgs::refuse_unknown_switch(SwitchCheck check) const {
  const bool exact = check == SwitchCheck::exact;
  const std::vector<usage_switch>* switches = nullptr;
  for (int i = 1; i < objc_; ++i) {
    const char* w = word(i);
    if (!looks_like_switch(w)) {
      if (exact) refuse(std::string("Unexpected argument ") + w);
      continue;
    }
    // Most commands are typed without switches: the usage text is read only when one appears.
    if (!switches) switches = &known_switches(usage_);
    const std::vector<usage_switch>& known = *switches;
    size_t k = known.size();
    while (k > 0 && known[k - 1].name != w) --k;
    if (k == 0) refuse(std::string("Unknown switch ") + w);
    --k;
    if (known[k].takes_value) ++i;  // its value may start with "-" as well
  }
}

bool CommandArgs::usage() const {
  // A command without arguments gets no trailing blank in its usage line.
  Tcl_WrongNumArgs(interp_, 1, objv_, *usage_ ? usage_ : nullptr);
  return false;
}

bool CommandArgs::usage_in_red() const {
  print_one_attr(0, COLOUR_ERROR);
  usage();
  print_one_attr(0, COLOUR_RESET);
  return false;
}

bool CommandArgs::count_between(int lo, int hi) const {
  if (objc_ < lo || objc_ > hi) return usage();
  return true;
}

bool CommandArgs::one_name(std::string& name) const {
  if (!count_between(2, 2)) return false;
  if (word(1)[0] == '-') return usage();
  name = word(1);
  return true;
}

bool no_arguments(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return CommandArgs(interp, objc, objv, "").count_between(1, 1);
}

int CommandArgs::find(const char* sw) const {
  int index = 0;
  findparameterindex(objc_, objv_, sw, &index);
  return index;
}

bool CommandArgs::fail(const char* error) const {
  if (error) print_error("%s", error);
  return false;
}

bool CommandArgs::string_after(const char* sw, std::string& out, const char* error) const {
  const int i = find(sw);
  if (i <= 0 || i + 1 >= objc_) return fail(error);
  out = word(i + 1);
  return true;
}

template <typename T>
bool CommandArgs::checked(number_read r, const char* error, const number_range<T>& range) const {
  if (r == number_read::ok) return true;
  return fail(r == number_read::out_of_range && range.error ? range.error : error);
}

bool CommandArgs::int_after(const char* sw, int& out, const char* error, const number_range<int>& range) const {
  const int i = find(sw);
  if (i <= 0 || i + 1 >= objc_) return fail(error);
  return int_at(i + 1, out, error, range);
}

bool CommandArgs::long_after(const char* sw, long& out, const char* error, const number_range<long>& range) const {
  const int i = find(sw);
  if (i <= 0 || i + 1 >= objc_) return fail(error);
  return long_at(i + 1, out, error, range);
}

bool CommandArgs::double_after(const char* sw, double& out, const char* error,
                               const number_range<double>& range) const {
  const int i = find(sw);
  if (i <= 0 || i + 1 >= objc_) return fail(error);
  return double_at(i + 1, out, error, range);
}

bool CommandArgs::choice_at(int i, const std::vector<const char*>& choices, int& index, const char* what) const {
  const char* w = i > 0 && i < objc_ ? word(i) : "";
  for (size_t k = 0; k < choices.size(); ++k)
    if (strcmp(w, choices[k]) == 0) {
      index = int(k);
      return true;
    }
  std::string expected;
  for (const char* c : choices) expected += std::string(expected.empty() ? "" : ", ") + c;
  print_error("ERROR: Invalid value \"%s\" for %s of %s, expected one of: %s.\n", w, what, command(),
              expected.c_str());
  return usage();
}

bool CommandArgs::choice_after(const char* sw, const std::vector<const char*>& choices, int& index) const {
  index = -1;
  const int at = find(sw);
  if (at == 0) return true;
  return choice_at(at + 1, choices, index, sw);
}

bool CommandArgs::flowstep_after(int& step) const {
  step = currentflowstep;
  const int at = find("-flowstep");
  if (at == 0) return true;
  if (at + 1 >= objc_ || read_number(objv_[at + 1], step) != number_read::ok) {
    print_error("ERROR: TCL Error reading flowstep value.\n");
    return usage();
  }
  if (step < 0 || step >= FLOWSTEPNUM) {
    print_error("ERROR: invalid flowstep value.\n");
    return usage();
  }
  return true;
}

bool CommandArgs::list_after(const char* sw, std::vector<std::string>& out, const char* error) const {
  const int i = find(sw);
  if (i <= 0 || i + 1 >= objc_) return fail(error);
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv_[i + 1], &n, &elems) != TCL_OK) return fail(error);
  out.clear();
  for (int k = 0; k < n; ++k) out.emplace_back(Tcl_GetString(elems[k]));
  return true;
}

bool CommandArgs::int_at(int i, int& out, const char* error, const number_range<int>& range) const {
  if (i <= 0 || i >= objc_) return fail(error);
  return checked(read_number(objv_[i], out, range.lo, range.hi), error, range);
}

bool CommandArgs::long_at(int i, long& out, const char* error, const number_range<long>& range) const {
  if (i <= 0 || i >= objc_) return fail(error);
  return checked(read_number(objv_[i], out, range.lo, range.hi), error, range);
}

bool CommandArgs::double_at(int i, double& out, const char* error, const number_range<double>& range) const {
  if (i <= 0 || i >= objc_) return fail(error);
  return checked(read_number(objv_[i], out, range.lo, range.hi), error, range);
}

std::vector<int> CommandArgs::positionals(const std::vector<const char*>& switches_with_value,
                                          const std::vector<const char*>& flags) const {
  std::vector<int> out;
  for (int i = 1; i < objc_; ++i) {
    const char* w = word(i);
    bool skip = false;
    for (const char* s : switches_with_value) {
      if (strcmp(w, s) == 0) {
        ++i;  // its value
        skip = true;
        break;
      }
    }
    if (skip) continue;
    for (const char* f : flags) {
      if (strcmp(w, f) == 0) {
        skip = true;
        break;
      }
    }
    if (!skip) out.push_back(i);
  }
  return out;
}

std::vector<int> CommandArgs::positionals() const {
  std::vector<int> out;
  const std::vector<usage_switch>& known = known_switches(usage_);
  for (int i = 1; i < objc_; ++i) {
    const char* w = word(i);
    size_t k = known.size();
    while (k > 0 && known[k - 1].name != w) --k;
    if (k == 0)
      out.push_back(i);
    else if (known[k - 1].takes_value)
      ++i;
  }
  return out;
}
