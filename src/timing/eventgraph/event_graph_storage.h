// Compact storage for event-graph records. A graph extracted from a large netlist holds millions
// of events and edges; a heap block per name and per adjacency list cost more memory (and page
// clearing time) than the data in them, so names live in one pool per graph and the short lists
// keep their first elements inline.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "netlist/tables/inline_list.h"

// A node name: NUL-terminated text in its graph's name pool, which never moves or frees it while
// the graph (or a copy sharing the pool) lives.
class eventgraph_name {
 public:
  eventgraph_name() = default;
  explicit eventgraph_name(const char* text) : text_(text) {}

  const char* c_str() const { return text_; }
  std::string_view view() const { return text_; }
  size_t size() const { return std::strlen(text_); }
  bool empty() const { return *text_ == 0; }
  char operator[](size_t i) const { return text_[i]; }
  operator std::string() const { return text_; }
  operator std::string_view() const { return text_; }

  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t find_first_of(std::string_view s, size_t pos = 0) const { return view().find_first_of(s, pos); }
  size_t find_last_of(std::string_view s, size_t pos = std::string::npos) const {
    return view().find_last_of(s, pos);
  }
  size_t find_last_of(char c, size_t pos = std::string::npos) const { return view().find_last_of(c, pos); }
  size_t rfind(char c, size_t pos = std::string::npos) const { return view().rfind(c, pos); }
  std::string substr(size_t pos = 0, size_t n = std::string::npos) const {
    return std::string(view().substr(pos, n));
  }
  int compare(size_t pos, size_t n, std::string_view s) const { return view().substr(pos, n).compare(s); }

 private:
  const char* text_ = "";
};

inline bool operator==(const eventgraph_name& a, std::string_view b) { return a.view() == b; }
inline bool operator==(std::string_view a, const eventgraph_name& b) { return a == b.view(); }
inline bool operator==(const eventgraph_name& a, const eventgraph_name& b) { return a.view() == b.view(); }
inline bool operator!=(const eventgraph_name& a, std::string_view b) { return a.view() != b; }
inline bool operator!=(std::string_view a, const eventgraph_name& b) { return a != b.view(); }
inline bool operator!=(const eventgraph_name& a, const eventgraph_name& b) { return a.view() != b.view(); }
inline std::string operator+(const eventgraph_name& a, std::string_view b) {
  std::string s(a.view());
  s += b;
  return s;
}
inline std::string operator+(std::string_view a, const eventgraph_name& b) {
  std::string s(a);
  s += b.view();
  return s;
}
inline std::string operator+(const eventgraph_name& a, const eventgraph_name& b) {
  std::string s(a.view());
  s += b.view();
  return s;
}
inline std::string operator+(const eventgraph_name& a, char b) { return std::string(a.view()) + b; }
inline std::string& operator+=(std::string& s, const eventgraph_name& n) { return s += n.view(); }
inline std::ostream& operator<<(std::ostream& o, const eventgraph_name& n) { return o << n.view(); }

// Append-only text in large blocks: a name's address stays put as more are added.
class eventgraph_name_pool {
 public:
  const char* add(std::string_view s) {
    const size_t need = s.size() + 1;
    if (need > left_) {
      const size_t size = std::max(need, BLOCK);
      blocks_.emplace_back(new char[size]);
      next_ = blocks_.back().get();
      left_ = size;
    }
    char* at = next_;
    std::memcpy(at, s.data(), s.size());
    at[s.size()] = 0;
    next_ += need;
    left_ -= need;
    return at;
  }

 private:
  static constexpr size_t BLOCK = size_t(1) << 20;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

// Most events have one gatepin and one or two edges each way: lists keep those inline.
template <class T, unsigned N>
using eventgraph_list = inline_list<T, N>;

// Keys to indices by open addressing: per slot the index and the key's 32-bit hash, two 32-bit
// words instead of a heap node. The keys stay with the caller, which compares them through
// same(index). Entries are never removed.
class open_index {
 public:
  template <class Same>
  int64_t find(uint32_t h, Same same) const {
    if (slots_.empty()) return -1;
    for (size_t i = h & mask(); slots_[i].index != 0; i = (i + 1) & mask())
      if (slots_[i].hash == h && same(slots_[i].index - 1)) return int64_t(slots_[i].index - 1);
    return -1;
  }
  // The index of the key when it is there (nothing added), else adds it as `index` and gives -1.
  template <class Same>
  int64_t insert(uint32_t h, uint32_t index, Same same) {
    if (2 * (count_ + 1) > slots_.size()) rehash(std::max<size_t>(16, 2 * slots_.size()));
    size_t i = h & mask();
    for (; slots_[i].index != 0; i = (i + 1) & mask())
      if (slots_[i].hash == h && same(slots_[i].index - 1)) return int64_t(slots_[i].index - 1);
    slots_[i] = {index + 1, h};
    ++count_;
    return -1;
  }
  void reserve(size_t n) {
    size_t size = 16;
    while (size < 2 * n) size *= 2;
    if (size > slots_.size()) rehash(size);
  }
  size_t size() const { return count_; }

 private:
  struct slot {
    uint32_t index;  // the index + 1; 0 marks a free slot
    uint32_t hash;
  };
  size_t mask() const { return slots_.size() - 1; }
  void rehash(size_t size) {
    std::vector<slot> old(size, slot{0, 0});
    old.swap(slots_);
    for (const slot& s : old) {
      if (s.index == 0) continue;
      size_t i = s.hash & mask();
      while (slots_[i].index != 0) i = (i + 1) & mask();
      slots_[i] = s;
    }
  }

  std::vector<slot> slots_;
  size_t count_ = 0;
};

// Names to indices; the names themselves are read through the caller's name_of(index), so the
// index holds no second copy of them.
class eventgraph_name_index {
 public:
  template <class NameOf>
  int64_t find(std::string_view name, NameOf name_of) const {
    return index_.find(hash(name), [&](uint32_t k) { return name_of(k) == name; });
  }
  // Adds name -> index unless the name is there: then its index and nothing added, else -1.
  template <class NameOf>
  int64_t insert(std::string_view name, uint32_t index, NameOf name_of) {
    return index_.insert(hash(name), index, [&](uint32_t k) { return name_of(k) == name; });
  }
  void reserve(size_t n) { index_.reserve(n); }
  size_t size() const { return index_.size(); }

 private:
  static uint32_t hash(std::string_view s) {
    const uint64_t h = std::hash<std::string_view>()(s);
    return uint32_t(h ^ (h >> 32));
  }
  open_index index_;
};
