// Side tables: data kept per gatepin or per component by other subsystems, with the same
// buckets and per-bucket depths as the netlist table they shadow and addressed by the
// same hashref. Every side table registers itself once, at construction, with the growth
// registry of its netlist table; when a live edit deepens a bucket, every existing side
// table grows the same bucket and gives the new slots its empty value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_map>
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
  virtual void grow_bucket(uint64_t b, int olddepth, int newdepth) = 0;

 protected:
  // A table rebuilt for another flow step follows the edits of that step from then on.
  void set_step(int step) { step_ = step; }

 private:
  SideTableKind kind_;
  int step_;
};

// Where a side table keeps each bucket's slots: as built, the buckets one after the other, so
// one 32-bit start per bucket gives both its position and (from the next start) its depth;
// a bucket deepened by a later edit moves to the end of the storage and is found among the
// few moved ones. (32-bit positions, as in the keyed table itself.)
class SideLayout {
 public:
  // The shape of `table`; the number of slots. Rebuilt in place: a table shaped again for
  // the same design (each pass of an engine that keeps its side tables) reuses its pages
  // instead of faulting in fresh ones.
  template <class Rec>
  size_t build(const KeyedTable<Rec>& table) {
    moved_.clear();
    const uint64_t n = table.bucketcount() + 1;
    starts_.resize(n + 1);
    uint64_t total = 0;
    for (uint64_t b = 0; b < n; ++b) {
      starts_[b] = uint32_t(total);
      total += uint64_t(table.depth(b));
    }
    starts_[n] = uint32_t(total);
    movedbits_.assign(size_t(n / 64 + 1), 0);
    return size_t(total);
  }
  void clear() {
    std::vector<uint32_t>().swap(starts_);
    std::vector<uint64_t>().swap(movedbits_);
    std::unordered_map<uint64_t, Moved>().swap(moved_);
  }
  size_t buckets() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  uint32_t depth(uint64_t b) const {
    if (b >= buckets()) return 0;
    return moved(b) ? moved_.find(b)->second.depth : starts_[b + 1] - starts_[b];
  }
  uint64_t first(uint64_t b) const { return moved(b) ? moved_.find(b)->second.first : starts_[b]; }
  bool in_range(hashref r) const { return r.slot >= 0 && uint32_t(r.slot) < depth(r.bucket); }
  // Bucket b now lies at `first` with `depth` slots.
  void move(uint64_t b, uint64_t first, uint32_t depth) {
    moved_[b] = Moved{uint32_t(first), depth};
    movedbits_[b >> 6] |= uint64_t(1) << (b & 63);
  }

 private:
  struct Moved {
    uint32_t first;
    uint32_t depth;
  };
  bool moved(uint64_t b) const { return movedbits_[b >> 6] >> (b & 63) & 1; }
  std::vector<uint32_t> starts_;     // buckets + 1 entries
  std::vector<uint64_t> movedbits_;  // one bit per bucket
  std::unordered_map<uint64_t, Moved> moved_;
};

// One value per slot, stored flat (one allocation for the whole table, however many buckets):
// a bucket's values are consecutive, and a bucket that grows moves to the end of the storage,
// so a reference to a value is valid only until the next growth.
template <class T>
class SideTable : public SideTableBase {
 public:
  explicit SideTable(SideTableKind kind, T empty = T{}, int step = -1)
      : SideTableBase(kind, step), empty_(empty) {}

  // Gives the side table the shape of `table` (its buckets and depths), every slot empty.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table) {
    // Rebuilt in place: a table made again for the same design reuses its storage.
    values_.assign(layout_.build(table), empty_);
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
    std::vector<T>().swap(values_);
    built_ = false;
  }
  // Every slot back to the empty value, shape kept.
  void reset() { std::fill(values_.begin(), values_.end(), empty_); }

  bool exists() const override { return built_; }
  size_t value_bytes() const { return values_.capacity() * sizeof(T); }
  void grow_bucket(uint64_t b, int /*olddepth*/, int newdepth) override {
    const uint32_t depth = layout_.depth(b);
    if (b >= layout_.buckets() || int(depth) >= newdepth) return;
    const uint64_t old = layout_.first(b);
    const uint64_t first = values_.size();
    values_.resize(values_.size() + size_t(newdepth), empty_);
    // Moved, and the slots left behind emptied: values that own lists do not stay twice.
    for (uint32_t s = 0; s < depth; ++s) {
      values_[first + s] = std::move(values_[old + s]);
      values_[old + s] = empty_;
    }
    layout_.move(b, first, uint32_t(newdepth));
  }

  T& operator[](hashref r) { return values_[layout_.first(r.bucket) + uint64_t(r.slot)]; }
  const T& operator[](hashref r) const { return values_[layout_.first(r.bucket) + uint64_t(r.slot)]; }
  size_t bucketcount() const { return layout_.buckets(); }
  int depth(uint64_t b) const { return int(layout_.depth(b)); }
  const T& empty_value() const { return empty_; }

 private:
  SideLayout layout_;
  std::vector<T> values_;
  T empty_;
  bool built_ = false;
};

// Optional records per slot, for side data that many slots lack or whose records must stay
// where they are: a flat slot index (4 bytes a slot, no allocation per bucket) into a pool of
// records that never move, so a reference to a record stays valid while others are made or
// the table grows. Absent records cost only their index entry, and the index itself is made
// with the first record (a table that may stay empty costs its bucket heads only); released
// records are reused.
template <class T>
class SideRecords : public SideTableBase {
 public:
  explicit SideRecords(SideTableKind kind, int step = -1) : SideTableBase(kind, step) {}

  // Gives the index the shape of `table`, the table of flow step `step`; no record.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table, int step) {
    clear();
    set_step(step);
    slots_ = layout_.build(table);
    built_ = true;
  }
  // Releases every record and the index.
  void clear() {
    layout_.clear();
    std::vector<uint32_t>().swap(index_);
    std::vector<uint32_t>().swap(free_);
    pool_.clear();
    slots_ = 0;
    live_ = 0;
    built_ = false;
  }
  // Releases every record; the index keeps its shape.
  void reset() {
    std::fill(index_.begin(), index_.end(), NOREC);
    std::vector<uint32_t>().swap(free_);
    pool_.clear();
    live_ = 0;
  }

  bool exists() const override { return built_; }
  void grow_bucket(uint64_t b, int /*olddepth*/, int newdepth) override {
    const uint32_t depth = layout_.depth(b);
    if (b >= layout_.buckets() || int(depth) >= newdepth) return;
    // The bucket's entries move to the end of the index; records themselves never move.
    const uint64_t old = layout_.first(b);
    const uint64_t first = slots_;
    slots_ += size_t(newdepth);
    if (!index_.empty()) {
      index_.resize(slots_, NOREC);
      std::copy(index_.begin() + long(old), index_.begin() + long(old + depth), index_.begin() + long(first));
    }
    layout_.move(b, first, uint32_t(newdepth));
  }

  size_t bucketcount() const { return layout_.buckets(); }
  int depth(uint64_t b) const { return int(layout_.depth(b)); }
  bool in_range(hashref r) const { return layout_.in_range(r); }
  size_t count() const { return live_; }

  // The slot's record, or nullptr when it has none (or lies outside the index).
  T* find(hashref r) {
    if (index_.empty() || !in_range(r)) return nullptr;
    const uint32_t i = index_[layout_.first(r.bucket) + uint64_t(r.slot)];
    return i == NOREC ? nullptr : &pool_[i];
  }
  const T* find(hashref r) const { return const_cast<SideRecords*>(this)->find(r); }
  // The slot's record; when it has none, a value-initialised one passed through init(T&)
  // first. r must be in range.
  template <class Init>
  T& make(hashref r, Init&& init) {
    if (index_.empty()) index_.assign(slots_, NOREC);
    uint32_t& i = index_[layout_.first(r.bucket) + uint64_t(r.slot)];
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
    if (index_.empty() || !in_range(r)) return;
    uint32_t& i = index_[layout_.first(r.bucket) + uint64_t(r.slot)];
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
    for (uint64_t b = 0; b < layout_.buckets(); ++b) {
      const uint64_t first = layout_.first(b);
      const uint32_t depth = layout_.depth(b);
      for (uint32_t s = 0; s < depth; ++s) {
        const uint32_t i = index_[first + s];
        if (i != NOREC) f(hashref{b, int(s)}, pool_[i]);
      }
    }
  }

 private:
  static constexpr uint32_t NOREC = ~uint32_t(0);
  SideLayout layout_;
  std::vector<uint32_t> index_;  // empty until the first record
  size_t slots_ = 0;             // entries the index has (or will have)
  std::vector<uint32_t> free_;
  RecordPool<T> pool_;
  size_t live_ = 0;
  bool built_ = false;
};

// Grow bucket b of every existing side table kept parallel to gatepinhash / componenthash.
void gatepinhash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
void componenthash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
// The same for tables kept parallel to modulehash (the placeable modules).
void modulehash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
