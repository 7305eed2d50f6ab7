// The per-pulse lists of a SET case. Nearly every case holds a single pulse, and an analysis
// keeps millions of cases: nine std::vectors of one element each cost 216 bytes of headers plus
// nine heap blocks (about 500 bytes for 65 bytes of data). This list keeps its first element
// inline and needs the heap only from the second on: 16 bytes for a one-pulse list.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <class T>
class pulse_list {
  static_assert(std::is_trivially_copyable<T>::value, "pulse_list holds plain values");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  pulse_list() : one_() {}
  pulse_list(std::initializer_list<T> values) : one_() { assign(values.begin(), values.end()); }
  pulse_list(const std::vector<T>& values) : one_() { assign(values.begin(), values.end()); }  // NOLINT
  pulse_list(const pulse_list& o) : one_() { assign(o.begin(), o.end()); }
  pulse_list(pulse_list&& o) noexcept : one_() { take(o); }
  ~pulse_list() { release(); }
  pulse_list& operator=(const pulse_list& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  pulse_list& operator=(pulse_list&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  pulse_list& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT

  size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T* data() { return cap_ > 1 ? heap_ : &one_; }
  const T* data() const { return cap_ > 1 ? heap_ : &one_; }
  T* begin() { return data(); }
  T* end() { return data() + n_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + n_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& at(size_t i) {
    if (i >= n_) throw std::out_of_range("pulse_list");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= n_) throw std::out_of_range("pulse_list");
    return data()[i];
  }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[n_ - 1]; }
  const T& back() const { return data()[n_ - 1]; }

  void reserve(size_t n) {
    if (n <= cap_) return;
    T* p = static_cast<T*>(std::malloc(n * sizeof(T)));
    if (!p) throw std::bad_alloc();
    if (n_) std::memcpy(static_cast<void*>(p), data(), n_ * sizeof(T));
    if (cap_ > 1) std::free(heap_);
    heap_ = p;
    cap_ = uint32_t(n);
  }
  void push_back(const T& v) {
    if (n_ == cap_) {
      const T copy = v;  // v may live in this list
      reserve(size_t(cap_) * 2);
      data()[n_++] = copy;
      return;
    }
    data()[n_++] = v;
  }
  void pop_back() { --n_; }
  void clear() { n_ = 0; }
  void resize(size_t n, const T& v = T()) {
    reserve(n);
    for (size_t i = n_; i < n; ++i) data()[i] = v;
    n_ = uint32_t(n);
  }
  void assign(size_t n, const T& v) {
    n_ = 0;
    resize(n, v);
  }
  template <class It>
  void assign(It first, It last) {
    const size_t n = size_t(std::distance(first, last));
    n_ = 0;
    reserve(n);
    std::copy(first, last, data());
    n_ = uint32_t(n);
  }
  void swap(pulse_list& o) noexcept {
    pulse_list t(std::move(o));
    o = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const pulse_list& a, const pulse_list& b) {
    return a.n_ == b.n_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const pulse_list& a, const pulse_list& b) { return !(a == b); }
  friend bool operator==(const pulse_list& a, const std::vector<T>& b) {
    return a.n_ == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator==(const std::vector<T>& a, const pulse_list& b) { return b == a; }

 private:
  void release() {
    if (cap_ > 1) std::free(heap_);
    cap_ = 1;
    n_ = 0;
  }
  void take(pulse_list& o) {
    n_ = o.n_;
    cap_ = o.cap_;
    if (o.cap_ > 1)
      heap_ = o.heap_;
    else
      one_ = o.one_;
    o.cap_ = 1;
    o.n_ = 0;
  }

  uint32_t n_ = 0, cap_ = 1;
  union {
    T one_;
    T* heap_;
  };
};
