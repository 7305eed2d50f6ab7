#include "placement/global/timing_passes.h"

#include "placement/global/loop_parameters.h"
#include "placement/global/progress_files.h"
#include "shell/evaluation.h"
#include "placement/quadratic/qp_parameters.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"

timing_schedule start_timing_schedule() {
  timing_schedule t;
  t.countdown = tdplacestaiterationinterval;
  return t;
}

bool timing_schedule_due(const timing_schedule& t) {
  return t.analyses < tdplacemaxstaiterations && t.countdown == tdplacestaiterationinterval;
}

bool timing_schedule_pass(timing_schedule& t, bool publish, int step) {
  if (t.analyses >= tdplacemaxstaiterations) return false;
  if (!timing_schedule_due(t)) {
    ++t.countdown;
    return false;
  }
  t.countdown = 1;
  tclwrapeval("report_timing -corner 0 -longest -backannotate");
  t.tns = get_total_negative_slack_longest(step);
  t.wns = get_gatepin_slack_longest(delaylongestgatepinhash.worstslack, step);
  t.slacks = identify_slack_to_weight_max_min_threshold(step);
  if (publish) {
    tdmaxslack = t.slacks.maximum;
    tdminslack = t.slacks.minimum;
    tdslackthreshold = t.slacks.mean;
  }
  ++t.analyses;
  return true;
}

void open_timing_progress_files(progress_file& tns, progress_file& wns, int step) {
  tns.open("TNS.temp", "# Format: <iteration> <TNSvalue> <TNSvaluepercentagechange>\n\n",
           "WARNING: Unable to create file %s, to output TNS progression.\n", false, step);
  wns.open("WNS.temp", "# Format: <iteration> <WNSvalue> <WNSvaluepercentagechange>\n\n",
           "WARNING: Unable to create file %s, to output WNS progression.\n", false, step);
}
