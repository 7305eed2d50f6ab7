// The timing library: the Liberty data of every library cell, once per library corner.
//
// `timinghash` mirrors the library cell table `library.libhash` bucket for bucket and slot
// for slot, and a cell's pins are numbered as in its libhash pin list. Every creating and
// filling operation acts on the last corner, the one being loaded; readers take the corner.
// Stored numbers are in internal units: ns, pF, V, mA, kOhm.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- codes ----
enum liberty_timing_sense { TSENSE_NONE = 0, TSENSE_POSITIVE = 1, TSENSE_NEGATIVE = 2, TSENSE_NON_UNATE = 3 };
enum liberty_seqgroup_type { SEQ_NONE = 0, SEQ_FF = 1, SEQ_FF_BANK = 2, SEQ_LATCH = 3, SEQ_LATCH_BANK = 4,
                             SEQ_STATETABLE = 5 };
enum liberty_ocv_sigma_type { OCV_NONE = 0, OCV_EARLY = 1, OCV_LATE = 2 };
enum liberty_ccs_variable { CCSVAR_NONE = 0, CCSVAR_INPUT_NET_TRANSITION = 1, CCSVAR_TOTAL_OUTPUT_NET_CAPACITANCE = 2,
                            CCSVAR_TIME = 3 };
enum timinghash_cell_type { CELLTYPE_SEQUENTIAL = 1, CELLTYPE_COMBINATIONAL = 2, CELLTYPE_CONSTANT0 = 3,
                            CELLTYPE_CONSTANT1 = 4, CELLTYPE_EXCLUDED = 5 };
constexpr int STATETABLE_LINE_CODE = 10;
constexpr int CCSTHRESHOLDNUM = 80;
constexpr int MAXLIBCORNERS = 64;
constexpr int MAXLIBFILESPERCORNER = 100;
constexpr size_t MAXLIBFILENAMELENGTH = 2047;

// Liberty name of a timing type code, or nullptr for a code outside the list.
const char* liberty_timing_type_name(int code);
// Code of a timing type name, 0 when unknown.
int liberty_timing_type_code(const std::string& name);

// ---- templates and wire loads ----
struct tarctemplatesarray_record {
  std::string name;
  std::vector<std::string> variablenames;
  std::vector<int> indexlengths;
  std::vector<std::vector<double>> indexvalues;
  int variablecount() const { return int(variablenames.size()); }
  // Product of the index lengths; 1 without variables.
  size_t valuecount() const;
};

struct wireload_record {
  std::string name;
  double capacitance = 0.0, resistance = 0.0, slope = 0.0;
  std::vector<double> fanouts, lengths;
  int pointcount() const { return int(fanouts.size()); }
};

struct wireloadtables_record {
  std::string name;
  std::vector<double> capacitances, resistances, areas, fanouts, lengths;
  int pointcount() const { return int(fanouts.size()); }
};

extern std::vector<std::unique_ptr<tarctemplatesarray_record>> tarctemplatesarray;
extern int activeindex;
extern std::vector<wireload_record> wireload;
extern std::vector<wireloadtables_record> wireloadtables;
extern int defaultwireloadindex, selectedwireloadindex;

int insert_tarctemplate(const std::string& name);
void insert_variable_type(const std::string& name);
// False when no template exists or `activeindex` names no variable of the last one.
bool insert_template_index_val(double value);
const tarctemplatesarray_record* find_tarctemplate(const std::string& name);
// The template a table of the file being read means: the last one of that name.
const tarctemplatesarray_record* find_tarctemplate_latest(const std::string& name);
// Every corner's files repeat the library's templates: a template equal to an earlier one
// of the same name is dropped again, so the lists do not grow with each corner.
void drop_repeated_tarctemplate();
void drop_repeated_output_current_template();
int allocate_wireload();
int allocate_wireloadtables();
void allocate_wl_table_attributes(double fanout);
double insert_wl_table_fanout_capacitance(double fanout, double value);
void insert_wl_table_fanout_resistance(double fanout, double value);
void insert_wl_table_fanout_area(double fanout, double value);
void insert_wl_table_fanout_length(double fanout, double value);
int find_wireload(const std::string& name);
double get_wireload_value(int index, int fanout);

// ---- output-current (CCS) templates and vectors ----
struct tcurrentvectortemplatesarray_record {
  std::string name;
  int variable[3] = {0, 0, 0};  // liberty_ccs_variable of variables 1..3
  std::vector<double> index[3];
  int indexlength[3] = {0, 0, 0};
  // Position 0..2 of the time index, -1 when none.
  int timeposition() const;
  int timeindexlength() const;
};
extern std::vector<std::unique_ptr<tcurrentvectortemplatesarray_record>> tcurrentvectortemplatesarray;

struct timinghash_ccsvector_record {
  tcurrentvectortemplatesarray_record* templ = nullptr;
  double referencetime = 0.0;
  double inputnettransition = 0.0;
  double totaloutputnetcapacitance = 0.0;
  std::vector<double> timevalues, currentvalues;
  std::vector<double> thresholdtimes, thresholdvoltages;  // CCSTHRESHOLDNUM entries once computed
  char integrated = 0;
  double trippoints[3] = {0, 0, 0};
  double firsttimepoint = 0.0;
  // Points written and listed: the template's time-index length, one less once integrated.
  int pointcount() const;
};

struct timinghash_ccsvectorset_record {
  char kind = 1;  // 1 rise, 0 fall
  std::vector<std::unique_ptr<timinghash_ccsvector_record>> vectors;
  std::vector<int> inputslewstarts;
  int vectorcount() const { return int(vectors.size()); }
};

void insert_output_current_template(const char* name);
void insert_output_current_template_index_type(int templ, int position, int code);
void insert_output_current_template_index_values(int templ, int position, double value);
int find_current_vector_template_by_name(const char* name);

// ---- records ----
struct timinghash_arc_record {
  std::vector<std::vector<double>> indexvalues;
  std::vector<char> indexletters;
  std::vector<double> values;
  int indexcount = 0;
  const tarctemplatesarray_record* templ = nullptr;
  int ocvsigmatype = OCV_NONE;
};

// The names of each edge's lumped delay and transition tables (0 fall, 1 rise). Views with their
// lengths: the names are compared for every arc of a group read by name, and a length that
// differs settles most comparisons without reading a character.
inline constexpr std::string_view LUMPED_DELAY_TABLE[2] = {"cell_fall", "cell_rise"};
inline constexpr std::string_view LUMPED_TRANSITION_TABLE[2] = {"fall_transition", "rise_transition"};

// True when a delay or transition table of the template has the input slew on index_1; else
// the load is there.
inline bool template_slew_first(const tarctemplatesarray_record* tp) {
  // A view: its length settles most comparisons without reading a character.
  static constexpr std::string_view slew = "input_net_transition";
  return tp && !tp->variablenames.empty() && std::string_view(tp->variablenames[0]) == slew;
}

// A table's own values of axis k (0 for index_1): the index group whose digit names that
// variable, wherever it stood among the table's groups (nearly always at position k); nullptr
// when the table gave none.
inline const std::vector<double>* own_axis(const timinghash_arc_record& t, int k) {
  const char letter = char('1' + k);
  const size_t n = std::min(t.indexvalues.size(), t.indexletters.size());
  if (size_t(k) < n && t.indexletters[size_t(k)] == letter) return &t.indexvalues[size_t(k)];
  for (size_t i = 0; i < n; ++i)
    if (t.indexletters[i] == letter) return &t.indexvalues[i];
  return nullptr;
}

// The values of axis k (0 for index_1) of a table: its own when it has them, else its
// template's; the length always from the template, bounded by what is stored. nullptr (n 0)
// when there are none. Read at every table look-up of the delay calculation: inline.
inline const double* table_axis(const timinghash_arc_record& t, int k, int& n) {
  const tarctemplatesarray_record* tp = t.templ;
  n = (tp && k < int(tp->indexlengths.size())) ? tp->indexlengths[size_t(k)] : 0;
  const std::vector<double>* v = own_axis(t, k);
  if ((!v || v->empty()) && tp && k < int(tp->indexvalues.size())) v = &tp->indexvalues[size_t(k)];
  if (!v || v->empty()) {
    n = 0;
    return nullptr;
  }
  if (n > int(v->size()) || n <= 0) n = int(v->size());
  return v->data();
}

// The timing types the analysis tests by code (the parser maps every Liberty name to its code).
constexpr int TIMINGTYPE_COMBINATIONAL = 1;
constexpr int TIMINGTYPE_RISING_EDGE = 100;
constexpr int TIMINGTYPE_FALLING_EDGE = 101;
constexpr int TIMINGTYPE_PRESET = 102;
constexpr int TIMINGTYPE_CLEAR = 103;
constexpr int TIMINGTYPE_SETUP_FALLING = 107;
constexpr int TIMINGTYPE_MIN_PULSE_WIDTH = 114;
// The checks an analysis takes at a sequential cell's input: hold, setup and recovery (104-109)
// and removal (112, 113).
constexpr bool timingtype_is_check(int type) { return (type >= 104 && type <= 109) || type == 112 || type == 113; }

struct timinghash_arccontainer_record {
  std::vector<timinghash_arc_record> arcs;
  std::vector<std::string> arcnames;
  int relatedpin = -1;
  int timingsense = TSENSE_NONE;
  // A TIMINGTYPE_ code (at most 114): two bytes, so that the group's record keeps its size with
  // the fields below.
  int16_t timingtype = TIMINGTYPE_COMBINATIONAL;
  // The lumped delay calculation reads a group's delay and transition tables of both edges for
  // every arc it times; they are found by name once the group is read (index_lumped_tables).
  // By edge (0 fall, 1 rise): the place in `arcs` of the last table of each name, -1 none.
  // Bit e of `sharedaxes`: that edge's two tables are two-variable tables on the same
  // variables and the same axes, bit for bit, so one bracketing of the point serves both; bit
  // 2 + e: their index_1 is the input slew. `indexedtables`: the table count when they were
  // found, 0 before; a group whose count differs is read by name.
  int8_t delaytable[2] = {-1, -1}, transitiontable[2] = {-1, -1};
  uint8_t sharedaxes = 0, indexedtables = 0;
  std::unique_ptr<std::string> sdfcond;
  std::unique_ptr<std::string> when;
  std::unique_ptr<timinghash_ccsvectorset_record> outputcurrentrise;
  std::unique_ptr<timinghash_ccsvectorset_record> outputcurrentfall;
  int arccount() const { return int(arcs.size()); }
};

struct timinghash_pin_record {
  double capacitance = 0, risecapacitance = 0, fallcapacitance = 0;
  std::unique_ptr<double[]> risecapacitancerange, fallcapacitancerange;  // {low, high} once given
  double maxcapacitance = 0, risetransition = 0, falltransition = 0, maxtransition = 0;
  double minpulsewidthhigh = 0, minpulsewidthlow = 0;
  std::vector<timinghash_arccontainer_record> containers;
  std::unique_ptr<std::string> function;
  int coverinputcount = 0;
  std::vector<uint32_t> cover;
  int timinginfopresent = 0;
  int containercount() const { return int(containers.size()); }
};

struct leakage_power_entry {
  std::string when;
  double value = 0.0;
};

struct timinghash_cellcorner_record {
  std::vector<std::unique_ptr<timinghash_pin_record>> pins;
  double cellleakagepower = -1.0;
  std::vector<leakage_power_entry> leakage;
};

struct timinghash_seqgroup_record {
  int type = SEQ_NONE;
  std::unique_ptr<std::string> firstvariable, secondvariable;
  std::vector<int> attributecodes;
  std::vector<std::string> attributevalues;
  int attributecount() const { return int(attributecodes.size()); }
};

struct timinghash_slot {
  int celltype = CELLTYPE_COMBINATIONAL;
  std::vector<std::unique_ptr<timinghash_cellcorner_record>> corners;  // empty: no timing data
  timinghash_seqgroup_record seqgroup;
  char present = 0;
};

struct operatingconditions_record {
  std::unique_ptr<std::string> name, processlabel;
  double process = 0, temperature = 0, voltage = 0, nominalvoltage = 0;
};

// ---- globals ----
extern std::vector<std::vector<timinghash_slot>> timinghash;  // empty: no library
extern uint64_t timinghashsize;
extern uint8_t libcornerscount;
extern std::vector<std::unique_ptr<operatingconditions_record>> operatingconditions;
extern std::vector<std::unique_ptr<std::string>> cornercomment;
extern std::unique_ptr<std::string> libraryname;
extern int libparserfileindex;

extern int timeunit, capacitanceunit, voltageunit, currentunit;
extern double inputthresholdpctrise, inputthresholdpctfall, outputthresholdpctrise, outputthresholdpctfall;
extern double slewlowerthresholdpctrise, slewlowerthresholdpctfall, slewupperthresholdpctrise,
    slewupperthresholdpctfall;
extern double slewderatefromlibrary, defaultmaxtransition, defaultmaxcapacitance;

bool timinghash_exists();
// Finds the lumped tables (timinghash_arccontainer_record::delaytable and the rest) of the pin's
// last timing group, the one being read; run as the group ends, while its tables are at hand.
void index_lumped_tables(uint64_t bucket, int slot, int pin);
// The three look-ups below run for every arc of every driver the delay calculation times:
// they stay inline.
// The slot of a cell, or nullptr outside the table.
inline timinghash_slot* timing_cell(uint64_t bucket, int slot) {
  if (bucket == 0 || bucket >= timinghash.size() || slot < 0) return nullptr;
  auto& bk = timinghash[bucket];
  return size_t(slot) < bk.size() ? &bk[size_t(slot)] : nullptr;
}
// True when a loaded Liberty file describes the cell: one of its pins at one corner at least.
bool cell_has_timing_data(uint64_t bucket, int slot);
// The cell's record at a corner, or nullptr.
inline timinghash_cellcorner_record* timing_cellcorner(uint64_t bucket, int slot, int corner) {
  timinghash_slot* ts = timing_cell(bucket, slot);
  if (!ts || corner < 0 || size_t(corner) >= ts->corners.size()) return nullptr;
  return ts->corners[size_t(corner)].get();
}
// The pin's record at a corner, or nullptr.
inline timinghash_pin_record* timing_pin(uint64_t bucket, int slot, int corner, int pin) {
  timinghash_cellcorner_record* cc = timing_cellcorner(bucket, slot, corner);
  if (!cc || pin < 0 || size_t(pin) >= cc->pins.size()) return nullptr;
  return cc->pins[size_t(pin)].get();
}

// ---- units ----
// A value in units of 10^from in units of 10^to: value x 10^(from - to). Every unit conversion
// of library and constraint values goes through it.
double convert_units(int from, int to, double value);
double adjust_time(double x);
double adjust_capacitance(double x);
double adjust_voltage(double x);
double adjust_current(double x);
double adjust_resistance(int exponent, double x);
void insert_time_unit(const std::string& text);
void insert_voltage_unit(const std::string& text);
void insert_current_unit(const std::string& text);
void insert_capacitance_unit(int exponent, double factor);
void init_lib_units();
// "1ps", "100ps", "1pF" ...: the number, the prefix letter (if any) and the unit letter.
std::string unit_text(int exponent, char unitletter);
// Number and prefix letter of an exponent; prefix 0 when none.
void unit_parts(int exponent, int* number, char* prefix);
void dump_time_unit(FILE* out = stdout);
void dump_capacitance_unit(FILE* out = stdout);
void dump_voltage_unit(FILE* out = stdout);
void dump_current_unit(FILE* out = stdout);
void dump_lib_units(FILE* out = stdout);

// ---- library name and corners ----
int insert_library_name(const std::string& name);
void insert_corner_name(const std::string& name);
void insert_process_label(const std::string& label);
// Each returns false when a later file of the corner gives a different value (reported, not stored).
bool insert_process(double value);
bool insert_temperature(double value);
bool insert_voltage(double value);
void insert_nominal_voltage(double value);
int find_libcorner(const std::string& name);

// ---- creation ----
void init_timinghash(uint64_t n);
operatingconditions_record* allocate_corner(const char* comment);
void allocate_timinghash_component_corner(uint64_t bucket, int slot);
void allocate_timinghash_pin(uint64_t bucket, int slot, int pin);
void set_timing_info_present(uint64_t bucket, int slot);
void set_pin_timing_info_present(uint64_t bucket, int slot, int pin);
timinghash_pin_record* allocate_tarccontainer_parse(uint64_t bucket, int slot, int pin);
// False (and nothing appended) when the template does not exist.
bool allocate_arc(uint64_t bucket, int slot, int pin, const std::string& arcname, const std::string& templname);
// False when the table has no room for another index group.
bool allocate_arc_LUT_index(uint64_t bucket, int slot, int pin, char letter);

// ---- filling (last corner, last container, last table); false when the value has no room ----
void insert_relatedpin(uint64_t bucket, int slot, int pin, int related);
void insert_unateness(uint64_t bucket, int slot, int pin, int sense);
void insert_timingtype(uint64_t bucket, int slot, int pin, int type);
void insert_when(uint64_t bucket, int slot, int pin, const std::string& text);
void insert_sdfcond(uint64_t bucket, int slot, int pin, const std::string& text);
bool insert_LUT_index_value(uint64_t bucket, int slot, int pin, double value);
bool insert_arc_LUT_value(uint64_t bucket, int slot, int pin, double value);
bool insert_capacitance_arc_LUT_value(uint64_t bucket, int slot, int pin, double value);
void insert_arc_OCV_sigma_type(uint64_t bucket, int slot, int pin, int code);
// What the last table still lacks of its template's grid: its values, and the values of its
// open index group. 0 when complete.
size_t arc_LUT_values_missing(uint64_t bucket, int slot, int pin);
size_t arc_LUT_index_values_missing(uint64_t bucket, int slot, int pin);
void insert_seqgroup(uint64_t bucket, int slot, int type);
double insert_capacitance(uint64_t bucket, int slot, int pin, double value);
double insert_risecapacitance(uint64_t bucket, int slot, int pin, double value);
double insert_fallcapacitance(uint64_t bucket, int slot, int pin, double value);
double insert_maxcapacitance(uint64_t bucket, int slot, int pin, double value);
double insert_risetransition(uint64_t bucket, int slot, int pin, double value);
double insert_falltransition(uint64_t bucket, int slot, int pin, double value);
double insert_maxtransition(uint64_t bucket, int slot, int pin, double value);
double insert_min_pulse_width_high(uint64_t bucket, int slot, int pin, double value);
double insert_min_pulse_width_low(uint64_t bucket, int slot, int pin, double value);
void insert_risecapacitance_range(uint64_t bucket, int slot, int pin, double low, double high);
void insert_fallcapacitance_range(uint64_t bucket, int slot, int pin, double low, double high);

// ---- CCS vectors (second pass) ----
void insert_output_current_rise_arc(uint64_t bucket, int slot, int pin, int corner);
void insert_output_current_fall_arc(uint64_t bucket, int slot, int pin, int corner);
// False when the template is unknown or the container has no set of that kind.
bool insert_current_vector(const std::string& templ, uint64_t bucket, int slot, int pin, int rf, int corner);
void insert_current_vector_reference_time(uint64_t bucket, int slot, int pin, int rf, int corner, double value);
void insert_current_vector_single_index_value(uint64_t bucket, int slot, int pin, int rf, int position, int corner,
                                              double value);
void insert_current_vector_input_slew(uint64_t bucket, int slot, int pin, int rf, int corner, double value);
void insert_current_vector_output_capacitance(uint64_t bucket, int slot, int pin, int rf, int corner, double value);
void insert_current_vector_time_index_value(uint64_t bucket, int slot, int pin, int rf, int k, int corner,
                                            double value);
void insert_current_vector_current_value(uint64_t bucket, int slot, int pin, int rf, int k, int corner,
                                         double value);
void fix_current_vector_template_time_index_size(uint64_t bucket, int slot, int pin, int rf, int c, int corner);
// The set of the pin's container at a corner, or nullptr.
timinghash_ccsvectorset_record* get_current_vector_set(uint64_t bucket, int slot, int corner, int pin, int container,
                                                       int rf);
double get_current_vector_slew_index_value(uint64_t bucket, int slot, int corner, int pin, int container, int rf,
                                           int vector);
double get_current_vector_outputcapacitance_index_value(uint64_t bucket, int slot, int corner, int pin,
                                                        int container, int rf, int vector);
double get_current_vector_referencetime_index_value(uint64_t bucket, int slot, int corner, int pin, int container,
                                                    int rf, int vector);
double get_current_vector_init_time_point(uint64_t bucket, int slot, int corner, int pin, int container, int rf,
                                          int vector);
int check_timingpoints_consistency();

// The delay calculation processes each current vector once it has been read; it sets this.
using current_vector_hook = void (*)(uint64_t bucket, int slot, int corner, int pin, int rf);
void set_current_vector_hook(current_vector_hook hook);
void calculate_current_vector_voltage_values(uint64_t bucket, int slot, int corner, int pin, int rf);

// ---- lookups ----
int find_libcomponent(const std::string& name);  // slot in bucket hashstring(name, librarycompnum), or -1
int find_libhashpin(uint64_t bucket, int slot, const std::string& name);
int get_libcomponent_pinnum(uint64_t bucket, int slot);
void dump_libcomponent_name(uint64_t bucket, int slot, FILE* out = stdout);
void find_tarc(uint64_t bucket, int slot, uint8_t corner, int pin, const char* arcname, int timingtype,
               const char* relatedpin, int* container, int* arc);
int find_container(uint64_t bucket, int slot, uint8_t corner, int pin, const char* relatedpin);
int get_latch_type(uint64_t bucket, int slot, uint8_t corner, int pin);
int get_ff_edge_type(uint64_t bucket, int slot);

// The Boolean-function subsystem stores a pin's function (and its cover) through this hook;
// without it the text is stored as given.
using pin_function_hook = void (*)(uint64_t bucket, int slot, int pin, const std::string& text);
void set_pin_function_hook(pin_function_hook hook);
void insert_tboolean_function(uint64_t bucket, int slot, int pin, const std::string& text);

// ---- clearing ----
void clear_timinghash();
void clear_tarctemplates_array();
void clear_wireload_info();
void clear_current_vector_templates();
void clear_current_arc(uint64_t bucket, int slot, int corner, int container, int pin, int rf);
void clear_current_vector(uint64_t bucket, int slot, int corner, int container, int pin, int rf, int vector);

// ---- listings ----
void dump_libcorners(FILE* out = stdout);
void dump_timinglibrary(int withpins, int withgroups, int withtables, FILE* out = stdout);
void dump_timingstructures(FILE* out = stdout);
void dump_cell_logic_type_pins(uint64_t bucket, int slot, int ncorners, const int* corners, int withpins,
                               int withgroups, int withtables, FILE* out = stdout);
void dump_component_pins(uint64_t bucket, int slot, int corner, int doit, int withgroups, int withtables,
                         FILE* out = stdout);
void dump_cell_logic_type(uint64_t bucket, int slot, FILE* out = stdout);
void dump_cell_constraints(uint64_t bucket, int slot, int ncorners, const int* corners, FILE* out = stdout);
void dump_component_pin(uint64_t bucket, int slot, int corner, int pin, int withgroups, int withtables,
                        FILE* out = stdout);
void dump_tarccontainer(uint64_t bucket, int slot, int corner, int pin, int withtables, FILE* out = stdout);
void dump_timing_type(uint64_t bucket, int slot, int corner, int pin, int container, FILE* out = stdout);
void dump_arcs(uint64_t bucket, int slot, int corner, int container, int pin, FILE* out = stdout);
void dump_LUT(uint64_t bucket, int slot, int corner, int container, int arc, int pin, FILE* out = stdout);
void dump_LUT_index(uint64_t bucket, int slot, int corner, int container, int arc, int pin, int index,
                    FILE* out = stdout);
void dump_current_arc(uint64_t bucket, int slot, int corner, int container, int pin, int rf, FILE* out = stdout);
void dump_current_vector(uint64_t bucket, int slot, int corner, int container, int pin, int rf, int vector,
                         FILE* out = stdout);
void dump_tarctemplates(FILE* out = stdout);
void dump_toutputcurrenttemplates(FILE* out = stdout);
void dump_wireloads(FILE* out = stdout);
void dump_wireloadtables(FILE* out = stdout);

// ---- writer ----
// 0 when written; -1 after its warning when the path is missing or the file cannot be created.
int write_timinghash_to_file(const char* path, int corner);
