#include "placement/clustering/mlcluster_pnr_scripts.h"

#include <vector>

#include "io/floorplan_scripts.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cellgroup_pnr_scripts.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"

int saveInnovusgroupinstancestoplevelmlclusterstcl(int grouptype, int createhierarchy, const std::string& path,
                                                   const std::string& netlistname, int step) {
  if (grouptype > 0 && mlclusterslevels[step].size() != 1) {
    print_error(
        "ERROR: Multiple Levels of Multi-Levels Clusters Present (NOT Top Level Only). Cannot output the "
        "Innovus Group Instances Script for Multi-Level Clusters!\n");
    if (createhierarchy != 1) return -1;
    grouptype = -1;
  }
  return write_script_or_warn(path, "output the Innovus Group Instances Script for Multi-Level Clusters", [&](FILE* f) {
    FlatNameMemo memo;
    std::string name;
    std::vector<hashref> cells;
    std::vector<std::string> names;
    // Appends the paths of the cells; false after the ERROR line of one whose module is unknown.
    auto add_paths = [&](const std::vector<hashref>& of) {
      for (hashref c : of) {
        if (get_component_flat_module_hierarchy_name(c, name, step, nullptr, memo) != 1) return false;
        names.push_back(name);
      }
      return true;
    };
    const std::vector<mlclusters_record>& clusters = mlclusters[step];
    for (uint64_t k = 0; k < clusters.size(); ++k) {
      const mlclusters_record& m = clusters[k];
      if (m.empty()) continue;
      const std::string cluster = tcl_list_element(m.name);
      fprintf(f, "createInstGroup %s\n", cluster.c_str());
      if (grouptype > 0) {
        cells.clear();
        names.clear();
        get_mlcluster_cells(k, cells, step);
        if (!add_paths(cells)) return false;
        fprintf(f, "setInstGroupPhyHier %s\naddInstToInstGroup %s %s\n", cluster.c_str(), cluster.c_str(),
                tcl_braced_list(names, true).c_str());
        if (const char* box = innovus_group_box_command(grouptype))
          fprintf(f, "%s %s %.3lf %.3lf %.3lf %.3lf\n", box, cluster.c_str(), m.x, m.y, m.x + m.width, m.y + m.height);
      }
      if (createhierarchy == 1) {
        names.clear();
        std::vector<std::string> objects{m.name};
        for (const mlobject& o : m.members) {
          cells.clear();
          if (o.type == MLOBJECT_COMPONENT) {
            cells.push_back(o.component());
          } else if (o.type == MLOBJECT_SDP) {
            get_cluster_cells(o.id.group, o.module(), cells, step);
          } else if (o.type == MLOBJECT_MLCLUSTER && o.id.first < clusters.size() && !clusters[o.id.first].empty()) {
            objects.push_back(clusters[o.id.first].name);
          }
          if (!add_paths(cells)) return false;
        }
        fprintf(f, "addInstToInstGroup %s %s\n", cluster.c_str(), tcl_braced_list(names, true).c_str());
        const std::string module = tcl_list_element("Module_" + m.name);
        fprintf(f, "createLogicHierarchy -commit -cell %s -newHinst %s -objects {%s }\n", module.c_str(),
                module.c_str(), tcl_list(objects).c_str());
      }
      fprintf(f, "\n");
    }
    if (createhierarchy == 1) fprintf(f, "saveNetlist %s\n", tcl_list_element(netlistname + ".v").c_str());
    return true;
  });
}
