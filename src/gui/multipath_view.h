// The multi-step path view: two timing paths of two flow steps compared point by point.
#pragma once

#include <cairo.h>

#include <cstdint>

// The comparison last chosen (0-based indices); multipathstate 0 until one was.
extern int currentfirstpathflowstep, currentsecondpathflowstep;
extern uint64_t currentfirstpath, currentsecondpath;
extern int multipathstate;
// The smallest share of a path's wirelength whose wire gets a label.
extern double wirevisibleperc;

// The comparison dialog: find 1 picks the second step's path most like the first.
void twopathdiffaction(int find);
// The comparison on the path canvas (and over the layout when the path drawing is on); prints
// the textual difference every time.
void drawmultipathrhscanvas(cairo_t* cr);
