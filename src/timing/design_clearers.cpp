// What timing keeps of a step's design, freed whenever the step's design is cleared. The ranks
// interleave with the power tables' (analysis/design_clearers.cpp).
#include "netlist/tables/design_clear.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_clear.h"
#include "timing/interconnect/spef_reader.h"

namespace {

const DesignClearer timingdata(design_clear_stage::analyses, 0, clear_timing_designdata);
const DesignClearer levels(design_clear_stage::analyses, 1, clear_level_tables_of_step);
const DesignClearer caseanalysis(design_clear_stage::analyses, 2, clear_case_analysis_of_step);
// RC nets are keyed by the gatepins about to go.
const DesignClearer spef(design_clear_stage::analyses, 4, release_spef_step);

}  // namespace
