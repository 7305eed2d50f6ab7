// A spreading run on a bare core of flow step 0: no design, objects put straight into the run
// vectors. Every global a test may change is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "../quadratic/qp_fixture.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/placement_fillers.h"
#include "placement/global/spreading_setup.h"

class SpreadingRun : public ::testing::Test {
 protected:
  void SetUp() override { restore(); }
  void TearDown() override { restore(); }

 public:
  static void restore() {
    KW2_reset_globals();
    clear_KW2matrices();
    clear_KW2solution();
    clear_KW2wh_vector();
    clear_placement_fillers();
    fillerwidth = fillerheight = 0;
    release_qp_run();
    for (int s = 0; s < 6; ++s) {
      coreareax[s] = coreareay[s] = corexoffset[s] = coreyoffset[s] = 0;
      plblockages[s].clear();
      plfixedcomponents[s].clear();
    }
    placementlocationreference = 1;
    densitymapinflation = 0;
    placementobjectinflationstrategy = 0;
    densitymapnotation = 0;
    overlapmetricinflation = 0;
    positiveDS = 1;
    gradientstrategy = 2;
    gradientsolver = 3;
    fftgradientcomputationscheme = 1;
    statesmoothing = 0;
    targetbinutilisation = 0.75;
    coreutilisation = 0.7;
    maximumbiniteration = 25;
    maximumbluriteration = 10;
    dynamicbins = 0;
    dynamicbinsinitialbinnumx = dynamicbinsinitialbinnumy = 25;
    kw2state->dynamicbinsfinalbinnumx = kw2state->dynamicbinsfinalbinnumy = -1;
    binnumx = binnumy = -1;
    staticbinstype = 1;
    usefanoutinweightmatrix = 0;
    kw2state->KW2avgcellarea = kw2state->KW2avgcellwidth = kw2state->KW2avgcellheight = 0;
  }

 protected:

  // A core of w x h at (x, y) with bx x by bins.
  static void core(double w, double h, int64_t bx, int64_t by, double x = 0, double y = 0) {
    coreareax[0] = w;
    coreareay[0] = h;
    corexoffset[0] = x;
    coreyoffset[0] = y;
    kw2state->KW2binsx = bx;
    kw2state->KW2binsy = by;
  }

  // Objects given by their centres and sizes; the run counts them as component rows (no table:
  // nothing here walks the components).
 public:
  struct object {
    double x, y, w, h;
  };

 protected:
  static void objects(const std::vector<object>& list) {
    const size_t n = list.size();
    totalindexedcomponents = n;
    kw2state->KW2xy.assign(2 * n, 0);
    kw2state->KW2wh.assign(2 * n, 0);
    for (size_t k = 0; k < n; ++k) {
      kw2state->KW2xy[k] = list[k].x;
      kw2state->KW2xy[n + k] = list[k].y;
      kw2state->KW2wh[k] = list[k].w;
      kw2state->KW2wh[n + k] = list[k].h;
    }
    kw2state->KW2whoriginal = kw2state->KW2wh;
  }
};
