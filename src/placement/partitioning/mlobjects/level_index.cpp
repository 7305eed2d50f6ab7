#include "placement/partitioning/mlobjects/level_index.h"

#include "netlist/tables/design_tables.h"
#include "placement/partitioning/mlobjects/mlobjects.h"

mlobjects_level_index::mlobjects_level_index(const mlobjects_graph& g, uint64_t first, uint64_t last, int fs) {
  components = std::make_unique<SideTable<int64_t>>(SideTableKind::Component, -1);
  components->build_like(design[fs].components);
  mlclusters.assign(mlclustersnum(fs), -1);
  for (uint64_t i = first; i < last && i < g.records.size(); ++i) {
    const mlobjectsccs_record& r = g.records[i];
    switch (r.type) {
      case MLOBJECT_COMPONENT:
        if (design[fs].components.valid(hashref{r.id.first, r.id.slot}))
          (*components)[hashref{r.id.first, r.id.slot}] = int64_t(i);
        break;
      case MLOBJECT_MLCLUSTER:
        if (r.id.first >= mlclusters.size()) mlclusters.resize(r.id.first + 1, -1);
        mlclusters[r.id.first] = int64_t(i);
        break;
      case MLOBJECT_PORT: ports[hashref{r.id.first, r.id.slot}] = int64_t(i); break;
      case MLOBJECT_SDP: groups[group_key(r.id)] = int64_t(i); break;
      default: break;
    }
  }
}

int64_t mlobjects_level_index::component(hashref c, int fs) const {
  return design[fs].components.valid(c) ? (*components)[c] : -1;
}

int64_t mlobjects_level_index::find(int type, const mlobject_id_record& id, int fs) const {
  switch (type) {
    case MLOBJECT_COMPONENT: return component(hashref{id.first, id.slot}, fs);
    case MLOBJECT_MLCLUSTER: return mlcluster(id.first);
    case MLOBJECT_PORT: return port(hashref{id.first, id.slot});
    case MLOBJECT_SDP: return group(id);
    default: return -1;
  }
}
