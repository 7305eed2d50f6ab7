// What a partition replay file changes, saved before it runs and put back when it fails: the
// partitioner parameters, the step's mlpartitions with their lookup, and the level-object
// graphs its extraction line rebuilds.
#include <tuple>

#include "io/replay_files.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"

namespace {

auto parameters() {
  return std::tie(mlbipartarearatioerrorthreshold, mlobjectbipartgaincalculationtype, bipartFMalgorithmstrategy,
                  mlkwaypartarearatio, mlkwaypartarearatioerrorthreshold, mlobjectkwaypartgaincalculationtype,
                  kwaypartFMalgorithmstrategy, movablemlobjectsstrategy, mlpartitioninglevelmlobjectslowerbound,
                  mlpartitioninglevelmlobjectsupperbound, earlyexitFMiterationscutsizeincrementbound,
                  earlyexitFMtentativemovescutsizereductionbound, FMweightsactivated, allowemptypartitions,
                  postmlpartitioningoptimisationstep, gainconsiderationactive, gainconsiderationpercentage,
                  areaconsiderationactive, areaconsiderationpercentage, timingweightconsiderationactive,
                  timingweightconsiderationpercentage, userdefinedweightconsiderationactive,
                  userdefinedweightconsiderationpercentage, mlobjectpartheapscaledvalues,
                  mlobjectpartheapvalueareaconsiderationorder, mlobjectkwaypartheapsizestartegy,
                  mlobjectsCCsrandombipartitionbalancetype, kwaypartiterationtimeout);
}

std::function<void()> save_partitioning(int fs) {
  const auto values = std::apply([](const auto&... v) { return std::make_tuple(v...); }, parameters());
  auto parts = mlpartitions[fs];
  const int level = mlobjectsmlpartitioninglevel[fs];
  auto lookup = mlpartitionslookuphash[fs];
  const uint64_t lookupsize = mlpartitionslookuphashsize[fs], lookupoffset = mlpartitionslookuphashoffset[fs];
  auto graph = mlobjectsCCs[fs];
  auto aux = mlobjectsCCsaux[fs];
  return [=]() mutable {
    parameters() = values;
    mlpartitions[fs] = std::move(parts);
    mlobjectsmlpartitioninglevel[fs] = level;
    mlpartitionslookuphash[fs] = std::move(lookup);
    mlpartitionslookuphashsize[fs] = lookupsize;
    mlpartitionslookuphashoffset[fs] = lookupoffset;
    mlobjectsCCs[fs] = std::move(graph);
    mlobjectsCCsaux[fs] = std::move(aux);
  };
}

const bool registered = (add_replay_state(save_partitioning), true);

}  // namespace
