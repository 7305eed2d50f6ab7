#include "placement/clustering/mlcluster_verilog.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "io/verilog_writer.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_ports.h"
#include "placement/clustering/mlclusters.h"
#include "shell/messages.h"

namespace {

// The instance name of a component: its key with "/" made "_".
std::string instance_name(hashref c, int fs) {
  std::string s = design[fs].components.name(c);
  for (char& ch : s)
    if (ch == '/') ch = '_';
  return s;
}

const libcell_record* cell_of(hashref c, int fs) {
  const ComponentRec& r = design[fs].components[c];
  return r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
}

// Two spellings of one identifier: an escaped name of plain characters is the plain name.
std::string identifier_key(const std::string& raw) {
  return !raw.empty() && raw[0] == '\\' ? raw.substr(1) : raw;
}

// A top-level port as the top module refers to it: a bus bit "d|3" as d[3].
std::string port_reference(const std::string& name) {
  const size_t bar = name.find('|');
  if (bar == std::string::npos) return verilog_identifier(name);
  return verilog_identifier(name.substr(0, bar)) + "[" + name.substr(bar + 1) + "]";
}

class module_writer {
 public:
  module_writer(FILE* f, int64_t module, int fs)
      : f_(f), module_(module), fs_(fs), d_(design[fs]), t_(*multilevelgatepinhash[fs]), all_(mlclusters[fs]) {}

  // The cells written in this module: a cluster's component members and the cells of its
  // structural members, or the cells no cluster holds.
  void cells(std::vector<hashref>& out) const;
  void write();

 private:
  std::string wire_of(uint32_t entry) const;
  void list(const std::vector<std::string>& names, const char* open, const char* close, const char* sep);
  void component_instance(hashref c);
  void cluster_instance(uint64_t u);

  FILE* f_;
  int64_t module_;  // cluster index, -1 for the top module
  int fs_;
  DesignStep& d_;
  const mlgatepin_table& t_;
  const std::vector<mlclusters_record>& all_;
};

void module_writer::cells(std::vector<hashref>& out) const {
  out.clear();
  if (module_ >= 0) {
    for (const mlobject& m : all_[uint64_t(module_)].members) {
      if (m.type == MLOBJECT_COMPONENT && d_.components.valid(m.component()))
        out.push_back(m.component());
      else if (m.type == MLOBJECT_SDP)
        get_cluster_cells(m.id.group, m.module(), out, fs_);
    }
    return;
  }
  std::unordered_set<hashref, hashref_hash> held;
  std::vector<hashref> sdp;
  for (const mlclusters_record& r : all_)
    for (const mlobject& m : r.members) {
      if (m.type == MLOBJECT_COMPONENT) {
        held.insert(m.component());
      } else if (m.type == MLOBJECT_SDP) {
        sdp.clear();
        get_cluster_cells(m.id.group, m.module(), sdp, fs_);
        held.insert(sdp.begin(), sdp.end());
      }
    }
  d_.components.for_each([&](hashref c, auto& sl) {
    if (!sl.rec.libcell.none() && !held.count(c)) out.push_back(c);
  });
}

// What an entry's net is called inside this module.
std::string module_writer::wire_of(uint32_t entry) const {
  const mlgatepin_entry& e = t_.entries[entry];
  if (e.kind == MLOBJECT_MLCLUSTER) {
    const mlclusters_record& v = all_[e.owner];
    const std::string port = v.name + "_" + v.ports[size_t(e.slot)].name;
    return verilog_identifier(int64_t(e.owner) == module_ ? port : port + "_net");
  }
  if (e.kind == MLGATEPIN_CONSTANT) return "1'b" + std::to_string(e.owner);
  if (e.kind == MLOBJECT_PORT) {
    const hashref m{e.owner, e.slot};
    return port_reference(d_.modules[m].ports[size_t(e.pin)].name);
  }
  const hashref c{e.owner, e.slot};
  const libcell_record* cell = cell_of(c, fs_);
  return verilog_identifier(instance_name(c, fs_) + "_" + cell->pins[size_t(e.pin)].name + "_net");
}

// Names separated by `sep`, four to a line, between `open` and `close`; nothing when empty.
void module_writer::list(const std::vector<std::string>& names, const char* open, const char* close,
                         const char* sep) {
  if (names.empty()) return;
  fputs(open, f_);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) fputs(i % 4 == 0 ? (std::string(sep) + "\n\t\t\t\t").c_str() : (std::string(sep) + " ").c_str(), f_);
    fputs(names[i].c_str(), f_);
  }
  fputs(close, f_);
}

void module_writer::component_instance(hashref c) {
  const libcell_record* cell = cell_of(c, fs_);
  const ComponentRec& r = d_.components[c];
  fprintf(f_, "\t%s %s (", verilog_identifier(get_libcell_name(r.libcell.bucket, r.libcell.slot)).c_str(),
          verilog_identifier(instance_name(c, fs_)).c_str());
  int written = 0;
  for (size_t j = 0; j < cell->pins.size(); ++j) {
    const int dir = cell->pins[j].direction;
    if (dir != LIBPIN_INPUT && dir != LIBPIN_OUTPUT) continue;
    const int64_t e = t_.entry_of(r.pingatepin(int(j)));
    if (e < 0) continue;
    std::string to;
    if (dir == LIBPIN_OUTPUT)
      to = wire_of(uint32_t(e));
    else if (t_.entries[size_t(e)].has_parent)
      to = wire_of(t_.entries[size_t(e)].parent());
    else
      continue;
    if (written > 0) fputs(written % 4 == 0 ? ", \n\t\t\t\t" : ", ", f_);
    fprintf(f_, ".%s(%s)", verilog_identifier(cell->pins[j].name).c_str(), to.c_str());
    ++written;
  }
  fputs(") ;\n", f_);
}

void module_writer::cluster_instance(uint64_t u) {
  const mlclusters_record& r = all_[u];
  fprintf(f_, "\t%s %s (", verilog_identifier(r.name).c_str(), verilog_identifier("Instance_" + r.name).c_str());
  int written = 0;
  for (const mlclusters_port_record& p : r.ports) {
    if (p.entry == 0) continue;
    const mlgatepin_entry& e = t_.entries[p.entry - 1];
    std::string to;
    if (p.direction == 2)
      to = verilog_identifier(r.name + "_" + p.name + "_net");
    else if (e.has_parent)
      to = wire_of(e.parent());
    else
      continue;
    if (written > 0) fputs(written % 4 == 0 ? ", \n\t\t\t\t" : ", ", f_);
    fprintf(f_, ".%s(%s)", verilog_identifier(r.name + "_" + p.name).c_str(), to.c_str());
    ++written;
  }
  fputs(") ;\n", f_);
}

void module_writer::write() {
  std::vector<hashref> members;
  cells(members);
  std::vector<uint64_t> subclusters;
  if (module_ >= 0) {
    for (const mlobject& m : all_[uint64_t(module_)].members)
      if (m.type == MLOBJECT_MLCLUSTER && m.id.first < all_.size() && !all_[m.id.first].empty())
        subclusters.push_back(m.id.first);
  } else {
    for (uint64_t i = 0; i < all_.size(); ++i)
      if (all_[i].parent < 0 && !all_[i].empty()) subclusters.push_back(i);
  }

  // Header and declarations.
  std::vector<std::string> ports, inputs, outputs;
  std::vector<std::string> declared;  // the top module's declarations, with their ranges
  if (module_ >= 0) {
    const mlclusters_record& a = all_[uint64_t(module_)];
    for (const mlclusters_port_record& p : a.ports) {
      const std::string id = verilog_identifier(a.name + "_" + p.name);
      ports.push_back(id);
      (p.direction == 2 ? outputs : inputs).push_back(id);
    }
    fprintf(f_, "module %s", verilog_identifier(a.name).c_str());
  } else {
    fprintf(f_, "module %s", verilog_identifier(d_.modules.name(d_.topmodule)).c_str());
    for (const bussed_moduleport& p : get_bussed_moduleports(d_.topmodule, fs_)) {
      const std::string id = verilog_identifier(p.name);
      ports.push_back(id);
      const char* word = p.direction == PORT_INPUT ? "input" : p.direction == PORT_INOUT ? "inout" : "output";
      declared.push_back(std::string("\t") + word + " " +
                         (p.bus ? "[" + std::to_string(p.firstbit) + ":" + std::to_string(p.lastbit) + "] " : "") +
                         id + ";\n");
    }
  }
  if (ports.empty()) {
    fputs(";\n\n", f_);
  } else {
    list(ports, " (", ");\n\n", ",");
  }
  list(inputs, "\tinput ", ";\n", ",");
  list(outputs, "\toutput ", ";\n", ",");
  for (const std::string& s : declared) fputs(s.c_str(), f_);
  fputs("\n", f_);

  // Wires: every output of the cells and of the member clusters.
  std::vector<std::string> wires;
  for (hashref c : members) {
    const libcell_record* cell = cell_of(c, fs_);
    if (!cell) continue;
    const std::string inst = instance_name(c, fs_);
    for (const libpin_record& p : cell->pins)
      if (p.direction == LIBPIN_OUTPUT) wires.push_back(verilog_identifier(inst + "_" + p.name + "_net"));
  }
  for (uint64_t u : subclusters)
    for (const mlclusters_port_record& p : all_[u].ports)
      if (p.direction == 2) wires.push_back(verilog_identifier(all_[u].name + "_" + p.name + "_net"));
  list(wires, "\twire ", ";\n\n", ",");

  for (uint64_t u : subclusters) cluster_instance(u);
  for (hashref c : members)
    if (cell_of(c, fs_)) component_instance(c);
  fputs("\n", f_);

  // Each output port takes its net from the one object inside that drives it.
  if (module_ >= 0) {
    const mlclusters_record& a = all_[uint64_t(module_)];
    for (const mlclusters_port_record& p : a.ports) {
      if (p.direction != 2 || p.entry == 0) continue;
      const mlgatepin_entry& e = t_.entries[p.entry - 1];
      if (!e.has_parent) continue;
      fprintf(f_, "\tassign %s = %s ;\n", verilog_identifier(a.name + "_" + p.name).c_str(),
              wire_of(e.parent()).c_str());
    }
  } else {
    const auto& tports = d_.modules[d_.topmodule].ports;
    for (const ModulePortEntry& p : tports) {
      if (p.direction == PORT_INPUT) continue;
      const int64_t e = t_.entry_of(p.gatepin);
      if (e < 0 || !t_.entries[size_t(e)].has_parent) continue;
      fprintf(f_, "\tassign %s = %s ;\n", port_reference(p.name).c_str(),
              wire_of(t_.entries[size_t(e)].parent()).c_str());
    }
  }
  fputs("\nendmodule\n\n", f_);
}

}  // namespace

namespace {

// Every identifier of the file, by namespace (0 nets and instances, 1 modules), to `add`.
template <class F>
void each_verilog_name(int fs, F&& add) {
  const DesignStep& d = design[fs];
  const auto& all = mlclusters[fs];
  d.components.for_each([&](hashref c, auto& sl) {
    if (sl.rec.libcell.none()) return;
    const std::string inst = instance_name(c, fs);
    add(0, inst);
    if (const libcell_record* cell = cell_of(c, fs))
      for (const libpin_record& p : cell->pins)
        if (p.direction == LIBPIN_OUTPUT) add(0, inst + "_" + p.name + "_net");
  });
  for (const mlclusters_record& r : all) {
    if (r.empty()) continue;
    add(0, "Instance_" + r.name);
    add(1, r.name);
    for (const mlclusters_port_record& p : r.ports) {
      add(0, r.name + "_" + p.name);
      if (p.direction == 2) add(0, r.name + "_" + p.name + "_net");
    }
  }
  for (const bussed_moduleport& p : get_bussed_moduleports(d.topmodule, fs)) add(0, p.name);
  add(1, d.modules.name(d.topmodule));
  // Cell names are module names too.
  std::unordered_set<std::string> cells;
  d.components.for_each([&](hashref, auto& sl) {
    if (!sl.rec.libcell.none()) cells.insert(get_libcell_name(sl.rec.libcell.bucket, sl.rec.libcell.slot));
  });
  for (const std::string& c : cells) add(1, c);
}

}  // namespace

bool check_multilevel_verilog_names(int fs) {
  // A hash per name first (a design has millions of names, and the strings would cost more
  // than the port hierarchy); only when two hashes meet are the names themselves compared.
  std::vector<uint64_t> hashes;
  hashes.reserve(size_t(design[fs].components.count()) * 2 + mlclusters[fs].size() * 4);
  each_verilog_name(fs, [&](int space, const std::string& raw) {
    const std::string key = identifier_key(raw);
    hashes.push_back(std::hash<std::string_view>()(key) * 2 + uint64_t(space));
  });
  std::sort(hashes.begin(), hashes.end());
  if (std::adjacent_find(hashes.begin(), hashes.end()) == hashes.end()) return true;
  std::vector<uint64_t>().swap(hashes);
  std::unordered_set<std::string> names[2];
  std::string clash;
  each_verilog_name(fs, [&](int space, const std::string& raw) {
    if (clash.empty() && !names[space].insert(identifier_key(raw)).second) clash = raw;
  });
  if (clash.empty()) return true;
  print_error("ERROR: Multi-Level Verilog name %s is used twice - Cannot Save Multi-Level Verilog.\n", clash.c_str());
  return false;
}

void write_mlcluster_verilog(FILE* f, uint64_t index, int fs) {
  if (!f || index >= mlclusters[fs].size() || mlclusters[fs][index].empty() || !multilevelgatepinhash[fs]) return;
  module_writer(f, int64_t(index), fs).write();
}

void write_topmodule_verilog(FILE* f, int fs) {
  if (!f || !multilevelgatepinhash[fs]) return;
  module_writer(f, -1, fs).write();
}
