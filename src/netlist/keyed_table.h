// Keyed hash tables: the one storage scheme of every design, library and side table.
//
// A table is built with a bucket count N known before loading and is never rehashed.
// Buckets are numbered 0..N (bucket 0 never holds a record); a record is addressed by a
// hashref (bucket, slot). Two bucket disciplines exist:
//   - dynamic: every bucket starts at a given depth (2 for netlist tables, 0 for
//     components) and grows by 2 zeroed slots when an insert finds it full;
//   - fixed:   every bucket has HASHDEPTH slots; a full bucket is an error.
// A delete frees the name and clears the used flag; the slot stays for reuse, and a
// reused slot starts again from a value-initialised record.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

constexpr int HASHDEPTH = 50;

// djb2 in unsigned 64-bit arithmetic (h = h*33 xor byte), mapped to 1..N.
inline uint64_t hashstring(std::string_view name, uint64_t n) {
  uint64_t h = 5381;
  for (unsigned char c : name) h = (h * 33) ^ c;
  return (h % n) + 1;
}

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

struct hashref_hash {
  size_t operator()(const hashref& r) const { return (r.bucket * 0x9E3779B97F4A7C15ull) ^ uint64_t(r.slot); }
};

// A list of records held by another record. The count is the number of entries.
struct hashref_list {
  std::vector<hashref> items;

  size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  void push_back(hashref r) { items.push_back(r); }
  const hashref& operator[](size_t i) const { return items[i]; }
  hashref& operator[](size_t i) { return items[i]; }
  void clear() { items.clear(); items.shrink_to_fit(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
};

// "ERROR: Unable to allocate hash memory space at depth %d." (printed in red; does not stop).
void hasherror(int depth);

enum class BucketDiscipline { Dynamic, Fixed };

enum class InsertStatus {
  Inserted,   // a new record was stored
  Duplicate,  // a record of that name exists; its hashref is returned
  Full        // fixed-depth bucket full; hasherror was printed and nothing stored
};

template <class Rec>
struct KeyedSlot {
  std::string name;
  int used = 0;
  Rec rec{};
};

// Called when an insert grows bucket b from olddepth to newdepth, so that side tables
// parallel to this table can grow the same bucket.
using GrowthHook = void (*)(uint64_t b, int olddepth, int newdepth, void* context);

template <class Rec>
class KeyedTable {
 public:
  using Slot = KeyedSlot<Rec>;

  KeyedTable() = default;

  // Allocates N+1 buckets. Dynamic buckets start at `initialdepth`; fixed ones at HASHDEPTH.
  void build(uint64_t n, BucketDiscipline discipline = BucketDiscipline::Dynamic, int initialdepth = 2) {
    clear();
    n_ = n;
    discipline_ = discipline;
    built_ = true;
    buckets_.resize(n + 1);
    const int d = discipline == BucketDiscipline::Fixed ? HASHDEPTH : initialdepth;
    for (auto& b : buckets_) b.resize(d);
  }

  // Frees every record and the bucket array; the table is then "none" with N = 0.
  void clear() {
    std::vector<std::vector<Slot>>().swap(buckets_);
    n_ = 0;
    built_ = false;
    count_ = 0;
  }

  bool built() const { return built_; }
  uint64_t bucketcount() const { return n_; }  // N
  BucketDiscipline discipline() const { return discipline_; }
  size_t count() const { return count_; }  // used records

  int depth(uint64_t b) const { return b < buckets_.size() ? int(buckets_[b].size()) : 0; }

  // Grows bucket b to newdepth zeroed slots (never shrinks) and tells the growth hook.
  void grow(uint64_t b, int newdepth) {
    auto& bk = buckets_[b];
    const int old = int(bk.size());
    if (newdepth <= old) return;
    bk.resize(newdepth);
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
    const uint64_t b = hashstring(name, n_);
    auto& bk = buckets_[b];
    if (checkduplicate) {
      for (size_t s = 0; s < bk.size(); ++s) {
        if (bk[s].used == 1 && bk[s].name == name) {
          out = {b, int(s)};
          return InsertStatus::Duplicate;
        }
      }
    }
    int slot = -1;
    for (size_t s = 0; s < bk.size(); ++s) {
      if (bk[s].used != 1) {
        slot = int(s);
        break;
      }
    }
    if (slot < 0) {
      if (discipline_ == BucketDiscipline::Fixed) {
        hasherror(HASHDEPTH);
        return InsertStatus::Full;
      }
      slot = int(bk.size());
      grow(b, slot + 2);
    }
    Slot& sl = buckets_[b][slot];
    sl.rec = Rec{};
    sl.name.assign(name.data(), name.size());
    sl.used = 1;
    ++count_;
    out = {b, slot};
    return InsertStatus::Inserted;
  }

  // Looks a name up; true and its hashref when found.
  bool find(std::string_view name, hashref& out) const {
    if (!built_ || n_ == 0) return false;
    const uint64_t b = hashstring(name, n_);
    const auto& bk = buckets_[b];
    for (size_t s = 0; s < bk.size(); ++s) {
      if (bk[s].used == 1 && bk[s].name == name) {
        out = {b, int(s)};
        return true;
      }
    }
    return false;
  }

  // Frees the record's name and data; the slot stays allocated for reuse.
  bool erase(hashref r) {
    if (!valid(r)) return false;
    Slot& sl = buckets_[r.bucket][r.slot];
    std::string().swap(sl.name);
    sl.rec = Rec{};
    sl.used = 0;
    --count_;
    return true;
  }

  // True when r addresses a used record of this table.
  bool valid(hashref r) const {
    return built_ && r.bucket >= 1 && r.bucket < buckets_.size() && r.slot >= 0 &&
           size_t(r.slot) < buckets_[r.bucket].size() && buckets_[r.bucket][r.slot].used == 1;
  }
  // True when r lies inside the allocated buckets and slots (used or not).
  bool in_range(hashref r) const {
    return built_ && r.bucket < buckets_.size() && r.slot >= 0 && size_t(r.slot) < buckets_[r.bucket].size();
  }

  Slot& slot(hashref r) { return buckets_[r.bucket][r.slot]; }
  const Slot& slot(hashref r) const { return buckets_[r.bucket][r.slot]; }
  Slot& slot(uint64_t b, int s) { return buckets_[b][s]; }
  const Slot& slot(uint64_t b, int s) const { return buckets_[b][s]; }
  Rec& operator[](hashref r) { return buckets_[r.bucket][r.slot].rec; }
  const Rec& operator[](hashref r) const { return buckets_[r.bucket][r.slot].rec; }
  const std::string& name(hashref r) const { return buckets_[r.bucket][r.slot].name; }

  // Visits every used record in bucket order, then slot order: f(hashref, Slot&).
  template <class F>
  void for_each(F&& f) {
    for (uint64_t b = 0; b < buckets_.size(); ++b)
      for (size_t s = 0; s < buckets_[b].size(); ++s)
        if (buckets_[b][s].used == 1) f(hashref{b, int(s)}, buckets_[b][s]);
  }
  template <class F>
  void for_each(F&& f) const {
    for (uint64_t b = 0; b < buckets_.size(); ++b)
      for (size_t s = 0; s < buckets_[b].size(); ++s)
        if (buckets_[b][s].used == 1) f(hashref{b, int(s)}, buckets_[b][s]);
  }

 private:
  std::vector<std::vector<Slot>> buckets_;
  uint64_t n_ = 0;
  bool built_ = false;
  size_t count_ = 0;
  BucketDiscipline discipline_ = BucketDiscipline::Dynamic;
  GrowthHook hook_ = nullptr;
  void* hookcontext_ = nullptr;
};
