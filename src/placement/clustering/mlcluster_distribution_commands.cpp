// How the multi-level clusters cut the largest nets and the most critical paths: per net or
// path and per level, into how many clusters (and unclustered cells) it falls; and the longest
// or shortest paths with the clusters of every component on them.
#include <tcl.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/netmetrics/largest_nets.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/column_report.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/topn_endpoints.h"

namespace {

constexpr int MAXREPORTEDLEVELS = 200;

// The members of a net or path at each level: the clusters in order of first appearance with
// their member counts, and the unclustered members.
class level_distribution {
 public:
  void reset() {
    order_.clear();
    counts_.clear();
    index_.clear();
    unclustered_ = 0;
  }
  void add(int64_t cluster) {
    if (cluster < 0) {
      ++unclustered_;
      return;
    }
    auto [it, fresh] = index_.emplace(cluster, order_.size());
    if (fresh) {
      order_.push_back(cluster);
      counts_.push_back(1);
    } else {
      ++counts_[it->second];
    }
  }
  uint64_t clusters() const { return order_.size(); }
  uint64_t unclustered() const { return unclustered_; }
  void print() const {
    if (unclustered_ > 0) printf(" Unclustered (%d) |", int(unclustered_));
    for (size_t i = 0; i < order_.size(); ++i) printf(" MLC%d (%d) |", int(order_[i]), int(counts_[i]));
  }

 private:
  std::vector<int64_t> order_;
  std::vector<uint64_t> counts_;
  std::unordered_map<int64_t, size_t> index_;
  uint64_t unclustered_ = 0;
};

// The cluster a member counts as at level index i: per scope the nearest lower level's when it
// has none there; per level -1 then.
int64_t member_cluster(hashref c, int i, bool perscope, int fs) {
  if (!perscope) return get_component_level_mlcluster(c, i, fs);
  int64_t found = -1;
  return get_component_mlcluster(c, i, found, fs);
}

const std::string& libpin_name(hashref c, int pin, int fs) {
  static const std::string none;
  const ComponentRec& r = design[fs].components[c];
  const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
  return cell && pin >= 0 && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name : none;
}

// The net distribution of the net that pin `pin` of component c drives; empty after the ERROR
// line when c has no pin-level CC list.
std::vector<uint64_t> net_distribution(hashref c, int pin, bool perscope, bool print, int fs) {
  const auto& t = cccomponenthashp[fs];
  if (!t || !t->exists() || (*t)[c].cc.empty()) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return {};
  }
  const std::vector<ccpin_entry>& cc = (*t)[c].cc;
  // The entries of the net: after c's own entry carrying the pin, up to its next own entry.
  size_t from = cc.size(), to = cc.size();
  for (size_t k = 0; k < cc.size(); ++k) {
    if (cc[k].component != c) continue;
    if (from < cc.size()) {
      to = k;
      break;
    }
    if (cc[k].libpin == pin) from = k + 1;
  }
  const int levels = int(mlclustersmaxlevel(fs));
  std::vector<uint64_t> out(size_t(levels), 0);
  if (print) printf("Component Net: %s (/%s)\n", design[fs].components.name(c).c_str(), libpin_name(c, pin, fs).c_str());
  level_distribution dist;
  for (int i = 0; i < levels; ++i) {
    dist.reset();
    dist.add(member_cluster(c, i, perscope, fs));
    for (size_t k = from; k < to; ++k) dist.add(member_cluster(cc[k].component, i, perscope, fs));
    out[size_t(i)] = dist.clusters() + (dist.unclustered() > 0 ? 1 : 0);
    if (print) {
      printf("\t\tLevel %d, Distribution: %lu ->", i, (unsigned long)out[size_t(i)]);
      dist.print();
      printf("\n");
    }
  }
  return out;
}

// The path distribution of the longest path into an endpoint: each unclustered pin counts by
// itself.
std::vector<uint64_t> path_distribution(hashref endpoint, bool perscope, bool print, int fs) {
  const DesignStep& d = design[fs];
  const TimingTable& table = delaylongestgatepinhash;
  if (print) {
    print_divider_line();
    printf("Dumping Path to Gatepin %s\n", d.gatepins.name(endpoint).c_str());
  }
  const delaygatepinhash_record& r = table[endpoint];
  const int rise = (r.fall_RAT - r.fall_arrival) > (r.rise_RAT - r.rise_arrival) ? 1 : 0;
  std::vector<path_point> path;
  walk_path_backward(table, endpoint, rise, fs, false, path);
  std::vector<hashref> members;
  for (size_t k = path.size(); k-- > 0;) {
    const hashref g = path[k].gatepin;
    if (!d.gatepins.valid(g)) continue;
    const GatepinRec& gr = d.gatepins[g];
    if ((gr.kind & GATEPIN_COMPONENT) && d.components.valid(gr.owner)) members.push_back(gr.owner);
  }
  const int levels = int(mlclustersmaxlevel(fs));
  std::vector<uint64_t> out(size_t(levels), 0);
  level_distribution dist;
  for (int i = 0; i < levels; ++i) {
    dist.reset();
    for (hashref c : members) dist.add(member_cluster(c, i, perscope, fs));
    out[size_t(i)] = dist.clusters() + dist.unclustered();
  }
  if (print) {
    printf("INFO: Path size: %lu\n", (unsigned long)members.size());
    print_divider_line();
  }
  return out;
}

// What the three distribution reports share: the count, the level selection and the mode.
struct distribution_request {
  uint64_t count = 0;
  int level = -1;  // internal level index; -1 = every level
  bool perscope = true;
  bool summaryonly = false;
};

// The switches after the refusals of the design, scope and clusters. False after the usage or
// the ERROR line.
bool read_request(const CommandArgs& args, const char* countswitch, const char* counterror, const char* invalid,
                  distribution_request& req, int fs) {
  const int levels = int(mlclustersmaxlevel(fs));
  const bool level = args.has("-level"), all = args.has("-alllevels"), top = args.has("-toplevel");
  if (!args.has(countswitch) || (!level && !all && !top)) return args.usage();
  // Whole numbers only: the count sizes the lists, and no report can list more nets or paths
  // than the design has (the caller caps it).
  long n = 0;
  if (!args.long_after(countswitch, n, counterror)) return false;
  if (n <= 0) {
    print_error("%s", invalid);
    return false;
  }
  req.count = uint64_t(n);
  if (int(level) + int(all) + int(top) > 1) return args.usage();
  if (level) {
    int L = 0;
    if (!args.int_after("-level", L, "ERROR: TCL Error reading -level argument")) return false;
    // A user level of 0 would be the internal all-levels marker: levels start at 1.
    if (L < 1 || L > levels) {
      print_error("ERROR: Invalid Level Value. Must be greater than 0 and lower than %d!\n", levels);
      return false;
    }
    req.level = L - 1;
  } else if (top) {
    req.level = levels - 1;
  }
  if (args.has("-perlevel") && args.has("-perscope")) return args.usage();
  req.perscope = !args.has("-perlevel");
  req.summaryonly = args.has("-summaryonly");
  return true;
}

bool check_scope_and_clusters(int fs) {
  if (moduleportspmhash[fs].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before Reporting "
                "the CC net BB Size.\n");
    return false;
  }
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting the "
                "CC net BB Size.\n");
    return false;
  }
  return true;
}

void extract_tables(int fs) {
  extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  if (!moduleportspmhash[fs].none() && !moduleportsccp[fs])
    extract_moduleportsp_connected_components(design[fs].topmodule, fs);
}

// The level cells of the header: one level (the user's number), or every level by index.
std::string level_header(const distribution_request& req, int fs) {
  const int levels = int(mlclustersmaxlevel(fs));
  if (req.level >= 0) return "Level " + std::to_string(req.level + 1) + "\n";
  std::string s;
  for (int i = 0; i < std::min(levels, MAXREPORTEDLEVELS); ++i) s += "Level " + std::to_string(i) + "\t";
  return s + (levels >= MAXREPORTEDLEVELS ? "...\t\n" : "\n");
}

// The reported levels of a request.
std::vector<int> reported_levels(const distribution_request& req, int fs) {
  if (req.level >= 0) return {req.level};
  std::vector<int> v;
  for (int i = 0; i < std::min(int(mlclustersmaxlevel(fs)), MAXREPORTEDLEVELS); ++i) v.push_back(i);
  return v;
}

// A row's cells at the reported levels (0 for a net without a distribution), each added to its
// level's total.
std::string level_cells(const std::vector<uint64_t>& v, const std::vector<int>& levels, std::vector<double>& total) {
  std::string cells;
  for (size_t j = 0; j < levels.size(); ++j) {
    const uint64_t value = v.empty() ? 0 : v[size_t(levels[j])];
    cells += std::to_string(value) + "\t";
    total[j] += double(value);
  }
  return cells;
}

// The average row after `head`: each level's total over the `found` rows. No row found: the
// average of nothing is shown as "-", never a division by zero.
std::string average_row(std::string head, const std::vector<double>& total, uint64_t found) {
  char buf[64];
  for (double t : total) {
    if (found == 0) {
      head += "-\t";
      continue;
    }
    std::snprintf(buf, sizeof buf, "%lf\t", t / double(found));
    head += buf;
  }
  return head + "\n";
}

const char* DISTRIBUTION_USAGE_FANOUTS =
    "-fanouts <number> \n-level <number> | -alllevels | -toplevel \n?-perlevel | -perscope? \n?-summaryonly?";
const char* DISTRIBUTION_USAGE_PATHS =
    "-paths <number> \n-level <number> | -alllevels | -toplevel \n?-perlevel | -perscope? \n?-summaryonly?";

int report_top_largest_size_fanout_nets_mlclusters_distribution_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                                     Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, DISTRIBUTION_USAGE_FANOUTS);
  if (!args.count_between(4, 7)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !check_scope_and_clusters(fs)) return TCL_ERROR;
  distribution_request req;
  if (!read_request(args, "-fanouts", "ERROR: TCL Error reading -fanouts argument",
                    "ERROR: Invalid Fanouts Value. Must be greater than 0!\n", req, fs))
    return TCL_ERROR;
  const int mode = CCstate[fs];
  extract_tables(fs);
  if (mode != CC_GATEOUT && showgui) eco_update_drawbuffer();
  // No more entries than output pins: a count far past the nets allocates nothing.
  uint64_t outputs = 0;
  design[fs].gatepins.for_each([&](hashref, auto& sl) { outputs += sl.rec.kind == 3; });
  topn_list list(size_t(std::min(req.count, outputs)));
  get_largest_size_cccomponenthashp_nets(list, fs);
  size_t found = 0;
  while (found < list.entries.size() && list.entries[found].key != 0) ++found;
  print_info("INFO: Reporting Largest %lu Component Nets distribution on mlclusters summary at level %d\n",
             (unsigned long)found, req.level);
  const std::vector<int> levels = reported_levels(req, fs);
  std::vector<std::string> lines;
  lines.push_back("Order\tComponent Name\tNet Size\t" + level_header(req, fs));
  std::vector<double> total(levels.size(), 0.0);
  for (size_t k = 0; k < found; ++k) {
    const net_entry& e = list.entries[k];
    const hashref c{e.key, e.slot};
    const std::vector<uint64_t> v = net_distribution(c, e.pin, req.perscope, !req.summaryonly, fs);
    lines.push_back(std::to_string(k) + "\t" + design[fs].components.name(c) + "/" + libpin_name(c, e.pin, fs) + "\t" +
                    std::to_string(e.size) + "\t" + level_cells(v, levels, total) + "\n");
  }
  lines.push_back(average_row("----\t-AVERAGE-\t------------\t", total, found));
  dump_columnformatted_report(lines, 0);
  return TCL_OK;
}

template <bool Slack>
int report_top_longest_paths_mlclusters_distribution_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                         Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, DISTRIBUTION_USAGE_PATHS);
  if (!args.count_between(4, 7)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (delayshortestgatepinhash.state <= TABLE_ARRIVALS && delaylongestgatepinhash.state <= TABLE_ARRIVALS) {
    // Run as a part of this command: its failure is reported by the checks below.
    tclwrapeval(interp, Tcl_NewStringObj("report_timing -longest -corner 0 -backannotate", -1));
    Tcl_ResetResult(interp);
  }
  if (!check_scope_and_clusters(fs)) return TCL_ERROR;
  if (!delaylongestgatepinhash.exists()) {
    print_error("ERROR: Longest Path Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  distribution_request req;
  if (!read_request(args, "-paths", "ERROR: TCL Error reading -paths argument",
                    "ERROR: Invalid Paths Value. Must be greater than 0!\n", req, fs))
    return TCL_ERROR;
  extract_tables(fs);
  // The endpoint lists keep only what they find: a huge count costs nothing there.
  const topn_family_kind kind = Slack ? TOPN_LONGEST_SLACK : TOPN_LONGEST_DELAY;
  get_top_paths(kind, req.count, fs);
  const topn_family& fam = topn(kind);
  const std::vector<int> levels = reported_levels(req, fs);
  std::vector<std::string> lines;
  lines.push_back("Path Order\t" + level_header(req, fs));
  std::vector<double> total(levels.size(), 0.0);
  uint64_t found = 0;
  for (uint64_t k = 1; k <= req.count && k <= fam.filled(); ++k) {
    const topn_family::entry e = fam.at(k - 1);
    if (e.gatepin.bucket == 0) break;
    ++found;
    if (!req.summaryonly)
      print_info(Slack ? "INFO: Longest Slack Path %lu, Slack %lf.\n" : "INFO: Longest Delay Path %lu, Delay %lf.\n",
                 (unsigned long)k, e.value);
    const std::vector<uint64_t> v = path_distribution(e.gatepin, req.perscope, !req.summaryonly, fs);
    lines.push_back(std::to_string(k - 1) + "\t" + level_cells(v, levels, total) + "\n");
  }
  lines.push_back(average_row("AVERAGE\t", total, found));
  print_info(Slack ? "INFO: %lu Constrained Paths Found.\n" : "INFO: %lu Paths Found.\n", (unsigned long)found);
  if (Slack) clear_lpslackarrays();
  printf(Slack ? "Top %lu longest slack paths distribution summary report\n"
               : "Top %lu longest delay paths distribution summary report\n",
         (unsigned long)found);
  dump_columnformatted_report(lines, 0);
  return TCL_OK;
}

// The clusters of a component pin's component after its point line.
void print_point_clusters(hashref g, int fs) {
  const DesignStep& d = design[fs];
  const GatepinRec& gr = d.gatepins[g];
  if (!(gr.kind & GATEPIN_COMPONENT) || !d.components.valid(gr.owner)) return;
  printf("Component: %s (%ld, %d)\n", d.components.name(gr.owner).c_str(), long(gr.owner.bucket), gr.owner.slot);
  const int levels = int(mlclustersmaxlevel(fs));
  for (int L = 1; L <= levels; ++L)
    printf("Level %d, Multi-Level Cluster Index %ld\n", L,
           long(componentmllookuphash[fs] ? get_component_level_mlcluster(gr.owner, L - 1, fs) : -1));
}

template <bool Longest>
int report_top_delay_paths_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-paths <number>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (Longest ? delaylongestgatepinhash.state != TABLE_REQUIRED : !delayshortestgatepinhash.exists()) {
    print_error(Longest ? "ERROR: Longest Path Delay Data Not Found.\n" : "ERROR: Shortest Path Delay Data Not Found.\n");
    return TCL_ERROR;
  }
  if (std::string(args.word(1)) != "-paths") {
    args.usage();
    return TCL_ERROR;
  }
  long n = 0;
  if (!args.long_at(2, n, "ERROR: TCL Error reading -paths argument")) return TCL_ERROR;
  if (n <= 0) {
    print_error("ERROR: Invalid Paths Value. Must be greater than 0!\n");
    return TCL_ERROR;
  }
  const bool setscope = moduleportspmhash[fs].none();
  if (setscope) moduleportspmhash[fs] = design[fs].topmodule;
  const topn_family_kind kind = Longest ? TOPN_LONGEST_DELAY : TOPN_SHORTEST_DELAY;
  get_top_paths(kind, uint64_t(n), fs);
  const topn_family& fam = topn(kind);
  uint64_t found = 0;
  for (uint64_t k = 1; k <= uint64_t(n) && k <= fam.filled(); ++k) {
    const topn_family::entry e = fam.at(k - 1);
    if (e.gatepin.bucket == 0) break;
    ++found;
    print_info(Longest ? "INFO: Longest Delay Path %lu, Delay %lf.\n" : "INFO: Shortest Delay Path %lu, Delay %lf.\n",
               (unsigned long)k, e.value);
    if (Longest)
      dump_delaylongestgatepinhashpath_with(e.gatepin.bucket, e.gatepin.slot, -1, fs, print_point_clusters);
    else
      dump_delayshortestgatepinhashpath_with(e.gatepin.bucket, e.gatepin.slot, -1, fs, print_point_clusters);
  }
  print_info("INFO: %lu Paths Found.\n", (unsigned long)found);
  if (setscope) {
    clear_moduleportsccp(fs);
    moduleportspmhash[fs] = hashref{};
  }
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_top_largest_size_fanout_nets_mlclusters_distribution",
     report_top_largest_size_fanout_nets_mlclusters_distribution_TCL},
    {"report_top_longest_delay_paths_mlclusters_distribution", report_top_longest_paths_mlclusters_distribution_TCL<false>},
    {"report_top_longest_slack_paths_mlclusters_distribution", report_top_longest_paths_mlclusters_distribution_TCL<true>},
    {"report_top_longest_delay_paths_mlclusters", report_top_delay_paths_mlclusters_TCL<true>},
    {"report_top_shortest_delay_paths_mlclusters", report_top_delay_paths_mlclusters_TCL<false>},
});

}  // namespace
