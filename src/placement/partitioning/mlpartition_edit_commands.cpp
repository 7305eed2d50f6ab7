// The edits of the mlpartitions: dissolving one, merging two, and new boxes for all or one.
#include <tcl.h>

#include <string>

#include "netlist/tables/flow_step.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_edits.h"
#include "placement/partitioning/mlpartition_files.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// An index read from a word that must name an existing mlpartition; false after its line.
bool read_index(Tcl_Obj* word, const char* unreadable, uint64_t& out, int fs) {
  long v = 0;
  if (read_number(word, v) != number_read::ok) {
    print_error("%s", unreadable);
    return false;
  }
  if (v < 0 || uint64_t(v) >= mlpartitions[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Partition Index, was Expecting Multi-Level Partition index lower than %d!\n",
                mlpartitionssize(fs));
    return false;
  }
  out = uint64_t(v);
  return true;
}

int eco_flatten_mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<index>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs) || !mlobjectsCCs[fs].built) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  uint64_t index = 0;
  if (!read_index(args.obj(1), "ERROR: TCL Error reading Multi-Level Partition index\n", index, fs)) return TCL_ERROR;
  return dissolve_mlpartition(index, fs) ? TCL_OK : TCL_ERROR;
}

int eco_merge_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<source MLP index> <destination MLP index");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  if (!mlobjectsCCs[fs].built) {
    print_error("ERROR: MlobjectsCCs NOT created yet\n");
    return TCL_ERROR;
  }
  uint64_t source = 0, destination = 0;
  if (!read_index(args.obj(1), "ERROR: TCL Error reading Source Multi-Level Partition index\n", source, fs) ||
      !read_index(args.obj(2), "ERROR: TCL Error reading Destination Multi-Level Partition index\n", destination, fs))
    return TCL_ERROR;
  if (source == destination) {
    print_error("ERROR: Cannot merge Multi-Level Partition %lu into itself!\n", (unsigned long)source);
    return TCL_ERROR;
  }
  return merge_mlpartitions(source, destination, fs) ? TCL_OK : TCL_ERROR;
}

int eco_reshape_mlpartitions_to_core_aspect_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions Uninitialised!\n");
    return TCL_ERROR;
  }
  reshape_mlpartitions_to_core_aspect(fs);
  return TCL_OK;
}

int eco_reshape_mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <mlpartition name> ?-height <mlpartition height>?\?-width <mlpartition width>?\?-aspectratio "
                   "<mlpartition aspectratio>?;\n");
  if (!args.count_between(2, 8)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions Uninitialised!\n");
    return TCL_ERROR;
  }
  int present = 0;
  for (const char* sw : {"-name", "-height", "-width", "-aspectratio"}) present += args.has(sw) ? 1 : 0;
  if (objc != 1 + 2 * present && !(objc == 2 + 2 * present && !args.has("-name"))) return args.usage(), TCL_ERROR;
  const int nameat = args.find("-name");
  if (nameat == objc - 1) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Partition Name!\n");
    return TCL_ERROR;
  }
  const std::string name = args.word(nameat > 0 ? nameat + 1 : 1);
  if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
  if (name.compare(0, 3, "MLP") != 0 || name.size() == 3 ||
      name.find_first_not_of("0123456789", 3) != std::string::npos) {
    print_error("ERROR: Invalid Multi-Level Partition Name %s, must be of the form MLP<index>!\n", name.c_str());
    return TCL_ERROR;
  }
  const uint64_t index = get_mlpartition_index_by_hash(name);
  if (index >= mlpartitions[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Partition Index, was Expecting Multi-Level Partition index lower than %d!\n",
                mlpartitionssize(fs));
    return TCL_ERROR;
  }
  struct size_switch {
    const char* name;
    const char* missing;
    const char* unreadable;
    int given = 0;
    double value = 0;
  } sizes[] = {
      {"-height", "ERROR: Invalid, or Unspecified Multi-Level Partition height!\n",
       "ERROR: TCL Error reading -height argument\n"},
      {"-width", "ERROR: Invalid, or Unspecified Multi-Level Partition width!\n",
       "ERROR: TCL Error reading -width argument\n"},
      {"-aspectratio", "ERROR: Invalid, or Unspecified Multi-Level Partition aspectratio!\n",
       "ERROR: TCL Error reading -aspectratio argument\n"},
  };
  for (size_switch& s : sizes) {
    const int at = args.find(s.name);
    if (at == 0) continue;
    if (at == objc - 1) {
      print_error("%s", s.missing);
      return TCL_ERROR;
    }
    if (read_number(args.obj(at + 1), s.value) != number_read::ok) {
      print_error("%s", s.unreadable);
      return TCL_ERROR;
    }
    s.given = 1;
  }
  // A ratio of 0 or below is no box shape; a negative size none either.
  if ((sizes[2].given && sizes[2].value <= 0) || sizes[0].value < 0 || sizes[1].value < 0) {
    print_error("%s", sizes[2].given && sizes[2].value <= 0 ? sizes[2].missing
                      : sizes[0].value < 0                  ? sizes[0].missing
                                                            : sizes[1].missing);
    return TCL_ERROR;
  }
  set_mlpartition_BB_size(index, sizes[0].given, sizes[1].given, sizes[2].given, fs, sizes[0].value, sizes[1].value,
                          sizes[2].value);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"eco_flatten_mlpartition", eco_flatten_mlpartition_TCL},
    {"eco_merge_mlpartitions", eco_merge_mlpartitions_TCL},
    {"eco_reshape_mlpartitions_to_core_aspect", eco_reshape_mlpartitions_to_core_aspect_TCL, ""},
    {"eco_reshape_mlpartition", eco_reshape_mlpartition_TCL},
});

}  // namespace
