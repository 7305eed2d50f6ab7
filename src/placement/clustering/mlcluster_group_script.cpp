#include "placement/clustering/mlcluster_group_script.h"

#include <cstdio>
#include <vector>

#include "io/floorplan_scripts.h"
#include "io/output_file.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"

namespace {

// The cells' hierarchical names, each one word of the braced list. False after the module
// look-up's ERROR line.
bool write_cells(FILE* f, const std::vector<hashref>& cells, int fs) {
  std::string name;
  for (hashref c : cells) {
    if (get_component_flat_module_hierarchy_name(c, name, fs) != 1) return false;
    fprintf(f, "%s ", tcl_list_element(name).c_str());
  }
  return true;
}

const char* constraint_command(int grouptype) {
  switch (grouptype) {
    case 1:
      return "createFence";
    case 2:
      return "createRegion";
    case 3:
      return "createSoftGuide";
    default:
      return nullptr;
  }
}

}  // namespace

int saveInnovusgroupinstancestoplevelmlclusterstcl(int grouptype, int hierarchy, const std::string& file,
                                                   const std::string& netlist, int fs) {
  if (grouptype > 0 && mlclusterslevels[fs].size() != 1) {
    print_error("ERROR: Multiple Levels of Multi-Levels Clusters Present (NOT Top Level Only). Cannot output the "
                "Innovus Group Instances Script for Multi-Level Clusters!\n");
    if (hierarchy != 1) return -1;
    grouptype = -1;
  }
  OutputFile out;
  if (!out.open(file)) {
    print_warning("WARNING: Unable to create file %s, to output the Innovus Group Instances Script for Multi-Level "
                  "Clusters.\n",
                  file.c_str());
    return -1;
  }
  FILE* f = out.get();
  const auto& all = mlclusters[fs];
  for (uint64_t i = 0; i < all.size(); ++i) {
    const mlclusters_record& r = all[i];
    if (r.members.empty()) continue;
    const std::string name = tcl_list_element(r.name);
    fprintf(f, "createInstGroup %s\n", name.c_str());
    if (grouptype > 0) {
      fprintf(f, "setInstGroupPhyHier %s\n", name.c_str());
      fprintf(f, "addInstToInstGroup %s { ", name.c_str());
      std::vector<hashref> cells;
      get_mlcluster_cells(i, cells, fs);
      if (!write_cells(f, cells, fs)) return out.discard(), -1;
      fprintf(f, "}\n");
      fprintf(f, "%s %s %.3lf %.3lf %.3lf %.3lf\n", constraint_command(grouptype), name.c_str(), r.x, r.y,
              r.x + r.width, r.y + r.height);
    }
    if (hierarchy == 1) {
      fprintf(f, "addInstToInstGroup %s { ", name.c_str());
      std::vector<std::string> noted;
      for (const mlobject& m : r.members) {
        std::vector<hashref> cells;
        if (m.type == MLOBJECT_COMPONENT) {
          cells.push_back(m.component());
        } else if (m.type == MLOBJECT_SDP) {
          get_cluster_cells(m.id.group, m.module(), cells, fs);
        } else if (m.type == MLOBJECT_MLCLUSTER && m.id.first < all.size() && !all[m.id.first].members.empty()) {
          noted.push_back(all[m.id.first].name);
        }
        if (!write_cells(f, cells, fs)) return out.discard(), -1;
      }
      fprintf(f, "}\n");
      fprintf(f, "createLogicHierarchy -commit -cell Module_%s -newHinst Module_%s -objects {", r.name.c_str(),
              r.name.c_str());
      fprintf(f, "%s ", name.c_str());
      for (const std::string& n : noted) fprintf(f, "%s ", tcl_list_element(n).c_str());
      fprintf(f, "}\n");
    }
    fprintf(f, "\n");
  }
  if (hierarchy == 1) fprintf(f, "saveNetlist %s\n", tcl_list_element(netlist + ".v").c_str());
  return out.commit("Innovus group instances script") ? 0 : -1;
}
