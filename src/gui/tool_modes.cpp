// Tool modes and the flow-step buttons: which flow step (or die tier) the layout view shows and
// what the path buttons mean.
#include <cstdio>
#include <mutex>

#include "gui/gui_actions.h"
#include "gui/gp_view.h"
#include "gui/gui_state.h"
#include "gui/layout_scene.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/messages.h"

namespace {
GtkWidget* flowbuttons[6] = {};
const char* const singlestep_labels[6] = {"Synthesis", "Placement", "Post-Place IPO", "CTS", "Post CTS IPO", "Post-Routing"};

void info_dialog(GtkMessageType type, const char* text) {
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void set_flow_labels(const char* const labels[6]) {
  for (int i = 0; i < 6; ++i)
    if (flowbuttons[i]) gtk_button_set_label(GTK_BUTTON(flowbuttons[i]), labels[i]);
}

const char* const vertical_mode_warning =
    "2.5D/3D Vertical Integration Mode does not support this action.\n\nChange Vertical Integration Mode to 2D to "
    "use this feature.\n";
}  // namespace

int flowbutton_index(GtkWidget* button) {
  for (int i = 0; i < 6; ++i)
    if (flowbuttons[i] && flowbuttons[i] == button) return i;
  return -1;
}

void createflowbuttons() {
  if (!lhsfvbox) {
    lhsfvbox = gtk_vbox_new(FALSE, 0);
    gtk_container_add(GTK_CONTAINER(flowstepsframe), lhsfvbox);
  }
  for (int i = 0; i < 6; ++i) {
    flowbuttons[i] = gtk_button_new_with_label(singlestep_labels[i]);
    g_signal_connect(flowbuttons[i], "clicked", G_CALLBACK(flowbuttonclicked), flowbuttons[i]);
    gtk_box_pack_start(GTK_BOX(lhsfvbox), flowbuttons[i], FALSE, FALSE, 0);
  }
}

void setupflowbuttons_singlepathmode() { set_flow_labels(singlestep_labels); }

void setupflowbuttons_multipathmode() {
  static const char* const dashes[6] = {"-", "-", "-", "-", "-", "-"};
  set_flow_labels(dashes);
}

void setuppathbuttons_singlepathmode() {
  for (int i = 0; i < 10; ++i) {
    if (!vpaths[i]) continue;
    char label[32];
    snprintf(label, sizeof label, "Path %d", currentpathoffset + i + 1);
    gtk_button_set_label(GTK_BUTTON(vpaths[i]), label);
  }
}

void setuppathbuttons_multipathmode() {
  for (int i = 0; i < 10; ++i) {
    if (!vpaths[i]) continue;
    gtk_button_set_label(GTK_BUTTON(vpaths[i]),
                         i == 0 ? "Multi-Step Path Find and Diff" : i == 1 ? "Multi-Step Path Diff" : "-");
  }
}

void setupflowbuttons() {
  if (!qelwindow) return;
  GdkGuard gdk;
  if (currentvintegrationmode != 0) {
    if (tiersnum == 1 || tiersnum > 6) {
      print_error("ERROR: Tiers Number must be less than %d!\n", 6);
    } else {
      for (int i = 0; i < 6; ++i) {
        char label[32];
        if (i < tiersnum) snprintf(label, sizeof label, "Tier %d", i);
        else snprintf(label, sizeof label, "-");
        if (flowbuttons[i]) gtk_button_set_label(GTK_BUTTON(flowbuttons[i]), label);
      }
    }
  } else if (kessomode == 1) {
    setupflowbuttons_multipathmode();
  } else {
    setupflowbuttons_singlepathmode();
  }
  refresh();
}

void singlestepaction() {
  leave_set_view();
  leave_gp_view();
  if (currentvintegrationmode != 0) {
    info_dialog(GTK_MESSAGE_WARNING, vertical_mode_warning);
  } else {
    kessomode = 0;
    setuppathbuttons_singlepathmode();
    setupflowbuttons_singlepathmode();
  }
  refresh();
}

void multistepaction() {
  // The graph buttons cannot carry the multi-step labels: the path view comes back first.
  leave_set_view();
  leave_gp_view();
  if (currentvintegrationmode != 0) {
    info_dialog(GTK_MESSAGE_WARNING, vertical_mode_warning);
  } else {
    kessomode = 1;
    setuppathbuttons_multipathmode();
    setupflowbuttons_multipathmode();
  }
  refresh();
}

void flowbuttonclicked(GtkWidget* button, gpointer) {
  if (kessomode == 1) {
    info_dialog(GTK_MESSAGE_INFO, "INFO: Flow Buttons have no functionality in Multi-Step Mode.");
    return;
  }
  if (design_loaded(currentflowstep)) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    if (drawbuffer) clear_drawbuffer();
  }
  const int k = flowbutton_index(button);
  if (k < 0) return;
  const bool tiers = currentvintegrationmode != 0;
  if (tiers && k >= tiersnum) {
    print_error("ERROR: Tier index must be between %d and %d.\n", initialtierindex, initialtierindex + tiersnum - 1);
    info_dialog(GTK_MESSAGE_INFO, "INFO: Invalid Tier index.");
    return;
  }
  currentflowstep = k;
  if (tiers) {
    print_info("INFO: Current Tier: %d.\n", currentflowstep);
  } else {
    static const char* const names[6] = {"Synthesis", "Placement", "Post-Placement IPO",
                                         "Clock Synthesis", "Post-CTS IPO", "Post-Routing"};
    print_info("INFO: Current Flow Step is %s.\n", names[k]);
  }
  const int s = tiers ? initialtierindex : currentflowstep;
  if (defloaded[s] == 1) currentvintegrationmode != 0 ? update_drawbuffer_3D() : update_drawbuffer();
  if (verilogloaded[s] == 1) currentvintegrationmode != 0 ? update_drawbuffer_3D() : update_drawbuffer();
  // Without a rebuild the view still shows what the new step holds (or the greeting).
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    capture_layout_scene();
  }
  refresh();
}
