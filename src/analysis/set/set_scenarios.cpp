#include "analysis/set/set_scenarios.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analysis/set/set_generation.h"
#include "io/mapped_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

std::vector<std::unique_ptr<particleprofiles_record>> particleprofiles;
std::vector<std::unique_ptr<setscenarios_record>> setscenarios;
bool setscenariosexist = false;

// ---- profiles ----------------------------------------------------------------------------------

int find_particle_profile(const std::string& name, int& position) {
  auto it = std::lower_bound(particleprofiles.begin(), particleprofiles.end(), name,
                             [](const std::unique_ptr<particleprofiles_record>& p, const std::string& n) {
                               return std::strcmp(p->name.c_str(), n.c_str()) < 0;
                             });
  position = int(it - particleprofiles.begin());
  return it != particleprofiles.end() && (*it)->name == name ? 1 : -1;
}

particleprofiles_record* insert_particle_profile(const std::string& name, double tdelay, double tau1, double tau2,
                                                 double q) {
  int at = 0;
  if (find_particle_profile(name, at) == 1) return particleprofiles[size_t(at)].get();
  auto p = std::make_unique<particleprofiles_record>();
  p->name = name;
  p->tdelay = tdelay;
  p->tau1 = tau1;
  p->tau2 = tau2;
  p->q = q;
  particleprofiles.insert(particleprofiles.begin() + at, std::move(p));
  return particleprofiles[size_t(at)].get();
}

particleprofiles_record* get_particle_profile(const std::string& name) {
  int at = 0;
  return find_particle_profile(name, at) == 1 ? particleprofiles[size_t(at)].get() : nullptr;
}

particleprofiles_record* get_particle_profile_by_characteristics(double tdelay, double tau1, double tau2, double q) {
  for (const auto& p : particleprofiles)
    if (p->tdelay == tdelay && p->tau1 == tau1 && p->tau2 == tau2 && p->q == q) return p.get();
  return nullptr;
}

particleprofiles_record* profile_for_characteristics(double tdelay, double tau1, double tau2, double q) {
  if (particleprofiles_record* p = get_particle_profile_by_characteristics(tdelay, tau1, tau2, q)) return p;
  // After a deletion the count may name an existing profile: a scenario must never get
  // another strike than the one it asked for.
  std::string name;
  for (size_t n = particleprofiles.size();; ++n) {
    name = formatted_text("Particle_profile_%zu", n);
    if (!get_particle_profile(name)) break;
  }
  print_warning("INFO: Creating New Particle Profile %s\n", name.c_str());
  return insert_particle_profile(name, tdelay, tau1, tau2, q);
}

std::vector<int> get_particle_profile_associated_SET_scenarios(const std::string& name) {
  std::vector<int> out;
  for (size_t i = 0; i < setscenarios.size(); ++i)
    if (setscenarios[i] && setscenarios[i]->profile && setscenarios[i]->profile->name == name) out.push_back(int(i));
  return out;
}

int remove_particle_profile(const std::string& name) {
  int at = 0;
  if (find_particle_profile(name, at) != 1) return -1;
  const std::vector<int> users = get_particle_profile_associated_SET_scenarios(name);
  if (!users.empty()) {
    for (int s : users) print_error("ERROR: Particle profile %s is used by SET scenario %d.\n", name.c_str(), s);
    return -2;
  }
  particleprofiles.erase(particleprofiles.begin() + at);
  return 0;
}

int clear_particle_profiles() {
  for (const auto& s : setscenarios)
    if (s && s->profile) {
      print_error("ERROR: Particle profiles are used by SET scenarios. Please clear the SET scenarios first!\n");
      return -1;
    }
  std::vector<std::unique_ptr<particleprofiles_record>>().swap(particleprofiles);
  return 0;
}

void print_particle_profiles() {
  printf("Particle Profiles:\n");
  for (size_t i = 0; i < particleprofiles.size(); ++i) {
    const particleprofiles_record& p = *particleprofiles[i];
    printf("\t%d. %s: tdelay: %g, tau1: %g, tau2: %g, q: %g\n", int(i), p.name.c_str(), p.tdelay, p.tau1, p.tau2, p.q);
  }
}

// ---- scenarios ------------------------------------------------------------------------------------

void init_SET_scenarios() {
  clear_SET_scenarios();
  setscenariosexist = true;
}

int insert_SET_scenario(const char* driver, const char* receiver, particleprofiles_record* profile, int step) {
  if (!driver) {
    print_error("ERROR: SET Driver Gatepin NOT Specified!\n");
    return -1;
  }
  hashref d, r;
  if (get_gatepinhash_indices(driver, d, step) != 1) {
    print_error("ERROR: SET Driver Gatepin %s NOT Found.\n", driver);
    return -1;
  }
  if (receiver && get_gatepinhash_indices(receiver, r, step) != 1) {
    print_error("ERROR: SET Receiver Gatepin %s NOT Found.\n", receiver);
    return -1;
  }
  setscenariosexist = true;
  auto s = std::make_unique<setscenarios_record>();
  s->driver = d;
  s->receiver = receiver ? r : hashref{};
  s->step = step;
  s->profile = profile;
  auto hole = std::find(setscenarios.begin(), setscenarios.end(), nullptr);
  if (hole != setscenarios.end())
    *hole = std::move(s);
  else
    setscenarios.push_back(std::move(s));
  return 1;
}

int delete_SET_scenario(int index) {
  if (!setscenariosexist) return -1;
  if (index < 0 || index >= setscenariossize()) {
    print_error("ERROR: Invalid SET Scenario Index %d!\n", index);
    return -1;
  }
  if (!setscenarios[size_t(index)]) return 1;
  release_SET_scenario_probes(*setscenarios[size_t(index)]);
  setscenarios[size_t(index)].reset();
  return 1;
}

void clear_SET_scenarios() {
  for (auto& s : setscenarios)
    if (s) release_SET_scenario_probes(*s);
  std::vector<std::unique_ptr<setscenarios_record>>().swap(setscenarios);
  clear_artificial_spefnets();
  setscenariosexist = false;
}

bool set_gatepin_alive(hashref g, int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return false;
  const auto& gatepins = design[step].gatepins;
  return gatepins.built() && g.bucket >= 1 && g.bucket <= gatepins.bucketcount() && gatepins.valid(g);
}

setscenarios_record* checked_SET_scenario(int index) {
  if (!setscenariosexist || index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Scenario with index #%d does not exist\n", index);
    return nullptr;
  }
  setscenarios_record* s = setscenarios[size_t(index)].get();
  // Gatepins may have gone with an edit or a reload since the scenario was made.
  if (!set_gatepin_alive(s->driver, s->step) || (!s->receiver.none() && !set_gatepin_alive(s->receiver, s->step))) {
    print_error("ERROR: SET Scenario %d refers to gatepins that are no longer in the design!\n", index);
    return nullptr;
  }
  return s;
}

// ---- case analysis -----------------------------------------------------------------------------------

namespace {
// The scenario of a valid, used index; nullptr after the ERROR line.
setscenarios_record* case_analysis_scenario(int index) {
  if (index < 0 || index >= setscenariossize()) {
    print_error("ERROR: Invalid SET Scenario Index %d!\n", index);
    return nullptr;
  }
  if (!setscenarios[size_t(index)]) {
    print_error("ERROR: SET scenario #%d is empty!\n", index);
    return nullptr;
  }
  return setscenarios[size_t(index)].get();
}

const char* gatepin_name(hashref g, int step) {
  return set_gatepin_alive(g, step) ? design[step].gatepins.name(g).c_str() : "(removed gatepin)";
}
}  // namespace

int insert_constant_gatepin_to_SET_scenario_case_analysis(int index, const std::string& name, char value, int step) {
  if (!setscenariosexist) return -1;
  setscenarios_record* s = case_analysis_scenario(index);
  if (!s) return -1;
  for (hashref c : s->constants)
    if (set_gatepin_alive(c, s->step) && design[s->step].gatepins.name(c) == name) {
      print_error("ERROR: A constant value already exists for gatepin %s!\n", name.c_str());
      return -1;
    }
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Gatepin %s NOT Found.\n", name.c_str());
    return -1;
  }
  for (hashref c : s->constants)
    if (c == g) {
      print_error("ERROR: A constant value already exists for gatepin %s!\n", name.c_str());
      return -1;
    }
  s->constants.push_back(g);
  s->constantvalues.push_back(value);
  return 1;
}

int dump_SET_scenario_case_analysis(int index, int /*step*/) {
  if (!setscenariosexist) return -1;
  setscenarios_record* s = case_analysis_scenario(index);
  if (!s) return -1;
  print_info("INFO: SET Scenario #%d:\n", index);
  for (size_t i = 0; i < s->constants.size(); ++i) {
    printf("\tGatepin: %s, Constant value: ", gatepin_name(s->constants[i], s->step));
    switch (s->constantvalues[i]) {
      case '0': printf("1'b0\n"); break;
      case '1': printf("1'b1\n"); break;
      case 'x': printf("1'bx\n"); break;
      case 'z': printf("1'bz\n"); break;
      default: printf("\n"); break;
    }
  }
  return 1;
}

int dump_all_SET_scenarios_case_analysis(int step) {
  if (!setscenariosexist) return -1;
  int result = 1;
  for (int i = 0; i < setscenariossize(); ++i)
    if (dump_SET_scenario_case_analysis(i, step) != 1) result = -1;
  return result;
}

int clear_SET_scenario_case_analysis(int index) {
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios have not been initialised!\n");
    return -1;
  }
  setscenarios_record* s = case_analysis_scenario(index);
  if (!s || s->constants.empty()) return -1;
  std::vector<hashref>().swap(s->constants);
  std::vector<char>().swap(s->constantvalues);
  return 1;
}

int clear_all_SET_scenarios_case_analysis() {
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios have not been initialised!\n");
    return -1;
  }
  // A cleared slot has no case analysis to clear.
  for (int i = 0; i < setscenariossize(); ++i)
    if (setscenarios[size_t(i)]) clear_SET_scenario_case_analysis(i);
  return 1;
}

// ---- numbers and files ------------------------------------------------------------------------------

bool read_set_value(const std::string& text, double& out, bool kilo) {
  if (text.empty()) return false;
  std::string number = text;
  double scale = 1.0;
  const char last = number.back();
  if (std::isalpha(static_cast<unsigned char>(last))) {
    number.pop_back();
    switch (last) {
      case 'f': scale = 1e-15; break;
      case 'p': scale = 1e-12; break;
      case 'n': scale = 1e-9; break;
      case 'u': scale = 1e-6; break;
      case 'm': scale = 1e-3; break;
      case 'k': scale = kilo ? 1e3 : 1.0; break;
      default: break;
    }
  }
  if (number.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (end == number.c_str() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v * scale;
  return std::isfinite(out);
}

int process_SET_scenario_file(const std::string& path, int step) {
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open SET scenatio file %s.\n", path.c_str());
    return -1;
  }
  static const char* const missing[] = {
      "ERROR: Receiver Pin Name NOT Found! Line: %d.\n",
      "ERROR: Double Exponential Current Source Tdelay Parameter NOT Found! Line: %d.\n",
      "ERROR: Double Exponential Current Source Tau1 Parameter NOT Found! Line: %d.\n",
      "ERROR: Double Exponential Current Source Tau2 Parameter NOT Found! Line: %d.\n",
      "ERROR: Double Exponential Current Source Q Parameter NOT Found! Line: %d.\n"};
  struct entry {
    std::string driver, receiver;
    double v[4];
  };
  std::vector<entry> entries;
  // The whole file is checked before anything changes: a refused file leaves the scenarios
  // loaded before it. A last line without a line end is read like any other.
  const std::string_view text = file.text();
  int lineno = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineno;
    if (!line.empty() && line[0] == '#') continue;
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size();) {
      auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
      while (i < line.size() && blank(line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !blank(line[i])) ++i;
      if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    if (words.empty()) continue;
    if (words.size() < 6) {
      print_error(missing[words.size() - 1], lineno);
      return -1;
    }
    entry e;
    e.driver = words[0];
    e.receiver = words[1];
    // Pins are checked here too: a file whose lines name no pins of the design would otherwise
    // replace the scenarios by none and leave new particle profiles behind.
    hashref pin;
    if (get_gatepinhash_indices(e.driver.c_str(), pin, step) != 1) {
      print_error("ERROR: SET Driver Gatepin %s NOT Found. Line: %d.\n", e.driver.c_str(), lineno);
      return -1;
    }
    if (get_gatepinhash_indices(e.receiver.c_str(), pin, step) != 1) {
      print_error("ERROR: SET Receiver Gatepin %s NOT Found. Line: %d.\n", e.receiver.c_str(), lineno);
      return -1;
    }
    for (int k = 0; k < 4; ++k)
      if (!read_set_value(words[size_t(2 + k)], e.v[k], true)) {
        print_error("ERROR: Invalid Double Exponential Current Source Value %s! Line: %d.\n",
                    words[size_t(2 + k)].c_str(), lineno);
        return -1;
      }
    entries.push_back(std::move(e));
  }
  if (entries.empty()) {
    print_error("ERROR: SET scenario file %s holds no scenario.\n", path.c_str());
    return -1;
  }
  init_SET_scenarios();
  for (const entry& e : entries) {
    particleprofiles_record* p = profile_for_characteristics(e.v[0], e.v[1], e.v[2], e.v[3]);
    insert_SET_scenario(e.driver.c_str(), e.receiver.c_str(), p, step);
  }
  return 1;
}
