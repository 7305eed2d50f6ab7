// The top-level I/O pin parameters back at their start-up values: the layer names, sizes,
// spacings and offsets, and the flags that make the next pin placement derive them afresh from
// its library. A test that derives them from a LEF (or sets them) leaves them for the next one
// otherwise, since the derivation is skipped once it has been done.
#pragma once

#include "netlist/design/pin_layers.h"

inline void restore_pin_parameters() {
  pinlayernameh = "M1";
  pinlayernamev = "M2";
  const double size[2] = {0.05, 0.05}, height[2] = {0.15, 0.15}, spacing[2] = {0.09, 0.05}, offset[2] = {0.07, 0.0};
  for (int i = 0; i < 2; ++i) {
    pinsize[i] = size[i];
    pinheight[i] = height[i];
    minimumpinspacingincoreside[i] = spacing[i];
    pinoffset[i] = offset[i];
    pitchmultiplier[i] = 1;
  }
  plioparametersexist = plionamesinleffile = lowestpinmetalsWARNING = 0;
}
