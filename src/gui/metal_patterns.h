// The layer fill patterns of pin shapes: 6 x 6 pixel tiles with the outline of a 2 x 2 square
// in the layer's colour, ten for routing layers and nine for cut layers, made once.
#pragma once

#include <cairo.h>

// Creates the 19 patterns once (any thread; later calls do nothing).
void cairo_create_metal_patterns();
// The routing-layer pattern of order 0..9 (created on first use).
cairo_pattern_t* metal_pattern(int order);
// The cut-layer pattern of order 0..8.
cairo_pattern_t* via_pattern(int order);
// The 8-bit colour of routing order 0..9 (cut = false) or cut order 0..8 (cut = true).
void metal_pattern_colour(int order, bool cut, int rgb[3]);
