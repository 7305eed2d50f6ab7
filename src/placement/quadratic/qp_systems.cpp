#include "placement/quadratic/qp_systems.h"

#include <gsl/gsl_errno.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>
#include <utility>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/floorplan/placeable_modules.h"
#include "placement/floorplan/placement_rows.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/qp_index.h"
#include "shell/gsl_handler.h"
#include "shell/messages.h"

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
  if (t && t->nz >= 0 && (t->nzmax >= room || cs_dl_sprealloc(t, room))) {
    t->m = t->n = long(n);
    t->nz = 0;
    return t;
  }
  cs_dl_spfree(t);
  return cs_dl_spalloc(long(n), long(n), room, 1, 1);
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
  gsl_matrix_set(m, i, j, gsl_matrix_get(m, i, j) + value);
}

void clear_QPmatrices(int type) {
  if (dense(type)) {
    if (qpsystems->QPmatrix_X_gsl) gsl_matrix_free(qpsystems->QPmatrix_X_gsl);
    if (qpsystems->QPmatrix_Y_gsl) gsl_matrix_free(qpsystems->QPmatrix_Y_gsl);
    qpsystems->QPmatrix_X_gsl = qpsystems->QPmatrix_Y_gsl = nullptr;
  } else if (sparse(type)) {
    cs_dl_spfree(qpsystems->QPmatrix_X_cs);
    cs_dl_spfree(qpsystems->QPmatrix_Y_cs);
    qpsystems->QPmatrix_X_cs = qpsystems->QPmatrix_Y_cs = nullptr;
  }
}

void clear_QPBvectors(int type) {
  if (dense(type)) {
    if (qpsystems->Bvector_X_gsl) gsl_vector_free(qpsystems->Bvector_X_gsl);
    if (qpsystems->Bvector_Y_gsl) gsl_vector_free(qpsystems->Bvector_Y_gsl);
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
    qpsystems->QPmatrix_X_gsl = gsl_matrix_calloc(m, m);
    qpsystems->QPmatrix_Y_gsl = qpsystems->QPmatrix_X_gsl ? gsl_matrix_calloc(m, m) : nullptr;
    qpsystems->Bvector_X_gsl = gsl_vector_calloc(m);
    qpsystems->Bvector_Y_gsl = gsl_vector_calloc(m);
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
    if (cs_dl* t = triplet(direction)) cs_dl_entry(t, row, column, value);
  }
}

void QP_add_rhs(int type, int direction, int64_t row, double value) {
  if ((direction != 0 && direction != 1) || !in_system(row)) return;
  if (dense(type)) {
    if (gsl_vector* b = dense_rhs(direction)) gsl_vector_set(b, size_t(row), gsl_vector_get(b, size_t(row)) + value);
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

struct MergePair {
  long row;
  double value;
};

// A run of stamped entries of one part: [first, last).
struct MergeChunk {
  const cs_dl* part;
  long first, last;
};

// The merge of one triplet, kept from one rebuild to the next: fresh arrays of this size would
// be faulted in and zeroed by the kernel on every round.
//
// The entries come out as CXSparse's compression and duplicate removal give them: columns in
// order, each row where it first occurred in its column, duplicates summed in the order they were
// stamped. The columns are cut into blocks of 2^shift; the entries, cut into chunks in stamp
// order, are first staged block by block (each chunk's entries of a block after the previous
// chunk's, so a block holds its entries in stamp order); then each block is sorted by column and
// merged on its own, within a range of columns and entries small enough to stay in the cache (a
// sort over all columns at once missed it on nearly every entry); last, the blocks' merged
// entries go into the target's arrays, which keep their room for the next rebuild.
struct MergeScratch {
  std::unique_ptr<MergePair[]> staged, sorted;
  std::unique_ptr<uint32_t[]> column;  // a staged entry's column within its block
  long room = 0;
  int shift = 0;
  long blocks = 0;
  std::vector<MergeChunk> chunks;
  std::vector<long> count;       // per column: entries, then the column's end, then merged entries
  std::vector<long> at;          // per chunk and block: where the chunk's next entry of the block goes
  std::vector<long> blockstart;  // per block, and one past: its first staged entry
  std::vector<long> merged;      // per block: merged entries, then the first output position

  bool reserve(long entries, long order) {
    const long nz = std::max(1L, entries);
    try {
      if (nz > room) {
        staged.reset();
        sorted.reset();
        column.reset();
        room = 0;
        staged.reset(new MergePair[size_t(nz)]);
        sorted.reset(new MergePair[size_t(nz)]);
        column.reset(new uint32_t[size_t(nz)]);
        room = nz;
      }
      count.resize(size_t(order));
      at.resize(chunks.size() * size_t(blocks));
      blockstart.resize(size_t(blocks) + 1);
      merged.resize(size_t(blocks));
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
};

// One merge: the entries of the parts, in order, into the target (which may be the only part).
struct MergeJob {
  cs_dl* target;
  const char* name;
  std::vector<const cs_dl*> parts;
  long entries = 0;
};

// Chunks of about an equal share of a few per thread (a part smaller than that is one chunk), and
// blocks of 2^shift columns: a few per thread at least, so that uneven blocks balance, and about
// 32768 entries each (their sort and merge stay in the cache).
void plan(MergeScratch& s, const MergeJob& job, int threads) {
  const long share = std::max(1L, job.entries / (4L * threads));
  s.chunks.clear();
  for (const cs_dl* part : job.parts) {
    const long pieces = std::max(1L, part->nz / share);
    for (long c = 0; c < pieces; ++c)
      s.chunks.push_back(MergeChunk{part, long(part_begin(uint64_t(part->nz), int(c), int(pieces))),
                                    long(part_begin(uint64_t(part->nz), int(c + 1), int(pieces)))});
  }
  const long n = std::max(1L, job.target->n);
  const long wanted = std::max<long>(4L * threads, job.entries / 32768);
  const long width = std::max(1L, (n + wanted - 1) / wanted);
  s.shift = 0;
  while (s.shift < 31 && (1L << s.shift) < width) ++s.shift;
  s.blocks = (n + (1L << s.shift) - 1) >> s.shift;
}

// The chunk's entries counted per block.
void count_chunk(MergeScratch& s, size_t c) {
  long* at = s.at.data() + c * size_t(s.blocks);
  std::fill(at, at + s.blocks, 0L);
  const MergeChunk& k = s.chunks[c];
  for (long e = k.first; e < k.last; ++e) ++at[k.part->p[e] >> s.shift];
}

// The counts turned into each chunk's first staging position in each block.
void place_chunks(MergeScratch& s) {
  long position = 0;
  for (long b = 0; b < s.blocks; ++b) {
    s.blockstart[size_t(b)] = position;
    for (size_t c = 0; c < s.chunks.size(); ++c) {
      long& a = s.at[c * size_t(s.blocks) + size_t(b)];
      const long entries = a;
      a = position;
      position += entries;
    }
  }
  s.blockstart[size_t(s.blocks)] = position;
}

void stage_chunk(MergeScratch& s, size_t c) {
  long* at = s.at.data() + c * size_t(s.blocks);
  const long mask = (1L << s.shift) - 1;
  const MergeChunk& k = s.chunks[c];
  for (long e = k.first; e < k.last; ++e) {
    const long j = k.part->p[e];
    const long q = at[j >> s.shift]++;
    s.staged[size_t(q)] = MergePair{k.part->i[e], k.part->x[e]};
    s.column[size_t(q)] = uint32_t(j & mask);
  }
}

// Block b sorted by column and merged in place; count[j] left as column j's merged entries and
// merged[b] as the block's. seen (one per row, all -1) is left all -1.
void merge_block(const cs_dl* t, MergeScratch& s, long b, long* seen) {
  const long c0 = b << s.shift, c1 = std::min(t->n, c0 + (1L << s.shift));
  const long s0 = s.blockstart[size_t(b)], s1 = s.blockstart[size_t(b) + 1];
  long* count = s.count.data();
  std::fill(count + c0, count + c1, 0L);
  for (long q = s0; q < s1; ++q) ++count[c0 + long(s.column[size_t(q)])];
  // count[j] becomes column j's first sorted position, then, after the scatter, its end.
  long position = s0;
  for (long j = c0; j < c1; ++j) {
    const long entries = count[j];
    count[j] = position;
    position += entries;
  }
  MergePair* sorted = s.sorted.get();
  for (long q = s0; q < s1; ++q) sorted[count[c0 + long(s.column[size_t(q)])]++] = s.staged[size_t(q)];
  long out = s0, q = s0;
  for (long j = c0; j < c1; ++j) {
    const long first = out, end = count[j];
    for (; q < end; ++q) {
      const MergePair e = sorted[q];
      long& at = seen[e.row];
      if (at >= first) {
        sorted[at].value += e.value;
      } else {
        at = out;
        sorted[out++] = e;
      }
    }
    for (long k = first; k < out; ++k) seen[sorted[k].row] = -1;
    count[j] = out - first;
  }
  s.merged[size_t(b)] = out - s0;
}

// The blocks' first output positions; the merged entry count.
long place_blocks(MergeScratch& s) {
  long position = 0;
  for (long b = 0; b < s.blocks; ++b) {
    const long entries = s.merged[size_t(b)];
    s.merged[size_t(b)] = position;
    position += entries;
  }
  return position;
}

void write_block(cs_dl* t, const MergeScratch& s, long b) {
  const long c0 = b << s.shift, c1 = std::min(t->n, c0 + (1L << s.shift));
  long k = s.merged[size_t(b)], q = s.blockstart[size_t(b)];
  for (long j = c0; j < c1; ++j)
    for (long r = 0; r < s.count[size_t(j)]; ++r, ++k, ++q) {
      t->i[k] = s.sorted[size_t(q)].row;
      t->p[k] = j;
      t->x[k] = s.sorted[size_t(q)].value;
    }
}

}  // namespace

struct triplet_merge_scratch {
  std::vector<MergeScratch> triplets;
  // Per worker, one entry per row: where the row's entry of the column being merged went (-1
  // between columns).
  std::vector<std::vector<long>> seen;
};

namespace {

// The tasks of a phase over several merges: (merge, index) for every index below its count.
template <class Count>
std::vector<std::pair<size_t, long>> task_list(size_t merges, Count count) {
  std::vector<std::pair<size_t, long>> tasks;
  for (size_t m = 0; m < merges; ++m)
    for (long k = 0; k < count(m); ++k) tasks.emplace_back(m, k);
  return tasks;
}

// The merges given, all on the loop threads at once (each with a scratch of its own). Each
// target needs room for its parts' entries. False after the ERROR line of the first merge that
// could not get its scratch (none done then).
bool merge_triplets(std::vector<MergeJob> jobs) {
  if (!qpsystems->mergescratch) qpsystems->mergescratch = std::make_shared<triplet_merge_scratch>();
  triplet_merge_scratch& scratch = *qpsystems->mergescratch;
  uint64_t entries = 0;
  long rows = 0;
  for (MergeJob& job : jobs) {
    job.parts.erase(std::remove_if(job.parts.begin(), job.parts.end(), [](const cs_dl* p) { return !p || p->nz <= 0; }),
                    job.parts.end());
    for (const cs_dl* part : job.parts) job.entries += part->nz;
    entries += uint64_t(job.entries);
    rows = std::max(rows, job.target->m);
  }
  if (scratch.triplets.size() < jobs.size()) scratch.triplets.resize(jobs.size());
  const int threads = placement_loop_threads(entries);
  for (size_t k = 0; k < jobs.size(); ++k) {
    MergeScratch& s = scratch.triplets[k];
    plan(s, jobs[k], threads);
    if (!s.reserve(jobs[k].entries, jobs[k].target->n)) {
      print_error("ERROR: SCS Could not Compress %s Matrix.\n", jobs[k].name);
      return false;
    }
  }
  try {
    scratch.seen.resize(size_t(threads));
    for (std::vector<long>& seen : scratch.seen)
      if (seen.size() < size_t(rows)) seen.resize(size_t(rows), -1);
  } catch (const std::bad_alloc&) {
    print_error("ERROR: SCS Could not Compress %s Matrix.\n", jobs.front().name);
    return false;
  }
  auto scratch_of = [&](size_t m) -> MergeScratch& { return scratch.triplets[m]; };
  const auto chunks = task_list(jobs.size(), [&](size_t m) { return long(scratch_of(m).chunks.size()); });
  const auto blocks = task_list(jobs.size(), [&](size_t m) { return scratch_of(m).blocks; });
  const uint64_t C = chunks.size(), B = blocks.size();
  run_slices(C, [&](uint64_t k) { count_chunk(scratch_of(chunks[k].first), size_t(chunks[k].second)); }, entries);
  for (size_t m = 0; m < jobs.size(); ++m) place_chunks(scratch_of(m));
  run_slices(C, [&](uint64_t k) { stage_chunk(scratch_of(chunks[k].first), size_t(chunks[k].second)); }, entries);
  // One slice per worker, each with its own seen array, taking the blocks as it frees up.
  std::atomic<uint64_t> next{0};
  run_slices(uint64_t(threads), [&](uint64_t w) {
    long* seen = scratch.seen[size_t(w)].data();
    for (uint64_t k; (k = next.fetch_add(1, std::memory_order_relaxed)) < B;)
      merge_block(jobs[blocks[k].first].target, scratch_of(blocks[k].first), blocks[k].second, seen);
  }, entries);
  std::vector<long> total(jobs.size());
  for (size_t m = 0; m < jobs.size(); ++m) total[m] = place_blocks(scratch_of(m));
  run_slices(B, [&](uint64_t k) {
    write_block(jobs[blocks[k].first].target, scratch_of(blocks[k].first), blocks[k].second);
  }, entries);
  for (size_t m = 0; m < jobs.size(); ++m) jobs[m].target->nz = total[m];
  return true;
}

// Triplets merged in their own arrays (null ones skipped).
bool merge_in_place(std::initializer_list<std::pair<cs_dl*, const char*>> triplets) {
  std::vector<MergeJob> jobs;
  for (const auto& t : triplets)
    if (t.first && t.first->nz >= 0) jobs.push_back(MergeJob{t.first, t.second, {t.first}});
  return merge_triplets(std::move(jobs));
}

}  // namespace

bool merge_triplet_parts(cs_dl* x, const std::vector<const cs_dl*>& xparts, cs_dl* y,
                         const std::vector<const cs_dl*>& yparts) {
  std::vector<MergeJob> jobs;
  if (x) jobs.push_back(MergeJob{x, "X", xparts});
  if (y) jobs.push_back(MergeJob{y, "Y", yparts});
  return merge_triplets(std::move(jobs));
}

cs_dl* merge_triplet_duplicates(cs_dl* t, const char* name) {
  merge_in_place({{t, name}});
  return t;
}

void clear_QPmerge_scratch() { qpsystems->mergescratch.reset(); }

int remove_QPmatrices_duplicates(int type) {
  if (!sparse(type)) return 1;
  merge_in_place({{qpsystems->QPmatrix_X_cs, "X"}, {qpsystems->QPmatrix_Y_cs, "Y"}});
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
      d = gsl_matrix_get(dense_matrix(direction), j, j);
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
    const double v = dense(type) ? gsl_vector_get(dense_rhs(direction), j) : sparse_rhs(direction)[j];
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
      cs_dl_print(triplet(direction), 0);
      fflush(stdout);
    } else if (dense(type) && dense_matrix(direction)) {
      const gsl_matrix* m = dense_matrix(direction);
      for (size_t i = 0; i < qpsystems->QPsystemorder; ++i)
        for (size_t j = 0; j < qpsystems->QPsystemorder; ++j)
          if (gsl_matrix_get(m, i, j) != 0)
            print_plain("    %lu %lu : %f\n", (unsigned long)i, (unsigned long)j, gsl_matrix_get(m, i, j));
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
      if (dense(type) && dense_rhs(direction)) v = gsl_vector_get(dense_rhs(direction), j);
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
      // Choosing a new organisation belongs to the clustered placer, which is not built yet.
      print_error("ERROR: Unable to Select (R x C) Organisation for Groupsize %lu\n", (unsigned long)g.members.size());
      return 0;
    }
    qpsystems->QPwh[size_t(totalindexedcomponents + k)] = w;
    qpsystems->QPwh[size_t(n + totalindexedcomponents + k)] = h;
  }
  return 1;
}
