// The pieces the parameter dialogs are built from: a modal info dialog with OK and Cancel and a
// markup prompt, frames of labelled rows, spin buttons on adjustments, text combos.
#pragma once

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "gui/main_window.h"

// The dialog named `name` (the tests find it by that name) with its content box in `box`.
inline GtkWidget* dialog_with_box(const char* name, const char* markup, int w, int h, GtkWidget*& box) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, w, h);
  box = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);
  return dialog;
}

// A frame of labelled rows in `box`; returns the box the rows go into.
inline GtkWidget* dialog_frame(GtkWidget* box, const char* title, bool homogeneous = true) {
  GtkWidget* f = gtk_frame_new(title);
  GtkWidget* rows = gtk_vbox_new(homogeneous ? TRUE : FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f), rows);
  gtk_box_pack_start(GTK_BOX(box), f, TRUE, TRUE, 0);
  return rows;
}

// One row: a label and its widget side by side (a null label: the widget alone).
inline void dialog_row(GtkWidget* rows, const char* label, GtkWidget* widget) {
  GtkWidget* r = gtk_hbox_new(TRUE, 0);
  if (label) gtk_box_pack_start(GTK_BOX(r), gtk_label_new(label), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(r), widget, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(rows), r, TRUE, TRUE, 0);
}

// The decimals a spin button needs to show `value` as it is (`digits` at least, 6 at most).
inline int spin_digits(double value, int digits) {
  if (!std::isfinite(value)) return digits;
  const double tolerance = 1e-9 * std::max(1.0, std::fabs(value));
  while (digits < 6 && std::fabs(std::round(value * std::pow(10.0, digits)) / std::pow(10.0, digits) - value) > tolerance)
    ++digits;
  return digits;
}

// A spin button on the adjustment (value, lower, upper, step, `digits` decimals) that opens with
// the value the program holds, as it holds it: a value outside the range widens the range to it
// and the decimals grow until they show it, so that OK without a change writes back what was
// there instead of the range's end or a rounded figure.
inline GtkWidget* dialog_spin(const char* name, double value, double lo, double hi, double step, int digits,
                              double climb = 1) {
  if (std::isfinite(value)) {
    lo = std::min(lo, value);
    hi = std::max(hi, value);
  }
  digits = spin_digits(value, digits);
  GtkWidget* s = gtk_spin_button_new(GTK_ADJUSTMENT(gtk_adjustment_new(lo, lo, hi, step, 0, 0)), climb, digits);
  gtk_widget_set_name(s, name);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(s), value);
  return s;
}

inline GtkWidget* dialog_combo(const char* name, std::initializer_list<const char*> texts, int active) {
  GtkWidget* c = gtk_combo_box_new_text();
  gtk_widget_set_name(c, name);
  for (const char* t : texts) gtk_combo_box_append_text(GTK_COMBO_BOX(c), t);
  gtk_combo_box_set_active(GTK_COMBO_BOX(c), active);
  return c;
}

inline double spin_value(GtkWidget* s) { return gtk_spin_button_get_value(GTK_SPIN_BUTTON(s)); }
inline int spin_int(GtkWidget* s) { return gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(s)); }

// The files a chooser holds, in its order.
inline std::vector<std::string> chosen_filenames(GtkWidget* chooser) {
  std::vector<std::string> paths;
  GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
  for (GSList* n = names; n; n = n->next) {
    paths.emplace_back(static_cast<char*>(n->data));
    g_free(n->data);
  }
  g_slist_free(names);
  return paths;
}
