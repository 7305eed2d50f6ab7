// A session for the cell-group tests: the OSU library, a netlist of named registers, the groups
// written out as the dump tests/tools/expected_cellgroups.py checks, and the script run on it.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../placement_session.h"
#include "netlist/design/blockages.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/shell_state.h"

class CellGroupSession : public PlacementSession {
 protected:
  void TearDown() override {
    run("remove_cellgroups");
    for (int s = 0; s < 6; ++s) pldontclustercomponents[s].clear();
    groupsmaxsize = clustermaxsize = -1;
    minimumcellspacinginrow = 0;
    PlacementSession::TearDown();
  }
  void load_osu_design(const std::string& file) {
    use_osu();
    ASSERT_EQ(load_file(file).status, TCL_OK);
  }
  hashref top() const { return design[0].topmodule; }
  const std::vector<cellgroup_record>& groups() { return plmodule(0, top()).cellgroups; }
  // The group whose first member has that full name; -1 when none.
  int64_t group_of(const std::string& first) {
    for (size_t g = 0; g < groups().size(); ++g)
      if (!groups()[g].members.empty() && design[0].components.name(groups()[g].members[0]) == first) return int64_t(g);
    return -1;
  }
  std::vector<std::string> member_names(uint64_t g) {
    std::vector<std::string> out;
    for (hashref m : groups()[g].members) out.push_back(design[0].components.name(m));
    return out;
  }
  // One line per group: module, index, level, parent (-1 for none), name, members.
  std::string write_dump() {
    const std::string path = scratch_.file("groups.txt");
    std::ofstream out(path);
    for_each_placeable_module(0, [&](hashref m, plmodule_record& r) {
      for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
        int64_t parent = -1;
        for (uint64_t p = 0; p < r.cellgroups.size() && parent < 0; ++p)
          for (uint64_t rel : r.cellgroups[p].relatives)
            if (rel == g) parent = int64_t(p);
        out << design[0].modules.name(m) << '\t' << g << '\t' << r.cellgroups[g].level << '\t' << parent << '\t'
            << r.cellgroups[g].name;
        for (hashref c : r.cellgroups[g].members) out << '\t' << design[0].components.name(c);
        out << '\n';
      }
    });
    return path;
  }
  // The exit status of the checking script on the dump of the present groups.
  int script_check(const std::string& netlist, const std::string& libs, const std::string& extra = "") {
    const std::string command = "python3 " TALVO_SOURCE_DIR "/tests/tools/expected_cellgroups.py check '" + netlist +
                                "' " + libs + " --dump '" + write_dump() + "' " + extra + " > '" +
                                scratch_.file("check.txt") + "' 2>&1";
    const int status = std::system(command.c_str());
    if (status != 0) ADD_FAILURE() << read_file(scratch_.file("check.txt"));
    return status;
  }
};
