#include "gui/main_window.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {
GtkWidget* mainwindow = nullptr;

void on_destroy(GtkWidget*, gpointer) {
  mainwindow = nullptr;
  printf("Thank you. Bye now.\n");
  fflush(stdout);
  gtk_main_quit();
}

void on_quit(GtkAction*, gpointer) {
  if (mainwindow) gtk_widget_destroy(mainwindow);
}

void on_about(GtkAction*, gpointer) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(mainwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_CLOSE, "%s %s", PROGRAM_NAME, TALVO_VERSION);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

const GtkActionEntry menu_actions[] = {
    {"FileMenu", nullptr, "_File", nullptr, nullptr, nullptr},
    {"Quit", GTK_STOCK_QUIT, "_Quit", "<control>Q", "Quit", G_CALLBACK(on_quit)},
    {"HelpMenu", nullptr, "_Help", nullptr, nullptr, nullptr},
    {"About", GTK_STOCK_ABOUT, "_About", nullptr, "About", G_CALLBACK(on_about)},
};
}  // namespace

const char* ui_description_path() {
  namespace fs = std::filesystem;
  static std::string path;
  const char* install = getenv("Talvo_INSTALL_DIR");
  if (install && *install) {
    path = (fs::path(install) / "ui" / "quenda-ui.xml").string();
    return path.c_str();
  }
  std::error_code ec;
  const fs::path exe_dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
  for (const fs::path& dir : {exe_dir, exe_dir.parent_path()}) {
    path = (dir / "ui" / "quenda-ui.xml").string();
    if (fs::exists(path, ec)) return path.c_str();
  }
  return path.c_str();
}

bool start_gui() {
  printf("Starting %s GUI...\n", PROGRAM_NAME);
  fflush(stdout);
  if (!gtk_init_check(nullptr, nullptr)) {
    print_error("ERROR: Cannot start %s Tool!\n", PROGRAM_NAME);
    return false;
  }
  GtkUIManager* manager = gtk_ui_manager_new();
  GtkActionGroup* actions = gtk_action_group_new("MainActions");
  gtk_action_group_add_actions(actions, menu_actions, G_N_ELEMENTS(menu_actions), nullptr);
  gtk_ui_manager_insert_action_group(manager, actions, 0);
  GError* error = nullptr;
  if (!gtk_ui_manager_add_ui_from_file(manager, ui_description_path(), &error)) {
    if (error) g_error_free(error);
    g_object_unref(manager);
    print_error("ERROR: Cannot start %s Tool!\n", PROGRAM_NAME);
    return true;
  }

  mainwindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(mainwindow), PROGRAM_NAME);
  gtk_window_set_default_size(GTK_WINDOW(mainwindow), 800, 600);
  gtk_window_add_accel_group(GTK_WINDOW(mainwindow), gtk_ui_manager_get_accel_group(manager));
  g_signal_connect(mainwindow, "destroy", G_CALLBACK(on_destroy), nullptr);

  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), gtk_ui_manager_get_widget(manager, "/MainMenu"), FALSE, FALSE, 0);
  GtkWidget* canvas = gtk_drawing_area_new();
  gtk_box_pack_start(GTK_BOX(box), canvas, TRUE, TRUE, 0);
  GtkWidget* status = gtk_statusbar_new();
  gtk_statusbar_push(GTK_STATUSBAR(status), 0, "Ready.");
  gtk_box_pack_start(GTK_BOX(box), status, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(mainwindow), box);
  gtk_widget_show_all(mainwindow);
  return true;
}
