// A sequence kept in one array with one gap in it: an insertion or an erasure first moves the
// gap to its place, shifting only the elements between the two, so that edits following one
// another along the sequence cost what lies between them, not what lies after them (a long row
// edited near one place again and again). Reads by index cost one comparison more than a
// vector's. Storage grows as a vector's does; a copy holds the elements alone.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <vector>

template <class T>
class gap_vector {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as bytes");

  template <bool Const>
  class iter {
    using owner = std::conditional_t<Const, const gap_vector, gap_vector>;

   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const T*, T*>;
    using reference = std::conditional_t<Const, const T&, T&>;

    iter() = default;
    iter(owner* v, size_t i) : v_(v), i_(i) {}
    template <bool C = Const, class = std::enable_if_t<C>>
    iter(const iter<false>& o) : v_(o.v_), i_(o.i_) {}

    reference operator*() const { return (*v_)[i_]; }
    pointer operator->() const { return &(*v_)[i_]; }
    reference operator[](difference_type k) const { return (*v_)[size_t(difference_type(i_) + k)]; }
    iter& operator++() { return ++i_, *this; }
    iter& operator--() { return --i_, *this; }
    iter operator++(int) { iter t = *this; ++i_; return t; }
    iter operator--(int) { iter t = *this; --i_; return t; }
    iter& operator+=(difference_type k) { return i_ = size_t(difference_type(i_) + k), *this; }
    iter& operator-=(difference_type k) { return i_ = size_t(difference_type(i_) - k), *this; }
    friend iter operator+(iter a, difference_type k) { return a += k; }
    friend iter operator+(difference_type k, iter a) { return a += k; }
    friend iter operator-(iter a, difference_type k) { return a -= k; }
    friend difference_type operator-(const iter& a, const iter& b) { return difference_type(a.i_) - difference_type(b.i_); }
    friend bool operator==(const iter& a, const iter& b) { return a.i_ == b.i_; }
    friend bool operator!=(const iter& a, const iter& b) { return a.i_ != b.i_; }
    friend bool operator<(const iter& a, const iter& b) { return a.i_ < b.i_; }
    friend bool operator>(const iter& a, const iter& b) { return a.i_ > b.i_; }
    friend bool operator<=(const iter& a, const iter& b) { return a.i_ <= b.i_; }
    friend bool operator>=(const iter& a, const iter& b) { return a.i_ >= b.i_; }

   private:
    friend class gap_vector;
    template <bool>
    friend class iter;
    owner* v_ = nullptr;
    size_t i_ = 0;
  };

 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = iter<false>;
  using const_iterator = iter<true>;

  gap_vector() = default;
  gap_vector(const gap_vector& o) { *this = o; }
  gap_vector(gap_vector&& o) noexcept { swap(o); }
  gap_vector& operator=(const gap_vector& o) {
    if (this == &o) return *this;
    buf_.resize(o.size_);
    o.copy_out(0, o.size_, buf_.data());
    size_ = gap_ = o.size_;
    return *this;
  }
  gap_vector& operator=(gap_vector&& o) noexcept {
    swap(o);
    return *this;
  }
  void swap(gap_vector& o) noexcept {
    buf_.swap(o.buf_);
    std::swap(size_, o.size_);
    std::swap(gap_, o.gap_);
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return buf_.size(); }
  const T& operator[](size_t i) const { return buf_[at(i)]; }
  T& operator[](size_t i) { return buf_[at(i)]; }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[size_ - 1]; }
  T& front() { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

  // The elements [first, last) as at most two runs of the array: [a, a + an) and [b, b + bn).
  struct runs {
    const T* a;
    size_t an;
    const T* b;
    size_t bn;
  };
  runs runs_of(size_t first, size_t last) const {
    const T* p = buf_.data();
    const size_t g = gaplength();
    if (last <= gap_) return runs{p + first, last - first, p, 0};
    if (first >= gap_) return runs{p + first + g, last - first, p, 0};
    return runs{p + first, gap_ - first, p + gap_ + g, last - gap_};
  }

  // The elements as one run, the gap moved behind them (for a sort of the whole sequence).
  T* packed() {
    move_gap(size_);
    return buf_.data();
  }

  iterator insert(const_iterator pos, const T& value) {
    const size_t i = pos.i_;
    const T v = value;  // `value` may lie in the array
    if (size_ == buf_.size()) grow(i, size_ + 1);
    move_gap(i);
    buf_[gap_] = v;
    ++gap_;
    ++size_;
    return iterator(this, i);
  }
  void push_back(const T& value) { insert(end(), value); }
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    const size_t i = first.i_, n = last.i_ - first.i_;
    if (n == 0) return iterator(this, i);
    move_gap(i);
    size_ -= n;  // the n elements after the gap join it
    return iterator(this, i);
  }
  void clear() { size_ = gap_ = 0; }
  void resize(size_t n, const T& value = T()) {
    if (n <= size_) {
      erase(begin() + std::ptrdiff_t(n), end());
      return;
    }
    if (n > buf_.size()) grow(size_, n);
    move_gap(size_);
    std::fill(buf_.begin() + std::ptrdiff_t(size_), buf_.begin() + std::ptrdiff_t(n), value);
    size_ = gap_ = n;
  }
  void assign(size_t n, const T& value) {
    clear();
    resize(n, value);
  }

 private:
  size_t gaplength() const { return buf_.size() - size_; }
  size_t at(size_t i) const { return i < gap_ ? i : i + gaplength(); }
  void copy_out(size_t first, size_t last, T* out) const {
    const runs r = runs_of(first, last);
    if (r.an) std::memcpy(static_cast<void*>(out), r.a, r.an * sizeof(T));
    if (r.bn) std::memcpy(static_cast<void*>(out + r.an), r.b, r.bn * sizeof(T));
  }
  // The gap starts before element i.
  void move_gap(size_t i) {
    const size_t g = gaplength();
    if (g == 0 || i == gap_) {
      gap_ = i;
      return;
    }
    T* p = buf_.data();
    if (i < gap_)
      std::memmove(static_cast<void*>(p + i + g), p + i, (gap_ - i) * sizeof(T));
    else
      std::memmove(static_cast<void*>(p + gap_), p + gap_ + g, (i - gap_) * sizeof(T));
    gap_ = i;
  }
  // Room for at least n elements, the gap before element i.
  void grow(size_t i, size_t n) {
    const size_t room = std::max<size_t>({n, 2 * buf_.size(), 8});
    std::vector<T> fresh(room);
    copy_out(0, i, fresh.data());
    copy_out(i, size_, fresh.data() + (room - (size_ - i)));
    buf_.swap(fresh);
    gap_ = i;
  }

  std::vector<T> buf_;  // the elements [0, gap_), the gap, the rest up to the end
  size_t size_ = 0;
  size_t gap_ = 0;
};
