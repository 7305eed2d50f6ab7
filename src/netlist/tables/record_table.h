// Values beside a keyed table, one per record number, in one flat array: for a run that keeps
// a value for every record while the table adds few records or none, and reads them as an
// array (values()). Unlike a side table it does not register for the table's growth, and its
// values move when a record numbered after the build is written (it reads the empty value
// until then).
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

template <class T, class Rec>
class RecordTable {
 public:
  explicit RecordTable(T empty = T{}) : empty_(empty) {}

  // Every record of `table` gets the empty value.
  void build_like(const KeyedTable<Rec>& table) {
    table_ = &table;
    values_.assign(table.record_numbers(), empty_);
  }
  void clear() {
    table_ = nullptr;
    std::vector<T>().swap(values_);
  }
  bool exists() const { return table_ != nullptr; }
  // True when r is a record numbered when the table was built.
  bool has(hashref r) const { return table_ && table_->record_number(r) < values_.size(); }

  T& operator[](hashref r) {
    const uint32_t k = table_->record_number(r);
    if (k < values_.size()) return values_[k];
    if (k == KeyedTable<Rec>::NO_RECORD) return spare_ = empty_;
    values_.resize(size_t(k) + 1, empty_);
    return values_[k];
  }
  const T& operator[](hashref r) const {
    const uint32_t k = table_->record_number(r);
    return k < values_.size() ? values_[k] : empty_;
  }
  // Values by record number.
  std::vector<T>& values() { return values_; }
  const std::vector<T>& values() const { return values_; }

 private:
  const KeyedTable<Rec>* table_ = nullptr;
  std::vector<T> values_;
  T empty_;
  T spare_{};
};
