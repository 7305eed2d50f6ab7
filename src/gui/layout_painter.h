// The layout view's painting: the painter thread's frame (design, greeting logo or tier
// greeting), the off-screen surface and its export as a PNG file.
#pragma once

#include <cairo.h>

#include <functional>
#include <mutex>
#include <string>

#include "gui/painter_thread.h"
#include "gui/view_mapping.h"

// Guards the replacement of the off-screen surface against its export.
extern std::mutex g__cairosurfacemutex_lock;
// The last painted frame (null before the first paint); replaced at every paint.
extern cairo_surface_t* maincanvas_sf;

// The layout painter (its thread starts at the first request).
PainterThread& layout_painter();
// Copies a finished frame to the window; set by the main window (nothing without one).
void set_layout_presenter(std::function<void()> present);
// The expose of the layout canvas: wakes the painter while drawing is enabled.
void wake_layout_painter();

// The view parameters of the next frame, from the view globals and the captured scene (the
// caller holds g__drawbuffermutex_lock).
ViewParams current_view_params();

// One frame into cr, W x H pixels: the design of the captured scene, the greeting logo, or in
// tier mode the greeting layout. Takes g__drawbuffermutex_lock (and the path lock) itself.
void paint_layout_frame(cairo_t* cr, int W, int H);

// A name written into the canvas box c in label style 0..7 (style 4 writes "Core Area").
void drawBBmodulename(cairo_t* cr, const std::string& name, int orientation, const CanvasShape& c, int style);

// The greeting logo: black, the logo image of ui/Talvo.png scaled into the canvas, the version.
void drawgreetinglogo(cairo_t* cr, int W, int H);

// Writes the last frame as PNG, after the frames requested so far were painted. False with the
// ERROR line printed when nothing was painted yet or the file cannot be written.
bool take_maincanvas_screenshot(const std::string& filename);
