// Where the flat-connection lists of a flow step live: a few large blocks per step instead of
// one heap block per list (a timed design holds a list for nearly every pin, most of them of
// one entry, 28 bytes).
//
// The lists are laid end to end in the step's blocks. A list dropped on its own (an edit that
// rewires a pin) leaves its room to a later list of the same length; a list that goes with its
// gatepin leaves a hole. Both are reclaimed when the step drops all its lists at once
// (netlist_connectivity_changed) or when its gatepin table is built again or cleared: then the
// blocks are freed. A list never moves while it is held.
#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

struct gatepinflatconns_record;

class FlatconnsPool {
 public:
  FlatconnsPool() = default;
  FlatconnsPool(const FlatconnsPool&) = delete;
  FlatconnsPool& operator=(const FlatconnsPool&) = delete;
  ~FlatconnsPool() { release_blocks(); }

  // Room for a list of `count` entries (4-byte aligned, uninitialised). Safe on any thread.
  void* take(size_t count);
  // Hands a list's room back for a later list of the same length. Safe on any thread.
  void give_back(gatepinflatconns_record* r);
  // Frees every block: only when no gatepin holds a list of the pool any more.
  void clear();
  // Bytes held in blocks (used and unused).
  size_t held_bytes() const;

  // One thread's share of the pool while many lists are made at once: it takes a smaller block
  // of its own from the pool now and then and lays its lists out there without taking the
  // lock; what is left of its last block goes back to the pool when it ends.
  class Share {
   public:
    explicit Share(FlatconnsPool& pool) : pool_(pool) {}
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;
    ~Share();
    void* take(size_t count);

   private:
    FlatconnsPool& pool_;
    char* at_ = nullptr;
    char* end_ = nullptr;
  };

  static size_t list_bytes(size_t count);

 private:
  static constexpr size_t BLOCKBYTES = size_t(64) << 10;       // below the allocator's own mapping size
  static constexpr size_t SHAREBLOCKBYTES = size_t(16) << 10;  // a share's: a thread's last one is part used
  static constexpr size_t REUSED = 16;                    // lengths whose room is kept for reuse

  // A fresh block of `blockbytes` for at least `bytes` (a list of more than a quarter of that gets
  // one of its own); the caller holds the lock.
  char* new_block(size_t bytes, size_t blockbytes, size_t& got);
  void release_blocks();

  mutable std::mutex lock_;
  std::vector<void*> blocks_;
  size_t heldbytes_ = 0;
  char* at_ = nullptr;  // the locked takes' own place in the last block
  char* end_ = nullptr;
  void* reusable_[REUSED + 1] = {};  // per length: rooms given back, linked through their first bytes
};

// The pool of flow step `step` (0 .. FLOWSTEPNUM - 1).
FlatconnsPool& flatconns_pool(int step);
