// Side tables: data kept per gatepin or per component by other subsystems, addressed by the
// same hashref as the netlist table they shadow and stored by its record numbers, one value
// per record. Every side table registers itself once, at construction, with the growth
// registry of its netlist table; a bucket deepened by a live edit keeps the record numbers of
// its slots, so no side table has anything to move.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum class SideTableKind { Gatepin, Component, Module };

class SideTableBase {
 public:
  // step: the flow step the table belongs to, or -1 for a single copy that follows the
  // design being edited.
  SideTableBase(SideTableKind kind, int step);
  virtual ~SideTableBase();
  SideTableBase(const SideTableBase&) = delete;
  SideTableBase& operator=(const SideTableBase&) = delete;

  SideTableKind kind() const { return kind_; }
  int step() const { return step_; }
  virtual bool exists() const = 0;
  // The table is built and belongs to flow step `step`: what a reader of that step's data needs.
  bool at_step(int step) const { return exists() && step_ == step; }
  virtual void grow_bucket(uint64_t b, int olddepth, int newdepth) = 0;

 protected:
  // A table rebuilt for another flow step follows the edits of that step from then on.
  void set_step(int step) { step_ = step; }

 private:
  SideTableKind kind_;
  int step_;
};

// How a side table finds a slot's value: by the record number the slot holds in the table it
// shadows, so that a side table keeps one value per record (a table of hashed names has about
// twice as many slots as records) and needs no shape of its own. A record number never
// changes, so growth moves nothing; a record made after the build gets its value when first
// written. The shadowed table must outlive the side table (the design tables do).
class SideLayout {
 public:
  // Follows `table`; the number of its records now.
  template <class Rec>
  size_t build(const KeyedTable<Rec>& table) {
    index_ = &table;
    return table.record_numbers();
  }
  void clear() { index_ = nullptr; }
  size_t buckets() const { return index_ && index_->built() ? size_t(index_->bucketcount()) + 1 : 0; }
  uint32_t depth(uint64_t b) const { return index_ ? uint32_t(index_->depth(b)) : 0; }
  bool in_range(hashref r) const { return index_ && index_->in_range(r); }
  // The slot's record number; KeyedIndex::NO_RECORD outside the table or for a slot that never
  // held a record.
  uint32_t number(hashref r) const { return index_ ? index_->record_number(r) : KeyedIndex::NO_RECORD; }
  bool follows(const KeyedIndex& table) const { return index_ == &table; }
  // Every slot with a record number, in bucket order, then slot order: f(hashref, number).
  template <class F>
  void for_each_number(F&& f) const {
    if (index_) index_->for_each_number(f);
  }

 private:
  const KeyedIndex* index_ = nullptr;
};

// One value per record of the shadowed table, in fixed-size chunks that never move: a
// reference to a value stays valid while the table grows. A slot without a record reads the
// empty value, and a write there goes to a spare value that nothing reads back.
template <class T>
class SideTable : public SideTableBase {
 public:
  explicit SideTable(SideTableKind kind, T empty = T{}, int step = -1)
      : SideTableBase(kind, step), empty_(empty) {}

  // Gives the side table the records of `table`, every value empty.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table) {
    // Rebuilt in place: a table made again for the same design reuses its storage.
    values_.reset();
    extend(layout_.build(table));
    built_ = true;
  }
  // The same for the table of flow step `step`: the side table then grows with that step's edits.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table, int step) {
    set_step(step);
    build_like(table);
  }
  void clear() {
    layout_.clear();
    values_.clear();
    built_ = false;
  }
  // Every value back to the empty one.
  void reset() {
    for (size_t i = 0; i < values_.size(); ++i) values_[i] = empty_;
  }

  bool exists() const override { return built_; }
  size_t value_bytes() const { return values_.room() * sizeof(T); }
  // Record numbers stay through growth: nothing moves.
  void grow_bucket(uint64_t, int, int) override {}

  T& operator[](hashref r) { return by_number(layout_.number(r)); }
  const T& operator[](hashref r) const { return by_number(layout_.number(r)); }
  // True when the values are kept by the record numbers of `table`: a pass over that table in
  // number order can then read and write them by number, in the order they lie in memory.
  bool follows(const KeyedIndex& table) const { return layout_.follows(table); }
  // The value of the slot holding record number k of the table followed.
  T& by_number(uint32_t k) {
    if (k < values_.size()) return values_[k];
    if (k == KeyedIndex::NO_RECORD) return spare_ = empty_;
    extend(size_t(k) + 1);
    return values_[k];
  }
  const T& by_number(uint32_t k) const { return k < values_.size() ? values_[k] : empty_; }
  // A hint for walks that know the slots they will reach some steps ahead: starts the load of
  // the slot's value once the shadowed table's bucket has arrived (its prefetch_bucket).
  // Changes nothing; always inlined, as the keyed table's hints are.
  __attribute__((always_inline)) void prefetch(hashref r) const {
    prefetch_number(layout_.number(r));
  }
  // The same by the record number k of the table followed, for a hint that has it already.
  __attribute__((always_inline)) void prefetch_number(uint32_t k) const {
    if (k < values_.size()) __builtin_prefetch(&values_[k]);
  }
  size_t bucketcount() const { return layout_.buckets(); }
  int depth(uint64_t b) const { return int(layout_.depth(b)); }
  const T& empty_value() const { return empty_; }

 private:
  void extend(size_t n) {
    if (n <= values_.size()) return;
    const size_t first = values_.append_raw(n - values_.size());
    for (size_t i = first; i < n; ++i) values_.construct(i) = empty_;
  }
  SideLayout layout_;
  RecordPool<T> values_;
  T empty_;
  T spare_{};
  bool built_ = false;
};

// Starts the load of every cache line of a record.
template <class T>
__attribute__((always_inline)) inline void prefetch_record_lines(const T* record) {
  const char* p = reinterpret_cast<const char*>(record);
  for (size_t at = 0; at < sizeof(T); at += 64) __builtin_prefetch(p + at);
  if (sizeof(T) % 64 != 0) __builtin_prefetch(p + sizeof(T) - 1);
}

// Optional records per record of the shadowed table, for side data that many records lack or
// whose records must stay where they are: a flat index by record number (4 bytes a record) into
// a pool of records that never move, so a reference to a record stays valid while others are
// made or the table grows. Absent records cost only their index entry, and the index itself is
// made with the first record (a table that may stay empty costs nothing); released records are
// reused.
template <class T>
class SideRecords : public SideTableBase {
 public:
  explicit SideRecords(SideTableKind kind, int step = -1) : SideTableBase(kind, step) {}

  // Follows `table`, the table of flow step `step`; no record.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table, int step) {
    clear();
    set_step(step);
    numbers_ = layout_.build(table);
    built_ = true;
  }
  // Releases every record and the index.
  void clear() {
    layout_.clear();
    std::vector<uint32_t>().swap(index_);
    std::vector<uint32_t>().swap(free_);
    pool_.clear();
    numbers_ = 0;
    live_ = 0;
    built_ = false;
  }
  // Releases every record; the table followed stays.
  void reset() {
    std::fill(index_.begin(), index_.end(), NOREC);
    std::vector<uint32_t>().swap(free_);
    pool_.clear();
    live_ = 0;
  }

  bool exists() const override { return built_; }
  // Record numbers stay through growth: nothing moves.
  void grow_bucket(uint64_t, int, int) override {}

  size_t bucketcount() const { return layout_.buckets(); }
  int depth(uint64_t b) const { return int(layout_.depth(b)); }
  bool in_range(hashref r) const { return layout_.in_range(r); }
  size_t count() const { return live_; }
  // The slot's record number in the table followed (KeyedIndex::NO_RECORD as SideLayout::number).
  uint32_t number(hashref r) const { return layout_.number(r); }

  // The slot's record, or nullptr when it has none (or lies outside the table).
  T* find(hashref r) {
    const uint32_t k = layout_.number(r);
    if (k >= index_.size()) return nullptr;
    const uint32_t i = index_[k];
    return i == NOREC ? nullptr : &pool_[i];
  }
  const T* find(hashref r) const { return const_cast<SideRecords*>(this)->find(r); }
  // Hints for walks that know the slots they will reach some steps ahead; neither changes
  // anything. Once the shadowed table's bucket has arrived (its prefetch_bucket),
  // prefetch_index starts the load of the slot's index entry; once that has arrived,
  // prefetch the load of the record, every cache line of it.
  __attribute__((always_inline)) void prefetch_index(hashref r) const {
    const uint32_t k = layout_.number(r);
    if (k < index_.size()) __builtin_prefetch(index_.data() + k);
  }
  __attribute__((always_inline)) void prefetch(hashref r) const {
    const uint32_t k = layout_.number(r);
    if (k >= index_.size() || index_[k] == NOREC) return;
    prefetch_record_lines(&pool_[index_[k]]);
  }
  // The slot's record; when it has none, a value-initialised one passed through init(T&)
  // first. r must be in range; a slot that never held a record of the table gets a spare
  // record that nothing finds again.
  template <class Init>
  T& make(hashref r, Init&& init) {
    const uint32_t k = layout_.number(r);
    if (k == KeyedIndex::NO_RECORD) {
      spare_ = T{};
      init(spare_);
      return spare_;
    }
    if (k >= index_.size()) index_.resize(std::max(size_t(k) + 1, numbers_), NOREC);
    uint32_t& i = index_[k];
    if (i == NOREC) {
      if (!free_.empty()) {
        i = free_.back();
        free_.pop_back();
      } else {
        i = uint32_t(pool_.size());
        pool_.emplace_back();
      }
      ++live_;
      init(pool_[i]);
    }
    return pool_[i];
  }
  T& make(hashref r) {
    return make(r, [](T&) {});
  }
  // Releases the slot's record (what it owns is freed now; its storage is reused).
  void erase(hashref r) {
    const uint32_t k = layout_.number(r);
    if (k >= index_.size()) return;
    uint32_t& i = index_[k];
    if (i == NOREC) return;
    pool_[i] = T{};
    free_.push_back(i);
    i = NOREC;
    --live_;
  }
  // Visits every record in bucket order, then slot order: f(hashref, T&).
  template <class F>
  void for_each(F&& f) {
    if (index_.empty()) return;
    layout_.for_each_number([&](hashref r, uint32_t k) {
      if (k < index_.size() && index_[k] != NOREC) f(r, pool_[index_[k]]);
    });
  }
  // Bytes of the index by record number.
  size_t index_bytes() const { return index_.capacity() * sizeof(uint32_t); }
  // Storage for n records in all, in one block whose pages are mapped now: a pass about to make
  // a record for nearly every slot then neither allocates a chunk at a time nor takes a page
  // fault per page of fresh records.
  void reserve(size_t n) {
    if (n <= pool_.size() + free_.size()) return;
    const size_t had = pool_.room();
    pool_.reserve(n);
    if (pool_.room() > had) pool_.populate(had, pool_.room() - had);
  }

 private:
  static constexpr uint32_t NOREC = ~uint32_t(0);
  SideLayout layout_;
  std::vector<uint32_t> index_;  // by record number; empty until the first record
  size_t numbers_ = 0;           // the table's records when followed
  std::vector<uint32_t> free_;
  RecordPool<T> pool_;
  T spare_{};
  size_t live_ = 0;
  bool built_ = false;
};

// Optional records per record of the shadowed table, kept at the shadowed record's number
// itself: for side data that nearly every record has once it is in use. A look-up reads the
// record where SideRecords reads an index entry first, and the records lie in the shadowed
// table's record order (a cell's pins side by side). A record that was never made costs its
// room (made when a later number is) and a bit; what it holds is not read. Records never move,
// so a reference stays valid while others are made or the table grows.
template <class T>
class NumberedRecords : public SideTableBase {
 public:
  explicit NumberedRecords(SideTableKind kind, int step = -1) : SideTableBase(kind, step) {}

  // Follows `table`, the table of flow step `step`; no record.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table, int step) {
    clear();
    set_step(step);
    layout_.build(table);
    built_ = true;
  }
  // Releases every record.
  void clear() {
    layout_.clear();
    std::vector<bool>().swap(made_);
    pool_.clear();
    live_ = 0;
    built_ = false;
  }

  bool exists() const override { return built_; }
  // Record numbers stay through growth: nothing moves.
  void grow_bucket(uint64_t, int, int) override {}

  bool in_range(hashref r) const { return layout_.in_range(r); }
  size_t count() const { return live_; }
  // The slot's record number in the table followed (KeyedIndex::NO_RECORD as SideLayout::number).
  uint32_t number(hashref r) const { return layout_.number(r); }

  // The slot's record, or nullptr when it has none (or lies outside the table).
  T* find(hashref r) {
    const uint32_t k = layout_.number(r);
    return k < made_.size() && made_[k] ? &pool_[k] : nullptr;
  }
  const T* find(hashref r) const { return const_cast<NumberedRecords*>(this)->find(r); }
  // The same by record number, for sweeps that have the number at hand.
  T* find_number(uint32_t k) { return k < made_.size() && made_[k] ? &pool_[k] : nullptr; }
  const T* find_number(uint32_t k) const { return const_cast<NumberedRecords*>(this)->find_number(k); }
  __attribute__((always_inline)) void prefetch_number(uint32_t k) const {
    if (k < pool_.size()) prefetch_record_lines(&pool_[k]);
  }
  // A hint for walks that know the slots they will reach some steps ahead: once the shadowed
  // table's bucket has arrived (its prefetch_bucket), starts the load of the record, every
  // cache line of it. Changes nothing.
  __attribute__((always_inline)) void prefetch(hashref r) const {
    const uint32_t k = layout_.number(r);
    if (k >= pool_.size()) return;
    prefetch_record_lines(&pool_[k]);
  }
  // The slot's record; when it has none, a value-initialised one passed through init(T&)
  // first. A slot that never held a record of the table gets a spare record that nothing
  // finds again.
  template <class Init>
  T& make(hashref r, Init&& init) {
    return make_number(layout_.number(r), init);
  }
  // The same by the slot's record number k.
  template <class Init>
  T& make_number(uint32_t k, Init&& init) {
    if (k == KeyedIndex::NO_RECORD) {
      spare_ = T{};
      init(spare_);
      return spare_;
    }
    if (k >= pool_.size()) {
      const size_t first = pool_.append_raw(size_t(k) + 1 - pool_.size());
      for (size_t i = first; i <= k; ++i) pool_.construct(i);
      made_.resize(pool_.size(), false);
    }
    if (!made_[k]) {
      made_[k] = true;
      ++live_;
      T& x = pool_[k];
      x = T{};
      init(x);
    }
    return pool_[k];
  }
  // Visits every record in bucket order, then slot order: f(hashref, T&).
  template <class F>
  void for_each(F&& f) {
    layout_.for_each_number([&](hashref r, uint32_t k) {
      if (k < made_.size() && made_[k]) f(r, pool_[k]);
    });
  }
  // Bytes of the marks of the records made.
  size_t index_bytes() const { return made_.capacity() / 8; }
  // Storage for the records of numbers below n, in one block whose pages are mapped now (see
  // SideRecords::reserve).
  void reserve(size_t n) {
    const size_t had = pool_.room();
    pool_.reserve(n);
    if (pool_.room() > had) pool_.populate(had, pool_.room() - had);
    // The marks grow by doubling, as make's resize would grow them: a caller reserving one record
    // past the last at a time (a record made for each pin an edit adds) copies them rarely.
    if (n > made_.capacity()) made_.reserve(std::max(n, 2 * made_.capacity()));
  }

 private:
  SideLayout layout_;
  std::vector<bool> made_;  // by record number
  RecordPool<T> pool_;
  T spare_{};
  size_t live_ = 0;
  bool built_ = false;
};

// Grow bucket b of every existing side table kept parallel to gatepinhash / componenthash.
void gatepinhash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
void componenthash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
// The same for tables kept parallel to modulehash (the placeable modules).
void modulehash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
