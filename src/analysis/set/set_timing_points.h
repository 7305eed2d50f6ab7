// Timing points of SET propagation: the pulses seen at one gatepin, grouped into SET cases
// (pulses that arrive together), and the two per-gatepin side tables that find a gatepin's
// timing point: the lookup of user-given propagations (no current scenario) and the SET
// analysis info, which keeps per gatepin its related scenarios with their timing points and
// metrics, and per-gatepin totals and worst values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/set/pulse_list.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

// One SET case; every array is indexed by pulse number. Times in ns.
struct setscenarios_pulse_record {
  pulse_list<double> risearrivals, fallarrivals, riseslews, fallslews, risedelays, falldelays;
  pulse_list<char> directions;  // 1 positive pulse (rising edge first), 0 negative
  pulse_list<double> widths;       // |rise arrival - fall arrival|
  pulse_list<double> differences;  // see insert_timingpoint_pulse_info
  pulse_list<double> probabilities;  // probabilistic analysis only
  int risecount() const { return int(risearrivals.size()); }
  int fallcount() const { return int(fallarrivals.size()); }
};

struct setscenarios_timingpoint_record {
  hashref gatepin;
  std::vector<setscenarios_pulse_record> cases;
  std::vector<double> caseprobabilities;  // probabilistic analysis only
  int casecount() const { return int(cases.size()); }
};

// One gatepin of the user-propagation lookup.
struct settimingpoint_lookup {
  uint64_t index = 0;
  char allocated = 0;
};

// One related scenario of a gatepin.
struct setanalysis_related {
  int scenario = -1;
  uint64_t timingpoint = 0;
  double MPW = -1.0, BF = 0.0, IR = 0.0, TWM = 0.0, ASET = 0.0, APW = 0.0;
};

// The SET analysis info of one gatepin.
struct setanalysisinfo_record {
  std::vector<setanalysis_related> related;
  std::vector<hashref> endpoints;
  int endpointcount = -1;  // -1: not computed
  int totalpositive = 0, totalnegative = 0, successfulpositive = 0, successfulnegative = 0;
  double worstMPW = 0, worstBF = 0, worstIR = 0, worstTWM = 0;
  double positiveprobability = 0, negativeprobability = 0;
  double totalASET = 0, totalAPW = 0, totallatchedASET = 0, latchingwindow = 0;
  char endpoint = 0;
  int queueposition = -1;  // in the SET incremental queue; -1 not queued
};

using SetGatepinTable = SideTable<setanalysisinfo_record>;

// Absent (null) until made for a flow step.
extern std::unique_ptr<SideTable<settimingpoint_lookup>> settimingpointsgatepinslookup;
extern std::unique_ptr<SetGatepinTable> setanalysisinfo;
// Sums of the accumulated SETs and pulse widths over all gatepins and scenarios.
extern double accumulatedsets, accumulatedPWs;

using timingpoint_list = std::vector<setscenarios_timingpoint_record>;

// ---- timing points -----------------------------------------------------------------------------
// Appends a timing point for the gatepin and registers it for currentSETscenarioindex.
void allocate_gatepin_timingpoint(hashref g, timingpoint_list& points, SetGatepinTable* info, int step);
// Appends an empty SET case (and a probability slot in probabilistic analysis); its index.
int allocate_timingpoint_pulse_info(setscenarios_timingpoint_record* point);
void insert_timingpoint_pulse_info(setscenarios_pulse_record* c, int direction, double risearrival,
                                   double fallarrival, double riseslew, double fallslew, double probability,
                                   double risedelay, double falldelay);
// Drops the last timing point when it holds no case, unregistering it.
void clear_gatepin_timingpoint(hashref g, timingpoint_list& points, SetGatepinTable* info);
// The timing point of a gatepin for a scenario (-1: the user lookup), -1 when none.
long get_SETgatepinhash_gatepin_timing_point_index(hashref g, const SetGatepinTable* info, int scenario);
// Sorts points [first, last] by (level, bucket, slot) keys, keeping the registrations current.
void levelised_lexicographical_sort_timingpoints(int step, timingpoint_list& points, SetGatepinTable* info,
                                                 int scenario, size_t first, size_t last);
void dump_gatepin_timingpoints(const timingpoint_list& points, size_t position, int step);

// ---- side tables ---------------------------------------------------------------------------------
void init_settimingpointsgatepinslookup(int step);
void clear_settimingpointsgatepinslookup();
void init_setanalysisinfo(int step);
void clear_setanalysisinfo();
// Every slot back to its start values; with `endpoints` the endpoint lists too.
void reset_setanalysisinfo(SetGatepinTable& info, bool endpoints);
// Removes one scenario's entries (before it is propagated again).
void reset_setanalysisinfo_for_specified_scenario(SetGatepinTable& info, int scenario);
int get_related_scenario_index_in_setanalysisinfo(const SetGatepinTable& info, hashref g, int scenario);
double get_max_from_doubles_list(const std::vector<double>& list);
void dump_gatepin_setanalysisinfo(hashref g, int step);
void dump_all_setanalysisinfo(int step);
