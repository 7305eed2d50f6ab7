#include "netlist/tables/flatconns_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"

namespace {

constexpr size_t ENTRYBYTES = 2 * sizeof(compact_hashref) + sizeof(int);
static_assert(sizeof(gatepinflatconns_record) % alignof(gatepinflatconns_record) == 0 &&
                  ENTRYBYTES % alignof(gatepinflatconns_record) == 0 &&
                  alignof(compact_hashref) == alignof(gatepinflatconns_record),
              "lists laid end to end stay aligned");
static_assert(sizeof(gatepinflatconns_record) + ENTRYBYTES >= sizeof(void*), "a room given back holds its link");

per_flow_step<FlatconnsPool>& pools() {
  static per_flow_step<FlatconnsPool> p;
  return p;
}

}  // namespace

size_t FlatconnsPool::list_bytes(size_t count) { return sizeof(gatepinflatconns_record) + count * ENTRYBYTES; }

char* FlatconnsPool::new_block(size_t bytes, size_t blockbytes, size_t& got) {
  got = bytes > blockbytes / 4 ? bytes : blockbytes;
  blocks_.reserve(blocks_.size() + 1);
  void* b = std::malloc(got);
  if (!b) throw std::bad_alloc();
  blocks_.push_back(b);
  heldbytes_ += got;
  return static_cast<char*>(b);
}

void* FlatconnsPool::take(size_t count) {
  const size_t bytes = list_bytes(count);
  std::lock_guard<std::mutex> hold(lock_);
  if (count <= REUSED && reusable_[count]) {
    void* r = reusable_[count];
    std::memcpy(&reusable_[count], r, sizeof(void*));
    return r;
  }
  if (size_t(end_ - at_) >= bytes) {
    void* r = at_;
    at_ += bytes;
    return r;
  }
  size_t got = 0;
  char* b = new_block(bytes, BLOCKBYTES, got);
  if (got == bytes) return b;  // a list of its own size: the open block stays open
  at_ = b + bytes;
  end_ = b + got;
  return b;
}

void* FlatconnsPool::Share::take(size_t count) {
  const size_t bytes = list_bytes(count);
  if (size_t(end_ - at_) < bytes) {
    std::lock_guard<std::mutex> hold(pool_.lock_);
    size_t got = 0;
    char* b = pool_.new_block(bytes, SHAREBLOCKBYTES, got);
    if (got == bytes) return b;
    at_ = b;
    end_ = b + got;
  }
  void* r = at_;
  at_ += bytes;
  return r;
}

FlatconnsPool::Share::~Share() {
  std::lock_guard<std::mutex> hold(pool_.lock_);
  if (end_ - at_ > pool_.end_ - pool_.at_) {
    pool_.at_ = at_;
    pool_.end_ = end_;
  }
}

void FlatconnsPool::give_back(gatepinflatconns_record* r) {
  if (!r) return;
  const size_t count = r->count;
  if (count == 0 || count > REUSED) return;  // a hole until the blocks go
  std::lock_guard<std::mutex> hold(lock_);
  std::memcpy(static_cast<void*>(r), &reusable_[count], sizeof(void*));
  reusable_[count] = r;
}

void FlatconnsPool::release_blocks() {
  for (void* b : blocks_) std::free(b);
  std::vector<void*>().swap(blocks_);
  heldbytes_ = 0;
  at_ = end_ = nullptr;
  for (void*& r : reusable_) r = nullptr;
}

void FlatconnsPool::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  release_blocks();
}

size_t FlatconnsPool::held_bytes() const {
  std::lock_guard<std::mutex> hold(lock_);
  return heldbytes_;
}

FlatconnsPool& flatconns_pool(int step) { return pools()[size_t(step)]; }
