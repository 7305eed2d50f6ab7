// Net boxes as the clustered and multi-level placers see them: every component stands for its
// representative (its multi-level cluster at the placed level, else its cell-group cluster,
// else itself), one representative counts once per net, and every member entry met gets a flag
// (1 = left out) so that the edge builders skip the members that did not count.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/keyed_table.h"
#include "placement/netmetrics/net_boxes.h"

// The working lists of one measure; pass them empty (or holding representatives to count as
// already seen).
struct cluster_net_lists {
  std::vector<uint64_t> seen;      // cell-group clusters already in the net
  std::vector<uint64_t> seenml;    // multi-level clusters already in the net
  std::vector<int> flags;          // one per member entry met: 1 = left out
  std::vector<uint64_t> netindex;  // pin-level nets: beside each flag, the net (of this call) it belongs to
  void clear() {
    seen.clear();
    seenml.clear();
    flags.clear();
    netindex.clear();
  }
};

// The cell-group cluster numbering (componentclusterindexhash) and the cluster sizes that the
// measures over cell-group clusters read, made for one command or listing and dropped with it.
class cellgroup_cluster_numbering {
 public:
  explicit cellgroup_cluster_numbering(int fs);
  ~cellgroup_cluster_numbering();
  cellgroup_cluster_numbering(const cellgroup_cluster_numbering&) = delete;
  cellgroup_cluster_numbering& operator=(const cellgroup_cluster_numbering&) = delete;
  std::vector<double> sizes;
};

// Over cell-group clusters; `clusterWH` holds the cluster sizes (sclusterWH's shape). The CC
// measures read componentclusterindexhash when it exists; the component one caches its box and
// flags in componentccBBshash while enableccBBs is 1 (a cache hit returns the stored flags).
uint64_t get_moduleportscc_net_BB_and_size_cellgroups(uint64_t port, netBB_record& bb,
                                                      const std::vector<double>& clusterWH, cluster_net_lists& lists,
                                                      int verbose, int fs);
uint64_t get_unique_cccomponenthash_net_BB_and_size_cellgroups(hashref component, netBB_record& bb,
                                                               const std::vector<double>& clusterWH,
                                                               cluster_net_lists& lists, int verbose, int fs);
uint64_t get_moduleportsccp_net_BB_and_size_cellgroups(uint64_t port, uint64_t netindex, std::vector<pinnet_box>& out,
                                                       const std::vector<double>& clusterWH, cluster_net_lists& lists,
                                                       int verbose, int fs);
void get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(hashref component, std::vector<pinnet_box>& out,
                                                             const std::vector<double>& clusterWH,
                                                             cluster_net_lists& lists, int verbose, int fs);
// Fills the cache with these boxes for every used component with a CC list (ccBBsstate 2).
void create_componentccBBshash_cellgroups(int fs);
// The components whose net (not a top-level I/O net) counts at least `threshold` points.
uint64_t get_totalccstarcomponents_cellgroups(uint64_t threshold, const std::vector<double>& clusterWH, int fs);

// Over multi-level clusters at level index `level` (< 0: every component at its own point).
uint64_t get_moduleportscc_net_BB_and_size_mlclusters(uint64_t port, int level, netBB_record& bb,
                                                      cluster_net_lists& lists, int verbose, int fs);
uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters(hashref component, int level, netBB_record& bb,
                                                               cluster_net_lists& lists, int verbose, int fs);
uint64_t get_moduleportsccp_net_BB_and_size_mlclusters(uint64_t port, int level, uint64_t netindex,
                                                       std::vector<pinnet_box>& out, cluster_net_lists& lists,
                                                       int verbose, int fs);
void get_unique_cccomponenthashp_nets_BB_and_size_mlclusters(hashref component, int level,
                                                             std::vector<pinnet_box>& out, cluster_net_lists& lists,
                                                             int verbose, int fs);

// Over both: a multi-level cluster at `level` first, else a cell-group cluster.
uint64_t get_moduleportscc_net_BB_and_size_mlclusters_cellgroups(uint64_t port, int level, netBB_record& bb,
                                                                 const std::vector<double>& clusterWH,
                                                                 cluster_net_lists& lists, int verbose, int fs);
uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(hashref component, int level,
                                                                          netBB_record& bb,
                                                                          const std::vector<double>& clusterWH,
                                                                          cluster_net_lists& lists, int verbose,
                                                                          int fs);
// What a caller that numbered a step's objects knows of a net: the row of each member entry of
// the component's list, then the source's (-1: no row), and the step's multi-level clusters,
// found at rows mlfirst onwards. A member on such a row stands for that cluster with no look-up;
// a member on another row is in no multi-level cluster. The numbering must be at the measure's level.
struct numbered_net_rows {
  const int64_t* rows = nullptr;
  uint64_t mlfirst = 0;
  const std::vector<uint64_t>* mlclusters = nullptr;
  // When given: the point each entry was measured at, in the order of `rows` (NaN: not measured),
  // for a caller that reads the same points again.
  std::vector<placement_position>* points = nullptr;
  // When given, in the order of `rows`: what stands for each end without a row, found by the
  // first measure and read by the later ones. Only for a caller under which nothing outside its
  // rows moves between the measures (a step's rebuilds: a high-fanout net would otherwise look up
  // every outside member's cluster and position on every pass).
  struct outside_end {
    bool known = false;
    int kind = 0;
    uint64_t index = 0;
    long level = 0;
    double x = 0, y = 0;
  };
  outside_end* outside = nullptr;
};
// The same with the component's output_port_rule given, for a caller that measures one net many
// times (the rule looks the component up by name), and optionally the net's rows.
uint64_t get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(hashref component, int level,
                                                                          netBB_record& bb,
                                                                          const std::vector<double>& clusterWH,
                                                                          cluster_net_lists& lists,
                                                                          const output_port_rule& rule, int fs,
                                                                          const numbered_net_rows* numbered = nullptr);
uint64_t get_moduleportsccp_net_BB_and_size_mlclusters_cellgroups(uint64_t port, int level, uint64_t netindex,
                                                                  std::vector<pinnet_box>& out,
                                                                  const std::vector<double>& clusterWH,
                                                                  cluster_net_lists& lists, int verbose, int fs);
void get_unique_cccomponenthashp_nets_BB_and_size_mlclusters_cellgroups(hashref component, int level,
                                                                        std::vector<pinnet_box>& out,
                                                                        const std::vector<double>& clusterWH,
                                                                        cluster_net_lists& lists, int verbose,
                                                                        int fs);
// The cache entries these measures stored since the marks were last cleared or taken: clear
// sizes the marks to the step's components (and forgets them); take hands over the components
// marked and clears their marks, false when the marks cannot tell (another step, or the table
// grew since they were cleared). Not to be called while measures run on other threads.
void clear_stored_netbox_marks(int fs);
bool take_stored_netbox_entries(int fs, std::vector<hashref>& out);
// Fills the cache at GPcurrenteffectivelevel: the whole design without a scope (ccBBsstate 3,
// mlclusterscellgroupsccBBslevel the level), else only the scope cluster's cells (state kept).
void create_componentccBBshash_mlclusters_cellgroups(int fs);
