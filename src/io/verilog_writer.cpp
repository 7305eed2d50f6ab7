#include "io/verilog_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

std::string singlewireprefix = "sngl_w_";
std::string bussedwireprefix = "bussed_wire_";

std::string verilog_identifier(const std::string& name) {
  bool plain = !name.empty() && (std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_');
  for (size_t i = 0; plain && i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    plain = std::isalnum(c) || c == '_' || c == '$';
  }
  if (plain) return name;
  if (!name.empty() && name[0] == '\\') return name + " ";
  return "\\" + name + " ";
}

namespace {

// The submodules that are instances of the netlist: a physical container made for the
// placement holds no netlist of its own.
std::vector<hashref> netlist_submodules(const ModuleRec& mod, int step) {
  std::vector<hashref> out;
  for (hashref s : mod.submodules)
    if (design[step].modules.valid(s) && design[step].modules[s].physicalcontainer == 0) out.push_back(s);
  return out;
}

// Splits a port entry name at "|": false for a scalar, else true with the bit.
bool port_bit(const std::string& name, std::string& base, int& bit) {
  const size_t bar = name.find('|');
  bit = 0;
  if (bar == std::string::npos) {
    base = name;
    return false;
  }
  base = name.substr(0, bar);
  bit = std::atoi(name.c_str() + bar + 1);
  return true;
}

// Bit `bit` of the bus port `base`. An escaped name keeps the blank that ends it before the
// select: without it the brackets would belong to the name, another wire.
std::string port_bit_select(const std::string& base, int bit) {
  std::string s = base;
  if (!s.empty() && s[0] == '\\') s += ' ';
  return s.append("[").append(std::to_string(bit)).append("]");
}

// A wire as the writer names it: a name, or a name and a bit select "[N]" that the writer
// added (a bit of a bus port or of a made-up bus). A name that begins with a backslash is
// one escaped identifier, brackets and all, unless a blank ends it before the select the
// writer added. Nothing for an open connection.
std::string wire_reference(const std::string& wire) {
  if (wire.empty()) return wire;
  if (wire[0] != '\\' && wire.back() == ']') {
    const size_t open = wire.rfind('[');
    size_t k = open == std::string::npos ? wire.size() : open + 1;
    if (k < wire.size() && wire[k] == '-') ++k;
    const size_t digits = k;
    while (k < wire.size() && std::isdigit(static_cast<unsigned char>(wire[k]))) ++k;
    if (open != std::string::npos && open > 0 && k > digits && k + 1 == wire.size())
      return verilog_identifier(wire.substr(0, open)) + wire.substr(open);
  }
  return verilog_identifier(wire);
}

// Letters, digits, '_' and '$' only: the other characters of made-up names become '_'.
std::string plain_identifier(std::string s) {
  for (char& c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$')) c = '_';
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) s.insert(0, "_");
  return s;
}

const char* direction_word(int direction) {
  return direction == PORT_INPUT ? "input" : direction == PORT_INOUT ? "inout" : "output";
}

// One net of the module being written: its wire, and the text written for it.
struct ModuleNet {
  std::string wire;       // name to connect, with a bit select for a bus bit
  int constant = -1;      // 0 or 1 when a constant gatepin is on the net
  bool hasport = false;
};

// Names every net of a module: a visible gatepin (a pin of the module's components, a
// port or constant of the module, a port of a direct submodule) maps to its net.
class WireMatrix {
 public:
  // `parent`: the module that instantiates `module`; empty for the top module.
  WireMatrix(int step, hashref module, const std::string& parent)
      : d_(design[step]), mod_(d_.modules[module]), name_(d_.modules.name(module)) {
    if (!parent.empty()) outside_ = parent + "/" + mod_.instancename + "/";
    // A port name is one name whatever it holds: one with a '/' (escaped, or read from a DEF
    // pin) is known by its whole gatepin name, since the key alone reads as a deeper pin.
    auto slashed = [&](const std::string& module, const ModuleRec& m, Role role) {
      for (const auto& p : m.ports)
        if (p.name.find('/') != std::string::npos) slashports_.emplace(module + "/" + p.name, role);
    };
    slashed(name_, mod_, PORT);
    for (hashref s : netlist_submodules(mod_, step)) {
      submodules_.emplace(d_.modules.name(s), name_ + "/" + d_.modules[s].instancename + "/");
      slashed(d_.modules.name(s), d_.modules[s], SUBPORT);
    }
    for (const auto& p : get_bussed_moduleports(module, step)) used_.insert(p.name);
  }

  int build();
  // The net of a visible gatepin, -1 when it has none.
  int net_of(const std::string& gatepinname) const {
    hashref r;
    return matrix_.find(gatepinname, r) ? int(matrix_[r]) : -1;
  }
  const ModuleNet& net(int i) const { return nets_[size_t(i)]; }
  // The wire of a submodule port bit; a bit the module leaves open gets a wire of its own,
  // so that a concatenation keeps every bit in its place.
  std::string subport_wire(const std::string& gatepinname);
  // Wires to declare: scalars (bits -1) and buses with their bit range.
  struct Declared {
    std::string name;
    bool bus = false;
    int high = 0, low = 0;
  };
  std::vector<Declared> declared;

 private:
  // What a gatepin is to the module: not part of its text, a pin of one of its components,
  // one of its ports or constants, or a port of one of its submodules.
  enum Role { HIDDEN, PIN, PORT, CONSTANT, SUBPORT };
  Role role(hashref g) const;
  bool follows(hashref g, Role rg, hashref x, Role rx) const;
  bool joined_outside(hashref g, hashref x, const std::string& instance) const;
  std::string unique(const std::string& wanted);
  void name_net(int id, const std::vector<hashref>& members);
  std::string bussed_wire(const std::string& subport);

  DesignStep& d_;
  ModuleRec& mod_;
  std::string name_;
  std::string outside_;  // "<parent>/<instance>/": the gatepins of the module's instance
  std::unordered_map<std::string, std::string> submodules_;  // name -> "<module>/<instance>/"
  std::unordered_map<std::string, Role> slashports_;  // port gatepins whose port name holds '/'
  std::unordered_set<std::string> used_;  // every name the module already uses
  std::unordered_map<std::string, size_t> buses_;  // made-up bus -> index in declared
  KeyedTable<uint32_t> matrix_;
  std::unordered_map<std::string, std::string> openbits_;
  std::vector<ModuleNet> nets_;
};

WireMatrix::Role WireMatrix::role(hashref g) const {
  if (!d_.gatepins.valid(g)) return HIDDEN;
  const auto& n = d_.gatepins.name(g);
  const size_t slash = n.find('/');
  if (slash == std::string::npos) return HIDDEN;
  const std::string_view module(n.data(), slash);
  const std::string_view rest(n.data() + slash + 1, n.size() - slash - 1);
  if (module == name_) {
    const size_t last = n.rfind('/');
    hashref c;
    if (last > slash && d_.components.find(std::string_view(n.data(), last), c)) return PIN;
    if (rest.find('/') == std::string_view::npos) return rest == "1'b0" || rest == "1'b1" ? CONSTANT : PORT;
  } else {
    if (!submodules_.count(std::string(module)) || rest.find("1'b") != std::string_view::npos) return HIDDEN;
    if (rest.find('/') == std::string_view::npos) return SUBPORT;
  }
  if (slashports_.empty()) return HIDDEN;
  const auto it = slashports_.find(n);
  return it == slashports_.end() ? HIDDEN : it->second;
}

// Whether the gatepin `instance` + the port part of g's name, the pin of the module's instance
// that g is the port of, is connected to x: the net that joins g and x then lies in the
// instance's parent.
bool WireMatrix::joined_outside(hashref g, hashref x, const std::string& instance) const {
  const auto& n = d_.gatepins.name(g);
  hashref pin;
  if (!d_.gatepins.find(instance + n.substr(n.find('/') + 1), pin)) return false;
  for (hashref y : d_.gatepins[pin].cons)
    if (y == x) return true;
  return false;
}

// Whether the walk of a net crosses from g to x. Two ports of one module are connected by a
// net of the module's parent (which joins two inputs, say) or by an assign inside the module:
// the module's own text has only the second, its parent's only the first.
bool WireMatrix::follows(hashref g, Role rg, hashref x, Role rx) const {
  if (rg != rx) return true;
  if (rg == PORT) return outside_.empty() || !joined_outside(g, x, outside_);
  if (rg != SUBPORT) return true;
  const std::string_view a = d_.gatepins.name(g);
  const std::string_view b = d_.gatepins.name(x);
  const size_t slash = a.find('/');
  if (b.substr(0, slash + 1) != a.substr(0, slash + 1)) return true;  // ports of two submodules
  const auto it = submodules_.find(std::string(a.substr(0, slash)));
  return it == submodules_.end() || joined_outside(g, x, it->second);
}

std::string WireMatrix::unique(const std::string& wanted) {
  std::string name = wanted;
  for (int k = 1; used_.count(name); ++k) name = wanted + "_" + std::to_string(k);
  used_.insert(name);
  return name;
}

int WireMatrix::build() {
  matrix_.build(std::max<uint64_t>(1, mod_.gatepins.size()));
  std::vector<hashref> stack, members;
  // A special net joins all its gatepins at the first member reached: expanding it again from
  // every other member would cost its size squared (clock nets have thousands of sinks).
  std::unordered_set<hashref, hashref_hash> expanded;
  for (hashref start : mod_.gatepins) {
    if (role(start) == HIDDEN) continue;
    hashref seen;
    if (matrix_.find(d_.gatepins.name(start), seen)) continue;
    const int id = int(nets_.size());
    nets_.emplace_back();
    members.clear();
    stack.assign(1, start);
    hashref r;
    matrix_.insert(d_.gatepins.name(start), r, false);
    matrix_[r] = uint32_t(id);
    while (!stack.empty()) {
      const hashref g = stack.back();
      stack.pop_back();
      members.push_back(g);
      const GatepinRec& rec = d_.gatepins[g];
      const Role rg = role(g);
      auto visit = [&](hashref x) {
        const Role rx = role(x);
        if (rx == HIDDEN || !follows(g, rg, x, rx)) return;
        hashref m;
        if (matrix_.find(d_.gatepins.name(x), m)) return;
        matrix_.insert(d_.gatepins.name(x), m, false);
        matrix_[m] = uint32_t(id);
        stack.push_back(x);
      };
      // Only this module's special nets join its gatepins. A port's wire inside its module may be
      // a special net named after the port, which is no member of it (its reference can name
      // the special net outside): the two find each other by that name.
      auto expand = [&](hashref net) {
        if (!d_.specialnets.valid(net) || !expanded.insert(net).second) return;
        const auto& sn = d_.specialnets.name(net);
        if (sn.compare(0, name_.size() + 1, name_ + "/") != 0) return;
        for (hashref x : d_.specialnets[net].gatepins) visit(x);
        hashref port;
        if (d_.gatepins.find(sn, port)) visit(port);
      };
      for (hashref x : rec.cons) visit(x);
      if (!rec.specialnet.none()) expand(rec.specialnet);
      hashref own;
      if (!(rec.kind & GATEPIN_COMPONENT) && d_.specialnets.built() && d_.specialnets.bucketcount() > 0 &&
          d_.specialnets.find(d_.gatepins.name(g), own))
        expand(own);
    }
    name_net(id, members);
  }
  return 0;
}

// The wire of a net: the module's input port on it, else any port of the module, else the
// constant, else the output of a component, else the port of a submodule, else the first
// pin. Made-up names never take a name the module already uses.
void WireMatrix::name_net(int id, const std::vector<hashref>& members) {
  ModuleNet& net = nets_[size_t(id)];
  const std::string prefix = name_ + "/";
  int bestport = -1;
  int bestrank = 3;
  std::string driver, subport, firstpin, special;
  for (hashref g : members) {
    const auto& n = d_.gatepins.name(g);
    const hashref sn = d_.gatepins[g].specialnet;
    if (special.empty() && !sn.none() && d_.specialnets.valid(sn) &&
        d_.specialnets.name(sn).compare(0, prefix.size(), prefix) == 0)
      special = d_.specialnets.name(sn).substr(prefix.size());
    const Role r = role(g);
    if (r == CONSTANT || r == PORT) {
      const std::string local = n.substr(prefix.size());
      if (r == CONSTANT) {
        net.constant = local[3] - '0';
        continue;
      }
      for (size_t p = 0; p < mod_.ports.size(); ++p) {
        if (mod_.ports[p].name != local) continue;
        const int dir = mod_.ports[p].direction;
        const int rank = dir == PORT_INPUT ? 0 : dir == PORT_INOUT ? 1 : 2;
        if (rank < bestrank || bestport < 0) {
          bestrank = rank;
          bestport = int(p);
        }
        break;
      }
      continue;
    }
    if (r == PIN) {
      // A component pin: <module>/<instance>/<pin>.
      const size_t last = n.rfind('/');
      if (firstpin.empty()) firstpin = n.substr(prefix.size());
      if (driver.empty()) {
        hashref c;
        if (d_.components.find(std::string_view(n.data(), last), c)) {
          const libcell_record* cell = get_libcell(d_.components[c].libcell.bucket, d_.components[c].libcell.slot);
          const std::string pin = n.substr(last + 1);
          if (cell)
            for (const auto& lp : cell->pins)
              if (lp.name == pin && lp.direction == 2) driver = n.substr(prefix.size());
        }
      }
    } else if (subport.empty()) {
      subport = n;
    }
  }
  if (bestport >= 0) {
    net.hasport = true;
    std::string base;
    int bit = 0;
    const bool bus = port_bit(mod_.ports[size_t(bestport)].name, base, bit);
    net.wire = bus ? port_bit_select(base, bit) : base;
    return;
  }
  // A special net keeps its name, so that it comes back under the same name.
  if (!special.empty() && !used_.count(special) && special.find_first_of("[]|") == std::string::npos &&
      (special[0] == '\\' || plain_identifier(special) == special)) {
    used_.insert(special);
    net.wire = special;
    declared.push_back({net.wire, false, 0, 0});
    return;
  }
  if (net.constant >= 0 && driver.empty()) {
    net.wire = unique(std::string("constant1b") + char('0' + net.constant));
    declared.push_back({net.wire, false, 0, 0});
    return;
  }
  auto single = [&](const std::string& pinpath) {
    // <instance>/<pin>: component part with brackets as "_" and no backslash, pin with "|" as "_".
    const size_t last = pinpath.rfind('/');
    std::string comp = pinpath.substr(0, last);
    if (!comp.empty() && comp[0] == '\\') comp.erase(0, 1);
    std::string pin = pinpath.substr(last + 1);
    net.wire = unique(plain_identifier(singlewireprefix + comp + "_" + pin));
    declared.push_back({net.wire, false, 0, 0});
  };
  if (!driver.empty()) return single(driver);
  if (!subport.empty()) {
    net.wire = bussed_wire(subport);
    return;
  }
  if (!firstpin.empty()) return single(firstpin);
}

// <submodule>/<port>[|bit]: one bit of a made-up bus per submodule port.
std::string WireMatrix::bussed_wire(const std::string& subport) {
  {
    std::string wire;
    const size_t slash = subport.find('/');
    std::string base;
    int bit = 0;
    const bool bus = port_bit(subport.substr(slash + 1), base, bit);
    const std::string wanted = plain_identifier(bussedwireprefix + subport.substr(0, slash) + "_" + base);
    auto it = buses_.find(wanted + (bus ? "[]" : ""));
    if (it == buses_.end()) {
      const std::string name = unique(wanted);
      it = buses_.emplace(wanted + (bus ? "[]" : ""), declared.size()).first;
      declared.push_back({name, bus, bit, bit});
    }
    Declared& dcl = declared[it->second];
    if (bus) {
      dcl.high = std::max(dcl.high, bit);
      dcl.low = std::min(dcl.low, bit);
      wire = dcl.name + "[" + std::to_string(bit) + "]";
    } else {
      wire = dcl.name;
    }
    return wire;
  }
}

std::string WireMatrix::subport_wire(const std::string& gatepinname) {
  const int id = net_of(gatepinname);
  if (id >= 0 && !nets_[size_t(id)].wire.empty()) return nets_[size_t(id)].wire;
  std::string& open = openbits_[gatepinname];
  if (open.empty()) open = bussed_wire(gatepinname);
  return open;
}

class VerilogWriter {
 public:
  VerilogWriter(FILE* f, int step) : f_(f), step_(step), d_(design[step]) {}
  // `parent`: the module whose text instantiates `module`, empty for the top module.
  int write_module(hashref module, const std::string& parent = std::string());

 private:
  FILE* f_;
  int step_;
  DesignStep& d_;
};

int VerilogWriter::write_module(hashref module, const std::string& parent) {
  if (!d_.modules.valid(module)) {
    print_error("ERROR: Module to write not found in the netlist.\n");
    return -1;
  }
  ModuleRec& mod = d_.modules[module];
  const std::vector<hashref> submodules = netlist_submodules(mod, step_);
  for (hashref s : submodules)
    if (write_module(s, d_.modules.name(module)) != 0) return -1;
  const auto& name = d_.modules.name(module);
  const std::vector<bussed_moduleport> ports = get_bussed_moduleports(module, step_);
  WireMatrix wm(step_, module, parent);
  if (wm.build() != 0) return -1;
  // The connections of the submodule instances, made before the wires are declared.
  std::vector<std::vector<std::pair<bussed_moduleport, std::vector<std::string>>>> subconns;
  for (hashref s : submodules) {
    const auto& subname = d_.modules.name(s);
    subconns.emplace_back();
    for (const auto& p : get_bussed_moduleports(s, step_)) {
      std::vector<std::string> bits;
      if (!p.bus) {
        const int id = wm.net_of(subname + "/" + p.name);
        bits.push_back(id < 0 ? std::string() : wm.net(id).wire);
      } else {
        const int span = std::abs(p.firstbit - p.lastbit);
        const int step = p.lastbit >= p.firstbit ? 1 : -1;
        bool any = false;
        for (int k = 0; k <= span && !any; ++k)
          any = wm.net_of(subname + "/" + p.name + "|" + std::to_string(p.firstbit + k * step)) >= 0;
        for (int k = 0; k <= span && any; ++k)
          bits.push_back(wm.subport_wire(subname + "/" + p.name + "|" + std::to_string(p.firstbit + k * step)));
      }
      subconns.back().emplace_back(p, std::move(bits));
    }
  }

  // Header and port declarations.
  fprintf(f_, "module %s (", verilog_identifier(name).c_str());
  for (size_t i = 0; i < ports.size(); ++i) {
    fprintf(f_, "%s%s", verilog_identifier(ports[i].name).c_str(), i + 1 < ports.size() ? ", " : "");
    if ((i + 1) % 8 == 0 && i + 1 < ports.size()) fprintf(f_, "\n\t\t");
  }
  fprintf(f_, ");\n\n");
  for (const auto& p : ports) {
    fprintf(f_, "\t\t%s ", direction_word(p.direction));
    if (p.bus) fprintf(f_, "[%d:%d] ", p.firstbit, p.lastbit);
    fprintf(f_, "%s;\n", verilog_identifier(p.name).c_str());
  }
  fprintf(f_, "\n");

  // Wires: buses alone on their line, scalars four to a line.
  int online = 0;
  for (const auto& w : wm.declared) {
    if (w.bus) {
      if (online) fprintf(f_, ";\n");
      online = 0;
      fprintf(f_, "\t\twire [%d:%d] %s;\n", w.high, w.low, verilog_identifier(w.name).c_str());
      continue;
    }
    fprintf(f_, online == 0 ? "\t\twire %s" : ", %s", verilog_identifier(w.name).c_str());
    if (++online == 4) {
      fprintf(f_, ";\n");
      online = 0;
    }
  }
  if (online) fprintf(f_, ";\n");
  fprintf(f_, "\n\n");

  // Assigns: ports whose net is named by another port, and constants driving a net.
  for (const auto& p : ports) {
    if (p.direction == PORT_INPUT) continue;
    const int span = p.bus ? std::abs(p.firstbit - p.lastbit) : 0;
    const int step = p.lastbit >= p.firstbit ? 1 : -1;
    for (int k = 0; k <= span; ++k) {
      const int bit = p.firstbit + k * step;
      const std::string gp = p.bus ? name + "/" + p.name + "|" + std::to_string(bit) : name + "/" + p.name;
      const int id = wm.net_of(gp);
      if (id < 0) continue;
      const std::string self = p.bus ? port_bit_select(p.name, bit) : p.name;
      const ModuleNet& n = wm.net(id);
      if (n.wire == self) continue;
      if (!p.bus)
        fprintf(f_, "\t\tassign %s = %s;\n", verilog_identifier(p.name).c_str(), wire_reference(n.wire).c_str());
      else
        fprintf(f_, "\t\tassign %s[%d] = %s;\n", verilog_identifier(p.name).c_str(), bit, wire_reference(n.wire).c_str());
    }
  }
  for (int c = 0; c <= 1; ++c) {
    const int id = wm.net_of(name + "/1'b" + char('0' + c));
    if (id >= 0 && !wm.net(id).wire.empty())
      fprintf(f_, "\t\tassign %s = 1'b%c;\n", wire_reference(wm.net(id).wire).c_str(), char('0' + c));
  }
  fprintf(f_, "\n\n");

  // Submodule instances, every port bus as a concatenation of its bits' wires.
  for (size_t si = 0; si < submodules.size(); ++si) {
    const hashref s = submodules[si];
    const ModuleRec& sub = d_.modules[s];
    const auto& subname = d_.modules.name(s);
    if (sub.instancename.empty()) {
      print_error("ERROR: Submodule %s of Module %s has no instance name.\n", subname.c_str(), name.c_str());
      return -1;
    }
    fprintf(f_, "\t\t%s %s ( ", verilog_identifier(subname).c_str(), verilog_identifier(sub.instancename).c_str());
    const auto& conns = subconns[si];
    for (size_t i = 0; i < conns.size(); ++i) {
      const bussed_moduleport& p = conns[i].first;
      const std::vector<std::string>& bits = conns[i].second;
      if (!p.bus) {
        fprintf(f_, ".%s(%s)", verilog_identifier(p.name).c_str(), wire_reference(bits[0]).c_str());
      } else if (bits.empty()) {
        fprintf(f_, ".%s()", verilog_identifier(p.name).c_str());
      } else {
        fprintf(f_, ".%s({ ", verilog_identifier(p.name).c_str());
        for (size_t k = 0; k < bits.size(); ++k)
          fprintf(f_, "%s%s", wire_reference(bits[k]).c_str(), k + 1 < bits.size() ? ", " : " ");
        fprintf(f_, "})");
      }
      if (i + 1 < conns.size()) fprintf(f_, (i + 1) % 4 == 0 ? ",\n\t\t\t\t" : ", ");
    }
    fprintf(f_, " );\n");
  }

  // Leaf-cell instances with their pins in library order. A signal pin without a gatepin (the
  // netlist left it open, as `.Y()` or by leaving it out) is written open, so that the cell's
  // every signal pin shows; supply pins are written only when the netlist connects them.
  for (hashref c : mod.components) {
    if (!d_.components.valid(c)) continue;
    const auto& key = d_.components.name(c);
    const libcell_record* cell = get_libcell(d_.components[c].libcell.bucket, d_.components[c].libcell.slot);
    if (!cell) {
      print_error("ERROR: Component %s has no Library Cell.\n", key.c_str());
      return -1;
    }
    fprintf(f_, "\t\t%s %s ( ",
            verilog_identifier(get_libcell_name(d_.components[c].libcell.bucket, d_.components[c].libcell.slot)).c_str(),
            verilog_identifier(key.substr(key.find('/') + 1)).c_str());
    int written = 0;
    for (const auto& pin : cell->pins) {
      const std::string gp = key + "/" + pin.name;
      hashref g;
      if (!d_.gatepins.find(gp, g)) {
        if (pin.use == PINUSE_POWER || pin.use == PINUSE_GROUND) continue;
        if (written) fprintf(f_, written % 4 == 0 ? ",\n\t\t\t\t" : ", ");
        fprintf(f_, ".%s()", verilog_identifier(pin.name).c_str());
        ++written;
        continue;
      }
      const int id = wm.net_of(gp);
      std::string wire = id < 0 ? std::string() : wm.net(id).wire;
      if (wire.empty()) print_warning("WARNING: Wire NOT found for component gatepin %s!\n", gp.c_str());
      if (written) fprintf(f_, written % 4 == 0 ? ",\n\t\t\t\t" : ", ");
      fprintf(f_, ".%s(%s)", verilog_identifier(pin.name).c_str(), wire_reference(wire).c_str());
      ++written;
    }
    fprintf(f_, " );\n");
  }
  fprintf(f_, "\nendmodule\n\n");
  if (ferror(f_)) {
    print_error("ERROR: Unable to write Module %s to the Verilog file.\n", name.c_str());
    return -1;
  }
  return 0;
}

}  // namespace

std::vector<bussed_moduleport> get_bussed_moduleports(hashref module, int step) {
  std::vector<bussed_moduleport> out;
  if (!design[step].modules.valid(module)) return out;
  const ModuleRec& mod = design[step].modules[module];
  // Ports keep the module's declared order: an instance connected by position relies on it.
  // A bus takes the place of its first bit; a scalar and a bus of one base name stay apart.
  std::unordered_map<std::string, size_t> buses;
  std::vector<bool> monotonic;  // per entry: its bits came in one direction
  std::string base;
  for (const auto& e : mod.ports) {
    int bit = 0;
    const bool bus = port_bit(e.name, base, bit);
    if (bus) {
      auto [it, added] = buses.emplace(base, out.size());
      if (!added) {
        bussed_moduleport& p = out[it->second];
        const bool up = p.lastbit >= p.firstbit;
        if (p.lastbit == p.firstbit ? bit == p.lastbit : (up ? bit <= p.lastbit : bit >= p.lastbit))
          monotonic[it->second] = false;
        // Kept for the range below: the lowest and highest bit so far.
        p.lastbit = bit;
        p.low = std::min(p.low, bit);
        p.high = std::max(p.high, bit);
        continue;
      }
    }
    bussed_moduleport p{base, bus, bit, bit, e.direction};
    p.low = p.high = bit;
    out.push_back(p);
    monotonic.push_back(true);
  }
  // Bits in one direction keep their declared range ([0:3] stays ascending); bits in any
  // other order (a DEF names its pins in no particular order) span their lowest to highest.
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i].bus && !monotonic[i]) {
      out[i].firstbit = out[i].high;
      out[i].lastbit = out[i].low;
    }
  return out;
}

int saveVERILOG(FILE* f, hashref module, int step) {
  if (!f || step < 0 || step >= FLOWSTEPNUM) return -1;
  VerilogWriter w(f, step);
  return w.write_module(module);
}
