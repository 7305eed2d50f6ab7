// The GP results view: in place of the path view, a graph of the global placement's progress
// (drawn by gnuplot through the plot scripts of the installation from the analytics file the
// spreading loop writes to the temporary output directory), with ten graph buttons below it.
// The path pane is kept aside for the way back.
#include "gui/gp_view.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/main_window.h"
#include "io/gnuplot_strings.h"
#include "shell/messages.h"
#include "shell/resource_paths.h"
#include "shell/shell_commands.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

int rhsgpbutton = 0;
GdkPixbuf *rhscavaspixbuf = nullptr, *rhscavaspixbufdrawn = nullptr;
GtkWidget* rhscanvaseventbox = nullptr;
GtkWidget* gpvpane = nullptr;

namespace {

namespace fs = std::filesystem;

const char* const graph_labels[10] = {"Total HPWL",       "Delta HPWL in x",  "Delta HPWL in y", "Delta Bin Gradients in x",
                                      "Delta Bin Gradients in y", "QC Factors in x", "QC Factors in y",
                                      "GP Weights in x",  "GP Weights in y",  "-"};
const char* const graph_scripts[9] = {"plot-HPWL.sh",   "plot-HPWLx.sh", "plot-HPWLy.sh",
                                      "plot-Dgradx.sh", "plot-Dgrady.sh", "plot-qcx.sh",
                                      "plot-qcy.sh",    "plot-weightsx.sh", "plot-weightsy.sh"};

// What the GP view replaces, for the way back.
GtkWidget* saved_paths[10] = {};
GtkWidget* saved_rhscanvas = nullptr;
// The size the shown graph was rendered at.
int renderedwidth = 0, renderedheight = 0;

// The temporary output directory as an absolute folder with a trailing "/": the scripts run in it.
std::string temp_folder() {
  std::error_code ec;
  const std::string& folder = temp_output_directory();
  std::string t = fs::absolute(folder.empty() ? std::string(".") : folder, ec).string();
  if (t.empty() || t.back() != '/') t += '/';
  return t;
}

// The plot scripts are found as the program's other folders are (the installation variable, the
// executable's folders, the install prefix, the source tree), else in the working folder.
std::string script_path(int k) {
  const std::string relative = std::string("scripts/GP-plotting/") + graph_scripts[k];
  std::string path = find_resource(relative);
  if (path.empty()) path = "./" + relative;
  // The script runs in the temporary folder: a relative path would no longer lead to it.
  std::error_code ec;
  const std::string absolute = fs::absolute(path, ec).string();
  return absolute.empty() ? path : absolute;
}

// Writes a small file whole; false after the ERROR line.
bool write_file(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "w");
  if (!f) {
    print_error("ERROR: Cannot open auxiliary file %s!\n", path.c_str());
    return false;
  }
  const bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  if (fclose(f) != 0 || !ok) {
    print_error("ERROR: Cannot open auxiliary file %s!\n", path.c_str());
    return false;
  }
  return true;
}

// The graph image of the temporary folder, scaled to the pane, into the image widget.
void show_graph_image() {
  if (rhscavaspixbuf) g_object_unref(rhscavaspixbuf);
  if (rhscavaspixbufdrawn) g_object_unref(rhscavaspixbufdrawn);
  rhscavaspixbufdrawn = nullptr;
  rhscavaspixbuf = gdk_pixbuf_new_from_file((temp_folder() + "TOPLOT.png").c_str(), nullptr);
  if (rhscavaspixbuf)
    rhscavaspixbufdrawn = gdk_pixbuf_scale_simple(rhscavaspixbuf, std::max(1, rhscanvasWidth),
                                                  std::max(1, rhscanvasHeight), GDK_INTERP_NEAREST);
  if (rhscanvas && GTK_IS_IMAGE(rhscanvas)) {
    if (rhscavaspixbufdrawn) gtk_image_set_from_pixbuf(GTK_IMAGE(rhscanvas), rhscavaspixbufdrawn);
    else gtk_image_clear(GTK_IMAGE(rhscanvas));
    gtk_widget_queue_draw(rhscanvas);
  }
}

void resizegpimage(GtkWidget* widget, GtkAllocation* allocation, gpointer data) {
  resizerhscanvas(widget, allocation, data);
}

}  // namespace

bool gp_view_shown() { return gpvpane != nullptr; }

void creategpgraph(int k) {
  if (k < 0 || k > 8) return;
  const std::string T = temp_folder();
  // The pane shows the analytics of the placement in memory or nothing: never the picture of a
  // design that was cleared since (its analytics go with it).
  std::error_code gone;
  fs::remove(T + "TOPLOT.png", gone);
  if (!fs::is_regular_file(T + "placementanalytics.temp", gone)) return;
  const std::string script = script_path(k);
  char size[64];
  snprintf(size, sizeof size, "%d,%d", rhscanvasWidth, rhscanvasHeight);
  // The template lives beside the data it is used with, not in the installation or the user's
  // folder; only the file written here is removed afterwards.
  const std::string tmpl = T + "gnuplottemplatePNG";
  if (!write_file(tmpl, std::string("set term pngcairo size ") + size + "\nset output \"TOPLOT.png\"\nplot 'TOPLOT' w lp\n"))
    return;
  program_options options;
  options.workdir = T;
  run_program({script, T + "placementanalytics.temp", "png"}, options);
  std::error_code ec;
  fs::remove(tmpl, ec);
  renderedwidth = rhscanvasWidth;
  renderedheight = rhscanvasHeight;
}

void refreshgpresultsimage() {
  if (!gp_view_shown()) return;
  GdkGuard gdk;
  creategpgraph(rhsgpbutton);
  show_graph_image();
}

void gp_view_resized() {
  if (!gp_view_shown() || renderedwidth <= 0 || renderedheight <= 0) return;
  const double fw = double(rhscanvasWidth) / renderedwidth, fh = double(rhscanvasHeight) / renderedheight;
  if (fw > 1.1 || fw < 0.9 || fh > 1.1 || fh < 0.9) {
    creategpgraph(rhsgpbutton);
    show_graph_image();
  }
}

void gpgraphbuttonclicked(int k) {
  if (k < 0 || k > 8) return;
  creategpgraph(k);
  rhsgpbutton = k;
  show_graph_image();
}

void plotgpgraph() {
  const std::string T = temp_folder();
  const std::string script = T + "gnuplotrun.script";
  std::string data;
  if (!gnuplot_quoted(T + "TOPLOT", data)) return;
  char size[64];
  snprintf(size, sizeof size, "%d,%d", rhscanvasWidth, rhscanvasHeight);
  if (!write_file(script, std::string("#set term pngcairo size ") + size + "\n#set output \"TOPLOT.png\"\nplot " +
                              data + " w lp\n"))
    return;
  setcursor(1);
  run_program({"gnuplot", "-p", script});
  setcursor(0);
}

void gptoolmodeaction() {
  printf("DEBUG: GP Tool Mode Action.\n");
  fflush(stdout);
  if (kessomode == 4 && gp_view_shown()) return;
  if (!psubhpane) {
    kessomode = 4;
    return;
  }
  if (setvbox) singlestepaction();
  // The path pane goes aside with its canvas and buttons.
  if (rhsvpane && gtk_widget_get_parent(rhsvpane)) {
    g_object_ref(rhsvpane);
    gtk_container_remove(GTK_CONTAINER(psubhpane), rhsvpane);
  }
  saved_rhscanvas = rhscanvas;
  for (int i = 0; i < 10; ++i) saved_paths[i] = vpaths[i];
  rhscanvasWidth = 380;
  rhscanvasHeight = 320;

  gpvpane = gtk_vpaned_new();
  gtk_widget_set_name(gpvpane, "gpvpane");
  GtkWidget* buttons = gtk_vbox_new(FALSE, 0);
  GtkWidget* viewframe = gtk_frame_new("GP Results View");
  GtkWidget* buttonsframe = gtk_frame_new("GP Results");
  for (GtkWidget* frame : {viewframe, buttonsframe}) gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_IN);

  rhsgpbutton = 0;
  rhscanvas = gtk_image_new();
  gtk_widget_set_name(rhscanvas, "gpimage");
  gtk_widget_set_size_request(rhscanvas, 380, 320);
  creategpgraph(0);
  show_graph_image();
  rhscanvaseventbox = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(rhscanvaseventbox), rhscanvas);
  gtk_container_add(GTK_CONTAINER(viewframe), rhscanvaseventbox);
  gtk_container_add(GTK_CONTAINER(buttonsframe), buttons);
  for (int i = 0; i < 10; ++i) {
    vpaths[i] = gtk_button_new_with_label(graph_labels[i]);
    gtk_widget_set_name(vpaths[i], graph_labels[i]);
    g_signal_connect(vpaths[i], "clicked", G_CALLBACK(pathbuttonclicked), nullptr);
    gtk_box_pack_start(GTK_BOX(buttons), vpaths[i], FALSE, FALSE, 0);
  }
  gtk_paned_pack1(GTK_PANED(gpvpane), viewframe, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(gpvpane), buttonsframe, TRUE, TRUE);
  gtk_paned_pack2(GTK_PANED(psubhpane), gpvpane, TRUE, TRUE);
  g_signal_connect(rhscanvas, "size-allocate", G_CALLBACK(resizegpimage), nullptr);
  g_signal_connect(rhscanvaseventbox, "button-press-event", G_CALLBACK(mousebutton), rhscanvas);
  kessomode = 4;
  gtk_widget_show_all(gpvpane);
  gtk_widget_queue_draw(rhscanvas);
}

void leave_gp_view() {
  if (!gpvpane) return;
  gtk_widget_destroy(gpvpane);
  gpvpane = nullptr;
  rhscanvaseventbox = nullptr;
  if (rhscavaspixbuf) g_object_unref(rhscavaspixbuf);
  if (rhscavaspixbufdrawn) g_object_unref(rhscavaspixbufdrawn);
  rhscavaspixbuf = rhscavaspixbufdrawn = nullptr;
  renderedwidth = renderedheight = 0;
  rhscanvas = saved_rhscanvas;
  for (int i = 0; i < 10; ++i) vpaths[i] = saved_paths[i];
  if (currentcanvas && currentcanvas != maincanvas && currentcanvas != rhscanvas) currentcanvas = maincanvas;
  if (rhsvpane && !gtk_widget_get_parent(rhsvpane)) {
    gtk_paned_pack2(GTK_PANED(psubhpane), rhsvpane, TRUE, TRUE);
    g_object_unref(rhsvpane);
  }
  if (rhscanvas && rhscanvas->allocation.width > 1) {
    rhscanvasWidth = rhscanvas->allocation.width;
    rhscanvasHeight = rhscanvas->allocation.height;
  }
}
