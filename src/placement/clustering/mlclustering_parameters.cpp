#include "placement/clustering/mlclustering_parameters.h"

#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"
#include "shell/startup.h"

double mlupperareaboundratio = 5.0;
double mllevelupperareaboundratio = 2.0;
double mllevelreduction = 5.0;
int mllevelreductionreference = 1;
int mlsaturation = 100;
uint64_t mlfinallevelclustersnum = 1000;
uint64_t mlminimumnumberofmembers = 50;
int mlaffinitytype = 0;
int mlnetsorder = 0;
int mlareaboundtype = 2;
int mlflatten = 1;
int mlflattentype = 1;
int topdownflatteningarearange = 3;
int cleanupperc = 20;
int mlalgorithmtype = 1;
int multinetterminateearly = 0;
int mlmultinetgreedy = 1;
int multinetsorttype = 0;
int multinettimingtype = 0;
int mlobjectsCCtype = 3;
int mlobjectCCsincludecomponents = 1;

namespace {

// One line of a choice: the text of the value, nothing for a value outside the known set.
void choice(int v, std::initializer_list<const char*> lines) {
  if (v >= 0 && size_t(v) < lines.size()) print_info("%s\n", *(lines.begin() + v));
}

// The lines both parameter reports share, with the texts where they differ.
struct report_texts {
  std::initializer_list<const char*> sorttype, greedy, reference, flatten, flattentype;
};

void affinity_line(bool withvalue) {
  static const char* const kinds[] = {"(Largest Fanout (Size) Nets)", "(Net Fanout(Size)/(Net Components Area)",
                                      "(1/(Net Fanout(Size) x (Net Components Area)))"};
  if (mlaffinitytype < 0 || mlaffinitytype > 2) return;
  if (withvalue)
    print_info("INFO: Multi-Level Clustering Affinity Type is %d %s.\n", mlaffinitytype, kinds[mlaffinitytype]);
  else
    print_info("INFO: Multi-Level Clustering Affinity Type is %s.\n", kinds[mlaffinitytype]);
}

}  // namespace

void report_mlobjects_parameters() {
  print_info("INFO: Multi-Level Objects CCs Type is %d.\n", mlobjectsCCtype);
  print_info("INFO: Multi-Level Objects CCs Include Components Flag is %d.\n", mlobjectCCsincludecomponents);
}

namespace {

void report_parameters(bool place) {
  choice(mlalgorithmtype, {"INFO: Multi-Level Clustering Algorithm type is Single Net.",
                           "INFO: Multi-Level Clustering Algorithm type is Multi Net."});
  if (place)
    choice(multinetsorttype, {"INFO: Multi-Level Clustering Sorting Type is Fanout.",
                              "INFO: Multi-Level Clustering Sorting Type is Delay.",
                              "INFO: Multi-Level Clustering Sorting Type is Slack."});
  else
    choice(multinetsorttype, {"INFO: Multi-Level Clustering MultiNet Sorting Type is Fanout.",
                              "INFO: Multi-Level Clustering MultiNet Sorting Type is Delay.",
                              "INFO: Multi-Level Clustering MultiNet Sorting Type is Slack."});
  if (place)
    choice(multinettimingtype, {"INFO: Multi-Level Clustering Timing Type is Longest.",
                                "INFO: Multi-Level Clustering Timing Type is Shortest."});
  if (place)
    choice(mlmultinetgreedy,
           {"INFO: Multi-Level Clustering Mode is Non-Greedy.", "INFO: Multi-Level Clustering Mode is Greedy."});
  else
    choice(mlmultinetgreedy, {"INFO: Multi-Level Clustering MultiNet Mode is Non-Greedy.",
                              "INFO: Multi-Level Clustering MultiNet Mode is Greedy."});
  choice(mlareaboundtype, {"INFO: Multi-Level Clustering Area Bound Type is Max.",
                           "INFO: Multi-Level Clustering Area Bound Type is Min, Max.",
                           "INFO: Multi-Level Clustering Area Bound Type is Avg, Avg.",
                           "INFO: Multi-Level Clustering Area Bound Type is Avg, Max."});
  if (place)
    print_info("INFO: Multi-Level Clustering Terminate Early Value (for Multi Net) is %d.\n", multinetterminateearly);
  else
    choice(multinetterminateearly, {"INFO: Multi-Level Clustering Terminate Early Value (for Multi Net) is deactivated.",
                                    "INFO: Multi-Level Clustering Terminate Early Value (for Multi Net) is activated."});
  print_info("INFO: Multi-Level Clustering Area Bound Ratio is %.3f.\n", mlupperareaboundratio);
  print_info("INFO: Multi-Level Clustering Level Area Bound Ratio is %.3f.\n", mllevelupperareaboundratio);
  print_info("INFO: Multi-Level Clustering Reduction Value is %.3f.\n", mllevelreduction);
  if (place)
    choice(mllevelreductionreference,
           {"INFO: Multi-Level Clustering Reduction Reference is Level Multi-Level Clusters Only.",
            "INFO: Multi-Level Clustering Reduction Reference is All Level Objects."});
  else
    choice(mllevelreductionreference,
           {"INFO: Multi-Level Clustering MultiNet Reduction Reference is Level Multi-Level Clusters Only.",
            "INFO: Multi-Level Clustering MultiNet Reduction Reference is All Level Objects."});
  print_info("INFO: Multi-Level Clustering Final Number Value is %ld.\n", long(mlfinallevelclustersnum));
  print_info("INFO: Multi-Level Clustering Saturation Value is %d.\n", mlsaturation);
  affinity_line(place);
  // 0 walks the net list from its start, largest nets first, as the setter says.
  choice(mlnetsorder, {"INFO: Multi-Level Clustering Nets Order is Decreasing.",
                       "INFO: Multi-Level Clustering Nets Order is Increasing."});
  if (place)
    choice(mlflatten, {"INFO: Multi-Level Clustering Post-Clustering Flattenning is Disabled.",
                       "INFO: Multi-Level Clustering Post-Clustering Flattenning is Enabled."});
  else
    choice(mlflatten, {"INFO: Multi-Level Clustering MultiNet Post-Clustering Flattenning is Disabled.",
                       "INFO: Multi-Level Clustering MultiNet Post-Clustering Flattenning is Enabled."});
  if (place)
    choice(mlflattentype, {"INFO: Multi-Level Clustering Post-Clustering Flattenning Type is Simple.",
                           "INFO: Multi-Level Clustering Post-Clustering Flattenning Type is Improved."});
  else
    choice(mlflattentype, {"INFO: Multi-Level Clustering MultiNet Post-Clustering Flattenning Type is Simple.",
                           "INFO: Multi-Level Clustering MultiNet Post-Clustering Flattenning Type is Improved."});
  print_info("INFO: Multi-Level Clustering Minimum Number of Members is %lu.\n", (unsigned long)mlminimumnumberofmembers);
  print_info("INFO: Multi-Level Clustering Top-Down Flattening Area Range is %d.\n", topdownflatteningarearange);
  print_info("INFO: Multi-Level Clustering Clean-Up Percentage is %d%%.\n", cleanupperc);
  if (place) report_mlobjects_parameters();
}

}  // namespace

void report_mlplace_parameters() { report_parameters(true); }
void report_mlclustering_parameters() { report_parameters(false); }

void clearmultilevelglobals() {
  for (int fs = 0; fs < FLOWSTEPNUM; ++fs) {
    mlclusters[fs].clear();
    mlclusterslevels[fs].clear();
    componentmllookuphash[fs].reset();
    plmlclustersexist[fs] = 0;
    plmlclustersflattened[fs] = 0;
    mlpartitionexcludelargeobjectslist[fs].clear();
    mlpartitionfixedobjects[fs].clear();
    mlpartitionexcludelargeobjects[fs] = 0;
    run_mlclusters_clear_hooks(fs);
  }
}

// The cluster and partitioning tables, after the netlist tables and the design-file state.
static const StartupReset multilevelreset(40, clearmultilevelglobals);
