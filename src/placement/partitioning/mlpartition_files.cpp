#include "placement/partitioning/mlpartition_files.h"

#include <cmath>
#include <set>
#include <utility>

#include "io/floorplan_scripts.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

namespace {

bool writes(FILE* f, const std::string& s) { return std::fputs(s.c_str(), f) >= 0; }

}  // namespace

std::string mlpartition_member_word(const std::string& name) {
  if (name.find('\\') != std::string::npos && name.find_first_of(" \t\n\r{}\"") == std::string::npos) {
    std::string s;
    for (char c : name) {
      if (c == '\\' || c == '[' || c == ']') s += '\\';
      s += c;
    }
    return s;
  }
  return tcl_list_element(name);
}

int export_mlpartitions(FILE* f, int fs) {
  if (!f) {
    print_warning("WARNING: Unable to access file, to output the Multi-Level Partitions.\n");
    return -1;
  }
  std::string s = "\n########### Multi-Level Partitions Parameters #########\n";
  s += formatted_text("set_mlbipartition_gains_counting_type %d \n", mlobjectbipartgaincalculationtype[fs]);
  s += formatted_text("set_mlbipartition_arearatio_errorthreshold %lf \n", mlbipartarearatioerrorthreshold[fs]);
  s += formatted_text("set_mlkwaypartition_gains_counting_type %d \n", mlobjectkwaypartgaincalculationtype[fs]);
  s += formatted_text("set_mlkwaypartition_arearatio_errorthreshold %lf \n", mlkwaypartarearatioerrorthreshold[fs]);
  s += formatted_text("set_mlkwaypartition_arearatio %lf \n", mlkwaypartarearatio[fs]);
  s += formatted_text("set_mlbipartition_algorithm_type %d \n", bipartFMalgorithmstrategy[fs]);
  s += formatted_text("set_mlkwaypartition_algorithm_type %d \n", kwaypartFMalgorithmstrategy[fs]);
  s += formatted_text("set_mlpartition_early_exit_FM_iterations_cutsize_increment_bound %lf \n",
                      earlyexitFMiterationscutsizeincrementbound[fs]);
  s += formatted_text("set_mlpartition_early_exit_FM_tentative_moves_cutsize_reduction_bound %lf \n",
                      earlyexitFMtentativemovescutsizereductionbound[fs]);
  s += formatted_text("set_mlpartition_weights_active %d \n", FMweightsactivated[fs]);
  s += formatted_text("set_mlpartition_empty_partitions_policy %d \n", allowemptypartitions[fs]);
  s += formatted_text("set_mlpartition_heap_creation_scaled_values %d \n", mlobjectpartheapscaledvalues[fs]);
  s += formatted_text("set_mlpartition_heap_gains_multipliers -gain %lf -area %lf -timing %lf -userdefined %lf \n",
                      100 * gainconsiderationpercentage[fs], 100 * areaconsiderationpercentage[fs],
                      100 * timingweightconsiderationpercentage[fs], 100 * userdefinedweightconsiderationpercentage[fs]);
  s += formatted_text("set_mlpartition_heap_creation_area_consideration_order %d \n",
                      mlobjectpartheapvalueareaconsiderationorder[fs]);
  s += formatted_text("set_mlpartition_optimisation_step %d \n", postmlpartitioningoptimisationstep[fs]);
  s += formatted_text("set_mlpartition_movable_objects_type %d \n", movablemlobjectsstrategy[fs]);
  s += formatted_text("set_mlpartition_level_mlobjects_bound %lu \n",
                      (unsigned long)mlpartitioninglevelmlobjectslowerbound[fs]);
  s += formatted_text("set_mlpartition_randombipartitionbalancetype %d \n", mlobjectsCCsrandombipartitionbalancetype[fs]);
  s += formatted_text("set_mlkwaypartition_heap_size_strategy %d \n", mlobjectkwaypartheapsizestartegy[fs]);
  s += "\n";
  for (const char* line :
       {"######################################################", "################ Multi-Level Partitions ##############",
        "### Available mlpartitions members:                ###", "### - component                                    ###",
        "### - mlcluster                                    ###", "### - SDP                                          ###",
        "### - IO                                           ###", "######################################################",
        "### Each mlpartition has:                          ###", "### - height                                       ###",
        "### - width                                        ###", "######################################################"})
    s += std::string(line) + "\n";
  if (!writes(f, s)) return -1;
  const auto& parts = mlpartitions[fs];
  for (uint64_t p = 0; p < parts.size(); ++p) {
    const mlpartitions_record& r = parts[p];
    // The lines are read back in index order, each expecting the next index: the name is the
    // index, whatever an edit left in the record.
    std::string line = formatted_text("create_mlpartition -name MLP%lu -height %lf -width %lf {", (unsigned long)p,
                                      r.height, r.width);
    bool first = true;
    for (uint64_t m = 0; m < r.count(); ++m) {
      const char* kind = nullptr;
      switch (r.types[m]) {
        case MLOBJECT_COMPONENT: kind = " (component)"; break;
        case MLOBJECT_MLCLUSTER: kind = " (mlcluster)"; break;
        case MLOBJECT_SDP: kind = " (SDP)"; break;
        case MLOBJECT_PORT: kind = " (IO)"; break;
        default: continue;
      }
      if (!first) line += " ";
      first = false;
      line += mlpartition_member_word(get_mlpartition_member_name(p, m, fs)) + kind;
    }
    line += "}\n";
    line += formatted_text("# area = %.3f\n", r.area);
    if (!writes(f, line)) return -1;
  }
  return 0;
}

void set_mlpartition_BB_size(uint64_t index, int hgiven, int wgiven, int argiven, int fs, double height, double width,
                             double aspectratio) {
  mlpartitions_record& p = mlpartitions[fs][index];
  const uint64_t A = p.area > 0 ? uint64_t(p.area) : 0;
  if (A == 0) return;
  const double r = coreareay[fs] > 0 ? coreareax[fs] / coreareay[fs] : 1;
  if (hgiven) {
    if (height != 0) {
      p.height = height;
      p.width = r * height;
    }
  } else if (wgiven) {
    if (width != 0) {
      p.width = width;
      p.height = width / r;
    }
  } else if (argiven && aspectratio > 0) {
    p.height = std::sqrt(double(A) / aspectratio);
    p.width = std::sqrt(double(A) * aspectratio);
  } else {
    set_mlpartition_box(p, fs);
  }
}

namespace {

// The members taken so far by one list, so that a cell named twice (by name, or also through an
// mlcluster or a cell group) is caught: taken twice, it would count its area twice and sit twice
// in the partition's member list.
using taken_members = std::set<std::pair<uint64_t, int>>;

bool take_once(hashref r, taken_members& taken, const std::string& name) {
  if (taken.insert({r.bucket, r.slot}).second) return true;
  print_error("ERROR: Specified Member %s is named more than once! Cannot Create Multi-Level Partition.\n",
              name.c_str());
  return false;
}

bool take_cell(hashref c, std::vector<mlobject>& out, taken_members& taken, int fs) {
  if (!take_once(c, taken, design[fs].components.name(c))) return false;
  if (mlpartitions_exist(fs)) {
    const int64_t p = get_component_mlpartition(c, fs);
    if (p == -2) return false;
    if (p != -1) {
      print_error("ERROR: Specified Cell Name %s is already assigned into an other partition!\n",
                  design[fs].components.name(c).c_str());
      return false;
    }
  }
  out.push_back(mlobject{MLOBJECT_COMPONENT, mlobject_id_record{c.bucket, c.slot, 0}});
  return true;
}

}  // namespace

bool resolve_mlpartition_members(const std::vector<std::pair<std::string, std::string>>& pairs,
                                 std::vector<mlobject>& out, int fs) {
  taken_members taken, ports;
  for (const auto& [name, kind] : pairs) {
    if (kind == "(component)") {
      hashref c;
      if (!design[fs].components.find(name, c)) {
        print_error("ERROR: Specified Cell Name %s does not exist! Cannot Create Multi-Level Partition.\n",
                    name.c_str());
        return false;
      }
      if (!take_cell(c, out, taken, fs)) return false;
    } else if (kind == "(mlcluster)") {
      uint64_t index = 0;
      // Only a whole "MLC<index>" names an mlcluster.
      const bool named = parse_mlcluster_name(name, index);
      if (!named || index >= mlclustersnum(fs)) {
        print_error("ERROR: Specified Multi-Level Cluster %lu does not exist! Cannot Create Multi-Level Partition.\n",
                    (unsigned long)index);
        return false;
      }
      std::vector<hashref> cells;
      get_mlcluster_cells(index, cells, fs);
      for (hashref c : cells)
        if (!take_cell(c, out, taken, fs)) return false;
    } else if (kind == "(SDP)") {
      hashref module;
      uint64_t group = 0;
      if (get_cellgroup_by_cellgroup_name(name, module, group, fs) != 1) {
        print_error("ERROR: Specified Cell Group %s does not exist! Cannot Create Multi-Level Partition.\n",
                    name.c_str());
        return false;
      }
      std::vector<hashref> cells;
      get_cluster_cells(group, module, cells, fs);
      for (hashref c : cells)
        if (!take_cell(c, out, taken, fs)) return false;
    } else if (kind == "(IO)") {
      hashref port;
      if (!design[fs].topmoduleports.find(name, port)) {
        print_error("ERROR: Specified Topmodule port Name %s does not exist! Cannot Create Multi-Level Partition.\n",
                    name.c_str());
        return false;
      }
      if (!take_once(port, ports, name)) return false;
      const int p = get_topmoduleport_mlpartition(port, fs);
      if (p == -2) return false;
      if (p != -1) {
        print_error("ERROR: Specified Topmodule Name %s is already assigned into an other partition!\n", name.c_str());
        return false;
      }
      out.push_back(mlobject{MLOBJECT_PORT, mlobject_id_record{port.bucket, port.slot, 0}});
    } else {
      print_error("ERROR: Invalid Cell Type %s\n", kind.c_str());
      return false;
    }
  }
  return true;
}

bool add_mlpartition(const std::vector<mlobject>& members, int hgiven, int wgiven, int argiven, double height,
                     double width, double aspectratio, int fs) {
  const uint64_t size = mlobjects_level_size(0, fs), offset = mlobjects_level_offset(0, fs);
  // Every member's place in the level-0 lookup, before the table changes.
  std::vector<std::pair<uint64_t, int>> at;
  at.reserve(members.size());
  double area = 0;
  for (const mlobject& m : members) {
    const std::string name = mlobject_name(m.type, m.id, fs);
    uint64_t b = 0;
    int s = 0, found = 0;
    get_mlobjectsCCs_mlobject_index_by_name(name, size, offset, b, s, found, fs);
    if (found != 1) {
      print_error("ERROR: Component %s can not be found in mlobjectsCCslookuphash\n", name.c_str());
      return false;
    }
    at.emplace_back(b, s);
    area += mlobject_area(m.type, m.id, fs);
  }
  auto& parts = mlpartitions[fs];
  const bool ours = mlobjectsmlpartitioninglevel[fs] == 0 && mlpartitionslookuphash[fs].size() == size + 1;
  // A fresh lookup would lose the members of the mlpartitions there are.
  if (!parts.empty() && !ours) {
    print_error("ERROR: Multi-Level Partitions exist above level 0 or over other mlobjects! Cannot Create "
                "Multi-Level Partition.\n");
    return false;
  }
  if (parts.empty()) init_mlpartitionslookuphash(0, fs);
  mlobjectsmlpartitioninglevel[fs] = 0;
  const uint64_t index = parts.size();
  mlpartitions_record r;
  r.name = "MLP" + std::to_string(index);
  r.area = area;
  for (const mlobject& m : members) {
    r.types.push_back(m.type);
    r.members.push_back(m.id);
  }
  parts.push_back(std::move(r));
  auto& lookup = mlpartitionslookuphash[fs];
  for (const auto& [b, s] : at) {
    if (b < lookup.size() && size_t(s) < lookup[b].size()) lookup[b][size_t(s)] = int(index);
  }
  set_mlpartition_BB_size(index, hgiven, wgiven, argiven, fs, height, width, aspectratio);
  return true;
}
