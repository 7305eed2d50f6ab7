// State of the main window shared by its parts: the view flags and view geometry that the
// painter reads, the tool mode, the measuring ruler and the selection rectangle.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"

// View flags (1 on, 0 off). Plain words written by commands and menu toggles, read by the
// painter at its next frame; atomics so that the unlocked reads are well defined.
extern std::atomic<int> lockaspectratio, reversey, drawmodulenames, drawrows, drawlevel0groupbbs,
    drawblockages, drawmlclusterbbs, drawnetcongestionbins, clipenabled, defpath, drawgatepins;
extern std::atomic<int> drawcomponentsmetallayers;

// 1 while the painter may paint (0 while the window is hidden).
extern std::atomic<int> drawingenabled;

// Tool mode: 0 single-step, 1 multi-step, 3 SET view, 4 GP results view.
extern int kessomode;
extern int currentpathoffset;

// Layout canvas geometry. Changed on the main thread (under the draw-buffer lock while the
// painter paints); the painter copies them once at the start of a frame.
extern std::atomic<int> maincanvasWidth, maincanvasHeight, maincanvasOx, maincanvasOy;
extern std::atomic<double> zoomscale;
extern int rhscanvasWidth, rhscanvasHeight, rhscanvasOx, rhscanvasOy;
extern double rhscanvaszoomscale;
constexpr double zoominfactor = 1.1;
constexpr double rowheightinpixelslimit = 40.0;

// A measuring-ruler segment: from (x, y) to (x2, y2) in design microns, labelled with its length.
struct ruler_segment {
  std::string label;
  double x = 0, y = 0, x2 = 0, y2 = 0;
  int weight = 1;
};

// Measuring ruler and selection rectangle; the painter reads them under the draw-buffer lock.
extern int maincanvasrulerenabled;
extern int rulerhasprevpoint;
extern double rulerprevpointx, rulerprevpointy, rulerlastpointx, rulerlastpointy, rulerlength;
extern std::vector<ruler_segment> rulerdrawbuffer;
struct mouse_region {
  int active = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
extern mouse_region mouseregion;

// The boundary rulers: the visible die range and the die's pixel range along the two edges.
extern double visibleleftx, visiblerightx, visibletopy, visiblebottomy;
extern int horizontalrulerstartingpoint, horizontalrulerendingpoint, verticalrulerstaritngpoint,
    verticalrulerendingpoint;
