// The timing graph of a flow step in dense form, for walks over the whole design: every gatepin
// slot has a number (its bucket's first number plus its slot), and every gatepin its successors:
//   - a timing start point (a top-level input, an output of a flip-flop cell) and every other
//     cell output: the component input pins its net reaches (one stage each);
//   - an input pin of a cell that is not a flip-flop: the outputs of its cell (no stage).
// Building it walks every net once; the walks run on up to `threads` threads, each over its own
// range of gatepin buckets with its own visit marks, and the graph does not depend on the count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "netlist/keyed_table.h"

class LevelGraph {
 public:
  static constexpr uint32_t NONE = ~uint32_t(0);
  enum Role : uint8_t { OTHER = 0, DRIVER = 1, INPUT = 2 };
  struct Edge {
    uint32_t to;
    uint32_t stage;  // 1 across a net, 0 through a cell
  };
  // A gatepin the graph could not complete: a listed component pin without gatepin (fatal for
  // a walk that reaches its driver) or a missing cell output (a floating output, warned about).
  struct Missing {
    uint32_t pin;
    std::string name;  // "component/pin"
    bool fatal;
  };

  void build(int step, int threads);
  void clear();

  uint64_t size() const { return pins_.size(); }  // numbered slots, used or not
  uint32_t id(hashref g) const { return uint32_t(offset_[g.bucket] + uint64_t(g.slot)); }
  hashref gatepin(uint32_t id) const { return pins_[id]; }
  Role role(uint32_t id) const { return Role(role_[id]); }
  bool flipflop(uint32_t id) const { return flipflop_[id] != 0; }
  const Edge* begin(uint32_t id) const { return edges_.data() + first_[id]; }
  const Edge* end(uint32_t id) const { return edges_.data() + first_[id + 1]; }
  // The problems met at a gatepin, in the order they were met (none for most).
  template <class F>
  void for_each_missing(uint32_t id, F&& f) const {
    if (!hasmissing_[id]) return;
    // Kept in number order.
    auto it = std::lower_bound(missing_.begin(), missing_.end(), id, [](const Missing& m, uint32_t v) { return m.pin < v; });
    for (; it != missing_.end() && it->pin == id; ++it) f(*it);
  }
  // The first number of every bucket, in bucket order (the numbers of bucket b run from
  // bucket_first(b) to bucket_first(b + 1) - 1).
  uint64_t bucket_first(uint64_t b) const { return offset_[b]; }

 private:
  std::vector<uint64_t> offset_;   // per bucket, and one past the last
  std::vector<hashref> pins_;
  std::vector<uint8_t> role_;
  std::vector<uint8_t> flipflop_;  // a pin of a flip-flop cell
  std::vector<uint8_t> hasmissing_;
  std::vector<uint64_t> first_;    // per number, and one past the last
  std::vector<Edge> edges_;
  std::vector<Missing> missing_;
};
