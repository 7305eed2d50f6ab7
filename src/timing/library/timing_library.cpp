#include "timing/library/timing_library.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/ceff_thresholds.h"
#include "timing/library/functional_classes.h"

std::vector<std::vector<timinghash_slot>> timinghash;
uint64_t timinghashsize = 0;
uint8_t libcornerscount = 0;
std::vector<std::unique_ptr<operatingconditions_record>> operatingconditions;
std::vector<std::unique_ptr<std::string>> cornercomment;
std::unique_ptr<std::string> libraryname;
int libparserfileindex = 0;

int timeunit = -9, capacitanceunit = -12, voltageunit = 0, currentunit = 0;
double inputthresholdpctrise = 0, inputthresholdpctfall = 0, outputthresholdpctrise = 0, outputthresholdpctfall = 0;
double slewlowerthresholdpctrise = 0, slewlowerthresholdpctfall = 0, slewupperthresholdpctrise = 0,
       slewupperthresholdpctfall = 0;
double slewderatefromlibrary = 0, defaultmaxtransition = 0, defaultmaxcapacitance = 0;

std::vector<std::unique_ptr<tarctemplatesarray_record>> tarctemplatesarray;
int activeindex = 0;
std::vector<wireload_record> wireload;
std::vector<wireloadtables_record> wireloadtables;
int defaultwireloadindex = -1, selectedwireloadindex = -1;
std::vector<std::unique_ptr<tcurrentvectortemplatesarray_record>> tcurrentvectortemplatesarray;

namespace {

struct timing_type_name {
  int code;
  const char* name;
};
const timing_type_name timingtypes[] = {
    {1, "combinational"},         {2, "combinational_rise"},     {3, "combinational_fall"},
    {4, "three_state_disable"},   {5, "three_state_enable"},     {6, "three_state_disable_rise"},
    {7, "three_state_enable_rise"}, {8, "three_state_disable_fall"}, {9, "three_state_enable_fall"},
    {100, "rising_edge"},         {101, "falling_edge"},         {102, "preset"},
    {103, "clear"},               {104, "hold_rising"},          {105, "hold_falling"},
    {106, "setup_rising"},        {107, "setup_falling"},        {108, "recovery_rising"},
    {109, "recovery_falling"},    {110, "skew_rising"},          {111, "skew_falling"},
    {112, "removal_rising"},      {113, "removal_falling"},      {114, "min_pulse_width"},
    {115, "minimum_period"},      {116, "max_clock_tree_path"},  {117, "min_clock_tree_path"},
    {118, "non_seq_setup_rising"}, {119, "non_seq_setup_falling"}, {120, "non_seq_hold_rising"},
    {121, "non_seq_hold_falling"}, {122, "nochange_high_high"},  {123, "nochange_high_low"},
    {124, "nochange_low_high"},   {125, "nochange_low_low"},
};

// Fill positions of the table being read.
struct arc_fill_state {
  size_t valueposition = 0;
  int openindexcount = 0;
  size_t indexvalueposition = 0;
  // The table itself, found once when it is opened (every number of it is stored there), and
  // whose cell, pin and corner it belongs to. Null when no table is open.
  timinghash_arc_record* arc = nullptr;
  uint64_t bucket = 0;
  int slot = -1, pin = -1, corner = -1;
  // How the open index group's values are scaled: by the capacitance unit, the time unit, or
  // not at all (0).
  int indexscale = 0;
};
arc_fill_state fill;

current_vector_hook currentvectorhook = nullptr;
pin_function_hook pinfunctionhook = nullptr;

// Every number of a table is scaled by a power of ten of the library's units: the powers a
// unit can ask for are taken once, each the value std::pow gives, so the scaled numbers keep
// their bits.
double pow10i(int e) {
  constexpr int span = 64;
  static const std::array<double, 2 * span + 1> powers = [] {
    std::array<double, 2 * span + 1> p{};
    for (int i = -span; i <= span; ++i) p[size_t(i + span)] = std::pow(10.0, double(i));
    return p;
  }();
  return e >= -span && e <= span ? powers[size_t(e + span)] : std::pow(10.0, double(e));
}

int lastcorner() { return int(libcornerscount) - 1; }

timinghash_arccontainer_record* last_container(uint64_t b, int s, int pin) {
  timinghash_pin_record* p = timing_pin(b, s, lastcorner(), pin);
  if (!p || p->containers.empty()) return nullptr;
  return &p->containers.back();
}

timinghash_arc_record* last_arc(uint64_t b, int s, int pin) {
  timinghash_arccontainer_record* c = last_container(b, s, pin);
  if (!c || c->arcs.empty()) return nullptr;
  return &c->arcs.back();
}

// The table being filled: the one opened last, while its cell and pin are asked for.
timinghash_arc_record* filled_arc(uint64_t b, int s, int pin) {
  if (fill.arc && fill.bucket == b && fill.slot == s && fill.pin == pin && fill.corner == lastcorner()) return fill.arc;
  return last_arc(b, s, pin);
}

// The container of a pin at a corner for the CCS operations (corner rule included).
timinghash_arccontainer_record* ccs_container(uint64_t b, int s, int pin, int corner) {
  if (!timinghash_exists() || corner < 0 || corner >= int(libcornerscount)) return nullptr;
  timinghash_slot* ts = timing_cell(b, s);
  if (!ts || ts->present != 1) return nullptr;
  timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  if (!p || p->containers.empty()) return nullptr;
  return &p->containers.back();
}

timinghash_ccsvectorset_record* ccs_set(uint64_t b, int s, int pin, int rf, int corner) {
  timinghash_arccontainer_record* c = ccs_container(b, s, pin, corner);
  if (!c) return nullptr;
  return rf == 1 ? c->outputcurrentrise.get() : c->outputcurrentfall.get();
}

timinghash_ccsvector_record* ccs_last_vector(uint64_t b, int s, int pin, int rf, int corner) {
  timinghash_ccsvectorset_record* set = ccs_set(b, s, pin, rf, corner);
  if (!set || set->vectors.empty()) return nullptr;
  return set->vectors.back().get();
}

std::unique_ptr<timinghash_cellcorner_record> new_cellcorner(size_t pins, double leakage) {
  auto cc = std::make_unique<timinghash_cellcorner_record>();
  cc->cellleakagepower = leakage;
  cc->pins.resize(pins);
  for (auto& p : cc->pins) p = std::make_unique<timinghash_pin_record>();
  return cc;
}

// Every corner of a present cell holds one record per libhash pin, so that readers of any
// corner find a record for a cell or pin first met while a later corner was read.
void complete_cell_records(timinghash_slot& ts, size_t pins) {
  if (ts.corners.empty()) return;
  while (ts.corners.size() < size_t(libcornerscount)) ts.corners.push_back(new_cellcorner(pins, -1.0));
  for (auto& cc : ts.corners) {
    if (!cc) cc = new_cellcorner(pins, -1.0);
    while (cc->pins.size() < pins) cc->pins.push_back(std::make_unique<timinghash_pin_record>());
    for (auto& p : cc->pins)
      if (!p) p = std::make_unique<timinghash_pin_record>();
  }
}

timinghash_slot* grow_slot(uint64_t b, int s) {
  if (b == 0 || b >= timinghash.size() || s < 0 || s >= HASHDEPTH) return nullptr;
  auto& bk = timinghash[b];
  if (bk.size() <= size_t(s)) bk.resize(size_t(s) + 1);
  return &bk[s];
}

}  // namespace

const char* liberty_timing_type_name(int code) {
  for (const auto& t : timingtypes)
    if (t.code == code) return t.name;
  return nullptr;
}

int liberty_timing_type_code(const std::string& name) {
  for (const auto& t : timingtypes)
    if (name == t.name) return t.code;
  return 0;
}

// ---------------------------------------------------------------- templates and wire loads

size_t tarctemplatesarray_record::valuecount() const {
  size_t p = 1;
  for (int l : indexlengths) p *= size_t(std::max(l, 0));
  return p;
}

int insert_tarctemplate(const std::string& name) {
  auto t = std::make_unique<tarctemplatesarray_record>();
  t->name = name;
  tarctemplatesarray.push_back(std::move(t));
  return 0;
}

void insert_variable_type(const std::string& name) {
  if (tarctemplatesarray.empty()) return;
  auto& t = *tarctemplatesarray.back();
  t.variablenames.push_back(name);
  t.indexlengths.push_back(0);
  t.indexvalues.emplace_back();
}

bool insert_template_index_val(double value) {
  if (tarctemplatesarray.empty()) return false;
  auto& t = *tarctemplatesarray.back();
  if (activeindex < 0 || activeindex >= t.variablecount()) return false;
  const bool cap = t.variablenames[activeindex].find("capacitance") != std::string::npos;
  t.indexvalues[activeindex].push_back(cap ? adjust_capacitance(value) : adjust_time(value));
  t.indexlengths[activeindex]++;
  return true;
}

const tarctemplatesarray_record* find_tarctemplate(const std::string& name) {
  for (const auto& t : tarctemplatesarray)
    if (t->name == name) return t.get();
  return nullptr;
}

const tarctemplatesarray_record* find_tarctemplate_latest(const std::string& name) {
  for (auto it = tarctemplatesarray.rbegin(); it != tarctemplatesarray.rend(); ++it)
    if ((*it)->name == name) return it->get();
  return nullptr;
}

void drop_repeated_tarctemplate() {
  if (tarctemplatesarray.size() < 2) return;
  const auto& t = *tarctemplatesarray.back();
  for (size_t i = 0; i + 1 < tarctemplatesarray.size(); ++i) {
    const auto& o = *tarctemplatesarray[i];
    if (o.name == t.name && o.variablenames == t.variablenames && o.indexlengths == t.indexlengths &&
        o.indexvalues == t.indexvalues) {
      tarctemplatesarray.pop_back();
      return;
    }
  }
}

void drop_repeated_output_current_template() {
  if (tcurrentvectortemplatesarray.size() < 2) return;
  const auto& t = *tcurrentvectortemplatesarray.back();
  for (size_t i = 0; i + 1 < tcurrentvectortemplatesarray.size(); ++i) {
    const auto& o = *tcurrentvectortemplatesarray[i];
    bool same = o.name == t.name;
    for (int k = 0; k < 3 && same; ++k)
      same = o.variable[k] == t.variable[k] && o.index[k] == t.index[k] && o.indexlength[k] == t.indexlength[k];
    if (same) {
      tcurrentvectortemplatesarray.pop_back();
      return;
    }
  }
}

int allocate_wireload() {
  wireload.emplace_back();
  return int(wireload.size());
}

int allocate_wireloadtables() {
  wireloadtables.emplace_back();
  return int(wireloadtables.size());
}

void allocate_wl_table_attributes(double fanout) {
  if (wireloadtables.empty()) return;
  auto& w = wireloadtables.back();
  w.fanouts.push_back(fanout);
  w.capacitances.push_back(0);
  w.resistances.push_back(0);
  w.areas.push_back(0);
  w.lengths.push_back(0);
}

static int wl_table_point(double fanout) {
  if (wireloadtables.empty()) return -1;
  auto& w = wireloadtables.back();
  for (size_t i = 0; i < w.fanouts.size(); ++i)
    if (w.fanouts[i] == fanout) return int(i);
  allocate_wl_table_attributes(fanout);
  return int(w.fanouts.size()) - 1;
}

double insert_wl_table_fanout_capacitance(double fanout, double value) {
  const int i = wl_table_point(fanout);
  if (i < 0) return 0;
  return wireloadtables.back().capacitances[i] = adjust_capacitance(value);
}
void insert_wl_table_fanout_resistance(double fanout, double value) {
  const int i = wl_table_point(fanout);
  if (i >= 0) wireloadtables.back().resistances[i] = value;
}
void insert_wl_table_fanout_area(double fanout, double value) {
  const int i = wl_table_point(fanout);
  if (i >= 0) wireloadtables.back().areas[i] = value;
}
void insert_wl_table_fanout_length(double fanout, double value) {
  const int i = wl_table_point(fanout);
  if (i >= 0) wireloadtables.back().lengths[i] = value;
}

int find_wireload(const std::string& name) {
  for (size_t i = 0; i < wireload.size(); ++i)
    if (wireload[i].name == name) return int(i);
  return -1;
}

double get_wireload_value(int index, int fanout) {
  const double f = fanout;
  if (!wireload.empty()) {
    if (index < 0 || size_t(index) >= wireload.size()) return 0;
    const auto& w = wireload[index];
    if (w.fanouts.empty()) return 0;
    for (size_t i = 0; i < w.fanouts.size(); ++i)
      if (w.fanouts[i] == f) return w.capacitance * w.lengths[i];
    return w.capacitance * w.lengths.back();
  }
  if (!wireloadtables.empty()) {
    if (index < 0 || size_t(index) >= wireloadtables.size()) return 0;
    const auto& w = wireloadtables[index];
    if (w.fanouts.empty()) return 0;
    if (f <= w.fanouts[0]) return w.capacitances[0];
    for (size_t i = 1; i < w.fanouts.size(); ++i) {
      if (w.fanouts[i] == f) return w.capacitances[i];
      if (w.fanouts[i] > f) {
        const double c0 = w.capacitances[i - 1], c1 = w.capacitances[i];
        if (c0 == c1) return c0;
        const double f0 = w.fanouts[i - 1], f1 = w.fanouts[i];
        return c0 + (c1 - c0) * (f - f0) / (f1 - f0);
      }
    }
    return w.capacitances.back();
  }
  return 0;
}

// ---------------------------------------------------------------- CCS templates

int tcurrentvectortemplatesarray_record::timeposition() const {
  for (int i = 0; i < 3; ++i)
    if (variable[i] == CCSVAR_TIME) return i;
  return -1;
}

int tcurrentvectortemplatesarray_record::timeindexlength() const {
  const int p = timeposition();
  return p < 0 ? 0 : indexlength[p];
}

int timinghash_ccsvector_record::pointcount() const {
  int n = templ ? templ->timeindexlength() : int(timevalues.size());
  if (integrated) --n;
  return std::max(n, 0);
}

void insert_output_current_template(const char* name) {
  if (!name) return;
  auto t = std::make_unique<tcurrentvectortemplatesarray_record>();
  t->name = name;
  tcurrentvectortemplatesarray.push_back(std::move(t));
}

void insert_output_current_template_index_type(int templ, int position, int code) {
  if (templ < 0 || size_t(templ) >= tcurrentvectortemplatesarray.size() || position < 1 || position > 3) return;
  auto& t = *tcurrentvectortemplatesarray[templ];
  for (int i = position - 1; i < 3; ++i) t.variable[i] = code;
}

void insert_output_current_template_index_values(int templ, int position, double value) {
  if (templ < 0 || size_t(templ) >= tcurrentvectortemplatesarray.size() || position < 1 || position > 3) return;
  auto& t = *tcurrentvectortemplatesarray[templ];
  t.index[position - 1].push_back(value);
  t.indexlength[position - 1]++;
}

int find_current_vector_template_by_name(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < tcurrentvectortemplatesarray.size(); ++i)
    if (tcurrentvectortemplatesarray[i]->name == name) return int(i);
  return -1;
}

// ---------------------------------------------------------------- access

bool timinghash_exists() { return !timinghash.empty(); }

bool cell_has_timing_data(uint64_t bucket, int slot) {
  // Every cell known when a corner is allocated gets records for it (a LEF macro too): what a
  // Liberty file gave is told by its pins.
  const timinghash_slot* ts = timing_cell(bucket, slot);
  if (!ts) return false;
  for (const auto& corner : ts->corners)
    if (corner)
      for (const auto& pin : corner->pins)
        if (pin && pin->timinginfopresent == 1) return true;
  return false;
}

// ---------------------------------------------------------------- units

double convert_units(int from, int to, double value) { return value * pow10i(from - to); }
double adjust_time(double x) { return convert_units(timeunit, -9, x); }
double adjust_capacitance(double x) { return convert_units(capacitanceunit, -12, x); }
double adjust_voltage(double x) { return x * pow10i(voltageunit); }
double adjust_current(double x) { return x * pow10i(currentunit + 3); }
double adjust_resistance(int exponent, double x) { return x * pow10i(exponent - 3); }

// Exponent of a unit text: the last occurrence of the first letter, else of the second,
// then the integer from the first '1'. False when the text has neither letter or no '1'.
static bool parse_unit_text(const std::string& text, char first, int firstbase, char second, int secondbase,
                            int* exponent) {
  size_t at = text.rfind(first);
  int base = firstbase;
  if (at == std::string::npos) {
    at = text.rfind(second);
    base = secondbase;
  }
  if (at == std::string::npos) return false;
  const std::string head = text.substr(0, at);
  const size_t one = head.find('1');
  if (one == std::string::npos) return false;
  const long n = std::strtol(head.c_str() + one, nullptr, 10);
  if (n <= 0) return false;
  *exponent = base + int(std::floor(std::log10(double(n)) + 1e-9));
  return true;
}

void insert_time_unit(const std::string& text) {
  if (!parse_unit_text(text, 'p', -12, 'n', -9, &timeunit)) print_error("ERROR: Time Unit %s not supported.", text.c_str());
}
void insert_voltage_unit(const std::string& text) {
  if (!parse_unit_text(text, 'm', -3, 'V', 0, &voltageunit))
    print_error("ERROR: Voltage Unit %s not supported.", text.c_str());
}
void insert_current_unit(const std::string& text) {
  if (!parse_unit_text(text, 'u', -6, 'm', -3, &currentunit))
    print_error("ERROR: Current Unit %s not supported.", text.c_str());
}
void insert_capacitance_unit(int exponent, double factor) {
  capacitanceunit = exponent + (factor > 0 ? int(std::floor(std::log10(factor) + 1e-9)) : 0);
}
void init_lib_units() {
  timeunit = -9;
  capacitanceunit = -12;
  voltageunit = 0;
}

void unit_parts(int exponent, int* number, char* prefix) {
  int q = exponent >= 0 ? exponent / 3 : -((-exponent + 2) / 3);
  int r = exponent - 3 * q;
  *number = r == 0 ? 1 : (r == 1 ? 10 : 100);
  switch (q) {
    case 2: *prefix = 'M'; break;
    case 1: *prefix = 'K'; break;
    case -1: *prefix = 'm'; break;
    case -2: *prefix = 'u'; break;
    case -3: *prefix = 'n'; break;
    case -4: *prefix = 'p'; break;
    case -5: *prefix = 'f'; break;
    case -6: *prefix = 'a'; break;
    default: *prefix = 0; break;
  }
}

std::string unit_text(int exponent, char unitletter) {
  int n;
  char p;
  unit_parts(exponent, &n, &p);
  std::string s = std::to_string(n);
  if (p) s += p;
  s += unitletter;
  return s;
}

void dump_time_unit(FILE* out) { fprintf(out, "%s\n", unit_text(timeunit, 's').c_str()); }
void dump_capacitance_unit(FILE* out) { fprintf(out, "%s\n", unit_text(capacitanceunit, 'F').c_str()); }
void dump_voltage_unit(FILE* out) { fprintf(out, "%s\n", unit_text(voltageunit, 'V').c_str()); }
void dump_current_unit(FILE* out) { fprintf(out, "%s\n", unit_text(currentunit, 'A').c_str()); }

// ---------------------------------------------------------------- library name and corners

int insert_library_name(const std::string& name) {
  if (!libraryname) {
    libraryname = std::make_unique<std::string>(name);
    return 1;
  }
  return *libraryname == name ? 1 : -1;
}

static operatingconditions_record* current_corner() {
  if (libcornerscount == 0 || operatingconditions.size() < libcornerscount) return nullptr;
  return operatingconditions[libcornerscount - 1].get();
}

void insert_corner_name(const std::string& name) {
  if (auto* c = current_corner()) c->name = std::make_unique<std::string>(name);
}
void insert_process_label(const std::string& label) {
  if (auto* c = current_corner()) c->processlabel = std::make_unique<std::string>(label);
}

static bool corner_value(double* field, double stored, double written, const char* what) {
  if (libparserfileindex == 0) {
    *field = stored;
    return true;
  }
  if (*field != stored) {
    print_error("ERROR: Inconsistent %s Value %lf!\n", what, written);
    return false;
  }
  return true;
}

bool insert_process(double value) {
  auto* c = current_corner();
  return !c || corner_value(&c->process, value, value, "Process");
}
bool insert_temperature(double value) {
  auto* c = current_corner();
  return !c || corner_value(&c->temperature, value, value, "Temperature");
}
bool insert_voltage(double value) {
  auto* c = current_corner();
  return !c || corner_value(&c->voltage, adjust_voltage(value), value, "Voltage");
}
void insert_nominal_voltage(double value) {
  if (auto* c = current_corner()) c->nominalvoltage = adjust_voltage(value);
}

int find_libcorner(const std::string& name) {
  for (size_t i = 0; i < operatingconditions.size(); ++i)
    if (operatingconditions[i]->name && *operatingconditions[i]->name == name) return int(i);
  return -1;
}

// ---------------------------------------------------------------- creation

void init_timinghash(uint64_t n) {
  fill.arc = nullptr;
  clear_functionally_identical_components();
  timinghashsize = n;
  timinghash.clear();
  timinghash.resize(n + 1);
  // Slots are materialised up to the deepest used libhash slot of each bucket.
  library.libhash.for_each([](hashref r, auto&) {
    if (r.bucket < timinghash.size()) grow_slot(r.bucket, r.slot);
  });
  wireload.clear();
  wireloadtables.clear();
  operatingconditions.clear();
  cornercomment.clear();
  libcornerscount = 0;
  allocate_corner(nullptr);
  tarctemplatesarray.clear();
  insert_tarctemplate("scalar");
  auto& s = *tarctemplatesarray.back();
  s.variablenames.push_back("scalar");
  s.indexlengths.push_back(1);
  s.indexvalues.push_back({0.0});
  init_ceff_default_thresholds();
}

operatingconditions_record* allocate_corner(const char* comment) {
  fill.arc = nullptr;
  ++libcornerscount;
  const size_t c = libcornerscount;
  library.libhash.for_each([c](hashref r, auto& slot) {
    timinghash_slot* ts = grow_slot(r.bucket, r.slot);
    if (!ts) return;
    ts->present = 1;
    const size_t pins = slot.rec.pins.size();
    complete_cell_records(*ts, pins);
    while (ts->corners.size() < c) ts->corners.push_back(new_cellcorner(pins, -1.0));
  });
  cornercomment.push_back(comment ? std::make_unique<std::string>(comment) : nullptr);
  operatingconditions.push_back(std::make_unique<operatingconditions_record>());
  return operatingconditions.back().get();
}

void allocate_timinghash_component_corner(uint64_t bucket, int slot) {
  if (!library.libhash.built()) {
    print_error("ERROR: Libhash is NOT Allocated!");
    return;
  }
  if (!timinghash_exists()) {
    print_error("ERROR: Timing Library does NOT Exist!");
    return;
  }
  libcell_record* cell = get_libcell(bucket, slot);
  if (!cell) {
    print_error("ERROR: NO Component Exists on Indices (%ld, %d)!", long(bucket), slot);
    return;
  }
  timinghash_slot* ts = grow_slot(bucket, slot);
  if (!ts || !ts->corners.empty()) return;
  // One record per corner, so that every corner's readers find the cell.
  for (size_t c = 0; c < size_t(libcornerscount); ++c)
    ts->corners.push_back(new_cellcorner(0, c + 1 == libcornerscount ? 0.0 : -1.0));
  ts->present = 1;
}

void allocate_timinghash_pin(uint64_t bucket, int slot, int pin) {
  fill.arc = nullptr;
  if (!timinghash_exists()) {
    print_error("ERROR: Timing Library Does NOT Exist!");
    return;
  }
  timinghash_slot* ts = timing_cell(bucket, slot);
  if (!ts || ts->corners.empty() || pin < 0) return;
  // Every corner gets the record; the last one starts afresh.
  for (size_t c = 0; c < ts->corners.size(); ++c) {
    auto& cc = ts->corners[c];
    if (!cc) cc = new_cellcorner(0, -1.0);
    const size_t old = cc->pins.size();
    if (old < size_t(pin) + 1) cc->pins.resize(size_t(pin) + 1);
    for (size_t k = old; k < cc->pins.size(); ++k) cc->pins[k] = std::make_unique<timinghash_pin_record>();
    if (int(c) == lastcorner()) cc->pins[pin] = std::make_unique<timinghash_pin_record>();
  }
}

void set_timing_info_present(uint64_t bucket, int slot) {
  if (timinghash_slot* ts = grow_slot(bucket, slot)) ts->present = 1;
}

void set_pin_timing_info_present(uint64_t bucket, int slot, int pin) {
  if (auto* p = timing_pin(bucket, slot, lastcorner(), pin)) p->timinginfopresent = 1;
}

timinghash_pin_record* allocate_tarccontainer_parse(uint64_t bucket, int slot, int pin) {
  fill.arc = nullptr;
  timinghash_pin_record* p = timing_pin(bucket, slot, lastcorner(), pin);
  if (!p) return nullptr;
  p->containers.emplace_back();
  return p;
}

bool allocate_arc(uint64_t bucket, int slot, int pin, const std::string& arcname, const std::string& templname) {
  fill = arc_fill_state{};
  timinghash_arccontainer_record* c = last_container(bucket, slot, pin);
  const tarctemplatesarray_record* t = find_tarctemplate_latest(templname);
  if (!c || !t) return false;
  c->arcnames.push_back(arcname);
  c->arcs.emplace_back();
  c->arcs.back().templ = t;
  c->arcs.back().values.assign(t->valuecount(), 0.0);
  fill.arc = &c->arcs.back();
  fill.bucket = bucket;
  fill.slot = slot;
  fill.pin = pin;
  fill.corner = lastcorner();
  return true;
}

bool allocate_arc_LUT_index(uint64_t bucket, int slot, int pin, char letter) {
  timinghash_arc_record* a = filled_arc(bucket, slot, pin);
  if (!a || !a->templ) return false;
  const int k = fill.openindexcount;
  // The group's digit names the template variable it gives points for (a table may give
  // index_2 alone, or before index_1): its length and units are that variable's.
  const int variable = letter - '1';
  if (k >= a->templ->variablecount() || variable < 0 || variable >= a->templ->variablecount()) return false;
  a->indexvalues.emplace_back(size_t(std::max(a->templ->indexlengths[size_t(variable)], 0)), 0.0);
  a->indexletters.push_back(letter);
  fill.openindexcount = k + 1;
  a->indexcount = k + 1;
  fill.indexvalueposition = 0;
  const std::string& var = a->templ->variablenames[size_t(variable)];
  fill.indexscale = var.find("capacitance") != std::string::npos ? 1
                    : var.find("transition") != std::string::npos || var.find("time") != std::string::npos ? 2
                                                                                                            : 0;
  return true;
}

// ---------------------------------------------------------------- filling

void insert_relatedpin(uint64_t b, int s, int pin, int related) {
  if (auto* c = last_container(b, s, pin)) c->relatedpin = related;
}
void insert_unateness(uint64_t b, int s, int pin, int sense) {
  if (auto* c = last_container(b, s, pin)) c->timingsense = sense;
}
void insert_timingtype(uint64_t b, int s, int pin, int type) {
  if (auto* c = last_container(b, s, pin)) c->timingtype = int16_t(type);
}
void insert_when(uint64_t b, int s, int pin, const std::string& text) {
  if (auto* c = last_container(b, s, pin)) c->when = std::make_unique<std::string>(text);
}
void insert_sdfcond(uint64_t b, int s, int pin, const std::string& text) {
  if (auto* c = last_container(b, s, pin)) c->sdfcond = std::make_unique<std::string>(text);
}

bool insert_LUT_index_value(uint64_t b, int s, int pin, double value) {
  timinghash_arc_record* a = filled_arc(b, s, pin);
  if (!a || !a->templ || fill.openindexcount < 1 || size_t(fill.openindexcount) > a->indexvalues.size()) return false;
  auto& idx = a->indexvalues[fill.openindexcount - 1];
  if (fill.indexvalueposition >= idx.size()) return false;
  double v = 0.0;
  if (fill.indexscale == 1)
    v = adjust_capacitance(value);
  else if (fill.indexscale == 2)
    v = adjust_time(value);
  idx[fill.indexvalueposition++] = v;
  return true;
}

size_t arc_LUT_values_missing(uint64_t b, int s, int pin) {
  const timinghash_arc_record* a = filled_arc(b, s, pin);
  return a && fill.valueposition < a->values.size() ? a->values.size() - fill.valueposition : 0;
}

size_t arc_LUT_index_values_missing(uint64_t b, int s, int pin) {
  const timinghash_arc_record* a = filled_arc(b, s, pin);
  if (!a || fill.openindexcount < 1 || size_t(fill.openindexcount) > a->indexvalues.size()) return 0;
  const size_t want = a->indexvalues[size_t(fill.openindexcount - 1)].size();
  return fill.indexvalueposition < want ? want - fill.indexvalueposition : 0;
}

static bool store_lut_value(uint64_t b, int s, int pin, double v) {
  timinghash_arc_record* a = filled_arc(b, s, pin);
  if (!a || fill.valueposition >= a->values.size()) return false;
  a->values[fill.valueposition++] = v;
  return true;
}

bool insert_arc_LUT_value(uint64_t b, int s, int pin, double value) {
  return store_lut_value(b, s, pin, adjust_time(value));
}
bool insert_capacitance_arc_LUT_value(uint64_t b, int s, int pin, double value) {
  return store_lut_value(b, s, pin, adjust_capacitance(value));
}
void insert_arc_OCV_sigma_type(uint64_t b, int s, int pin, int code) {
  if (auto* a = last_arc(b, s, pin)) a->ocvsigmatype = code;
}

static const char* seqgroup_word(int type) {
  switch (type) {
    case SEQ_FF: return "FF";
    case SEQ_FF_BANK: return "FF Bank";
    case SEQ_LATCH: return "Latch";
    case SEQ_LATCH_BANK: return "Latch Bank";
    case SEQ_STATETABLE: return "Sequential Complex";
    default: return nullptr;
  }
}

void insert_seqgroup(uint64_t bucket, int slot, int type) {
  timinghash_slot* ts = grow_slot(bucket, slot);
  if (!ts) return;
  auto& g = ts->seqgroup;
  if (g.type == SEQ_NONE || g.type == type) {
    g.type = type;
    return;
  }
  const char* old = seqgroup_word(g.type);
  print_warning("WARNING: Library Cell %s Sequential Group Type is already set to %s!\n",
                get_libcell_name(bucket, slot).c_str(), old ? old : "");
  if (const char* w = seqgroup_word(type)) print_warning("WARNING: Redefining Sequential Group Type to %s!\n", w);
}

#define PIN_SETTER(fn, field, conv)                                  \
  double fn(uint64_t b, int s, int pin, double value) {              \
    timinghash_pin_record* p = timing_pin(b, s, lastcorner(), pin);  \
    const double v = conv(value);                                    \
    if (p) p->field = v;                                             \
    return v;                                                        \
  }
PIN_SETTER(insert_capacitance, capacitance, adjust_capacitance)
PIN_SETTER(insert_risecapacitance, risecapacitance, adjust_capacitance)
PIN_SETTER(insert_fallcapacitance, fallcapacitance, adjust_capacitance)
PIN_SETTER(insert_maxcapacitance, maxcapacitance, adjust_capacitance)
PIN_SETTER(insert_risetransition, risetransition, adjust_time)
PIN_SETTER(insert_falltransition, falltransition, adjust_time)
PIN_SETTER(insert_maxtransition, maxtransition, adjust_time)
PIN_SETTER(insert_min_pulse_width_high, minpulsewidthhigh, adjust_time)
PIN_SETTER(insert_min_pulse_width_low, minpulsewidthlow, adjust_time)
#undef PIN_SETTER

void insert_risecapacitance_range(uint64_t b, int s, int pin, double low, double high) {
  timinghash_pin_record* p = timing_pin(b, s, lastcorner(), pin);
  if (!p) return;
  if (!p->risecapacitancerange) p->risecapacitancerange.reset(new double[2]);
  p->risecapacitancerange[0] = adjust_capacitance(low);
  p->risecapacitancerange[1] = adjust_capacitance(high);
}
void insert_fallcapacitance_range(uint64_t b, int s, int pin, double low, double high) {
  timinghash_pin_record* p = timing_pin(b, s, lastcorner(), pin);
  if (!p) return;
  if (!p->fallcapacitancerange) p->fallcapacitancerange.reset(new double[2]);
  p->fallcapacitancerange[0] = adjust_capacitance(low);
  p->fallcapacitancerange[1] = adjust_capacitance(high);
}

// ---------------------------------------------------------------- CCS vectors

static void insert_current_set(uint64_t b, int s, int pin, int corner, int rf) {
  timinghash_arccontainer_record* c = ccs_container(b, s, pin, corner);
  if (!c) return;
  auto& set = rf == 1 ? c->outputcurrentrise : c->outputcurrentfall;
  if (set) return;
  set = std::make_unique<timinghash_ccsvectorset_record>();
  set->kind = char(rf == 1 ? 1 : 0);
}
void insert_output_current_rise_arc(uint64_t b, int s, int pin, int corner) { insert_current_set(b, s, pin, corner, 1); }
void insert_output_current_fall_arc(uint64_t b, int s, int pin, int corner) { insert_current_set(b, s, pin, corner, 0); }

bool insert_current_vector(const std::string& templ, uint64_t b, int s, int pin, int rf, int corner) {
  int t = -1;
  for (size_t i = tcurrentvectortemplatesarray.size(); i-- > 0;)
    if (tcurrentvectortemplatesarray[i]->name == templ) {
      t = int(i);
      break;
    }
  timinghash_ccsvectorset_record* set = ccs_set(b, s, pin, rf, corner);
  if (t < 0 || !set) return false;
  auto v = std::make_unique<timinghash_ccsvector_record>();
  v->templ = tcurrentvectortemplatesarray[t].get();
  // The arrays grow with the values read; the time-index fix then settles the template.
  set->vectors.push_back(std::move(v));
  return true;
}

void insert_current_vector_reference_time(uint64_t b, int s, int pin, int rf, int corner, double value) {
  if (auto* v = ccs_last_vector(b, s, pin, rf, corner)) v->referencetime = adjust_time(value);
}

void insert_current_vector_input_slew(uint64_t b, int s, int pin, int rf, int corner, double value) {
  timinghash_ccsvectorset_record* set = ccs_set(b, s, pin, rf, corner);
  if (!set || set->vectors.empty()) return;
  auto& v = *set->vectors.back();
  v.inputnettransition = adjust_time(value);
  const size_t n = set->vectors.size();
  if (n == 1) {
    set->inputslewstarts.assign(1, 0);
  } else if (set->vectors[n - 2] && v.inputnettransition != set->vectors[n - 2]->inputnettransition) {
    set->inputslewstarts.push_back(int(n - 1));
  }
}

void insert_current_vector_output_capacitance(uint64_t b, int s, int pin, int rf, int corner, double value) {
  if (auto* v = ccs_last_vector(b, s, pin, rf, corner)) v->totaloutputnetcapacitance = adjust_capacitance(value);
}

void insert_current_vector_single_index_value(uint64_t b, int s, int pin, int rf, int position, int corner,
                                              double value) {
  auto* v = ccs_last_vector(b, s, pin, rf, corner);
  if (!v || !v->templ || position < 1 || position > 3) return;
  const int code = v->templ->variable[position - 1];
  if (code == CCSVAR_INPUT_NET_TRANSITION) insert_current_vector_input_slew(b, s, pin, rf, corner, value);
  if (code == CCSVAR_TOTAL_OUTPUT_NET_CAPACITANCE) insert_current_vector_output_capacitance(b, s, pin, rf, corner, value);
}

void insert_current_vector_time_index_value(uint64_t b, int s, int pin, int rf, int k, int corner, double value) {
  auto* v = ccs_last_vector(b, s, pin, rf, corner);
  if (!v || !v->templ || k < 0) return;
  // A vector longer than its template grows its own arrays; the template stays as it is,
  // since the vectors read before still rely on its length.
  if (size_t(k) >= v->timevalues.size()) v->timevalues.resize(size_t(k) + 1, 0.0);
  v->timevalues[k] = adjust_time(value);
}

void insert_current_vector_current_value(uint64_t b, int s, int pin, int rf, int k, int corner, double value) {
  auto* v = ccs_last_vector(b, s, pin, rf, corner);
  if (!v || k < 0) return;
  if (v->currentvalues.size() < size_t(k) + 1) v->currentvalues.resize(size_t(k) + 1, 0.0);
  v->currentvalues[k] = value * pow10i(currentunit + 3);
}

void fix_current_vector_template_time_index_size(uint64_t b, int s, int pin, int rf, int c, int corner) {
  auto* v = ccs_last_vector(b, s, pin, rf, corner);
  if (!v || !v->templ || c <= 0) return;
  tcurrentvectortemplatesarray_record* t = v->templ;
  v->timevalues.resize(size_t(c), 0.0);
  if (v->currentvalues.size() < size_t(c)) v->currentvalues.resize(size_t(c), 0.0);
  // The template's time-index length is always the vector's point count: a vector that
  // does not fit is re-pointed to a template of its own length and kind.
  if (t->timeindexlength() == c) return;
  for (auto& other : tcurrentvectortemplatesarray) {
    bool same = other->timeindexlength() == c;
    for (int i = 0; i < 3 && same; ++i) same = other->variable[i] == t->variable[i];
    if (same) {
      v->templ = other.get();
      return;
    }
  }
  auto nt = std::make_unique<tcurrentvectortemplatesarray_record>();
  nt->name = t->name + "_" + std::to_string(c);
  for (int i = 0; i < 3; ++i) {
    nt->variable[i] = t->variable[i];
    nt->index[i] = t->index[i];
    nt->indexlength[i] = t->indexlength[i];
  }
  // The new template takes the vector's time points, so that a written library reads back
  // into the same templates.
  const int p = t->timeposition();
  if (p >= 0) {
    nt->index[p].assign(v->timevalues.begin(), v->timevalues.end());
    for (double& x : nt->index[p]) x /= pow10i(timeunit + 9);
    nt->indexlength[p] = c;
  }
  v->templ = nt.get();
  tcurrentvectortemplatesarray.push_back(std::move(nt));
}

timinghash_ccsvectorset_record* get_current_vector_set(uint64_t b, int s, int corner, int pin, int container, int rf) {
  if (!timinghash_exists() || corner < 0 || corner >= int(libcornerscount)) return nullptr;
  timinghash_slot* ts = timing_cell(b, s);
  if (!ts || ts->present != 1) return nullptr;
  timinghash_pin_record* p = timing_pin(b, s, corner, pin);
  if (!p || container < 0 || container >= p->containercount()) return nullptr;
  auto& c = p->containers[container];
  return rf == 1 ? c.outputcurrentrise.get() : c.outputcurrentfall.get();
}

static const timinghash_ccsvector_record* get_vector(uint64_t b, int s, int corner, int pin, int container, int rf,
                                                     int vector) {
  auto* set = get_current_vector_set(b, s, corner, pin, container, rf);
  if (!set || vector < 0 || vector >= set->vectorcount()) return nullptr;
  return set->vectors[vector].get();
}

double get_current_vector_slew_index_value(uint64_t b, int s, int corner, int pin, int container, int rf, int vector) {
  auto* v = get_vector(b, s, corner, pin, container, rf, vector);
  return v ? v->inputnettransition : 0;
}
double get_current_vector_outputcapacitance_index_value(uint64_t b, int s, int corner, int pin, int container, int rf,
                                                        int vector) {
  auto* v = get_vector(b, s, corner, pin, container, rf, vector);
  return v ? v->totaloutputnetcapacitance : 0;
}
double get_current_vector_referencetime_index_value(uint64_t b, int s, int corner, int pin, int container, int rf,
                                                    int vector) {
  auto* v = get_vector(b, s, corner, pin, container, rf, vector);
  return v ? v->referencetime : 0;
}
double get_current_vector_init_time_point(uint64_t b, int s, int corner, int pin, int container, int rf, int vector) {
  auto* v = get_vector(b, s, corner, pin, container, rf, vector);
  return v ? v->firsttimepoint : 0;
}

int check_timingpoints_consistency() {
  if (!timinghash_exists()) return -1;
  unsigned long inc[2] = {0, 0}, checks[2] = {0, 0};
  library.libhash.for_each([&](hashref r, auto& slot) {
    timinghash_slot* ts = timing_cell(r.bucket, r.slot);
    if (!ts || ts->present != 1) return;
    for (size_t c = 0; c < ts->corners.size(); ++c) {
      if (!ts->corners[c]) continue;
      for (size_t p = 0; p < ts->corners[c]->pins.size() && p < slot.rec.pins.size(); ++p) {
        if (slot.rec.pins[p].direction != LIBPIN_OUTPUT || !ts->corners[c]->pins[p]) continue;
        for (auto& cont : ts->corners[c]->pins[p]->containers) {
          for (int rf = 1; rf >= 0; --rf) {
            auto* set = rf == 1 ? cont.outputcurrentrise.get() : cont.outputcurrentfall.get();
            if (!set || set->inputslewstarts.size() < 2) continue;
            for (size_t i = 0; i + 1 < set->inputslewstarts.size(); ++i) {
              auto* a = set->vectors[i].get();
              auto* bv = set->vectors[i + 1].get();
              for (int m = 1; m < CCSTHRESHOLDNUM; ++m) {
                const double ta = a && size_t(m) < a->thresholdtimes.size() ? a->thresholdtimes[m] : 0.0;
                const double tb = bv && size_t(m) < bv->thresholdtimes.size() ? bv->thresholdtimes[m] : 0.0;
                if (!std::isfinite(ta) || !std::isfinite(tb))
                  print_warning("ERROR: Invalid Current Vector voltage time value at Threshold point %d!\n", m);
                else if (tb < ta)
                  inc[rf == 1 ? 0 : 1]++;
                checks[rf == 1 ? 0 : 1]++;
              }
            }
          }
        }
      }
    }
  });
  const unsigned long total = inc[0] + inc[1];
  if (total == 0) return 0;
  print_info("INFO: Total Inconsistencies %lu, (rise, fall) = (%lu, %lu) of %lu,  (rise, fall) = (%lu, %lu).", total,
             inc[0], inc[1], checks[0] + checks[1], checks[0], checks[1]);
  return 1;
}

void set_current_vector_hook(current_vector_hook hook) { currentvectorhook = hook; }

void calculate_current_vector_voltage_values(uint64_t b, int s, int corner, int pin, int rf) {
  if (currentvectorhook) currentvectorhook(b, s, corner, pin, rf);
}

// ---------------------------------------------------------------- lookups

int find_libcomponent(const std::string& name) {
  hashref r;
  if (!library.libhash.find(name, r)) return -1;
  return r.slot;
}

int find_libhashpin(uint64_t bucket, int slot, const std::string& name) {
  libcell_record* cell = get_libcell(bucket, slot);
  if (!cell) return -1;
  for (size_t i = 0; i < cell->pins.size(); ++i)
    if (cell->pins[i].name == name) return int(i);
  return -1;
}

int get_libcomponent_pinnum(uint64_t bucket, int slot) {
  libcell_record* cell = get_libcell(bucket, slot);
  return cell ? int(cell->pins.size()) : 0;
}

void dump_libcomponent_name(uint64_t bucket, int slot, FILE* out) {
  fprintf(out, "Library Cell %s", get_libcell_name(bucket, slot).c_str());
}

static const std::string* pin_name(uint64_t bucket, int slot, int pin) {
  libcell_record* cell = get_libcell(bucket, slot);
  if (!cell || pin < 0 || size_t(pin) >= cell->pins.size()) return nullptr;
  return &cell->pins[pin].name;
}

void find_tarc(uint64_t bucket, int slot, uint8_t corner, int pin, const char* arcname, int timingtype,
               const char* relatedpin, int* container, int* arc) {
  *container = -1;
  *arc = -1;
  timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || !relatedpin) return;
  for (int c = 0; c < p->containercount(); ++c) {
    const auto& cont = p->containers[c];
    const std::string* rp = pin_name(bucket, slot, cont.relatedpin);
    if (!rp || *rp != relatedpin) continue;
    if (timingtype != 0 && cont.timingtype != timingtype) continue;
    if (!arcname) {
      *container = c;
      return;
    }
    for (int a = 0; a < cont.arccount(); ++a) {
      if (cont.arcnames[a] == arcname) {
        *container = c;
        *arc = a;
        return;
      }
    }
  }
}

int find_container(uint64_t bucket, int slot, uint8_t corner, int pin, const char* relatedpin) {
  timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || !relatedpin) return -1;
  for (int c = 0; c < p->containercount(); ++c) {
    const std::string* rp = pin_name(bucket, slot, p->containers[c].relatedpin);
    if (rp && *rp == relatedpin) return c;
  }
  return -1;
}

int get_latch_type(uint64_t bucket, int slot, uint8_t corner, int pin) {
  timinghash_slot* ts = timing_cell(bucket, slot);
  if (!ts || ts->seqgroup.type != SEQ_LATCH) return -1;
  const std::string* enable = nullptr;
  for (int i = 0; i < ts->seqgroup.attributecount(); ++i)
    if (ts->seqgroup.attributecodes[i] == 1) {
      enable = &ts->seqgroup.attributevalues[i];
      break;
    }
  if (!enable) return -1;
  timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p) return -1;
  auto answer = [&](const std::string& name) -> int {
    for (const auto& c : p->containers) {
      const std::string* rp = pin_name(bucket, slot, c.relatedpin);
      if (rp && *rp == name) return c.timingtype == 100 ? 1 : (c.timingtype == 101 ? 0 : -1);
    }
    return -2;
  };
  int r = answer(*enable);
  if (r != -2) return r;
  std::string filtered;
  for (char ch : *enable)
    if (ch != '!') filtered += ch;
  r = answer(filtered);
  return r == -2 ? -1 : r;
}

int get_ff_edge_type(uint64_t bucket, int slot) {
  timinghash_slot* ts = timing_cell(bucket, slot);
  if (!ts || ts->seqgroup.type != SEQ_FF) return -1;
  for (int i = 0; i < ts->seqgroup.attributecount(); ++i)
    if (ts->seqgroup.attributecodes[i] == 1)
      return ts->seqgroup.attributevalues[i].find('!') != std::string::npos ? 1 : 0;
  return -1;
}

void set_pin_function_hook(pin_function_hook hook) { pinfunctionhook = hook; }

void insert_tboolean_function(uint64_t bucket, int slot, int pin, const std::string& text) {
  if (pinfunctionhook) {
    pinfunctionhook(bucket, slot, pin, text);  // stores the text (first one wins) and the cover
    return;
  }
  timinghash_pin_record* p = timing_pin(bucket, slot, lastcorner(), pin);
  if (!p || p->function) return;
  p->function = std::make_unique<std::string>(text);
}

// ---------------------------------------------------------------- lumped tables

namespace {

// A two-variable table the look-up reads as one: values, both axes, and room for the grid.
bool two_variable_table(const timinghash_arc_record& t) {
  if (t.values.empty() || !t.templ || t.templ->variablecount() < 2) return false;
  int n1 = 0, n2 = 0;
  const double* a1 = table_axis(t, 0, n1);
  const double* a2 = table_axis(t, 1, n2);
  return a1 && a2 && n1 > 0 && n2 > 0 && size_t(n1) * size_t(n2) <= t.values.size();
}

bool same_axis(const timinghash_arc_record& a, const timinghash_arc_record& b, int k) {
  int na = 0, nb = 0;
  const double* va = table_axis(a, k, na);
  const double* vb = table_axis(b, k, nb);
  // Bit for bit: equal values of another sign of zero need not interpolate alike.
  return na == nb && std::memcmp(va, vb, size_t(na) * sizeof(double)) == 0;
}

void index_lumped(timinghash_arccontainer_record& c) {
  c.delaytable[0] = c.delaytable[1] = c.transitiontable[0] = c.transitiontable[1] = -1;
  c.sharedaxes = c.indexedtables = 0;
  const size_t n = std::min(c.arcs.size(), c.arcnames.size());
  if (c.arcs.empty() || c.arcs.size() > 127) return;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view name = c.arcnames[i];
    for (int e = 0; e < 2; ++e) {
      if (name == LUMPED_DELAY_TABLE[e]) c.delaytable[e] = int8_t(i);
      if (name == LUMPED_TRANSITION_TABLE[e]) c.transitiontable[e] = int8_t(i);
    }
  }
  for (int e = 0; e < 2; ++e) {
    if (c.delaytable[e] < 0 || c.transitiontable[e] < 0) continue;
    const timinghash_arc_record& d = c.arcs[size_t(c.delaytable[e])];
    const timinghash_arc_record& t = c.arcs[size_t(c.transitiontable[e])];
    const bool slewfirst = template_slew_first(d.templ);
    if (two_variable_table(d) && two_variable_table(t) && slewfirst == template_slew_first(t.templ) &&
        same_axis(d, t, 0) && same_axis(d, t, 1))
      c.sharedaxes = uint8_t(c.sharedaxes | (1u << e) | (slewfirst ? 4u << e : 0u));
  }
  c.indexedtables = uint8_t(c.arcs.size());
}

}  // namespace

// Read for every arc the walks time: the fields the index added fit in what was padding.
static_assert(sizeof(timinghash_arccontainer_record) <= 96, "a timing group's record keeps its size");

void index_lumped_tables(uint64_t bucket, int slot, int pin) {
  if (timinghash_arccontainer_record* c = last_container(bucket, slot, pin)) index_lumped(*c);
}

// ---------------------------------------------------------------- clearing

void clear_timinghash() {
  fill.arc = nullptr;
  clear_functionally_identical_components();
  if (!timinghash_exists()) return;
  std::vector<std::vector<timinghash_slot>>().swap(timinghash);
  timinghashsize = 0;
  operatingconditions.clear();
  cornercomment.clear();
  clear_tarctemplates_array();
  clear_current_vector_templates();
  clear_wireload_info();
  libcornerscount = 0;
  libraryname.reset();
}

void clear_tarctemplates_array() { std::vector<std::unique_ptr<tarctemplatesarray_record>>().swap(tarctemplatesarray); }

void clear_wireload_info() {
  std::vector<wireloadtables_record>().swap(wireloadtables);
  std::vector<wireload_record>().swap(wireload);
}

void clear_current_vector_templates() {
  std::vector<std::unique_ptr<tcurrentvectortemplatesarray_record>>().swap(tcurrentvectortemplatesarray);
}

void clear_current_arc(uint64_t b, int s, int corner, int container, int pin, int rf) {
  if (!get_current_vector_set(b, s, corner, pin, container, rf)) return;
  auto& c = timing_pin(b, s, corner, pin)->containers[container];
  (rf == 1 ? c.outputcurrentrise : c.outputcurrentfall).reset();
}

void clear_current_vector(uint64_t b, int s, int corner, int container, int pin, int rf, int vector) {
  auto* set = get_current_vector_set(b, s, corner, pin, container, rf);
  if (!set || vector < 0 || vector >= set->vectorcount()) return;
  set->vectors[vector].reset();
}
