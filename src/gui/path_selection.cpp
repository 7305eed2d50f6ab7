// The ten path buttons below the path canvas and the path-offset dialog that renumbers them.
#include <gtk/gtk.h>
#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "gui/current_path.h"
#include "gui/gui_actions.h"
#include "gui/gp_view.h"
#include "gui/gui_state.h"
#include "gui/main_window.h"
#include "gui/multipath_view.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/reports/path_display_list.h"
#include "timing/reports/topn_endpoints.h"

namespace {

GtkWidget* pathoffsetbutton = nullptr;

void message_box(const char* text) { errordialog(text); }

void redraw_both() {
  refreshmaincanvas();
  refreshrhscanvas();
}

void setpathoffsetresponse(GtkDialog* dialog, gint response, gpointer) {
  if (response == GTK_RESPONSE_OK && pathoffsetbutton) {
    const long v = long(gtk_spin_button_get_value_as_int(GTK_SPIN_BUTTON(pathoffsetbutton)));
    const long n = long(numpaths(currentflowstep));
    const long c = v < n ? v : std::max(1L, n - 9);
    currentpathoffset = int(c - 1);
    setuppathbuttons_singlepathmode();
  }
  pathoffsetbutton = nullptr;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}
}  // namespace

void pathbuttonclicked(GtkWidget* button, gpointer) {
  int i = 0;
  while (i < 10 && vpaths[i] != button) ++i;
  if (i == 10) return;
  const int fs = currentflowstep;
  if (kessomode == 4 && gp_view_shown()) return gpgraphbuttonclicked(i);
  if (kessomode == 1) {
    if (i < 2) twopathdiffaction(i == 0 ? 1 : 0);
    return;
  }
  if (kessomode != 0) return;
  if (flowdata[fs] == 0) return message_box("ERROR: No Design Data Loaded.");
  if (staloaded[fs] == 0) return message_box("ERROR: No STA Data Available.");
  const uint64_t previous = currentpath;
  const uint64_t wanted = uint64_t(currentpathoffset) + uint64_t(i);
  currentpath = wanted;
  print_info("INFO: Current Path: %lu.\n", (unsigned long)(currentpath + 1));
  if (currentpathtype == 0 || currentpathtype == 1) {
    if (currentpath < current_path_family_size(currentpathtype)) {
      show_current_path(currentpath);
      redraw_both();
      return;
    }
    currentpath = previous;
    char text[128];
    snprintf(text, sizeof text, "ERROR: Path %lu Delay Data are not available!\n", (unsigned long)(wanted + 1));
    print_error("%s", text);
    message_box(text);
    return;
  }
  if (currentpathtype == 2 || currentpathtype == 3) {
    currentpath = previous;
    char text[128];
    snprintf(text, sizeof text, "ERROR: Path %lu Slack Data are not available!\n", (unsigned long)(wanted + 1));
    print_error("%s", text);
    message_box(text);
    return;
  }
  if (currentpathtype == 4 && wanted != 0) {
    print_error("ERROR: Additional Path Delay Data are not available!\n");
    message_box("ERROR: Additional Path Delay Data are not available!\n");
    currentpath = previous;
  }
  redraw_both();
}

void setpathoffsetaction() {
  const uint64_t n = numpaths(currentflowstep);
  if (n == 0)
    return message_box("No STA Paths in Memory for the current EDA Flow Step.\n\nPlease load an STA Report file first.");
  if (kessomode != 0) return message_box("ERROR: Setting Path Offset is only enabled in Single-Step Mode.");
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, "pathoffsetdialog");
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), "Path Offset Value:");
  // Under ten paths there is one page: the range still holds its first path.
  const double top = std::max(1.0, double(n) - 9);
  pathoffsetbutton = gtk_spin_button_new_with_range(1, top, 10);
  gtk_widget_set_name(pathoffsetbutton, "pathoffsetspin");
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(pathoffsetbutton), currentpathoffset + 1);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), pathoffsetbutton, FALSE, FALSE, 0);
  g_signal_connect(dialog, "response", G_CALLBACK(setpathoffsetresponse), nullptr);
  gtk_widget_show_all(dialog);
}
