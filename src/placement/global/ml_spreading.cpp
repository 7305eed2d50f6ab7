#include "placement/global/ml_spreading.h"

#include <time.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <unordered_set>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/anchor_snapshots.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/density_bins.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/spreading_hooks.h"
#include "placement/global/spreading_setup.h"
#include "placement/global/thread_packets.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/ml_walk.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/run_clock.h"
#include "placement/solvers/iterative_solve.h"
#include "placement/solvers/kw2_solve.h"
#include "placement/solvers/qp_solve.h"
#include "placement/thread_binding.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

// The rows from which a step that holds the threads solves on the solvers' threads.
constexpr uint64_t kThreadedSolveRows = 16384;

// Cell area of level-0 group k over the area of its block.
double cellgroup_fill(uint64_t k, double w, double h, int step) {
  if (k >= level0cellgrouplist.size() || !(w * h > 0)) return 1.0;
  return level0_cellgroup_cell_area(k, step) / (w * h);
}

}  // namespace

spreading_frame mlstep_spreading_frame(const mlscopetables_record& t, int step) {
  spreading_frame f;
  f.x = t.mlscopexoffset;
  f.y = t.mlscopeyoffset;
  f.width = t.mlscopeareax;
  f.height = t.mlscopeareay;
  f.objects = mlstep_order(t);
  f.components = t.totalindexedcomponentsatmlscope;
  f.obstacles = currentMLGPlevel != -2;
  f.scope = &t;
  f.sizes = mlstep_object_sizes(t, step);
  get_mlstep_points(t, step, f.startx, f.starty);
  const uint64_t n = f.objects, nc = f.components, nm = t.totalindexedmlclustersatmlscope;
  f.fill.assign(n - nc, 1.0);
  for (uint64_t j = 0; j < nm && j < t.scopemlclusters.size(); ++j) {
    const mlclusters_record& r = mlclusters[step][size_t(t.scopemlclusters[j])];
    if (r.width * r.height > 0 && r.area > 0) f.fill[j] = r.area / (r.width * r.height);
  }
  for (uint64_t j = 0; j < t.scopeclusters.size() && nc + nm + j < n; ++j)
    f.fill[nm + j] = cellgroup_fill(t.scopeclusters[j], f.sizes[nc + nm + j], f.sizes[n + nc + nm + j], step);
  return f;
}

mllevel_objects count_level_objects(int64_t level, bool cellgroups, int step) {
  mllevel_objects o;
  std::unordered_set<int64_t> clusters, groups;
  design[step].components.for_each([&](hashref c, auto&) {
    if (cellgroups && componentclusterindexhash) {
      const int64_t k = get_componentclusterindex(c);
      if (k >= 0) {
        groups.insert(k);
        return;
      }
    }
    int64_t found = -1;
    const int64_t m = get_component_mlcluster(c, int(level), found, step);
    if (m >= 0)
      clusters.insert(m);
    else
      ++o.components;
  });
  o.mlclusters = clusters.size();
  o.clusters = groups.size();
  return o;
}

namespace {

// The solve and loop thread flags of the calling thread for the life of a step: when `set`,
// solves single as told and loops threaded; put back as found.
class solve_threads_choice {
 public:
  solve_threads_choice(bool set, bool single)
      : set_(set), single_(iterativesolvesingle), loops_(placementloopsthreaded) {
    if (!set_) return;
    iterativesolvesingle = single;
    placementloopsthreaded = true;
  }
  ~solve_threads_choice() {
    if (!set_) return;
    iterativesolvesingle = single_;
    placementloopsthreaded = loops_;
  }
  solve_threads_choice(const solve_threads_choice&) = delete;
  solve_threads_choice& operator=(const solve_threads_choice&) = delete;

 private:
  bool set_, single_, loops_;
};

// The end steps of grouped placement steps: their groups take their descendants along, and the
// arrangement is frozen for the steps below and the origins saved.
void finish_grouped_steps(int step, const std::vector<const std::vector<uint64_t>*>& groups) {
  for (const std::vector<uint64_t>* g : groups) shift_clusters_relative_groups_origins_mlclusters(step, *g);
  set_clusters_constraints_as_cluster_parameters(step);
  save_clusters_origins(step);
}

// One placement step (the chosen level or one cluster's members) numbered into `t`: numbering,
// bound-to-bound rounds from the rectangle's centre, spreading over the step's frame,
// write-back. A worker of a parallel level (`worker`) runs the same steps on the records bound to
// its thread and leaves what is the run's (the net-box cache, the view, the fixed cells outside
// its step, the cell-group end steps, the wirelength) to the dispatcher; `groups` then receives
// the step's groups for those end steps.
bool place_step(const mlplace_options& o, int step, mlscopetables_record& t, bool worker,
                std::vector<uint64_t>* groups = nullptr) {
  const bool serialrows = t.componentindexhash == &componentindexhash;
  auto release = [&] {
    clear_KW2_factorisations();
    clear_KW2matrices();
    clear_KW2wh_vector();
    clear_KW2solution();
    // The serial record keeps its tables for the next step (the run frees them at its end);
    // the run-wide rows table is empty between steps all the same.
    if (serialrows) {
      park_componentmlindexhash(t);
    } else {
      t.componentindexhash->reset();
      clear_componentmlindexhash(t);
    }
    clear_QPmatrices(o.solver);
    clear_QPBvectors(o.solver);
    clear_QPsolution(o.solver);
  };
  auto fixed_back = [&] {
    if (worker)
      reset_fixed_components_in_mlstep(t, step);
    else
      reset_fixed_components_location_using_componentindexhash();
  };
  const bool grouped = o.cellgroups || o.timed;
  if (!(grouped ? QP_setup_globals_only_mlclusters_cellgroups(step, t) : QP_setup_globals_only_mlclusters(step, t))) {
    release();
    return false;
  }
  // A step with the threads (the serial run's, or a worker alone in its packet) lends them to
  // its loops; its solves take them only for a system large enough to share: a level of a few
  // hundred clusters spent more on the teams' hand-overs than on its solves. The solvers'
  // threaded twins give the same bits.
  const bool ownsthreads = !worker || placementloopsthreaded;
  const solve_threads_choice solvethreads(ownsthreads, ownsthreads && mlstep_order(t) < kThreadedSolveRows);
  set_mlclusters_members_location_as_scope_area_centre_for_B2B(t, step);
  double start = wall_clock();
  if (!worker) qpnetmodel = NETMODEL_B2B;
  uint64_t r = 0;
  for (; r < uint64_t(qpb2biterations > 0 ? qpb2biterations : 0); ++r) {
    print_plain("DEBUG: B2B MLQP Iteration %lu\n", (unsigned long)r);
    int rebuilt = 0;
    if (o.timed) {
      rebuilt = QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges(o.solver, step, t);
    } else {
      if (!worker) GPtimingdriven = 0;
      rebuilt = useallcliqueedges == 1 ? QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges(o.solver, step, t)
                                       : QP_resetup_B2B_mlclusters_cellgroups(o.solver, step, t);
    }
    if (!rebuilt) {
      release();
      return false;
    }
    remove_QPmatrices_duplicates(o.solver);
    clear_QPsolution(o.solver);
    if (!QP_solve_mlclusters_cellgroups(o.solver, step, t)) {
      release();
      return false;
    }
    if (o.timed) refresh_view();
    set_mlclusters_members_origin_from_QPx_QPy_vectors(o.solver, t, step);
    fixed_back();
    if (o.timed || worker) continue;
    if (showgui && uiqpiterationinterval != 0 && r % uint64_t(uiqpiterationinterval) == 0) eco_update_drawbuffer();
  }
  // The rounds read no cached box (each rebuild measures the boxes it stamps): the cache is
  // renewed once, for the spreading set-up and loop, which read it. The timed steps and the
  // workers read none.
  if (!o.timed && !worker) update_componentccBBshash_mlclusters_cellgroups(step);
  print_plain("DEBUG: End of B2B MLQP Iteration %lu\n", (unsigned long)r);
  print_times(start, wall_clock());
  if (!o.toplevelonly) set_mlclusters_members_location_as_scope_mlclusters_parents_location(t, step);
  // Every step derives its bins, bounds and targets from its own rectangle: a cluster's box is
  // a fraction of the core, and the values of the step before would not fit it.
  KW2_reset_globals();
  const spreading_frame frame = mlstep_spreading_frame(t, step);
  if (!KW2_setup_mlclusters(o.weighting, o.solver, o.gradient, frame, step)) {
    KW2_reset_globals();
    release();
    return false;
  }
  if (!worker) {
    densitybinsx = kw2state->KW2binsx;
    densitybinsy = kw2state->KW2binsy;
  }
  clear_QPsolution(o.solver);
  start = wall_clock();
  if (o.timed || o.timingdriven) {
    GPtimingdriven = 1;
    placementstate[step] = 2;
  }
  if (!worker) mlstep_hpwl_begin(step);
  const spreading_hooks& hooks = worker    ? mlstep_worker_spreading_hooks()
                                 : o.timed ? mlstep_timed_spreading_hooks()
                                           : mlstep_spreading_hooks();
  const lean_loop_kind kind = worker    ? lean_loop_kind::mlscope_worker
                              : o.timed ? lean_loop_kind::mlscope_timed
                                        : lean_loop_kind::mlscope;
  const int done =
      KW2_lean_loop_hooked(hooks, frame, kind, o.solver, o.gradient, o.iterations, o.qc, o.mc, o.terminator, step);
  if (!worker) {
    mlstep_hpwl_end();
    densitybinsx = kw2state->KW2binsx;
    densitybinsy = kw2state->KW2binsy;
  }
  if (!done) {
    KW2_reset_globals();
    release();
    return false;
  }
  print_times(start, wall_clock());
  set_mlclusters_members_origin_from_points(t, step, kw2state->KW2xy.data(), kw2state->KW2xy.data() + frame.objects);
  fixed_back();
  if (!o.timed && !worker) update_componentccBBshash_mlclusters_cellgroups(step);
  if (o.toplevelonly) {
    // Only this level is placed: every member, down to the cells, at its cluster's place.
    setmlclustercomponentsasplaced = 1;
    set_mlclusters_members_location_as_scope_mlclusters_parents_location(t, step);
    setmlclustercomponentsasplaced = 0;
  } else {
    // The members follow their clusters to the spread places: until its own step places them,
    // a cluster's cells are the fixed ends its neighbours' steps pull towards, and left where
    // the rounds before spreading put them they would pull every scope towards the heap the
    // rounds left at the centre.
    set_mlclusters_members_location_as_scope_mlclusters_parents_location(t, step);
  }
  // The grouped end steps touch every group of the design: a worker's run once per packet, on
  // the dispatcher.
  if (grouped && !worker) finish_grouped_steps(step, {&t.scopeclusters});
  if (grouped && worker && groups) *groups = t.scopeclusters;
  const std::vector<uint64_t> scope = t.scopemlclusters;
  release();
  return worker || !o.legalise || o.legalise(scope);
}

// Every group's origin and constraint records and the saved level-0 origins, as a parallel run
// found them: the packets before a failed one shifted, froze and saved groups.
struct cellgroup_state {
  int step = 0;
  std::vector<std::pair<hashref, std::vector<cellgroup_record>>> groups;
  std::vector<std::pair<hashref, std::optional<std::vector<cellgroup_constraint_record>>>> constraints;
  std::vector<double> savedx;
  std::vector<int> savedy;
  void take(int fs) {
    step = fs;
    if (plmodules_built(fs))
      design[fs].modules.for_each([&](hashref m, auto&) {
        const plmodule_record& r = plmodule(fs, m);
        if (r.cellgroups.empty()) return;
        groups.emplace_back(m, r.cellgroups);
        constraints.emplace_back(m, r.cellgroupconstraints);
      });
    savedx = clusterX[fs];
    savedy = clusterY[fs];
  }
  void restore() {
    for (auto& [m, g] : groups) plmodule(step, m).cellgroups = std::move(g);
    for (auto& [m, c] : constraints) plmodule(step, m).cellgroupconstraints = std::move(c);
    clusterX[step] = std::move(savedx);
    clusterY[step] = std::move(savedy);
  }
};

// One entry of a parallel level: the step (level, or -2 and the cluster) and how it went.
struct mlscope_entry {
  const mlplace_options* options = nullptr;
  int step = 0;
  int64_t level = -2, scope = -2;
  const anchor_snapshot* snapshot = nullptr;
  bool alone = false;  // the only entry of its packet: its solves may use the threads
  int status = 0;      // 1 placed
  std::vector<uint64_t> groups;  // the step's cell groups, for the end steps of the packet
};

// The cells and clusters the worker of `scope` moves: every cell under it and every cluster
// below it; the whole design for a level entry (nothing else moves while it runs).
void own_objects(const mlscope_entry& e, anchor_view& v) {
  const auto& all = mlclusters[e.step];
  v.ownmlclusters.assign(all.size(), 0);
  if (e.scope < 0 || uint64_t(e.scope) >= all.size()) {
    v.snapshot = nullptr;
    return;
  }
  std::vector<hashref> cells;
  get_mlcluster_cells(uint64_t(e.scope), cells, e.step);
  v.owncomponents.reserve(cells.size());
  v.owngroups.assign(level0cellgrouplist.size(), 0);
  for (hashref c : cells) {
    v.owncomponents.insert(anchor_view::anchor_key(c));
    const int64_t k = get_componentclusterindex(c);
    if (k >= 0 && uint64_t(k) < v.owngroups.size()) v.owngroups[size_t(k)] = 1;
  }
  std::vector<uint64_t> stack = all[size_t(e.scope)].mlcluster_members();
  while (!stack.empty()) {
    const uint64_t m = stack.back();
    stack.pop_back();
    if (m >= all.size() || v.ownmlclusters[m]) continue;
    v.ownmlclusters[m] = 1;
    for (uint64_t k : all[m].mlcluster_members()) stack.push_back(k);
  }
}

// A worker of a parallel level: the step on state of its own (numbering, systems, spreading
// values, factorisations), the other scopes read as they stood when the level started.
void mlscope_worker(void* argument) {
  mlscope_entry& e = *static_cast<mlscope_entry*>(argument);
  currentMLGPlevel = e.level;
  currentMLGPscope = e.scope;
  netboxcachebypass = true;
  iterativesolvesingle = !e.alone;
  placementloopsthreaded = e.alone;
  anchor_view view;
  view.snapshot = e.snapshot;
  own_objects(e, view);
  anchorview = &view;
  {
    kw2threadstate_record state;
    thread_binding<kw2threadstate_record> boundstate(kw2state, state);
    qpsystems_record systems;
    thread_binding<qpsystems_record> boundsystems(qpsystems, systems);
    mlscopetables_record t;
    e.status = place_step(*e.options, e.step, t, true, &e.groups) ? 1 : 0;
    clear_QPmatrices(e.options->solver);
    clear_QPBvectors(e.options->solver);
    clear_QPsolution(e.options->solver);
    clear_QPwh_vector();
    clear_KW2_factorisations();
  }
  // The dispatcher's threads outlive their entries: leave them as a fresh thread starts.
  anchorview = nullptr;
  netboxcachebypass = false;
  iterativesolvesingle = false;
  placementloopsthreaded = false;
  currentMLGPlevel = -2;
  currentMLGPscope = -2;
}

// The steps of one level gathered by the walk and placed side by side on the dispatcher's
// threads; the run-wide end steps once the level has finished, on the calling thread.
class mlscope_packets {
 public:
  mlscope_packets(const mlplace_options& o, int step) : o_(o), step_(step) {}
  void pack() {
    auto e = std::make_unique<mlscope_entry>();
    e->options = &o_;
    e->step = step_;
    e->level = currentMLGPlevel;
    e->scope = currentMLGPscope;
    e->snapshot = &snapshot_;
    entries_.push_back(std::move(e));
    print_plain("DEBUG: numthreads = %lu\n", (unsigned long)entries_.size());
  }
  bool run(uint64_t counter) {
    print_plain(
        "DEBUG: currentlevelchanged = 1, currentlevel = %lu, signalling end of thread packet at this "
        "point.\n",
        (unsigned long)counter);
    if (entries_.empty()) return true;
    take_anchor_snapshot(snapshot_, step_);
    if (o_.cellgroups) prepare_cellgroup_frames(step_);
    threadpacket_record packet;
    for (auto& e : entries_) {
      e->alone = entries_.size() == 1;
      insert_function_and_arguments_to_threadpacket(packet, mlscope_worker, e.get());
    }
    print_plain("DEBUG: issue numthreads = %lu\n", (unsigned long)entries_.size());
    dispatcher_run_threadpacket(packet, entries_.size());
    bool ok = true;
    for (const auto& e : entries_) {
      if (e->status == 1) continue;
      ok = false;
      if (e->scope >= 0)
        print_error(
            "ERROR: Multi-Level Cluster Scope %ld could not be placed - Cannot Complete Parallel Multi-Level "
            "Placement.\n",
            long(e->scope));
      else
        print_error(
            "ERROR: Multi-Level Scope Level %ld could not be placed - Cannot Complete Parallel Multi-Level "
            "Placement.\n",
            long(e->level + 1));
    }
    if (ok) {
      reset_fixed_components_location_using_componentindexhash();
      if (o_.cellgroups) {
        std::vector<const std::vector<uint64_t>*> groups;
        for (const auto& e : entries_) groups.push_back(&e->groups);
        finish_grouped_steps(step_, groups);
      }
    }
    entries_.clear();
    return ok;
  }

 private:
  const mlplace_options& o_;
  int step_;
  anchor_snapshot snapshot_;
  std::vector<std::unique_ptr<mlscope_entry>> entries_;
};

// The first level with at least mlfinallevelclustersnum objects, from the top; the levels above
// it never become scopes (their marks set).
int64_t choose_first_level(const mlplace_options& o, std::vector<char>& marks, int step) {
  const auto& all = mlclusters[step];
  marks.assign(all.size(), 0);
  int64_t L = int64_t(mlclustersmaxlevel(step)) - 1;
  auto level_range = [&](int64_t level, uint64_t& first, uint64_t& end) {
    const auto& levels = mlclusterslevels[step];
    first = level > 0 && size_t(level - 1) < levels.size() ? levels[size_t(level - 1)] : 0;
    end = size_t(level) < levels.size() ? levels[size_t(level)] : all.size();
  };
  for (;;) {
    const mllevel_objects n = count_level_objects(L, o.cellgroups, step);
    print_plain("DEBUG: Global ML Scope, Level %lu, Total Objects = %lu, %lu Components, %lu Multi-Level Clusters, %lu "
                "Clusters.\n",
                (unsigned long)(L + 1), (unsigned long)n.total(), (unsigned long)n.components,
                (unsigned long)n.mlclusters, (unsigned long)n.clusters);
    if (n.total() >= mlfinallevelclustersnum) break;
    print_info("INFO: Global ML Scope, Level %lu, Total Objects = %lu, violates mlfinallevelclustersnum (= %lu) value.",
               (unsigned long)(L + 1), (unsigned long)n.total(), (unsigned long)mlfinallevelclustersnum);
    print_info("INFO: Skipping Level %lu, %lu Multi-Level Clusters.\n", (unsigned long)(L + 1),
               (unsigned long)n.mlclusters);
    if (L <= 0) {
      print_warning("WARNING: Reached Minimum Multi-Level Clustering Level, based on mlfinallevelclustersnum value "
                    "(%lu)!\n",
                    (unsigned long)mlfinallevelclustersnum);
      L = 0;
      break;
    }
    uint64_t first = 0, end = 0;
    level_range(L, first, end);
    for (uint64_t m = first; m < end && m < marks.size(); ++m) marks[m] = 1;
    --L;
  }
  // Clusters of the chosen level (and those below it that no chosen cluster holds) are scopes.
  uint64_t first = 0, end = 0;
  level_range(L, first, end);
  for (uint64_t m = 0; m < end && m < marks.size(); ++m) marks[m] = 0;
  return L;
}

}  // namespace

int global_mlplace_run(const mlplace_options& o, int step) {
  if (o.cellgroups) filter_unmovable_cellgroups(step);
  clear_KW2_factorisations();
  prepare_placement_rows_and_ccs(CC_GATEOUT, step);
  prepare_mlplace_cc_tables(step);
  reset_mlclusters_placed_flag(step);
  gpnetmodel = NETMODEL_B2B;
  if (!o.parallel) enablesorteddrawbuffer = 0;
  if (o.cellgroups || o.timed) {
    init_componentclusterindexhash(step);
    create_componentclusterindexhash(step);
    sclusterWH.clear();
    get_clusters_WH(sclusterWH, step);
  }
  auto release_run = [&] {
    KW2_reset_globals();
    clear_componentindexhash();
    clear_componentmlindexhash(mlscopetables);
    clear_componentmlindexhash_timing_weights(mlscopetables);
    if (o.cellgroups || o.timed) {
      clear_componentclusterindexhash();
      clear_level0grouplists();
    }
    std::vector<double>().swap(sclusterWH);
  };
  std::vector<char> marks;
  const int64_t level = choose_first_level(o, marks, step);
  bool done = false;
  if (o.parallel) {
    // A failed level leaves the placement as the run found it.
    anchor_snapshot before;
    take_anchor_snapshot(before, step);
    cellgroup_state groupsbefore;
    if (o.cellgroups) groupsbefore.take(step);
    qpnetmodel = NETMODEL_B2B;
    GPtimingdriven = 0;
    create_threadpacket_sync();
    mlscope_packets packets(o, step);
    auto pack = [&]() {
      packets.pack();
      return true;
    };
    auto run = [&](uint64_t counter) { return packets.run(counter); };
    if (o.toplevelonly) {
      currentMLGPlevel = level;
      currentMLGPscope = -2;
      print_info("INFO: Setting ML Scope to Level %ld.\n", long(level + 1));
      done = pack() && run(mlclustersmaxlevel(step));
    } else {
      done = mlclusters_scope_walk(step, level, marks, pack, run) == 1;
    }
    free_threadpacket_sync();
    runcond = 0;
    // The workers measured their boxes afresh and cached none; the run's cache is of before.
    reset_componentccBBshash(step);
    if (!done) {
      restore_anchor_snapshot(before);
      if (o.cellgroups) groupsbefore.restore();
    }
  } else {
    auto place = [&]() { return place_step(o, step, mlscopetables, false); };
    if (o.toplevelonly) {
      currentMLGPlevel = level;
      currentMLGPscope = -2;
      print_info("INFO: Setting ML Scope to Level %ld.\n", long(level + 1));
      done = place();
    } else {
      done = mlclusters_scope_walk(step, level, marks, place) == 1;
    }
  }
  if (!done) {
    release_run();
    if (o.timed) GPtimingdriven = 0;
    return 0;
  }
  if (!o.parallel) enablesorteddrawbuffer = 1;
  refresh_view();
  release_run();
  GPsizedmatrix = 0;
  GPtimingdriven = 0;
  if (o.cellgroups) GPsetclustercomponentsatclustercentreforSTA = 0;
  clear_cccomponenthashaux(step);
  placementstate[step] = o.phase;
  print_info("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer Optimisation "
             "Complete.\n");
  return 1;
}
