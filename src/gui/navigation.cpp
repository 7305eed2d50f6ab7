// Canvas navigation: zoom, pan, fit, resize, the measuring ruler, the selection rectangle,
// picking and the boundary rulers. Main thread only. Every change of what the painter reads is
// made under the display-list lock, released before the redraw request.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "gui/gui_actions.h"
#include "gui/gp_view.h"
#include "gui/gui_state.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "gui/main_window.h"
#include "gui/object_properties.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {
int nearest(double v) { return static_cast<int>(std::lround(v)); }

// Zoom step of one canvas's globals about a canvas point (px, py).
void zoom_step(double& zoom, int& ox, int& oy, int W, int H, double factor, int px, int py) {
  const double z = zoom * factor;
  if (z < 1) return;
  zoom = z;
  ox = static_cast<int>((px + ox) * factor) - px;
  oy = static_cast<int>((py + oy) * factor) - py;
  if (factor < 1) {
    // Back inside the scrollable range; at zoom 1 that is the origin itself.
    ox = std::max(std::min(ox, std::max(nearest(W * (z - 1)), 0)), 0);
    oy = std::max(std::min(oy, std::max(nearest(H * (z - 1)), 0)), 0);
  }
}

void zoom_layout(double factor, int px, int py) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    double zoom = zoomscale;
    int ox = maincanvasOx, oy = maincanvasOy;
    zoom_step(zoom, ox, oy, maincanvasWidth, maincanvasHeight, factor, px, py);
    zoomscale = zoom;
    maincanvasOx = ox;
    maincanvasOy = oy;
    mark_boundary_rulers();
  }
  setupscrolladjustments();
  refresh();
}

// The layout view's mapping for the shown slot (lock held).
bool shown_mapping(ViewParams& p, ViewMapping& m) {
  if (!layoutscene.loaded) return false;
  p = current_view_params();
  m = compute_view_mapping(p);
  return m.valid;
}
}  // namespace

void zoom_about_centre(bool layout, bool in) {
  const double factor = in ? zoominfactor : 1 / zoominfactor;
  if (layout) {
    zoom_layout(factor, maincanvasWidth / 2, maincanvasHeight / 2);
  } else {
    zoom_step(rhscanvaszoomscale, rhscanvasOx, rhscanvasOy, rhscanvasWidth, rhscanvasHeight, factor,
              rhscanvasWidth / 2, rhscanvasHeight / 2);
    setuprhscanvasscrolladjustments();
    updateboundaryrulersmarking(maincanvas);
  }
}

void zoom_about_point(bool in, int px, int py) { zoom_layout(in ? zoominfactor : 1 / zoominfactor, px, py); }

void zoomin(GtkWidget* widget) {
  GtkWidget* canvas = widget == maincanvas || widget == rhscanvas ? widget : currentcanvas;
  if (canvas == maincanvas) zoom_about_centre(true, true);
  else if (canvas == rhscanvas) zoom_about_centre(false, true);
  else updateboundaryrulersmarking(currentcanvas);
}

void zoomout(GtkWidget* widget) {
  GtkWidget* canvas = widget == maincanvas || widget == rhscanvas ? widget : currentcanvas;
  if (canvas == maincanvas) zoom_about_centre(true, false);
  else if (canvas == rhscanvas) zoom_about_centre(false, false);
  else updateboundaryrulersmarking(currentcanvas);
}

gboolean scroll(GtkWidget* canvas, GdkEventScroll* event, gpointer) {
  currentcanvas = canvas;
  if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) return TRUE;
  const bool in = event->direction == GDK_SCROLL_UP;
  if (canvas == maincanvas) zoom_about_point(in, int(event->x), int(event->y));
  else zoom_about_centre(false, in);
  return TRUE;
}

void fit() {
  if (showgui != 1) return;
  if (currentcanvas == maincanvas) {
    {
      std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
      maincanvasOx = 0;
      maincanvasOy = 0;
      zoomscale = 1.0;
      mark_boundary_rulers();
    }
    setupscrolladjustments();
  } else if (currentcanvas == rhscanvas) {
    rhscanvasOx = rhscanvasOy = 0;
    rhscanvaszoomscale = 1.0;
    setuprhscanvasscrolladjustments();
  } else {
    return;
  }
  refresh();
}

void setupscrolladjustments() {
  if (!maincanvasvscrollbaradjustment) return;
  const double W = maincanvasWidth, H = maincanvasHeight, z = zoomscale;
  GdkGuard gdk;
  gtk_adjustment_configure(maincanvasvscrollbaradjustment, maincanvasOy, 0, H * z, 0.05 * H, 0.05 * H, H);
  gtk_adjustment_configure(maincanvashscrollbaradjustment, maincanvasOx, 0, W * z, 0.05 * W, 0.05 * W, W);
}

void setuprhscanvasscrolladjustments() {
  if (!rhscanvasvscrollbaradjustment) return;
  const double W = rhscanvasWidth, H = rhscanvasHeight, z = rhscanvaszoomscale;
  GdkGuard gdk;
  gtk_adjustment_configure(rhscanvasvscrollbaradjustment, rhscanvasOy, 0, H * z, 0.05 * H, 0.05 * H, H);
  gtk_adjustment_configure(rhscanvashscrollbaradjustment, rhscanvasOx, 0, W * z, 0.05 * W, 0.05 * W, W);
}

gboolean maincanvashscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    maincanvasOx = std::clamp(nearest(value), 0, std::max(0, nearest(maincanvasWidth * (zoomscale - 1))));
    mark_boundary_rulers();
  }
  gtk_range_set_value(range, value);
  refresh();
  return TRUE;
}

gboolean maincanvasvscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    const int top = std::max(0, nearest(maincanvasHeight * (zoomscale - 1)));
    const int v = reversey == 1 ? top - nearest(value) : nearest(value);
    maincanvasOy = std::clamp(v, 0, top);
    mark_boundary_rulers();
  }
  gtk_range_set_value(range, value);
  refresh();
  return TRUE;
}

gboolean rhscanvashscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer) {
  rhscanvasOx = std::clamp(nearest(value), 0, std::max(0, nearest(rhscanvasWidth * (rhscanvaszoomscale - 1))));
  gtk_range_set_value(range, value);
  refreshrhscanvas();
  return TRUE;
}

gboolean rhscanvasvscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer) {
  rhscanvasOy = std::clamp(nearest(value), 0, std::max(0, nearest(rhscanvasHeight * (rhscanvaszoomscale - 1))));
  gtk_range_set_value(range, value);
  refreshrhscanvas();
  return TRUE;
}

void resize_layout_canvas(int width, int height) {
  DrawBufferHold hold;
  const int oldw = std::max(1, maincanvasWidth.load()), oldh = std::max(1, maincanvasHeight.load());
  maincanvasOx = int(maincanvasOx * nearest(double(width) / oldw));
  maincanvasOy = int(maincanvasOy * nearest(double(height) / oldh));
  maincanvasWidth = width;
  maincanvasHeight = height;
  mark_boundary_rulers();
}

void resizemaincanvas(GtkWidget*, GtkAllocation* allocation, gpointer) {
  resize_layout_canvas(allocation->width, allocation->height);
  refreshmaincanvas();
}

void resizerhscanvas(GtkWidget*, GtkAllocation* allocation, gpointer) {
  const int oldw = std::max(1, rhscanvasWidth), oldh = std::max(1, rhscanvasHeight);
  rhscanvasOx = int(rhscanvasOx * nearest(double(allocation->width) / oldw));
  rhscanvasOy = int(rhscanvasOy * nearest(double(allocation->height) / oldh));
  rhscanvasWidth = allocation->width;
  rhscanvasHeight = allocation->height;
  if (kessomode == 4) gp_view_resized();
}

void mark_boundary_rulers() {
  ViewParams p;
  ViewMapping m;
  if (!shown_mapping(p, m)) return;
  const double f = m.s, gx = m.mx, gy = m.my, Dx = p.diex, Dy = p.diey;
  const int W = p.width, H = p.height, ox = p.ox, oy = p.oy;
  visibleleftx = std::max(0.0, ox / f - gx);
  visiblerightx = std::min(Dx, (ox + W) / f - gx);
  horizontalrulerstartingpoint = std::max(0, int(gx * f - ox));
  horizontalrulerendingpoint = std::min(int((Dx + gx) * f - ox), W);
  if (p.reversey == 0) {
    visibletopy = std::max(0.0, oy / f - gy);
    visiblebottomy = std::min(Dy, (oy + H) / f - gy);
    verticalrulerstaritngpoint = std::max(0, int(gy * f - oy));
    verticalrulerendingpoint = std::min(int((gy + Dy) * f - oy), H);
  } else {
    visibletopy = std::min(Dy, (oy + H) / f - gy);
    visiblebottomy = std::max(0.0, oy / f - gy);
    verticalrulerstaritngpoint = std::min(H, H - int((gy + Dy) * f - oy));
    verticalrulerendingpoint = std::max(0, H - int(gy * f - oy));
  }
  if (visiblerightx < 0) visibleleftx = visiblerightx = 0;
  if ((p.reversey == 0 ? visiblebottomy : visibletopy) < 0) visibletopy = visiblebottomy = 0;
  if (visibleleftx > visiblerightx) visibleleftx = visiblerightx = Dx;
  if (p.reversey == 0 ? visibletopy > visiblebottomy : visiblebottomy > visibletopy) visibletopy = visiblebottomy = Dy;
}

void updateboundaryrulersmarking(GtkWidget* canvas) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    mark_boundary_rulers();
  }
  if (canvas == maincanvas) refreshmaincanvas();
  else if (canvas == rhscanvas) refreshrhscanvas();
}

void rulerreset() {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rulerprevpointx = rulerprevpointy = rulerlastpointx = rulerlastpointy = 0;
    rulerhasprevpoint = 0;
    rulerlength = 0;
    rulerdrawbuffer.clear();
  }
  print_info("INFO: Ruler reset!\n");
  fflush(stdout);
}

void ruleraction() {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);  // the painter reads it
    maincanvasrulerenabled = maincanvasrulerenabled ? 0 : 1;
  }
  print_info(maincanvasrulerenabled ? "INFO: Enabling Ruler!\n" : "INFO: Disabling Ruler!\n");
  rulerreset();
  refresh();
}

void rulerundoaction() {
  if (maincanvasrulerenabled != 1 || rulerhasprevpoint != 1) return;
  bool redraw = false;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    if (!rulerdrawbuffer.empty()) {
      const ruler_segment& last = rulerdrawbuffer.back();
      rulerprevpointx = last.x;
      rulerprevpointy = last.y;
      rulerlastpointx = rulerlastpointy = 0;
      rulerlength -= std::hypot(last.x2 - last.x, last.y2 - last.y);
      rulerdrawbuffer.pop_back();
      redraw = true;
    } else {
      rulerprevpointx = rulerprevpointy = rulerlastpointx = rulerlastpointy = 0;
      rulerlength = 0;
      rulerhasprevpoint = 0;
    }
  }
  print_info("INFO: Point reset!\n");
  fflush(stdout);
  if (redraw) refresh();
}

void ruler_click(double px, double py) {
  double x, y;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    ViewParams p;
    ViewMapping m;
    if (!shown_mapping(p, m)) return;
    canvas_to_design(p, m, px, py, &x, &y);
    if (x < 0 || x > p.diex || y < 0 || y > p.diey) {
      rulerlastpointx = rulerlastpointy = 0;
      x = -1;
    }
  }
  if (x < 0) {
    print_warning("WARNING: Click out of chip bounds!\n");
    fflush(stdout);
    return;
  }
  if (rulerhasprevpoint != 1) {
    print_info("INFO: Point: (%.3f, %.3f)\n", x, y);
  } else {
    const double d = std::hypot(x - rulerprevpointx, y - rulerprevpointy);
    print_info("INFO: Euclidean Distance between Point (%.3f, %.3f) and Point (%.3f, %.3f) = %.3f\n", rulerprevpointx,
               rulerprevpointy, x, y, d);
    print_info("INFO: Horizontal Distance: %.3f\n", std::fabs(x - rulerprevpointx));
    print_info("INFO: Vertical Distance: %.3f\n", std::fabs(y - rulerprevpointy));
    char label[64];
    snprintf(label, sizeof label, "%.3lf", d);
    {
      std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
      rulerlength += d;
      rulerdrawbuffer.push_back({label, rulerprevpointx, rulerprevpointy, x, y, 1});
    }
    print_info("INFO: Ruler length: %.3f\n", rulerlength);
  }
  fflush(stdout);
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rulerlastpointx = x;
    rulerlastpointy = y;
    rulerprevpointx = x;
    rulerprevpointy = y;
    rulerhasprevpoint = 1;
  }
  refresh();
}

void list_region_components(double x1, double y1, double x2, double y2) {
  std::vector<std::string> names;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    ViewParams p;
    ViewMapping m;
    if (!shown_mapping(p, m)) return;
    double ax, ay, bx, by;
    canvas_to_design(p, m, x1, y1, &ax, &ay);
    canvas_to_design(p, m, x2, y2, &bx, &by);
    const double x = std::min(ax, bx), y = std::min(ay, by);
    const double w = std::min(std::fabs(bx - ax), std::max(0.0, layoutscene.core.width - x));
    const double h = std::min(std::fabs(by - ay), std::max(0.0, layoutscene.core.height - y));
    std::vector<uint64_t> list;
    uint64_t count = 0;
    if (drawbuffer && get_components_within_region_using_drawbuffer(list, count, x, y, w, h) == 1) {
      for (uint64_t i : list)
        if (i < drawbuffer->size()) names.push_back((*drawbuffer)[i].name);
    }
  }
  print_info("INFO: Components placed in selected region:\n");
  std::string line;
  for (const std::string& n : names) line += n + " ";
  printf("%s\n", line.c_str());
  fflush(stdout);
}

long get_component_drawbuffer_index_using_sorted_drawbuffer(double px, double py) {
  long hit = -1;
  std::string name;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    ViewParams p;
    ViewMapping m;
    if (!shown_mapping(p, m)) return -1;
    if (m.rowpx < rowheightinpixelslimit) {
      hit = -2;
    } else if (drawbuffer && !ystripesy.empty() && ystripesnum > 0) {
      double x, y;
      canvas_to_design(p, m, px, py, &x, &y);
      const auto& list = *drawbuffer;
      auto contains = [&](uint64_t i) {
        const drawbuffer_record& e = list[i];
        return e.kind == DRAW_CELL && x > e.x && x < e.x + e.width && y > e.y && y < e.y + e.height;
      };
      // The nearest entry of a stripe, then back over the entries that may still reach x.
      auto search_stripe = [&](uint64_t w) -> long {
        const ystripesy_record& stripe = ystripesy[w];
        if (stripe.first >= list.size()) return -1;
        uint64_t d = get_nearest_drawable_in_ystripe(w, 0, 0, x);
        if (d > stripe.last) d = stripe.last;
        if (d >= list.size()) return -1;
        for (uint64_t i = d + 1; i-- > 0;) {
          if (contains(i)) return long(i);
          if (x - list[i].x > layoutscene.maxcw) break;
        }
        return -1;
      };
      const uint64_t w = get_nearest_drawable_ystripe(0, 0, y);
      if (w < ystripesnum) {
        hit = search_stripe(w);
        for (uint64_t i = 0; hit < 0 && w > 0 && i < std::min<uint64_t>(uint64_t(std::max(ystripesbacktosearch, 0)), w); ++i)
          hit = search_stripe(w - 1 - i);
      }
      if (hit >= 0) name = list[hit].name;
    }
  }
  if (hit == -2) {
    print_info("INFO: Please zoom-in further, to select a Component by double-clicking.\n");
    return -1;
  }
  if (hit >= 0) print_info("INFO: Selected Component is %s.\n", name.c_str());
  fflush(stdout);
  return hit;
}

gboolean mousebutton(GtkWidget* widget, GdkEventButton* event, gpointer) {
  if (event->type == GDK_BUTTON_PRESS && event->button == 1 && (event->state & GDK_CONTROL_MASK) && widget == maincanvas) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    mouseregion.active = 1;
    mouseregion.x1 = mouseregion.x2 = event->x;
    mouseregion.y1 = mouseregion.y2 = event->y;
  }
  if (event->type == GDK_BUTTON_PRESS && event->button == 1) {
    currentcanvas = widget;
    if (widget == maincanvas && maincanvasrulerenabled == 1 && !(event->state & GDK_CONTROL_MASK))
      ruler_click(event->x, event->y);
  } else if (event->type == GDK_BUTTON_PRESS && event->button == 3 && widget == maincanvas) {
    if (enablesorteddrawbuffer == 1) {
      const long hit = get_component_drawbuffer_index_using_sorted_drawbuffer(event->x, event->y);
      if (hit >= 0) objectpropertieswindow(widget, event, uint64_t(hit));
    } else
      print_warning("WARNING: Fast Draw Buffer is NOT Enabled to handle mouse right button click!\n");
  } else if (event->type == GDK_2BUTTON_PRESS && event->button == 1 && widget != maincanvas && kessomode == 4) {
    plotgpgraph();
  } else if (event->type == GDK_2BUTTON_PRESS && event->button == 1 && widget == maincanvas) {
    if (maincanvasrulerenabled == 1) rulerreset();
    if (enablesorteddrawbuffer == 1)
      get_component_drawbuffer_index_using_sorted_drawbuffer(event->x, event->y);
    else
      print_warning("WARNING: Fast Draw Buffer is NOT Enabled to handle mouse double-click!\n");
  }
  fflush(stdout);
  return FALSE;
}

gboolean motionnotify(GtkWidget*, GdkEventMotion* event, gpointer) {
  bool active;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    active = mouseregion.active == 1;
    if (active) {
      mouseregion.x2 = event->x;
      mouseregion.y2 = event->y;
    }
  }
  if (active) refresh();
  return TRUE;
}

gboolean buttonrelease(GtkWidget*, GdkEventButton*, gpointer) {
  mouse_region region;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    region = mouseregion;
    mouseregion.active = 0;
  }
  if (region.active == 1) {
    list_region_components(region.x1, region.y1, region.x2, region.y2);
    refresh();
  }
  return TRUE;
}
