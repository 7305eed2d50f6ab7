#include "timing/graph/clock_domains.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "netlist/connectivity/successors.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/clock_relations.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"

SideRecords<gatepinclockdomainhash_record> gatepinclockdomainhash(SideTableKind::Gatepin);

namespace {
// Per analysis (hold, setup): the inputs whose launch entries the other one made again.
std::vector<hashref> remadeentries[2];

// The table, built for `step` when it is absent or belongs to another step.
SideRecords<gatepinclockdomainhash_record>& table_for(int step) {
  if (!gatepinclockdomainhash.at_step(step)) init_gatepinclockdomainhash(step);
  return gatepinclockdomainhash;
}

void print_clock(const clocksarray_record& c) {
  if (c.name.empty())
    printf("\tClock Source %s\n", c.sourcename.c_str());
  else
    printf("\tClock Name: %s, Clock Source %s\n", c.name.c_str(), c.sourcename.c_str());
}

// The timing tables tell the clock domains when they are reset or cleared.
void on_timing_table(TimingTable& table, TimingTableEvent event, int step) {
  if (event == TimingTableEvent::Reset) reset_gatepinclockdomainhash(step, &table);
  if (event == TimingTableEvent::Clear) clear_gatepinclockdomainhash(step);
}
const bool registered = add_timing_table_listener(on_timing_table);
}  // namespace

void clock_capture_side::clear_capture() {
  std::vector<int32_t>().swap(captureclocks);
  std::vector<double>().swap(RATreferencerise);
  std::vector<double>().swap(RATreferencefall);
  std::vector<uint8_t>().swap(captureedges);
}

int clock_capture_side::capture_entry(int clock, int edge) const {
  for (int i = 0; i < capturecount(); ++i)
    if (captureclocks[size_t(i)] == clock && capture_edge(i) == edge) return i;
  return -1;
}

int clock_capture_side::add_capture(int clock, int edge, double none) {
  const int found = capture_entry(clock, edge);
  if (found >= 0) return found;
  captureedges.resize(captureclocks.size(), 0);
  captureclocks.push_back(clock);
  captureedges.push_back(uint8_t(edge));
  RATreferencerise.push_back(none);
  RATreferencefall.push_back(none);
  return capturecount() - 1;
}

bool table_is_longest(const TimingTable& table) { return table.longest(); }

namespace {
uint8_t falling_bit(const std::vector<uint8_t>& bits, size_t k) {
  return k < bits.size() ? uint8_t(bits[k] & LAUNCH_FALLING_EDGE) : uint8_t(0);
}
}  // namespace

int kept_launch_arrivals::entry(int32_t clock, uint8_t edgebit) const {
  for (size_t k = 0; k < clocks.size(); ++k)
    if (clocks[k] == clock && falling_bit(bits, k) == edgebit) return int(k);
  return -1;
}

double gatepinclockdomainhash_record::launch_arrival(bool longest, bool rise, int k) const {
  if (const kept_launch_arrivals* a = holdcapture.kept(longest)) {
    const size_t i = size_t(k);
    const uint8_t edge = launch_edge_bit(k);
    const int j = i < a->clocks.size() && a->clocks[i] == launchclocks[i] && falling_bit(a->bits, i) == edge
                      ? k
                      : a->entry(launchclocks[i], edge);
    if (j >= 0) return (rise ? a->rise : a->fall)[size_t(j)];
    // An entry the kept ones do not have: none for setup; hold reads setup's.
    if (longest) return 0.0;
  }
  if (!longest) return launch_arrival(true, rise, k);
  return (rise ? delayrise : delayfall)[size_t(k)];
}

std::vector<double>& gatepinclockdomainhash_record::write_arrivals(bool longest, bool rise) {
  const size_t n = launchclocks.size();
  if (longest) {
    if (holdcapture.kept(true)) {
      // The kept ones back onto the entries.
      std::vector<double> r(n), f(n);
      for (size_t k = 0; k < n; ++k) r[k] = launch_arrival(true, true, int(k)), f[k] = launch_arrival(true, false, int(k));
      delayrise.swap(r);
      delayfall.swap(f);
      holdcapture.clear_kept(true);
    }
    return rise ? delayrise : delayfall;
  }
  // With one clock, only the clock network has launch entries: the analyses share them.
  const kept_launch_arrivals* a = holdcapture.kept(false);
  if (!a && (n == 0 || clocksnum() < 2)) return rise ? delayrise : delayfall;
  if (!a || a->clocks != launchclocks || a->bits != launchedges()) {
    kept_launch_arrivals m;
    m.clocks = launchclocks;
    m.bits = launchedges();
    m.rise.resize(n);
    m.fall.resize(n);
    for (size_t k = 0; k < n; ++k)
      m.rise[k] = launch_arrival(false, true, int(k)), m.fall[k] = launch_arrival(false, false, int(k));
    holdcapture.make_kept(false) = std::move(m);
  }
  kept_launch_arrivals& h = holdcapture.make_kept(false);
  return rise ? h.rise : h.fall;
}

void gatepinclockdomainhash_record::keep_arrivals_apart(bool longest) {
  // Hold's are kept with their entries already (or are setup's, and stay so).
  if (!longest || holdcapture.kept(true) || launchclocks.empty() || clocksnum() < 2) return;
  kept_launch_arrivals& a = holdcapture.make_kept(true);
  a.clocks = launchclocks;
  a.bits = launchedges();
  a.rise = delayrise;
  a.fall = delayfall;
}

void gatepinclockdomainhash_record::append_launch_from(const gatepinclockdomainhash_record& from, int k) {
  const bool hold = from.holdcapture.kept(false) || holdcapture.kept(false);
  const double hr = from.launch_arrival(false, true, k), hf = from.launch_arrival(false, false, k);
  if (hold) write_arrivals(false, true);
  write_arrivals(true, true);
  launchclocks.push_back(from.launchclocks[size_t(k)]);
  delayrise.push_back(from.launch_arrival(true, true, k));
  delayfall.push_back(from.launch_arrival(true, false, k));
  if (!hold) return;
  std::vector<double>& r = write_arrivals(false, true);
  r.back() = hr;
  std::vector<double>& f = write_arrivals(false, false);
  f.back() = hf;
}

clock_capture_side& gatepinclockdomainhash_record::capture_of(bool longest) {
  return longest ? setupcapture : holdcapture.make();
}
const clock_capture_side& gatepinclockdomainhash_record::capture_of(bool longest) const {
  static const clock_capture_side none;
  if (longest) return setupcapture;
  return holdcapture.get() ? *holdcapture.get() : none;
}

void gatepinclockdomainhash_record::clear_capture() {
  setupcapture.clear_capture();
  holdcapture.reset();
}

void note_launch_entries_remade(hashref port, bool longest) {
  std::vector<hashref>& list = remadeentries[longest ? 0 : 1];
  if (std::find(list.begin(), list.end(), port) == list.end()) list.push_back(port);
}

std::vector<hashref> take_launch_entries_remade(bool longest) {
  std::vector<hashref> list;
  list.swap(remadeentries[longest ? 1 : 0]);
  return list;
}

void init_gatepinclockdomainhash(int step) {
  for (std::vector<hashref>& list : remadeentries) list.clear();
  gatepinclockdomainhash.build_like(design[step].gatepins, step);
}

void clear_gatepinclockdomainhash(int) {
  for (std::vector<hashref>& list : remadeentries) list.clear();
  gatepinclockdomainhash.clear();
}

void reset_gatepinclockdomainhash(int step, const TimingTable* resetting) {
  if (resetting)
    remadeentries[resetting->longest() ? 1 : 0].clear();
  else
    for (std::vector<hashref>& list : remadeentries) list.clear();
  if (!gatepinclockdomainhash.at_step(step)) return;
  const TimingTable& flags = delaylongestgatepinhash.exists() ? delaylongestgatepinhash : delayshortestgatepinhash;
  const bool haveflags = flags.at_step(step);
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  // The pins the clock network feeds outside it (the clock used as data: a top-level output, a
  // flip-flop's data pin) have their launch clocks from the clock walk. A run that keeps the
  // clock network's timing does not walk it again: they keep their launch side.
  std::unordered_set<hashref, hashref_hash> fed;
  if (haveflags && resetting && resetting->at_step(step) && resetting->clocksstate == 1) {
    std::vector<hashref> clocktree;
    gatepinclockdomainhash.for_each([&](hashref g, const gatepinclockdomainhash_record&) {
      if (gatepins.valid(g) && is_clocktree_flag(flags[g].constraint_flag)) clocktree.push_back(g);
    });
    for (const hashref g : clocktree) {
      // The drivers of the clock nets reach the pins those feed; a cell input of the tree (a
      // clock pin, a buffer's input) drives nothing, and asking it for its fan-out warns.
      if (component_pin_direction(step, g) == LIBPIN_INPUT) continue;
      const gatepinflatconns_record* fanout = nullptr;
      get_gatepin_successors(g.bucket, g.slot, fanout, step);
      const size_t n = fanout ? fanout->gatepins.size() : 0;
      for (size_t k = 0; k < n; ++k) {
        const hashref s = flatconns_gatepin(*fanout, k, step);
        if (!s.none() && flags.in_range(s) && !is_clocktree_flag(flags[s].constraint_flag)) fed.insert(s);
      }
    }
  }
  std::vector<hashref> released;
  gatepinclockdomainhash.for_each([&](hashref g, gatepinclockdomainhash_record& r) {
    if (!gatepins.valid(g)) return;
    if (haveflags && is_clocktree_flag(flags[g].constraint_flag)) return;
    if (!resetting)
      r.clear_capture();
    else if (resetting->longest())
      r.setupcapture.clear_capture();
    else
      r.holdcapture.reset();
    if (toplevel_port_direction(g, step) == PORT_INPUT || fed.count(g)) return;
    // The other analysis' references stay for its updates (an update reads them at the end
    // points it does not check again); the launch side is made again by this run.
    if (resetting && r.capture_of(!resetting->longest()).capturecount() > 0) {
      // So are the other analysis' arrivals, kept apart from the entries this run makes.
      r.keep_arrivals_apart(!resetting->longest());
      r.holdcapture.clear_kept(resetting->longest());
      std::vector<int32_t>().swap(r.launchclocks);
      std::vector<double>().swap(r.delayrise);
      std::vector<double>().swap(r.delayfall);
      r.clear_launchedges();
      r.worsecdcslackarrivalrise = r.worsecdcslackarrivalfall = 0.0;
      return;
    }
    released.push_back(g);
  });
  for (hashref g : released) gatepinclockdomainhash.erase(g);
}

namespace {

void insert_clock_domain(gatepinclockdomainhash_record& r, int clock) {
  if (std::find(r.launchclocks.begin(), r.launchclocks.end(), clock) != r.launchclocks.end()) return;
  const bool added = !r.launchclocks.empty();
  r.launchclocks.push_back(clock);
  r.delayrise.push_back(0.0);
  r.delayfall.push_back(0.0);
  // Where entries keep their edges, a new one is the clock's rising edge for both transitions.
  // (DATA_EDGE_RISE_KNOWN | DATA_EDGE_FALL_KNOWN of launch_edges.h).
  if (!r.launchedges().empty()) r.make_launchedges().resize(r.launchclocks.size(), uint8_t(3));
  // Capture data belong to the launch clocks they were computed for. (A record a timing reset
  // kept for the other analysis' references has its launch clocks made again from none.)
  if (added) r.clear_capture();
  r.worsecdcslackarrivalrise = r.worsecdcslackarrivalfall = 0.0;
}

}  // namespace

void insert_clock_domain_to_gatepin(hashref g, int clock, int step) {
  auto& table = table_for(step);
  if (!table.in_range(g)) return;
  insert_clock_domain(table.make(g), clock);
}

void extend_clock_domains_from_gatepin_to_gatepin(hashref from, hashref to, int step) {
  const gatepinclockdomainhash_record* source = get_gatepin_clockdomains(from);
  if (!source) return;
  auto& table = table_for(step);
  if (!table.in_range(to)) return;
  // The records never move, so the source's list is read in place while the target's grows (the
  // clock walk extends every pin of the clock network, and a copy cost an allocation each); a
  // pin extended from itself already holds every clock it has.
  gatepinclockdomainhash_record& target = table.make(to);
  if (&target == source) return;
  for (const int32_t c : source->launchclocks) insert_clock_domain(target, c);
}

bool set_clock_domains_of_gatepin(hashref g, const std::vector<int32_t>& clocks, int step) {
  gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
  if (!r && clocks.empty()) return false;
  bool changed = false;
  if (r) {
    auto listed = [&](int32_t c) { return std::find(clocks.begin(), clocks.end(), c) != clocks.end(); };
    size_t kept = 0;
    const bool edges = !r->launchedges().empty();
    for (size_t k = 0; k < r->launchclocks.size(); ++k) {
      if (!listed(r->launchclocks[k])) continue;
      r->launchclocks[kept] = r->launchclocks[k];
      r->delayrise[kept] = r->delayrise[k];
      r->delayfall[kept] = r->delayfall[k];
      if (edges) r->make_launchedges()[kept] = r->launchedges()[k];
      ++kept;
    }
    if (kept < r->launchclocks.size()) {
      r->launchclocks.resize(kept);
      r->delayrise.resize(kept);
      r->delayfall.resize(kept);
      if (edges) r->make_launchedges().resize(kept);
      // The worst arrivals at an end point were of the clocks that went.
      r->worsecdcslackarrivalrise = r->worsecdcslackarrivalfall = 0.0;
      changed = true;
    }
  }
  for (const int32_t c : clocks) {
    changed = changed || check_clock_domain_exists_in_gatepin(g, c) != 1;
    insert_clock_domain_to_gatepin(g, c, step);
  }
  return changed;
}

gatepinclockdomainhash_record* get_gatepin_clockdomains(hashref g) {
  return gatepinclockdomainhash.exists() ? gatepinclockdomainhash.find(g) : nullptr;
}

int check_clock_domain_exists_in_gatepin(hashref g, int clock) {
  const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
  if (!r) return -1;
  return std::find(r->launchclocks.begin(), r->launchclocks.end(), clock) != r->launchclocks.end() ? 1 : -1;
}

int get_clock_index_from_gatepin_clockdomainhash(hashref g, int clock, int selector) {
  const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
  if (!r || (selector != 0 && selector != 1)) return -1;
  const std::vector<int32_t>& list = selector == 0 ? r->launchclocks : r->shown_capture().captureclocks;
  const auto it = std::find(list.begin(), list.end(), clock);
  return it == list.end() ? -1 : int(it - list.begin());
}

void dump_gatepinclockdomainhash(int step) {
  if (!gatepinclockdomainhash.at_step(step)) return;
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  gatepinclockdomainhash.for_each([&](hashref g, const gatepinclockdomainhash_record& r) {
    if (!gatepins.valid(g)) return;
    print_divider_line();
    printf("Gatepin: %s\n", gatepins.name(g).c_str());
    print_gatepin_clock_domains(r, "");
  });
}

void print_gatepin_clock_domains(const gatepinclockdomainhash_record& r, const char* unknownclock) {
  auto name = [&](int32_t index) {
    return index >= 0 && uint64_t(index) < clocksnum() ? clocksarray[size_t(index)].name.c_str() : unknownclock;
  };
  printf("Number of Launch Clocks: %d\n", r.launchcount());
  for (int k = 0; k < r.launchcount(); ++k) {
    printf("%d: Clock: %s, ", k + 1, name(r.launchclocks[size_t(k)]));
    printf("Clock domain delay (r/f): (%.19lf/%.19lf)\n", r.delayrise[size_t(k)], r.delayfall[size_t(k)]);
  }
  const clock_capture_side& captures = r.shown_capture();
  printf("Number of Capture Clocks: %d\n", captures.capturecount());
  for (int k = 0; k < captures.capturecount(); ++k) {
    printf("%d: Clock: %s, ", k + 1, name(captures.captureclocks[size_t(k)]));
    printf("Clock domain RAT Reference (r/f): (%.19lf/%.19lf)\n", captures.RATreferencerise[size_t(k)],
           captures.RATreferencefall[size_t(k)]);
  }
  print_divider_line();
  for (int32_t launch : r.launchclocks)
    for (int32_t capture : captures.captureclocks) {
      double capturetime = 0, launchtime = 0;
      get_capture_launch_clocks_min_distance_arrival_times(capture, launch, capturetime, launchtime);
      printf("%d, %d: Launch AT, Capture AT = (%.19f, %.19f)\n", launch, capture, launchtime, capturetime);
    }
  printf("Worse CDC Slack AT (cellrise, cellfall): (%.19lf, %.19lf)\n", r.worsecdcslackarrivalrise,
         r.worsecdcslackarrivalfall);
  print_divider_line();
}

void dump_component_pins_clock_domains(int step) {
  const bool table = gatepinclockdomainhash.at_step(step);
  if (table && clocksnum() == 0) {
    print_warning("ERROR: NO Clocks Exist!\n");
    return;
  }
  if (!table && clocksnum() != 1) {
    print_warning("ERROR: Clock Domains Info does NOT Exist!\n");
    return;
  }
  const DesignStep& d = design[step];
  std::string name;
  d.components.for_each([&](hashref, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (!library.libhash.valid(cell)) return;
    for (const libpin_record& p : library.libhash[cell].pins) {
      if (p.direction != LIBPIN_INPUT && p.direction != LIBPIN_OUTPUT) continue;
      name.assign(sl.name).append("/").append(p.name);
      hashref g;
      if (get_gatepinhash_indices(name.c_str(), g, step) != 1) continue;
      if (clocksnum() == 1) {
        printf("Component %s, Pin %s, Clock Domains:\n", sl.name.c_str(), p.name.c_str());
        print_clock(clocksarray[0]);
        continue;
      }
      const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g);
      if (!r) continue;
      printf("Component %s, Pin %s, Clock Domains:\n", sl.name.c_str(), p.name.c_str());
      for (int32_t c : r->launchclocks)
        if (c >= 0 && uint64_t(c) < clocksnum()) print_clock(clocksarray[size_t(c)]);
    }
  });
}

int (*clock_domain_arrival_edge)(const TimingTable& table, hashref pin, bool rise, int step) = nullptr;

int launch_entry_edge(const TimingTable& table, hashref pin, const gatepinclockdomainhash_record& rec, int k,
                      bool rise, int step) {
  const uint8_t bits = rec.launch_edge_bits(k);
  if (bits) {
    if (!(bits & (rise ? LAUNCH_RISE_KNOWN : LAUNCH_FALL_KNOWN))) return -1;
    return (bits & LAUNCH_FALLING_EDGE) ? 1 : 0;
  }
  if (rec.launchcount() == 1 && clock_domain_arrival_edge) return clock_domain_arrival_edge(table, pin, rise, step);
  return 0;
}

bool launch_arrivals::split(const gatepinclockdomainhash_record& r) const {
  bool falling = false;
  for (const item& i : items_) falling = falling || i.edge == 1;
  if (!falling) return false;
  // Two or more clocks: the edge found back along the arrival is that of one of them.
  for (const int32_t c : r.launchclocks)
    if (c != r.launchclocks[0]) return true;
  // One clock: a transition its data reach from both of its edges. (A rise from one edge and a
  // fall from the other are each found back along their arrival.)
  uint8_t edges[2] = {0, 0};  // per transition (rise, fall): the edges that reach it
  for (const item& i : items_) edges[i.rise ? 0 : 1] = uint8_t(edges[i.rise ? 0 : 1] | (1 << i.edge));
  return edges[0] == 3 || edges[1] == 3;
}

void launch_arrivals::collapse(gatepinclockdomainhash_record& r) {
  if (r.launchedges().empty()) return;
  r.clear_launchedges();
  std::vector<int32_t> clocks;
  std::vector<double> rise, fall;
  for (int k = 0; k < r.launchcount(); ++k) {
    const int32_t c = r.launchclocks[size_t(k)];
    if (std::find(clocks.begin(), clocks.end(), c) != clocks.end()) continue;
    clocks.push_back(c);
    rise.push_back(r.delayrise[size_t(k)]);
    fall.push_back(r.delayfall[size_t(k)]);
  }
  r.launchclocks.swap(clocks);
  r.delayrise.swap(rise);
  r.delayfall.swap(fall);
}

void launch_arrivals::rebuild(gatepinclockdomainhash_record& r) const {
  std::vector<int32_t> clocks, seen;
  std::vector<uint8_t> bits;
  for (const int32_t c : r.launchclocks) {
    if (std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    uint8_t edge[2] = {0, 0};  // per edge: the transitions its arrivals reach, and a flag of any
    for (const item& i : items_)
      if (i.clock == c) edge[i.edge] = uint8_t(edge[i.edge] | 8 | (i.rise ? LAUNCH_RISE_KNOWN : LAUNCH_FALL_KNOWN));
    if (!edge[0] && !edge[1]) {
      clocks.push_back(c);
      bits.push_back(uint8_t(LAUNCH_RISE_KNOWN | LAUNCH_FALL_KNOWN));
      continue;
    }
    for (const int e : {0, 1}) {
      if (!edge[e]) continue;
      clocks.push_back(c);
      bits.push_back(uint8_t((edge[e] & (LAUNCH_RISE_KNOWN | LAUNCH_FALL_KNOWN)) | (e == 1 ? LAUNCH_FALLING_EDGE : 0)));
    }
  }
  r.launchclocks.swap(clocks);
  r.delayrise.assign(r.launchclocks.size(), 0.0);
  r.delayfall.assign(r.launchclocks.size(), 0.0);
  r.make_launchedges().swap(bits);
}

int launch_arrivals::entry_of(const gatepinclockdomainhash_record& r, int32_t clock, int edge) {
  for (int k = 0; k < r.launchcount(); ++k) {
    if (r.launchclocks[size_t(k)] != clock) continue;
    if (edge < 0 || ((r.launch_edge_bits(k) & LAUNCH_FALLING_EDGE) ? 1 : 0) == edge) return k;
  }
  return -1;
}
