#include "timing/propagation/driver_annotation.h"

#include "shell/messages.h"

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

// Until the cell delay calculation is linked in, a timing run stops at its first driver.
int wirelength_not_available(TimingTable&, hashref, const gatepinflatconns_record*, int) {
  print_error("ERROR: Net wirelength from placement is not available yet.\n");
  return -1;
}
int annotation_not_available(TimingTable&, hashref, const gatepinflatconns_record*, int, int, uint8_t,
                             driver_waveforms&, const pi_model&) {
  print_error("ERROR: Cell delay calculation is not available yet.\n");
  return -1;
}

driver_annotator& annotator() {
  static driver_annotator a{wirelength_not_available, annotation_not_available};
  return a;
}

}  // namespace

const driver_annotator& current_driver_annotator() { return annotator(); }

driver_annotator set_driver_annotator(const driver_annotator& a) {
  const driver_annotator previous = annotator();
  annotator() = a;
  return previous;
}
