// The mlpartition script commands: saving the mlpartitions (with the mlclusters and the
// partitioner parameters) as a script, loading one, making one mlpartition from named members,
// and printing the table into a file.
#include <tcl.h>

#include <string>
#include <utility>
#include <vector>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "io/replay_files.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_replay.h"
#include "placement/floorplan/default_floorplan.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_files.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int save_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!mlobjectsCCs[fs].built) {
    print_error("ERROR: MlobjectsCCs Uninitialised\n");
    return TCL_ERROR;
  }
  if (!mlpartitions_exist(fs)) {
    print_info("INFO: There is nothing to save! Multi-level Partitions Uninitialised!\n");
    return TCL_ERROR;
  }
  const std::string file = args.word(1);
  if (file.empty()) {
    print_error("ERROR: Unable to read file name\n");
    return TCL_ERROR;
  }
  OutputFile out;
  if (!out.open(file)) {
    print_error("ERROR: Unable to create requested file %s\n", file.c_str());
    return TCL_ERROR;
  }
  savetclheader(out.get(), fs);
  // A script that would not rebuild the mlpartitions replaces nothing.
  if (export_mlclusters(out.get(), fs) != 0) {
    out.discard();
    print_error("ERROR: Multi-Level Clusters saving Failed!\n");
    return TCL_ERROR;
  }
  if (export_mlpartitions(out.get(), fs) != 0) {
    out.discard();
    print_error("ERROR: Multi-Level Partitions saving Failed!\n");
    return TCL_ERROR;
  }
  if (!out.commit("Multi-Level Partitions")) {
    print_error("ERROR: Multi-Level Partitions saving Failed!\n");
    return TCL_ERROR;
  }
  print_info("INFO: Multi-Level Clusters saved Successfully!\n");
  print_info("INFO: Multi-Level Partitions saved Successfully!\n");
  return TCL_OK;
}

int load_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const std::string file = args.word(1);
  if (file.empty()) {
    print_error("ERROR: Unable to read file name\n");
    return TCL_ERROR;
  }
  return load_replay_file(interp, file, currentflowstep);
}

const char* const CREATEUSAGE =
    "-name <mlpartition name> ?-height <mlpartition height>?\?-width <mlpartition width>?\?-aspectratio <mlpartition "
    "aspectratio>?{<member1> <member2> ... <membern>};\n";

// A size switch's value: absent 0; unreadable or negative refused with its line.
bool read_size(const CommandArgs& args, const char* sw, const char* unreadable, const char* negative, int& given,
               double& value) {
  const int at = args.find(sw);
  given = at > 0 ? 1 : 0;
  value = 0;
  if (!given) return true;
  if (read_number(args.obj(at + 1), value) != number_read::ok) {
    print_error("%s", unreadable);
    return false;
  }
  if (value < 0) {
    print_error("%s", negative);
    return false;
  }
  return true;
}

int create_mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CREATEUSAGE);
  if (!args.count_between(2, 10)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!ensure_default_floorplan(interp)) return TCL_ERROR;
  if (!mlobjectsCCs[fs].built) {
    print_error("ERROR: MlobjectsCCs Uninitialised.\n");
    return TCL_ERROR;
  }
  int present = 0;
  for (const char* sw : {"-name", "-height", "-width", "-aspectratio"}) present += args.has(sw) ? 1 : 0;
  if (objc != 2 + 2 * present) return args.usage(), TCL_ERROR;
  const uint64_t next = mlpartitions[fs].size();
  if (args.has("-name")) {
    const int at = args.find("-name");
    if (at == objc - 1) {
      print_error("ERROR: Invalid, or Unspecified Multi-Level Partition Name!\n");
      return TCL_ERROR;
    }
    const std::string name = args.word(at + 1);
    if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
    uint64_t index = 0;
    if (name.compare(0, 3, "MLP") != 0 || name.size() == 3 ||
        name.find_first_not_of("0123456789", 3) != std::string::npos) {
      print_error("ERROR: Invalid Multi-Level Partition Name %s, must be of the form MLP<index>!\n", name.c_str());
      return TCL_ERROR;
    }
    index = get_mlpartition_index_by_hash(name);
    if (index != next) {
      print_error("ERROR: Invalid Multi-Level Partition Index, was Expecting Multi-Level Partition %ld!\n", long(next));
      return TCL_ERROR;
    }
  }
  int hgiven = 0, wgiven = 0, argiven = 0;
  double height = 0, width = 0, ratio = 0;
  if (!read_size(args, "-height", "ERROR: TCL Error reading -height argument\n",
                 "ERROR: Invalid, or Unspecified Multi-Level Partition Height\n", hgiven, height) ||
      !read_size(args, "-width", "ERROR: TCL Error reading -width argument\n",
                 "ERROR: Invalid, or Unspecified Multi-Level Partition Weight\n", wgiven, width) ||
      !read_size(args, "-aspectratio", "ERROR: TCL Error reading -aspectratio argument\n",
                 "ERROR: Invalid, or Unspecified Multi-Level Partition Aspect Ratio\n", argiven, ratio))
    return TCL_ERROR;
  // A ratio of 0 is no box shape.
  if (argiven && ratio <= 0) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Partition Aspect Ratio\n");
    return TCL_ERROR;
  }
  if (hgiven && wgiven && argiven) {
    print_error("ERROR: TCL Error reading Multi-Level Partition BB characteristics. Only two of them must be "
                "inserted\n");
    return TCL_ERROR;
  }
  Tcl_Obj** elements = nullptr;
  int n = 0;
  if (Tcl_ListObjGetElements(interp, objv[objc - 1], &n, &elements) != TCL_OK) {
    Tcl_ResetResult(interp);
    print_error("ERROR: TCL Error reading Multi-Level Partition Members.\n");
    return TCL_ERROR;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i + 1 < n; i += 2) {
    int parts = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(interp, elements[i], &parts, &words) != TCL_OK) {
      Tcl_ResetResult(interp);
      print_error("ERROR: TCL Error reading Cell Name\n");
      return TCL_ERROR;
    }
    if (Tcl_ListObjGetElements(interp, elements[i + 1], &parts, &words) != TCL_OK) {
      Tcl_ResetResult(interp);
      print_error("ERROR: TCL Error reading Cell Type\n");
      return TCL_ERROR;
    }
    pairs.emplace_back(Tcl_GetString(elements[i]), Tcl_GetString(elements[i + 1]));
  }
  // A name without its kind word is no member.
  if (n % 2 == 1) {
    print_error("ERROR: TCL Error reading Cell Type\n");
    return TCL_ERROR;
  }
  std::vector<mlobject> members;
  if (!resolve_mlpartition_members(pairs, members, fs)) return TCL_ERROR;
  if (!add_mlpartition(members, hgiven, wgiven, argiven, height, width, ratio, fs)) return TCL_ERROR;
  return TCL_OK;
}

int report_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-file <filename>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  // The name goes to the redirection as it is: never re-read as a command.
  const std::string file = args.word(2);
  if (redirect_to_file(file.c_str(), "w") != REDIRECT_OK) {
    print_error("ERROR: Cannot open file %s for writing!\n", file.c_str());
    return TCL_ERROR;
  }
  dump_mlpartitions(fs);
  if (close_redirection() != LOG_CLOSED) return TCL_ERROR;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_mlpartitions", save_mlpartitions_TCL},
    {"load_mlpartitions", load_mlpartitions_TCL},
    {"create_mlpartition", create_mlpartition_TCL},
    {"report_mlpartitions", report_mlpartitions_TCL},
});

}  // namespace
