#include "netlist/ccnets/cc_listings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

namespace {

const char* const modenames[6] = {
    "noCCs - no CC data available",
    "intragroupCCs - intra-group CC data available",
    "allgroupCCs - all group CC (intra- and inter- group) data available",
    "componentCCsgatein - gate predecessor CC data available",
    "componentCCsgateout - gate successor CC data available",
    "componentCCsALL - all gate CC (predecessor and successor CC) data available"};

void print_mode(int mode) {
  if (mode >= 0 && mode <= 5) fputs(modenames[mode], stdout);
}

const char* direction_word(int direction) {
  switch (direction) {
    case 0: return "UNKNOWN";
    case 1: return "INPUT";
    case 2: return "OUTPUT";
    case 3: return "INOUT";
    default: return "";
  }
}

// The library pin's name, or null when the index is not one of the cell's pins.
const std::string* libpin_name(hashref component, int libpin, int step) {
  const hashref lc = design[step].components[component].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!cell || libpin < 0 || size_t(libpin) >= cell->pins.size()) return nullptr;
  return &cell->pins[size_t(libpin)].name;
}

// "name (/pin)" followed by `tail`, or the invalid-pin line in its place.
void print_component_pin(hashref component, int libpin, const char* tail, int step) {
  const auto& name = design[step].components.name(component);
  if (const std::string* pin = libpin_name(component, libpin, step))
    printf("%s (/%s)%s", name.c_str(), pin->c_str(), tail);
  else
    print_plain("ERROR: Invalid Library Pin stored for CC %s!\n", name.c_str());
}

void print_port_heading(int step, uint64_t port) {
  const auto& ports = moduleports_of_record(step);
  const ModulePortEntry& p = ports[port];
  printf("Module Port: %s (#%ld), Type: %s\n", p.name.c_str(), (long)p.order, direction_word(p.direction));
}

std::string module_of_gatepin(hashref g, int step) {
  hashref m;
  return check_gatepin_is_moduleport(step, g, m) == 1 ? design[step].modules.name(m) : std::string();
}

}  // namespace

void dump_ccstate(int step) { print_mode(CCstate[step]); }
void dump_ccstatep(int step) { print_mode(CCstatep[step]); }
void print_cc_state_line(bool pinlevel, int step) {
  print_one_attr(0, COLOUR_INFO);
  printf(pinlevel ? "INFO: Design is in CC Pins State: " : "INFO: Design is in CC State: ");
  if (pinlevel)
    dump_ccstatep(step);
  else
    dump_ccstate(step);
  printf(".\n");
  print_one_attr(0, COLOUR_RESET);
}

void dump_iopintypes(int direction) { fputs(direction_word(direction), stdout); }

void dump_cccomponenthash(int step) {
  if (!cccomponenthash[step]) {
    print_plain("ERROR: CCs are Empty!\n");
    return;
  }
  const DesignStep& d = design[step];
  const CCComponentTable& t = *cccomponenthash[step];
  print_divider_line();
  printf("Dumping CCs per Component:\n");
  d.components.for_each([&](hashref c, const auto& sl) {
    print_divider_line();
    printf("Component: %s\n", sl.name.c_str());
    printf("CCs: ");
    const hashref_list& list = t[c].cc;
    if (list.empty()) printf("No Connected Components stored.\n");
    for (size_t i = 0; i < list.size(); ++i)
      printf(i + 1 < list.size() ? "%s, " : "%s.\n", d.components.name(list[i]).c_str());
    switch (t[c].state) {
      case CC_NOTPLACED: printf("Component is not Placed.\n"); break;
      case CC_PLACED: printf("Component is Placed.\n"); break;
      case CC_FIXED: printf("Component is Fixed.\n"); break;
      case CC_TEMPORARILYFIXED: printf("Component is Temporarily Fixed.\n"); break;
      case CC_LEGALISED: printf("Component is Legalised.\n"); break;
      default: break;
    }
  });
  print_divider_line();
}

void dump_cccomponenthashp(int step) {
  if (!cccomponenthashp[step]) {
    print_plain("ERROR: CCs with library pins are Empty!\n");
    return;
  }
  const DesignStep& d = design[step];
  const CCComponentPTable& t = *cccomponenthashp[step];
  print_divider_line();
  printf("Dumping CCs with pin information per Component:\n");
  d.components.for_each([&](hashref c, const auto& sl) {
    print_divider_line();
    printf("Component: %s\n", sl.name.c_str());
    printf("CCs (pins): ");
    const std::vector<ccpin_entry>& list = t[c].cc;
    if (list.empty()) printf("No Connected Components stored.\n");
    for (size_t i = 0; i < list.size(); ++i)
      print_component_pin(list[i].component, list[i].libpin, i + 1 < list.size() ? ", " : ".\n", step);
  });
  print_divider_line();
}

void dump_moduleportcc(int step, uint64_t port) {
  const moduleportscc_record& r = (*moduleportscc[step])[port];
  print_port_heading(step, port);
  printf("CCs: ");
  if (r.cc.empty()) printf("No Connected Components stored.\n");
  for (size_t i = 0; i < r.cc.size(); ++i) {
    const ccport_entry& e = r.cc[i];
    if (e.type == CC_ENTRY_COMPONENT)
      printf("%s (Component) [", design[step].components.name(e.ref).c_str());
    else if (e.type == CC_ENTRY_MODULEGATEPIN)
      printf("%s (Module Gatepin of Module %s) [", design[step].gatepins.name(e.ref).c_str(),
             module_of_gatepin(e.ref, step).c_str());
    dump_iopintypes(e.direction);
    printf(i + 1 < r.cc.size() ? "], " : "]\n");
  }
  if (r.placed == 1) printf("Module Port is Placed.\n");
}

void dump_moduleportccp(int step, uint64_t port) {
  const moduleportsccp_record& r = (*moduleportsccp[step])[port];
  print_port_heading(step, port);
  printf("CCs (pins): ");
  if (r.cc.empty()) printf("No Connected Components stored.\n");
  for (size_t i = 0; i < r.cc.size(); ++i) {
    const ccportp_entry& e = r.cc[i];
    if (e.type == CC_ENTRY_COMPONENT) {
      const std::string* pin = libpin_name(e.ref, e.libpin, step);
      if (!pin) {
        print_plain("ERROR: Invalid Library Pin stored for CC %s!\n", design[step].components.name(e.ref).c_str());
        continue;
      }
      printf("%s (Component) (/%s) [", design[step].components.name(e.ref).c_str(), pin->c_str());
    } else if (e.type == CC_ENTRY_MODULEGATEPIN) {
      hashref m;
      const bool known = check_gatepin_is_moduleport(step, e.ref, m) == 1;
      printf("%s (Module Gatepin of Module %s) ", design[step].gatepins.name(e.ref).c_str(),
             known ? design[step].modules.name(m).c_str() : "");
      static const std::vector<ModulePortEntry> noports;
      const auto& ports = known ? design[step].modules[m].ports : noports;
      if ((e.direction == 1 || e.direction == 2) && e.libpin >= 0 && size_t(e.libpin) < ports.size())
        printf("(/%s) [", ports[size_t(e.libpin)].name.c_str());
      else
        printf("[");
    }
    dump_iopintypes(e.direction);
    printf(i + 1 < r.cc.size() ? "], " : "]\n");
  }
}

void dump_moduleportscc(int step) {
  if (!moduleportscc[step]) {
    print_plain("ERROR: Module Ports CCs are Empty!\n");
    return;
  }
  print_divider_line();
  printf("Dumping Module Port CCs:\n");
  const uint64_t ports = std::min<uint64_t>(moduleportscc[step]->size(), moduleports_of_record(step).size());
  for (uint64_t i = 0; i < ports; ++i) {
    print_divider_line();
    dump_moduleportcc(step, i);
  }
  print_divider_line();
}

void dump_moduleportsccp(int step) {
  if (!moduleportsccp[step]) {
    print_plain("ERROR: Module Ports CCs with library pins are Empty!\n");
    return;
  }
  print_divider_line();
  printf("Dumping Module Port CCs with pin information:\n");
  const uint64_t ports = std::min<uint64_t>(moduleportsccp[step]->size(), moduleports_of_record(step).size());
  for (uint64_t i = 0; i < ports; ++i) {
    print_divider_line();
    dump_moduleportccp(step, i);
  }
  print_divider_line();
}

void dump_topmodulecomponentshash(int step) {
  const TopModuleComponentsTable& t = topmodulecomponentshash[step];
  if (!t.built()) {
    print_plain("ERROR: Module Ports Reverse Component Hash is Empty!\n");
    return;
  }
  const auto& ports = moduleports_of_record(step);
  print_divider_line();
  printf("Dumping Module Ports Reverse Component Hash:\n");
  t.for_each([&](hashref, const auto& sl) {
    print_divider_line();
    printf("Component: %s, Top-Level I/O Ports: ", sl.name.c_str());
    const std::vector<int64_t>& list = sl.rec;
    for (size_t i = 0; i < list.size(); ++i) {
      const char* name = list[i] >= 0 && size_t(list[i]) < ports.size() ? ports[size_t(list[i])].name.c_str() : "";
      printf(i + 1 < list.size() ? "%s, " : "%s.\n", name);
    }
  });
  print_divider_line();
}

void dump_ccnets(int step) {
  const DesignStep& d = design[step];
  const auto& ports = moduleports_of_record(step);
  const std::string topname = d.modules.valid(moduleportspmhash[step]) ? d.modules.name(moduleportspmhash[step]).str() : "";
  print_divider_line();
  printf("Dumping Nets (Connected-Component Net Model):\n");
  auto pin_gatepin_name = [&](const ccnet_pin& p) {
    const std::string* pin = libpin_name(p.component, p.libpin, step);
    return d.components.name(p.component) + "/" + (pin ? *pin : std::string("?"));
  };
  visit_unique_ccnets(step, [&](const ccnet_record& net) {
    print_divider_line();
    if (net.port >= 0) {
      const std::string port = size_t(net.port) < ports.size() ? ports[size_t(net.port)].name : std::string();
      printf("Net Name: %s/%s (Top-Level I/O)\n", topname.c_str(), port.c_str());
      printf("Connections (%lu):\n", (unsigned long)net.pins.size() + 1);
      printf("%s/%s\n", topname.c_str(), port.c_str());
    } else {
      printf("Net Name: %s\n", pin_gatepin_name(net.pins.front()).c_str());
      printf("Connections (%lu):\n", (unsigned long)net.pins.size());
    }
    for (const ccnet_pin& p : net.pins) printf("%s\n", pin_gatepin_name(p).c_str());
  });
  print_divider_line();
}
