// The multi-step path view: one timing path of one flow step against one of another (before and
// after an optimisation step), aligned point by point by name. The points found in only one of
// the two are listed on the console and drawn side by side, and optionally over the layout.
#include "gui/multipath_view.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gui/gui_state.h"
#include "gui/main_window.h"
#include "gui/path_view.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/messages.h"
#include "timing/outside/outside_annotation.h"
#include "timing/outside/path_records.h"

int currentfirstpathflowstep = 0, currentsecondpathflowstep = 0;
uint64_t currentfirstpath = 0, currentsecondpath = 0;
int multipathstate = 0;
double wirevisibleperc = 0.05;

namespace {

GtkWidget *twopathdiffflowstep1combobox = nullptr, *twopathdiffflowstep2combobox = nullptr,
          *twopathdiffoffsetbutton1 = nullptr, *twopathdiffoffsetbutton2 = nullptr;

const char* const step_names[6] = {"Synthesis",       "Placement",    "Post-Placement IPO",
                                   "Clock Synthesis", "Post-CTS IPO", "Post-Routing"};

void combo_changed(GtkComboBox* combo, GtkWidget* spin) {
  if (!spin) return;
  gchar* text = gtk_combo_box_get_active_text(combo);
  const int s = comboboxstringtoflowstep(text);
  g_free(text);
  if (s < 0) return;
  gtk_spin_button_set_range(GTK_SPIN_BUTTON(spin), 1, double(numpaths(s)));
  gtk_spin_button_set_increments(GTK_SPIN_BUTTON(spin), 10, 0);
}

void twopathdiffcombo1changed(GtkComboBox* combo, gpointer) { combo_changed(combo, twopathdiffoffsetbutton1); }
void twopathdiffcombo2changed(GtkComboBox* combo, gpointer) { combo_changed(combo, twopathdiffoffsetbutton2); }

void twopathdiffresponse(GtkDialog* dialog, gint response, gpointer) {
  if (response != GTK_RESPONSE_CANCEL) {
    const uint64_t a = uint64_t(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(twopathdiffoffsetbutton1)));
    const uint64_t b = twopathdiffoffsetbutton2
                           ? uint64_t(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(twopathdiffoffsetbutton2)))
                           : 0;
    gchar* t1 = gtk_combo_box_get_active_text(GTK_COMBO_BOX(twopathdiffflowstep1combobox));
    gchar* t2 = gtk_combo_box_get_active_text(GTK_COMBO_BOX(twopathdiffflowstep2combobox));
    if (!t1 || !t2) {
      print_error("ERROR: Please specify two Flow Steps.\n");
    } else {
      const int s1 = comboboxstringtoflowstep(t1), s2 = comboboxstringtoflowstep(t2);
      if (s1 >= 0 && s2 >= 0) {
        // A step without paths leaves index "-1": the drawing reports it as a missing path.
        const uint64_t first = std::min(a, numpaths(s1)) - 1;
        uint64_t second = 0;
        bool found = true;
        if (twopathdiffoffsetbutton2) {
          second = std::min(b, numpaths(s2)) - 1;
        } else {
          const int64_t k = find_critical_path(s1, first, s2);
          found = k >= 0;
          second = uint64_t(k);
        }
        if (found) {
          currentfirstpathflowstep = s1;
          currentfirstpath = first;
          currentsecondpathflowstep = s2;
          currentsecondpath = second;
          multipathstate = 2;
          refreshmaincanvas();
          refreshrhscanvas();
        }
      }
    }
    g_free(t1);
    g_free(t2);
  }
  twopathdiffflowstep1combobox = twopathdiffflowstep2combobox = nullptr;
  twopathdiffoffsetbutton1 = twopathdiffoffsetbutton2 = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

struct aligned_path {
  int step = 0;
  uint64_t index = 0;
  path_point_data data;
  std::vector<double> x, y;  // column positions in canvas fractions
  double x0 = 0.25;
  std::string name(size_t i) const { return design[step].gatepins.name(design[step].paths[index].gatepins[i]); }
};

// The alignment walk: f(path 0 or 1, point) for every point found in only one of the two.
template <class F>
void walk(const std::vector<int>& successor, size_t columns, F f) {
  int n = 0;
  const int last = int(successor.size()) - 1;
  while (n != last && n >= 0) {
    const int s = successor[size_t(n)];
    if (s < 0) break;
    const int dc = s % int(columns) - n % int(columns), dr = s / int(columns) - n / int(columns);
    if (dc == 1 && dr == 0 && !f(0, size_t(s % int(columns)) - 1)) return;
    if (dr == 1 && dc == 0 && !f(1, size_t(s / int(columns)) - 1)) return;
    n = s;
  }
}

const char* time_unit() { return ts == 2 ? "ps" : "ns"; }

void show(cairo_t* cr, double x, double y, const std::string& text) {
  cairo_move_to(cr, x * rhscanvasWidth, y * rhscanvasHeight);
  cairo_show_text(cr, text.c_str());
}

// The differing wires and drivers over the layout window, with a context of its own.
void draw_layout_overlay(const aligned_path p[2], const std::vector<int>& successor, size_t columns) {
  if (!maincanvas || !maincanvas->window) return;
  const double Dx = dieareax[p[0].step], Dy = dieareay[p[0].step];
  if (Dx <= 0 || Dy <= 0) return;
  const int W = maincanvasWidth, H = maincanvasHeight;
  cairo_t* cr = gdk_cairo_create(maincanvas->window);
  const double sx = W / (1.1 * Dx), sy = H / (1.1 * Dy);
  if (lockaspectratio.load() == 0) {
    cairo_scale(cr, sx, sy);
    cairo_translate(cr, 0.05 * Dx, 0.05 * Dy);
  } else {
    const double s0 = std::min(sx, sy);
    cairo_scale(cr, s0, s0);
    if (Dx >= Dy) cairo_translate(cr, 0.05 * Dx, double(H / 2) / s0 - 0.5 * Dy);
    else cairo_translate(cr, double(W / 2) / s0 - 0.5 * Dx, 0.05 * Dy);
  }
  cairo_set_line_width(cr, 3.0 / std::max(sx, 1e-9));
  walk(successor, columns, [&](int which, size_t i) {
    const path_point_data& d = p[which].data;
    if (d.component[i] == 1 && d.direction[i] == 1) {
      cairo_set_source_rgb(cr, 0.9, 0.4, 0.9);
      cairo_rectangle(cr, d.x[i], d.y[i], d.width[i], d.height[i]);
      cairo_stroke(cr);
    } else if (d.component[i] == 1) {
      if (i == 0) {
        print_error("ERROR: Unable to Draw Wire %d of Path %lu on Main Window.\n", 0, (unsigned long)p[which].index);
        return false;
      }
      if (which == 0) cairo_set_source_rgba(cr, 1.0, 0.9, 1.0, 0.8);
      else cairo_set_source_rgba(cr, 1.0, 0, 0.2, 0.5);
      cairo_move_to(cr, d.x[i - 1], d.y[i - 1]);
      cairo_line_to(cr, d.x[i], d.y[i]);
      cairo_stroke(cr);
    }
    return true;
  });
  cairo_destroy(cr);
}

}  // namespace

void twopathdiffaction(int find) {
  bool any = false;
  for (int s = 0; s < 6; ++s) any = any || staloaded[s] == 1;
  if (!any) return errordialog("ERROR: Insufficient Design Data in Memory.\n\nPlease Load STA Report Data.");
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, "twopathdiffdialog");
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog),
                                "Multi-Step Two Path Diff:\n\nPlease Specify Flow Steps and Path Indices:");
  gtk_widget_set_size_request(dialog, 400, 200);
  twopathdiffflowstep1combobox = gtk_combo_box_new_text();
  twopathdiffflowstep2combobox = gtk_combo_box_new_text();
  gtk_widget_set_name(twopathdiffflowstep1combobox, "twopathdiffflowstep1combobox");
  gtk_widget_set_name(twopathdiffflowstep2combobox, "twopathdiffflowstep2combobox");
  // Each loaded step at its own position: the names stay in flow order.
  int position = 0;
  for (int k = 0; k < 6; ++k) {
    if (flowdata[k] != 1) continue;
    gtk_combo_box_insert_text(GTK_COMBO_BOX(twopathdiffflowstep1combobox), position, step_names[k]);
    gtk_combo_box_insert_text(GTK_COMBO_BOX(twopathdiffflowstep2combobox), position, step_names[k]);
    ++position;
  }
  twopathdiffoffsetbutton1 = gtk_spin_button_new_with_range(1, 1, 1);
  gtk_widget_set_name(twopathdiffoffsetbutton1, "twopathdiffoffsetbutton1");
  twopathdiffoffsetbutton2 = find ? nullptr : gtk_spin_button_new_with_range(1, 1, 1);
  if (twopathdiffoffsetbutton2) gtk_widget_set_name(twopathdiffoffsetbutton2, "twopathdiffoffsetbutton2");
  GtkWidget* hbox = gtk_hbox_new(TRUE, 0);
  GtkWidget* left = gtk_vbox_new(TRUE, 0);
  GtkWidget* right = gtk_vbox_new(TRUE, 0);
  gtk_box_pack_start(GTK_BOX(left), twopathdiffflowstep1combobox, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(left), twopathdiffoffsetbutton1, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(right), twopathdiffflowstep2combobox, TRUE, TRUE, 0);
  if (twopathdiffoffsetbutton2) gtk_box_pack_start(GTK_BOX(right), twopathdiffoffsetbutton2, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), left, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(hbox), right, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), hbox, TRUE, TRUE, 0);
  g_signal_connect(twopathdiffflowstep1combobox, "changed", G_CALLBACK(twopathdiffcombo1changed), nullptr);
  if (!find) g_signal_connect(twopathdiffflowstep2combobox, "changed", G_CALLBACK(twopathdiffcombo2changed), nullptr);
  g_signal_connect(dialog, "response", G_CALLBACK(twopathdiffresponse), nullptr);
  gtk_widget_show_all(dialog);
}

void drawmultipathrhscanvas(cairo_t* cr) {
  aligned_path p[2];
  p[0].step = currentfirstpathflowstep;
  p[0].index = currentfirstpath;
  p[1].step = currentsecondpathflowstep;
  p[1].index = currentsecondpath;
  p[1].x0 = 0.75;
  const double s = dieareax[p[0].step] > 0 ? maincanvasWidth / (1.1 * dieareax[p[0].step]) : 1.0;
  printf("Dumping Diff-erences between Paths %lu (", (unsigned long)(p[0].index + 1));
  print_flowstep(p[0].step);
  printf(") and %lu (", (unsigned long)(p[1].index + 1));
  print_flowstep(p[1].step);
  printf(")\n%s\n", std::string(76, '-').c_str());
  fflush(stdout);
  cairo_set_source_rgb(cr, 0.15, 0.08, 0.08);
  cairo_paint(cr);
  if (path_extract_data(p[0].step, p[0].index, p[0].data, 0) < 0) return;
  if (path_extract_data(p[1].step, p[1].index, p[1].data, 0) < 0) return;
  std::vector<int> successor;
  const uint32_t count = path_diff(p[0].step, p[0].index, p[1].step, p[1].index, successor);
  if (count == ~uint32_t(0)) return;
  const size_t columns = p[0].data.component.size() + 1;
  walk(successor, columns, [&](int which, size_t i) {
    print_coloured(which == 0 ? COLOUR_ERROR : COLOUR_SUCCESS, "%s%d: %s\n", which == 0 ? "- " : "+ ", int(i),
                   p[which].name(i).c_str());
    return true;
  });
  for (aligned_path& a : p) {
    const path_point_data& d = a.data;
    getpathnodexy(a.x, a.y, int(d.component.size()), d.direction.data(), d.component.data(), d.wirelength.data(),
                  a.x0, d.total);
  }
  // Pixel sizes that stay legible at any die scale (the wires of the single-path view).
  const double delayfont = std::clamp(0.2 * s, 9.0, 14.0), wirefont = std::clamp(0.15 * s, 8.0, 12.0),
               namefont = std::clamp(3.5 * s, 9.0, 13.0);
  cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_line_width(cr, 3.0);
  walk(successor, columns, [&](int which, size_t i) {
    const aligned_path& a = p[which];
    const path_point_data& d = a.data;
    const double x = a.x[i], y = a.y[i];
    const double W = rhscanvasWidth, H = rhscanvasHeight;
    if (d.direction[i] == 1 && d.component[i] == 1) {
      // A few pixels at least, whatever the canvas size.
      const double t = std::max(0.01 * W, 6.0);
      cairo_set_source_rgb(cr, 0, 1.0, 0.3);
      cairo_move_to(cr, x * W, y * H);
      cairo_line_to(cr, x * W - t, y * H);
      cairo_line_to(cr, x * W, y * H - t);
      cairo_line_to(cr, x * W + t, y * H);
      cairo_close_path(cr);
      cairo_fill(cr);
      if (i > 0) {
        char text[64];
        snprintf(text, sizeof text, "%.3f%s", d.delay[i - 1], time_unit());
        cairo_set_font_size(cr, delayfont);
        cairo_set_source_rgb(cr, 1.0, 1.0, 0.5);
        show(cr, x >= a.x0 ? x + 0.025 : x - 0.07, y, text);
      }
      if (drawgatepins.load() == 1) {
        cairo_select_font_face(cr, "serif", CAIRO_FONT_SLANT_OBLIQUE, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, namefont);
        cairo_set_source_rgba(cr, 1, 1, 1, 1);
        // One line below the delay, which starts at the same place.
        show(cr, x >= a.x0 ? x + 0.02 : x - 0.02, y + (delayfont + 2) / H, a.name(i));
      }
    } else if (d.component[i] == 0) {
      cairo_set_source_rgb(cr, 1.0, 0.7, 0.3);
      cairo_rectangle(cr, (x - 0.01) * W, (y - 0.01) * H, 0.02 * W, 0.01 * H);
      cairo_fill(cr);
      cairo_set_font_size(cr, delayfont);
      cairo_set_source_rgb(cr, 1.0, 0.7, 0.8);
      show(cr, x + 0.025, y, a.name(i));
    } else {
      if (i == 0) {
        print_error("ERROR: Unable to Draw Wire %d of Path %lu.\n", 0, (unsigned long)a.index);
        return false;
      }
      if (which == 0) cairo_set_source_rgb(cr, 0, 0.5, 0.9);
      else cairo_set_source_rgb(cr, 1.0, 0, 0.2);
      cairo_move_to(cr, a.x[i - 1] * W, (a.y[i - 1] - 0.005) * H);
      cairo_line_to(cr, x * W, y * H);
      cairo_stroke(cr);
      const double f = d.total > 0 ? d.wirelength[i] / d.total : 0;
      if (f >= wirevisibleperc) {
        char text[96];
        snprintf(text, sizeof text, "%.3f%s (%.1fum)", d.delay[i - 1], time_unit(), d.wirelength[i]);
        cairo_set_font_size(cr, wirefont);
        cairo_set_source_rgb(cr, 0.4, 0.9, 0.6);
        show(cr, x, y + 0.49 * f, text);
      }
    }
    return true;
  });
  if (defpath.load() == 1) draw_layout_overlay(p, successor, columns);
}
