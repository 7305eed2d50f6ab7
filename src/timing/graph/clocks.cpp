#include "timing/graph/clocks.h"

#include <algorithm>
#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

std::vector<clocksarray_record> clocksarray;
uint64_t clocksversion = 0;

namespace {
template <class Pred>
void remove_clocks(Pred&& pred) {
  const size_t before = clocksarray.size();
  clocksarray.erase(std::remove_if(clocksarray.begin(), clocksarray.end(), pred), clocksarray.end());
  if (clocksarray.size() != before) ++clocksversion;
  if (clocksarray.empty()) std::vector<clocksarray_record>().swap(clocksarray);
}

const char* clock_type_text(int type) {
  switch (type) {
    case CLOCK_USER_DEFINED: return "User-Defined Clock.";
    case CLOCK_ASYNC_GENERATED: return "Asynchronously Generated Clock.";
    case CLOCK_GENERATED: return "Generated Clock.";
    case CLOCK_VIRTUAL: return "Virtual Clock.";
    default: return "";
  }
}
}  // namespace

long insert_clock(std::string_view sourcename, std::string_view clockname, std::vector<double> rising,
                  std::vector<double> falling, int type, double period, int step) {
  std::string key;
  if (type == CLOCK_USER_DEFINED) {
    const DesignStep& d = design[step];
    if (d.modules.valid(d.topmodule)) key.assign(d.modules.name(d.topmodule)).append("/");
  }
  key.append(sourcename);
  hashref g;
  const bool virtualclock = type == CLOCK_VIRTUAL;
  if (virtualclock && (!sourcename.empty() || clockname.empty())) {
    print_error("ERROR: A virtual clock takes a name and no source.\n");
    return -1;
  }
  if (!virtualclock && get_gatepinhash_indices(key.c_str(), g, step) != 1) {
    print_error("ERROR: Clock gatepin %s not found.\n", key.c_str());
    return -1;
  }
  if (rising.empty() || rising.size() != falling.size()) {
    print_error("ERROR: Clock %s needs rising and falling edges in pairs.\n",
                std::string(clockname.empty() ? sourcename : clockname).c_str());
    return -1;
  }
  clock_waveform_record waveform;
  waveform.rising = std::move(rising);
  waveform.falling = std::move(falling);
  const std::string name(clockname.empty() ? sourcename : clockname);
  ++clocksversion;
  for (size_t i = 0; i < clocksarray.size() && !virtualclock; ++i) {
    clocksarray_record& c = clocksarray[i];
    if (c.source != g || c.step != step) continue;
    print_warning("WARNING: Gatepin %s has already been set as clock source; Overwriting clock entry\n", key.c_str());
    c.period = period;
    c.type = type;
    c.name = name;
    c.waveform = std::move(waveform);
    return long(i);
  }
  clocksarray_record c;
  c.name = name;
  c.sourcename = key;
  c.period = period;
  c.waveform = std::move(waveform);
  c.source = g;
  c.step = step;
  c.type = type;
  clocksarray.push_back(std::move(c));
  return long(clocksarray.size() - 1);
}

long find_clock_by_name(std::string_view name) {
  for (size_t i = 0; i < clocksarray.size(); ++i)
    if (clocksarray[i].name == name) return long(i);
  return -1;
}

long find_clock_by_indices(hashref g) {
  for (size_t i = 0; i < clocksarray.size(); ++i)
    if (!clocksarray[i].source.none() && clocksarray[i].source == g) return long(i);
  return -1;
}

void insert_clock_uncertainty(long index, std::string_view kind, double value) {
  if (index < 0 || size_t(index) >= clocksarray.size()) return;
  clock_uncertainty_record& u = clocksarray[size_t(index)].waveform.uncertainty;
  if (kind == "setup")
    u.setup = value;
  else if (kind == "hold")
    u.hold = value;
  else if (kind == "rise")
    u.rise = value;
  else if (kind == "fall")
    u.fall = value;
}

void dump_clocks() {
  for (size_t i = 0; i < clocksarray.size(); ++i) {
    const clocksarray_record& c = clocksarray[i];
    const clock_uncertainty_record& u = c.waveform.uncertainty;
    printf("Clock (%lu):\n", (unsigned long)i);
    printf("\tName: %s\n", c.name.c_str());
    printf("\tSource: %s\n", c.sourcename.c_str());
    printf("\tPeriod: %.7lf\n", c.period);
    printf("\tAsync. Offset: %.7lf\n", c.asyncoffset);
    printf("\tDuty cycle:\n");
    printf("\t\tUncertainty:\n");
    printf("\t\t\tSetup: %.7lf\n", u.setup);
    printf("\t\t\tHold: %.7lf\n", u.hold);
    printf("\t\t\tRise: %.7lf\n", u.rise);
    printf("\t\t\tFall: %.7lf\n", u.fall);
    printf("\t\tEdges:\n");
    for (uint64_t k = 0; k < c.waveform.edgepairs(); ++k)
      printf("\t\t\tRising: %.7lf, Falling: %.7lf\n", c.waveform.rising[k], c.waveform.falling[k]);
    printf("\tType: %s\n", clock_type_text(c.type));
  }
}

void clear_clocks() {
  if (!clocksarray.empty()) ++clocksversion;
  std::vector<clocksarray_record>().swap(clocksarray);
}

void clear_async_clocks() {
  remove_clocks([](const clocksarray_record& c) { return c.type == CLOCK_ASYNC_GENERATED; });
}

void clear_step_clocks(int step) {
  remove_clocks([step](const clocksarray_record& c) { return c.step == step; });
}
