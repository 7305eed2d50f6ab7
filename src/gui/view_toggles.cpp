// The view toggles of the View menu: each flips its flag, prints the new state and redraws.
#include <cstdio>
#include <mutex>

#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/main_window.h"
#include "gui/view_mapping.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

// Flips a flag (1 becomes 0, anything else 1) and prints the line of the new state.
template <class Flag>
void toggle(Flag& flag, const char* on, const char* off, bool locked = false) {
  std::unique_lock<std::mutex> hold(g__drawbuffermutex_lock, std::defer_lock);
  if (locked) hold.lock();
  flag = flag == 1 ? 0 : 1;
  print_info("%s\n", flag == 1 ? on : off);
  fflush(stdout);
}

// After a toggle the builders read: a rebuild when there is a design to rebuild.
void rebuild_after_toggle() {
  if (design_loaded(currentflowstep)) {
    setcursor(1);
    update_drawbuffer();
    setcursor(0);
  }
  refresh();
}
}  // namespace

void lockaspectaction() { toggle(lockaspectratio, "Locked Layout Aspect Ratio.", "Unlocked Layout Aspect Ratio."); }

void flipyaction() {
  toggle(reversey, "Shifting Origin to Bottom Left.", "Shifting Origin to Top Left.");
  updateboundaryrulersmarking(maincanvas);
  if (showgui != 1) return;
  if (currentcanvas == maincanvas || currentcanvas == rhscanvas) fit();
}

void drawmodulenamesaction() {
  toggle(drawmodulenames, "Enabled Floorplan Module Names Visibility.", "Disabled Floorplan Module Names Visibility.");
  refresh();
}
void drawrowsaction() {
  toggle(drawrows, "Enabled Standard Cell Rows Visibility.", "Disabled Standard Cell Rows Visibility.");
  refresh();
}
void drawflylinesaction() {
  toggle(drawflylines, "Enabled Floorplan Flyline Visibility.", "Disabled Floorplan Flyline Visibility.", true);
  rebuild_after_toggle();
}
void drawcomponentflylinesaction() {
  toggle(drawcomponentflylines, "Enabled Component Flyline Visibility.", "Disabled Component Flyline Visibility.", true);
  rebuild_after_toggle();
}
void drawviasaction() {
  toggle(drawvias, "Enabled Via Visibility.", "Disabled Via Visibility.", true);
  refresh();
}
void drawlevel0groupbbsaction() {
  toggle(drawlevel0groupbbs, "Enabled Structural Seed Group BBs Visibility.",
         "Disabled Structural Seed Group BBs Visibility.");
  refresh();
}
void drawblockagesaction() {
  toggle(drawblockages, "Enabled Blockages Visibility.", "Disabled Blockages Visibility.");
  refresh();
}
void drawmultilevelclusterbbsaction() {
  toggle(drawmlclusterbbs, "Enabled Multi-Level Cluster BBs Visibility.", "Disabled Multi-Level Cluster BBs Visibility.");
  refresh();
}
void drawnetcongestionbinsaction() {
  toggle(drawnetcongestionbins, "Enabled Net Congestion Bins Visibility.", "Disabled Net Congestion Bins Visibility.");
  refresh();
}
void drawplacementfillersaction() {
  toggle(drawfillercells, "Enabled Placement Filler Cells Visibility.", "Disabled Placement Filler Cells Visibility.",
         true);
  rebuild_after_toggle();
}
void drawplacementdensitybinsaction() {
  toggle(drawdensitybins, "Enabled Placement Density Bins Visibility.", "Disabled Placement Density Bins Visibility.",
         true);
  rebuild_after_toggle();
}
void clipaction() {
  toggle(clipenabled, "Enabled Draw Clipping.", "Disabled Draw Clipping.");
  refresh();
}
void defpathaction() { toggle(defpath, "Enabled Path Drawing on Layout.", "Disabled Path Drawing on Layout.", true); }
void drawgatepinsaction() {
  toggle(drawgatepins, "Enabled Gate Pin Name Printing in Path Display.",
         "Disabled Gate Pin Name Printing in Path Display.");
}
