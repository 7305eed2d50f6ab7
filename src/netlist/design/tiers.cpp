#include "netlist/design/tiers.h"

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "shell/startup.h"

int tiersnum = 0;
int initialtierindex = 0;
double tiersdistance = 0;
SideTable<int> componenttierhash(SideTableKind::Component, 0, 0);
std::vector<int> plcellgrouptier;
std::vector<int> mlclustertier;
double viawidth = 0.15, viaheight = 0.15;
int drawvias = 1;
uint64_t verticalintegrationmaxviasnum = VIASNUMUNSET;

void init_componenttierhash(uint64_t count) {
  const DesignStep& d = design[initialtierindex];
  // The table follows the components table of the first tier, whatever count says of it.
  (void)count;
  componenttierhash.clear();
  if (d.components.built()) componenttierhash.build_like(d.components, initialtierindex);
}

void clear_componenttierhash() { componenttierhash.clear(); }

void init_plcellgrouptier(uint64_t count) { plcellgrouptier.assign(size_t(count) + 1, 0); }
void clear_plcellgrouptier() { std::vector<int>().swap(plcellgrouptier); }
void init_mlclustertier(uint64_t count) { mlclustertier.assign(size_t(count) + 1, 0); }
void clear_mlclustertier() { std::vector<int>().swap(mlclustertier); }

void initialise_vertical_integration_globals() {
  tiersnum = 0;
  initialtierindex = 0;
  tiersdistance = 1.0;
  if (currentvintegrationmode == VINTEGRATION_2D) return;
  print_info("INFO: Current Tiers Number: %d.\n", tiersnum);
  print_info("INFO: Current Tiers Distance: %.3lf.\n", tiersdistance);
  print_info("INFO: Current Initial Tier: %d.\n", initialtierindex);
}

int component_tier(hashref component) {
  if (!componenttierhash.exists() || component.bucket >= componenttierhash.bucketcount() ||
      component.slot >= componenttierhash.depth(component.bucket))
    return 0;
  return componenttierhash[component];
}

void dump_tier_components(int tier) {
  print_info("INFO: Components on Tier %d:\n", tier);
  uint64_t count = 0;
  const DesignStep& d = design[initialtierindex];
  d.components.for_each([&](hashref c, auto& slot) {
    if (component_tier(c) != tier) return;
    printf("Component: %s\n", slot.name.c_str());
    ++count;
  });
  print_info("INFO: Tier %d, Total Components Number: %lu\n", tier, (unsigned long)count);
}

void tiers_after_design_load(int step) {
  if (currentvintegrationmode == VINTEGRATION_2D || step != initialtierindex) return;
  clear_componenttierhash();
  init_componenttierhash(componentnum(initialtierindex));
}

void reset_tiers() {
  currentvintegrationmode = VINTEGRATION_2D;
  tiersnum = 0;
  initialtierindex = 0;
  tiersdistance = 0;
  clear_componenttierhash();
  clear_plcellgrouptier();
  clear_mlclustertier();
  viawidth = viaheight = 0.15;
  drawvias = 1;
  verticalintegrationmaxviasnum = VIASNUMUNSET;
}

static const StartupReset tiersreset(10, reset_tiers);
