#include "timing/interconnect/simulation/net_sources.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "io/gnuplot_strings.h"
#include "io/output_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

std::vector<std::unique_ptr<spiceprobes_record>> spiceprobes;

namespace {

bool known_supply_type(char type) { return type != 0 && std::strchr("DEFGHIV", type) != nullptr; }

void incorrect_type(char type, const std::string& name) {
  print_error("ERROR: Incorrect Supply Type %c Specified For %s!\n", type, name.c_str());
}

spefsupply_record new_supply(const spefnet_record& net, const std::string& name, char type, int pos, int neg) {
  spefsupply_record s;
  s.type = type;
  s.name = name;
  s.posnode = pos;
  s.negnode = neg;
  s.posisdriver = pos >= 0 && pos == net.drivernode;
  s.negisdriver = neg >= 0 && neg == net.drivernode;
  return s;
}

const char* node_or_ground(const spefnet_record& net, int node) {
  return node >= 0 && node < net.nodecount() ? net.nodename(node) : "0";
}

}  // namespace

// ---- sources -----------------------------------------------------------------------------------

int insert_spefnet_supply(spefnet_record& net, const std::string& name, char type, int kind, int pos, int neg) {
  if (type != 'V' && type != 'I' && type != 'D') {
    incorrect_type(type, name);
    return -1;
  }
  spefsupply_record s = new_supply(net, name, type, pos, neg);
  s.kind = kind;
  s.form = kind == SUPPLY_PWL ? 0 : 1;
  net.supplies.push_back(std::move(s));
  return int(net.supplies.size()) - 1;
}

int insert_spefnet_dependent_supply(spefnet_record& net, const std::string& name, char type, int pos, int neg,
                                    int ctrlpos, double factor, int ctrlneg, const std::string& ctrlsupply) {
  if (type != 'E' && type != 'F' && type != 'G' && type != 'H') {
    incorrect_type(type, name);
    return -1;
  }
  spefsupply_record s = new_supply(net, name, type, pos, neg);
  s.form = char(255);
  s.ctrlposnode = ctrlpos;
  s.ctrlnegnode = ctrlneg;
  s.ctrlsupply = ctrlsupply;
  s.factor = factor;
  net.supplies.push_back(std::move(s));
  return int(net.supplies.size()) - 1;
}

int find_spefnet_supply_index(const spefnet_record& net, const std::string& name, char type) {
  if (!known_supply_type(type)) {
    incorrect_type(type, name);
    return -1;
  }
  for (size_t i = 0; i < net.supplies.size(); ++i)
    if (net.supplies[i].type == type && net.supplies[i].name == name) return int(i);
  return -1;
}

void insert_spefnet_supply_time_points_and_values(spefnet_record& net, const std::string& name, char type,
                                                  const double* times, const double* values, int count) {
  const int i = find_spefnet_supply_index(net, name, type);
  if (i < 0) return;
  spefsupply_record& s = net.supplies[size_t(i)];
  s.time.assign(times, times + count);
  s.value.assign(values, values + count);
}

void insert_spefnet_supply_dexp_parameters(spefnet_record& net, const std::string& name, char type, double tdelay,
                                           double tau1, double tau2, double q) {
  const int i = find_spefnet_supply_index(net, name, type);
  if (i < 0) return;
  spefsupply_record& s = net.supplies[size_t(i)];
  if (s.kind != SUPPLY_DEXP && s.kind != SUPPLY_BIASDEXP) return;
  s.tdelay = tdelay;
  s.tau1 = tau1;
  s.tau2 = tau2;
  s.q = q;
}

void remove_last_spefnet_supply(spefnet_record& net) {
  if (!net.supplies.empty()) net.supplies.pop_back();
}

void dump_spefnet_supplies(const spefnet_record& net) {
  for (const spefsupply_record& s : net.supplies) {
    printf("SPEF Net Supply %s:\n\tType: ", s.name.c_str());
    switch (s.type) {
      case 'D': printf("Diode"); break;
      case 'E': printf("Voltage Controlled Voltage Source (VCVS)"); break;
      case 'F': printf("Current Controlled Current Source (CCCS)"); break;
      case 'G': printf("Voltage Controlled Current Source (VCCS)"); break;
      case 'H': printf("Current Controlled Voltage Source (CCVS)"); break;
      case 'I': printf("Current Source"); break;
      case 'V': printf("Voltage Source"); break;
      default: printf("Unknown Source"); break;
    }
    printf("\n\tPositive Node: %s\n", node_or_ground(net, s.posnode));
    printf("\tNegative Node: %s\n", node_or_ground(net, s.negnode));
    if (s.form == 0) {
      printf("\tWaveform:\n\t\t");
      for (int k = 0; k < s.points(); ++k) printf("%lf %lf ", s.time[size_t(k)], s.value[size_t(k)]);
      printf("\n");
    } else if (s.form == 1) {
      if (s.kind == SUPPLY_DEXP || s.kind == SUPPLY_BIASDEXP) {
        printf("\tDEXP Tdelay: %g (s)\n\tDEXP Tau1: %g (s)\n\tDEXP Tau2: %g (s)\n\tDEXP Q: %g (F)\n", s.tdelay, s.tau1,
               s.tau2, s.q);
      }
    } else {
      if (s.type == 'E' || s.type == 'G') {
        printf("\tControlling Positive Node: %s\n", node_or_ground(net, s.ctrlposnode));
        printf("\tControlling Negative Node: %s\n", node_or_ground(net, s.ctrlnegnode));
      }
      if ((s.type == 'F' || s.type == 'H') && !s.ctrlsupply.empty())
        printf("\tControlling Supply: %s\n", s.ctrlsupply.c_str());
      printf("\tFactor: %lf\n", s.factor);
    }
  }
}

// ---- initial conditions ------------------------------------------------------------------------

int insert_spefnet_node_initial_condition(spefnet_record& net, int node, double voltage) {
  if (node < 0) {
    print_error("ERROR: Negative Node %d index for Gatepin %s SPEF Net Initial Condition.\n", node,
                design[net.step].gatepins.name(net.driver).c_str());
    return 1;
  }
  net.initialconditions.push_back({node, voltage});
  return 0;
}

// ---- probes --------------------------------------------------------------------------------------

spefnet_record* spice_probe_net(const spiceprobes_record& probe) {
  spefnet_record* net = get_gatepin_spefnet(probe.analysis, probe.driver, probe.step);
  return net && net->serial == probe.netserial ? net : nullptr;
}

void release_stale_spice_probes() {
  for (auto& p : spiceprobes)
    if (p && !spice_probe_net(*p)) p.reset();
  while (!spiceprobes.empty() && !spiceprobes.back()) spiceprobes.pop_back();
}

static int append_probe(char type, int analysis, const spefnet_record& net, int step, int index) {
  release_stale_spice_probes();
  auto p = std::make_unique<spiceprobes_record>();
  p->type = type;
  p->analysis = analysis;
  p->driver = net.driver;
  p->step = step;
  p->netserial = net.serial;
  p->index = index;
  spiceprobes.push_back(std::move(p));
  return int(spiceprobes.size()) - 1;
}

int insert_spefnet_node_probe(int analysis, hashref driver, int step, int node) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || node < 0 || node >= net->nodecount()) return -1;
  return append_probe('V', analysis, *net, step, node);
}

int insert_spefnet_vsource_probe(int analysis, hashref driver, int step, const std::string& name) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return -1;
  for (size_t i = 0; i < net->supplies.size(); ++i)
    if (net->supplies[i].type == 'V' && net->supplies[i].name == name)
      return append_probe('I', analysis, *net, step, int(i));
  print_error("ERROR: Unable to Attach Current Probe! SPEF Net Supply %s Does NOT Exist!\n", name.c_str());
  return -1;
}

void insert_probes_to_all_spefnet_receiver_nodes(int analysis, hashref driver, int step, std::vector<int>& numbers) {
  numbers.clear();
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return;
  for (int i = 0; i < net->nodecount(); ++i)
    if (net->nodes[size_t(i)].gatepin.bucket != 0) numbers.push_back(append_probe('V', analysis, *net, step, i));
}

void remove_last_spice_probe() {
  release_stale_spice_probes();
  if (!spiceprobes.empty()) spiceprobes.pop_back();
  while (!spiceprobes.empty() && !spiceprobes.back()) spiceprobes.pop_back();
}

void dump_spiceprobes() {
  release_stale_spice_probes();
  if (spiceprobes.empty()) {
    printf("No Spice Probes Found!\n");
    return;
  }
  auto list = [](const std::vector<double>& v) {
    printf("\t");
    for (size_t k = 0; k < v.size(); ++k) printf(k + 1 < v.size() ? "%g, " : "%g\n", v[k]);
    if (v.empty()) printf("\n");
  };
  for (size_t i = 0; i < spiceprobes.size(); ++i) {
    const spiceprobes_record* p = spiceprobes[i].get();
    if (!p) continue;
    const spefnet_record* net = spice_probe_net(*p);
    printf("Probe %d:\nType: %c\n", int(i), p->type);
    printf("Driver: %s\n", net->nodename(net->drivernode));
    const char* node = p->type == 'V' ? (p->index < net->nodecount() ? net->nodename(p->index) : "")
                                      : (size_t(p->index) < net->supplies.size() ? net->supplies[size_t(p->index)].name.c_str() : "");
    printf("Node: %s\nMax Value: %g\nMin Value: %g\nSize: %d\nTime Points:\n", node, p->max, p->min, p->points());
    list(p->time);
    printf("Values:\n");
    list(p->value);
    print_divider_line();
  }
}

spiceprobes_record* checked_spice_probe(int number) {
  release_stale_spice_probes();
  if (spiceprobes.empty()) {
    print_error("ERROR: NO SPICE Probes Exist!\n");
    return nullptr;
  }
  if (number < 0 || size_t(number) >= spiceprobes.size() || !spiceprobes[size_t(number)]) {
    print_error("ERROR: SPICE Probe %d Does NOT Exist!\n", number);
    return nullptr;
  }
  return spiceprobes[size_t(number)].get();
}

// The data-file form: a "0 0" line, then one "time value" line per recorded point.
static bool write_probe_data(const spiceprobes_record& p, const std::string& path) {
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to Open Temporary File %s!\n", path.c_str());
    return false;
  }
  fprintf(file.get(), "0 0\n");
  for (int k = 0; k < p.points(); ++k) fprintf(file.get(), "%g %g\n", p.time[size_t(k)], p.value[size_t(k)]);
  return file.commit("SPICE probe data");
}

int save_spice_probe_data_to_gnuplot_format(int number, const std::string& path) {
  const spiceprobes_record* p = checked_spice_probe(number);
  if (!p) return -1;
  return write_probe_data(*p, path) ? 0 : -1;
}

bool gnuplot_spice_probe_data(const std::vector<int>& numbers) {
  release_stale_spice_probes();
  if (spiceprobes.empty()) {
    print_error("ERROR: NO SPICE Probes Exist!\n");
    return false;
  }
  std::string plot = "plot ";
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n < 0 || size_t(n) >= spiceprobes.size()) {
      print_error("ERROR: SPICE Probe %d Does NOT Exist!\n", n);
      return false;
    }
    if (!spiceprobes[size_t(n)]) {
      print_error("ERROR: SPICE Probe %d Does NOT Exist!\n", n);
      continue;
    }
    const std::string data = formatted_text("%sVuruzavuvudarprobe%d.tmp", temp_output_directory().c_str(), int(i));
    std::string quoted;
    if (!gnuplot_quoted(data, quoted) || !write_probe_data(*spiceprobes[size_t(n)], data)) return false;
    plot += quoted + " with lines, ";
  }
  // gnuplot refuses a plot list that ends in a comma.
  while (!plot.empty() && (plot.back() == ' ' || plot.back() == ',')) plot.pop_back();
  const std::string command = temp_output_directory() + "gnuplot.command";
  OutputFile file;
  if (!file.open(command)) {
    print_error("ERROR: Unable to Open Temporary File gnuplot.command!\n");
    return false;
  }
  fprintf(file.get(), "%s\n", plot.c_str());
  if (!file.commit("gnuplot command")) return false;
  return run_program({"gnuplot", "--persist", command}) == 0;
}

// ---- recording ------------------------------------------------------------------------------------

std::vector<probe_binding> bind_spefnet_probes(const spefnet_record& net, int analysis, hashref driver, int step) {
  std::vector<probe_binding> out;
  // The current unknown of each 'V' or 'E' source.
  std::vector<int> branch(net.supplies.size(), -1);
  int k = 0;
  for (size_t i = 0; i < net.supplies.size(); ++i)
    if (net.supplies[i].type == 'V' || net.supplies[i].type == 'E') branch[i] = net.nodecount() + k++;
  for (auto& p : spiceprobes) {
    if (!p || p->analysis != analysis || p->driver != driver || p->step != step || p->netserial != net.serial)
      continue;
    if (p->type == 'V' && p->index >= 0 && p->index < net.nodecount())
      out.push_back({p.get(), p->index});
    else if (p->type == 'I' && p->index >= 0 && size_t(p->index) < branch.size() && branch[size_t(p->index)] >= 0)
      out.push_back({p.get(), branch[size_t(p->index)]});
  }
  return out;
}

void store_spice_solution_to_probes(const std::vector<probe_binding>& probes, const double* x, double t,
                                    double tprev) {
  for (const probe_binding& b : probes) {
    spiceprobes_record& p = *b.probe;
    const double v = x[b.unknown];
    auto append = [&p](double tt, double vv) {
      p.time.push_back(tt);
      p.value.push_back(vv);
      if (vv > p.max) p.max = vv;
      if (vv < p.min) p.min = vv;
    };
    // A run's first step is always kept: it starts the waveform, after any resting point the
    // caller put before the run.
    if (p.time.empty() || tprev <= 0.0) {
      append(t, v);
      continue;
    }
    const double last = p.value.back();
    if (v == last) continue;
    // A value that stood still gets its last flat point back, so that linear interpolation
    // between the kept corners gives the waveform exactly.
    if (p.time.back() != tprev) append(tprev, last);
    append(t, v);
  }
}
