// A vector held behind one pointer: 8 bytes in the record that owns it, none of them a heap
// block while the vector is empty. For lists that a record of every component or pin carries
// but only one pass fills (the multi-level clustering's pin lists). Copies are deep.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class boxed_vector {
 public:
  boxed_vector() = default;
  boxed_vector(const boxed_vector& o) : v_(o.empty() ? nullptr : std::make_unique<std::vector<T>>(*o.v_)) {}
  boxed_vector(boxed_vector&&) noexcept = default;
  boxed_vector& operator=(const boxed_vector& o) {
    if (this != &o) v_ = o.empty() ? nullptr : std::make_unique<std::vector<T>>(*o.v_);
    return *this;
  }
  boxed_vector& operator=(boxed_vector&&) noexcept = default;

  bool empty() const { return !v_ || v_->empty(); }
  size_t size() const { return v_ ? v_->size() : 0; }
  size_t capacity() const { return v_ ? v_->capacity() : 0; }
  // n copies of x; an empty result holds no block.
  void assign(size_t n, const T& x) {
    if (n == 0) {
      release();
      return;
    }
    if (!v_) v_ = std::make_unique<std::vector<T>>();
    v_->assign(n, x);
  }
  // Empty again, its storage freed.
  void release() { v_.reset(); }

  T& operator[](size_t i) { return (*v_)[i]; }
  const T& operator[](size_t i) const { return (*v_)[i]; }
  const T* begin() const { return v_ ? v_->data() : nullptr; }
  const T* end() const { return v_ ? v_->data() + v_->size() : nullptr; }

 private:
  std::unique_ptr<std::vector<T>> v_;
};
