#include "timing/propagation/driver_annotation.h"

#include "shell/messages.h"
#include "timing/delay/load_capacitance.h"
#include "timing/delay/output_annotation.h"
#include "timing/graph/timing_tables.h"

driver_waveforms::driver_waveforms(int n)
    : risetimes(size_t(n > 0 ? n : 0)),
      risevalues(size_t(n > 0 ? n : 0)),
      falltimes(size_t(n > 0 ? n : 0)),
      fallvalues(size_t(n > 0 ? n : 0)),
      points(n > 0 ? n : 0) {}

void driver_waveforms::zero() {
  for (std::vector<double>* v : {&risetimes, &risevalues, &falltimes, &fallvalues}) v->assign(v->size(), 0.0);
}

namespace {

int net_wirelength(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout, int step) {
  table.write_loads(driver).net_hpwl = get_total_net_BB_HPWL(driver, fanout, step);
  return 0;
}

// The driver's load, then its NLDM annotation.
int annotate_nldm(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout, int corner, int step,
                  uint8_t save, driver_waveforms& w, const pi_model& pi) {
  if (get_total_output_capacitance(table, driver, fanout, uint8_t(corner), step) < 0.0 && !table.exists()) return -1;
  timing_annotate_output_gatepin(table, driver, corner, step, save, w.risetimes.data(), pi.cnear, pi.r, pi.cfar,
                                 w.risevalues.data(), w.points, w.falltimes.data(), w.fallvalues.data(), w.points);
  return table.exists() ? 0 : -1;
}

driver_annotator& annotator() {
  static driver_annotator a{net_wirelength, annotate_nldm};
  return a;
}

}  // namespace

const driver_annotator& current_driver_annotator() { return annotator(); }

driver_annotator set_driver_annotator(const driver_annotator& a) {
  const driver_annotator previous = annotator();
  annotator() = a;
  return previous;
}
