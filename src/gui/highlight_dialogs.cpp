// The Highlight Component, Highlight Cluster and Clear Highlights actions: small entry dialogs
// answered by their response handlers, which mark what the entry names.
#include <gtk/gtk.h>

#include <string>

#include "gui/gui_actions.h"
#include "gui/highlights.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"

namespace {

bool netlist_guard() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  errordialog("ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  return false;
}

// The question dialog with its entry, shown (not run): `response` answers it.
void entry_dialog(const char* name, const char* markup, GCallback response) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, 300, 200);
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_name(entry, (std::string(name) + "entry").c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry, FALSE, FALSE, 0);
  g_signal_connect(dialog, "response", response, entry);
  gtk_widget_show_all(dialog);
}

void highlightcomponentresponse(GtkDialog* dialog, gint response, gpointer entry) {
  if (response != GTK_RESPONSE_OK) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    return;
  }
  const std::string name = gtk_entry_get_text(GTK_ENTRY(entry));
  drawbuffer_record record;
  if (!component_highlight_record(name, HIGHLIGHT_COMPONENT, record)) {
    print_error("ERROR: Specified Component %s does not exist!\n", name.c_str());
    gtk_widget_destroy(GTK_WIDGET(dialog));
    errordialog("ERROR: Specified Component does not exist!\n");
    return;
  }
  append_highlight(std::move(record));
  update_drawbuffer();
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void highlightclusterresponse(GtkDialog* dialog, gint response, gpointer entry) {
  if (response != GTK_RESPONSE_OK) {
    gtk_widget_destroy(GTK_WIDGET(dialog));
    return;
  }
  const std::string name = gtk_entry_get_text(GTK_ENTRY(entry));
  drawbuffer_record record;
  uint64_t cluster = 0;
  std::string group;
  const cluster_box_result found = cellgroup_cluster_highlight(name, record, cluster, group);
  if (found == cluster_box_result::no_component) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    gtk_widget_destroy(GTK_WIDGET(dialog));
    errordialog("ERROR: Specified Component does not exist!\n");
    return;
  }
  if (found == cluster_box_result::no_cluster) {
    print_error("ERROR: Specified Component %s is not Associated with a Cluster!\n", name.c_str());
    gtk_widget_destroy(GTK_WIDGET(dialog));
    errordialog("ERROR: Specified Component is not Associated with a Cluster!\n");
    return;
  }
  if (found != cluster_box_result::ok) {
    print_error("ERROR: The Cluster of Component %s has no Box to Highlight!\n", name.c_str());
    gtk_widget_destroy(GTK_WIDGET(dialog));
    errordialog("ERROR: The Cluster of the Component has no Box to Highlight!\n");
    return;
  }
  printf("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(cluster + 1),
         group.c_str());
  append_highlight(std::move(record));
  update_drawbuffer();
  gtk_widget_destroy(GTK_WIDGET(dialog));
}
}  // namespace

void highlightcomponentaction() {
  if (!netlist_guard()) return;
  entry_dialog("highlightcomponentdialog", "Highlight Component:\n\nComponent Name:",
               G_CALLBACK(highlightcomponentresponse));
}

void highlightclusteraction() {
  if (!netlist_guard()) return;
  if (plmodulecellgroups[currentflowstep] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups and run Global Group-Based Clustered "
                "Placement to be able to highlight a Cluster.\n");
    errordialog("ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups and run Global Group-Based Clustered "
                "Placement\n to be able to highlight a Cluster.\n");
    return;
  }
  entry_dialog("highlightclusterdialog", "Highlight Cluster:\n\nCluster Component Name:",
               G_CALLBACK(highlightclusterresponse));
}

void clearhighlightsaction() {
  if (clear_highlight_list()) update_drawbuffer();
}
