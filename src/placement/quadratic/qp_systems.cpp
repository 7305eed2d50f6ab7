#include "placement/quadratic/qp_systems.h"

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_organisation.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/qp_index.h"
#include "shell/gsl_handler.h"
#include "shell/messages.h"
#include "shell/gsl_library.h"
#include "shell/cxsparse_library.h"

qpsystems_record qpserialsystems;
thread_local qpsystems_record* qpsystems = &qpserialsystems;

namespace {

bool dense(int type) { return type == 0; }
bool sparse(int type) { return type >= 1 && type <= 4; }
bool in_system(int64_t row) { return row >= 0 && uint64_t(row) < qpsystems->QPsystemorder; }

gsl_matrix* dense_matrix(int direction) {
  return direction == 0 ? qpsystems->QPmatrix_X_gsl : qpsystems->QPmatrix_Y_gsl;
}
gsl_vector* dense_rhs(int direction) { return direction == 0 ? qpsystems->Bvector_X_gsl : qpsystems->Bvector_Y_gsl; }
cs_dl* triplet(int direction) { return direction == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs; }
std::vector<double>& sparse_rhs(int direction) {
  return direction == 0 ? qpsystems->Bvector_X_cs : qpsystems->Bvector_Y_cs;
}

// An empty triplet of order n with room for `cap` entries. A held one is emptied and kept (grown
// when short): a B2B round rebuilds systems of the same shape, and fresh pages would be faulted
// in and zeroed by the kernel on every round.
cs_dl* empty_triplet(cs_dl* t, uint64_t n, uint64_t cap) {
  const long room = long(std::max<uint64_t>(cap, 1));
  if (t && t->nz >= 0 && (t->nzmax >= room || cxsparse::sprealloc(t, room))) {
    t->m = t->n = long(n);
    t->nz = 0;
    return t;
  }
  cxsparse::spfree(t);
  return cxsparse::spalloc(long(n), long(n), room, 1, 1);
}

bool reuse_sparse_systems(uint64_t n, uint64_t capx, uint64_t capy) {
  qpsystems->QPsystemorder = n;
  qpsystems->QPmatrix_X_cs = empty_triplet(qpsystems->QPmatrix_X_cs, n, capx);
  qpsystems->QPmatrix_Y_cs = empty_triplet(qpsystems->QPmatrix_Y_cs, n, capy);
  qpsystems->Bvector_X_cs.assign(n, 0.0);
  qpsystems->Bvector_Y_cs.assign(n, 0.0);
  return true;
}

}  // namespace

void gsl_matrix_add_entry(gsl_matrix* m, size_t i, size_t j, double value) {
  gsl_library::matrix_set(m, i, j, gsl_library::matrix_get(m, i, j) + value);
}

void clear_QPmatrices(int type) {
  if (dense(type)) {
    if (qpsystems->QPmatrix_X_gsl) gsl_library::matrix_free(qpsystems->QPmatrix_X_gsl);
    if (qpsystems->QPmatrix_Y_gsl) gsl_library::matrix_free(qpsystems->QPmatrix_Y_gsl);
    qpsystems->QPmatrix_X_gsl = qpsystems->QPmatrix_Y_gsl = nullptr;
  } else if (sparse(type)) {
    cxsparse::spfree(qpsystems->QPmatrix_X_cs);
    cxsparse::spfree(qpsystems->QPmatrix_Y_cs);
    qpsystems->QPmatrix_X_cs = qpsystems->QPmatrix_Y_cs = nullptr;
  }
}

void clear_QPBvectors(int type) {
  if (dense(type)) {
    if (qpsystems->Bvector_X_gsl) gsl_library::vector_free(qpsystems->Bvector_X_gsl);
    if (qpsystems->Bvector_Y_gsl) gsl_library::vector_free(qpsystems->Bvector_Y_gsl);
    qpsystems->Bvector_X_gsl = qpsystems->Bvector_Y_gsl = nullptr;
  } else if (sparse(type)) {
    std::vector<double>().swap(qpsystems->Bvector_X_cs);
    std::vector<double>().swap(qpsystems->Bvector_Y_cs);
  }
}

void clear_QPwh_vector() { std::vector<double>().swap(qpsystems->QPwh); }

bool allocate_QPsystems(int type, uint64_t n, uint64_t capx, uint64_t capy) {
  if (!dense(type) && !sparse(type)) return true;
  if (sparse(type)) return reuse_sparse_systems(n, capx, capy);
  clear_QPmatrices(type);
  clear_QPBvectors(type);
  qpsystems->QPsystemorder = n;
  // An order the memory cannot hold is refused, not left to GSL's aborting handler.
  {
    const GslHandlerOff handler;
    const size_t m = std::max<size_t>(n, 1);
    qpsystems->QPmatrix_X_gsl = gsl_library::matrix_calloc(m, m);
    qpsystems->QPmatrix_Y_gsl = qpsystems->QPmatrix_X_gsl ? gsl_library::matrix_calloc(m, m) : nullptr;
    qpsystems->Bvector_X_gsl = gsl_library::vector_calloc(m);
    qpsystems->Bvector_Y_gsl = gsl_library::vector_calloc(m);
  }
  if (!qpsystems->QPmatrix_X_gsl || !qpsystems->QPmatrix_Y_gsl || !qpsystems->Bvector_X_gsl ||
      !qpsystems->Bvector_Y_gsl) {
    print_error("ERROR: Unable to Allocate GSL Dense Matrices of Order %lu - Cannot Setup QP.\n", (unsigned long)n);
    clear_QPmatrices(type);
    clear_QPBvectors(type);
    return false;
  }
  return true;
}

void QP_add_entry(int type, int direction, int64_t row, int64_t column, double value) {
  if ((direction != 0 && direction != 1) || !in_system(row) || !in_system(column)) return;
  if (dense(type)) {
    if (gsl_matrix* m = dense_matrix(direction)) gsl_matrix_add_entry(m, size_t(row), size_t(column), value);
  } else if (sparse(type)) {
    if (cs_dl* t = triplet(direction)) cxsparse::entry(t, row, column, value);
  }
}

void QP_add_rhs(int type, int direction, int64_t row, double value) {
  if ((direction != 0 && direction != 1) || !in_system(row)) return;
  if (dense(type)) {
    if (gsl_vector* b = dense_rhs(direction)) gsl_library::vector_set(b, size_t(row), gsl_library::vector_get(b, size_t(row)) + value);
  } else if (sparse(type)) {
    std::vector<double>& b = sparse_rhs(direction);
    if (uint64_t(row) < b.size()) b[size_t(row)] += value;
  }
}

void QP_stamp_edge(int type, int direction, int64_t i, int64_t j, double w) {
  // Half an edge would anchor the other end to 0: an edge with an end outside the system goes whole.
  if (!in_system(i) || !in_system(j)) return;
  QP_add_entry(type, direction, i, i, w);
  QP_add_entry(type, direction, i, j, -w);
  QP_add_entry(type, direction, j, i, -w);
  QP_add_entry(type, direction, j, j, w);
}

void QP_stamp_anchor(int type, int direction, int64_t i, double w, double c) {
  if (!in_system(i)) return;
  QP_add_entry(type, direction, i, i, w);
  QP_add_rhs(type, direction, i, w * c);
}

namespace {

// An entry on its way through the merge. Rows and columns are below the system order, far below
// 2^31 for any system that fits in memory.
struct MergeEntry {
  int32_t row, column;
  double value;
};

// Entry chunks and blocks of columns: fixed by the triplet's size, never by the thread count. A
// block's entries (a few thousand) are sorted and summed within the cache of one thread.
constexpr long kMergeBlockColumns = 512;
uint64_t merge_chunks(long nz) { return std::clamp<uint64_t>(uint64_t(nz) >> 15, 1, 64); }
uint64_t merge_blocks(long n) { return uint64_t((n + kMergeBlockColumns - 1) / kMergeBlockColumns); }

// A thread's room for one block: its entries by column, the column counts, and the rows seen in
// the column being summed (their place in `sorted`, -1 when not yet seen: every column clears
// the rows it marked, so the array is all -1 between columns).
struct MergeBlockRoom {
  std::vector<MergeEntry> sorted;
  std::vector<long> start;
  std::vector<long> seen;
};
thread_local MergeBlockRoom mergeblockroom;

// The duplicates of entries sorted by column (sorted[..start[j]) ends column j) summed: each
// column's rows in the order they first occur, kept by keep(out, entry) at out = 0, 1, ... and a
// repeated row's value added by add(at, value) to the place it was kept at; rowat(out) reads a
// kept entry's row back, so that seen (all -1 between columns) is cleared for the next column.
// Returns the entries kept.
template <class Keep, class Add, class RowAt>
long sum_columns(const MergeEntry* sorted, const long* start, long columns, long* seen, Keep keep, Add add,
                 RowAt rowat) {
  long out = 0, from = 0;
  for (long j = 0; j < columns; ++j) {
    const long first = out, to = start[j];
    for (long q = from; q < to; ++q) {
      const MergeEntry& e = sorted[q];
      long& at = seen[e.row];
      if (at >= 0) {
        add(at, e.value);
      } else {
        at = out;
        keep(out++, e);
      }
    }
    for (long q = first; q < out; ++q) seen[rowat(q)] = -1;
    from = to;
  }
  return out;
}

// Block b's entries staged[0..count) (in stamp order) sorted by column and their duplicates
// summed, written back to staged[0..kept); returns kept.
long merge_block(MergeEntry* staged, long count, long firstcolumn, long columns, long rows) {
  MergeBlockRoom& r = mergeblockroom;
  if (r.sorted.size() < size_t(count)) r.sorted.resize(size_t(count));
  if (r.seen.size() < size_t(rows)) r.seen.resize(size_t(rows), -1);
  r.start.assign(size_t(columns) + 1, 0);
  long* start = r.start.data();
  for (long k = 0; k < count; ++k) ++start[staged[k].column - firstcolumn + 1];
  for (long j = 0; j < columns; ++j) start[j + 1] += start[j];
  MergeEntry* sorted = r.sorted.data();
  for (long k = 0; k < count; ++k) sorted[start[staged[k].column - firstcolumn]++] = staged[k];
  // start[j] now ends column j.
  return sum_columns(
      sorted, start, columns, r.seen.data(), [staged](long out, const MergeEntry& e) { staged[out] = e; },
      [staged](long at, double value) { staged[at].value += value; }, [staged](long q) { return staged[q].row; });
}

// The merge of a triplet of one entry chunk whose blocks would all go to one thread: the same
// column order, first rows and sums as merge_with_scratch gives, with the entries sorted by
// column straight from the triplet's arrays and the merged ones written straight back to them
// (no staging by blocks and no copy back from it; on the adder's 7,900-entry systems those were
// half the merge's work).
void merge_in_one(cs_dl* t) {
  const long n = t->n, m = t->m, nz = t->nz;
  MergeBlockRoom& r = mergeblockroom;
  if (r.sorted.size() < size_t(nz)) r.sorted.resize(size_t(nz));
  if (r.seen.size() < size_t(m)) r.seen.resize(size_t(m), -1);
  r.start.assign(size_t(n) + 1, 0);
  long* ti = t->i;
  long* tj = t->p;
  double* tx = t->x;
  long* start = r.start.data();
  for (long k = 0; k < nz; ++k) ++start[tj[k] + 1];
  for (long j = 0; j < n; ++j) start[j + 1] += start[j];
  MergeEntry* sorted = r.sorted.data();
  for (long k = 0; k < nz; ++k) sorted[start[tj[k]]++] = MergeEntry{int32_t(ti[k]), int32_t(tj[k]), tx[k]};
  // start[j] now ends column j; every merged entry lands at or before the sorted one it comes
  // from, and the sorted copy is the merge's own, so the triplet's arrays take them in place.
  t->nz = sum_columns(
      sorted, start, n, r.seen.data(),
      [ti, tj, tx](long out, const MergeEntry& e) {
        ti[out] = e.row;
        tj[out] = e.column;
        tx[out] = e.value;
      },
      [tx](long at, double value) { tx[at] += value; }, [ti](long q) { return ti[q]; });
}

// A triplet merged through a staging area of at least t->nz entries, with its entry chunks and
// column blocks and the counts of each step.
struct MergeJob {
  cs_dl* t = nullptr;
  MergeEntry* staged = nullptr;
  std::vector<long>* slots = nullptr;
  std::vector<long>* blockstart = nullptr;
  std::vector<long>* kept = nullptr;
  uint64_t C = 0, B = 0;
  // The place of chunk c's row of counts in slots: c * row. Each row has cache lines of its own
  // (a line's gap after its counts): the chunks count and place side by side, a count at a time.
  uint64_t row() const { return slot_row(B); }
  static uint64_t slot_row(uint64_t blocks) { return (blocks + 7) / 8 * 8 + 8; }
  void chunk(uint64_t c, long& first, long& last) const {
    first = long(uint64_t(t->nz) * c / C);
    last = long(uint64_t(t->nz) * (c + 1) / C);
  }
};

// Whether a merge takes the one-pass form (merge_in_one) rather than the staged one.
bool merges_in_one(const cs_dl* t) {
  return merge_chunks(t->nz) == 1 &&
         std::min<uint64_t>(uint64_t(placement_loop_threads(uint64_t(t->nz))), merge_blocks(t->n)) <= 1;
}

// Item k of the items the jobs hold in turn (count(job) each): its job, and its place there.
template <class Count>
const MergeJob& job_item(const std::vector<MergeJob>& jobs, uint64_t k, Count count, uint64_t& at) {
  size_t job = 0;
  while (k >= count(jobs[job])) k -= count(jobs[job++]);
  at = k;
  return jobs[job];
}

// The staged merge of the triplets of `jobs`, on the loop threads, all of them in each step's
// region: their chunks (then their blocks) are one list of slices, so that the x and y systems
// share each hand-off and balance each other's uneven slices instead of taking four regions
// each. Each triplet's entries come out as CXSparse's compression and duplicate removal give
// them: columns in order, each row where it first occurred in its column, duplicates summed in
// the order they were stamped. 1. each chunk of entries counts its entries per block of columns;
// 2. each chunk copies its entries to its part of each block's run, after those of the chunks
// before (so a block's run keeps the stamp order); 3. each block is sorted by column and summed;
// 4. each block writes its merged entries back into the triplet's own arrays (which keep their
// room for the next rebuild) after those of the blocks before. Which thread takes a slice never
// changes what it writes, so the triplets are those of one merge after the other.
void merge_staged(std::vector<MergeJob>& jobs) {
  uint64_t chunks = 0, blocks = 0, entries = 0;
  for (MergeJob& j : jobs) {
    j.slots->assign(j.C * j.row(), 0);
    j.blockstart->assign(j.B + 1, 0);
    j.kept->assign(j.B + 1, 0);
    chunks += j.C;
    blocks += j.B;
    entries += uint64_t(j.t->nz);
  }
  auto bychunk = [](const MergeJob& j) { return j.C; };
  auto byblock = [](const MergeJob& j) { return j.B; };
  run_slices(chunks, [&](uint64_t k) {
    uint64_t c = 0;
    const MergeJob& j = job_item(jobs, k, bychunk, c);
    long first = 0, last = 0;
    j.chunk(c, first, last);
    long* count = j.slots->data() + c * j.row();
    const long* tj = j.t->p;
    for (long e = first; e < last; ++e) ++count[tj[e] / kMergeBlockColumns];
  });
  for (MergeJob& j : jobs) {
    long at = 0;
    for (uint64_t b = 0; b < j.B; ++b) {
      (*j.blockstart)[b] = at;
      for (uint64_t c = 0; c < j.C; ++c) {
        long& slot = (*j.slots)[c * j.row() + b];
        const long count = slot;
        slot = at;
        at += count;
      }
    }
    (*j.blockstart)[j.B] = at;
  }
  run_slices(chunks, [&](uint64_t k) {
    uint64_t c = 0;
    const MergeJob& j = job_item(jobs, k, bychunk, c);
    long first = 0, last = 0;
    j.chunk(c, first, last);
    long* slot = j.slots->data() + c * j.row();
    const long *ti = j.t->i, *tj = j.t->p;
    const double* tx = j.t->x;
    for (long e = first; e < last; ++e)
      j.staged[slot[tj[e] / kMergeBlockColumns]++] = MergeEntry{int32_t(ti[e]), int32_t(tj[e]), tx[e]};
  });
  // The blocks go to as many threads as the entries make worth waking (a small system's two or
  // three blocks take less than the hand-off).
  run_slices(
      blocks,
      [&](uint64_t k) {
        uint64_t b = 0;
        const MergeJob& j = job_item(jobs, k, byblock, b);
        const long n = j.t->n, first = long(b) * kMergeBlockColumns;
        const std::vector<long>& blockstart = *j.blockstart;
        (*j.kept)[b + 1] = merge_block(j.staged + blockstart[b], blockstart[b + 1] - blockstart[b], first,
                                       std::min(kMergeBlockColumns, n - first), j.t->m);
      },
      entries);
  for (MergeJob& j : jobs)
    for (uint64_t b = 0; b < j.B; ++b) (*j.kept)[b + 1] += (*j.kept)[b];
  run_slices(
      blocks,
      [&](uint64_t k) {
        uint64_t b = 0;
        const MergeJob& j = job_item(jobs, k, byblock, b);
        const MergeEntry* e = j.staged + (*j.blockstart)[b];
        long *ti = j.t->i, *tj = j.t->p;
        double* tx = j.t->x;
        for (long r = 0, out = (*j.kept)[b]; out < (*j.kept)[b + 1]; ++r, ++out) {
          ti[out] = e[r].row;
          tj[out] = e[r].column;
          tx[out] = e[r].value;
        }
      },
      entries);
  for (MergeJob& j : jobs) j.t->nz = (*j.kept)[j.B];
}

// The scratch of one triplet's merge, kept from one rebuild to the next: a fresh allocation of
// this size would be faulted in and zeroed by the kernel on every round.
struct MergeScratch {
  std::unique_ptr<MergeEntry[]> staged;
  long room = 0;
  std::vector<long> slots, blockstart, kept;
  bool reserve(long entries, long order) {
    try {
      slots.reserve(merge_chunks(entries) * MergeJob::slot_row(merge_blocks(order)));
      blockstart.reserve(merge_blocks(order) + 1);
      kept.reserve(merge_blocks(order) + 1);
      if (entries > room) {
        staged.reset();
        room = 0;
        staged.reset(new MergeEntry[size_t(entries)]);
        room = entries;
      }
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

}  // namespace

struct triplet_merge_scratch {
  std::vector<MergeScratch> triplets;
  std::vector<cs_dl*> slices;  // pairs (x, y) for the sliced stamping
  triplet_merge_scratch() = default;
  triplet_merge_scratch(const triplet_merge_scratch&) = delete;
  triplet_merge_scratch& operator=(const triplet_merge_scratch&) = delete;
  ~triplet_merge_scratch() {
    for (cs_dl* t : slices) cxsparse::spfree(t);
  }
};

namespace {

// The triplets given, one after the other, each with a scratch of its own and merged on all
// loop threads. False after the ERROR line of the first triplet that could not get its scratch
// (that one left unmerged).
// A merged entry costs a few nanoseconds, as a solver kernel's element does, not the microsecond
// of a spreading pass's record: the merge takes its threads at the kernels' grain even inside the
// spreading loop. At the passes' grain the adder's 7,900 entries a system woke a second thread
// twice a merge, four times a rebuild, for blocks that take less time than the hand-off.
bool merge_triplets(std::initializer_list<std::pair<cs_dl*, const char*>> triplets) {
  const placement_loop_grain kernelgrain(0);
  if (!qpsystems->mergescratch) qpsystems->mergescratch = std::make_shared<triplet_merge_scratch>();
  std::vector<MergeScratch>& scratches = qpsystems->mergescratch->triplets;
  if (scratches.size() < triplets.size()) scratches.resize(triplets.size());
  // The small triplets merge in one pass each, in turn; the others are staged together once
  // all of them have their scratch (a triplet that cannot get one is reported in its turn, the
  // ones before it merged).
  std::vector<MergeJob> staged;
  size_t k = 0;
  bool failed = false;
  for (const auto& [t, name] : triplets) {
    MergeScratch& s = scratches[k++];
    if (!t) continue;
    if (t->n > INT32_MAX || t->m > INT32_MAX || !s.reserve(std::max(1L, t->nz), t->n)) {
      print_error("ERROR: SCS Could not Compress %s Matrix.\n", name);
      failed = true;
      break;
    }
    if (merges_in_one(t)) {
      merge_in_one(t);
      continue;
    }
    MergeJob j;
    j.t = t;
    j.staged = s.staged.get();
    j.slots = &s.slots;
    j.blockstart = &s.blockstart;
    j.kept = &s.kept;
    j.C = merge_chunks(t->nz);
    j.B = merge_blocks(t->n);
    staged.push_back(j);
  }
  if (!staged.empty()) merge_staged(staged);
  return !failed;
}

}  // namespace

cs_dl* merge_triplet_duplicates(cs_dl* t, const char* name) {
  merge_triplets({{t, name}});
  return t;
}

void clear_QPmerge_scratch() { qpsystems->mergescratch.reset(); }

cs_dl* const* QP_slice_triplets(uint64_t count, uint64_t n) {
  if (!qpsystems->mergescratch) qpsystems->mergescratch = std::make_shared<triplet_merge_scratch>();
  std::vector<cs_dl*>& slices = qpsystems->mergescratch->slices;
  if (slices.size() < 2 * count) slices.resize(2 * count, nullptr);
  for (uint64_t k = 0; k < 2 * count; ++k) {
    cs_dl*& t = slices[k];
    if (t && t->nz >= 0) {
      t->m = t->n = long(n);
      t->nz = 0;
    } else {
      cxsparse::spfree(t);
      t = cxsparse::spalloc(long(n), long(n), 1024, 1, 1);
      if (!t) return nullptr;
    }
  }
  return slices.data();
}

int remove_QPmatrices_duplicates(int type) {
  if (!sparse(type)) return 1;
  merge_triplets({{qpsystems->QPmatrix_X_cs, "X"}, {qpsystems->QPmatrix_Y_cs, "Y"}});
  return 1;
}

namespace {

// The first stored value at (j, j); false when the triplet holds none.
bool triplet_diagonal(const cs_dl* t, long j, double& value) {
  for (long k = 0; t && k < t->nz; ++k)
    if (t->i[k] == j && t->p[k] == j) {
      value = t->x[k];
      return true;
    }
  return false;
}

int count_zero_diagonals(int type, int direction) {
  const char axis = direction == 0 ? 'X' : 'Y';
  int zeros = 0;
  for (uint64_t j = 0; j < qpsystems->QPsystemorder; ++j) {
    double d = 0;
    if (dense(type)) {
      d = gsl_library::matrix_get(dense_matrix(direction), j, j);
    } else if (!triplet_diagonal(triplet(direction), long(j), d)) {
      print_plain("ERROR: Unable to Retrieve QPmatrix_%c_cs Entry (%lu, %lu)!\n", axis, (unsigned long)j,
                  (unsigned long)j);
      d = 0;
    }
    if (d == 0) {
      print_warning("WARNING: QPmatrix_%c Diagonal Entry (%lu, %lu) is zero!\n", axis, (unsigned long)j,
                    (unsigned long)j);
      ++zeros;
    }
  }
  return zeros;
}

bool rhs_all_zero(int type, int direction) {
  for (uint64_t j = 0; j < qpsystems->QPsystemorder; ++j) {
    const double v = dense(type) ? gsl_library::vector_get(dense_rhs(direction), j) : sparse_rhs(direction)[j];
    if (v != 0) return false;
  }
  return true;
}

}  // namespace

int check_QPmatrices_QPBvectors(int type) {
  if (qpsystems->QPsystemorder == 0 || (!dense(type) && !sparse(type))) {
    print_warning("WARNING: Bvector_X is zero!\n");
    return 0;
  }
  if (dense(type) ? !qpsystems->QPmatrix_X_gsl : !qpsystems->QPmatrix_X_cs) return 0;
  const int zeros = count_zero_diagonals(type, 0) + count_zero_diagonals(type, 1);
  if (zeros > 0) return 0;
  if (rhs_all_zero(type, 0)) {
    print_warning("WARNING: Bvector_X is zero!\n");
    return 0;
  }
  if (rhs_all_zero(type, 1)) print_warning("WARNING: Bvector_Y is zero!\n");
  return 1;
}

void dump_QPmatrices(int type) {
  for (int direction = 0; direction < 2; ++direction) {
    print_divider_line();
    print_plain("Dumping QPMatrix_%c:\n", direction == 0 ? 'X' : 'Y');
    if (sparse(type) && triplet(direction)) {
      fflush(stdout);
      cxsparse::print(triplet(direction), 0);
      fflush(stdout);
    } else if (dense(type) && dense_matrix(direction)) {
      const gsl_matrix* m = dense_matrix(direction);
      for (size_t i = 0; i < qpsystems->QPsystemorder; ++i)
        for (size_t j = 0; j < qpsystems->QPsystemorder; ++j)
          if (gsl_library::matrix_get(m, i, j) != 0)
            print_plain("    %lu %lu : %f\n", (unsigned long)i, (unsigned long)j, gsl_library::matrix_get(m, i, j));
    }
  }
  print_divider_line();
}

void dump_QPBvectors(int type) {
  for (int direction = 0; direction < 2; ++direction) {
    print_divider_line();
    print_plain("Dumping Bvector_%c:\n", direction == 0 ? 'X' : 'Y');
    for (uint64_t j = 0; j < qpsystems->QPsystemorder; ++j) {
      double v = 0;
      if (dense(type) && dense_rhs(direction)) v = gsl_library::vector_get(dense_rhs(direction), j);
      else if (sparse(type) && j < sparse_rhs(direction).size()) v = sparse_rhs(direction)[j];
      print_plain("%lu : %.3f \n", (unsigned long)j, v);
    }
  }
  print_divider_line();
}

int init_QPwh_vector(int, int step) {
  const uint64_t n = totalindexedcomponents + totalindexedgroups;
  qpsystems->QPwh.assign(2 * n, 0.0);
  design[step].components.for_each([&](hashref c, auto& s) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || uint64_t(r) >= totalindexedcomponents || get_componentclusterindex(c) != -1) return;
    double w = 0, h = 0;
    if (!s.rec.libcell.none())
      if (const libcell_record* cell = get_libcell(s.rec.libcell.bucket, s.rec.libcell.slot)) w = cell->width, h = cell->height;
    if (s.rec.orientation >= 4 && s.rec.orientation <= 7) std::swap(w, h);
    qpsystems->QPwh[size_t(r)] = w;
    qpsystems->QPwh[size_t(n + uint64_t(r))] = h;
  });
  const double siteh = plsite.height;
  for (uint64_t k = 0; k < totalindexedgroups && k < level0cellgrouplist.size(); ++k) {
    const hashref module{level0pmhashlist[k], level0pmhashdepthlist[k]};
    const cellgroup_record& g = plmodule(step, module).cellgroups[level0cellgrouplist[k]];
    double w = 0, h = 0;
    if (plmodulecellgroupspreplacementBBs[step] && level0cellgrouplist[k] < plmodule(step, module).cellgrouppreplacementBBs.size()) {
      const auto& bb = plmodule(step, module).cellgrouppreplacementBBs[level0cellgrouplist[k]];
      print_info("INFO: Using Existing Cluster Pre-Placement BB Physical Parameters for Cluster: %s\n", g.name.c_str());
      w = bb.width;
      h = bb.height;
    } else if (g.rows != 0 && g.columns != 0) {
      print_info("INFO: Using Existing Cluster Organisation for Cluster: %s\n", g.name.c_str());
      double tallest = 0, average = 0;
      uint64_t groups = 0, members = 0;
      const double groupwidest = cellgroup_column_width(g, tallest, step);
      const double clusterwidest = get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
          level0cellgrouplist[k], module, tallest, average, groups, members, step);
      w = g.columns * groupwidest + (g.columns - 1) * (g.xstride - clusterwidest);
      h = std::max(siteh, double(g.rows) * g.ystride * siteh);
    } else {
      // An unorganised cluster gets one for the core at its present solution point.
      const uint64_t r = totalindexedcomponents + k;
      const double x = r < qpsystems->QPx_cs.size() ? qpsystems->QPx_cs[r] : 0;
      const double y = r < qpsystems->QPy_cs.size() ? qpsystems->QPy_cs[r] : 0;
      if (!choose_cellgroup_organisation(module, level0cellgrouplist[k], x, y, step, w, h)) return 0;
    }
    qpsystems->QPwh[size_t(totalindexedcomponents + k)] = w;
    qpsystems->QPwh[size_t(n + totalindexedcomponents + k)] = h;
  }
  return 1;
}
