#include "placement/cellgroups/cellgroup_pnr_scripts.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "io/file_banner.h"
#include "io/floorplan_scripts.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_writers.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/legalise/container_modules.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

long nearest(double v) { return std::lround(v); }

}  // namespace

int savecellgroupsfloorplantcl(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Groups Floorplan", [&](FILE* f) {
    savetclheader(f, step);
    savecoresummaryheader(f, step);
    const double sw = plsite.width, sh = plsite.height;
    const std::vector<defrows_record>& defrows = design[step].rows;
    const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
    for (size_t k = 0; k < sorted.size(); ++k) {
      const hashref m = sorted[k].module;
      const uint64_t gi = sorted[k].group;
      const plmodule_record& r = plmodule(step, m);
      const cellgroup_record& g = r.cellgroups[gi];
      if (g.level != 0) continue;
      const plmodule_record& frame = plmodule(step, get_physicalcontainer_or_module(m, step));
      const long base = sh > 0 ? nearest((frame.y - coreyoffset[step]) / sh) : 0;
      double x = sw > 0 ? double(nearest((frame.x + g.originx) / sw)) * sw : frame.x + g.originx;
      const long row = std::clamp<long>(long(g.originy) + base, 0, long(defrows.size()) - 1);
      double y = defrows.empty() ? 0.0 : defrows[size_t(row)].y;
      double width = 0, height = 0;
      if (plmodulecellgroupspreplacementBBs[step] == 1 && gi < r.cellgrouppreplacementBBs.size()) {
        const cellgroup_preplacementbb_record& b = r.cellgrouppreplacementBBs[gi];
        x += b.x;
        y += b.y;
        width = b.width;
        height = b.height;
      } else {
        double maxheight = 0, clusterheight = 0, average = 0;
        uint64_t members = 0, size = 0;
        const double wg = get_group_maxcellwidth_maxcellheight_and_size(gi, m, maxheight, members, step);
        const double wc = get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
            gi, m, clusterheight, average, size, step);
        const double span = g.columns * wg + (g.columns - 1) * (g.xstride - wc);
        width = sw > 0 ? sw * double(nearest(span / sw)) : span;
        height = sh > 0 ? (g.rows * g.ystride + std::trunc(maxheight / sh)) * sh : 0;
      }
      const std::string name = design[step].modules.name(m) + "/" + g.name;
      fprintf(f, "create_bounds -name %s -coordinate {%.3f %.3f %.3f %.3f} -type soft %s\n",
              tcl_list_element(name + "_bound").c_str(), x, y, width, height, tcl_braced_word(name).c_str());
      fprintf(f, "# -module %s\n# -groupname %s\n# -groupid %lu\n# -flatsortedgroupid %lu\n\n",
              tcl_list_element(design[step].modules.name(m)).c_str(), tcl_list_element(g.name).c_str(),
              (unsigned long)(gi + 1), (unsigned long)k);
    }
    return true;
  });
}

int saveInnovuscellgroupscomponentssoftfixedtcl(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Groups Components List", [&](FILE* f) {
    savetclheader(f, step);
    FlatNamer namer{step, {}, {}};
    return write_cellgroup_member_lists(f, step, [&](const cellgroup_record& g) {
      fprintf(f, "# Group Members: \n");
      for (hashref c : g.members) {
        if (!namer(c)) return false;
        const ComponentRec& rec = design[step].components[c];
        const std::string cell = rec.libcell.none() ? "" : get_libcell_name(rec.libcell.bucket, rec.libcell.slot).str();
        const std::string inst = tcl_list_element(namer.name);
        fprintf(f, "ecoChangeCell -inst %s -cell %s -loc %.3f %.3f\n", inst.c_str(), tcl_list_element(cell).c_str(),
                rec.x, rec.y);
        fprintf(f, "dbSetInstPlacementStatus %s SoftFixed\n", inst.c_str());
      }
      return true;
    });
  });
}

const char* innovus_group_box_command(int grouptype) {
  static const char* const commands[4] = {"createGuide", "createFence", "createRegion", "createSoftGuide"};
  return grouptype >= 0 && grouptype < 4 ? commands[grouptype] : nullptr;
}

int saveInnovusgroupinstancestoggledonmodulestcl(int grouptype, const std::string& path, int step) {
  return write_script_or_warn(path, "output the Innovus Group Instances List", [&](FILE* f) {
    FlatNamer namer{step, {}, {}};
    std::vector<hashref> components;
    std::vector<std::string> names;
    bool ok = true;
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      if (!ok || check_verilog_modules_existence_as_BB(step, m) != 1) return;
      const std::string& hierarchy = design[step].modules[m].hierarchyname;
      const auto& own = design[step].modules.name(m);
      const std::string group =
          tcl_list_element(!hierarchy.empty() ? hierarchy : own.substr(0, own.empty() ? 0 : own.size() - 1));
      fprintf(f, "createInstGroup %s\nsetInstGroupPhyHier %s\n", group.c_str(), group.c_str());
      components.clear();
      names.clear();
      get_floorplan_toggled_on_modules_components(m, components, step);
      if (!namer.append(components, names)) {
        ok = false;
        return;
      }
      fprintf(f, "addInstToInstGroup %s %s\n", group.c_str(), tcl_braced_list(names, true).c_str());
      if (const char* box = innovus_group_box_command(grouptype))
        fprintf(f, "%s %s %.3lf %.3lf %.3lf %.3lf\n", box, group.c_str(), r.x, r.y, r.x + r.width, r.y + r.height);
      fprintf(f, "\n");
    });
    return ok;
  });
}
