// Side tables: data kept per gatepin or per component by other subsystems, with the same
// buckets and per-bucket depths as the netlist table they shadow and addressed by the
// same hashref. Every side table registers itself once, at construction, with the growth
// registry of its netlist table; when a live edit deepens a bucket, every existing side
// table grows the same bucket and gives the new slots its empty value.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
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
    const uint64_t n = table.bucketcount() + 1;
    first_.assign(n, 0);
    depth_.assign(n, 0);
    size_t total = 0;
    for (uint64_t b = 0; b < n; ++b) {
      first_[b] = total;
      depth_[b] = uint32_t(table.depth(b));
      total += depth_[b];
    }
    std::vector<T>().swap(data_);
    data_.assign(total, empty_);
    built_ = true;
  }
  void clear() {
    std::vector<uint64_t>().swap(first_);
    std::vector<uint32_t>().swap(depth_);
    std::vector<T>().swap(data_);
    built_ = false;
  }
  // Every slot back to the empty value, shape kept.
  void reset() { std::fill(data_.begin(), data_.end(), empty_); }

  bool exists() const override { return built_; }
  // The slots of a grown bucket move to the end of the storage (the few slots they leave
  // behind stay unused), so that the table is a handful of arrays rather than one per bucket.
  void grow_bucket(uint64_t b, int /*olddepth*/, int newdepth) override {
    if (b >= first_.size() || int(depth_[b]) >= newdepth) return;
    const size_t start = data_.size();
    data_.resize(start + size_t(newdepth), empty_);
    for (uint32_t s = 0; s < depth_[b]; ++s) {
      data_[start + s] = std::move(data_[first_[b] + s]);
      data_[first_[b] + s] = empty_;
    }
    first_[b] = start;
    depth_[b] = uint32_t(newdepth);
  }

  // A reference to a slot stays valid until a bucket of the table grows.
  T& operator[](hashref r) { return data_[first_[r.bucket] + size_t(r.slot)]; }
  const T& operator[](hashref r) const { return data_[first_[r.bucket] + size_t(r.slot)]; }
  size_t bucketcount() const { return first_.size(); }
  int depth(uint64_t b) const { return b < depth_.size() ? int(depth_[b]) : 0; }
  const T& empty_value() const { return empty_; }

 private:
  std::vector<uint64_t> first_;  // per bucket: its first slot in data_
  std::vector<uint32_t> depth_;
  std::vector<T> data_;
  T empty_;
  bool built_ = false;
};

// Grow bucket b of every existing side table kept parallel to gatepinhash / componenthash.
void gatepinhash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
void componenthash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
// The same for tables kept parallel to modulehash (the placeable modules).
void modulehash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep);
