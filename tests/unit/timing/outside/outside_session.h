// A session for the readers of outside timing files: files written into a scratch directory,
// read with the counting and the annotation pass as the interface's loads do, and the delays
// they leave on the gatepin connections looked up by name.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../netlist/netlist_test_util.h"
#include "../graph/timing_session.h"
#include "netlist/tables/design_tables.h"
#include "timing/outside/outside_annotation.h"

class OutsideSession : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    saved_ts_ = ts;
    saved_max_ = maxdelay;
    saved_from_ = maxdelayfrom;
    saved_to_ = maxdelayto;
    ts = 1;
    maxdelay = -1.0;
    maxdelayfrom.clear();
    maxdelayto.clear();
  }
  void TearDown() override {
    ts = saved_ts_;
    maxdelay = saved_max_;
    maxdelayfrom = saved_from_;
    maxdelayto = saved_to_;
    TimingSession::TearDown();
  }

  // Every flow step's design and timing data dropped; the cell library stays.
  static void clear_designs() {
    clear_all_timing_data();
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_verilog_designdata(s);
    currentflowstep = 0;
  }

  using Reader = uint64_t (*)(const std::string&, int, int, uint64_t);
  struct Read {
    uint64_t count = 0;   // pass 1
    uint64_t result = 0;  // pass 2 (not run when pass 1 fails)
    std::string out;      // both passes' output, colour escapes removed
  };
  // The interface's load: pass 1; onto the step's own table when it has one (the count must
  // fit), else onto a new table of the counted size; then pass 2.
  Read load_with(Reader reader, const std::string& file, int step = 0) {
    Read r;
    std::string out = captured([&] {
      r.count = reader(file, step, 1, 0);
      if (r.count == OUTSIDE_READ_FAILED) return;
      if (gatepinnum(step) == 0) init_gatepinhash(step, r.count);
      r.result = reader(file, step, 2, gatepinnum(step));
    });
    r.out = without_colour(out);
    return r;
  }
  std::string text_file(const std::string& name, const std::string& text) {
    const std::string f = scratch_.file(name);
    write_file(f, text);
    return f;
  }

  // The connection from -> to of a step: its position in from's list, or -1.
  static long connection(const std::string& from, const std::string& to, int step = 0) {
    const auto& t = design[step].gatepins;
    hashref f, g;
    if (!t.find(from, f) || !t.find(to, g)) return -1;
    const auto& cons = t[f].cons;
    for (size_t k = 0; k < cons.size(); ++k)
      if (cons[k] == g) return long(k);
    return -1;
  }
  // The first (rise) or second (fall) delay entry of a connection; NaN when there is none.
  static double delay(const std::string& from, const std::string& to, int which = 0, int step = 0) {
    const long k = connection(from, to, step);
    if (k < 0) return NAN;
    hashref f;
    design[step].gatepins.find(from, f);
    const auto& x = design[step].gatepins[f].extras;
    if (!x) return NAN;
    const auto& v = x->delays;
    return size_t(k) < v.size() ? (which == 0 ? v[size_t(k)].rise : v[size_t(k)].fall) : NAN;
  }


 private:
  int saved_ts_ = 1;
  double saved_max_ = -1.0;
  std::string saved_from_, saved_to_;
};
