#include "timing/propagation/ccs_propagation.h"

#include "shell/messages.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/driver_annotation.h"
#include "timing/propagation/forward_propagation.h"

namespace {

int annotate_ccs(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout, int corner, int step,
                 uint8_t save, driver_waveforms& w, const pi_model& pi) {
  if (get_total_output_capacitance(table, driver, fanout, uint8_t(corner), step) < 0.0 && !table.exists()) return -1;
  return timing_annotate_CCS_output_gatepin(table, driver, fanout, pi.cnear, pi.r, pi.cfar, corner, step, save,
                                            w.risetimes.data(), w.risevalues.data(), w.points, w.falltimes.data(),
                                            w.fallvalues.data(), w.points);
}

}  // namespace

const driver_annotator& ccs_driver_annotator() {
  static driver_annotator a = [] {
    driver_annotator c = current_driver_annotator();
    c.annotate = annotate_ccs;
    return c;
  }();
  a.waveform_points = FWPpointsnum;
  a.shortest_level_line = "INFO: Shortest Path Level = %lu, Gatepin = %s\n";
  return a;
}

int64_t propagate_delay_CCS(TimingTable* table, int step, int corner) {
  if (!table) return 0;
  if (table != &delaylongestgatepinhash && table != &delayshortestgatepinhash) {
    print_error("ERROR: Invalid delaygatepinhash Pointer Specified!\n");
    return 0;
  }
  // The CCS waveforms are sampled at the 80 CCS points whatever model the points were last set for.
  if (FWPpointsnum != CCSTHRESHOLDNUM) init_CCSthresholds(1);
  const driver_annotator previous = set_driver_annotator(ccs_driver_annotator());
  const int64_t level = propagate_delay_BFS(*table, step, corner);
  set_driver_annotator(previous);
  return level;
}
