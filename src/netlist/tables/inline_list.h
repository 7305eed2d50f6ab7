// A list of trivially copyable elements whose first N sit in the record itself; longer lists
// move to the heap. Records that are kept by the million and nearly always hold one or two
// elements (events' edges, SET pulses) then need no heap block and no vector header of their
// own: 8 bytes of counts plus the inline room.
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

template <class T, unsigned N>
class inline_list {
  static_assert(std::is_trivially_copyable<T>::value, "elements are copied as bytes");
  static_assert(N >= 1, "at least one element inline");

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  inline_list() : u_() {}
  inline_list(std::initializer_list<T> values) : u_() { assign(values.begin(), values.end()); }
  inline_list(const std::vector<T>& values) : u_() { assign(values.begin(), values.end()); }  // NOLINT
  inline_list(const inline_list& o) : u_() { assign(o.begin(), o.end()); }
  inline_list(inline_list&& o) noexcept : u_() { take(o); }
  ~inline_list() { release(); }
  inline_list& operator=(const inline_list& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  inline_list& operator=(inline_list&& o) noexcept {
    if (this != &o) {
      release();
      take(o);
    }
    return *this;
  }
  inline_list& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  inline_list& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  // From a vector of another type that converts to T (a wide form of a packed element).
  template <class U, class = std::enable_if_t<!std::is_same<U, T>::value && std::is_convertible<U, T>::value>>
  inline_list& operator=(const std::vector<U>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }  // NOLINT
  // To a vector of the wide form of a packed element.
  template <class U, class = std::enable_if_t<!std::is_same<U, T>::value && std::is_convertible<T, U>::value>>
  operator std::vector<U>() const {  // NOLINT
    return std::vector<U>(begin(), end());
  }

  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  // Bytes of the heap block, none while the elements fit in place.
  size_t heap_bytes() const { return capacity_ > N ? size_t(capacity_) * sizeof(T) : 0; }
  bool empty() const { return size_ == 0; }
  T* data() { return capacity_ > N ? u_.heap : u_.local; }
  const T* data() const { return capacity_ > N ? u_.heap : u_.local; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& at(size_t i) {
    if (i >= size_) throw std::out_of_range("inline_list");
    return data()[i];
  }
  const T& at(size_t i) const {
    if (i >= size_) throw std::out_of_range("inline_list");
    return data()[i];
  }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }
  T& back() { return data()[size_ - 1]; }
  const T& back() const { return data()[size_ - 1]; }

  void reserve(size_t n) {
    if (n <= capacity_) return;
    T* p = static_cast<T*>(std::malloc(n * sizeof(T)));
    if (!p) throw std::bad_alloc();
    if (size_) std::memcpy(static_cast<void*>(p), data(), size_ * sizeof(T));
    if (capacity_ > N) std::free(u_.heap);
    u_.heap = p;
    capacity_ = uint32_t(n);
  }
  void push_back(const T& v) {
    if (size_ == capacity_) {
      const T copy = v;  // v may live in this list
      reserve(size_t(capacity_) * 2);
      data()[size_++] = copy;
      return;
    }
    data()[size_++] = v;
  }
  void pop_back() { --size_; }
  // Inserts [first, last) before `pos` (which must not point into that range).
  template <class It>
  T* insert(const T* pos, It first, It last) {
    const size_t at = size_t(pos - data()), n = size_t(std::distance(first, last));
    if (size_ + n > capacity_) reserve(std::max(size_ + n, size_t(capacity_) * 2));
    T* p = data() + at;
    std::memmove(static_cast<void*>(p + n), p, (size_ - at) * sizeof(T));
    std::copy(first, last, p);
    size_ += uint32_t(n);
    return p;
  }
  // Removes [first, last) (or the element at `first`), keeping the order of the rest; the
  // position after the removed ones.
  T* erase(const T* first, const T* last) {
    T* p = data() + (first - data());
    const size_t n = size_t(last - first);
    std::memmove(static_cast<void*>(p), p + n, size_t(end() - p - n) * sizeof(T));
    size_ -= uint32_t(n);
    return p;
  }
  T* erase(const T* it) { return erase(it, it + 1); }
  void clear() { size_ = 0; }
  void resize(size_t n, const T& v = T()) {
    reserve(n);
    for (size_t i = size_; i < n; ++i) data()[i] = v;
    size_ = uint32_t(n);
  }
  void assign(size_t n, const T& v) {
    size_ = 0;
    resize(n, v);
  }
  template <class It>
  void assign(It first, It last) {
    const size_t n = size_t(std::distance(first, last));
    size_ = 0;
    reserve(n);
    std::copy(first, last, data());
    size_ = uint32_t(n);
  }
  void swap(inline_list& o) noexcept {
    inline_list t(std::move(o));
    o = std::move(*this);
    *this = std::move(t);
  }

  friend bool operator==(const inline_list& a, const inline_list& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }
  friend bool operator!=(const inline_list& a, const inline_list& b) { return !(a == b); }

 private:
  void release() {
    if (capacity_ > N) std::free(u_.heap);
    capacity_ = N;
    size_ = 0;
  }
  void take(inline_list& o) {
    size_ = o.size_;
    capacity_ = o.capacity_;
    if (o.capacity_ > N)
      u_.heap = o.u_.heap;
    else
      std::memcpy(static_cast<void*>(u_.local), o.u_.local, size_ * sizeof(T));
    o.capacity_ = N;
    o.size_ = 0;
  }

  uint32_t size_ = 0, capacity_ = N;
  union storage {
    T local[N];
    T* heap;
    storage() : local() {}
  } u_;
};

template <class T, unsigned N, class U>
bool operator==(const inline_list<T, N>& a, const std::vector<U>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
template <class T, unsigned N, class U>
bool operator==(const std::vector<U>& a, const inline_list<T, N>& b) {
  return b == a;
}
