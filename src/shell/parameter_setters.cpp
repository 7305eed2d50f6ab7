#include "shell/parameter_setters.h"

#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "shell/messages.h"
#include "shell/table_limits.h"

namespace {

std::unordered_map<std::string, const setter_row*>& rows_by_name() {
  static std::unordered_map<std::string, const setter_row*> rows;
  return rows;
}

bool refused(const range_test& t, double v) {
  switch (t.when) {
    case refuse::at_most: return v <= t.a;
    case refuse::below: return v < t.a;
    case refuse::at_least: return v >= t.a;
    case refuse::above: return v > t.a;
    case refuse::outside: return v < t.a || v > t.b;
    case refuse::not_unit: return v != -1 && v != 1;
  }
  return true;
}

void store(const setter_target& t, double v) {
  if (auto p = std::get_if<int*>(&t)) **p = int(v);
  if (auto p = std::get_if<int64_t*>(&t)) **p = int64_t(v);
  if (auto p = std::get_if<uint64_t*>(&t)) **p = uint64_t(int64_t(v));
  if (auto p = std::get_if<double*>(&t)) **p = v;
  if (auto p = std::get_if<int* (*)()>(&t)) *(*p)() = int(v);
  if (auto p = std::get_if<uint64_t* (*)()>(&t)) *(*p)() = uint64_t(int64_t(v));
  if (auto p = std::get_if<double* (*)()>(&t)) *(*p)() = v;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The confirmation with its fields typed as the row's values are.
void confirm(const setter_row& r, const value_list& v) {
  const char* f = r.confirmation;
  if (r.type == value_type::f64) {
    if (v.size() == 1) print_info(f, v[0]);
    else print_info(f, v[0], v[1]);
  } else if (r.type == value_type::i32) {
    if (v.size() == 1) print_info(f, int(v[0]));
    else if (v.size() == 2) print_info(f, int(v[0]), int(v[1]));
    else print_info(f, int(v[0]), int(v[1]), int(v[2]), int(v[3]));
  } else {
    if (v.size() == 1) print_info(f, (unsigned long)int64_t(v[0]));
    else if (v.size() == 4) print_info(f, (unsigned long)int64_t(v[0]), (unsigned long)int64_t(v[1]),
                                       (unsigned long)int64_t(v[2]), (unsigned long)int64_t(v[3]));
    else print_info(f, (unsigned long)int64_t(v[0]), (unsigned long)int64_t(v[1]));
  }
}

void print_reset(const char* line) { print_info(line, (unsigned long)int64_t(-1)); }
#pragma GCC diagnostic pop

// Reads one value of the row's type from a word.
bool read_value(value_type type, Tcl_Obj* word, double& out) {
  if (type == value_type::f64) return read_number(word, out) == number_read::ok;
  if (type == value_type::i32) {
    int v = 0;
    if (read_number(word, v) != number_read::ok) return false;
    out = v;
    return true;
  }
  long v = 0;
  if (read_number(word, v) != number_read::ok) return false;
  out = double(v);
  return true;
}

struct flag_command {
  const flag_row* row;
  bool report;
};

std::unordered_map<std::string, flag_command>& flags_by_name() {
  static std::unordered_map<std::string, flag_command> flags;
  return flags;
}

int flag_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const flag_command& c = flags_by_name().at(Tcl_GetString(objv[0]));
  const flag_row& f = *c.row;
  if (c.report) {
    if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
    print_info(f.report, f.get());
    return TCL_OK;
  }
  CommandArgs args(interp, objc, objv, f.usage);
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int value = 0;
  if (read_number(objv[1], value) != number_read::ok) {
    print_error("%s", f.readerror);
    return TCL_ERROR;
  }
  if (value != 0 && value != 1) {
    print_error("%s", f.range);
    return TCL_ERROR;
  }
  print_info(f.setting, value);
  f.set(value);
  return TCL_OK;
}

int parameter_setter_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const setter_row& r = *rows_by_name().at(Tcl_GetString(objv[0]));
  CommandArgs args(interp, objc, objv, r.usage, r.switches);
  if (objc != 2) return args.usage(), TCL_ERROR;
  const size_t n = r.targets.size();
  std::vector<Tcl_Obj*> words(1, objv[1]);
  if (n > 1) {
    int count = 0;
    Tcl_Obj** items = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[1], &count, &items) != TCL_OK || size_t(count) != n)
      return args.usage(), TCL_ERROR;
    words.clear();
    for (int k = 0; k < count; ++k) {
      Tcl_Obj* first = nullptr;
      if (Tcl_ListObjIndex(nullptr, items[k], 0, &first) != TCL_OK || !first) first = items[k];
      words.push_back(first);
    }
  }
  value_list values(n, 0.0);
  for (size_t k = 0; k < n; ++k)
    if (!read_value(r.type, words[k], values[k])) {
      print_error("%s", r.readerrors[k]);
      return TCL_ERROR;
    }
  for (const range_test& t : r.tests)
    for (double v : values)
      if (refused(t, v)) {
        print_error("%s", t.message);
        if (r.resetline) {
          for (const setter_target& g : r.targets) store(g, -1);
          print_reset(r.resetline);
        }
        if (r.usage_after_refusal) args.usage();
        return TCL_ERROR;
      }
  if (r.adjust)
    if (const char* refusal = r.adjust(values)) {
      print_error("%s", refusal);
      return TCL_ERROR;
    }
  if (r.table && !user_table_fits(uint64_t(values[0]), values.size() > 1 ? uint64_t(values[1]) : 1, r.table))
    return TCL_ERROR;
  if (r.confirmation_by_value)
    r.confirmation_by_value(values);
  else
    confirm(r, values);
  for (size_t k = 0; k < n; ++k) store(r.targets[k], values[k]);
  if (r.after) r.after(values);
  return TCL_OK;
}

}  // namespace

setter_row int_range_setter(const char* name, const char* usage, int* target, int lo, int hi, const char* readerror,
                            const char* rangeerror, const char* confirmation) {
  setter_row r{name, usage, value_type::i32, {target}, {readerror}, {{refuse::outside, double(lo), double(hi), rangeerror}},
               confirmation};
  r.switches = SwitchCheck::usage;
  return r;
}

setter_row double_range_setter(const char* name, const char* usage, double* target, double lo, double hi, bool open,
                               const char* readerror, const char* rangeerror, const char* confirmation) {
  setter_row r{name, usage, value_type::f64, {target}, {readerror}, {{refuse::outside, lo, hi, rangeerror}},
               confirmation};
  if (open) r.tests.push_back({refuse::at_most, lo, 0, rangeerror});
  r.switches = SwitchCheck::usage;
  return r;
}

std::vector<CommandBinding> setter_bindings(const std::vector<setter_row>& rows) {
  std::vector<CommandBinding> out;
  for (const setter_row& r : rows) {
    rows_by_name()[r.name] = &r;
    out.push_back({r.name, parameter_setter_TCL});
  }
  return out;
}

std::vector<CommandBinding> flag_bindings(const std::vector<flag_row>& rows) {
  std::vector<CommandBinding> out;
  for (const flag_row& f : rows) {
    flags_by_name()[f.setter] = {&f, false};
    flags_by_name()[f.reporter] = {&f, true};
    out.push_back({f.setter, flag_TCL});
    out.push_back({f.reporter, flag_TCL});
  }
  return out;
}

namespace {

double value_now(const setter_target& t) {
  if (auto p = std::get_if<int*>(&t)) return **p;
  if (auto p = std::get_if<int64_t*>(&t)) return double(**p);
  if (auto p = std::get_if<uint64_t*>(&t)) return double(int64_t(**p));
  if (auto p = std::get_if<double*>(&t)) return **p;
  if (auto p = std::get_if<int* (*)()>(&t)) return *(*p)();
  if (auto p = std::get_if<uint64_t* (*)()>(&t)) return double(int64_t(*(*p)()));
  if (auto p = std::get_if<double* (*)()>(&t)) return *(*p)();
  return 0;
}

// A number as the user would type it back: integers without a fraction, others with the fewest
// digits that read back as the same value.
std::string typed(double v) {
  char buf[40];
  if (v > -9e15 && v < 9e15 && v == double(int64_t(v))) {
    std::snprintf(buf, sizeof buf, "%lld", (long long)int64_t(v));
    return buf;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

}  // namespace

std::string parameter_tables() {
  std::string out;
  static const char* const when_names[] = {"at_most", "below", "at_least", "above", "outside", "not_unit"};
  static const char* const type_names[] = {"f64", "i32", "u64"};
  // A message on one line: its line ends escaped, its final one dropped.
  auto one_line = [](const char* text) {
    std::string line;
    for (const char* p = text ? text : ""; *p; ++p)
      if (*p == '\n') line += p[1] ? "\\n" : "";
      else if (*p == '\\') line += "\\\\";
      else line += *p;
    return line;
  };
  // Sorted, so that the output does not follow the hash order.
  std::vector<const setter_row*> rows;
  for (const auto& [name, row] : rows_by_name()) rows.push_back(row);
  std::sort(rows.begin(), rows.end(), [](const setter_row* a, const setter_row* b) { return std::string(a->name) < b->name; });
  for (const setter_row* r : rows) {
    std::string values;
    for (const setter_target& t : r->targets) values += (values.empty() ? "" : ",") + typed(value_now(t));
    out += std::string("@@setter ") + r->name + " " + type_names[int(r->type)] + " " + values + " " +
           (r->adjust || r->table ? "1" : "0") + "\n";
    if (r->confirmation && !r->confirmation_by_value)
      out += std::string("@@confirm ") + r->name + " " + one_line(r->confirmation) + "\n";
    for (const char* e : r->readerrors)
      if (e) out += std::string("@@readerror ") + r->name + " " + one_line(e) + "\n";
    for (const range_test& t : r->tests)
      out += std::string("@@test ") + r->name + " " + when_names[int(t.when)] + " " + typed(t.a) + " " + typed(t.b) +
             " " + one_line(t.message) + "\n";
  }
  std::vector<const flag_row*> flags;
  for (const auto& [name, c] : flags_by_name())
    if (!c.report) flags.push_back(c.row);
  std::sort(flags.begin(), flags.end(), [](const flag_row* a, const flag_row* b) { return std::string(a->setter) < b->setter; });
  for (const flag_row* f : flags)
    out += std::string("@@flag ") + f->setter + " " + f->reporter + " " + std::to_string(f->get()) + "\n";
  return out;
}
