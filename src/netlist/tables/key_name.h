// The names of a keyed table's records, kept in one store per table instead of one string
// each: a string costs 32 bytes in the record and a heap block of its own past 15 characters,
// while a name here costs a pointer in the record and its characters with a 4-byte length in
// large blocks of the table's store. A name stays where it is until its record is erased or
// the table is emptied, so its characters (and c_str()) stay valid while others are added.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// A record's name: read-only, string-like. Empty without storage.
class KeyName {
 public:
  static constexpr size_t npos = std::string::npos;

  KeyName() = default;

  const char* c_str() const { return p_ ? p_ + sizeof(uint32_t) : ""; }
  const char* data() const { return c_str(); }
  size_t size() const {
    if (!p_) return 0;
    uint32_t n;
    std::memcpy(&n, p_, sizeof n);
    return n;
  }
  size_t length() const { return size(); }
  bool empty() const { return size() == 0; }
  std::string_view view() const { return std::string_view(c_str(), size()); }
  operator std::string_view() const { return view(); }  // NOLINT
  operator std::string() const { return std::string(c_str(), size()); }  // NOLINT
  std::string str() const { return std::string(c_str(), size()); }

  char operator[](size_t i) const { return c_str()[i]; }
  char front() const { return c_str()[0]; }
  char back() const { return c_str()[size() - 1]; }
  const char* begin() const { return c_str(); }
  const char* end() const { return c_str() + size(); }

  size_t find(std::string_view s, size_t pos = 0) const { return view().find(s, pos); }
  size_t find(char c, size_t pos = 0) const { return view().find(c, pos); }
  size_t rfind(std::string_view s, size_t pos = npos) const { return view().rfind(s, pos); }
  size_t rfind(char c, size_t pos = npos) const { return view().rfind(c, pos); }
  size_t find_first_of(std::string_view s, size_t pos = 0) const { return view().find_first_of(s, pos); }
  size_t find_last_of(std::string_view s, size_t pos = npos) const { return view().find_last_of(s, pos); }
  size_t find_first_not_of(std::string_view s, size_t pos = 0) const { return view().find_first_not_of(s, pos); }
  int compare(std::string_view s) const { return view().compare(s); }
  int compare(size_t pos, size_t n, std::string_view s) const { return view().compare(pos, n, s); }
  std::string substr(size_t pos = 0, size_t n = npos) const { return std::string(view().substr(pos, n)); }

  friend bool operator==(const KeyName& a, const KeyName& b) { return a.view() == b.view(); }
  friend bool operator!=(const KeyName& a, const KeyName& b) { return a.view() != b.view(); }
  friend bool operator<(const KeyName& a, const KeyName& b) { return a.view() < b.view(); }
  friend bool operator>(const KeyName& a, const KeyName& b) { return a.view() > b.view(); }
  friend bool operator==(const KeyName& a, std::string_view b) { return a.view() == b; }
  friend bool operator!=(const KeyName& a, std::string_view b) { return a.view() != b; }
  friend bool operator<(const KeyName& a, std::string_view b) { return a.view() < b; }
  friend bool operator==(std::string_view a, const KeyName& b) { return a == b.view(); }
  friend bool operator!=(std::string_view a, const KeyName& b) { return a != b.view(); }
  friend bool operator<(std::string_view a, const KeyName& b) { return a < b.view(); }
  friend std::string operator+(const KeyName& a, std::string_view b) {
    std::string s(a.view());
    s.append(b);
    return s;
  }
  friend std::string operator+(std::string_view a, const KeyName& b) {
    std::string s(a);
    s.append(b.view());
    return s;
  }
  friend std::string operator+(const KeyName& a, const KeyName& b) { return a + b.view(); }
  friend std::string operator+(const KeyName& a, char c) {
    std::string s(a.view());
    s.push_back(c);
    return s;
  }
  friend std::ostream& operator<<(std::ostream& o, const KeyName& n) { return o << n.view(); }

 private:
  friend class NameStore;
  explicit KeyName(const char* p) : p_(p) {}
  const char* p_ = nullptr;  // the 4-byte length, then the characters and a NUL
};

// The store of one table's names: blocks that never move.
class NameStore {
 public:
  NameStore() = default;
  NameStore(const NameStore&) = delete;
  NameStore& operator=(const NameStore&) = delete;
  // The blocks move with their names; the store left behind is empty.
  NameStore(NameStore&& o) noexcept { take(o); }
  NameStore& operator=(NameStore&& o) noexcept {
    if (this != &o) {
      clear();
      take(o);
    }
    return *this;
  }

  // Bytes a name takes in the store.
  static size_t footprint(std::string_view s) { return sizeof(uint32_t) + s.size() + 1; }

  KeyName make(std::string_view s) {
    if (s.empty()) return KeyName();
    return place(room(footprint(s)), s);
  }
  // `bytes` contiguous bytes of fresh storage, for names written later with place() (a batch
  // of names filled on several threads at offsets counted ahead).
  char* room(size_t bytes) {
    if (bytes > left_) {
      // Blocks double from a small first one: a table of a few names (a module's ports) keeps
      // a few hundred bytes, a table of a million names a block per 64 KiB.
      const size_t next = std::min(BLOCK, std::max(FIRSTBLOCK, allocated_));
      const size_t size = bytes > next / 4 ? bytes : next;
      blocks_.emplace_back(new char[size]);
      allocated_ += size;
      if (size == next) {
        cur_ = blocks_.back().get();
        left_ = size;
      } else {
        // A large request gets a block of its own; the current block stays in use.
        used_ += bytes;
        return blocks_.back().get();
      }
    }
    char* at = cur_;
    cur_ += bytes;
    left_ -= bytes;
    used_ += bytes;
    return at;
  }
  // Writes s at `at` (footprint(s) bytes) and gives its name.
  static KeyName place(char* at, std::string_view s) {
    if (s.empty()) return KeyName();
    const uint32_t n = uint32_t(s.size());
    std::memcpy(at, &n, sizeof n);
    std::memcpy(at + sizeof n, s.data(), s.size());
    at[sizeof n + s.size()] = '\0';
    return KeyName(at);
  }
  // The name's storage is abandoned (reused when the table is emptied).
  void release(KeyName& n) {
    if (n.p_) abandoned_ += footprint(n.view());
    n = KeyName();
  }
  void clear() {
    std::vector<std::unique_ptr<char[]>>().swap(blocks_);
    cur_ = nullptr;
    left_ = used_ = abandoned_ = allocated_ = 0;
  }
  // Bytes of the blocks.
  size_t bytes() const { return allocated_; }

 private:
  void take(NameStore& o) {
    blocks_.swap(o.blocks_);
    cur_ = o.cur_;
    left_ = o.left_;
    used_ = o.used_;
    abandoned_ = o.abandoned_;
    allocated_ = o.allocated_;
    o.clear();
  }
  static constexpr size_t BLOCK = size_t(64) << 10;
  static constexpr size_t FIRSTBLOCK = 256;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* cur_ = nullptr;
  size_t left_ = 0;
  size_t used_ = 0;
  size_t abandoned_ = 0;
  size_t allocated_ = 0;
};
