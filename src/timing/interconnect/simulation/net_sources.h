// Stimuli and observation points of the net simulation: sources attached to a driver's RC net,
// its starting node voltages, and the program-wide SPICE probes that record node voltages or
// source currents at every time step.
//
// A probe names its net by driver, analysis, flow step and the net's serial: when the net is
// cleared or replaced (a new SPEF, clear_spef_data, the design going) the probe goes with it,
// and its number stays empty. Sources and initial conditions live inside the net.
#pragma once

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "timing/interconnect/rc_net.h"

struct spiceprobes_record {
  char type = 'V';  // 'V' node voltage, 'I' current through a 'V' source
  int analysis = RCNET_LONGEST;
  hashref driver;
  int step = 0;
  uint64_t netserial = 0;
  int index = 0;  // the node ('V') or the source ('I')
  std::vector<double> time, value;
  double max = -DBL_MAX, min = DBL_MAX;
  // Edges found on the waveform (s), one entry per extraction.
  std::vector<double> risearrivals, riseslews, fallarrivals, fallslews;
  int points() const { return int(time.size()); }
};

// ---- sources ---------------------------------------------------------------------------------
// 'V', 'I' or 'D'; the index of the new source, -1 after "ERROR: Incorrect Supply Type ...".
int insert_spefnet_supply(spefnet_record& net, const std::string& name, char type, int kind, int pos, int neg);
// 'E', 'F', 'G' or 'H'.
int insert_spefnet_dependent_supply(spefnet_record& net, const std::string& name, char type, int pos, int neg,
                                    int ctrlpos, double factor, int ctrlneg, const std::string& ctrlsupply);
// The first source of that name and type; -1 when none (or the type is unknown, with its error).
int find_spefnet_supply_index(const spefnet_record& net, const std::string& name, char type);
void insert_spefnet_supply_time_points_and_values(spefnet_record& net, const std::string& name, char type,
                                                  const double* times, const double* values, int count);
void insert_spefnet_supply_dexp_parameters(spefnet_record& net, const std::string& name, char type, double tdelay,
                                           double tau1, double tau2, double q);
void remove_last_spefnet_supply(spefnet_record& net);
void dump_spefnet_supplies(const spefnet_record& net);

// ---- initial conditions ------------------------------------------------------------------------
// 0, or 1 after its error for a negative node.
int insert_spefnet_node_initial_condition(spefnet_record& net, int node, double voltage);

// ---- probes ---------------------------------------------------------------------------------------
extern std::vector<std::unique_ptr<spiceprobes_record>> spiceprobes;
// The net a probe observes, or nullptr when that net is gone.
spefnet_record* spice_probe_net(const spiceprobes_record& probe);
// Frees the probes whose nets are gone (their numbers stay empty; trailing empty numbers go).
void release_stale_spice_probes();
// A voltage probe on a node or a current probe on a 'V' source of the net; the probe number,
// -1 after its error.
int insert_spefnet_node_probe(int analysis, hashref driver, int step, int node);
int insert_spefnet_vsource_probe(int analysis, hashref driver, int step, const std::string& name);
// Voltage probes on every node bound to a receiver or an output port, numbers appended.
void insert_probes_to_all_spefnet_receiver_nodes(int analysis, hashref driver, int step, std::vector<int>& numbers);
void remove_last_spice_probe();
void dump_spiceprobes();
// The probe of that number, nullptr (after the error lines) when there is none.
spiceprobes_record* checked_spice_probe(int number);
// 0, or -1 after its error.
int save_spice_probe_data_to_gnuplot_format(int number, const std::string& path);
// False after its error; gnuplot runs only when every listed probe was written.
bool gnuplot_spice_probe_data(const std::vector<int>& numbers);

// One probe's share of a simulation: which unknown it records.
struct probe_binding {
  spiceprobes_record* probe;
  int unknown;
};
// The probes of a net and their unknowns (nodes, then one current per 'V' or 'E' source).
std::vector<probe_binding> bind_spefnet_probes(const spefnet_record& net, int analysis, hashref driver, int step);
// Records one step: only the corners of the piecewise-linear waveform are kept.
void store_spice_solution_to_probes(const std::vector<probe_binding>& probes, const double* x, double t,
                                    double tprev);
