#include "placement/cellgroups/cellgroup_extraction.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/messages.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A flip-flop by the extraction's rule: a library cell whose name holds libffname (an empty
// libffname is in every name).
bool extraction_flipflop(hashref component, int step) {
  const ComponentRec* c = design[step].components.find_record(component);
  if (!c || c->libcell.none()) return false;
  return get_libcell_name(c->libcell.bucket, c->libcell.slot).find(libffname) != std::string::npos;
}

void print_module_heading(hashref m, int step) {
  print_divider_line();
  const ModuleRec& rec = design[step].modules[m];
  if (!rec.hierarchyname.empty())
    print_plain("Module: %s, Hierarchical Name: %s\n", design[step].modules.name(m).c_str(), rec.hierarchyname.c_str());
  else
    print_plain("Module: %s\n", design[step].modules.name(m).c_str());
}

uint64_t member_count(const cellgroup_record& g) { return g.members.size(); }

}  // namespace

std::string cellgroup_name_stem(std::string_view name) {
  std::string stem;
  stem.reserve(name.size());
  for (char c : name)
    if (!is_digit(c)) stem.push_back(c);
  return stem;
}

std::string_view cellgroup_leaf_name(std::string_view name) {
  const size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

int is_group_name_check(std::string_view name, long& first, long& second, long& third) {
  long* outs[3] = {&first, &second, &third};
  for (long* o : outs) *o = -1;
  int fields = 0;
  for (size_t i = 0; i < name.size();) {
    if (!is_digit(name[i])) {
      ++i;
      continue;
    }
    long value = 0;
    bool overflow = false;
    for (; i < name.size() && is_digit(name[i]); ++i) {
      if (value > (LONG_MAX - 9) / 10) overflow = true;
      if (!overflow) value = value * 10 + (name[i] - '0');
    }
    if (fields < 3) *outs[fields] = overflow ? LONG_MAX : value;
    ++fields;
  }
  return fields;
}

int group_name_member_check(std::string_view groupleaf, std::string_view candidateleaf, long& first, long& second,
                            long& third) {
  if (cellgroup_name_stem(groupleaf) != cellgroup_name_stem(candidateleaf)) return 0;
  is_group_name_check(candidateleaf, first, second, third);
  return 1;
}

void extract_module_cellgroups(int step) {
  if (plmodulesexist[step] == 0 || !plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Extract Module Groups.\n");
    return;
  }
  if (plmodulecellgroups[step] == 1) {
    print_error("ERROR: Module Groups already exist in Memory.\n");
    return;
  }
  totalgroupedcells = 0;
  print_info("INFO: Extracting Structured Sequential-Cell Groups.\n");
  print_divider_line();
  print_plain("Extracting Module Cell Groups:\n");
  uint64_t grouped = 0;
  auto& components = design[step].components;
  design[step].modules.for_each([&](hashref m, auto& slot) {
    print_module_heading(m, step);
    plmodule_record& r = plmodule(step, m);
    // One group per stem: a flip-flop joins the first group of its stem, as a scan of the
    // module's groups in array order would find it.
    std::unordered_map<std::string, uint64_t> bystem;
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
      bystem.emplace(cellgroup_name_stem(cellgroup_leaf_name(r.cellgroups[g].name)), g);
    for (hashref c : slot.rec.components) {
      if (!extraction_flipflop(c, step)) continue;
      const std::string_view leaf = cellgroup_leaf_name(components.name(c));
      long a, b, d;
      if (is_group_name_check(leaf, a, b, d) == 0) continue;
      if (cellgrouplookuphash.exists() && cellgrouplookuphash[c].modulebucket == CELLGROUP_EXCLUDED) continue;
      auto [it, fresh] = bystem.emplace(cellgroup_name_stem(leaf), r.cellgroups.size());
      if (fresh) {
        cellgroup_record g;
        g.name = components.name(c);
        r.cellgroups.push_back(std::move(g));
      }
      cellgroup_record& g = r.cellgroups[it->second];
      g.members.push_back(c);
      record_cellgroup_member(c, m, it->second, g.members.size() - 1);
      ++grouped;
    }
    print_divider_line();
  });
  cellgroups_changed();
  print_grouped_cells_line(grouped, step);
  totalgroupedcells = grouped;
  if (grouped == 0) {
    plmodulecellgroups[step] = 0;
    print_warning("WARNING: No Sequential-Cell Groups Extracted. Please check Flip-Flop Name Substring!\n");
  } else {
    plmodulecellgroups[step] = 1;
  }
  print_info("INFO: Sequential-Cell Group Structure Extraction Complete.\n");
}

void divide_module_cellgroups(int step) {
  if (!plmodules_built(step)) return;
  const uint64_t M = uint64_t(groupsmaxsize);
  print_info("INFO: Dividing Structured Sequential-Cell Groups.\n");
  print_divider_line();
  print_plain("Dividing Module Cell Groups:\n");
  design[step].modules.for_each([&](hashref m, auto&) {
    print_module_heading(m, step);
    plmodule_record& r = plmodule(step, m);
    if (r.placeable != 1) return;
    print_plain("Module Cell Groups:\n");
    if (r.cellgroups.empty()) return;
    // One pass: the groups that stay keep their order, the pieces follow in the order of the
    // groups they came from (what dividing in place and appending the pieces gives).
    std::vector<cellgroup_record> kept, pieces;
    kept.reserve(r.cellgroups.size());
    for (cellgroup_record& g : r.cellgroups) {
      const uint64_t S = member_count(g);
      print_plain("Group %lu - Group Name: %s - Level: %d - Size: %lu\n", (unsigned long)(kept.size() + 1),
                  g.name.c_str(), g.level, (unsigned long)S);
      if (S <= M) {
        kept.push_back(std::move(g));
        continue;
      }
      const uint64_t q = S / M, rest = S % M;
      if (rest > 0)
        print_info("INFO: Dividing Seed Group %s into %lu Groups of Size %lu and one more Group of Size %lu.\n",
                   g.name.c_str(), (unsigned long)q, (unsigned long)M, (unsigned long)rest);
      else
        print_info("INFO: Dividing Seed Group %s into %lu Groups of Size %lu.\n", g.name.c_str(), (unsigned long)q,
                   (unsigned long)M);
      for (uint64_t o = 0, at = 0; at < S; ++o, at += M) {
        cellgroup_record piece;
        piece.name = g.name + "_VuruzavuvudarDG_" + std::to_string(o);
        const uint64_t end = std::min(S, at + M);
        piece.members.assign(g.members.begin() + long(at), g.members.begin() + long(end));
        pieces.push_back(std::move(piece));
      }
    }
    if (pieces.empty()) {
      r.cellgroups = std::move(kept);
      return;
    }
    for (cellgroup_record& p : pieces) kept.push_back(std::move(p));
    r.cellgroups = std::move(kept);
  });
  cellgroups_changed();
}

bool divide_module_clusters(int step) {
  const uint64_t K = uint64_t(clustermaxsize);
  // Every group that a division could make a root must stay below the bound: checked first, so
  // that a refusal leaves every cluster as it was.
  bool stopped = false;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    const std::vector<cellgroup_record>& groups = r.cellgroups;
    for (uint64_t l = 0; l < groups.size() && !stopped; ++l) {
      const uint64_t S = member_count(groups[l]);
      if (K > S) continue;
      print_error("ERROR: Group %lu - Group Name: %s - Level: %d violates (groupsize = %lu <  clustermaxsize = %lu) "
                  "constraint. Please use groupsmaxsize to constrain groupsize first. Cannot Divide Clusters!\n",
                  (unsigned long)(l + 1), groups[l].name.c_str(), groups[l].level, (unsigned long)S,
                  (unsigned long)K);
      stopped = true;
    }
  });
  if (stopped) return false;
  for_each_placeable_module(step, [&](hashref, plmodule_record& r) {
    std::vector<cellgroup_record>& groups = r.cellgroups;
    const uint64_t n = groups.size();
    for (uint64_t l = 0; l < n; ++l) {
      if (groups[l].level != 0) continue;
      const uint64_t S = member_count(groups[l]);
      // The largest breadth-first prefix of the cluster that stays below K cells keeps the root.
      std::deque<uint64_t> queue{l};
      uint64_t cells = S;
      bool fits = false;
      for (;;) {
        const uint64_t g = queue.front();
        queue.pop_front();
        for (uint64_t rel : groups[g].relatives)
          if (rel < n) queue.push_back(rel);
        if (queue.empty()) {
          fits = true;
          break;
        }
        cells += S;
        if (cells >= K) break;
      }
      if (fits) continue;
      for (uint64_t e : queue) {
        groups[e].level = 0;
        bool found = false;
        for (cellgroup_record& p : groups) {
          for (size_t k = 0; k < p.relatives.size(); ++k)
            if (p.relatives[k] == e) {
              p.relatives.erase(p.relatives.begin() + long(k));
              found = true;
              break;
            }
          if (found) break;
        }
        if (!found) print_error("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)e);
      }
      cellgroups_changed();
      l = uint64_t(-1);  // the new roots are examined too
    }
  });
  return true;
}
