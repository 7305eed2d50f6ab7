#include "placement/quadratic/b2b_parallel.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "placement/global/thread_packets.h"
#include "placement/placement_threads.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_clique_nets.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/propagation/timing_weights.h"
#include "shell/cxsparse_library.h"

using namespace qp_internal;

std::vector<gpthreadargs_record> GPthreadargs_MT;

namespace {

// The room for each slice's triplets from the entry counts of the last OpenMP rebuild: the next
// one starts its triplets that large instead of growing a few hundred small ones by doubling,
// each growth a copy.
std::vector<std::pair<long, long>> openmpslicerooms;

}  // namespace

void B2B_slice_buckets(uint64_t N, uint64_t T, uint64_t s, uint64_t& first, uint64_t& last) {
  const uint64_t m = N / T;
  first = s * m;
  last = s + 1 < T ? s * m + m - 1 : N;
}

namespace {

bool sparse(int type) { return type >= 1 && type <= 4; }

// A right-hand-side term of a port net built on a worker, added after the join: the terms of
// all port nets in port order give each entry the serial rebuild's sums.
struct RhsTerm {
  int d;
  int64_t row;
  double value;
};

// Entries of one edge or anchor into triplets (cs_dl_entry: a full triplet doubles its room),
// only for the sparse types and rows of the system. Right-hand-side terms go to bx / by, or,
// with terms set, to that list.
struct TripletSink {
  bool on;
  cs_dl* x;
  cs_dl* y;
  std::vector<double>* bx;
  std::vector<double>* by;
  std::vector<RhsTerm>* terms = nullptr;
  bool in_system(int64_t r) const { return r >= 0 && uint64_t(r) < qpsystems->QPsystemorder; }
  void edge(int d, int64_t i, int64_t j, double w) const {
    if (!on || !in_system(i) || !in_system(j)) return;
    cs_dl* t = d == 0 ? x : y;
    cxsparse::entry(t, i, i, w);
    cxsparse::entry(t, i, j, -w);
    cxsparse::entry(t, j, i, -w);
    cxsparse::entry(t, j, j, w);
  }
  void anchor(int d, int64_t i, double w, double c) const {
    if (!on || !in_system(i)) return;
    cxsparse::entry(d == 0 ? x : y, i, i, w);
    if (terms) {
      terms->push_back(RhsTerm{d, i, w * c});
      return;
    }
    add_rhs(RhsTerm{d, i, w * c});
  }
  void add_rhs(const RhsTerm& t) const {
    std::vector<double>& b = t.d == 0 ? *bx : *by;
    if (uint64_t(t.row) < b.size()) b[size_t(t.row)] += t.value;
  }
};

struct Slack {
  bool timed = false;
  slack_thresholds values{0, 0, 0};
};

// The component nets of buckets first..last into two fresh triplets stored in the slots.
// The triplets start with the room given (a hint: they grow as needed).
void append_slice(int type, int step, uint64_t first, uint64_t last, cs_dl** xslot, cs_dl** yslot, const Slack& slack,
                  long roomx = 1, long roomy = 1) {
  const uint64_t k = last + 1 - first;  // 0 for an empty slice (last = first - 1)
  cs_dl* X = cxsparse::spalloc(long(k), long(k), std::max(1L, roomx), 1, 1);
  cs_dl* Y = cxsparse::spalloc(long(k), long(k), std::max(1L, roomy), 1, 1);
  *xslot = X;
  *yslot = Y;
  if (slack.timed)
    print_plain("DEBUG: minslack = %lf, maxslack = %lf, threshold = %lf\n", slack.values.minimum,
                slack.values.maximum, slack.values.mean);
  const double closeness = b2berrorthresholdcliqueeqmult * plsite.width;
  const int fs = currentflowstep;
  const TripletSink sink{sparse(type) && X && Y, X, Y, nullptr, nullptr};
  std::vector<b2b_internal::CliqueObject> objs;
  netBB_record bb;
  design[step].components.for_each_in(first, first + k, [&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
    if (bb.ionet == 1) return;
    row_of(c, step);
    const double factor = slack.timed ? get_component_timing_weight(step, c, slack.values) : 1.0;
    b2b_internal::clique_component_net(c, *list, bb, factor, step, fs, closeness, objs, sink);
  });
}

void append_slice_words(void* arguments, bool timed) {
  const uint64_t* w = static_cast<const uint64_t*>(arguments);
  Slack slack;
  if (timed) {
    slack.timed = true;
    slack.values = slack_thresholds{unpack_function_argument<double>(w, 10), unpack_function_argument<double>(w, 11),
                                    unpack_function_argument<double>(w, 12)};
  }
  append_slice(int(unpack_function_argument<int32_t>(w, 0)), int(unpack_function_argument<int32_t>(w, 1)), w[2],
               w[3], unpack_function_argument<cs_dl**>(w, 8), unpack_function_argument<cs_dl**>(w, 9), slack);
}

// Entries 0..last - first of the triplet to positions first..last of the global one; frees it.
void concat(cs_dl* global, uint64_t first, uint64_t last, cs_dl* sub) {
  if (sub && global && first <= last && last != ~uint64_t(0)) {
    const size_t count = size_t(last - first + 1);
    std::memcpy(global->i + first, sub->i, count * sizeof(long));
    std::memcpy(global->p + first, sub->p, count * sizeof(long));
    std::memcpy(global->x + first, sub->x, count * sizeof(double));
  }
  cxsparse::spfree(sub);
}

void concat_words(cs_dl* global, void* arguments) {
  const uint64_t* w = static_cast<const uint64_t*>(arguments);
  concat(global, w[0], w[1], unpack_function_argument<cs_dl*>(w, 2));
}

// What every driver does before its workers: the system order set and the net-box cache made,
// so that the workers only fill its entries. The previous systems stay until the join replaces
// them (a refused rebuild keeps them).
void prepare(int step) {
  qpsystems->QPsystemorder = totalindexedgroups + totalindexedcomponents;
  if (enableccBBs == 1 && !componentccBBshash[step]) init_componentccBBshash(step);
}

// The global triplets with room for the slices' summed room and their summed entry counts,
// fresh right-hand sides, and each slice's first entry position. Held triplets are reused (as
// every rebuild of this order does): fresh pages would be faulted in and zeroed on every round.
void allocate_joined(int type, const std::vector<cs_dl*>& xs, const std::vector<cs_dl*>& ys,
                     std::vector<uint64_t>& xat, std::vector<uint64_t>& yat) {
  auto sums = [](const std::vector<cs_dl*>& subs, std::vector<uint64_t>& at, uint64_t& room) {
    uint64_t entries = 0;
    room = 0;
    at.assign(subs.size(), 0);
    for (size_t s = 0; s < subs.size(); ++s) {
      at[s] = entries;
      if (!subs[s]) continue;
      room += uint64_t(subs[s]->nzmax);
      entries += uint64_t(subs[s]->nz);
    }
    return entries;
  };
  uint64_t roomx = 0, roomy = 0;
  const uint64_t nzx = sums(xs, xat, roomx), nzy = sums(ys, yat, roomy);
  const uint64_t n = qpsystems->QPsystemorder;
  if (sparse(type)) {
    allocate_QPsystems(type, n, roomx, roomy);
  } else {
    // Other types hold no systems of their own: empty triplets of the order, no right-hand sides.
    clear_QPmatrices(type);
    clear_QPBvectors(type);
    cxsparse::spfree(qpsystems->QPmatrix_X_cs);
    cxsparse::spfree(qpsystems->QPmatrix_Y_cs);
    qpsystems->QPmatrix_X_cs = cxsparse::spalloc(long(n), long(n), long(std::max<uint64_t>(roomx, 1)), 1, 1);
    qpsystems->QPmatrix_Y_cs = cxsparse::spalloc(long(n), long(n), long(std::max<uint64_t>(roomy, 1)), 1, 1);
  }
  if (qpsystems->QPmatrix_X_cs) qpsystems->QPmatrix_X_cs->nz = long(nzx);
  if (qpsystems->QPmatrix_Y_cs) qpsystems->QPmatrix_Y_cs->nz = long(nzy);
}

uint64_t last_position(const std::vector<cs_dl*>& subs, const std::vector<uint64_t>& at, size_t s) {
  const uint64_t count = subs[s] ? uint64_t(subs[s]->nz) : 0;
  return at[s] + count - 1;  // first - 1 for an empty triplet
}

// The nets of top-level ports first..last - 1 into the sink. A port without a list joins
// `missing`, for the caller to warn of in port order.
void append_port_range(int step, const Slack& slack, uint64_t first, uint64_t last, const TripletSink& sink,
                       std::vector<uint64_t>& missing) {
  const double closeness = b2berrorthresholdcliqueeqmult * plsite.width;
  const int fs = currentflowstep;
  std::vector<b2b_internal::CliqueObject> objs;
  netBB_record bb;
  auto weight = [&](hashref c) { return slack.timed ? get_component_timing_weight(step, c, slack.values) : 1.0; };
  for (uint64_t k = first; k < last; ++k) {
    get_moduleportscc_net_BB_and_size(k, bb, 0, step);
    const std::vector<ccport_entry>* list = port_list(k, step);
    if (!list) {
      missing.push_back(k);
      continue;
    }
    b2b_internal::clique_port_net(k, *list, bb, fs, closeness, weight, objs, sink);
  }
}

TripletSink global_sink(int type) {
  return TripletSink{sparse(type) && qpsystems->QPmatrix_X_cs && qpsystems->QPmatrix_Y_cs, qpsystems->QPmatrix_X_cs,
                     qpsystems->QPmatrix_Y_cs, &qpsystems->Bvector_X_cs, &qpsystems->Bvector_Y_cs};
}

// Ports per slice of a parallel rebuild: a few hundred microseconds of work each.
constexpr uint64_t kPortsPerSlice = 64;

// A slice of the port nets of a parallel rebuild, built on a worker: its ports, triplets,
// right-hand-side terms and the ports without a list, for the join.
struct PortSlice {
  int type = 0, step = 0;
  Slack slack;
  uint64_t first = 0, last = 0;
  cs_dl** xslot = nullptr;
  cs_dl** yslot = nullptr;
  long roomx = 1, roomy = 1;
  std::vector<RhsTerm> terms;
  std::vector<uint64_t> missing;
};

// The port slices of the step's ports, their triplets to go to slots first.. of xs and ys
// (entries for them appended).
std::vector<PortSlice> port_slices(int type, int step, const Slack& slack, std::vector<cs_dl*>& xs,
                                   std::vector<cs_dl*>& ys) {
  const uint64_t ports = QP_port_count(step), P = (ports + kPortsPerSlice - 1) / kPortsPerSlice;
  const size_t first = xs.size();
  xs.resize(first + P, nullptr);
  ys.resize(first + P, nullptr);
  std::vector<PortSlice> slices(P);
  for (uint64_t s = 0; s < P; ++s) {
    PortSlice& ps = slices[s];
    ps.type = type;
    ps.step = step;
    ps.slack = slack;
    slice_buckets(ports, P, s, ps.first, ps.last);
    ps.xslot = &xs[first + s];
    ps.yslot = &ys[first + s];
  }
  return slices;
}

void build_port_slice(PortSlice& ps) {
  cs_dl* X = *ps.xslot = cxsparse::spalloc(0, 0, std::max(1L, ps.roomx), 1, 1);
  cs_dl* Y = *ps.yslot = cxsparse::spalloc(0, 0, std::max(1L, ps.roomy), 1, 1);
  const TripletSink sink{sparse(ps.type) && X && Y, X, Y, nullptr, nullptr, &ps.terms};
  append_port_range(ps.step, ps.slack, ps.first, ps.last, sink, ps.missing);
}

// After the join: the port slices' right-hand-side terms and warnings, in port order.
void finish_port_slices(int type, int step, const std::vector<PortSlice>& slices) {
  const TripletSink sink = global_sink(type);
  for (const PortSlice& ps : slices) {
    if (sink.on)
      for (const RhsTerm& t : ps.terms) sink.add_rhs(t);
    for (uint64_t k : ps.missing)
      print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port_name(k, step).c_str());
  }
}

void port_slice_words(void* arguments) { build_port_slice(*static_cast<PortSlice*>(arguments)); }

uint64_t thread_count() { return uint64_t(std::max(1, maxthreads)); }

int packet_rebuild(int type, int step, const Slack& slack) {
  create_threadpacket_sync();
  if (!check_inputs(step, 4, kB2BModeError)) {
    free_threadpacket_sync();
    return 0;
  }
  prepare(step);
  const uint64_t T = thread_count();
  const uint64_t N = design[step].components.bucketcount();
  std::vector<cs_dl*> xs(T, nullptr), ys(T, nullptr);
  // Before the slots are packed: this appends the port slices' slots.
  std::vector<PortSlice> portslices = port_slices(type, step, slack, xs, ys);
  const uint64_t S = xs.size();
  std::vector<std::vector<uint64_t>> blocks(S);
  threadpacket_record packet;
  uint64_t n = 0;
  for (uint64_t s = 0; s < T; ++s) {
    uint64_t first = 0, last = 0;
    B2B_slice_buckets(N, T, s, first, last);
    std::vector<uint64_t>& w = blocks[s];
    uint64_t i = pack_function_argument(w, int32_t(type), 0);
    i = pack_function_argument(w, int32_t(step), i);
    i = pack_function_argument(w, first, i);
    i = pack_function_argument(w, last, i);
    for (int r = 0; r < 4; ++r) i = pack_function_argument(w, static_cast<void*>(nullptr), i);
    i = pack_function_argument(w, &xs[s], i);
    i = pack_function_argument(w, &ys[s], i);
    if (slack.timed) {
      i = pack_function_argument(w, slack.values.maximum, i);
      i = pack_function_argument(w, slack.values.minimum, i);
      pack_function_argument(w, slack.values.mean, i);
    }
    pack_functionpointers(packet.functions,
                          slack.timed ? QP_resetup_B2B_append_components_net_set_to_QPsubarrays_timing_weights_thread_MT
                                      : QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_MT,
                          n);
    n = pack_functionpointers_arguments(packet.arguments, w.data(), n);
  }
  // The port nets as further entries, started as the component slices finish.
  for (PortSlice& ps : portslices) {
    pack_functionpointers(packet.functions, port_slice_words, n);
    n = pack_functionpointers_arguments(packet.arguments, &ps, n);
  }
  dispatcher_run_threadpacket(packet, n);
  std::vector<uint64_t> xat, yat;
  allocate_joined(type, xs, ys, xat, yat);
  auto join = [&](std::vector<cs_dl*>& subs, const std::vector<uint64_t>& at, threadpacket_function body) {
    threadpacket_record copies;
    uint64_t count = 0;
    for (uint64_t s = 0; s < S; ++s) {
      std::vector<uint64_t>& w = blocks[s];
      w.clear();
      uint64_t i = pack_function_argument(w, at[s], 0);
      i = pack_function_argument(w, last_position(subs, at, s), i);
      pack_function_argument(w, subs[s], i);
      subs[s] = nullptr;
      pack_functionpointers(copies.functions, body, count);
      count = pack_functionpointers_arguments(copies.arguments, w.data(), count);
    }
    dispatcher_run_threadpacket(copies, count);
  };
  join(xs, xat, QPmatrix_X_concat_thread_MT);
  join(ys, yat, QPmatrix_Y_concat_thread_MT);
  finish_port_slices(type, step, portslices);
  free_threadpacket_sync();
  return 1;
}

}  // namespace

void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_MT(void* words) {
  append_slice_words(words, false);
}

void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_timing_weights_thread_MT(void* words) {
  append_slice_words(words, true);
}

void QPmatrix_X_concat_thread_MT(void* words) { concat_words(qpsystems->QPmatrix_X_cs, words); }
void QPmatrix_Y_concat_thread_MT(void* words) { concat_words(qpsystems->QPmatrix_Y_cs, words); }

void QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_OpenMP_MT(uint64_t slice) {
  const gpthreadargs_record& a = GPthreadargs_MT[slice];
  const std::pair<long, long> room = slice < openmpslicerooms.size() ? openmpslicerooms[slice] : std::pair<long, long>{1, 1};
  append_slice(a.type, a.step, a.first, a.last, a.xslot, a.yslot, Slack{}, room.first, room.second);
}

void QPmatrix_X_concat_thread_OpenMP_MT(uint64_t slice) {
  const gpthreadargs_record& a = GPthreadargs_MT[slice];
  concat(qpsystems->QPmatrix_X_cs, a.first, a.last, *a.xslot);
  *a.xslot = nullptr;
}

void QPmatrix_Y_concat_thread_OpenMP_MT(uint64_t slice) {
  const gpthreadargs_record& a = GPthreadargs_MT[slice];
  concat(qpsystems->QPmatrix_Y_cs, a.first, a.last, *a.xslot);
  *a.xslot = nullptr;
}

int QP_resetup_B2B_all_clique_edges_MT(int type, int, int, int, int, int step) {
  return packet_rebuild(type, step, Slack{});
}

int QP_resetup_B2B_timing_weights_all_clique_edges_MT(int type, int, int, int, int, int step, double maxslack,
                                                      double minslack, double threshold) {
  Slack slack;
  slack.timed = true;
  slack.values = slack_thresholds{maxslack, minslack, threshold};
  return packet_rebuild(type, step, slack);
}

int QP_resetup_B2B_all_clique_edges_OpenMP_MT(int type, int, int, int, int, int step) {
  print_plain("DEBUG: Maximum Number of Threads: %d\n", maxthreads);
  if (!check_inputs(step, 4, kB2BModeError)) return 0;
  prepare(step);
  // More slices than threads, handed out as threads free up: the nets of a few slices cost far
  // more than the rest. The port nets follow as slices of their own, into triplets joined after
  // the components' (the serial order) and right-hand-side terms added after the join.
  const uint64_t T = table_slices(design[step].components);
  const uint64_t N = design[step].components.bucketcount();
  std::vector<cs_dl*> xs(T, nullptr), ys(T, nullptr);
  // Before the slots are recorded: this appends the port slices' slots.
  std::vector<PortSlice> portslices = port_slices(type, step, Slack{}, xs, ys);
  const uint64_t S = xs.size();
  GPthreadargs_MT.assign(T, gpthreadargs_record{});
  for (uint64_t s = 0; s < T; ++s) {
    gpthreadargs_record& a = GPthreadargs_MT[s];
    a.type = type;
    a.step = step;
    B2B_slice_buckets(N, T, s, a.first, a.last);
    a.xslot = &xs[s];
    a.yslot = &ys[s];
  }
  if (openmpslicerooms.size() != S) openmpslicerooms.assign(S, {1, 1});
  for (uint64_t s = T; s < S; ++s) {
    portslices[s - T].roomx = openmpslicerooms[s].first;
    portslices[s - T].roomy = openmpslicerooms[s].second;
  }
  run_slices(S, [&](uint64_t s) {
    if (s < T)
      QP_resetup_B2B_append_components_net_set_to_QPsubarrays_thread_OpenMP_MT(s);
    else
      build_port_slice(portslices[s - T]);
  });
  // An eighth more: the next round's nets may be a little larger.
  auto room = [](const cs_dl* t) { return t ? t->nz + t->nz / 8 + 1 : 1; };
  for (uint64_t s = 0; s < S; ++s) openmpslicerooms[s] = {room(xs[s]), room(ys[s])};
  std::vector<uint64_t> xat, yat;
  allocate_joined(type, xs, ys, xat, yat);
  auto join = [&](std::vector<cs_dl*>& subs, const std::vector<uint64_t>& at, void (*body)(uint64_t)) {
    GPthreadargs_MT.assign(S, gpthreadargs_record{});
    for (uint64_t s = 0; s < S; ++s) {
      gpthreadargs_record& a = GPthreadargs_MT[s];
      a.first = at[s];
      a.last = last_position(subs, at, s);
      a.xslot = &subs[s];
    }
    run_slices(S, body);
  };
  join(xs, xat, QPmatrix_X_concat_thread_OpenMP_MT);
  join(ys, yat, QPmatrix_Y_concat_thread_OpenMP_MT);
  std::vector<gpthreadargs_record>().swap(GPthreadargs_MT);
  finish_port_slices(type, step, portslices);
  return 1;
}
