#include "gui/layout_painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/gui_state.h"
#include "gui/highlights.h"
#include "gui/layout_scene.h"
#include "gui/metal_patterns.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "shell/resource_paths.h"
#include "timing/reports/path_display_list.h"

std::mutex g__cairosurfacemutex_lock;
cairo_surface_t* maincanvas_sf = nullptr;

namespace {
std::mutex presentermutex;
std::function<void()> presenter;

// The frame the painter draws: a fresh surface of the canvas size read now.
void maincanvaspaint() {
  const int W = std::max(1, maincanvasWidth.load());
  const int H = std::max(1, maincanvasHeight.load());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(surface);
  paint_layout_frame(cr, W, H);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  std::lock_guard<std::mutex> hold(g__cairosurfacemutex_lock);
  if (maincanvas_sf) cairo_surface_destroy(maincanvas_sf);
  maincanvas_sf = surface;
}

void present_frame() {
  std::function<void()> p;
  {
    std::lock_guard<std::mutex> hold(presentermutex);
    p = presenter;
  }
  if (p) p();
}

void set_rgb(cairo_t* cr, double r, double g, double b, double a = 1.0) {
  if (a >= 1.0)
    cairo_set_source_rgb(cr, r, g, b);
  else
    cairo_set_source_rgba(cr, r, g, b, a);
}

void outline(cairo_t* cr, const CanvasShape& c) {
  cairo_rectangle(cr, c.X, c.Y, c.A, c.B);
  cairo_stroke(cr);
}

void fill(cairo_t* cr, const CanvasShape& c) {
  cairo_rectangle(cr, c.X, c.Y, c.A, c.B);
  cairo_fill(cr);
}

void segment(cairo_t* cr, const CanvasShape& c) {
  cairo_move_to(cr, c.X, c.Y);
  cairo_line_to(cr, c.A, c.B);
  cairo_stroke(cr);
}

// Writes text into the canvas box: across when the box is at least as wide as high (and
// `across` allows it), else upwards.
void write_in_box(cairo_t* cr, const char* text, int X, int Y, int W, int H, double size, bool across) {
  if (!text || !*text || !(size > 0)) return;
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  const int tw = static_cast<int>(ext.width), th = static_cast<int>(ext.height);
  cairo_save(cr);
  if (W == std::max(W, H) && across) {
    cairo_move_to(cr, X + (W - tw) / 2, Y + (H + th) / 2);
    cairo_show_text(cr, text);
  } else {
    cairo_move_to(cr, X + (W + th) / 2, Y + (H + tw) / 2);
    cairo_rotate(cr, 3 * M_PI / 2);
    cairo_show_text(cr, text);
  }
  cairo_restore(cr);
}

struct label_style {
  double r, g, b;
  const char* face;
};
const label_style label_styles[8] = {{1, 1, 0.4, "serif"},     {1, 1, 1, "monospace"},   {1, 1, 1, "monospace"},
                                     {0, 0, 0, "monospace"},   {0.8, 0.8, 0.8, "serif"}, {0.9, 0.9, 1, "monospace"},
                                     {0.8, 0.8, 0.8, "monospace"}, {1, 1, 1, "monospace"}};

}  // namespace
// drawBBmodulename: a name in label style 0..7 (style 4 writes "Core Area").
void drawBBmodulename(cairo_t* cr, const std::string& name, int orientation, const CanvasShape& c, int style) {
  const std::string text = style == 4 ? "Core Area" : name;
  if (text.empty()) return;
  const label_style& st = label_styles[style];
  cairo_set_source_rgb(cr, st.r, st.g, st.b);
  cairo_select_font_face(cr, st.face, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  const bool across = style != 5 || orientation > 1;
  write_in_box(cr, text.c_str(), c.X, c.Y, c.A, c.B, label_font_size(style, int(text.size()), c.A, c.B), across);
}
namespace {

void componentsmetalshapesdrawBBpinname(cairo_t* cr, const std::string& name, int x, int y, int w, int h) {
  if (name.empty() || is_power_pin_name(name.c_str())) return;
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  write_in_box(cr, name.c_str(), x, y, w, h, pin_label_font_size(int(name.size()), w, h), true);
}

// The fill of a pin shape whose path is current.
void fill_pin_shape(cairo_t* cr, int fill) {
  if (fill >= 0 && fill <= 9) {
    cairo_pattern_t* pattern = metal_pattern(fill);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
  } else if (fill == FILL_BEYOND) {
    print_warning("WARNING: Design exceeds maximum supported metal layer %d\n", 10);
    cairo_fill(cr);  // in the outline's grey
  } else {
    cairo_new_path(cr);
  }
}

// The pins of one placed cell (draw_component_pins): every shape moved by the orientation into
// the footprint at (x, y), outlined grey, filled by layer and labelled.
void draw_component_pins(cairo_t* cr, const ViewParams& p, const ViewMapping& m, const scene_libcell& cell,
                         int orientation, double x, double y) {
  for (const scene_pin& pin : cell.pins) {
    for (const scene_pin_shape& shape : pin.shapes) {
      if (shape.kind == 0 && shape.coords.size() >= 4) {
        double ax, ay, bx, by;
        orient_point(orientation, shape.coords[0], shape.coords[1], cell.width, cell.height, &ax, &ay);
        orient_point(orientation, shape.coords[2], shape.coords[3], cell.width, cell.height, &bx, &by);
        const CanvasShape c =
            map_box(p, m, x + std::min(ax, bx), y + std::min(ay, by), std::fabs(bx - ax), std::fabs(by - ay));
        componentsmetalshapesdrawBBpinname(cr, pin.name, c.X, c.Y, c.A, c.B);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 0.5);
        outline(cr, c);
        cairo_rectangle(cr, c.X, c.Y, c.A, c.B);
        fill_pin_shape(cr, shape.fill);
      } else if (shape.kind == 1 && shape.coords.size() >= 4) {
        std::vector<std::pair<int, int>> points;
        for (size_t k = 0; k + 1 < shape.coords.size(); k += 2) {
          double px, py;
          orient_point(orientation, shape.coords[k], shape.coords[k + 1], cell.width, cell.height, &px, &py);
          const CanvasShape c = map_segment(p, m, x + px, y + py, x + px, y + py);
          points.emplace_back(c.X, c.Y);
        }
        int minx = points[0].first, maxx = minx, miny = points[0].second, maxy = miny;
        for (auto& [px, py] : points) {
          minx = std::min(minx, px), maxx = std::max(maxx, px);
          miny = std::min(miny, py), maxy = std::max(maxy, py);
        }
        componentsmetalshapesdrawBBpinname(cr, pin.name, minx, miny, maxx - minx, maxy - miny);
        auto path = [&] {
          cairo_move_to(cr, points[0].first, points[0].second);
          for (auto& [px, py] : points) cairo_line_to(cr, px, py);
          cairo_close_path(cr);
        };
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        cairo_set_line_width(cr, 0.5);
        path();
        cairo_stroke(cr);
        path();
        fill_pin_shape(cr, shape.fill);
      }
    }
  }
}

struct kind_style {
  double r, g, b, a, width;
};

// Default colour and line width of a display-list kind (the flyline widths depend on the weight).
bool kind_default(int kind, int weight, kind_style& k) {
  switch (kind) {
    case DRAW_CELL: k = {1, 0.8, 0.7, 1, 0.5}; return true;
    case DRAW_PIN: k = {1, 0.7, 0.3, 1, 2.5}; return true;
    case DRAW_FLYLINE: k = {1, 0.6, 0.4, 0.9, flyline_width(weight)}; return true;
    case DRAW_CELLFLYLINE: k = {0, 0.6, 1, 0.6, 2.0 * weight}; return true;
    case DRAW_VIA: k = {0.5, 0.5, 0.5, 1, 0.5}; return true;
    case DRAW_FPMODULE: k = {0.8, 0.8, 1, 1, 4}; return true;
    case DRAW_FPNODE: k = {1, 1, 1, 0.9, 2}; return true;
    case DRAW_GROUPPREPLACEMENT: k = {1, 0.8, 1, 0.9, 3}; return true;
    case DRAW_MLCLUSTER: k = {0.7, 0.7, 0.7, 0.8, 3}; return true;
    case DRAW_BLOCKAGE: k = {0.6, 0.6, 1, 1, 2}; return true;
    case DRAW_NETBIN: k = {0, 0, 0, 0.7, 0.5}; return true;
    case DRAW_FILLER: k = {0, 0.3, 1, 1, 0.5}; return true;
    case DRAW_DENSITYBIN: k = {0, 0, 0, 0.7, 3}; return true;
    default: return false;
  }
}

// The blockage pattern: the box's two diagonals and vertical sides in dark red.
void blockage_cross(cairo_t* cr, const CanvasShape& c) {
  cairo_set_source_rgb(cr, 0.6, 0.15, 0.2);
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, c.X, c.Y);
  cairo_rel_line_to(cr, c.A, c.B);
  cairo_rel_line_to(cr, 0, -c.B);
  cairo_rel_line_to(cr, -c.A, c.B);
  cairo_rel_line_to(cr, 0, -c.B);
  cairo_stroke(cr);
}

namespace {

// What one frame draws, copied under the display-list lock: the drawing then runs without the
// lock, so that an engine refreshing the list (a pin moved, a placement iteration) never waits
// for a paint of the whole layout. The painter's own copy keeps its room from frame to frame.
struct FrameCopy {
  LayoutScene scene;
  std::vector<drawbuffer_record> entries, highlights;
  std::vector<ruler_segment> rulers;
  mouse_region mouse;
  int showflylines = 0, showcellflylines = 0, showdensitybins = 0, rulerenabled = 0;
  double visibleleft = 0, visibleright = 0, visibletop = 0, visiblebottom = 0;  // the boundary rulers
  int h0 = 0, h1 = 0, v0 = 0, v1 = 0;

  // The caller holds g__drawbuffermutex_lock.
  void take() {
    scene = layoutscene;
    if (drawbuffer)
      entries = *drawbuffer;
    else
      entries.clear();
    highlights = highlightdrawbuffer;
    rulers = rulerdrawbuffer;
    mouse = mouseregion;
    showflylines = drawflylines;
    showcellflylines = drawcomponentflylines;
    showdensitybins = drawdensitybins;
    rulerenabled = maincanvasrulerenabled;
    visibleleft = visibleleftx, visibleright = visiblerightx, visibletop = visibletopy, visiblebottom = visiblebottomy;
    h0 = horizontalrulerstartingpoint, h1 = horizontalrulerendingpoint;
    v0 = verticalrulerstaritngpoint, v1 = verticalrulerendingpoint;
  }
};

}  // namespace

// The scale rulers along the top and left edges (drawboundaryruler).
void drawboundaryruler(cairo_t* cr, const FrameCopy& f) {
  const int h0 = f.h0, h1 = f.h1, v0 = f.v0, v1 = f.v1;
  const double visibleleftx = f.visibleleft, visiblerightx = f.visibleright;
  const double visibletopy = f.visibletop, visiblebottomy = f.visiblebottom;
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 10);
  cairo_move_to(cr, h0, 0);
  cairo_line_to(cr, h1, 0);
  cairo_stroke(cr);
  cairo_move_to(cr, 0, v0);
  cairo_line_to(cr, 0, v1);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_font_size(cr, 13);
  char text[64];
  cairo_text_extents_t ext;
  for (int i = 1; i <= 4; ++i) {
    const int hx = h0 + (h1 - h0) * i / 5;
    cairo_move_to(cr, hx, 0);
    cairo_line_to(cr, hx, 10);
    cairo_stroke(cr);
    snprintf(text, sizeof text, "%.2f", visibleleftx + (visiblerightx - visibleleftx) * i / 5.0);
    cairo_text_extents(cr, text, &ext);
    cairo_move_to(cr, hx - ext.width / 2, 10 + ext.height);
    cairo_show_text(cr, text);
    const int vy = v0 + (v1 - v0) * i / 5;
    cairo_move_to(cr, 0, vy);
    cairo_line_to(cr, 10, vy);
    cairo_stroke(cr);
    snprintf(text, sizeof text, "%.2f", visibletopy + (visiblebottomy - visibletopy) * i / 5.0);
    cairo_text_extents(cr, text, &ext);
    cairo_move_to(cr, 10, vy + ext.height / 2);
    cairo_show_text(cr, text);
  }
  // End ticks with the visible range.
  const double ends[4] = {visibleleftx, visiblerightx, visibletopy, visiblebottomy};
  for (int i = 0; i < 4; ++i) {
    snprintf(text, sizeof text, "%.2f", ends[i]);
    cairo_text_extents(cr, text, &ext);
    switch (i) {
      case 0: cairo_move_to(cr, h0 + 10, 10 + ext.height); break;
      case 1: cairo_move_to(cr, h1 - ext.width, 10 + ext.height); break;
      case 2: cairo_move_to(cr, 10, v0 + 25 + ext.height); break;
      default: cairo_move_to(cr, 10, v1 - ext.height); break;
    }
    cairo_show_text(cr, text);
  }
}

// drawmaincanvas and its tier variant, over the frame's copy of the scene and the lists.
void draw_design(cairo_t* cr, const ViewParams& p, const ViewMapping& m, bool tier, const FrameCopy& f) {
  const LayoutScene& scene = f.scene;
  const int W = p.width, H = p.height;
  const bool clip = clipenabled.load() == 1;
  auto drawn = [&](const CanvasShape& c, bool rectangle, ClipResult* out = nullptr) {
    const ClipResult r = clipdepthvisible(c.X, c.Y, c.A, c.B, rectangle, W, H);
    if (out) *out = r;
    return !r.degenerate && (r.visible || !clip);
  };

  // Die and core.
  CanvasShape c = map_box(p, m, 0, 0, scene.diex, scene.diey);
  cairo_set_source_rgb(cr, 0.7, 0.7, 0.7);
  cairo_set_line_width(cr, 3);
  outline(cr, c);
  cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
  fill(cr, c);
  c = map_box(p, m, scene.core.x, scene.core.y, scene.core.width, scene.core.height);
  cairo_set_source_rgb(cr, 1, 1, 0.3);
  cairo_set_line_width(cr, 0.5);
  outline(cr, c);
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  fill(cr, c);

  bool caption = false;
  if (drawrows.load() == 1) {
    cairo_set_source_rgb(cr, 1, 0.5, 0.5);
    cairo_set_line_width(cr, 2);
    for (const scene_box& r : scene.rows) {
      outline(cr, map_box(p, m, r.x, r.y, r.width, r.height));
      caption = true;
    }
  }

  const bool names = m.rowpx > rowheightinpixelslimit;
  const int showflylines = f.showflylines, showcellflylines = f.showcellflylines;
  const size_t n = f.entries.size();
  for (size_t i = 0; i < n; ++i) {
    const drawbuffer_record& e = f.entries[i];
    kind_style k;
    if (!kind_default(e.kind, e.weight, k)) continue;
    if ((e.kind == DRAW_FILLER || e.kind == DRAW_DENSITYBIN) && tier) continue;
    if (e.kind == DRAW_VIA && !tier) continue;
    if (e.has_colour() && e.kind != DRAW_NETBIN && e.kind != DRAW_DENSITYBIN) {
      // The list holds 8-bit components.
      k.r = e.red / 255.0, k.g = e.green / 255.0, k.b = e.blue / 255.0, k.a = 0.7;
    }
    if (e.kind == DRAW_NETBIN || e.kind == DRAW_DENSITYBIN) {
      const Rgb8 band = bin_band_colour(e.weight);
      k.r = band.r / 255.0, k.g = band.g / 255.0, k.b = band.b / 255.0;
    }
    const bool line = e.kind == DRAW_FLYLINE || e.kind == DRAW_CELLFLYLINE;
    if (e.kind == DRAW_FLYLINE && showflylines != 1) continue;
    if (e.kind == DRAW_CELLFLYLINE && showcellflylines != 1) continue;
    if ((e.kind == DRAW_FPNODE || e.kind == DRAW_GROUPPREPLACEMENT) && drawlevel0groupbbs.load() != 1) continue;
    if (e.kind == DRAW_MLCLUSTER && drawmlclusterbbs.load() != 1) continue;
    if (e.kind == DRAW_BLOCKAGE && drawblockages.load() != 1) continue;
    if (e.kind == DRAW_NETBIN && drawnetcongestionbins.load() != 1) continue;
    if (e.kind == DRAW_DENSITYBIN && f.showdensitybins != 1) continue;
    const CanvasShape s = line ? map_segment(p, m, e.x, e.y, e.width, e.height) : map_box(p, m, e.x, e.y, e.width, e.height);
    ClipResult r;
    if (!drawn(s, !line, &r)) continue;
    set_rgb(cr, k.r, k.g, k.b, k.a);
    cairo_set_line_width(cr, k.width);
    switch (e.kind) {
      case DRAW_CELL:
      case DRAW_PIN:
        fill(cr, s);
        cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
        outline(cr, s);
        if (e.kind == DRAW_PIN) {
          if (!tier || r.inside) drawBBmodulename(cr, e.name, e.orientation, s, 5);
        } else {
          const bool tall = s.B > rowheightinpixelslimit;
          if (tier) {
            if (r.inside && (names || tall)) drawBBmodulename(cr, e.name, 0, s, 3);
            if (r.inside) caption = true;
          } else {
            if (names) {
              if (tall) drawBBmodulename(cr, e.name, 0, s, 3);
              if (drawcomponentsmetallayers.load() == 1 && i < scene.entrylibcell.size() && scene.entrylibcell[i] >= 0)
                draw_component_pins(cr, p, m, scene.libcells[scene.entrylibcell[i]], e.orientation, e.x, e.y);
            }
            caption = true;
          }
        }
        break;
      case DRAW_FLYLINE:
      case DRAW_CELLFLYLINE:
        segment(cr, s);
        if (e.kind == DRAW_FLYLINE && r.inside) {
          cairo_set_source_rgba(cr, 1, 1, 0.7, 0.8);
          cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
          cairo_set_font_size(cr, flyline_label_size(m.s, e.weight));
          cairo_move_to(cr, (s.X + s.A) / 2, (s.Y + s.B) / 2);
          cairo_show_text(cr, std::to_string(e.weight).c_str());
        }
        break;
      case DRAW_VIA:
        fill(cr, s);
        cairo_set_source_rgb(cr, 0, 0, 1);
        cairo_rectangle(cr, s.X + s.A / 4, s.Y + s.B / 4, s.A - s.A / 2, s.B - s.B / 2);
        cairo_fill(cr);
        break;
      case DRAW_FPMODULE:
        outline(cr, s);
        if (r.inside && drawmodulenames.load() == 1) drawBBmodulename(cr, e.name, 0, s, 0);
        caption = true;
        break;
      case DRAW_FPNODE:
      case DRAW_GROUPPREPLACEMENT:
      case DRAW_MLCLUSTER:
        outline(cr, s);
        if (e.kind == DRAW_GROUPPREPLACEMENT) caption = true;
        if (e.kind != DRAW_GROUPPREPLACEMENT && r.inside) {
          if (!e.name.empty()) drawBBmodulename(cr, e.name, 0, s, e.kind == DRAW_FPNODE ? 1 : 6);
          caption = true;
        }
        break;
      case DRAW_BLOCKAGE:
        fill(cr, s);
        blockage_cross(cr, s);
        if (r.inside) {
          drawBBmodulename(cr, e.name, 0, s, 2);
          caption = true;
        }
        break;
      case DRAW_NETBIN:
        fill(cr, s);
        break;
      case DRAW_FILLER:
        fill(cr, s);
        cairo_set_source_rgb(cr, 0, 0.5, 1);
        cairo_set_line_width(cr, 0.5);
        outline(cr, s);
        if (r.inside) {
          if (names || s.B > rowheightinpixelslimit) drawBBmodulename(cr, e.name, 0, s, 3);
          caption = true;
        }
        break;
      case DRAW_DENSITYBIN:
        outline(cr, s);
        if ((zoomscale.load() > 1.5 || i > 14) && !e.name.empty()) drawBBmodulename(cr, e.name, 0, s, 7);
        break;
      default: break;
    }
  }

  if (!tier) drawboundaryruler(cr, f);

  // Highlights over everything else, unclipped; the tier view shows no group members.
  for (const drawbuffer_record& e : f.highlights) {
    switch (e.kind) {
      case HIGHLIGHT_COMPONENT: cairo_set_source_rgba(cr, 1, 1, 0, 0.9); break;
      case HIGHLIGHT_CELLGROUP_CLUSTER:
      case HIGHLIGHT_MLCLUSTER: cairo_set_source_rgba(cr, 1, 1, 0, 0.6); break;
      case HIGHLIGHT_RH_MEMBER:
        if (tier) continue;
        cairo_set_source_rgba(cr, 0, 1, 0, 0.7);
        break;
      case HIGHLIGHT_RH_VIOLATOR:
        if (tier) continue;
        cairo_set_source_rgba(cr, 1, 0, 0, 0.7);
        break;
      default: continue;
    }
    cairo_set_line_width(cr, 0.5);
    outline(cr, map_box(p, m, e.x, e.y, e.width, e.height));
  }

  if (!tier && f.rulerenabled == 1) {
    for (const ruler_segment& seg : f.rulers) {
      const CanvasShape s = map_segment(p, m, seg.x, seg.y, seg.x2, seg.y2);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_set_line_width(cr, 2.0 * seg.weight);
      segment(cr, s);
      if (clipdepthvisible(s.X, s.Y, s.A, s.B, false, W, H).inside) {
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_move_to(cr, (s.X + s.A) / 2, (s.Y + s.B) / 2);
        cairo_show_text(cr, seg.label.c_str());
      }
    }
  }

  if (!caption) {
    const CanvasShape s = map_box(p, m, scene.core.x, scene.core.y, scene.core.width, scene.core.height);
    const ClipResult r = clipdepthvisible(s.X, s.Y, s.A, s.B, true, W, H);
    if (!r.degenerate && r.inside) drawBBmodulename(cr, "", 0, s, 4);
  }

  const mouse_region& mouseregion = f.mouse;
  if (!tier && mouseregion.active == 1) {
    cairo_set_source_rgba(cr, 0.5, 0.6, 1, 0.5);
    cairo_rectangle(cr, std::min(mouseregion.x1, mouseregion.x2), std::min(mouseregion.y1, mouseregion.y2),
                    std::fabs(mouseregion.x2 - mouseregion.x1), std::fabs(mouseregion.y2 - mouseregion.y1));
    cairo_fill(cr);
  }
}

// The timing path over the layout: each pin box outlined, joined to the previous one by a
// segment from that box's centre to this box's corner.
void draw_timing_path(cairo_t* cr, const ViewParams& p, const ViewMapping& m) {
  const int W = p.width, H = p.height;
  const bool clip = clipenabled.load() == 1;
  auto drawn = [&](const CanvasShape& c, bool rectangle) {
    const ClipResult r = clipdepthvisible(c.X, c.Y, c.A, c.B, rectangle, W, H);
    return !r.degenerate && (r.visible || !clip);
  };
  std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
  double px = 0, py = 0;
  for (size_t j = 0; j < pathdrawbuffer.size(); ++j) {
    const pathdrawbuffer_record& e = pathdrawbuffer[j];
    const CanvasShape box = map_box(p, m, e.x, e.y, e.width, e.height);
    if (drawn(box, true)) {
      cairo_set_source_rgb(cr, 0.9, 0.4, 0.9);
      cairo_set_line_width(cr, 3);
      outline(cr, box);
    }
    if (j > 0) {
      const CanvasShape s = map_segment(p, m, px, py, e.x, e.y);
      if (drawn(s, false)) {
        cairo_set_source_rgba(cr, 1, 0.9, 1, 0.8);
        cairo_set_line_width(cr, 3);
        segment(cr, s);
      }
    }
    px = e.x + e.width / 2;
    py = e.y + e.height / 2;
  }
}

// The tier greeting: a small made-up layout of 20 entries in a 350 x 350 space.
struct greeting_entry {
  double x, y, w, h;
};
const greeting_entry greeting[20] = {
    {90, 105, 30, 15},  {82, 120, 15, 30},  {112, 120, 15, 30}, {82, 150, 45, 15},  {165, 120, 15, 30},
    {172, 105, 30, 15}, {172, 150, 30, 15}, {195, 165, 15, 30}, {172, 195, 30, 15}, {82, 165, 15, 45},
    {112, 165, 15, 45}, {247, 120, 15, 90}, {255, 105, 30, 15}, {277, 120, 15, 30}, {262, 150, 22, 15},
    {82, 217, 210, 18}, {82, 237, 210, 18}, {90, 186, 172, 133}, {172, 133, 202, 180}, {202, 180, 255, 157}};
constexpr double greetingwidth = 350, greetingheight = 350;

void draw_tier_greeting(cairo_t* cr, int W, int H) {
  ViewParams p;
  p.width = W, p.height = H, p.ox = maincanvasOx, p.oy = maincanvasOy, p.zoom = zoomscale, p.reversey = reversey;
  ViewMapping m;
  m.valid = true;
  m.f = std::min(W / greetingwidth, H / greetingheight);
  m.s = m.f * p.zoom;
  m.mx = (W / 2) / m.f - 1.05 * greetingwidth / 2;
  m.my = (H / 2) / m.f - 1.05 * greetingheight / 2;
  for (int i = 0; i < 20; ++i) {
    const greeting_entry& g = greeting[i];
    const bool box = i <= 16;
    const CanvasShape s = box ? map_box(p, m, g.x, g.y, g.w, g.h) : map_segment(p, m, g.x, g.y, g.w, g.h);
    const ClipResult r = clipdepthvisible(s.X, s.Y, s.A, s.B, box, W, H);
    if (r.degenerate || !r.visible) continue;
    if (box && (i == 1 || i == 6 || i == 12)) {
      cairo_set_source_rgb(cr, 0.6, 0.6, 1);
      cairo_set_line_width(cr, 2);
      fill(cr, s);
      blockage_cross(cr, s);
    } else if (box) {
      cairo_set_source_rgb(cr, 1, 0.8, 0.7);
      cairo_set_line_width(cr, 0.5);
      outline(cr, s);
      const double red = (rand() % 100) / 100.0, green = (rand() % 100) / 100.0, blue = (rand() % 100) / 100.0;
      cairo_set_source_rgba(cr, red, green, blue, 0.6);
      fill(cr, s);
      if (r.inside && (p.zoom > 1.5 || i >= 15)) {
        const std::string name = i == 15 ? "Welcome! Please Import" : i == 16 ? "Design Data to Begin..." : "Cell" + std::to_string(i);
        drawBBmodulename(cr, name, 0, s, 3);
      }
    } else {
      const int weight = i == 17 ? 1 : i == 18 ? 2 : 3;
      cairo_set_source_rgba(cr, 1, 0.6, 0.4, 0.9);
      cairo_set_line_width(cr, 2.0 * weight);
      segment(cr, s);
      if (r.inside) {
        cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_source_rgba(cr, 1, 1, 0.7, 0.8);
        cairo_set_font_size(cr, 10 * m.s);
        cairo_move_to(cr, (s.X + s.A) / 2, (s.Y + s.B) / 2);
        cairo_show_text(cr, std::to_string(weight).c_str());
      }
    }
  }
}
}  // namespace

PainterThread& layout_painter() {
  static PainterThread painter(maincanvaspaint, present_frame);
  return painter;
}

void set_layout_presenter(std::function<void()> present) {
  std::lock_guard<std::mutex> hold(presentermutex);
  presenter = std::move(present);
}

void wake_layout_painter() {
  if (drawingenabled.load() == 0) return;
  layout_painter().request();
}

ViewParams current_view_params() {
  ViewParams p;
  p.width = maincanvasWidth;
  p.height = maincanvasHeight;
  p.ox = maincanvasOx;
  p.oy = maincanvasOy;
  p.zoom = zoomscale;
  p.reversey = reversey;
  p.lockaspectratio = lockaspectratio;
  p.diex = layoutscene.diex;
  p.diey = layoutscene.diey;
  p.siteheight = layoutscene.siteheight;
  return p;
}

void paint_layout_frame(cairo_t* cr, int W, int H) {
  ViewParams p;
  ViewMapping m;
  // Each painting thread draws from a copy of its own.
  thread_local FrameCopy frame;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    const LayoutScene& scene = layoutscene;
    if (!scene.loaded) {
      if (scene.vintegrationmode == 0) {
        drawgreetinglogo(cr, W, H);
      } else {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        draw_tier_greeting(cr, W, H);
      }
      return;
    }
    p = current_view_params();
    p.width = W;
    p.height = H;
    m = compute_view_mapping(p);
    if (m.valid) frame.take();
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // A die without extent (a netlist without floorplan) has no scale: the background only.
  if (!m.valid) return;
  draw_design(cr, p, m, frame.scene.vintegrationmode != 0, frame);
  // The path lock is taken only once the display-list lock is released: a timing command that
  // fills the path list never waits on a paint of the layout, nor the other way round.
  if (defpath.load() == 1) draw_timing_path(cr, p, m);
}

void drawgreetinglogo(cairo_t* cr, int W, int H) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (W <= 100) return;
  const std::string logo = find_resource("ui/Talvo.png");
  if (logo.empty()) return;
  cairo_surface_t* image = cairo_image_surface_create_from_png(logo.c_str());
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    const int S = std::min(W, H), L = std::max(W, H);
    const int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    const int tw = int(0.875 * S), th = int(0.21875 * S);
    int x, y;
    if (W != S) {
      x = (L - S) / 2 + S / 16;
      y = S / 4;
    } else {
      x = S / 16;
      y = (L - S) / 2 + S / 4;
    }
    if (iw > 0 && ih > 0 && tw > 0 && th > 0) {
      cairo_save(cr);
      cairo_translate(cr, x, y);
      cairo_scale(cr, double(tw) / iw, double(th) / ih);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, 0, 0, iw, ih);
      cairo_fill(cr);
      cairo_restore(cr);
    }
  }
  cairo_surface_destroy(image);
  if (W > 300) {
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 15);
    cairo_move_to(cr, W - 250, H - 50);
    const std::string version = std::string("Version: ") + TALVO_VERSION;
    cairo_show_text(cr, version.c_str());
  }
}

bool take_maincanvas_screenshot(const std::string& filename) {
  // The frames asked for so far are painted first, so the file shows the latest redraw.
  PainterThread& painter = layout_painter();
  if (painter.started()) painter.wait_painted(10.0);
  std::lock_guard<std::mutex> hold(g__cairosurfacemutex_lock);
  if (!maincanvas_sf) {
    print_error("ERROR: The Layout View has not been painted yet - Cannot Export Screenshot.\n");
    return false;
  }
  const cairo_status_t status = cairo_surface_write_to_png(maincanvas_sf, filename.c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    print_error("ERROR: Cannot Write Screenshot File \"%s\": %s.\n", filename.c_str(), cairo_status_to_string(status));
    return false;
  }
  return true;
}
