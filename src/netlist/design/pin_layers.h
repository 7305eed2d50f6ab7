// Top-level I/O pin layers and the pin parameters derived from them. Every pair is indexed
// [0] for the vertical pin layer (South and North sides), [1] for the horizontal pin layer
// (West and East sides); lengths in microns.
#pragma once

#include <string>

extern std::string pinlayernameh;  // horizontal pin layer, "M1" until set
extern std::string pinlayernamev;  // vertical pin layer, "M2" until set
extern double pinsize[2];          // pin width along its side
extern double pinheight[2];        // pin depth into the die
extern double minimumpinspacingincoreside[2];
extern double pinoffset[2];        // offset of the pin track grid along the side
extern int pitchmultiplier[2];
extern int plioparametersexist;    // 1 once the pairs were derived; derivation is skipped while 1
extern int plionamesinleffile;     // 1 when both names were LEF layers at the last derivation
extern int lowestpinmetalsWARNING; // 1 once the automatic choice has run

// Derives the pairs from the two named LEF layers, once until reset.
void pinlayernames_get_parameters();
// Chooses the two lowest routing metals as pin layers: 0 when chosen (or without a layer
// table), -1 when no two routing heights exist.
int get_lef_lowest_pin_metals();
// Falls back to the automatic choice when a named pin layer is not a LEF layer.
void check_pinlayers_in_liblayerhash();
