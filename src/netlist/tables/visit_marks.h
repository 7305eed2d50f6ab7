// Visit marks of the gatepins, with touched-bucket lists so that a reset costs only what the
// last walk marked; the net walks over gatepins and nets; the component-list appends of the
// reachability walks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"

// One set of marks: a byte per gatepin record, by the table's record numbers, plus the buckets
// touched since the last reset. A byte per record rather than a value per slot of every bucket:
// each thread of a parallel walk has its own set, and the first touch of a page is what a fresh
// set costs. Record numbers never change while the table lives, so a set needs no growth with
// the table; records made after init are marked in room added then.
class VisitMarks {
 public:
  void init(int step);   // (re)builds for the step, all marks 0
  void reinit(int step); // resets the touched buckets only
  void clear();
  bool exists() const { return table_ != nullptr; }
  int get(hashref g) const {
    if (!table_) return 0;
    const uint32_t k = table_->record_number(g);
    if (k != KeyedTable<GatepinRec>::NO_RECORD) return k < marks_.size() ? marks_[k] : 0;
    return std::find(loose_.begin(), loose_.end(), g) != loose_.end() ? 1 : 0;
  }
  void mark(hashref g) {
    if (!table_) return;
    const uint32_t k = table_->record_number(g);
    if (k != KeyedTable<GatepinRec>::NO_RECORD) {
      if (k >= marks_.size()) marks_.resize(std::max<size_t>(size_t(k) + 1, table_->record_numbers()), 0);
      marks_[k] = 1;
    } else if (std::find(loose_.begin(), loose_.end(), g) == loose_.end()) {
      loose_.push_back(g);  // a slot that never held a record
    }
    // A copy: push_back takes a reference, and the packed bucket is not 8-byte aligned.
    touched_.push_back(uint64_t(g.bucket));
  }
  const std::vector<uint64_t>& touched() const { return touched_; }
  // Appends a bucket to the touched list (a walk that sets marks itself).
  void modified(uint64_t b) { touched_.push_back(b); }

 private:
  const KeyedTable<GatepinRec>* table_ = nullptr;
  std::vector<uint8_t> marks_;
  std::vector<hashref> loose_;
  std::vector<uint64_t> touched_;
};

extern VisitMarks gatepinhashv;
extern VisitMarks egatepinhash;

inline void init_gatepinhashv(int step) { gatepinhashv.init(step); }
inline void modified_gatepinhashv(uint64_t b) { gatepinhashv.modified(b); }
inline void reinit_gatepinhashv(int step) { gatepinhashv.reinit(step); }
inline void clear_gatepinhashv() { gatepinhashv.clear(); }
inline void init_egatepinhash(int step) { egatepinhash.init(step); }
inline void modified_egatepinhash(uint64_t b) { egatepinhash.modified(b); }
inline void reinit_egatepinhash(int step) { egatepinhash.reinit(step); }
inline void clear_egatepinhash() { egatepinhash.clear(); }
void dump_egatepinhashmod();

// The net-walk scratch list and its size (entries + 1; 0 after an empty recursive walk).
extern hashref_list netcons;
extern uint64_t netconssize;

// Flat set of gatepins connected to g across the hierarchy, each once, depth first.
void get_gatepin_net_gatepin_connections(int step, hashref g);
void get_gatepin_net_gatepincons(int step, hashref g);
// One-level walk without marks; returns netconssize.
uint64_t get_gatepin_net_gatepin_direct_connections(int step, hashref g);
uint64_t get_gatepin_net_direct_gatepincons(int step, hashref g);

// Result-list appends of the walks.
inline void insert_chashlist_chashdepthlist(hashref component, hashref_list& list) { list.push_back(component); }
inline void insert_chashlist_chashdepthlist_clibpinlist(hashref component, int libpin, hashref_list& list,
                                                        std::vector<int>& pins) {
  list.push_back(component);
  pins.push_back(libpin);
}
