// Keyed hash tables: the one storage scheme of every design, library and side table.
//
// A table is built with a bucket count N known before loading and is never rehashed.
// Buckets are numbered 0..N (bucket 0 never holds a record); a record is addressed by a
// hashref (bucket, slot). Two bucket disciplines exist:
//   - dynamic: every bucket starts at a given depth (2 for netlist tables, 0 for
//     components) and grows by 2 zeroed slots when an insert finds it full;
//   - fixed:   every bucket has HASHDEPTH slots; a full bucket is an error.
// A delete frees the name and clears the used flag; the slot stays for reuse, and a
// reused slot starts again from a value-initialised record. Records live in a pool and
// never move: a reference to a record stays valid while other records are inserted.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "netlist/tables/inline_list.h"
#include "netlist/tables/key_name.h"
#include "netlist/tables/run_parts.h"

constexpr int HASHDEPTH = 50;

// djb2 in unsigned 64-bit arithmetic (h = h*33 xor byte), mapped to 1..N.
inline uint64_t hashstring(std::string_view name, uint64_t n) {
  uint64_t h = 5381;
  for (unsigned char c : name) h = (h * 33) ^ c;
  return (h % n) + 1;
}

// Packed to 12 bytes: connection lists of a large design hold tens of millions of
// hashrefs. (Take copies of the fields rather than their addresses.)
#pragma pack(push, 4)
struct hashref {
  uint64_t bucket = 0;  // 1..N; 0 = none
  int slot = 0;

  bool none() const { return bucket == 0; }
  bool operator==(const hashref& o) const { return bucket == o.bucket && slot == o.slot; }
  bool operator!=(const hashref& o) const { return !(*this == o); }
  bool operator<(const hashref& o) const {
    return bucket != o.bucket ? bucket < o.bucket : slot < o.slot;
  }
};
#pragma pack(pop)
static_assert(sizeof(hashref) == 12, "hashref is two packed fields");

// Receives a hashref from a function with (uint64_t& bucket, int& slot) out-parameters:
// hashref's packed bucket may be misaligned, so a reference must not be bound to it.
struct hashref_out {
  uint64_t bucket = 0;
  int slot = 0;
  operator hashref() const { return hashref{bucket, slot}; }
};

struct hashref_hash {
  size_t operator()(const hashref& r) const { return (r.bucket * 0x9E3779B97F4A7C15ull) ^ uint64_t(r.slot); }
};

// 8 bytes where a hashref takes 12, for the references that every pin's records hold (the
// gatepin table's, the timing tables'): no table has 2^32 buckets.
struct compact_hashref {
  uint32_t bucket = 0;  // 0 = none
  int32_t slot = 0;
  compact_hashref() = default;
  compact_hashref(hashref r) : bucket(uint32_t(r.bucket)), slot(r.slot) {}
  compact_hashref(uint32_t b, int32_t s) : bucket(b), slot(s) {}
  operator hashref() const { return hashref{bucket, slot}; }
  bool none() const { return bucket == 0; }
};
inline bool operator==(compact_hashref a, compact_hashref b) { return a.bucket == b.bucket && a.slot == b.slot; }
inline bool operator!=(compact_hashref a, compact_hashref b) { return !(a == b); }
// Either form against the other compares as the wide form (without these, each side's conversion
// to the other makes the comparison ambiguous).
inline bool operator==(const hashref& a, compact_hashref b) { return a == hashref(b); }
inline bool operator==(compact_hashref a, const hashref& b) { return hashref(a) == b; }
inline bool operator!=(const hashref& a, compact_hashref b) { return !(a == hashref(b)); }
inline bool operator!=(compact_hashref a, const hashref& b) { return !(hashref(a) == b); }

// A list of records held by another record. The count is the number of entries.
// Most lists of a design hold a single entry (an input pin's driver, a one-pin net): that
// one sits in the list itself, in the room a vector's header would take, with no heap block.
// R is the reference form the list stores: hashref, or compact_hashref for the lists every
// pin holds (a gatepin's connections), 16 bytes in the record and 8 a further entry.
template <class R>
struct basic_hashref_list {
  inline_list<R, 1> items;

  size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  void push_back(hashref r) { items.push_back(R(r)); }
  const R& operator[](size_t i) const { return items[i]; }
  R& operator[](size_t i) { return items[i]; }
  void clear() { items = inline_list<R, 1>(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
};
using hashref_list = basic_hashref_list<hashref>;
using compact_hashref_list = basic_hashref_list<compact_hashref>;

// "ERROR: Unable to allocate hash memory space at depth %d." (printed in red; does not stop).
void hasherror(int depth);

// Has the kernel map the pages under bytes [lo, hi) before their first write, leaving what
// they hold as it is (they may share pages with other live data). Does nothing where the
// kernel cannot.
void map_pages(uintptr_t lo, uintptr_t hi);

enum class BucketDiscipline { Dynamic, Fixed };

enum class InsertStatus {
  Inserted,   // a new record was stored
  Duplicate,  // a record of that name exists; its hashref is returned
  Full        // fixed-depth bucket full; hasherror was printed and nothing stored
};

// A slot: the record's name, whether it is in use, and the record. The used flag of a record
// that owns storage (not trivially copyable) sits in the record's tail padding, where one
// exists, so that the flag costs no room of its own: 8 bytes a slot of the gatepin and
// component tables. A record that is copied as bytes keeps a flag of its own beside it, since a
// byte copy of the record would carry its padding over the flag.
template <class Rec, bool = std::is_trivially_copyable<Rec>::value>
struct KeyedSlot {
  KeyName name;  // in the table's name store
  int used = 0;
  Rec rec{};
};
template <class Rec>
struct KeyedSlot<Rec, false> {
  KeyName name;  // in the table's name store
  [[no_unique_address]] Rec rec{};
  uint8_t used = 0;
};

// The records of one table: fixed-size chunks that never move, so a reference to a record
// stays valid while others are added. Storage past the last record is left untouched, and
// a batch of new records can be reserved at once and built on several threads.
template <class T>
class RecordPool {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "chunks come from plain operator new");

 public:
  RecordPool() = default;
  RecordPool(const RecordPool& o) { *this = o; }
  RecordPool(RecordPool&& o) noexcept { swap(o); }
  RecordPool& operator=(const RecordPool& o) {
    if (this == &o) return *this;
    clear();
    reserve_raw(o.size_);
    for (size_t i = 0; i < o.size_; ++i) new (address(i)) T(o[i]);
    size_ = o.size_;
    return *this;
  }
  RecordPool& operator=(RecordPool&& o) noexcept {
    clear();
    swap(o);
    return *this;
  }
  ~RecordPool() { clear(); }

  void swap(RecordPool& o) noexcept {
    chunks_.swap(o.chunks_);
    blocks_.swap(o.blocks_);
    std::swap(size_, o.size_);
  }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return *address(i); }
  const T& operator[](size_t i) const { return *address(i); }

  T& emplace_back() {
    reserve_raw(size_ + 1);
    T* p = new (address(size_)) T();
    ++size_;
    return *p;
  }
  // Adds n records that do not exist yet and gives the first one's index: each must be
  // made with construct() before anything else reads or frees the pool.
  size_t append_raw(size_t n) {
    reserve_raw(size_ + n);
    const size_t first = size_;
    size_ += n;
    return first;
  }
  T& construct(size_t i) { return *new (address(i)) T(); }
  // Storage for n records in all, made now: adding records up to that number then leaves
  // the chunk list as it is. Storage not yet written costs address space only.
  void reserve(size_t n) { reserve_raw(n); }
  size_t room() const { return chunks_.size() * CHUNK; }
  // Has the kernel map the pages under records [first, first + n) of the reserved storage
  // before their first write, leaving what they hold as it is, so that another thread may
  // make records there meanwhile: a loader filling records one by one on one thread then
  // does not wait on a page fault per page. Does nothing where the kernel cannot.
  void populate(size_t first, size_t n) const {
    const size_t end = std::min(first + n, room());
    uintptr_t lo = 0, hi = 0;  // the run of adjacent chunks so far
    for (size_t i = first; i < end;) {
      const size_t stop = std::min(end, (i | (CHUNK - 1)) + 1);
      const auto a = reinterpret_cast<uintptr_t>(address(i)), b = reinterpret_cast<uintptr_t>(address(stop - 1) + 1);
      if (a != hi) {
        map_pages(lo, hi);
        lo = a;
      }
      hi = b;
      i = stop;
    }
    map_pages(lo, hi);
  }

  void clear() {
    reset();
    for (void* b : blocks_) ::operator delete(b);
    std::vector<T*>().swap(chunks_);
    std::vector<void*>().swap(blocks_);
  }
  // Destroys every record but keeps the chunks for the records to come.
  void reset() {
    for (size_t i = 0; i < size_; ++i) address(i)->~T();
    size_ = 0;
  }

 private:
  static constexpr size_t CHUNKBITS = 10;
  static constexpr size_t CHUNK = size_t(1) << CHUNKBITS;
  T* address(size_t i) const { return chunks_[i >> CHUNKBITS] + (i & (CHUNK - 1)); }
  // The chunks missing for n records come as one block: a large batch then lies in one
  // mapping that the allocator can back with huge pages, instead of in a mapping per chunk,
  // each first touched a small page at a time (a fault per page, which threads filling
  // records side by side queue on).
  void reserve_raw(size_t n) {
    const size_t have = chunks_.size();
    if (have * CHUNK >= n) return;
    const size_t more = (n + CHUNK - 1) / CHUNK - have;
    T* block = static_cast<T*>(::operator new(more * CHUNK * sizeof(T)));
    blocks_.push_back(block);
    for (size_t k = 0; k < more; ++k) chunks_.push_back(block + k * CHUNK);
  }
  std::vector<T*> chunks_;
  std::vector<void*> blocks_;  // what the chunks were allocated in
  size_t size_ = 0;
};

// Called when an insert grows bucket b from olddepth to newdepth, so that side tables
// parallel to this table can grow the same bucket.
using GrowthHook = void (*)(uint64_t b, int olddepth, int newdepth, void* context);

// The bucket index of a keyed table: where each bucket's slots lie, and the record number
// each slot holds. Record numbers: a slot that has held a record keeps one number for good
// (growth and deletes do not change it), dense from 0 in the order slots were first used,
// which is the records' order in memory. Flat arrays beside the table can be indexed by it,
// and a pass over the whole table that needs no hashref reads the records in that order
// instead of hopping by bucket. The side tables address their values through this index.
class KeyedIndex {
 public:
  static constexpr uint32_t NO_RECORD = ~uint32_t(0);

  bool built() const { return built_; }
  uint64_t bucketcount() const { return n_; }  // N
  int depth(uint64_t b) const { return built_ && b <= n_ ? int(depth_of(b)) : 0; }
  // Bytes of the array of bucket heads (none for buckets that start with two slots or more).
  size_t head_bytes() const { return heads_ ? headcapacity_ * sizeof(BucketHead) : 0; }
  // True when r lies inside the allocated buckets and slots (used or not).
  bool in_range(hashref r) const {
    return built_ && r.bucket <= n_ && r.slot >= 0 && uint32_t(r.slot) < depth_of(r.bucket);
  }
  // The number of r's record; NO_RECORD outside the table or for a slot that never held one.
  uint32_t record_number(hashref r) const {
    return in_range(r) ? index_[first_of(r.bucket) + uint64_t(r.slot)] : NO_RECORD;
  }
  // Every slot with a record number, used or not, in bucket order: f(hashref, number). Reads no
  // record, so it costs only the bucket index.
  template <class F>
  void for_each_number(F&& f) const {
    const uint64_t last = bucketlimit();
    for (uint64_t b = 0; b < last; ++b) {
      const uint64_t at = first_of(b);
      const uint32_t d = depth_of(b);
      for (uint32_t s = 0; s < d; ++s) {
        const uint32_t i = index_[at + s];
        if (i != NOSLOT) f(hashref{b, int(s)}, i);
      }
    }
  }

 protected:
  // Slots that never held a record cost one index entry, not a whole record: a table of
  // N buckets at depth 2 holding about N records stays close to the size of its data.
  static constexpr uint32_t NOSLOT = ~uint32_t(0);
  // The place of a bucket's slot indices in index_. A bucket starts at b * initialdepth_
  // with initialdepth_ slots; only a bucket that grows gets a head (its bit in grown_ set),
  // so a look-up reads no head for most buckets and the heads of buckets that never grow
  // are never touched. index_ holds pool positions of 32 bits, and its own positions fit in
  // 32 bits as well.
  //
  // A bucket that starts with two slots or more leaves them behind at its first growth, and
  // its head then lives there, in the first two of them: a table of such buckets needs no
  // array of heads, which would cost 8 bytes a bucket and be touched nearly page by page when
  // one bucket in a hundred grows. Buckets that start with fewer (the components' start empty)
  // keep their heads in heads_.
  struct BucketHead {
    uint32_t first;
    uint32_t depth;
  };
  bool is_grown(uint64_t b) const { return (grown_[b >> 6] >> (b & 63)) & 1; }
  bool heads_in_index() const { return initialdepth_ >= 2; }
  uint64_t first_of(uint64_t b) const {
    if (!is_grown(b)) return b * initialdepth_;
    return heads_in_index() ? index_[b * initialdepth_] : heads_[b].first;
  }
  uint32_t depth_of(uint64_t b) const {
    if (!is_grown(b)) return initialdepth_;
    return heads_in_index() ? index_[b * initialdepth_ + 1] : heads_[b].depth;
  }
  // Where a grown bucket's slots now lie (its old ones already copied there).
  void set_head(uint64_t b, uint32_t first, uint32_t depth) {
    if (heads_in_index()) {
      index_[b * initialdepth_] = first;
      index_[b * initialdepth_ + 1] = depth;
    } else {
      heads_[b] = BucketHead{first, depth};
    }
  }
  uint64_t bucketlimit() const { return built_ ? n_ + 1 : 0; }

  std::unique_ptr<BucketHead[]> heads_;
  size_t headcapacity_ = 0;
  std::vector<uint64_t> grown_;
  uint32_t initialdepth_ = 0;
  std::vector<uint32_t> index_;
  std::vector<uint8_t> tags_;  // by index_ position
  uint64_t n_ = 0;
  bool built_ = false;
};

// How many times a table's records have changed (a record inserted or erased, the table cleared
// or assigned): what a cache of hashrefs into the table compares to know they still name the
// records they were found for. Assigning a table to another counts as a change of the target
// whatever the two counts were, so a count never comes back to a value it had.
class ChangeCount {
 public:
  ChangeCount() = default;
  ChangeCount(const ChangeCount& o) : n_(o.n_) {}
  ChangeCount& operator=(const ChangeCount& o) {
    n_ = std::max(n_, o.n_) + 1;
    return *this;
  }
  void add(uint64_t k = 1) { n_ += k; }
  uint64_t value() const { return n_; }

 private:
  uint64_t n_ = 0;
};

template <class Rec>
class KeyedTable : public KeyedIndex {
 public:
  using Slot = KeyedSlot<Rec>;

  KeyedTable() = default;
  KeyedTable(const KeyedTable& o) { *this = o; }
  KeyedTable(KeyedTable&&) noexcept = default;
  KeyedTable& operator=(KeyedTable&&) noexcept = default;
  KeyedTable& operator=(const KeyedTable& o) {
    if (this == &o) return *this;
    clear();
    n_ = o.n_;
    built_ = o.built_;
    count_ = o.count_;
    changes_ = o.changes_;
    discipline_ = o.discipline_;
    hook_ = o.hook_;
    hookcontext_ = o.hookcontext_;
    initialdepth_ = o.initialdepth_;
    grown_ = o.grown_;
    index_ = o.index_;
    tags_ = o.tags_;
    pool_ = o.pool_;
    // The copied records' names go to this table's own store.
    for (size_t i = 0; i < pool_.size(); ++i) pool_[i].name = names_.make(o.pool_[i].name);
    if (built_ && !heads_in_index()) {
      headcapacity_ = n_ + 1;
      heads_.reset(new BucketHead[headcapacity_]);
      for (uint64_t b = 0; b <= n_; ++b)
        if (is_grown(b)) heads_[b] = o.heads_[b];
    }
    return *this;
  }

  // Allocates N+1 buckets. Dynamic buckets start at `initialdepth`; fixed ones at HASHDEPTH.
  // A table built before is emptied first, and its memory serves the new build: a table
  // rebuilt module after module, pass after pass, reuses the pages it has already touched.
  void build(uint64_t n, BucketDiscipline discipline = BucketDiscipline::Dynamic, int initialdepth = 2) {
    reset();
    n_ = n;
    discipline_ = discipline;
    built_ = true;
    const int d = discipline == BucketDiscipline::Fixed ? HASHDEPTH : initialdepth;
    initialdepth_ = uint32_t(d);
    // The heads are written only as buckets grow.
    if (heads_in_index()) {
      heads_.reset();
      headcapacity_ = 0;
    } else if (!heads_ || headcapacity_ < n + 1) {
      heads_.reset(new BucketHead[n + 1]);
      headcapacity_ = n + 1;
    }
    grown_.assign(size_t(n / 64 + 1), 0);
    // Room for the buckets that outgrow their first depth while the counted records load.
    index_.reserve(size_t(n + 1) * size_t(d) + size_t(n / 2) + 8);
    index_.assign(size_t(n + 1) * size_t(d), NOSLOT);
    tags_.reserve(index_.capacity());
    tags_.assign(index_.size(), 0);
  }

  // Frees every record but keeps the memory for the next build; until then the table is
  // "none" with N = 0.
  void reset() {
    pool_.reset();
    names_.clear();
    grown_.clear();
    index_.clear();
    tags_.clear();
    n_ = 0;
    built_ = false;
    count_ = 0;
    changes_.add();
  }

  // Frees every record and the bucket array; the table is then "none" with N = 0.
  void clear() {
    heads_.reset();
    headcapacity_ = 0;
    std::vector<uint64_t>().swap(grown_);
    std::vector<uint32_t>().swap(index_);
    std::vector<uint8_t>().swap(tags_);
    pool_.clear();
    names_.clear();
    n_ = 0;
    built_ = false;
    count_ = 0;
    changes_.add();
  }

  BucketDiscipline discipline() const { return discipline_; }
  size_t count() const { return count_; }  // used records
  uint64_t changes() const { return changes_.value(); }  // see ChangeCount

  // Grows bucket b to newdepth zeroed slots (never shrinks) and tells the growth hook.
  void grow(uint64_t b, int newdepth) {
    const int old = int(depth_of(b));
    if (newdepth <= old) return;
    // The bucket's slot indices move to the end of the index array; the short run they
    // leave behind is the price of never moving the records themselves.
    const uint64_t oldfirst = first_of(b);
    const uint32_t first = uint32_t(index_.size());
    index_.resize(index_.size() + size_t(newdepth), NOSLOT);
    tags_.resize(index_.size(), 0);
    std::copy(index_.begin() + long(oldfirst), index_.begin() + long(oldfirst + uint64_t(old)),
              index_.begin() + long(first));
    std::copy(tags_.begin() + long(oldfirst), tags_.begin() + long(oldfirst + uint64_t(old)),
              tags_.begin() + long(first));
    set_head(b, first, uint32_t(newdepth));
    grown_[b >> 6] |= uint64_t(1) << (b & 63);
    if (hook_) hook_(b, old, newdepth, hookcontext_);
  }

  void set_growth_hook(GrowthHook hook, void* context) {
    hook_ = hook;
    hookcontext_ = context;
  }

  // Inserts a record named `name`. With checkduplicate, an existing record of that name is
  // returned with Duplicate. The new record's fields are value-initialised.
  InsertStatus insert(std::string_view name, hashref& out, bool checkduplicate = true) {
    if (!built_ || n_ == 0) return InsertStatus::Full;
    return insert_hashed(name, hashstring(name, n_), out, checkduplicate);
  }

  // As insert and find, for a name whose bucket b = hashstring(name, bucketcount()) the
  // caller has computed (a loader may hash on its worker threads and insert on one).
  InsertStatus insert_hashed(std::string_view name, uint64_t b, hashref& out, bool checkduplicate = true) {
    if (!built_ || n_ == 0 || b == 0 || b > n_) return InsertStatus::Full;
    const int d = depth(b);
    const uint8_t tag = name_tag(name);
    const uint8_t* tags = tags_.data() + first_of(b);
    if (checkduplicate) {
      for (int s = 0; s < d; ++s) {
        if (tags[s] == tag && peek(b, s)->name == name) {
          out = {b, s};
          return InsertStatus::Duplicate;
        }
      }
    }
    int slot = -1;
    for (int s = 0; s < d; ++s) {
      if (tags[s] == 0) {
        slot = s;
        break;
      }
    }
    if (slot < 0) {
      if (discipline_ == BucketDiscipline::Fixed) {
        hasherror(HASHDEPTH);
        return InsertStatus::Full;
      }
      slot = d;
      grow(b, d + 2);
    }
    // A record made for the slot now is value-initialised already; one that the slot held
    // before (deleted, or written through without an insert) starts again from a fresh record.
    const bool held = index_[first_of(b) + uint64_t(slot)] != NOSLOT;
    Slot& sl = materialise(b, slot);
    if (held) sl.rec = Rec{};
    names_.release(sl.name);
    sl.name = names_.make(name);
    sl.used = 1;
    tags_[first_of(b) + uint64_t(slot)] = tag;
    ++count_;
    changes_.add();
    out = {b, slot};
    return InsertStatus::Inserted;
  }

  // One insert of a batch: a name with its bucket hashstring(name, N); with findfirst an
  // existing record of that name is taken instead.
  struct BatchInsert {
    std::string_view name;
    uint64_t bucket;
    bool findfirst;
  };

  // Makes the inserts of `items` in their order, as one insert_hashed(name, bucket, out,
  // false) each (after find_hashed for findfirst ones), and gives their hashrefs: the
  // same slots, growths (and growth hook calls) and record numbers as one by one. Each of
  // up to `threads` threads owns a range of buckets and replays only the inserts into it,
  // since a slot depends only on the inserts into its own bucket; it then grows its buckets
  // into its own share of the index. The new records are numbered in insert order from
  // per-range counts, and built in parallel.
  // With `found`, found[i] tells that item i took an existing record.
  void insert_batch(const std::vector<BatchInsert>& items, std::vector<hashref>& out, int threads,
                    std::vector<char>* found = nullptr) {
    out.assign(items.size(), hashref{});
    if (found) found->assign(items.size(), 0);
    if (threads <= 1 || discipline_ != BucketDiscipline::Dynamic || items.size() < 4096) {
      for (size_t i = 0; i < items.size(); ++i) {
        const BatchInsert& it = items[i];
        if (it.findfirst && find_hashed(it.name, it.bucket, out[i])) {
          if (found) (*found)[i] = 1;
          continue;
        }
        insert_hashed(it.name, it.bucket, out[i], false);
      }
      return;
    }
    const uint64_t span = n_ + 1;
    // Bucket ranges start at multiples of 64: no two threads write one word of grown_.
    auto edge = [&](int part) {
      return std::min<uint64_t>(span, (part_begin(span, part, threads) + 63) & ~uint64_t(63));
    };
    auto chunk_begin = [&](int chunk) { return size_t(part_begin(items.size(), chunk, threads)); };
    // What each insert does: nothing (found, or outside the table), take the freed record
    // of its slot, or make a new record; GROWS marks the insert that deepens its bucket.
    enum : uint8_t { SKIP = 0, REUSE = 1, MAKE = 2, GROWS = 4 };
    std::vector<uint8_t> act(items.size(), SKIP);
    const size_t parts = size_t(threads);
    std::vector<size_t> made(parts * parts, 0);  // new records of [bucket range][item range]
    std::vector<size_t> taken(parts, 0), extra(parts, 0);
    std::vector<std::vector<int>> last(parts);
    // A bucket's batch inserts take its free slots in increasing order, so the next one
    // takes the first free slot after the last one taken (slots at the depth so far or
    // beyond are free; the bucket grows by 2 past it). Per bucket of a range: the last
    // slot taken and the last item that took one; per item: the item before it that
    // took a slot of its bucket, for the names a findfirst item compares.
    const bool anyfind = std::any_of(items.begin(), items.end(), [](const BatchInsert& it) { return it.findfirst; });
    std::vector<uint32_t> before(anyfind ? items.size() : 0, NOSLOT);
    run_parts(threads, [&](int part) {
      const uint64_t lo = edge(part), hi = edge(part + 1);
      std::vector<int>& mine = last[size_t(part)];
      mine.assign(size_t(hi - lo), -1);
      std::vector<uint32_t> lastitem(anyfind ? size_t(hi - lo) : 0, NOSLOT);
      std::vector<size_t> counts(parts, 0);
      size_t mytaken = 0;
      int chunk = 0;
      size_t chunkend = chunk_begin(1);
      for (size_t i = 0; i < items.size(); ++i) {
        const BatchInsert& it = items[i];
        const uint64_t b = it.bucket;
        if (b < lo || b >= hi) continue;
        if (b == 0 || b > n_) continue;  // as insert_hashed: nothing stored
        const size_t k = size_t(b - lo);
        if (it.findfirst) {
          // The first slot holding the name, among the stored and the batch's records.
          int best = -1;
          hashref r;
          if (find_hashed(it.name, b, r)) best = r.slot;
          for (uint32_t t = lastitem[k]; t != NOSLOT; t = before[t])
            if ((best < 0 || out[t].slot < best) && items[t].name == it.name) best = out[t].slot;
          if (best >= 0) {
            out[i] = {b, best};
            if (found) (*found)[i] = 1;
            continue;
          }
        }
        const uint64_t at = first_of(b);
        const int stored = int(depth_of(b));
        const uint8_t* tags = tags_.data() + at;
        int slot = mine[k] + 1;
        while (slot < stored && tags[slot] != 0) ++slot;
        mine[k] = slot;
        if (anyfind) {
          before[i] = lastitem[k];
          lastitem[k] = uint32_t(i);
        }
        out[i] = {b, slot};
        uint8_t a = REUSE;
        if (slot >= stored)
          a = (slot - stored) % 2 == 0 ? MAKE | GROWS : MAKE;
        else if (index_[at + uint64_t(slot)] == NOSLOT)
          a = MAKE;
        act[i] = a;
        ++mytaken;
        if (a & MAKE) {
          while (i >= chunkend) chunkend = chunk_begin(++chunk + 1);
          ++counts[chunk];
        }
      }
      std::copy(counts.begin(), counts.end(), made.begin() + long(size_t(part) * parts));
      taken[size_t(part)] = mytaken;
      // The index entries this range's grown buckets will take.
      size_t entries = 0;
      for (size_t k = 0; k < mine.size(); ++k) {
        const int stored = int(depth_of(lo + k));
        if (mine[k] >= stored) entries += size_t(new_depth(stored, mine[k]));
      }
      extra[size_t(part)] = entries;
    });
    // Each range grows its buckets into its own share of the end of the index.
    std::vector<uint64_t> share(parts + 1, index_.size());
    for (size_t p = 0; p < parts; ++p) share[p + 1] = share[p] + extra[p];
    index_.resize(size_t(share[parts]), NOSLOT);
    tags_.resize(index_.size(), 0);
    run_parts(threads, [&](int part) {
      const uint64_t lo = edge(part);
      const std::vector<int>& mine = last[size_t(part)];
      uint64_t to = share[size_t(part)];
      for (size_t k = 0; k < mine.size(); ++k) {
        const uint64_t b = lo + k;
        const uint32_t stored = depth_of(b);
        if (mine[k] < int(stored)) continue;
        const uint32_t depth = uint32_t(new_depth(int(stored), mine[k]));
        const uint64_t from = first_of(b);
        std::copy(index_.begin() + long(from), index_.begin() + long(from + stored), index_.begin() + long(to));
        std::copy(tags_.begin() + long(from), tags_.begin() + long(from + stored), tags_.begin() + long(to));
        set_head(b, uint32_t(to), depth);
        grown_[b >> 6] |= uint64_t(1) << (b & 63);
        to += depth;
      }
      std::vector<int>().swap(last[size_t(part)]);
    });
    // Record numbers in insert order: each item range starts after the new records of the
    // ranges before it.
    const size_t firstnew = pool_.size();
    std::vector<size_t> number(parts + 1, firstnew);
    for (size_t c = 0; c < parts; ++c) {
      size_t n = 0;
      for (size_t p = 0; p < parts; ++p) n += made[p * parts + c];
      number[c + 1] = number[c] + n;
    }
    pool_.append_raw(number[parts] - firstnew);
    for (size_t t : taken) count_ += t;
    changes_.add();
    // The names of each item range go to its own run of one block of the name store.
    std::vector<size_t> nameat(parts + 1, 0);
    for (size_t c = 0; c < parts; ++c) {
      size_t bytes = 0;
      for (size_t i = chunk_begin(int(c)), e = chunk_begin(int(c) + 1); i < e; ++i)
        if (act[i] != SKIP && !items[i].name.empty()) bytes += NameStore::footprint(items[i].name);
      nameat[c + 1] = nameat[c] + bytes;
    }
    char* const namebase = nameat[parts] ? names_.room(nameat[parts]) : nullptr;
    run_parts(threads, [&](int chunk) {
      size_t next = number[size_t(chunk)];
      char* nameto = namebase + nameat[size_t(chunk)];
      for (size_t i = chunk_begin(chunk), e = chunk_begin(chunk + 1); i < e; ++i) {
        if (act[i] == SKIP) continue;
        const hashref r = out[i];
        const uint64_t at = first_of(r.bucket) + uint64_t(r.slot);
        Slot* sl;
        if (act[i] & MAKE) {
          index_[at] = uint32_t(next);
          sl = &pool_.construct(next++);
        } else {
          sl = &pool_[index_[at]];
          sl->rec = Rec{};
        }
        sl->name = NameStore::place(nameto, items[i].name);
        if (!items[i].name.empty()) nameto += NameStore::footprint(items[i].name);
        sl->used = 1;
        tags_[at] = name_tag(items[i].name);  // distinct slots: distinct bytes
      }
    });
    // Side tables grow as they would have one insert at a time, in insert order.
    if (hook_)
      for (size_t i = 0; i < items.size(); ++i)
        if (act[i] & GROWS) hook_(out[i].bucket, out[i].slot, out[i].slot + 2, hookcontext_);
  }

  // Stores a record named `name` at a given position (a loader restoring records where
  // they were saved). A dynamic bucket grows by the growth rule until the slot exists.
  // False, storing nothing, when the position is in use or outside the table (bucket 0,
  // beyond N, a negative slot or beyond a fixed bucket).
  bool place(hashref r, std::string_view name) {
    if (!built_ || r.bucket == 0 || r.bucket > n_ || r.slot < 0) return false;
    if (r.slot >= depth(r.bucket)) {
      if (discipline_ == BucketDiscipline::Fixed) return false;
      int d = depth(r.bucket);
      while (d <= r.slot) d += 2;
      grow(r.bucket, d);
    }
    Slot& sl = materialise(r.bucket, r.slot);
    if (sl.used == 1) return false;
    sl.rec = Rec{};
    names_.release(sl.name);
    sl.name = names_.make(name);
    sl.used = 1;
    tags_[first_of(r.bucket) + uint64_t(r.slot)] = name_tag(name);
    ++count_;
    changes_.add();
    return true;
  }

  // Looks a name up; true and its hashref when found.
  bool find(std::string_view name, hashref& out) const {
    if (!built_ || n_ == 0) return false;
    return find_hashed(name, hashstring(name, n_), out);
  }
  bool find_hashed(std::string_view name, uint64_t b, hashref& out) const {
    if (!built_ || n_ == 0 || b == 0 || b > n_) return false;
    const int d = depth(b);
    const uint8_t tag = name_tag(name);
    const uint8_t* tags = tags_.data() + first_of(b);
    for (int s = 0; s < d; ++s) {
      if (tags[s] == tag && peek(b, s)->name == name) {
        out = {b, s};
        return true;
      }
    }
    return false;
  }

  // Hints for loops that know the names or hashrefs they will look up some steps ahead:
  // a probe of a large table waits on a cache miss for the bucket's tags and slot positions,
  // then on another for the record. prefetch_bucket starts the first load; once it has
  // arrived, prefetch_record (a name with its bucket) or prefetch_slot (a hashref) starts
  // the second. Neither changes anything. They are always inlined: a copy left out of line
  // reads as free of effects to the compiler, which then drops every call to it.
  // On a table of millions of buckets, where a bucket lives (its grown bit, and its head when
  // grown) is itself a miss that prefetch_bucket waits on: prefetch_place, a step before it,
  // starts those loads without waiting.
  __attribute__((always_inline)) void prefetch_place(uint64_t b) const {
    if (!built_ || b > n_) return;
    __builtin_prefetch(grown_.data() + (b >> 6));
    __builtin_prefetch(heads_in_index() ? static_cast<const void*>(index_.data() + b * initialdepth_)
                                        : static_cast<const void*>(heads_.get() + b));
  }
  __attribute__((always_inline)) void prefetch_bucket(uint64_t b) const {
    if (!built_ || b > n_) return;
    const uint64_t at = first_of(b);
    __builtin_prefetch(tags_.data() + at);
    __builtin_prefetch(index_.data() + at);
  }
  __attribute__((always_inline)) void prefetch_record(std::string_view name, uint64_t b) const {
    if (!built_ || b == 0 || b > n_) return;
    const uint8_t tag = name_tag(name);
    const uint64_t at = first_of(b);
    const uint32_t d = depth_of(b);
    for (uint32_t s = 0; s < d; ++s)
      if (tags_[at + s] == tag) {
        const uint32_t i = index_[at + s];
        if (i != NOSLOT) __builtin_prefetch(&pool_[i]);
        return;
      }
  }
  __attribute__((always_inline)) void prefetch_slot(hashref r) const {
    if (!in_range(r)) return;
    const uint32_t i = index_[first_of(r.bucket) + uint64_t(r.slot)];
    if (i != NOSLOT) __builtin_prefetch(&pool_[i]);
  }

  // A slot's record number (NOSLOT for none, or outside the table) and whether it is in use,
  // read once for a run of hints and look-ups of one slot: the side tables that follow this
  // table keep their values by the same number (see SideTable::prefetch_number).
  struct Place {
    uint32_t number = NOSLOT;
    bool used = false;
  };
  __attribute__((always_inline)) Place place(hashref r) const {
    if (!in_range(r)) return Place{};
    const uint64_t at = first_of(r.bucket) + uint64_t(r.slot);
    return Place{index_[at], tags_[at] != 0};
  }
  // prefetch_slot and find_record of the slot at p.
  __attribute__((always_inline)) void prefetch_slot(Place p) const {
    if (p.number != NOSLOT) __builtin_prefetch(&pool_[p.number]);
  }
  const Rec* find_record(Place p) const {
    if (!p.used) return nullptr;
    return p.number == NOSLOT ? &empty_slot().rec : &pool_[p.number].rec;
  }

  // Frees the record's name and data; the slot stays allocated for reuse.
  bool erase(hashref r) {
    if (!valid(r)) return false;
    Slot& sl = slot(r);
    names_.release(sl.name);
    sl.rec = Rec{};
    sl.used = 0;
    tags_[first_of(r.bucket) + uint64_t(r.slot)] = 0;
    --count_;
    changes_.add();
    return true;
  }

  // True when r addresses a used record of this table.
  bool valid(hashref r) const { return in_range(r) && tags_[first_of(r.bucket) + uint64_t(r.slot)] != 0; }

  // A slot that never held a record reads as an empty slot; writing through a reference
  // gives it storage.
  Slot& slot(hashref r) { return materialise(r.bucket, r.slot); }
  const Slot& slot(hashref r) const { return slot(r.bucket, r.slot); }
  Slot& slot(uint64_t b, int s) { return materialise(b, s); }
  const Slot& slot(uint64_t b, int s) const {
    const Slot* sl = peek(b, s);
    return sl ? *sl : empty_slot();
  }
  Rec& operator[](hashref r) { return slot(r).rec; }
  const Rec& operator[](hashref r) const { return slot(r).rec; }
  const KeyName& name(hashref r) const { return slot(r).name; }
  // Bytes of the name store.
  size_t name_bytes() const { return names_.bytes(); }
  // valid(r) ? &(*this)[r] : nullptr, finding the slot once: for look-ups made millions of
  // times a pass.
  const Rec* find_record(hashref r) const {
    if (!in_range(r)) return nullptr;
    const uint64_t at = first_of(r.bucket) + uint64_t(r.slot);
    if (tags_[at] == 0) return nullptr;
    const uint32_t i = index_[at];
    return i == NOSLOT ? &empty_slot().rec : &pool_[i].rec;
  }

  // Visits every used record in bucket order, then slot order: f(hashref, Slot&).
  template <class F>
  void for_each(F&& f) {
    for_each_in(0, bucketlimit(), f);
  }
  // As for_each, over the buckets first..last-1 only: disjoint ranges may be visited on
  // separate threads, as long as f inserts nothing into this table.
  template <class F>
  void for_each_in(uint64_t first, uint64_t last, F&& f) {
    last = std::min<uint64_t>(last, bucketlimit());
    for (uint64_t b = first; b < last; ++b) {
      const uint64_t at = first_of(b);
      const uint32_t d = depth_of(b);
      for (uint32_t s = 0; s < d; ++s) {
        const uint32_t i = index_[at + s];
        if (i != NOSLOT && pool_[i].used == 1) f(hashref{b, int(s)}, pool_[i]);
      }
    }
  }
  template <class F>
  void for_each(F&& f) const {
    const uint64_t last = bucketlimit();
    for (uint64_t b = 0; b < last; ++b) {
      const uint64_t at = first_of(b);
      const uint32_t d = depth_of(b);
      for (uint32_t s = 0; s < d; ++s) {
        const uint32_t i = index_[at + s];
        if (i != NOSLOT && pool_[i].used == 1) f(hashref{b, int(s)}, pool_[i]);
      }
    }
  }

  // Record numbers (see KeyedIndex).
  size_t record_numbers() const { return pool_.size(); }
  // Storage for records up to n in all, and the mapping of its pages ahead (see RecordPool).
  void reserve_records(size_t n) { pool_.reserve(n); }
  size_t record_room() const { return pool_.room(); }
  void populate_records(size_t first, size_t n) const { pool_.populate(first, n); }
  // Visits every numbered record, used or not, in number order: f(number, const Slot&) (Slot&
  // on a table that may be written). Records lie in number order: a pass over all of them
  // reads memory in order, where bucket order hops.
  template <class F>
  void for_each_record(F&& f) const {
    for (size_t i = 0; i < pool_.size(); ++i) f(uint32_t(i), pool_[i]);
  }
  template <class F>
  void for_each_record(F&& f) {
    for (size_t i = 0; i < pool_.size(); ++i) f(uint32_t(i), pool_[i]);
  }
  // As for_each, with the record number: f(hashref, number, const Slot&).
  template <class F>
  void for_each_numbered(F&& f) const {
    for_each_number([&](hashref r, uint32_t i) {
      if (pool_[i].used == 1) f(r, i, pool_[i]);
    });
  }
  // The hashref of every slot by its record number (used or not), for a pass in number order
  // that needs the hashrefs too.
  std::vector<hashref> refs_by_number() const {
    std::vector<hashref> refs(record_numbers());
    for_each_number([&](hashref r, uint32_t i) { refs[i] = r; });
    return refs;
  }

 private:
  // The depth a bucket of `depth` slots reaches, growing by 2 at a time, to hold slot `slot`.
  static int new_depth(int depth, int slot) { return slot < depth ? depth : depth + 2 * ((slot - depth) / 2 + 1); }

  // A byte of a second hash of the name, kept beside each slot position (0: no used record
  // there), so that a probe reads a record only when its name is likely the one sought and
  // finds a free slot without reading any.
  static uint8_t name_tag(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    const uint8_t t = uint8_t(h >> 24);
    return t != 0 ? t : 1;
  }
  static const Slot& empty_slot() {
    static const Slot empty{};
    return empty;
  }
  const Slot* peek(uint64_t b, int s) const {
    const uint32_t i = index_[first_of(b) + uint64_t(s)];
    return i == NOSLOT ? nullptr : &pool_[i];
  }
  Slot& materialise(uint64_t b, int s) {
    uint32_t& i = index_[first_of(b) + uint64_t(s)];
    if (i == NOSLOT) {
      i = uint32_t(pool_.size());
      pool_.emplace_back();
    }
    return pool_[i];
  }

  RecordPool<Slot> pool_;
  NameStore names_;
  size_t count_ = 0;
  ChangeCount changes_;
  BucketDiscipline discipline_ = BucketDiscipline::Dynamic;
  GrowthHook hook_ = nullptr;
  void* hookcontext_ = nullptr;
};
