#include "netlist/design/pin_layers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"

std::string pinlayernameh = "M1";
std::string pinlayernamev = "M2";
double pinsize[2] = {0.05, 0.05};
double pinheight[2] = {0.15, 0.15};
double minimumpinspacingincoreside[2] = {0.09, 0.05};
double pinoffset[2] = {0.07, 0.0};
int pitchmultiplier[2] = {1, 1};
int plioparametersexist = 0;
int plionamesinleffile = 0;
int lowestpinmetalsWARNING = 0;

// Derives the pair i from a found layer; false when the layer is not a LEF layer.
static bool derive_pair(int i, const std::string& name) {
  hashref r;
  if (get_liblayerhash_indices(name, &r) != 1) {
    // The layer check of this LEF load has said so already.
    if (lowestpinmetalsWARNING == 0) print_warning("WARNING: Layer %s is not present in LEF File.\n", name.c_str());
    return false;
  }
  const liblayer_record& L = library.liblayerhash[r];
  const double pitch = i == 1 ? L.pitchy : L.pitchx;
  const double w = L.width;
  if (w != 0.0) {
    pinsize[i] = w;
    // As deep as the layer's minimum area asks, and at least square: a layer without an AREA
    // rule would otherwise give pins no extent at all.
    pinheight[i] = std::max(1.0, std::ceil(L.area / w / w)) * w;
    minimumpinspacingincoreside[i] = pitchmultiplier[i] * pitch - w;
    pinoffset[i] = i == 1 ? L.offsety : L.offsetx;
  }
  print_divider_line();
  if (i == 1) {
    print_info("INFO: Horizontal Top-Level I/O Pin Layer %s:\n", name.c_str());
    print_info("INFO: Horizontal Minimum Layer Pitch, Effective Pitch: (%.3f, %.3f)\n", pitch,
               pitchmultiplier[1] * pitch);
    print_info("INFO: Minimum y Pin Spacing, Pin Offset: (%.3f, %.3f)\n", minimumpinspacingincoreside[1], pinoffset[1]);
  } else {
    print_info("INFO: Vertical Top-Level I/O Pin Layer %s:\n", name.c_str());
    print_info("INFO: Vertical Minimum Layer Pitch, Effective Pitch: (%.3f, %.3f)\n", pitch,
               pitchmultiplier[0] * pitch);
  }
  print_info("INFO: Pin Size (Width) and Height to (%.3f, %.3f)\n", pinsize[i], pinheight[i]);
  return true;
}

void pinlayernames_get_parameters() {
  if (plioparametersexist == 1) return;
  if (library.librarylayernum() == 0) {
    print_warning("WARNING: Layers %s, %s are not present in LEF File.\n", pinlayernameh.c_str(),
                  pinlayernamev.c_str());
    return;
  }
  const bool h = derive_pair(1, pinlayernameh);
  const bool v = derive_pair(0, pinlayernamev);
  print_divider_line();
  print_info("INFO: Effective Horizonal %s Pitch is %.3f, Vertical %s Pitch is %.3f\n", pinlayernameh.c_str(),
             minimumpinspacingincoreside[1] + pinsize[1], pinlayernamev.c_str(),
             minimumpinspacingincoreside[0] + pinsize[0]);
  plionamesinleffile = h && v ? 1 : 0;
  plioparametersexist = 1;
}

int get_lef_lowest_pin_metals() {
  if (!library.liblayerhash.built()) return 0;
  // Bucket and slot order; a later layer wins only with a strictly better height.
  hashref lowest, second;
  double lowh = DBL_MAX, secondh = DBL_MAX;
  library.liblayerhash.for_each([&](hashref r, const liblayerhash_table::Slot& s) {
    if (s.rec.type == LAYER_ROUTING && s.rec.height < lowh) {
      lowh = s.rec.height;
      lowest = r;
    }
  });
  if (!lowest.none()) {
    if (lowestpinmetalsWARNING == 0)
      printf("INFO: Lowest Layer Metal is %s.\n", library.liblayerhash.name(lowest).c_str());
    library.liblayerhash.for_each([&](hashref r, const liblayerhash_table::Slot& s) {
      if (s.rec.type == LAYER_ROUTING && s.rec.height > lowh && s.rec.height < secondh) {
        secondh = s.rec.height;
        second = r;
      }
    });
  }
  if (!lowest.none() && !second.none()) {
    const auto& h = library.liblayerhash.name(lowest);
    const auto& v = library.liblayerhash.name(second);
    print_info("INFO: Top-Level I/O Pin Metal Layers are %s (W, E), and %s (S, N).\n", h.c_str(), v.c_str());
    pinlayernameh = h;
    pinlayernamev = v;
    lowestpinmetalsWARNING = 1;
    return 0;
  }
  if (lowestpinmetalsWARNING == 0) {
    print_warning(
        "WARNING: Could NOT Identify Appropriate Metal Routing Layers for Top-Level I/O Pins in LEF File! You may use "
        "set_toplevelpinlayers command to manually specify Metal Routing Layers.\n");
    lowestpinmetalsWARNING = 1;
  }
  return -1;
}

void check_pinlayers_in_liblayerhash() {
  if (library.librarylayernum() == 0) {
    print_warning("WARNING: Layers %s, %s are not present in LEF File.\n", pinlayernameh.c_str(),
                  pinlayernamev.c_str());
    return;
  }
  if (plionamesinleffile == 1) return;
  hashref r;
  const bool h = get_liblayerhash_indices(pinlayernameh, &r) == 1;
  const bool v = get_liblayerhash_indices(pinlayernamev, &r) == 1;
  if (h && v) return;
  if (lowestpinmetalsWARNING == 0) {
    if (!h)
      print_warning("WARNING: Horizontal Top-Level I/O Pin Layer %s is not present in LEF File. Attempting to Identify "
                    "Appropriate Top-Level I/O Pin Metals Automatically!\n",
                    pinlayernameh.c_str());
    if (!v)
      print_warning("WARNING: Vertical Top-Level I/O Pin Layer %s is not present in LEF File. Attempting to Identify "
                    "Appropriate Top-Level I/O Pin Metals Automatically!\n",
                    pinlayernamev.c_str());
  }
  get_lef_lowest_pin_metals();
  fflush(stdout);
}
