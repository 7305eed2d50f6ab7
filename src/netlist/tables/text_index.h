// Texts to ints by open addressing, for the readers' name checks (a module's instance names, a
// net's nodes): the texts lie end to end in one buffer in the order they came and the index
// holds their entry numbers, so a hundred thousand names cost no allocation each. Emptied
// without giving its memory back, for the next module or net.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TextIndex {
 public:
  // The value of a text, or -1 when it is not there.
  int find(std::string_view key) const {
    if (index_.empty()) return -1;
    const uint32_t e = index_[find_slot(key, hash(key))];
    return e != 0 ? entries_[e - 1].value : -1;
  }
  bool contains(std::string_view key) const { return !index_.empty() && index_[find_slot(key, hash(key))] != 0; }
  // Adds the text with its value; false (nothing changed) when it is there already.
  bool insert(std::string_view key, int value = 0) {
    if (2 * (entries_.size() + 1) > index_.size()) grow(std::max<size_t>(64, 2 * index_.size()));
    const uint32_t h = hash(key);
    const size_t at = find_slot(key, h);
    if (index_[at] != 0) return false;
    index_[at] = uint32_t(entries_.size() + 1);
    entries_.push_back({text_.size(), uint32_t(key.size()), h, value});
    text_.append(key);
    return true;
  }
  size_t size() const { return entries_.size(); }
  // The k-th text added.
  std::string_view text(size_t k) const {
    return std::string_view(text_).substr(entries_[k].offset, entries_[k].length);
  }
  void reserve(size_t texts) {
    entries_.reserve(texts);
    size_t want = 64;
    while (want < 2 * texts) want *= 2;
    if (want > index_.size()) grow(want);
  }
  // Empty, keeping the memory.
  void clear() {
    if (entries_.size() * 4 < index_.size()) {
      // Few texts in a large index (a small module after a large one): only their slots freed.
      const size_t mask = index_.size() - 1;
      for (size_t k = 0; k < entries_.size(); ++k) {
        size_t at = size_t(entries_[k].hash) & mask;
        while (index_[at] != uint32_t(k + 1)) at = (at + 1) & mask;
        index_[at] = 0;
      }
    } else {
      std::fill(index_.begin(), index_.end(), 0u);
    }
    entries_.clear();
    text_.clear();
  }

 private:
  struct Entry {
    size_t offset;
    uint32_t length;
    uint32_t hash;  // the low half of the text's hash: enough for any index size
    int value;
  };
  static uint32_t hash(std::string_view s) { return uint32_t(std::hash<std::string_view>()(s)); }
  size_t find_slot(std::string_view key, uint32_t h) const {
    const size_t mask = index_.size() - 1;
    for (size_t at = size_t(h) & mask;; at = (at + 1) & mask) {
      const uint32_t e = index_[at];
      if (e == 0) return at;
      const Entry& x = entries_[e - 1];
      if (x.hash == h && x.length == key.size() && std::memcmp(text_.data() + x.offset, key.data(), key.size()) == 0)
        return at;
    }
  }
  void grow(size_t slots) {
    index_.assign(slots, 0u);
    const size_t mask = slots - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
      size_t at = size_t(entries_[k].hash) & mask;
      while (index_[at] != 0) at = (at + 1) & mask;
      index_[at] = uint32_t(k + 1);
    }
  }
  std::vector<Entry> entries_;
  std::string text_;
  std::vector<uint32_t> index_;  // entry number + 1, 0 free; a power of two long
};
