#include "placement/partitioning/mlobjects/level_object_files.h"

#include <tcl.h>

#include <algorithm>
#include <string>

#include "io/output_file.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"

namespace {

const char* type_word(const mlobjectsccs_record& r, int fs) {
  switch (r.type) {
    case MLOBJECT_COMPONENT:
      return (cc_component_state(fs, hashref{r.id.first, r.id.slot}) & 3) == 3 ? "component_fixed" : "component";
    case MLOBJECT_MLCLUSTER: return "mlcluster";
    case MLOBJECT_SDP: return "cluster";
    case MLOBJECT_PORT: return "topmoduleport";
    default: return "";
  }
}

// Escaped Verilog identifiers keep their backslashes valid in JSON (on a copy of the name).
std::string json_name(const std::string& name) {
  std::string s;
  for (char c : name) {
    if (c == '\\') s += '\\';
    s += c;
  }
  return s;
}

}  // namespace

namespace {
// The top level: mlclustersmaxlevel with the component level included; without it the graph's
// levels stop one short of that, and its last level is the top.
int top_level(int fs) { return std::min(int(mlclustersmaxlevel(fs)), mlobjects_levels(fs) - 1); }
// The level the files describe, the hierarchy's top; -1 after the ERROR line where the graph
// no longer holds it (a partitioning run keeps only the levels it unfolded to).
int described_level(int fs) {
  const int top = int(mlclustersmaxlevel(fs)) - (mlobjectCCsincludecomponents ? 0 : 1);
  const int L = top_level(fs);
  if (L >= 0 && L >= top) return L;
  print_error("ERROR: Multi-Level Object CCs of level %d do not exist! Extract them again with "
              "extract_mlobjects_CCs\n",
              std::max(top, 0));
  return -1;
}
}  // namespace

void saveMlclustersJSONfile(FILE* f, int fs) {
  const int L = std::max(top_level(fs), 0);
  const uint64_t offset = mlobjects_level_offset(L, fs), count = mlobjects_level_size(L, fs);
  const auto& recs = mlobjectsCCs[fs].records;
  const DesignStep& d = design[fs];
  const double total = plmodules_built(fs) && d.modules.valid(d.topmodule) ? plmodule(fs, d.topmodule).area : 0;
  fprintf(f, "{\n");
  fprintf(f, "\t\"total_area\" : %lf, \n", total);
  fprintf(f, "\t\"total_clusters_number\" : %lu, \n", (unsigned long)count);
  fprintf(f, "\t\"clusters\": {\n");
  for (uint64_t i = 0; i < count; ++i)
    fprintf(f, i + 1 < count ? "\t\t\"%lu\" : \"%s\",\n" : "\t\t\"%lu\" : \"%s\"\n", (unsigned long)i,
            json_name(get_mlobjectsCCs_mlobject_name(i, offset, fs)).c_str());
  fprintf(f, "\t},\n");
  fprintf(f, "\t\"clusters_types\": {\n");
  for (uint64_t i = 0; i < count; ++i)
    fprintf(f, i + 1 < count ? "\t\t\"%lu\" : \"%s\",\n" : "\t\t\"%lu\" : \"%s\"\n", (unsigned long)i,
            type_word(recs[offset + i], fs));
  fprintf(f, "\t},\n");
  fprintf(f, "\t\"clusters_characteristics\":\n\t\t[\n");
  for (uint64_t i = 0; i < count; ++i) {
    const mlobjectsccs_record& r = recs[offset + i];
    const int objects = r.type >= MLOBJECT_COMPONENT && r.type <= MLOBJECT_PORT
                            ? int(get_mlobjectsCCs_mlobject_contents(i, offset, fs))
                            : 0;
    fprintf(f, i + 1 < count ? "\t\t\t [\"%lf\", \"%lf\", \"%lf\", \"%d\"], \n" : "\t\t\t [\"%lf\", \"%lf\", \"%lf\", \"%d\"] \n",
            get_mlobjectsCCs_mlobject_area(i, offset, fs), get_mlobjectsCCs_mlobject_width(i, offset, fs),
            get_mlobjectsCCs_mlobject_height(i, offset, fs), objects);
  }
  fprintf(f, "\t\t],\n");
  fprintf(f, "\t\"clusters_placement\":\n\t\t[\n");
  for (uint64_t i = 0; i < count; ++i)
    fprintf(f, i + 1 < count ? "\t\t\t [\"%lf\", \"%lf\"], \n" : "\t\t\t [\"%lf\", \"%lf\"] \n",
            get_mlobjectsCCs_mlobject_x_coordinate(i, offset, fs), get_mlobjectsCCs_mlobject_y_coordinate(i, offset, fs));
  fprintf(f, "\t\t],\n");
  fprintf(f, "\t\"clusters_connections\":\n\t\t[\n");
  bool first = true;
  for (uint64_t i = 0; i < count; ++i)
    for (const mlobject_connection& c : recs[offset + i].ccs) {
      fprintf(f, first ? "\t\t\t[\"%lu\", \"%lu\"]" : ", \n\t\t\t[\"%lu\", \"%lu\"]", (unsigned long)i,
              (unsigned long)(c.index - offset));
      first = false;
    }
  fprintf(f, "\t\t]\n");
  fprintf(f, "}\n");
}

int create_mlclusters_graphviz_dot_file(FILE* f, int L, int fs) {
  const uint64_t offset = mlobjects_level_offset(L, fs), count = mlobjects_level_size(L, fs);
  const auto& recs = mlobjectsCCs[fs].records;
  fprintf(f, "graph {\n\tlayout=\"sfdp\"\n\tnormalize=\"true\"\n\tbeautify=\"true\"\n\toverlap=\"scale\"\n\tsep=\"2\"\n");
  fprintf(f, "\tnode [margin=0 fontcolor=forestgreen fontsize=32 width=0.5 shape=rect style=filled]\n");
  const bool weights = FMweightsactivated[fs] != 0;
  double S = 0;
  uint64_t M = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const mlobjectsccs_record& r = recs[offset + i];
    if (r.type == MLOBJECT_PORT) continue;
    fprintf(f, "\t\"%s\" [area = %lf]\n", get_mlobjectsCCs_mlobject_name(i, offset, fs).c_str(),
            get_mlobjectsCCs_mlobject_area(i, offset, fs));
    for (const mlobject_connection& c : r.ccs) {
      if (c.type == MLOBJECT_PORT) continue;
      if (mlobjectsCCtype == 2 && c.index - offset < i) continue;
      S += weights ? double(c.weight) : 1.0;
      ++M;
    }
  }
  const double mean = M ? S / double(M) : 0;
  for (uint64_t i = 0; i < count; ++i) {
    const mlobjectsccs_record& r = recs[offset + i];
    if (r.type == MLOBJECT_PORT) continue;
    const std::string name = get_mlobjectsCCs_mlobject_name(i, offset, fs);
    for (const mlobject_connection& c : r.ccs) {
      if (c.type == MLOBJECT_PORT) continue;
      const uint64_t w = weights ? c.weight : 1;
      const bool visible = !(mlobjectsCCtype == 2 && c.index - offset < i) && double(w) > mean;
      fprintf(f, visible ? "\t\"%s\" -- \"%s\" [weight=\"%lu\"] \n" : "\t\"%s\" -- \"%s\" [weight=\"%lu\" style=invis] \n",
              name.c_str(), mlobject_name(c.type, c.id, fs).c_str(), (unsigned long)w);
    }
  }
  fprintf(f, "}\n");
  return 0;
}

namespace {

bool graph_exists(int fs) {
  if (mlobjects_levels(fs) > 0) return true;
  print_error("ERROR: Multi-Level Object CCs do not exist!\n");
  return false;
}

int save_mlclusters_JSON_file_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-file <filename>");
  if (objc != 3) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!graph_exists(fs) || described_level(fs) < 0) return TCL_ERROR;
  const std::string path = args.word(2);
  OutputFile out;
  if (!out.open(path)) {
    print_error("ERROR: unable to create requested file %s\n", path.c_str());
    return TCL_ERROR;
  }
  saveMlclustersJSONfile(out.get(), fs);
  return out.commit("JSON") ? TCL_OK : TCL_ERROR;
}

int plot_mlclusters_graph_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do not exist!\n");
    return TCL_ERROR;
  }
  if (!graph_exists(fs)) return TCL_ERROR;
  const int L = described_level(fs);
  if (L < 0) return TCL_ERROR;
  OutputFile out;
  if (!out.open("mlclusters.dot")) {
    print_error("ERROR: Unable to open Multi-Level Clusters plot file!\n");
    return TCL_ERROR;
  }
  create_mlclusters_graphviz_dot_file(out.get(), L, fs);
  if (!out.commit("graphviz")) return TCL_ERROR;
  run_program({"dot", "-Tpng", "mlclusters.dot", "-o", "mlclusters.png"});
  run_program({"gio", "open", "mlclusters.png"});
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"save_mlclusters_JSON_file", save_mlclusters_JSON_file_TCL},
    {"plot_mlclusters_graph", plot_mlclusters_graph_TCL, ""},
});

}  // namespace
