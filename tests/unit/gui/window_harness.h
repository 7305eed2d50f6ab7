// The program's window in the test process, on a virtual display, driven as a person would:
// actions activated by name, a timed "hand" that finds each dialog, looks its widgets up by
// name, fills them, saves the dialog as a PNG file, reads error-box texts and clicks the
// response; canvases get synthesized events.
//
// The window is built once per process (the toolkit cannot be initialised twice). The painter
// thread stays idle (the test thread owns the toolkit); layout pictures are painted by the
// test itself with the painter's frame function.
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gui/gui_state.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "gui/main_window.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/shell_state.h"
#include "widget_lookup.h"
#include "xvfb_display.h"

namespace window_harness {

// The virtual display and the window; false (the test skips) when either is not available.
inline bool start() {
  static std::unique_ptr<XvfbDisplay> display;
  static bool started = false, ok = false;
  if (started) {
    if (ok) {
      showgui = 1;
      drawingenabled.store(0);
    }
    return ok;
  }
  started = true;
  display = std::make_unique<XvfbDisplay>();
  if (!display->available()) return false;
  setenv("DISPLAY", display->display().c_str(), 1);
  showgui = 1;
  // The test thread draws what it checks; a painter thread beside it would share the toolkit
  // without its lock. Drawing is off before the window is built: the window's first expose
  // would otherwise start the painter on a frame that it presents while the test runs.
  drawingenabled.store(0);
  ok = start_gui() && qelwindow != nullptr;
  return ok;
}

// Where a test saves a picture: the folder named by TALVO_GUI_PICTURES when set (to look at them
// or refresh the README's gallery), else the test's own scratch folder.
inline std::string picture(const std::string& scratchfolder, const std::string& name) {
  const char* keep = getenv("TALVO_GUI_PICTURES");
  return (keep && *keep ? std::string(keep) : scratchfolder) + "/" + name;
}

// Processes pending window events, then for `ms` milliseconds more.
inline void pump(int ms = 0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (ms > 0) g_usleep(5000);
  } while (std::chrono::steady_clock::now() < end);
}

// Activates an action of the window's table by name; false for an unknown name.
inline bool activate(const char* name) {
  GtkAction* action = gui_action(name);
  if (!action) return false;
  gtk_action_activate(action);
  return true;
}

// The first button of a dialog's action area whose label is `label`.
inline GtkWidget* find_button(GtkWidget* root, const char* label) {
  if (!root) return nullptr;
  if (GTK_IS_BUTTON(root)) {
    const char* l = gtk_button_get_label(GTK_BUTTON(root));
    if (l && std::string(l) == label) return root;
  }
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  struct Search {
    const char* label;
    GtkWidget* found;
  } search{label, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(root),
      [](GtkWidget* child, gpointer data) {
        Search* s = static_cast<Search*>(data);
        if (!s->found) s->found = find_button(child, s->label);
      },
      &search);
  return search.found;
}

// The primary text of a message dialog.
inline std::string message_text(GtkWidget* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string s = text ? text : "";
  g_free(text);
  return s;
}

// What a window shows now, as a PNG file; false when it has no window on the display.
inline bool save_png(GtkWidget* widget, const std::string& path) {
  pump(50);
  if (!widget || !widget->window) return false;
  gdk_window_process_all_updates();
  gdk_flush();
  gint w = 0, h = 0;
  gdk_drawable_get_size(widget->window, &w, &h);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, widget->window, nullptr, 0, 0, 0, 0, w, h);
  if (!pixbuf) return false;
  const bool saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return saved;
}

// The layout view's frame at the canvas size, painted by the painter's own function after the
// scene was taken from the design tables.
inline cairo_surface_t* paint_layout(int W = 0, int H = 0) {
  if (W <= 0) W = maincanvasWidth;
  if (H <= 0) H = maincanvasHeight;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    capture_layout_scene();
  }
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(s);
  paint_layout_frame(cr, W, H);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  return s;
}

// The layout canvas shows the frame the painter would present (the painter thread stays idle).
inline void present_layout() {
  if (!maincanvas || !maincanvas->window) return;
  cairo_surface_t* frame = paint_layout();
  cairo_t* cr = gdk_cairo_create(maincanvas->window);
  cairo_set_source_surface(cr, frame, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(frame);
  gdk_flush();
}

// The hand: `step` runs every 20 ms from inside whatever loop is running (a modal dialog's
// included) until it returns true or `seconds` pass. done() tells whether it finished.
class Hand {
 public:
  explicit Hand(std::function<bool()> step, int seconds = 20)
      : step_(std::move(step)), deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {
    id_ = g_timeout_add(20, &Hand::tick, this);
  }
  ~Hand() {
    if (id_) g_source_remove(id_);
  }
  Hand(const Hand&) = delete;
  Hand& operator=(const Hand&) = delete;
  bool done() const { return done_; }
  // Pumps events until the hand finished or its time ran out.
  bool wait() {
    while (id_ && !done_) pump(10);
    return done_;
  }

 private:
  static gboolean tick(gpointer data) {
    Hand* h = static_cast<Hand*>(data);
    if (h->busy_) return TRUE;
    h->busy_ = true;
    const bool finished = h->step_();
    h->busy_ = false;
    if (finished) h->done_ = true;
    if (finished || std::chrono::steady_clock::now() > h->deadline_) {
      h->id_ = 0;
      return FALSE;
    }
    return TRUE;
  }
  std::function<bool()> step_;
  std::chrono::steady_clock::time_point deadline_;
  guint id_ = 0;
  bool busy_ = false, done_ = false;
};

// A hand that answers the next error box: its text goes to `text`, its picture to `png` when
// given, and OK is clicked.
inline std::unique_ptr<Hand> answer_error_box(std::string& text, const std::string& png = "") {
  return std::make_unique<Hand>([&text, png] {
    GtkWidget* box = find_window("errordialog");
    if (!box) return false;
    text = message_text(box);
    if (!png.empty()) save_png(box, png);
    gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    return true;
  });
}

// A synthesized button press on a canvas at (x, y): button 1 left, 3 right; double for a
// double click.
inline void click(GtkWidget* canvas, double x, double y, int button, bool double_click = false) {
  GdkEvent* e = gdk_event_new(double_click ? GDK_2BUTTON_PRESS : GDK_BUTTON_PRESS);
  e->button.window = GDK_WINDOW(g_object_ref(canvas->window));
  e->button.send_event = TRUE;
  e->button.x = x;
  e->button.y = y;
  e->button.button = button;
  e->button.time = GDK_CURRENT_TIME;
  gboolean handled = FALSE;
  g_signal_emit_by_name(canvas, "button-press-event", e, &handled);
  gdk_event_free(e);
}

}  // namespace window_harness
