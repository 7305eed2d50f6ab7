#include "placement/cellgroups/cellgroup_growth.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <unordered_map>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/record_table.h"
#include "netlist/tables/visit_marks.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/run_clock.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

namespace {

// A combinational candidate: a component with a library cell whose name does not hold libffname.
bool combinational(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  if (!c || c->libcell.none()) return false;
  return get_libcell_name(c->libcell.bucket, c->libcell.slot).find(libffname) == std::string::npos;
}

hashref libcell_of(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  return c ? hashref(c->libcell) : hashref{};
}

// Where a member stands in the walk: its module, group and member index.
struct member_place {
  hashref module;
  uint64_t group = 0, member = 0;
};

}  // namespace

void drop_shared_and_repeated_candidates(std::vector<std::vector<hashref>>& lists, std::vector<hashref>* dropped) {
  // Shared: a candidate in the lists of two or more members belongs to none of them. Recorded
  // once, in the order the lists meet them (lower member first, then position). Found by
  // sorting (candidate, list) pairs: no table per group.
  auto less = [](hashref a, hashref b) { return a.bucket != b.bucket ? a.bucket < b.bucket : a.slot < b.slot; };
  std::vector<std::pair<hashref, uint32_t>> pairs;
  for (uint32_t i = 0; i < lists.size(); ++i)
    for (hashref c : lists[i]) pairs.push_back({c, i});
  std::sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) {
    return less(x.first, y.first) || (x.first == y.first && x.second < y.second);
  });
  std::vector<hashref> shared;
  for (size_t k = 0; k < pairs.size();) {
    size_t e = k;
    while (e < pairs.size() && pairs[e].first == pairs[k].first) ++e;
    if (pairs[e - 1].second != pairs[k].second) shared.push_back(pairs[k].first);
    k = e;
  }
  if (!shared.empty()) {
    std::vector<char> recorded(shared.size(), 0);
    auto index = [&](hashref c) -> int64_t {
      auto it = std::lower_bound(shared.begin(), shared.end(), c, less);
      return it != shared.end() && *it == c ? it - shared.begin() : -1;
    };
    for (std::vector<hashref>& l : lists) {
      std::vector<hashref> kept;
      kept.reserve(l.size());
      for (hashref c : l) {
        const int64_t at = index(c);
        if (at < 0) {
          kept.push_back(c);
        } else if (dropped && !recorded[size_t(at)]) {
          recorded[size_t(at)] = 1;
          dropped->push_back(c);
        }
      }
      l.swap(kept);
    }
  }
  // Repeated within one list: the last occurrence stays. Lists are a few pins long: a scan of
  // the rest of the list costs less than a table.
  for (std::vector<hashref>& l : lists) {
    std::vector<hashref> kept;
    kept.reserve(l.size());
    for (size_t p = 0; p < l.size(); ++p) {
      const bool later = std::find(l.begin() + long(p) + 1, l.end(), l[p]) != l.end();
      if (!later) {
        kept.push_back(l[p]);
      } else if (dropped) {
        dropped->push_back(l[p]);
      }
    }
    l.swap(kept);
  }
}

int cellgroup_growable(const std::vector<cellgroup_record>& groups, uint64_t group) {
  if (group >= groups.size()) return -1;
  const cellgroup_record& G = groups[group];
  if (G.members.empty()) {
    print_plain("ERROR: Group %s has NO group members - Cannot Grow.\n", G.name.c_str());
    return -1;
  }
  if (!G.relatives.empty()) {
    print_error("ERROR: Group %s already contains Relative Groups - Nothing to do.\n", G.name.c_str());
    return -1;
  }
  return G.members.size() == 1 ? 0 : 1;
}

bool grow_cellgroup(hashref module, uint64_t group, int step) {
  std::vector<cellgroup_record>& groups = plmodule(step, module).cellgroups;
  const int growable = cellgroup_growable(groups, group);
  if (growable <= 0) return growable == 0;
  const size_t S = groups[group].members.size();
  const int level = groups[group].level;
  std::vector<std::vector<hashref>> lists(S);
  const bool ownmarks = !gatepinhashv.exists();
  // A growth of one group is a batch of its own; a growth of all groups keeps one for the run.
  std::optional<SpecialNetMemoScope> memo;
  if (ownmarks) {
    init_gatepinhashv(step);
    memo.emplace(step);
  }
  bool everymember = true;
  for (size_t i = 0; i < S; ++i) {
    const hashref m = groups[group].members[i];
    hashref_list drivers;
    get_component_connected_successors_or_predecessors(m.bucket, m.slot, 0, level != 0 ? 1 : 0,
                                                       growcellgroupstopatmodules, drivers, step);
    reinit_gatepinhashv(step);
    for (hashref d : drivers)
      if (combinational(d, step)) lists[i].push_back(d);
    everymember = everymember && !lists[i].empty();
  }
  if (ownmarks) clear_gatepinhashv();
  if (!everymember) return true;
  for (std::vector<hashref>& l : lists)
    l.erase(std::remove_if(l.begin(), l.end(), [](hashref c) { return !cellgroup_component_is_free(c); }), l.end());
  drop_shared_and_repeated_candidates(lists, storecommoncomponents == 1 ? &commoncomponents : nullptr);
  size_t P = lists[0].size();
  for (const std::vector<hashref>& l : lists) P = std::min(P, l.size());
  if (P == 0) return true;
  std::vector<size_t> positions;
  for (size_t p = 0; p < P; ++p) {
    bool same = true;
    if (growcellgroupsidenticalcells == 1) {
      const hashref cell = libcell_of(lists[0][p], step);
      for (size_t i = 1; i < S && same; ++i) same = libcell_of(lists[i][p], step) == cell;
    }
    if (same) positions.push_back(p);
  }
  const size_t N = positions.size();
  if (N == 0) return true;
  const uint64_t first = groups.size();
  for (size_t t = 0; t < N; ++t) {
    cellgroup_record g;
    g.name = design[step].components.name(lists[0][positions[t]]);
    g.level = level + 1;
    g.members.reserve(S);
    for (size_t i = 0; i < S; ++i) {
      g.members.push_back(lists[i][positions[t]]);
      record_cellgroup_member(lists[i][positions[t]], module, first + t, i);
    }
    groups.push_back(std::move(g));
  }
  cellgroup_record& G = groups[group];
  for (size_t t = 0; t < N; ++t) G.relatives.push_back(first + t);
  cellgroups_changed();
  totalgroupedcells += uint64_t(S) * N;
  print_info("INFO: Added %lu Groups of Size %lu to Total Grouped Cells (+%lu). Total Cells = %lu, Total Grouped Cells "
             "= %lu, Grouped Cell Ratio = %2.f%%\n",
             (unsigned long)N, (unsigned long)S, (unsigned long)(uint64_t(S) * N), (unsigned long)componentnum(step),
             (unsigned long)totalgroupedcells, cellgroup_ratio(double(totalgroupedcells), double(componentnum(step))));
  return true;
}

bool grow_module_cellgroups(int step) {
  return run_module_cellgroups_growth(step, [step] {
    bool bounded = false;
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      if (bounded) return;
      int lastlevel = 0;
      // Growth appends to the array: the groups it adds are met later in this loop, so the
      // clusters grow breadth first, level after level.
      for (uint64_t k = 0; k < r.cellgroups.size(); ++k) {
        lastlevel = r.cellgroups[k].level;
        if (lastlevel >= groupsmaxlevel) {
          print_info("INFO: Bounding Cell Groups to Maximum Level: %d\n", groupsmaxlevel);
          continue;
        }
        grow_cellgroup(m, k, step);
      }
      bounded = lastlevel >= groupsmaxlevel;
    });
  });
}

bool run_module_cellgroups_growth(int step, const std::function<void()>& grow) {
  if (plmodulecellgroups[step] == 0) {
    print_error("ERROR: Module Groups do not exist - Cannot Grow Cell Groups.\n");
    return false;
  }
  print_info("INFO: Clustering Combinational Cells into Sequential-Cell Groups.\n");
  const clock_t start = clock();
  init_gatepinhashv(step);
  {
    const SpecialNetMemoScope memo(step);
    grow();
  }
  clear_gatepinhashv();
  print_grouped_cells_line(totalgroupedcells, step);
  print_info("INFO: Clustering Complete.\n");
  print_clock_times(start);
  if (verifycellgroupcomponentsunique != 1) return true;
  print_info("INFO: Verifying Clustering Result.\n");
  if (check_cellgroup_components_are_unique(step) == 1) {
    print_info("INFO: Clustering Result Verified OK.\n");
    print_grouped_area_line(step);
    return true;
  }
  print_error("ERROR: Clustering Result Verification FAILED - Cell Group Component Duplicates Identified!\n");
  return false;
}

int check_cellgroup_components_are_unique(int step) {
  // Per component (by record number) its first and second place in walk order, 8 bytes a
  // component; the duplicate named is the one whose first place comes first. A second walk finds
  // the two places of that one.
  struct occurrences {
    uint32_t first = 0, second = 0;  // walk positions + 1; 0 = none
  };
  RecordTable<occurrences, ComponentRec> seen;
  seen.build_like(design[step].components);
  uint32_t position = 0;
  occurrences best{UINT32_MAX, 0};
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups)
      for (hashref c : g.members) {
        ++position;
        occurrences& o = seen[c];
        if (o.first == 0) {
          o.first = position;
        } else if (o.second == 0) {
          o.second = position;
          if (o.first < best.first) best = o;
        }
      }
  });
  seen.clear();
  if (best.second == 0) return 1;
  member_place hit, own;
  position = 0;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
      for (uint64_t k = 0; k < r.cellgroups[g].members.size(); ++k) {
        ++position;
        if (position == best.first) own = member_place{m, g, k};
        if (position == best.second) hit = member_place{m, g, k};
      }
  });
  auto& modules = design[step].modules;
  auto& components = design[step].components;
  const hashref c = plmodule(step, own.module).cellgroups[own.group].members[own.member];
  print_error("ERROR: Found Non Unique Component in Cell Groups!\n");
  print_error("ERROR: Module %s, Component %s, Group %lu, Member Index %lu is identical to Module %s, Component %s, "
              "Group %lu, Member Index %lu.\n",
              modules.name(hit.module).c_str(), components.name(c).c_str(), (unsigned long)(hit.group + 1),
              (unsigned long)(hit.member + 1), modules.name(own.module).c_str(), components.name(c).c_str(),
              (unsigned long)(own.group + 1), (unsigned long)(own.member + 1));
  return 0;
}

std::string commoncomponents_file() { return temp_output_directory() + "commoncomponents.list"; }

int savecommoncomponentslist(const std::string& path, int step) {
  OutputFile out;
  if (!out.open(path)) {
    print_warning("WARNING: Unable to create file %s, to Save Common Components.\n", path.c_str());
    return -1;
  }
  std::unordered_map<hashref, char, hashref_hash> grouped;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    for (const cellgroup_record& g : r.cellgroups)
      for (hashref c : g.members) grouped[c] = 1;
  });
  FILE* f = out.get();
  savetclheader(f, step);
  for (hashref c : commoncomponents)
    std::fprintf(f, "%s%s\n", design[step].components.name(c).c_str(),
                 grouped.count(c) ? " // component clustered from another path //" : "");
  return out.commit("common components") ? 0 : -1;
}
