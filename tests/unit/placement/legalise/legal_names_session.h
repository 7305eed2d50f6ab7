// The session of the row legaliser tests: the four OSU inverters (1.6 um, two sites of 0.8 um)
// of legal_names.def, whose names hold Tcl's special characters, on two rows of 25 sites
// (0.8 x 10 um); the subrows a test makes are dropped after it.
#pragma once

#include <vector>

#include "../placement_session.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/hyperrows.h"

class LegalNamesSession : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    ASSERT_EQ(run("load_def " + kDesignData + "def/legal_names.def").status, TCL_OK);
    for (const char* n : {"names/a$b", "names/c;d", "names/{e}f", "names/g[1]"}) {
      hashref c;
      ASSERT_TRUE(design[0].components.find(n, c)) << n;
      cells.push_back(c);
    }
  }
  void TearDown() override {
    clear_hyperrows(0);
    PlacementSession::TearDown();
  }
  std::vector<hashref> cells;
};
