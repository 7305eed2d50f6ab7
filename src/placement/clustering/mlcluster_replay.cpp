#include "placement/clustering/mlcluster_replay.h"

#include <cmath>
#include <set>

#include "io/floorplan_scripts.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/messages.h"

namespace {

bool writes(FILE* f, const std::string& s) { return std::fputs(s.c_str(), f) >= 0; }

}  // namespace

int export_mlclusters(FILE* f, int fs) {
  if (!f) {
    print_warning("WARNING: Unable to access file to output the Multi-Level Clusters.\n");
    return -1;
  }
  std::string s = "\n########### Multi-Level Clusters Parameters ##########\n";
  s += formatted_text("set_global_mlplace_mlupperareaboundratio %lf \n", mlupperareaboundratio);
  s += formatted_text("set_global_mlplace_mllevelupperareaboundratio %lf \n", mllevelupperareaboundratio);
  s += formatted_text("set_global_mlplace_mllevelreduction %lf \n", mllevelreduction);
  s += formatted_text("set_global_mlplace_mllevelreductionreference %d \n", mllevelreductionreference);
  s += formatted_text("set_global_mlplace_mlfinallevelclustersnum %lu \n", (unsigned long)mlfinallevelclustersnum);
  s += formatted_text("set_global_mlplace_mlsaturation %d \n", mlsaturation);
  s += formatted_text("set_global_mlplace_mlaffinitytype %d \n", mlaffinitytype);
  s += formatted_text("set_global_mlplace_mlnetsorder %d \n", mlnetsorder);
  s += formatted_text("set_global_mlplace_mlminimumnumberofmembers %lu \n", (unsigned long)mlminimumnumberofmembers);
  s += formatted_text("set_global_mlplace_mlareaboundtype %d \n", mlareaboundtype);
  s += formatted_text("set_global_mlplace_mlflatten %d \n", mlflatten);
  s += formatted_text("set_global_mlplace_mlflattentype %d \n", mlflattentype);
  s += formatted_text("set_global_mlplace_topdownflatteningarearange %d \n", topdownflatteningarearange);
  s += formatted_text("set_global_mlplace_cleanupperc %d \n", cleanupperc);
  s += formatted_text("set_global_mlplace_mlalgorithmtype %d \n", mlalgorithmtype);
  s += formatted_text("set_global_mlplace_multinetterminateearly %d \n", multinetterminateearly);
  s += formatted_text("set_global_mlplace_mlmultinetgreedy %d \n", mlmultinetgreedy);
  s += formatted_text("set_global_mlplace_multinetsorttype %d \n", multinetsorttype);
  if (mlobjectsCCtype != -1) {
    s += formatted_text("set_global_mlplace_mlobjectsCCtype %d \n", mlobjectsCCtype);
    s += formatted_text("set_global_mlplace_mlobjectCCsincludecomponents %d \n", mlobjectCCsincludecomponents);
  }
  s += "\n######################################################\n";
  for (const char* line :
       {"################ Multi-Level Clusters ################", "### Available mlclusters members:                  ###",
        "### - component                                    ###", "### - mlcluster                                    ###",
        "### - SDP                                          ###", "######################################################",
        "### Each mlclusters has:                           ###", "### - height                                       ###",
        "### - width                                        ###", "######################################################"})
    s += std::string(line) + "\n";
  if (!writes(f, s)) return -1;
  const auto& all = mlclusters[fs];
  const auto& levels = mlclusterslevels[fs];
  uint64_t level = 1;
  for (uint64_t i = 0; i < all.size(); ++i) {
    while (level <= levels.size() && i >= levels[level - 1]) ++level;
    if (level > levels.size()) {
      print_error("ERROR: Not enough Multi-Level Cluster Levels Indices - Cannot Dump Multi-Level Clusters!\n");
      return -1;
    }
    const mlclusters_record& r = all[i];
    std::string line = formatted_text("load_mlcluster %s %lu %lf %lf ", tcl_list_element(r.name).c_str(),
                                      (unsigned long)level, r.height, r.width);
    // The point in the frame of the reference written: the corner, or the centre.
    const double half = placementlocationreference == 1 ? 0.5 : 0;
    if (r.placed == 1)
      line += formatted_text("-xoffset %lf -yoffset %lf -locationref %d ", r.x + half * r.width, r.y + half * r.height,
                             placementlocationreference);
    line += "{";
    bool firstmember = true;
    for (const mlobject& m : r.members) {
      if (!firstmember) line += " ";
      firstmember = false;
      if (m.type == MLOBJECT_MLCLUSTER) {
        line += tcl_list_element(m.id.first < all.size() ? all[m.id.first].name : "") + " (mlcluster)";
      } else if (m.type == MLOBJECT_COMPONENT) {
        line += tcl_list_element(design[fs].components.name(m.component())) + " (component)";
      } else if (m.type == MLOBJECT_SDP) {
        const auto& groups = plmodule(fs, m.module()).cellgroups;
        line += tcl_list_element(m.id.group < groups.size() ? groups[m.id.group].name : "") + " (SDP)";
      }
    }
    line += "}\n";
    line += formatted_text("# area = %.3f\n", r.area);
    if (!writes(f, line)) return -1;
  }
  // The physical set-up and the level-object graphs are already in the records the lines make;
  // the graphs are rebuilt only where their command exists.
  if (mlobjectsCCtype != -1 && find_command_handler("extract_mlobjects_CCs") &&
      find_command_handler("extract_mlobjects_CCs") != command_not_available)
    if (!writes(f, "extract_mlobjects_CCs\n\n")) return -1;
  return 0;
}

bool resolve_mlcluster_member(const std::string& name, const std::string& type, mlmember_spec& out, int fs) {
  out.name = name;
  if (type == "(component)") {
    hashref c;
    if (!design[fs].components.find(name, c)) {
      print_error("ERROR: Specified Cell Name %s does not exist!\n", name.c_str());
      return false;
    }
    out.object = mlobject{MLOBJECT_COMPONENT, mlobject_id_record{c.bucket, c.slot, 0}};
    out.area = component_cell_area(c, fs);
    return true;
  }
  if (type == "(mlcluster)") {
    uint64_t index = 0;
    const auto& all = mlclusters[fs];
    if (!parse_mlcluster_name(name, index) || index >= all.size()) {
      print_error("ERROR: Multi-Level Cluster member does not exist!\n");
      return false;
    }
    if (all[index].parent != -1) {
      print_error("ERROR: TCL Error reading Multi-Level Cluster member %s. This mlcluster is already clustered at level "
                  "%ld in MLC%lu\n",
                  name.c_str(), long(get_mlcluster_level(uint64_t(all[index].parent), fs)),
                  (unsigned long)all[index].parent);
      return false;
    }
    out.object = mlobject{MLOBJECT_MLCLUSTER, mlobject_id_record{index, 0, 0}};
    out.area = all[index].area;
    return true;
  }
  if (type == "(SDP)") {
    hashref module;
    uint64_t group = 0;
    if (get_cellgroup_by_cellgroup_name(name, module, group, fs) != 1) {
      print_error("ERROR: Cell Group %s does not exist! Cannot Create Multi-Level Cluster.\n", name.c_str());
      return false;
    }
    out.object = mlobject{MLOBJECT_SDP, mlobject_id_record{module.bucket, module.slot, group}};
    out.area = 0;  // sized once the structural-cluster tables exist
    return true;
  }
  print_error("ERROR: TCL Error reading mlcluster member %s type. Invalid type %s\n", name.c_str(), type.c_str());
  return false;
}

bool check_new_mlcluster_level(uint64_t level, const std::vector<mlmember_spec>& members, int fs) {
  const uint64_t top = mlclusterslevels[fs].size();
  if (level == 0 || level < top || level > top + 1) {
    print_error("ERROR: Invalid Multi-Level Cluster Level %lu, must be %lu or %lu!\n", (unsigned long)level,
                (unsigned long)std::max<uint64_t>(top, 1), (unsigned long)(top + 1));
    return false;
  }
  // A cell lies in one cluster of a level: not in one already there, not twice in this one.
  std::set<hashref> cells;
  for (const mlmember_spec& m : members) {
    if (m.object.type == MLOBJECT_MLCLUSTER && get_mlcluster_level(m.object.id.first, fs) >= level) {
      print_error("ERROR: Multi-Level Cluster member %s is not in a lower level than %lu!\n", m.name.c_str(),
                  (unsigned long)level);
      return false;
    }
    std::vector<hashref> below;
    if (m.object.type == MLOBJECT_COMPONENT)
      below.push_back(m.object.component());
    else if (m.object.type == MLOBJECT_SDP)
      get_cluster_cells(m.object.id.group, m.object.module(), below, fs);
    for (hashref c : below) {
      const int64_t holder = get_component_level_mlcluster(c, int(level) - 1, fs);
      if (holder != -1 || !cells.insert(c).second) {
        print_error("ERROR: Component %s is already clustered at level %lu in MLC%ld!\n",
                    design[fs].components.name(c).c_str(), (unsigned long)level, long(holder));
        return false;
      }
    }
  }
  return true;
}

bool add_mlcluster_record(const std::string& name, uint64_t level, const std::vector<mlmember_spec>& members,
                          const mlrecord_setup& setup, int fs) {
  auto& all = mlclusters[fs];
  const bool newlevel = level > mlclusterslevels[fs].size();
  if (newlevel) begin_mlclusters_level(fs);
  if (CCstatep[fs] != CC_GATEOUT || !cccomponenthashp[fs]) extract_componenthashp_connected_components(CC_GATEOUT, fs);
  if (CCstate[fs] != CC_GATEOUT || !cccomponenthash[fs]) extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  const uint64_t index = all.size();
  const int L = int(level) - 1;
  all.emplace_back();
  all.back().level = L;
  double area = 0;
  for (const mlmember_spec& m : members) {
    const double a = m.object.type == MLOBJECT_SDP ? mlmember_area(m.object, fs) : m.area;
    area += a;
    const mlobject& o = m.object;
    insert_member_to_mlcluster(index, o.type, o.id.first, o.id.slot, o.type == MLOBJECT_MLCLUSTER ? o.id.first : o.id.group,
                               area, fs);
  }
  mlclusters_record& r = all[index];
  r.area = area;
  r.name = name;
  if (setup.physical) {
    if (set_mlcluster_BB_size(index, setup.hgiven, setup.wgiven, setup.argiven, setup.ugiven, setup.height,
                              setup.width, setup.aspectratio, setup.utilisation, fs) == 1) {
      // Undone: the members' parents, the record and a level made for it.
      for (const mlobject& o : r.members)
        if (o.type == MLOBJECT_MLCLUSTER) all[o.id.first].parent = -1;
      all.pop_back();
      if (newlevel) {
        mlclusterslevels[fs].pop_back();
        if (componentmllookuphash[fs]) {
          componentmllookuphash[fs]->levels.pop_back();
          if (componentmllookuphash[fs]->levels.empty()) componentmllookuphash[fs].reset();
        }
      }
      return false;
    }
  }
  update_componentmllookuphash_for_mlcluster(L, index, int64_t(index), fs);
  end_mlclusters_level(fs);
  if (setup.physical && setup.place) {
    set_mlcluster_BB_coordinates(index, setup.reference, setup.x, setup.y, fs);
    enter_mlclusters_placed_state(fs);
  }
  return true;
}
