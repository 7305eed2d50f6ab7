// Widgets and top-level windows found by their names: the window tests and the window
// benchmarks (which link no test framework) look dialogs up the same way.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace window_harness {

// A widget below `root` (internal children included) by its name; null when there is none.
inline GtkWidget* find_widget(GtkWidget* root, const char* name) {
  if (!root) return nullptr;
  if (std::string(gtk_widget_get_name(root)) == name) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  struct Search {
    const char* name;
    GtkWidget* found;
  } search{name, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(root),
      [](GtkWidget* child, gpointer data) {
        Search* s = static_cast<Search*>(data);
        if (!s->found) s->found = find_widget(child, s->name);
      },
      &search);
  return search.found;
}

// The newest shown top-level window of that widget name; null when none is shown.
inline GtkWidget* find_window(const char* name) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (gtk_widget_get_visible(w) && std::string(gtk_widget_get_name(w)) == name) found = w;
  }
  g_list_free(all);
  return found;
}

}  // namespace window_harness
