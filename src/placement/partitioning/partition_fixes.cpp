// Fix files: components pinned to mlpartitions before a partitioning run, one "<component>
// <partition>" line each (blanks and/or commas between), and the commands that load and drop them.
#include "placement/partitioning/partition_fixes.h"

#include <tcl.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "io/mapped_file.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "shell/command_registry.h"
#include "shell/messages.h"

per_flow_step<std::vector<int>> mlpartitionfixedobjectspartitionslists;

std::unordered_map<hashref, int, hashref_hash> fixed_partitions(int fs) {
  std::unordered_map<hashref, int, hashref_hash> pins;
  const auto& ids = mlpartitionfixedobjects[fs];
  const auto& parts = mlpartitionfixedobjectspartitionslists[fs];
  for (size_t i = 0; i < ids.size() && i < parts.size(); ++i)
    if (ids[i].type == MLOBJECT_COMPONENT) pins.emplace(ids[i].component(), parts[i]);
  return pins;
}

namespace {

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::string w;
  for (char c : line) {
    if (c == ',' || c == ' ' || c == '\n' || c == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(w);
  return words;
}

bool whole_int(const std::string& w, int& out) {
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(w.c_str(), &end, 10);
  if (end == w.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

const char* const FIXUSAGE = "<filename>";

int load_mlpartition_fix_file_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, FIXUSAGE);
  if (objc != 2) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters exist! You must Delete Multi-Level Clusters before reading a mlpartition "
                "fix file.\n");
    return TCL_ERROR;
  }
  const std::string path = args.word(1);
  std::string text;
  if (!read_regular_file(path, text)) {
    print_error("ERROR: TCL Error unable to read %s.\n", path.c_str());
    args.usage();
    return TCL_ERROR;
  }
  // The whole file is read before anything is pinned: a bad line refuses the file and keeps
  // the pins of the files loaded before.
  std::vector<mlobject> ids;
  std::vector<int> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::vector<std::string> words = words_of(text.substr(start, end - start));
    start = end + 1;
    if (words.empty()) continue;
    printf("DEBUG: component name (%s), ", words[0].c_str());
    hashref c;
    const bool found = design[fs].components.find(words[0], c);
    int p = 0;
    const bool complete = words.size() >= 2 && whole_int(words[1], p);
    printf("component partition (%d)\n", p);
    if (!found) {
      print_error("ERROR: Specified Component %s, does not exist!\n", words[0].c_str());
      return TCL_ERROR;
    }
    if (!complete) {
      print_error("ERROR: TCL Error uncompleted line found. Lines should be <component name> <partition index>.\n");
      return TCL_ERROR;
    }
    ids.push_back(mlobject{MLOBJECT_COMPONENT, mlobject_id_record{c.bucket, c.slot, 0}});
    parts.push_back(p);
  }
  auto& have = mlpartitionfixedobjects[fs];
  auto& haveparts = mlpartitionfixedobjectspartitionslists[fs];
  haveparts.resize(have.size(), 0);
  have.insert(have.end(), ids.begin(), ids.end());
  haveparts.insert(haveparts.end(), parts.begin(), parts.end());
  print_success("INFO: Multi-Level Partitioning fixed objects are successfully loaded\n");
  return TCL_OK;
}

int remove_mlpartition_fix_file_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  std::vector<mlobject>().swap(mlpartitionfixedobjects[fs]);
  std::vector<int>().swap(mlpartitionfixedobjectspartitionslists[fs]);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_mlpartition_fix_file", load_mlpartition_fix_file_TCL},
    {"remove_mlpartition_fix_file", remove_mlpartition_fix_file_TCL, ""},
});

}  // namespace
