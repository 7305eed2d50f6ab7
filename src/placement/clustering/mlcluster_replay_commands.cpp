// Reading multi-level clusters back: a replay script, one replay line, and the interactive
// and the older cluster-creation commands. Every member is checked before anything changes.
#include <tcl.h>

#include <cmath>
#include <string>
#include <vector>

#include "io/replay_files.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlcluster_replay.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/floorplan/default_floorplan.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

// The cluster name after switch word k, "MLC<index>": false after its ERROR line, or after the
// usage when a switch stands in its place.
bool name_after(CommandArgs& args, int k, std::string& name, uint64_t& index) {
  if (k < 0 || k + 1 >= args.count()) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster Name!\n");
    return false;
  }
  name = args.word(k + 1);
  if (name[0] == '-') {
    args.usage();
    return false;
  }
  if (!parse_mlcluster_name(name, index)) {
    print_error("ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!\n");
    return false;
  }
  return true;
}

bool design_and_floorplan(Tcl_Interp* interp) {
  if (!check_design_loaded()) return false;
  return ensure_default_floorplan(interp);
}

// The structural-cluster tables, built when absent and kept (the replay lines share them).
void keep_structural_tables(int fs) {
  if (componentclusterindexhash && !sclusterWH.empty()) return;
  init_componentclusterindexhash(fs);
  create_componentclusterindexhash(fs);
  sclusterWH.clear();
  get_clusters_WH(sclusterWH, fs);
}

// The elements of a list word; false after `error`.
bool list_words(Tcl_Obj* word, std::vector<std::string>& out, const char* error) {
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, word, &n, &items) != TCL_OK) {
    print_error("%s", error);
    return false;
  }
  out.clear();
  for (int i = 0; i < n; ++i) out.emplace_back(Tcl_GetString(items[i]));
  return true;
}

// The last word of a cluster line: its members as name and type pairs; false after the error.
bool member_words(Tcl_Obj* word, std::vector<std::string>& out) {
  if (!list_words(word, out, "ERROR: TCL Error reading Multi-Level Cluster Members.\n")) return false;
  if (out.size() % 2 == 0) return true;
  print_error("ERROR: TCL Error reading Multi-Level Cluster Members. There are members with unspecified type\n");
  return false;
}

// A value switch of the creation commands: absent, or followed by a word read as a number.
bool optional_double(const CommandArgs& args, const char* sw, bool& given, double& v, const char* unspecified,
                     const char* unreadable) {
  const int k = args.find(sw);
  given = k > 0;
  if (!given) return true;
  if (k + 1 >= args.count()) {
    print_error("%s", unspecified);
    return false;
  }
  return args.double_after(sw, v, unreadable);
}

// The offsets and the reference: both offsets or none.
bool placement_switches(const CommandArgs& args, mlrecord_setup& setup) {
  bool xg = false, yg = false;
  if (!optional_double(args, "-xoffset", xg, setup.x, "ERROR: Invalid, or Unspecified Multi-Level Cluster Xoffset!\n",
                       "ERROR: TCL Error reading -xoffset argument\n") ||
      !optional_double(args, "-yoffset", yg, setup.y, "ERROR: Invalid, or Unspecified Multi-Level Cluster Yoffset!\n",
                       "ERROR: TCL Error reading -yoffset argument\n"))
    return false;
  if (xg != yg) {
    print_error("ERROR: TCL Error reading Multi-Level Cluster xoffset and yoffset. Either both of them will be "
                "specified or non of them!\n");
    return false;
  }
  setup.place = xg;
  setup.reference = placementlocationreference;
  const int k = args.find("-locationref");
  if (k > 0) {
    if (k + 1 >= args.count()) {
      print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster LocationRef!\n");
      return false;
    }
    if (!args.int_after("-locationref", setup.reference, "ERROR: TCL Error reading -locationref argument\n")) return false;
  }
  return true;
}

void after_record(bool placed) {
  if (placed && showgui) eco_update_drawbuffer();
}

int load_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<filename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const std::string file = args.word(1);
  if (file.empty()) {
    print_error("ERROR: Unable to read file name\n");
    return TCL_ERROR;
  }
  return load_replay_file(interp, file, currentflowstep);
}

int load_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<mlclustername> \n<mlcluster level> \n<mlcluster height> \n<mlcluster width> \n-xoffset <mlcluster "
                   "xoffset> \n-yoffset <mlcluster yoffset> \n-locationref <mlcluster locationref <0 tpleft | 1 centre> "
                   "> \n{<member1> <member2> ... <membern>} \n");
  if (objc != 6 && objc != 12) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!design_and_floorplan(interp)) return TCL_ERROR;
  uint64_t index = 0;
  const std::string name = args.word(1);
  if (!parse_mlcluster_name(name, index)) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster Name!\n");
    return TCL_ERROR;
  }
  if (index != mlclusters[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Cluster Index, must be %lu!\n", (unsigned long)mlclusters[fs].size());
    return TCL_ERROR;
  }
  long level = 0;
  mlrecord_setup setup;
  if (!args.long_at(2, level, "ERROR: TCL Error reading -level argument\n") ||
      !args.double_at(3, setup.height, "ERROR: TCL Error reading -height argument\n") ||
      !args.double_at(4, setup.width, "ERROR: TCL Error reading -width argument\n") || !placement_switches(args, setup))
    return TCL_ERROR;
  std::vector<std::string> words;
  if (!member_words(args.obj(objc - 1), words)) return TCL_ERROR;
  // Every member checked before the model changes: a refused line leaves no trace.
  std::vector<mlmember_spec> members(words.size() / 2);
  for (size_t i = 0; i < members.size(); ++i)
    if (!resolve_mlcluster_member(words[2 * i], words[2 * i + 1], members[i], fs)) return TCL_ERROR;
  if (level < 1 || !check_new_mlcluster_level(uint64_t(level), members, fs)) {
    if (level < 1) print_error("ERROR: TCL Error reading -level argument\n");
    return TCL_ERROR;
  }
  keep_structural_tables(fs);
  const bool zero = std::fabs(setup.height) < 1e-6 || std::fabs(setup.width) < 1e-6;
  setup.hgiven = setup.wgiven = zero ? 0 : 1;
  if (!add_mlcluster_record(name, uint64_t(level), members, setup, fs)) return TCL_ERROR;
  after_record(setup.place);
  print_info("INFO: %lu MLClusters Exist.\n", (unsigned long)mlclusters[fs].size());
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  return TCL_OK;
}

int create_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <mlcluster name> \n-level <mlcluster level> \n-height <mlcluster height> \n-width <mlcluster "
                   "width> \n-aspectratio <mlcluster aspectratio> \n-utilisation <mlcluster utilisation> \n-xoffset "
                   "<mlcluster xoffset> \n-yoffset <mlcluster yoffset> \n-locationref <mlcluster locationref <0 centre "
                   "| 1 topleft> > \n{<member1> (type1) <member2> (type2) ... <membern> (typen)} \n");
  if (objc < 2 || objc > 20) return args.usage(), TCL_ERROR;
  int switches = 0;
  for (const char* s : {"-name", "-level", "-height", "-width", "-aspectratio", "-utilisation", "-xoffset", "-yoffset",
                        "-locationref"})
    switches += args.has(s);
  if (objc != 2 * (switches + 1)) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!design_and_floorplan(interp)) return TCL_ERROR;
  const uint64_t next = mlclusters[fs].size();
  if (args.has("-name")) {
    std::string name;
    uint64_t index = 0;
    if (!name_after(args, args.find("-name"), name, index)) return TCL_ERROR;
    if (index != next) {
      print_error("ERROR: Invalid Multi-Level Cluster Index, must be %lu!\n", (unsigned long)next);
      return TCL_ERROR;
    }
  }
  long level = 1;
  const bool levelgiven = args.has("-level");
  if (levelgiven) {
    if (args.find("-level") + 1 >= objc) {
      print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster Level!\n");
      return TCL_ERROR;
    }
    if (!args.long_after("-level", level, "ERROR: TCL Error reading -level argument\n")) return TCL_ERROR;
  }
  mlrecord_setup setup;
  bool h = false, w = false, a = false, u = false;
  if (!optional_double(args, "-height", h, setup.height, "ERROR: Invalid, or Unspecified Multi-Level Cluster Height!\n",
                       "ERROR: TCL Error reading -height argument\n") ||
      !optional_double(args, "-width", w, setup.width, "ERROR: Invalid, or Unspecified Multi-Level Cluster Width!\n",
                       "ERROR: TCL Error reading -width argument\n") ||
      !optional_double(args, "-aspectratio", a, setup.aspectratio,
                       "ERROR: Invalid, or Unspecified Multi-Level Cluster AspectRatio!\n",
                       "ERROR: TCL Error reading -aspectratio argument\n") ||
      !optional_double(args, "-utilisation", u, setup.utilisation,
                       "ERROR: Invalid, or Unspecified Multi-Level Cluster Utilisation!\n",
                       "ERROR: TCL Error reading -utilisation argument\n") ||
      !placement_switches(args, setup))
    return TCL_ERROR;
  setup.hgiven = h, setup.wgiven = w, setup.argiven = a, setup.ugiven = u;
  setup.utilisation /= 100.0;
  std::vector<std::string> words;
  if (!member_words(args.obj(objc - 1), words)) return TCL_ERROR;
  std::vector<mlmember_spec> members(words.size() / 2);
  for (size_t i = 0; i < members.size(); ++i) {
    if (words[2 * i + 1].empty() || words[2 * i + 1][0] != '(') return args.usage(), TCL_ERROR;
    if (!resolve_mlcluster_member(words[2 * i], words[2 * i + 1], members[i], fs)) return TCL_ERROR;
    if (!levelgiven && members[i].object.type == MLOBJECT_MLCLUSTER)
      level = std::max<long>(level, long(get_mlcluster_level(members[i].object.id.first, fs)) + 1);
  }
  if (level < 1 || !check_new_mlcluster_level(uint64_t(level), members, fs)) return TCL_ERROR;
  const std::string name = "MLC" + std::to_string(next);
  bool ok = false;
  {
    const structural_cluster_tables tables(fs, true);
    ok = add_mlcluster_record(name, uint64_t(level), members, setup, fs);
  }
  if (!ok) return TCL_ERROR;
  after_record(setup.place);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  print_plain("DEBUG: Multi-Level Cluster %s inserted Successfully!\n", name.c_str());
  return TCL_OK;
}

int create_mlcluster_obsolete_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-mlclustername <mlclustername> -level <mlcluster level>{<member1> <member2> ... <membern>};\n");
  if (objc != 6) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const int kn = args.find("-mlclustername"), kl = args.find("-level");
  std::string name;
  uint64_t index = 0;
  if (!name_after(args, kn, name, index)) return TCL_ERROR;
  if (kl + 1 >= objc) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster Level!\n");
    return TCL_ERROR;
  }
  long level = 0;
  if (!args.long_at(kl + 1, level, "ERROR: TCL Error reading -level argument\n")) return TCL_ERROR;
  std::vector<std::string> words;
  if (!list_words(args.obj(objc - 1), words, "ERROR: TCL Error reading Multi-Level Cluster Members.\n")) return TCL_ERROR;
  const uint64_t next = mlclusters[fs].size();
  if (index < next) {
    print_error("ERROR: Multi-Level Cluster %lu already exists! Cannot Create Multi-Level Cluster.\n", (unsigned long)index);
    return TCL_ERROR;
  }
  if (index > next) {
    print_error("ERROR: Invalid Multi-Level Cluster Index, was Expecting Multi-Level Cluster %ld!\n", long(next));
    return TCL_ERROR;
  }
  keep_structural_tables(fs);
  std::vector<mlmember_spec> members;
  for (const std::string& w : words) {
    mlmember_spec m;
    uint64_t k = 0;
    if (w.compare(0, 3, "MLC") == 0 && parse_mlcluster_name(w, k)) {
      if (k >= next) {
        print_error("ERROR: Multi-Level Cluster %lu does not exist! Cannot Create Multi-Level Cluster.\n",
                    (unsigned long)k);
        return TCL_ERROR;
      }
      if (!resolve_mlcluster_member(w, "(mlcluster)", m, fs)) return TCL_ERROR;
    } else {
      if (!resolve_mlcluster_member(w, "(component)", m, fs)) return TCL_ERROR;
      // A grouped component brings its whole structural cluster.
      const int64_t g = get_componentclusterindex(m.object.component());
      if (g >= 0 && uint64_t(g) < level0cellgrouplist.size())
        m.object = mlobject{MLOBJECT_SDP, mlobject_id_record{level0pmhashlist[size_t(g)],
                                                            level0pmhashdepthlist[size_t(g)],
                                                            level0cellgrouplist[size_t(g)]}};
    }
    members.push_back(m);
  }
  if (level < 1 || !check_new_mlcluster_level(uint64_t(level), members, fs)) return TCL_ERROR;
  mlrecord_setup setup;
  setup.physical = false;
  add_mlcluster_record("", uint64_t(level), members, setup, fs);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"load_mlclusters", load_mlclusters_TCL},
    {"load_mlcluster", load_mlcluster_TCL},
    {"create_mlcluster", create_mlcluster_TCL},
    {"create_mlcluster_obsolete", create_mlcluster_obsolete_TCL},
});

}  // namespace
