// Design object queries: ports, pins, components, modules and gatepins of a flow step as Tcl
// lists, for scripts and constraint files.
#include <fnmatch.h>
#include <regex.h>
#include <strings.h>
#include <tcl.h>

#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/design/rh_group_table.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/clocks.h"
#include "timing/reports/constraint_args.h"

namespace {

const char* const GET_PORTS_USAGE =
    "<patterns> | -of_objects {<objects_list>} ?-quiet? ?-regexp | -exact? ?-nocase? ?-filter <expression>? "
    "?-hierarchical? ?-inputs | -outputs?";
const char* const GET_PINS_USAGE =
    "<patterns> | -of_objects {<objects_list>} ?-quiet? ?-regexp | -exact? ?-nocase? ?-filter <expression>? "
    "?-hierarchical?";
const char* const GET_COMPONENTS_USAGE =
    "?-all(default) | -module <modulename> | -RHgroup <RHgroupname>? ?-flowstep <flowstep index>?";
const char* const GET_MODULES_USAGE = "?-all(default) ?-flowstep <flowstep index>?";
const char* const GET_GATEPINS_USAGE =
    "?-all(default) | -componentpin | -moduleport | -toplevelIO? ?-flowstep <flowstep index>?";

const std::vector<const char*> GET_PORTS_SWITCHES = {"-quiet",      "-regexp",       "-nocase", "-filter", "-exact",
                                                     "-of_objects", "-hierarchical", "-inputs", "-outputs"};
const std::vector<const char*> GET_PINS_SWITCHES = {"-quiet",  "-regexp",     "-nocase",      "-filter",
                                                    "-exact", "-of_objects", "-hierarchical"};

void append(Tcl_Obj* list, const std::string& text) {
  Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(text.c_str(), int(text.size())));
}

// One pattern of the pattern commands: equality (with -exact), a POSIX basic regular expression
// searched anywhere (with -regexp, compiled once), or a whole-text glob in which "*" and "?" also
// match "/" and a backslash is an ordinary character. A glob's brackets also stand for themselves,
// as in SDC: the names of bus bits and of escaped instances hold brackets (x[0], \q_reg[3]), and a
// constraint file names them so ("get_ports {d[1]}", "y[*]"); a backslash before a bracket
// ("d\[1\]") only escapes it, and such a glob's brackets stand for nothing else.
class pattern_test {
 public:
  enum kind { EXACT, REGEXP, GLOB };
  pattern_test(kind k, bool nocase) : kind_(k), nocase_(nocase) {}
  pattern_test(const pattern_test&) = delete;
  pattern_test& operator=(const pattern_test&) = delete;
  ~pattern_test() {
    if (compiled_) regfree(&re_);
  }
  // False after "Regular Expression Compile Error!".
  bool set(const std::string& text) {
    if (compiled_) regfree(&re_);
    compiled_ = false;
    text_ = text;
    escapedbrackets_ = false;
    if (kind_ == GLOB) {
      text_.clear();
      for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '[' || text[i + 1] == ']')) {
          escapedbrackets_ = true;
          continue;
        }
        text_ += c;
      }
    }
    // A glob without wildcards matches only itself: constraint files name their ports one by
    // one, thousands of times over, and each fnmatch call converts both texts to wide characters.
    // Brackets that may make a class keep a glob from being one name.
    literal_ = kind_ == GLOB && !nocase_ && text_.find_first_of("*?") == std::string::npos &&
               (escapedbrackets_ || text_.find('[') == std::string::npos);
    bracketed_.clear();
    if (kind_ == GLOB && text_.find('[') != std::string::npos)
      for (char c : text_) bracketed_ += c == '[' ? "[[]" : c == ']' ? "[]]" : std::string(1, c);
    if (kind_ != REGEXP) return true;
    if (regcomp(&re_, text.c_str(), REG_NOSUB | (nocase_ ? REG_ICASE : 0)) != 0) {
      print_error("Regular Expression Compile Error!\n");
      return false;
    }
    compiled_ = true;
    return true;
  }
  // True when the test is equality with text(): a candidate can be compared in place.
  bool literal() const { return (kind_ == EXACT && !nocase_) || (kind_ == GLOB && literal_); }
  const std::string& text() const { return text_; }
  bool operator()(const std::string& candidate) const {
    switch (kind_) {
      case EXACT: return nocase_ ? strcasecmp(candidate.c_str(), text_.c_str()) == 0 : candidate == text_;
      case REGEXP: return regexec(&re_, candidate.c_str(), 0, nullptr, 0) == 0;
      default:
        if (literal_) return candidate == text_;
        const int flags = FNM_NOESCAPE | (nocase_ ? FNM_CASEFOLD : 0);
        if (!bracketed_.empty() && fnmatch(bracketed_.c_str(), candidate.c_str(), flags) == 0) return true;
        return !escapedbrackets_ && fnmatch(text_.c_str(), candidate.c_str(), flags) == 0;
    }
  }

 private:
  kind kind_;
  bool nocase_;
  std::string text_;       // a glob's text with its escaping backslashes taken out
  std::string bracketed_;  // a glob with brackets: text_ with each bracket a class of itself
  bool escapedbrackets_ = false;  // a backslash escaped a bracket: the brackets are no classes
  regex_t re_{};
  bool compiled_ = false;
  bool literal_ = false;
};

pattern_test::kind pattern_kind(const CommandArgs& args) {
  if (args.has("-exact")) return pattern_test::EXACT;
  return args.has("-regexp") ? pattern_test::REGEXP : pattern_test::GLOB;
}

// The patterns of the words that are neither one of the switches found nor the "-filter"
// expression. Constraint files hand the queries lists ("get_ports {a b}", "[list a b]"): every
// element of such a word is a pattern. A word without a blank is one pattern as written, since
// reading it as a list would take the backslash of an escaped name for a Tcl escape; so is a
// word that is no list.
std::vector<std::string> pattern_words(const CommandArgs& args, const std::vector<const char*>& switches) {
  std::vector<std::string> out;
  const int filter = args.find("-filter");
  for (int i = 1; i < args.count(); ++i) {
    if (filter > 0 && i == filter + 1) continue;
    bool isswitch = false;
    for (const char* sw : switches) isswitch = isswitch || args.find(sw) == i;
    if (isswitch) continue;
    const char* word = args.word(i);
    int n = 0;
    Tcl_Obj** elems = nullptr;
    if (!std::strpbrk(word, " \t\n\r\f\v") || Tcl_ListObjGetElements(nullptr, args.obj(i), &n, &elems) != TCL_OK) {
      out.emplace_back(word);
      continue;
    }
    for (int k = 0; k < n; ++k) out.emplace_back(Tcl_GetString(elems[k]));
  }
  return out;
}

// A pattern that matched nothing leaves the constraint that uses it unapplied: said, unless
// the query was asked to be quiet.
void warn_unmatched(const CommandArgs& args, const char* objects, const std::string& pattern, Tcl_Obj* result,
                    int before) {
  int after = 0;
  Tcl_ListObjLength(nullptr, result, &after);
  if (after == before && !args.has("-quiet"))
    print_warning("WARNING: %s: no %s matches %s.\n", args.command(), objects, pattern.c_str());
}

// The queries match names only: a -filter expression selects nothing, so every object the
// patterns match is answered. Said, since a constraint given the answer then also lands on the
// objects the expression was to leave out (get_ports -filter "direction==in" * is every port).
void warn_filter_not_applied(const CommandArgs& args) {
  const int filter = args.find("-filter");
  if (filter <= 0) return;
  print_warning("WARNING: %s: -filter is not supported; the expression \"%s\" is not applied, every object the "
                "patterns match is answered.\n",
                args.command(), filter + 1 < args.count() ? args.word(filter + 1) : "");
}

// A port filter on the direction ("direction == input", as SDC files select their inputs and
// outputs): the direction a port must have (or, with "!=", must not), PORT_UNKNOWN for an
// expression of any other form, which is not applied.
struct direction_filter {
  int direction = PORT_UNKNOWN;
  bool negated = false;
  bool keeps(int d) const { return direction == PORT_UNKNOWN || ((d == direction) != negated); }
};

direction_filter port_direction_filter(const CommandArgs& args) {
  direction_filter f;
  const int at = args.find("-filter");
  if (at <= 0 || at + 1 >= args.count()) return f;
  regex_t re;
  if (regcomp(&re, "^[[:space:]]*direction[[:space:]]*([=!]=)[[:space:]]*\"?(in|input|out|output|inout)\"?[[:space:]]*$",
              REG_EXTENDED) != 0)
    return f;
  regmatch_t m[3];
  const std::string text = args.word(at + 1);
  if (regexec(&re, text.c_str(), 3, m, 0) == 0) {
    const std::string value = text.substr(size_t(m[2].rm_so), size_t(m[2].rm_eo - m[2].rm_so));
    f.direction = value == "inout" ? PORT_INOUT : value[0] == 'i' ? PORT_INPUT : PORT_OUTPUT;
    f.negated = text[size_t(m[1].rm_so)] == '!';
  }
  regfree(&re);
  return f;
}

// Equality of a port's name with a wanted one. Constraint files name ports that differ mostly
// in their last characters and share their length: those are compared before the whole text.
bool same_name(const std::string& name, std::string_view wanted) {
  const size_t n = wanted.size();
  return name.size() == n && (n == 0 || (name[n - 1] == wanted[n - 1] && name.compare(0, n, wanted) == 0));
}

// The top module's ports named `rest` (or, escaped, "\\" + rest), in port order, looked up in the
// top-level port table rather than by a scan of every port: a constraint file asks for its
// ports one by one. False when that table does not mirror the ports one for one (it is keyed
// by the module's name and holds an entry a port), so the caller scans instead.
bool top_ports_by_name(const DesignStep& d, const ModuleRec& top, std::string_view rest, std::vector<size_t>& found) {
  const PortTable& t = d.topmoduleports;
  if (!t.built() || t.count() != top.ports.size() || d.modules.name(d.topmodule) != top.hierarchyname) return false;
  std::string key;
  for (const bool escaped : {false, true}) {
    key.assign(top.hierarchyname).append("/").append(escaped ? "\\" : "").append(rest);
    hashref r;
    if (!t.find(key, r)) continue;
    const uint64_t p = t[r].orderindex;
    if (p >= top.ports.size()) return false;
    const std::string& name = top.ports[p].name;
    if (!(escaped ? name.size() == rest.size() + 1 && name[0] == '\\' && same_name(name.substr(1), rest)
                  : same_name(name, rest)))
      return false;
    found.push_back(size_t(p));
  }
  if (found.size() == 2 && found[0] > found[1]) std::swap(found[0], found[1]);
  return true;
}

// The ports of one pattern. Without -hierarchical only the top module's ports are candidates;
// a glob that does not name the top module is taken below it. With -exact and without
// -hierarchical the port name alone is compared. False after a regular-expression error.
bool match_ports(const std::string& pattern, const DesignStep& d, const CommandArgs& args, Tcl_Obj* result,
                 direction_filter filter) {
  const bool hierarchical = args.has("-hierarchical"), exact = args.has("-exact");
  const bool inputs = args.has("-inputs"), outputs = args.has("-outputs");
  const std::string top = d.modules.valid(d.topmodule) ? d.modules[d.topmodule].hierarchyname : std::string();
  std::string text = pattern;
  if (!exact && !args.has("-regexp")) {
    // A pattern that names the top module already ("top/a", "*top/a*") is matched as written:
    // candidates begin with the top module's name, never with "/". A port whose own name holds
    // the module's (sqrt's asqrt[0]) is no such pattern.
    if (hierarchical)
      text = "*/" + pattern;
    else if (top.empty() || pattern.find(top + "/") == std::string::npos)
      text = top + "/" + pattern;
  }
  pattern_test test(pattern_kind(args), args.has("-nocase"));
  if (!test.set(text)) return false;
  // Constraint files name their ports one by one, thousands of times over: a literal pattern is
  // compared with each port's name in place, and only a match has its name built (building every
  // port's name for every query made such a file quadratic in the ports).
  const bool literal = test.literal(), portnameonly = exact && !hierarchical;
  const std::string& wanted = test.text();
  auto visit = [&](hashref m, const ModuleRec& mod) {
    if (mod.hierarchyname.empty()) return;
    if (!hierarchical && m != d.topmodule) return;
    std::string_view rest = wanted;  // what a port's name must be for a literal pattern
    if (literal && !portnameonly) {
      const std::string& h = mod.hierarchyname;
      if (wanted.size() <= h.size() || wanted.compare(0, h.size(), h) != 0 || wanted[h.size()] != '/') return;
      rest.remove_prefix(h.size() + 1);
    }
    // A bus bit's name is written back with brackets and without its bar: a literal name with
    // no '[' is matched only by a port of exactly that name (one with no bar), which makes the
    // per-port scan for a bar unnecessary.
    const bool plain = literal && rest.find('[') == std::string_view::npos;
    if (plain && rest.find('|') != std::string_view::npos) return;
    auto wanted_direction = [&](const ModulePortEntry& port) {
      return !(inputs && port.direction != PORT_INPUT) && !(outputs && port.direction != PORT_OUTPUT) &&
             filter.keeps(port.direction);
    };
    if (plain && m == d.topmodule) {
      std::vector<size_t> found;
      if (top_ports_by_name(d, mod, rest, found)) {
        for (const size_t p : found)
          if (wanted_direction(mod.ports[p])) append(result, mod.hierarchyname + "/" + mod.ports[p].name);
        return;
      }
    }
    for (const ModulePortEntry& port : mod.ports) {
      if (!wanted_direction(port)) continue;
      // An escaped identifier ("\q$x") is also found by its name without the backslash, as
      // constraint files write it ("get_ports {q$x}"); the answer keeps the backslash.
      const bool escaped = !port.name.empty() && port.name[0] == '\\';
      if (plain || (literal && port.name.find('|') == std::string::npos)) {  // a name that needs no rewriting
        if (same_name(port.name, rest) || (escaped && same_name(port.name.substr(1), rest)))
          append(result, mod.hierarchyname + "/" + port.name);
        continue;
      }
      std::string portname = port.name;
      replace_busexpansion(portname, 0);
      const std::string candidate = mod.hierarchyname + "/" + portname;
      const std::string bare = escaped ? portname.substr(1) : std::string();
      if (test(exact && !hierarchical ? portname : candidate) ||
          (escaped && test(exact && !hierarchical ? bare : mod.hierarchyname + "/" + bare)))
        append(result, candidate);
    }
  };
  // Without -hierarchical the top module alone is a candidate: the other modules need no visit.
  if (!hierarchical) {
    if (d.modules.valid(d.topmodule)) visit(d.topmodule, d.modules[d.topmodule]);
  } else {
    d.modules.for_each([&](hashref m, const KeyedSlot<ModuleRec>& slot) { visit(m, slot.rec); });
  }
  return true;
}

int get_ports_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_PORTS_USAGE);
  if (objc < 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string last = args.word(objc - 1);
  for (const char* sw : GET_PORTS_SWITCHES)
    if (last == sw) return args.usage(), TCL_ERROR;
  // A refused query fails: an empty answer would read as "no such ports" to the command it feeds.
  if (args.has("-of_objects")) {
    print_error("ERROR: Parameter -of_objects NOT Supported on Current Version.\n");
    return TCL_ERROR;
  }
  if (args.has("-exact") && args.has("-regexp")) {
    print_error("ERROR: Parameters -exact and -regex are Mutually Exclusive.\n");
    return TCL_ERROR;
  }
  const direction_filter filter = port_direction_filter(args);
  if (filter.direction == PORT_UNKNOWN) warn_filter_not_applied(args);
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_SetObjResult(interp, result);
  const DesignStep& d = design[currentflowstep];
  for (const std::string& pattern : pattern_words(args, GET_PORTS_SWITCHES)) {
    int before = 0;
    Tcl_ListObjLength(nullptr, result, &before);
    if (!match_ports(pattern, d, args, result, filter)) {
      Tcl_ResetResult(interp);
      return TCL_ERROR;
    }
    warn_unmatched(args, "port", pattern, result, before);
  }
  return TCL_OK;
}

// all_inputs / all_outputs: get_ports over every top-level input or output; with `noclocks`
// without the ports clocks are defined on.
int all_ports(Tcl_Interp* interp, const char* direction, bool noclocks) {
  Tcl_Obj* words[] = {Tcl_NewStringObj("get_ports", -1), Tcl_NewStringObj(direction, -1), Tcl_NewStringObj("*", -1)};
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  const int status = Tcl_EvalObjv(interp, 3, words, 0);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  if (status == TCL_OK && noclocks) {
    int n = 0;
    Tcl_Obj** elems = nullptr;
    Tcl_Obj* kept = Tcl_NewListObj(0, nullptr);
    if (Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp), &n, &elems) == TCL_OK) {
      for (int i = 0; i < n; ++i) {
        hashref g;
        if (find_gatepin(Tcl_GetString(elems[i]), g) && find_clock_by_indices(g) >= 0) continue;
        Tcl_ListObjAppendElement(nullptr, kept, elems[i]);
      }
    }
    Tcl_SetObjResult(interp, kept);
  }
  print_command_result(interp, status);
  return status;
}

int all_inputs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-no_clocks?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  return all_ports(interp, "-inputs", args.has("-no_clocks"));
}
int all_outputs_TCL(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
  return all_ports(interp, "-outputs", false);
}

// get_clocks: the clocks by name, as the -clock switches of the constraint commands take them.
// The commands that take pins and ports leave a clock given to them out, with a WARNING
// (listed_clock), so that it is never constrained as the port of its name.
const char* const GET_CLOCKS_USAGE = "?<patterns>? ?-quiet? ?-regexp | -exact? ?-nocase? ?-filter <expression>?";
const std::vector<const char*> GET_CLOCKS_SWITCHES = {"-quiet", "-regexp", "-nocase", "-filter", "-exact"};

int get_clocks_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_CLOCKS_USAGE);
  if (args.has("-exact") && args.has("-regexp")) {
    print_error("ERROR: Parameters -exact and -regex are Mutually Exclusive.\n");
    return TCL_ERROR;
  }
  const int filter = args.find("-filter");
  if (filter > 0 && filter + 1 >= objc) return args.usage(), TCL_ERROR;
  warn_filter_not_applied(args);
  std::vector<std::string> patterns = pattern_words(args, GET_CLOCKS_SWITCHES);
  // Without a pattern, as with "*": every clock.
  const bool all = patterns.empty();
  if (all) patterns.emplace_back("*");
  pattern_test test(all ? pattern_test::GLOB : pattern_kind(args), args.has("-nocase"));
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_SetObjResult(interp, result);
  for (const std::string& pattern : patterns) {
    if (!test.set(pattern)) {
      Tcl_ResetResult(interp);
      return TCL_ERROR;
    }
    int before = 0;
    Tcl_ListObjLength(nullptr, result, &before);
    for (const clocksarray_record& c : clocksarray)
      if (test(c.name)) append(result, c.name);
    if (!all) warn_unmatched(args, "clock", pattern, result, before);
  }
  return TCL_OK;
}

int all_clocks_TCL(ClientData, Tcl_Interp* interp, int, Tcl_Obj* const[]) {
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (const clocksarray_record& c : clocksarray) append(result, c.name);
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// The collection commands of constraint files, on the lists the queries answer: objects are
// the same when their names are, as the queries write every port, pin and clock one way.
bool collection_elements(Tcl_Interp* interp, Tcl_Obj* list, int& n, Tcl_Obj**& elems) {
  if (Tcl_ListObjGetElements(interp, list, &n, &elems) == TCL_OK) return true;
  print_error("ERROR: Invalid list %s: %s.\n", Tcl_GetString(list), Tcl_GetStringResult(interp));
  return false;
}

// remove_from_collection: the elements of the first list that are not in the second one; with
// -intersect those that are.
int remove_from_collection_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-intersect? <collection> <objects>");
  std::vector<Tcl_Obj*> operands;
  if (!constraint_operands(args, {"<collection>", "<objects>"}, operands)) return TCL_ERROR;
  int n = 0, m = 0;
  Tcl_Obj **elems = nullptr, **objects = nullptr;
  if (!collection_elements(interp, operands[0], n, elems) || !collection_elements(interp, operands[1], m, objects))
    return TCL_ERROR;
  std::unordered_set<std::string_view> named;
  for (int i = 0; i < m; ++i) named.insert(Tcl_GetString(objects[i]));
  const bool intersect = args.has("-intersect");
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (int i = 0; i < n; ++i)
    if ((named.count(Tcl_GetString(elems[i])) > 0) == intersect) Tcl_ListObjAppendElement(nullptr, result, elems[i]);
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// add_to_collection: the elements of the first list, then those of the second; with -unique
// each object once.
int add_to_collection_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<collection> <objects> ?-unique?");
  std::vector<Tcl_Obj*> operands;
  if (!constraint_operands(args, {"<collection>", "<objects>"}, operands)) return TCL_ERROR;
  const bool unique = args.has("-unique");
  std::unordered_set<std::string_view> seen;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  for (Tcl_Obj* list : operands) {
    int n = 0;
    Tcl_Obj** elems = nullptr;
    if (!collection_elements(interp, list, n, elems)) {
      Tcl_DecrRefCount(result);
      return TCL_ERROR;
    }
    for (int i = 0; i < n; ++i)
      if (!unique || seen.insert(Tcl_GetString(elems[i])).second) Tcl_ListObjAppendElement(nullptr, result, elems[i]);
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// get_pins: component pins of a known direction, by pattern over "component/pin", or with
// -of_objects every pin of the listed components (by glob: of every component whose key ends
// with the object).
int get_pins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_PINS_USAGE);
  if (objc < 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  if (args.has("-exact") && args.has("-regexp")) {
    print_error("ERROR: Parameters -exact and -regex are Mutually Exclusive.\n");
    return TCL_ERROR;
  }
  warn_filter_not_applied(args);
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  Tcl_SetObjResult(interp, result);
  const int objects = args.find("-of_objects");
  std::vector<std::string> names;
  if (objects > 0) {
    if (objects + 1 >= objc) return args.usage(), TCL_ERROR;
    int n = 0;
    Tcl_Obj** elems = nullptr;
    if (Tcl_ListObjGetElements(nullptr, objv[objects + 1], &n, &elems) != TCL_OK) return TCL_OK;
    for (int k = 0; k < n; ++k) {
      // Of each element its first word.
      int m = 0;
      Tcl_Obj** words = nullptr;
      if (Tcl_ListObjGetElements(nullptr, elems[k], &m, &words) != TCL_OK || m == 0) continue;
      names.emplace_back(Tcl_GetString(words[0]));
    }
  } else {
    names = pattern_words(args, GET_PINS_SWITCHES);
  }
  const bool exact = args.has("-exact");
  pattern_test test(pattern_kind(args), args.has("-nocase"));
  const DesignStep& d = design[currentflowstep];
  std::string candidate, path, pathcandidate;
  for (const std::string& name : names) {
    std::string text = name;
    if (!exact) text = objects > 0 ? "*" + name + "/*" : "*" + name;
    if (args.has("-regexp")) text = name;
    if (!test.set(text)) {
      Tcl_ResetResult(interp);
      return TCL_ERROR;
    }
    int before = 0;
    Tcl_ListObjLength(nullptr, result, &before);
    d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& slot) {
      if (slot.name.empty() || !library.libhash.valid(slot.rec.libcell)) return;
      // A cell of a submodule is keyed by its module's name, but reports name it through the
      // instances from the top (top/u_core/u_rs/_41_): it is found by either name, and listed
      // by its key.
      path.clear();
      if (!d.modules.valid(slot.rec.module) || slot.rec.module != d.topmodule) {
        path = get_component_hierarchy_path(c, currentflowstep);
        if (path == slot.name) path.clear();
      }
      if (exact && objects > 0 && !test(slot.name) && (path.empty() || !test(path))) return;
      for (const libpin_record& pin : library.libhash[slot.rec.libcell].pins) {
        if (pin.direction == LIBPIN_UNKNOWN) continue;
        candidate.assign(slot.name).append("/").append(pin.name);
        bool match = (exact && objects > 0) || test(candidate);
        if (!match && !path.empty()) match = test(pathcandidate.assign(path).append("/").append(pin.name));
        if (match) append(result, candidate);
      }
    });
    warn_unmatched(args, "pin", name, result, before);
  }
  return TCL_OK;
}

// The word count of a listing: the command word, one per flag present and two per switch with a
// value present.
int expected_words(const CommandArgs& args, const std::vector<const char*>& flags,
                   const std::vector<const char*>& valued) {
  int n = 1;
  for (const char* f : flags) n += args.has(f) ? 1 : 0;
  for (const char* v : valued) n += args.has(v) ? 2 : 0;
  return n;
}

int get_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_COMPONENTS_USAGE);
  if (!args.count_between(1, 5)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const bool all = args.has("-all"), bymodule = args.has("-module"), bygroup = args.has("-RHgroup");
  if (objc != expected_words(args, {"-all"}, {"-module", "-RHgroup", "-flowstep"}) ||
      int(all) + int(bymodule) + int(bygroup) > 1)
    return args.usage(), TCL_ERROR;
  int step = 0;
  if (!args.flowstep_after(step)) return TCL_ERROR;
  const DesignStep& d = design[step];
  if (!d.components.built()) {
    print_error("ERROR: Requested componenthash flowstep is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  if (bymodule) {
    if (!d.modules.built()) {
      print_error("ERROR: Requested modulehash flowstep is empty.\n");
      Tcl_DecrRefCount(result);
      return TCL_ERROR;
    }
    const std::string name = args.word(args.find("-module") + 1);
    // Its own components only, not those of its submodules.
    d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& m) {
      if (m.name != name) return;
      for (hashref c : m.rec.components)
        if (d.components.valid(c)) append(result, d.components.name(c));
    });
  } else if (bygroup) {
    if (RHgroups.empty()) {
      print_error("ERROR: RHgroup-structure is empty.\n");
      Tcl_DecrRefCount(result);
      return TCL_ERROR;
    }
    const std::string name = args.word(args.find("-RHgroup") + 1);
    for (const RHgroups_record& g : RHgroups) {
      if (g.name != name) continue;
      for (hashref c : g.components)
        if (d.components.valid(c)) append(result, d.components.name(c));
    }
  } else {
    d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& c) { append(result, c.name); });
  }
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

int get_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_MODULES_USAGE);
  if (!args.count_between(1, 4)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  if (objc != expected_words(args, {"-all"}, {"-flowstep"})) return args.usage(), TCL_ERROR;
  int step = 0;
  if (!args.flowstep_after(step)) return TCL_ERROR;
  const DesignStep& d = design[step];
  if (!d.modules.built()) {
    print_error("ERROR: Requested modulehash flowstep is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& m) { append(result, m.name); });
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// get_gatepins: the selectors filter by the gatepin kind, which exists only while
// cross-referencing is on; without it every selector lists every gatepin.
int get_gatepins_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, GET_GATEPINS_USAGE);
  if (!args.count_between(1, 4)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const std::vector<const char*> selectors = {"-all", "-componentpin", "-moduleport", "-toplevelIO"};
  int chosen = 0, mask = 0;
  for (const char* s : selectors) chosen += args.has(s) ? 1 : 0;
  if (chosen > 1 || objc != expected_words(args, selectors, {"-flowstep"})) return args.usage(), TCL_ERROR;
  int step = 0;
  if (!args.flowstep_after(step)) return TCL_ERROR;
  if (globalcrossreferencing == 1) {
    if (args.has("-componentpin")) mask = GATEPIN_COMPONENT;
    if (args.has("-moduleport")) mask = GATEPIN_MODULEPORT;
    if (args.has("-toplevelIO")) mask = GATEPIN_TOPLEVEL;
  }
  const DesignStep& d = design[step];
  if (!d.gatepins.built()) {
    print_error("ERROR: Requested gatepinhash flowstep is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& g) {
    if (mask == 0 || (g.rec.kind & mask)) append(result, g.name);
  });
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

// all_component_outputs: the component output pins; with -list_format in the form Tcl reads
// back as one name (backslashes doubled, then the brackets escaped). Without cross-referencing
// the library pin direction tells the outputs.
int all_component_outputs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-list_format?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool listformat = args.has("-list_format");
  const int step = currentflowstep;
  Tcl_Obj* result = Tcl_NewListObj(0, nullptr);
  std::string text;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
    bool output;
    if (globalcrossreferencing == 1) {
      output = slot.rec.kind == (GATEPIN_COMPONENT | GATEPIN_OUTPUT);
    } else {
      hashref cell;
      const int pin = get_gatepin_libindices(g, cell, step);
      output = pin >= 0 && library.libhash[cell].pins[size_t(pin)].direction == LIBPIN_OUTPUT;
    }
    if (!output) return;
    text = slot.name;
    if (listformat) {
      replace_substring(text, "\\", "\\\\", 0);
      replace_substring(text, "[", "\\[", 0);
      replace_substring(text, "]", "\\]", 0);
    }
    append(result, text);
  });
  Tcl_SetObjResult(interp, result);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"get_ports", get_ports_TCL},
    {"all_inputs", all_inputs_TCL},
    {"all_outputs", all_outputs_TCL, ""},
    {"get_clocks", get_clocks_TCL},
    {"all_clocks", all_clocks_TCL, ""},
    {"remove_from_collection", remove_from_collection_TCL},
    {"add_to_collection", add_to_collection_TCL},
    {"get_pins", get_pins_TCL},
    {"get_components", get_components_TCL},
    {"get_modules", get_modules_TCL},
    {"get_gatepins", get_gatepins_TCL},
    {"all_component_outputs", all_component_outputs_TCL},
});

}  // namespace
