// The SET tool mode's view: the flow-step buttons give way to a panel with the particle profiles,
// the SET scenarios and four analysis buttons, and the path pane is put away. The panel only
// reports its clicks; the SET analysis is driven by its commands.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "gui/gui_actions.h"
#include "gui/gp_view.h"
#include "gui/gui_state.h"
#include "gui/main_window.h"

GtkWidget *setvbox = nullptr, *particleprofileslist = nullptr, *setscenarioslist = nullptr;

namespace {
GtkWidget *addparticleprofilebutt = nullptr, *exhaustivesetanalysisbutt = nullptr, *fastsetanalysisbutt = nullptr,
          *generatecircuitsensitivityreportbutt = nullptr;

void setbuttonclicked(GtkWidget* button, gpointer) {
  printf("DEBUG: SET Button Clicked\n");
  if (button == addparticleprofilebutt) printf("DEBUG: Add Particle Profile Button\n");
  else if (button == exhaustivesetanalysisbutt) printf("DEBUG: Exhaustive SET Analysis Button\n");
  else if (button == fastsetanalysisbutt) printf("DEBUG: Fast SET Analysis Button\n");
  else if (button == generatecircuitsensitivityreportbutt) printf("DEBUG: Generate Circuit Sensitivity Report Button\n");
  else printf("DEBUG: UNKNOWN SET Button Clicked!\n");
  fflush(stdout);
}

// The row index under a press of button 1 or 3, or -1.
int pressed_row(GtkWidget* view, GdkEventButton* event) {
  if (event->button != 1 && event->button != 3) return -1;
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), int(event->x), int(event->y), &path, nullptr, nullptr,
                                     nullptr))
    return -1;
  const int row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

gboolean particleprofileslistmousebutton(GtkWidget* view, GdkEventButton* event, gpointer) {
  const int row = pressed_row(view, event);
  if (row >= 0) printf("DEBUG: Particle List Selection %d\n", row);
  fflush(stdout);
  return FALSE;
}

gboolean setscenarioslistmousebutton(GtkWidget* view, GdkEventButton* event, gpointer) {
  const int row = pressed_row(view, event);
  if (row >= 0) printf("DEBUG: SET Scenarios List Selection %d\n", row);
  fflush(stdout);
  return FALSE;
}

GtkWidget* list(const char* name, const char* title, const char* const rows[3], GCallback press, GtkWidget*& view) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkTreeIter it;
  for (int i = 0; i < 3; ++i) {
    gtk_list_store_append(store, &it);
    gtk_list_store_set(store, &it, 0, rows[i], -1);
  }
  view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_widget_set_name(view, name);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gdouble scale = 1.0;
  g_object_get(text, "scale", &scale, nullptr);
  g_object_set(text, "scale", 0.8 * scale, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(title, text, "text", 0, nullptr);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  gtk_widget_add_events(view, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(view, "button-press-event", press, nullptr);
  GtkWidget* frame = gtk_frame_new(title);
  gtk_container_add(GTK_CONTAINER(frame), view);
  return frame;
}

GtkWidget* panel_button(const char* label, GtkWidget*& button) {
  button = gtk_button_new_with_label(label);
  gtk_widget_set_name(button, label);
  g_signal_connect(button, "clicked", G_CALLBACK(setbuttonclicked), nullptr);
  return button;
}
}  // namespace

void settoolmodeaction() {
  printf("DEBUG: SET Tool Mode Action.\n");
  fflush(stdout);
  if (setvbox || !lhsvpane) return;
  leave_gp_view();
  // The flow steps and the path pane are kept aside for the way back.
  if (flowstepsframe && gtk_widget_get_parent(flowstepsframe)) {
    g_object_ref(flowstepsframe);
    gtk_container_remove(GTK_CONTAINER(lhsvpane), flowstepsframe);
  }
  if (rhsvpane) gtk_widget_hide(rhsvpane);
  static const char* const profiles[3] = {"Profile 1 (q, tau1, tau2, tdelay)", "Profile 2 (q, tau1, tau2, tdelay)",
                                          "Profile 3 (q, tau1, tau2, tdelay)"};
  static const char* const scenarios[3] = {"Scenario 1 (target node, particle profile)",
                                           "Scenario 2 (target node, particle profile)",
                                           "Scenario 3 (target node, particle profile)"};
  setvbox = gtk_vbox_new(FALSE, 0);
  gtk_widget_set_name(setvbox, "setvbox");
  gtk_box_pack_start(GTK_BOX(setvbox),
                     list("particleprofileslist", "Particle Profiles", profiles,
                          G_CALLBACK(particleprofileslistmousebutton), particleprofileslist),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(setvbox),
                     list("setscenarioslist", "SET Scenarios", scenarios, G_CALLBACK(setscenarioslistmousebutton),
                          setscenarioslist),
                     TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(setvbox), panel_button("Add Particle Profile", addparticleprofilebutt), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(setvbox), panel_button("Perform Exhaustive SET Analysis", exhaustivesetanalysisbutt),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(setvbox), panel_button("Perform Fast SET Analysis", fastsetanalysisbutt), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(setvbox),
                     panel_button("Generate Circuit Sensitivity Report", generatecircuitsensitivityreportbutt), FALSE,
                     FALSE, 0);
  gtk_paned_pack2(GTK_PANED(lhsvpane), setvbox, TRUE, TRUE);
  kessomode = 3;
  gtk_widget_show_all(setvbox);
}

void leave_set_view() {
  if (!setvbox) return;
  gtk_widget_destroy(setvbox);
  setvbox = particleprofileslist = setscenarioslist = nullptr;
  addparticleprofilebutt = exhaustivesetanalysisbutt = fastsetanalysisbutt = generatecircuitsensitivityreportbutt =
      nullptr;
  if (flowstepsframe && !gtk_widget_get_parent(flowstepsframe)) {
    gtk_paned_pack2(GTK_PANED(lhsvpane), flowstepsframe, TRUE, TRUE);
    g_object_unref(flowstepsframe);
  }
  if (rhsvpane) gtk_widget_show(rhsvpane);
}
