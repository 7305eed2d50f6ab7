// What a cell-group replay file changes, saved before it runs and put back when it fails: the
// groups of every placeable module of the step (members and their order, levels, relatives,
// organisation, strides and origin), their constraint records and pre-placement boxes, and the
// step's group flags and grouped-cell count. The member components' places and states are put
// back by the clustering's part, which keeps those of every component.
#include <optional>
#include <vector>

#include "io/replay_files.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_model.h"

namespace {

struct module_groups {
  hashref module;
  std::vector<cellgroup_record> groups;
  std::vector<cellgroup_preplacementbb_record> boxes;
  std::optional<std::vector<cellgroup_constraint_record>> constraints;
};

std::function<void()> save_cellgroups(int fs) {
  std::vector<module_groups> saved;
  if (plmodules_built(fs))
    design[fs].modules.for_each([&](hashref m, auto&) {
      const plmodule_record& r = plmodule(fs, m);
      saved.push_back({m, r.cellgroups, r.cellgrouppreplacementBBs, r.cellgroupconstraints});
    });
  const int groups = plmodulecellgroups[fs], boxes = plmodulecellgroupspreplacementBBs[fs];
  const uint64_t grouped = totalgroupedcells;
  return [=]() mutable {
    if (plmodules_built(fs))
      for (module_groups& s : saved) {
        if (!design[fs].modules.valid(s.module)) continue;
        plmodule_record& r = plmodule(fs, s.module);
        r.cellgroups = std::move(s.groups);
        r.cellgrouppreplacementBBs = std::move(s.boxes);
        r.cellgroupconstraints = std::move(s.constraints);
      }
    plmodulecellgroups[fs] = groups;
    plmodulecellgroupspreplacementBBs[fs] = boxes;
    totalgroupedcells = grouped;
    cellgroups_changed();
  };
}

const bool registered = (add_replay_state(save_cellgroups), true);

}  // namespace
