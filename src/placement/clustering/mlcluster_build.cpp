#include "placement/clustering/mlcluster_build.h"

#include <omp.h>

#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlcluster_pin_queries.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/largest_nets.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

bool check_mlcluster_parameters(int fs) {
  const uint64_t b = get_total_components(fs), g = get_total_grouped_cells(fs), l = get_total_level0_cellgroups(fs);
  if (mlfinallevelclustersnum >= b + l - g) {
    print_error("ERROR: Invalid value for mlfinallevelclustersnum (%lu), must be less than design components (%lu).\n",
                (unsigned long)mlfinallevelclustersnum, (unsigned long)b);
    return false;
  }
  if (mllevelupperareaboundratio >= mlupperareaboundratio) {
    print_error("ERROR: Invalid value for mllevelupperareaboundratio (%.3f), must be less than mlupperareaboundratio "
                "(%.3f).\n",
                mllevelupperareaboundratio, mlupperareaboundratio);
    return false;
  }
  if (mlfinallevelclustersnum <= mlminimumnumberofmembers) {
    print_error("ERROR: Invalid value for mlminimumnumberofmembers (%lu), must be less than mlfinallevelclustersnum "
                "(%lu).\n",
                (unsigned long)mlminimumnumberofmembers, (unsigned long)mlfinallevelclustersnum);
    return false;
  }
  return true;
}

bool build_mlclusters(int fs) {
  if (multinetsorttype > 0) {
    const TimingTable& t = multinettimingtype == 0 ? delaylongestgatepinhash : delayshortestgatepinhash;
    if (!t.exists()) {
      print_error(multinettimingtype == 0 ? "ERROR: Worst Case Delay Data Not Found.\n"
                                          : "ERROR: Best Case Delay Data Not Found.\n");
      return false;
    }
    mlcdelaygatepinhash = &t;
  }
  const double start = omp_get_wtime();
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  bool setmodule = false;
  if (moduleportspmhash[fs].none()) {
    moduleportspmhash[fs] = design[fs].topmodule;
    setmodule = true;
  }
  if (!moduleportscc[fs] || !moduleportsccp[fs]) {
    extract_moduleports_connected_components(design[fs].topmodule, fs);
    extract_moduleportsp_connected_components(design[fs].topmodule, fs);
  }
  std::vector<net_entry> nets;
  get_largest_size_nets(nets, fs);
  print_info("INFO: Total Number of Nets: %lu\n", (unsigned long)nets.size());
  if (mlaffinitytype == 1 || mlaffinitytype == 2) {
    std::vector<double> area;
    get_nets_components_area(area, nets, fs);
    sort_nets_by_affinity(nets, area);
  }
  create_mlclusters(nets, fs);
  print_report("REPORT: CPU Time = %.3f sec\n", omp_get_wtime() - start);
  print_info("INFO: Multi-Level Clusters Extraction Complete.\n");
  if (setmodule) {
    clear_moduleportsccp(fs);
    moduleportspmhash[fs] = hashref{};
  }
  if (currentvintegrationmode) {
    clear_mlclustertier();
    init_mlclustertier(mlclusters[initialtierindex].size());
  }
  // A build that made no level leaves no hierarchy: that is a failure.
  if (mlclusters[fs].empty()) {
    print_error("ERROR: No Multi-Level Cluster Levels were built.\n");
    return false;
  }
  return true;
}
