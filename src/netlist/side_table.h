// Side tables: data kept per gatepin or per component by other subsystems, with the same
// buckets and per-bucket depths as the netlist table they shadow and addressed by the
// same hashref. Every side table registers itself once, at construction, with the growth
// registry of its netlist table; when a live edit deepens a bucket, every existing side
// table grows the same bucket and gives the new slots its empty value.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/keyed_table.h"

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

 private:
  SideTableKind kind_;
  int step_;
};

template <class T>
class SideTable : public SideTableBase {
 public:
  explicit SideTable(SideTableKind kind, T empty = T{}, int step = -1)
      : SideTableBase(kind, step), empty_(empty) {}

  // Gives the side table the shape of `table` (its buckets and depths), every slot empty.
  template <class Rec>
  void build_like(const KeyedTable<Rec>& table) {
    buckets_.clear();
    buckets_.resize(table.bucketcount() + 1);
    for (uint64_t b = 0; b < buckets_.size(); ++b) buckets_[b].assign(size_t(table.depth(b)), empty_);
    built_ = true;
  }
  void clear() {
    std::vector<std::vector<T>>().swap(buckets_);
    built_ = false;
  }
  // Every slot back to the empty value, shape kept.
  void reset() {
    for (auto& b : buckets_) std::fill(b.begin(), b.end(), empty_);
  }

  bool exists() const override { return built_; }
  void grow_bucket(uint64_t b, int /*olddepth*/, int newdepth) override {
    if (b < buckets_.size() && int(buckets_[b].size()) < newdepth) buckets_[b].resize(size_t(newdepth), empty_);
  }

  T& operator[](hashref r) { return buckets_[r.bucket][size_t(r.slot)]; }
  const T& operator[](hashref r) const { return buckets_[r.bucket][size_t(r.slot)]; }
  size_t bucketcount() const { return buckets_.size(); }
  int depth(uint64_t b) const { return b < buckets_.size() ? int(buckets_[b].size()) : 0; }
  const T& empty_value() const { return empty_; }

 private:
  std::vector<std::vector<T>> buckets_;
  T empty_;
  bool built_ = false;
};

// Grow bucket b of every existing side table kept parallel to gatepinhash / componenthash.
void gatepinhash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
void componenthash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
// The same for tables kept parallel to modulehash (the placeable modules).
void modulehash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
