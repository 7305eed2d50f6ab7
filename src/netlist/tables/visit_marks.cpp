#include "netlist/tables/visit_marks.h"

#include <cstdio>

#include "shell/messages.h"

VisitMarks gatepinhashv;
VisitMarks egatepinhash;
hashref_list netcons;
uint64_t netconssize = 0;

void VisitMarks::init(int step) {
  table_ = &design[step].gatepins;
  marks_.assign(table_->record_numbers(), 0);
  loose_.clear();
  std::vector<uint64_t>().swap(touched_);
}

void VisitMarks::reinit(int /*step*/) {
  if (table_) {
    for (uint64_t b : touched_)
      for (int s = 0; s < table_->depth(b); ++s) {
        const uint32_t k = table_->record_number(hashref{b, s});
        if (k < marks_.size()) marks_[k] = 0;
      }
    loose_.clear();
  }
  // The list keeps its room: walks reset the marks after every query.
  touched_.clear();
}

void VisitMarks::clear() {
  table_ = nullptr;
  std::vector<uint8_t>().swap(marks_);
  std::vector<hashref>().swap(loose_);
  std::vector<uint64_t>().swap(touched_);
}

void dump_egatepinhashmod() {
  print_divider_line();
  const auto& t = egatepinhash.touched();
  if (!t.empty()) {
    printf("egatepinhashmod: ");
    for (size_t i = 0; i < t.size(); ++i) printf(i + 1 < t.size() ? "%lu, " : "%lu.\n", (unsigned long)t[i]);
  }
  print_divider_line();
}

namespace {
void append_marked(hashref g) {
  netcons.push_back(g);
  egatepinhash.mark(g);
}
}  // namespace

void get_gatepin_net_gatepin_connections(int step, hashref g) {
  if (!egatepinhash.exists())
    egatepinhash.init(step);
  else
    egatepinhash.reinit(step);
  netcons.clear();
  netconssize = 0;
  get_gatepin_net_gatepincons(step, g);
  netconssize = netcons.empty() ? 0 : netcons.size() + 1;
}

void get_gatepin_net_gatepincons(int step, hashref start) {
  // Depth-first with an explicit stack: nets can chain through many module levels.
  const DesignStep& d = design[step];
  // Each frame expands one gatepin completely in the order the recursion would, so the
  // stack holds the gatepins still to be expanded, most recent first.
  struct Frame {
    hashref g;
    int phase;   // 0: net members, 1: gatepin named like the net, 2: net named like g, 3: done
    size_t next; // position in the current list
  };
  std::vector<Frame> frames{{start, 0, 0}};
  while (!frames.empty()) {
    Frame& f = frames.back();
    const GatepinRec& gr = d.gatepins[f.g];
    if (f.phase == 0) {
      if (gr.net.none() || !d.nets.valid(gr.net)) {
        f.phase = 2;
        f.next = 0;
        continue;
      }
      const auto& members = d.nets[gr.net].gatepins;
      while (f.next < members.size() && egatepinhash.get(members[f.next])) ++f.next;
      if (f.next < members.size()) {
        const hashref h = members[f.next++];
        append_marked(h);
        frames.push_back({h, 0, 0});
        continue;
      }
      f.phase = 1;
    }
    if (f.phase == 1) {
      f.phase = 2;
      f.next = 0;
      hashref h;
      if (d.gatepins.find(d.nets.name(gr.net), h) && !egatepinhash.get(h)) {
        append_marked(h);
        frames.push_back({h, 0, 0});
        continue;
      }
    }
    if (f.phase == 2) {
      hashref n;
      if (!d.nets.built() || !d.nets.find(d.gatepins.name(f.g), n)) {
        frames.pop_back();
        continue;
      }
      const auto& members = d.nets[n].gatepins;
      while (f.next < members.size() && egatepinhash.get(members[f.next])) ++f.next;
      if (f.next < members.size()) {
        const hashref h = members[f.next++];
        append_marked(h);
        frames.push_back({h, 0, 0});
        continue;
      }
      frames.pop_back();
    }
  }
}

uint64_t get_gatepin_net_gatepin_direct_connections(int step, hashref g) {
  netcons.clear();
  netconssize = 0;
  return get_gatepin_net_direct_gatepincons(step, g);
}

uint64_t get_gatepin_net_direct_gatepincons(int step, hashref g) {
  const DesignStep& d = design[step];
  const GatepinRec& gr = d.gatepins[g];
  if (!gr.net.none() && d.nets.valid(gr.net)) {
    for (hashref h : d.nets[gr.net].gatepins) netcons.push_back(h);
    hashref h;
    if (d.gatepins.find(d.nets.name(gr.net), h)) netcons.push_back(h);
  }
  const size_t firstlevel = netcons.size();
  for (size_t i = 0; i < firstlevel; ++i) {
    hashref n;
    if (d.nets.built() && d.nets.find(d.gatepins.name(netcons[i]), n))
      for (hashref h : d.nets[n].gatepins) netcons.push_back(h);
  }
  netconssize = netcons.size() + 1;
  return netconssize;
}
