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

// A list of trivially copyable elements whose first N sit in the record itself; longer lists
// move to the heap. Most events have one gatepin and one or two edges each way.
template <class T, unsigned N>
class eventgraph_list {
  static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");

 public:
  using value_type = T;
  eventgraph_list() = default;
  eventgraph_list(const eventgraph_list& o) { assign(o.begin(), o.end()); }
  eventgraph_list(eventgraph_list&& o) noexcept { take(o); }
  eventgraph_list& operator=(const eventgraph_list& o) {
    if (this != &o) {
      clear();
      assign(o.begin(), o.end());
    }
    return *this;
  }
  eventgraph_list& operator=(eventgraph_list&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  ~eventgraph_list() { release(); }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return capacity_ > N ? u_.heap : u_.local; }
  const T* data() const { return capacity_ > N ? u_.heap : u_.local; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }
  void clear() { size_ = 0; }
  void push_back(const T& v) {
    if (size_ == capacity_) grow(capacity_ * 2);
    data()[size_++] = v;
  }
  void pop_back() { --size_; }
  void reserve(size_t n) {
    if (n > capacity_) grow(uint32_t(n));
  }

 private:
  void grow(uint32_t capacity) {
    T* heap = new T[capacity];
    std::memcpy(static_cast<void*>(heap), data(), size_ * sizeof(T));
    release();
    u_.heap = heap;
    capacity_ = capacity;
  }
  void release() {
    if (capacity_ > N) delete[] u_.heap;
    capacity_ = N;
  }
  void assign(const T* b, const T* e) {
    reserve(size_t(e - b));
    std::memcpy(static_cast<void*>(data()), b, size_t(e - b) * sizeof(T));
    size_ = uint32_t(e - b);
  }
  void take(eventgraph_list& o) {
    size_ = o.size_;
    capacity_ = o.capacity_;
    if (capacity_ > N)
      u_.heap = o.u_.heap;
    else
      std::memcpy(static_cast<void*>(u_.local), o.u_.local, size_ * sizeof(T));
    o.size_ = 0;
    o.capacity_ = N;
  }

  uint32_t size_ = 0, capacity_ = N;
  union storage {
    T local[N];
    T* heap;
    storage() {}
  } u_;
};

template <class T, unsigned N, class U>
bool operator==(const eventgraph_list<T, N>& a, const std::vector<U>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Names to indices by open addressing: per slot the index and the name's hash, two 32-bit words
// instead of a heap node holding a second copy of the name. Entries are never removed; the
// names themselves are read through the caller's name_of(index).
class eventgraph_name_index {
 public:
  template <class NameOf>
  int64_t find(std::string_view name, NameOf name_of) const {
    if (slots_.empty()) return -1;
    const uint32_t h = hash(name);
    for (size_t i = h & mask(); slots_[i].index != 0; i = (i + 1) & mask())
      if (slots_[i].hash == h && name_of(slots_[i].index - 1) == name) return int64_t(slots_[i].index - 1);
    return -1;
  }
  // Adds name -> index unless the name is there: then its index and nothing added, else -1.
  template <class NameOf>
  int64_t insert(std::string_view name, uint32_t index, NameOf name_of) {
    if (2 * (count_ + 1) > slots_.size()) rehash(std::max<size_t>(16, 2 * slots_.size()));
    const uint32_t h = hash(name);
    size_t i = h & mask();
    for (; slots_[i].index != 0; i = (i + 1) & mask())
      if (slots_[i].hash == h && name_of(slots_[i].index - 1) == name) return int64_t(slots_[i].index - 1);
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
    uint32_t index;  // node index + 1; 0 marks a free slot
    uint32_t hash;
  };
  static uint32_t hash(std::string_view s) {
    const uint64_t h = std::hash<std::string_view>()(s);
    return uint32_t(h ^ (h >> 32));
  }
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
