// Die tiers: in 2.5D (two tiers) and 3D (two to six tiers) the six flow-step slots hold the
// tiers, tier t in slot initialtierindex + t. The netlist, the I/O pins and the blockages live
// in the first tier's slot; the tier tables say which tier each component, cell group and
// multi-level cluster goes to. currentvintegrationmode itself is a flow-step global.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/side_table.h"

enum vertical_integration_mode { VINTEGRATION_2D = 0, VINTEGRATION_25D = 1, VINTEGRATION_3D = 2 };
constexpr int MAXTIERSNUM = 6;

extern int tiersnum;          // 0 until set after a mode change
extern int initialtierindex;  // slot of the first tier; stays 0
extern double tiersdistance;  // z step between adjacent tiers
// Tier of every component of the first tier's component table (0 = first tier).
extern SideTable<int> componenttierhash;
extern std::vector<int> plcellgrouptier;
extern std::vector<int> mlclustertier;
extern double viawidth, viaheight;
extern int drawvias;
constexpr uint64_t VIASNUMUNSET = ~uint64_t(0);
extern uint64_t verticalintegrationmaxviasnum;

// A zeroed tier table shaped like the first tier's component table (count: its bucket count).
void init_componenttierhash(uint64_t count);
void clear_componenttierhash();
void init_plcellgrouptier(uint64_t count);
void clear_plcellgrouptier();
void init_mlclustertier(uint64_t count);
void clear_mlclustertier();
// Tier count 0, first slot 0, distance 1; the three INFO lines outside 2D.
void initialise_vertical_integration_globals();
// The components of one tier with their count.
void dump_tier_components(int tier);
// The tier of a component of the first tier's table (0 without a tier table).
int component_tier(hashref component);
// After a design was loaded into a step: a fresh tier table when it is the first tier's
// slot outside 2D.
void tiers_after_design_load(int step);
// Start-up values of every tier global (2D).
void reset_tiers();
