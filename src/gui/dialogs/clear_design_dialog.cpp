#include "gui/dialogs/clear_design_dialog.h"

#include <gtk/gtk.h>

#include <mutex>

#include "gui/hierarchy_browser.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_clear.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"
#include "timing/library/liberty_loader.h"

wizard_choices wizardchoices;

void wizard_choices::reset() {
  for (int s = 0; s < FLOWSTEPNUM; ++s) {
    sdffilenames[s].clear();
    deffilenames[s].clear();
    verilogfilenames[s].clear();
    stafilenames[s].clear();
    sdffileexist[s] = deffileexist[s] = verilogfileexist[s] = stafileexist[s] = 0;
  }
  for (int& e : leffileexist) e = 0;
}

void clear_library_for_reload() {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  // The timing library goes with the cells it mirrors (clear_librarydata calls its clear).
  clear_librarydata();
  lefloaded = 0;
  leffilenames.clear();
  libloaded = 0;
  libfilenames.clear();
}

int cleardesigndatadialog(const char* message, int keeplibrary) {
  GtkWidget* dialog = gtk_message_dialog_new(qelwindow ? GTK_WINDOW(qelwindow) : nullptr, GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_OK_CANCEL, "%s", message);
  gtk_widget_set_name(dialog, "cleardesigndatadialog");
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (answer != GTK_RESPONSE_OK) {
    if (answer == GTK_RESPONSE_CANCEL) print_info("INFO: Aborting Loading Data.\n");
    refresh();
    return -1;
  }
  const int step = currentflowstep;
  print_info("%s", clearing_design_data_line(step));
  // The painter draws from the library and the step's tables under the display-list lock.
  if (!keeplibrary) {
    clear_library_for_reload();
    print_info("INFO: LEF/LIB Library Data Removed.\n");
  }
  if (flowdata[step] != 1) return 0;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    clear_designdata(step);
    clear_uimodulehash();
    clear_uimodule_tree();
    clear_hierarchybrowser_rows();
    // Only this step's load flags and file names go: the other steps keep their designs.
    reset_design_load_flags(step);
    clear_drawbuffer();
  }
  wizardchoices.reset();
  print_info("INFO: Design Data Removed.\n");
  return 0;
}
