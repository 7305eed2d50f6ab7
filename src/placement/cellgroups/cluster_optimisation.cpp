#include "placement/cellgroups/cluster_optimisation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "placement/cellgroups/cluster_move_selection.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/global/loop_parameters.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"
#include "placement/run_clock.h"
#include "shell/messages.h"

namespace {

constexpr int STATE_PHASEI = 3, STATE_PHASEII = 4, STATE_PHASEIPOSTGP = 5, STATE_PHASEIIPOSTGP = 6;
constexpr double kImprovement = 0.0009765625;  // 2^-10

bool has_global_placement(int fs) {
  return placementstate[fs] == STATE_PHASEIPOSTGP || placementstate[fs] == STATE_PHASEIIPOSTGP;
}

void advance_state(int fs) {
  if (placementstate[fs] == STATE_PHASEI)
    placementstate[fs] = STATE_PHASEII;
  else if (placementstate[fs] == STATE_PHASEIPOSTGP)
    placementstate[fs] = STATE_PHASEIIPOSTGP;
}

// The distance of the final cost from the initial one, in percent (0 for a zero initial cost).
double percent_of(double delta, double initial) { return initial != 0 ? delta / initial * 100.0 : 0.0; }

struct group_ref {
  hashref module;
  uint64_t group;
};

// Every group of every placeable module, in walk order.
std::vector<group_ref> all_groups(int fs) {
  std::vector<group_ref> out;
  for_each_placeable_module(fs, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) out.push_back({m, g});
  });
  return out;
}

const cellgroup_record& record_of(const group_ref& r, int fs) { return plmodule(fs, r.module).cellgroups[r.group]; }


// One adaptive optimiser: its move kinds and how a move is made.
struct adaptive_frame {
  int n = 0;
  int addedwidth = 0;  // the share of the range every kind keeps
  bool intra = false;
  const char* start = "";
  const char* complete = "";
  const char* failed = "";
  std::function<void(int, const std::vector<double>&)> dump;
  // Whether the kind moves a relative group (else a cluster root).
  std::function<bool(int)> relativekind;
  std::function<int(int, const group_ref&)> move;
  // The intra-cluster cell swap's search answers, kept over the run.
  intra_cluster_swap_cache swaps;
  // Each module's level-0 groups, counted once a run (no move adds or removes a group).
  std::unordered_map<hashref, uint64_t, hashref_hash> level0s;
};

// The pin-level HPWL cost after moves, as a full measure gives it: the components the moves
// noted since the last evaluation follow their nets in the measure's index, unless one of them
// changed its placed flag (a net's members change: measured in full).
class followed_cost {
 public:
  explicit followed_cost(int fs) : fs_(fs) {}
  // The log's components, with the placed flags the index saw: those they were noted with, or
  // `current` for a log about to be undone after an evaluation.
  void note(const placement_undo_log& log, bool current) {
    const CCComponentTable* cc = cccomponenthash[fs_].get();
    for (const cellplacement_record& c : log.noted_components()) {
      if (!seen_.insert(c.component).second) continue;
      moved_.push_back(c.component);
      const int state = current && cc ? (*cc)[c.component].state : c.state;
      placed_.push_back((state & CC_PLACED) != 0);
    }
  }
  double evaluate() {
    bool same = pins_hpwl();
    const CCComponentTable* cc = cccomponenthash[fs_].get();
    for (size_t i = 0; same && i < moved_.size(); ++i)
      same = cc && design[fs_].components.valid(moved_[i]) &&
             (((*cc)[moved_[i]].state & CC_PLACED) != 0) == placed_[i];
    if (same)
      placementcost = compute_placement_connections_cost_HPWL_followed(moved_, fs_);
    else
      evaluate_cluster_placement_cost(fs_);
    moved_.clear();
    placed_.clear();
    seen_.clear();
    return placementcost;
  }

 private:
  bool pins_hpwl() const {
    return placementoptimisationcosttype == 1 && has_global_placement(fs_) && HPWLtype != 0;
  }
  int fs_;
  std::vector<hashref> moved_;
  std::vector<bool> placed_;
  std::unordered_set<hashref, hashref_hash> seen_;
};

void dump_gains(const adaptive_frame& f, const char* header, const std::vector<double>& gains) {
  print_optinfo("%s", header);
  f.dump(f.n, gains);
}

void print_delta_line(uint64_t it, double delta, double threshold) {
  print_optinfo("OPT-INFO: Checking Delta at %lu iterations, delta = %.2f (%c), (deltacost x deltacutoff) = %.2f, "
                "delta < (deltacost x deltacutoff) = %d\n",
                (unsigned long)it, std::fabs(delta), delta > 0 ? '-' : '+', threshold,
                std::fabs(delta) < threshold ? 1 : 0);
}

int run_adaptive(adaptive_frame& f, int fs, uint64_t maxiterations, uint64_t deltaiterations,
                 int initialiterations, double deltacutoff, double costcutoff) {
  const std::vector<group_ref> groups = all_groups(fs);
  const uint64_t count = groups.size();
  bool level0 = false, relatives = false;
  for (const group_ref& r : groups) {
    const bool root = record_of(r, fs).level == 0;
    (root ? level0 : relatives) = true;
    f.level0s[r.module] += root ? 1 : 0;
  }
  // Moves climb from a group to its root: the parents found once, not by a search of every group.
  const cellgroup_parent_scope parents(fs);
  // Without a cluster root no group can ever be drawn.
  if (!level0) {
    print_error("ERROR: No Level 0 Cell Groups Exist. Cannot Run Placement Optimisation.\n");
    return -1;
  }
  unsigned T = unsigned(double(maxiterations) * placementoptimisationtemperatureratio);
  const clock_t start = clock();
  if (initialiterations < 1) initialiterations = 1;
  const uint64_t allinitial = uint64_t(f.n) * uint64_t(initialiterations);
  if (deltaiterations < allinitial) {
    print_info("INFO: Delta Iterations is less than Total Initial Iterations (%d)\n", int(allinitial));
    deltaiterations = allinitial;
    print_info("INFO: Re-adjusting Delta Iterations Value to %lu\n", (unsigned long)deltaiterations);
  }
  std::vector<int> widths, points;
  init_intervals(f.n, widths, points);
  std::vector<double> gains(size_t(f.n), 0.0);
  clear_temp_placement(fs);
  clear_best_placement(fs);
  const bool norelatives = !relatives;
  print_info("%s", f.start);
  if (placementoptimisationcosttype == 0) {
    print_info("INFO: Optimisation Cost Type is P2PWL/FI.\n");
  } else if (placementoptimisationcosttype == 1) {
    if (has_global_placement(fs))
      print_info("INFO: Optimisation Cost Type is HPWL.\n");
    else
      print_warning("WARNING: Placement Optimisation Cost Type is HPWL, but Placement State does not contain Global "
                    "Placement Components. P2PWL/FI will be used for Placement Optimisation Cost.\n");
  }
  evaluate_cluster_placement_cost(fs);
  followed_cost cost(fs);
  print_optinfo("OPT-INFO: INITIAL Placement Cost = %.3f\n", placementcost);
  const double initial = placementcost;
  double reference = placementcost;
  // A move is put back from its own log; the moves kept since the best placement add their
  // first values to the best's log, which puts the best placement back at the end.
  placement_undo_log movelog, sincebest;
  sincebest.begin();
  if (maxiterations > 0) {
    uint64_t c = 0, nextcheck = deltaiterations;
    bool initialphase = true, lastgasp = false;
    for (uint64_t it = 0; it < maxiterations; ++it) {
      int type = 0;
      const uint64_t h = c / uint64_t(initialiterations);
      if (initialphase && h == uint64_t(f.n)) {
        dump_gains(f, "OPT-INFO: Initial Gains Breakdown:\n", gains);
        c = 0;
        initialphase = false;
      }
      if (initialphase) {
        type = int(h);
        ++c;
        if (!f.intra && type == RELATIVE_GROUP_MOVE && norelatives) {
          c = 5 * uint64_t(initialiterations) + 1;
          type = CLUSTER_COMPACTION;
        }
      } else {
        adjust_intervals(f.n, widths, points, gains);
        do type = interval_roll(f.n, points);
        while (!f.intra && type == RELATIVE_GROUP_MOVE && norelatives);
      }
      const bool relative = f.relativekind(type);
      group_ref picked{};
      for (;;) {
        picked = groups[uint64_t(rand()) % count];
        if ((record_of(picked, fs).level != 0) == relative) break;
      }
      movelog.begin();
      print_optinfo("OPT-INFO: Iteration #%lu: ", (unsigned long)it);
      int result = 0;
      {
        // A move is a trial: one that finds no valid place is undone below and is no failure of
        // the run, so what it says is held.
        const MessageHold trial;
        const undo_log_recording recording(movelog);
        result = f.move(type, picked);
      }
      if (result == -1) print_plain("Move Rejected.\n");
      const double current = movelog.placementcost;
      cost.note(movelog, false);
      if (result == -1) {
        movelog.undo(fs);
      } else {
        cost.evaluate();
        print_optinfo("OPT-INFO: New Cost = %.3f, Current Cost = %.3f, Best Known Cost = %.3f\n", placementcost,
                      current, sincebest.placementcost);
        double d = current - placementcost;
        bool kept = true;
        if (d < 0) {
          const int r = rand() % 100;
          if (!(100.0 * double(T) / double(maxiterations) > double(r))) {
            cost.note(movelog, true);
            movelog.undo(fs);
            kept = false;
          }
          d = current - placementcost;
        }
        if (kept) movelog.merge_into(sincebest);
        gains[size_t(type)] += std::max(0.0, d);
        if (placementcost < sincebest.placementcost) {
          if (!f.intra) print_plain("DEBUG: Best Solution Cost Improved - Storing to Best Solution\n");
          sincebest.begin();
        }
      }
      // The member orders this move (or its undo) may have changed.
      for (const groupplacement_record& g : movelog.noted_groups()) f.swaps.forget(g.module, g.group);
      T = T > 3 ? T - 3 : 0;
      if (it == nextcheck) {
        const double delta = placementcost - reference;
        const double threshold = reference * deltacutoff;
        print_delta_line(it, delta, threshold);
        dump_gains(f, "OPT-INFO: Gains Breakdown at Delta Iterations:\n", gains);
        const bool stalled = std::fabs(delta) < threshold;
        if (stalled && lastgasp) {
          print_optinfo("OPT-INFO: Optimisation Saturated (deltacutoff = %.2f%%), delta = %.2f < %.2f. Exiting.\n",
                        deltacutoff, std::fabs(delta), threshold);
          break;
        }
        if (stalled) {
          print_optinfo("OPT-INFO: Entered Last Gasp Optimisation Phase.\n");
          dump_gains(f, "OPT-INFO: Pre-Last Gasp Gains Breakdown:\n", gains);
          std::fill(gains.begin(), gains.end(), 0.0);
          initialphase = true;
          lastgasp = true;
          c = 0;
        } else if (lastgasp) {
          print_optinfo("OPT-INFO: Recovered from Last Gasp Optimisation Phase.\n");
          dump_gains(f, "OPT-INFO: Post-Last Gasp Gains Breakdown:\n", gains);
          lastgasp = false;
        }
        reference = placementcost;
        if (placementcost > costcutoff * sincebest.placementcost) {
          print_optinfo("OPT-INFO: Optimisation Saturated (costcutoff = %.2f%%), placementcost = %.2f > %.2f. "
                        "Exiting.\n",
                        costcutoff, placementcost, costcutoff * sincebest.placementcost);
          break;
        }
        nextcheck = it + deltaiterations;
      }
    }
  }
  dump_gains(f, "OPT-INFO: Final Gains Breakdown:\n", gains);
  const double best = sincebest.placementcost;
  print_success("OPT-INFO: Best Placement Cost = %.3f\n", best);
  print_success("OPT-INFO: Reverting to Best Solution Encountered - Distance from Initial (%.3f) = %.3f (%.3f%%).\n",
                initial, best - initial, percent_of(best - initial, initial));
  sincebest.undo(fs);
  if (best == initial) {
    print_error("%s", f.failed);
    return -1;
  }
  print_info("%s", f.complete);
  fflush(stdout);
  print_clock_times(start);
  advance_state(fs);
  return 0;
}

const char* module_name(hashref m, int fs) { return design[fs].modules.name(m).c_str(); }

int intra_cell_swap(const group_ref& r, intra_cluster_swap_cache& swaps, int fs) {
  print_optinfo("Intra-Cluster Cell Swap for Group %s (Module %s)\n", record_of(r, fs).name.c_str(),
                module_name(r.module, fs));
  if (CCstate[fs] == CC_INTRAGROUP || CCstate[fs] == CC_ALLGROUP) {
    hashref module;
    uint64_t group = 0;
    if (swaps.best(module, group, fs) != 1) return 0;
    return swap_two_cluster_cells(group, module, 0, 0, 0, 1, fs);
  }
  return swap_two_cluster_cells(r.group, r.module, 0, 0, 0, 0, fs);
}

int intra_rc_swap(const group_ref& r, int fs) {
  print_optinfo("Intra-Cluster Row/Column Swap\n");
  return swap_cluster_RC(r.group, r.module, 0, 0, 0, 0, fs, 50);
}

int cluster_swap(const group_ref& r, uint64_t level0, int fs) {
  print_optinfo("Cluster Swap\n");
  const std::vector<cellgroup_record>& groups = plmodule(fs, r.module).cellgroups;
  if (groups.size() == 1 || level0 == 1) {
    print_info("INFO: Cluster Swap Skipped, as only a single Group, or only a single Level 0 Group, Exists at Module "
               "%s\n",
               module_name(r.module, fs));
    return 0;
  }
  uint64_t j = 0;
  do j = uint64_t(rand()) % groups.size();
  while (j == r.group || groups[j].level != 0);
  return swap_clusters(r.group, j, r.module, fs);
}

}  // namespace

double evaluate_cluster_placement_cost(int fs) {
  if (placementoptimisationcosttype == 0 || !has_global_placement(fs))
    placementcost = compute_placement_connections_cost(0, fs);
  else if (placementoptimisationcosttype == 1)
    placementcost = HPWLtype == 0 ? compute_placement_connections_cost_CCs_HPWL(fs)
                                  : compute_placement_connections_cost_HPWL(fs);
  return placementcost;
}

int optimise_PhaseI_placement(int fs, uint64_t maxiterations, int maxdistancereductionperc, int maxcompactionperc,
                              uint64_t deltaiterations, int initialiterations, double deltacutoff,
                              double costcutoff) {
  adaptive_frame f;
  f.n = 7;
  f.start = "INFO: Starting Phase I Placement Optimisation...:\n";
  f.complete = "INFO: Phase I - Placement Optimisation Complete.\n";
  f.failed = "ERROR: Phase I - Placement Optimisation Failed - No Cost Improvement.\n";
  f.dump = dump_opt_phasei_gains;
  f.relativekind = [](int type) { return type == RELATIVE_GROUP_MOVE; };
  if (maxdistancereductionperc < 1) maxdistancereductionperc = 1;  // a modulus
  f.move = [&](int type, const group_ref& r) {
    const cellgroup_record& g = record_of(r, fs);
    switch (type) {
      case CLUSTER_MOVE:
        print_optinfo("Cluster Move\n");
        return move_cluster(r.group, r.module, fs, 50);
      case CLUSTER_SWAP:
        return cluster_swap(r, f.level0s[r.module], fs);
      case INTRA_CLUSTER_CELL_SWAP:
        return intra_cell_swap(r, f.swaps, fs);
      case INTRA_CLUSTER_ROWCOLUMN_SWAP:
        return intra_rc_swap(r, fs);
      case RELATIVE_GROUP_MOVE:
        print_optinfo("Relative Group Move for Group %s (Module %s)\n", g.name.c_str(), module_name(r.module, fs));
        return move_relative_group(r.group, r.module, maxdistancereductionperc, fs, 10);
      case CLUSTER_COMPACTION:
        print_optinfo("Cluster Compaction for Group %s (Module %s).\n", g.name.c_str(), module_name(r.module, fs));
        return compact_or_expand_cluster(r.group, r.module, maxcompactionperc, 0, fs, 50, 0);
      default:
        print_optinfo("Cluster RxC Restructuring\n");
        return RC_restruct_cluster(r.group, r.module, fs);
    }
  };
  return run_adaptive(f, fs, maxiterations, deltaiterations, initialiterations, deltacutoff, costcutoff);
}

int optimise_intra_cluster_PhaseI_placement(int fs, uint64_t maxiterations, uint64_t deltaiterations,
                                            int initialiterations, double deltacutoff, double costcutoff) {
  adaptive_frame f;
  f.n = 2;
  f.intra = true;
  f.start = "INFO: Starting Phase I Intra-Cluster Connections Placement Optimisation...:\n";
  f.complete = "INFO: Phase I - Intra-Cluster Connections Placement Optimisation Complete.\n";
  f.failed = "ERROR: Phase I - Intra-Cluster Connections Placement Optimisation Failed - No Cost Improvement.\n";
  f.dump = dump_opt_intra_gains;
  f.relativekind = [](int) { return false; };
  f.move = [&](int type, const group_ref& r) {
    return type == 0 ? intra_cell_swap(r, f.swaps, fs) : intra_rc_swap(r, fs);
  };
  return run_adaptive(f, fs, maxiterations, deltaiterations, initialiterations, deltacutoff, costcutoff);
}

void get_swap_two_cluster_cells_incremental_components(uint64_t group, hashref module, uint64_t a, uint64_t b,
                                                       std::vector<hashref>& out, int fs) {
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(group, module, cluster, fs);
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  for (uint64_t g : cluster) {
    const std::vector<hashref>& members = groups[g].members;
    for (uint64_t i : {a, b})
      if (i < members.size() && (i == a || a != b)) out.push_back(members[i]);
  }
}

namespace {

// The group of the cluster that holds the component, with its member position.
bool find_in_cluster(hashref component, hashref module, uint64_t root, uint64_t& group, uint64_t& member, int fs) {
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(root, module, cluster, fs);
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  for (uint64_t g : cluster) {
    const std::vector<hashref>& members = groups[g].members;
    for (uint64_t i = 0; i < members.size(); ++i)
      if (members[i] == component) {
        group = g;
        member = i;
        return true;
      }
  }
  return false;
}

// The mean place of the other components on the net of the component's pin; false when the pin
// has no run in the component's pin-level list (found then tells whether the run had others).
bool pin_net_centroid(hashref component, int pin, double& x, double& y, bool& others, int fs) {
  others = false;
  const auto& t = cccomponenthashp[fs];
  if (!t || component.bucket >= t->bucketcount() || component.slot >= t->depth(component.bucket)) return false;
  const std::vector<ccpin_entry>& cc = (*t)[component].cc;
  size_t i = 0;
  while (i < cc.size() && !(cc[i].component == component && cc[i].libpin == pin)) ++i;
  if (i == cc.size()) return false;
  double sx = 0, sy = 0;
  uint64_t n = 0;
  for (++i; i < cc.size() && cc[i].component != component; ++i) {
    const ComponentRec& rec = design[fs].components[cc[i].component];
    sx += rec.x;
    sy += rec.y;
    ++n;
  }
  if (n > 0) {
    x = sx / double(n);
    y = sy / double(n);
    others = true;
  }
  return true;
}

const char* pin_name(hashref c, int libpin, int fs) {
  const hashref lc = design[fs].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name.c_str() : "";
}

std::string port_name(uint64_t port, int fs) {
  const auto& ports = moduleports_of_record(fs);
  return port < ports.size() ? ports[port].name : std::string();
}

// What a pass over the largest nets reuses from one swap to the next and from one iteration to
// the next: the swap's log and lists, and the member positions it locked (reset after the pass
// instead of a new lock table for every group each iteration).
struct largest_nets_walk {
  placement_undo_log movelog;
  std::vector<hashref> moved;
  std::vector<double> oldx, oldy, swappedx, swappedy;
  struct lock {
    hashref module;
    uint64_t group;
    size_t member;
  };
  std::vector<lock> locked;
  void unlock(int fs) {
    if (plmodulehashgroupslock[fs])
      for (const lock& l : locked) (*plmodulehashgroupslock[fs])[l.module][l.group][l.member] = 0;
    locked.clear();
  }
};

// One pass over the largest nets: -1 on an inconsistency, else 0.
// The stored corners of the cells, in their order (what the incremental measure takes as their
// places before a move).
void corners_of(const std::vector<hashref>& cells, std::vector<double>& x, std::vector<double>& y, int fs) {
  x.clear();
  y.clear();
  for (hashref c : cells) {
    x.push_back(design[fs].components[c].x);
    y.push_back(design[fs].components[c].y);
  }
}

int walk_largest_nets(const topn_list& list, uint64_t K, grouped_net_lengths& lengths, largest_nets_walk& w, int fs) {
  placement_undo_log& movelog = w.movelog;
  for (uint64_t k = 0; k < K; ++k) {
    const net_entry& e = list.entries[k];
    const double hpwl = list.values[k];
    if (e.kind == 0) {
      print_plain("Top-Level I/O CC Net %lu: %s (%.3f)\n", (unsigned long)k, port_name(e.key, fs).c_str(), hpwl);
      return 0;
    }
    const hashref component{e.key, e.slot};
    if (!design[fs].components.valid(component)) continue;
    const char* cname = design[fs].components.name(component).c_str();
    if (e.kind == 1) print_plain("Component Net %lu: %s/%s (%.3f)\n", (unsigned long)k, cname, pin_name(component, e.pin, fs), hpwl);
    const int64_t k0 = get_componentclusterindex(component);
    cellgroup_record* root = k0 < 0 ? nullptr : level0_group_record(uint64_t(k0), fs);
    if (!root) continue;
    const hashref module{level0pmhashlist[size_t(k0)], level0pmhashdepthlist[size_t(k0)]};
    const uint64_t cluster = level0cellgrouplist[size_t(k0)];
    uint64_t group = 0, p = 0;
    if (!find_in_cluster(component, module, cluster, group, p, fs)) {
      print_error("ERROR: Unable to find Component %s as a member in Cluster %s!\n", cname, root->name.c_str());
      return -1;
    }
    double cx = 0, cy = 0;
    bool others = false;
    if (!pin_net_centroid(component, e.pin, cx, cy, others, fs)) {
      print_error("ERROR: Unable to find pin %s in Component %s Net!\n", pin_name(component, e.pin, fs), cname);
      return -1;
    }
    if (!others) continue;
    int64_t q = int64_t(get_nearest_plmodule_cellgroup_member_to_x_y(module, group, fs, cx, cy));
    const auto& locks = *plmodulehashgroupslock[fs];
    const auto lm = locks.find(module);
    auto locked = [&](int64_t i) {
      return lm != locks.end() && cluster < lm->second.size() && size_t(i) < lm->second[cluster].size() &&
             lm->second[cluster][size_t(i)] == 1;
    };
    if (locked(q)) {
      const int64_t u = get_nearest_unlocked_group_member_to_memberindex(module, cluster, uint64_t(q), fs);
      if (u < 0) {
        print_warning("WARNING: Unable to identify Nearest, Unlocked Group Member for Group %s, Group Member %lu!\n",
                      plmodule(fs, module).cellgroups[group].name.c_str(), (unsigned long)q);
        continue;
      }
      q = u;
    }
    if (uint64_t(q) == p) continue;
    movelog.begin();
    std::vector<hashref>& moved = w.moved;
    moved.clear();
    get_swap_two_cluster_cells_incremental_components(cluster, module, p, uint64_t(q), moved, fs);
    std::vector<double>& oldx = w.oldx;
    std::vector<double>& oldy = w.oldy;
    corners_of(moved, oldx, oldy, fs);
    int swapped = 0;
    {
      const undo_log_recording recording(movelog);
      swapped = swap_two_cluster_cells(cluster, module, 1, p, uint64_t(q), 0, fs);
    }
    // Kept or put back, the next list measures these cells' nets again.
    lengths.moved(moved);
    if (swapped == -1) {
      movelog.undo(fs);
      continue;
    }
    placementcost = compute_placement_connections_cost_HPWL_incremental(moved, oldx, oldy, fs);
    print_optinfo("OPT-INFO: New Cost = %.3f, Current Cost = %.3f\n", placementcost, movelog.placementcost);
    if (movelog.placementcost - placementcost > kImprovement) {
      auto& mine = (*plmodulehashgroupslock[fs])[module];
      if (cluster < mine.size() && size_t(q) < mine[cluster].size() && !mine[cluster][size_t(q)]) {
        mine[cluster][size_t(q)] = 1;
        w.locked.push_back({module, cluster, size_t(q)});
      }
    } else {
      // The incremental measure keeps every net's length: bring the nets back with the cells.
      std::vector<double>& swappedx = w.swappedx;
      std::vector<double>& swappedy = w.swappedy;
      corners_of(moved, swappedx, swappedy, fs);
      movelog.undo(fs);
      compute_placement_connections_cost_HPWL_incremental(moved, swappedx, swappedy, fs);
      THPWL = movelog.THPWL;
      IOHPWL = movelog.IOHPWL;
      placementcost = movelog.placementcost;
    }
  }
  return 0;
}

}  // namespace

int optimise_intra_cluster_PhaseI_placement_largest_HPWL_nets(int fs, uint64_t maxiterations,
                                                              uint64_t deltaiterations, double deltacutoff) {
  const clock_t start = clock();
  print_info("INFO: Starting Phase I HPWL-based Cluster Placement Optimisation...:\n");
  placementcost = compute_placement_connections_cost_HPWL(fs);
  print_optinfo("OPT-INFO: INITIAL Placement Cost = %.3f\n", placementcost);
  const double initial = placementcost;
  double reference = placementcost;
  uint64_t nextcheck = deltaiterations;
  const uint64_t K = placementoptimisationnumHPWLnets > 0 ? uint64_t(placementoptimisationnumHPWLnets) : 0;
  clear_temp_placement(fs);
  int result = 0;
  // Only the nets of the swapped cells change from one list to the next.
  grouped_net_lengths lengths;
  largest_nets_walk walk;
  // Every iteration starts with no position locked: the pass unlocks what it locked.
  init_plmodulesgroupslock(fs, 0);
  for (uint64_t it = 0; it < maxiterations; ++it) {
    print_optinfo("OPT-INFO: Iteration #%lu:\n", (unsigned long)it);
    const double before = placementcost;
    topn_list list{size_t(K)};
    const uint64_t n = lengths.list(list, fs);
    // The list measured every net: the incremental costs start from its totals.
    const uint64_t k = std::min(n, K);
    result = walk_largest_nets(list, k, lengths, walk, fs);
    walk.unlock(fs);
    if (result == -1) break;
    if (placementcost == before) {
      print_optinfo("OPT-INFO: Optimisation Saturated at Iteration %lu, no Cost Improvement. Exiting.\n",
                    (unsigned long)it);
      break;
    }
    if (it == nextcheck) {
      const double delta = placementcost - reference;
      const double threshold = reference * deltacutoff;
      print_delta_line(it, delta, threshold);
      if (std::fabs(delta) < threshold) {
        print_optinfo("OPT-INFO: Optimisation Saturated (deltacutoff = %.2f%%), delta = %.2f < %.2f. Exiting.\n",
                      deltacutoff, std::fabs(delta), threshold);
        break;
      }
      nextcheck = it + deltaiterations;
      reference = placementcost;
    }
  }
  clear_plmodulesgroupslock(fs);
  clear_temp_placement(fs);
  if (result == -1) return -1;
  print_success("OPT-INFO: Placement Cost = %.3f\n", placementcost);
  print_success("OPT-INFO: Distance from Initial (%.3f) = %.3f (%.3f%%).\n", initial, placementcost - initial,
                percent_of(placementcost - initial, initial));
  if (placementcost == initial) {
    print_error("ERROR: Phase I - HPWL-based Cluster Placement Optimisation Failed - No Cost Improvement.\n");
    return -1;
  }
  print_info("INFO: Phase I - HPWL-based Cluster Placement Optimisation Complete.\n");
  fflush(stdout);
  print_clock_times(start);
  advance_state(fs);
  return 0;
}
