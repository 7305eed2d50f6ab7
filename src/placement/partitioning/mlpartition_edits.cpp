#include "placement/partitioning/mlpartition_edits.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartition_files.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

// The lookup places (bucket within the segment, slot) of every member of mlpartition p; false
// after the ERROR line of the first one not found.
bool member_places(uint64_t p, std::vector<std::pair<uint64_t, int>>& out, int fs) {
  const mlpartitions_record& r = mlpartitions[fs][p];
  const auto& lookup = mlpartitionslookuphash[fs];
  for (uint64_t m = 0; m < r.count(); ++m) {
    const std::string name = get_mlpartition_member_name(p, m, fs);
    uint64_t b = 0;
    int s = 0, found = 0;
    get_mlobjectsCCs_mlobject_index_by_name(name, mlpartitionslookuphashsize[fs], mlpartitionslookuphashoffset[fs], b,
                                            s, found, fs);
    if (found != 1 || b >= lookup.size() || size_t(s) >= lookup[b].size()) {
      print_error("ERROR: Mlobject %s does not exists into mlobjectsCCs\n", name.c_str());
      return false;
    }
    out.emplace_back(b, s);
  }
  return true;
}

void set_places(const std::vector<std::pair<uint64_t, int>>& places, int value, int fs) {
  auto& lookup = mlpartitionslookuphash[fs];
  for (const auto& [b, s] : places) lookup[b][size_t(s)] = value;
}

// Drops record `index`; the lookup values of the later ones move down with them.
void remove_record(uint64_t index, int fs) {
  auto& parts = mlpartitions[fs];
  parts.erase(parts.begin() + int64_t(index));
  for (auto& bucket : mlpartitionslookuphash[fs])
    for (int& v : bucket)
      if (v > int(index)) --v;
}

}  // namespace

bool dissolve_mlpartition(uint64_t index, int fs) {
  std::vector<std::pair<uint64_t, int>> places;
  if (!member_places(index, places, fs)) return false;
  set_places(places, -1, fs);
  remove_record(index, fs);
  return true;
}

bool merge_mlpartitions(uint64_t source, uint64_t destination, int fs) {
  std::vector<std::pair<uint64_t, int>> places;
  if (!member_places(source, places, fs)) return false;
  set_places(places, int(destination), fs);
  auto& parts = mlpartitions[fs];
  mlpartitions_record& from = parts[source];
  mlpartitions_record& to = parts[destination];
  const double ratio = to.height > 0 ? to.width / to.height : 0;
  for (uint64_t m = 0; m < from.count(); ++m) {
    to.types.push_back(from.types[m]);
    to.members.push_back(from.members[m]);
    to.area += mlobject_area(from.types[m], from.members[m], fs);
  }
  // A destination without a box yet takes the core's proportions.
  set_mlpartition_BB_size(destination, 0, 0, ratio > 0 ? 1 : 0, fs, 0, 0, ratio);
  remove_record(source, fs);
  return true;
}

void reshape_mlpartitions_to_core_aspect(int fs) {
  for (uint64_t i = 0; i < mlpartitions[fs].size(); ++i) set_mlpartition_BB_size(i, 0, 0, 0, fs, 0, 0, 0);
}

int mlpartitions_to_mlclusters(int fs) {
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Mlpartitions not created\n");
    return 0;
  }
  // The records are taken before the mlclusters go: clearing them clears the mlobjects too.
  std::vector<mlpartitions_record> parts = mlpartitions[fs];
  if (!mlclusters[fs].empty()) {
    clear_mlclusters(fs);
    if (!mlclusters[fs].empty() || mlobjectsCCs[fs].built || mlobjectsCCsaux[fs].built) {
      print_error("ERROR: Mlclusters and mlobjectsCCs still initialised\n");
      return 0;
    }
  }
  begin_mlclusters_level(fs);
  auto& all = mlclusters[fs];
  for (const mlpartitions_record& p : parts) {
    if (std::fabs(p.area) < 1e-5) continue;
    // Numbered by the mlclusters made: a zero-area mlpartition leaves no gap.
    const uint64_t index = all.size();
    bool any = false;
    for (uint64_t m = 0; m < p.count(); ++m) {
      const mlobject_id_record& id = p.members[m];
      if (p.types[m] == MLOBJECT_COMPONENT || p.types[m] == MLOBJECT_SDP) {
        insert_member_to_mlcluster(index, p.types[m], id.first, id.slot, id.group, p.area, fs);
        any = true;
      } else if (p.types[m] == MLOBJECT_MLCLUSTER) {
        print_error("ERROR: Multilevel cluster detected into partitioning level 0\n");
      }
    }
    if (!any) continue;
    mlclusters_record& r = all[index];
    r.name = "MLC" + std::to_string(index);
    r.parent = -1;
    r.placed = 0;
    r.x = r.y = 0;
    r.ports.clear();
    r.area = p.area;
    r.height = p.height;
    r.width = p.width;
    update_componentmllookuphash_for_mlcluster(0, index, int64_t(index), fs);
  }
  end_mlclusters_level(fs);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  std::vector<double>().swap(sclusterWH);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  clear_mlpartitions(fs);
  clear_all_mlobjectsCCs(fs);
  create_mlobjectsCCs(fs);
  return 1;
}
