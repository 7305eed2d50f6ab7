// What a cluster replay file changes, saved before it runs and put back when it fails: the
// clustering parameters, the step's hierarchy (its records and levels; the component look-up is
// remade from them), and what placing a cluster's box moves: the member components, the rows
// made for them and the placement state.
#include <tuple>
#include <vector>

#include "io/replay_files.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"

namespace {

auto parameters() {
  return std::tie(mlupperareaboundratio, mllevelupperareaboundratio, mllevelreduction, mllevelreductionreference,
                  mlsaturation, mlfinallevelclustersnum, mlminimumnumberofmembers, mlaffinitytype, mlnetsorder,
                  mlareaboundtype, mlflatten, mlflattentype, topdownflatteningarearange, cleanupperc, mlalgorithmtype,
                  multinetterminateearly, mlmultinetgreedy, multinetsorttype, multinettimingtype, mlobjectsCCtype,
                  mlobjectCCsincludecomponents);
}

std::function<void()> save_clustering(int fs) {
  const auto values = std::apply([](const auto&... v) { return std::make_tuple(v...); }, parameters());
  auto records = mlclusters[fs];
  auto levels = mlclusterslevels[fs];
  const int exist = plmlclustersexist[fs], flattened = plmlclustersflattened[fs];
  const int64_t scope = currentMLGPscope, level = currentMLGPlevel;
  const int state = placementstate[fs];
  auto steprows = rows[fs];
  auto defrows = design[fs].rows;
  const lefsites_record site = plsite;
  std::vector<cellplacement_record> places;
  const CCComponentTable* cc = cccomponenthash[fs].get();
  design[fs].components.for_each([&](hashref c, auto& e) {
    places.push_back({c, e.rec.x, e.rec.y, e.rec.orientation, cc ? (*cc)[c].state : 0});
  });
  const bool hadcc = cc != nullptr;
  return [=]() mutable {
    parameters() = values;
    mlclusters[fs] = std::move(records);
    mlclusterslevels[fs] = std::move(levels);
    plmlclustersexist[fs] = exist;
    plmlclustersflattened[fs] = flattened;
    build_componentmllookuphash(fs);
    currentMLGPscope = scope;
    currentMLGPlevel = level;
    placementstate[fs] = state;
    rows[fs] = std::move(steprows);
    design[fs].rows = std::move(defrows);
    plsite = site;
    restore_cells(places, fs, hadcc);
  };
}

const bool registered = (add_replay_state(save_clustering), true);

}  // namespace
