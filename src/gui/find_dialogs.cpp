#include "gui/find_dialogs.h"

#include <gtk/gtk.h>

#include <cstdio>

#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/visit_marks.h"
#include "shell/messages.h"

namespace {

const char* const orientationnames[8] = {"N", "S", "FN", "FS", "W", "E", "FW", "FE"};

// Every name of a table in table order, for the completion.
template <class Table>
std::vector<std::string> table_names(Table& table) {
  std::vector<std::string> names;
  names.reserve(table.count());
  table.for_each([&](hashref, const auto& slot) { names.push_back(slot.name); });
  return names;
}

void find_dialog(const char* name, const char* markup, const std::vector<std::string>& names, GCallback response) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, 300, 200);
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_name(entry, (std::string(name) + "entry").c_str());
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkTreeIter iter;
  for (const std::string& n : names) {
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, 0, n.c_str(), -1);
  }
  GtkEntryCompletion* completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
  gtk_entry_completion_set_text_column(completion, 0);
  gtk_entry_completion_set_inline_completion(completion, FALSE);
  gtk_entry_completion_set_minimum_key_length(completion, completion_minimum_key_length(names));
  gtk_entry_set_completion(GTK_ENTRY(entry), completion);
  g_object_unref(completion);
  g_object_unref(store);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), entry, FALSE, FALSE, 0);
  g_signal_connect(dialog, "response", response, entry);
  gtk_widget_show_all(dialog);
}

bool guard() {
  if (design_loaded(currentflowstep)) return true;
  print_error("ERROR: No DEF or VERILOG File Loaded For the Current Flow Step.\n");
  return false;
}

void findgateresponse(GtkDialog* dialog, gint response, gpointer entry) {
  if (response == GTK_RESPONSE_OK) find_gate_report(gtk_entry_get_text(GTK_ENTRY(entry)));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void findnetresponse(GtkDialog* dialog, gint response, gpointer entry) {
  if (response == GTK_RESPONSE_OK) find_net_report(gtk_entry_get_text(GTK_ENTRY(entry)));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}
}  // namespace

int completion_minimum_key_length(const std::vector<std::string>& names) {
  uint64_t m = 0, c = 0;
  for (const std::string& n : names) {
    ++c;
    m = (n.size() + (c - 1) * m) / c;
  }
  return int(m);
}

bool find_gate_report(const std::string& name) {
  const int fs = currentflowstep;
  printf("Searching for Component ");
  print_info("\"%s\":\n", name.c_str());
  hashref r;
  if (!design[fs].components.find(name, r)) {
    print_error("ERROR: Unable to find Component %s.\n", name.c_str());
    return false;
  }
  const ComponentRec& c = design[fs].components[r];
  print_divider_line();
  printf("Component: %s\n", name.c_str());
  double area = 0;
  if (!c.libcell.none()) {
    const libcell_record& cell = library.libhash[c.libcell];
    printf("Library Cell Type: %s\n", library.libhash.name(c.libcell).c_str());
    area = cell.width * cell.height;
  } else {
    printf("Component is IO Pin\n");
  }
  if (c.orientation >= 0 && c.orientation < 8) printf("Component Orientation: %s\n", orientationnames[c.orientation]);
  printf("Area = %.3f, Layout Location: (%.3f, %.3f)\n", area, c.x, c.y);
  print_divider_line();
  fflush(stdout);
  return true;
}

bool find_net_report(const std::string& name) {
  const int fs = currentflowstep;
  auto& gatepins = design[fs].gatepins;
  printf("Searching for Gate Pin ");
  print_info("\"%s\":\n", name.c_str());
  hashref g;
  if (!gatepins.find(name, g)) {
    print_error("ERROR: Unable to find Gate Pin/Net %s.\n", name.c_str());
    return false;
  }
  const GatepinRec& pin = gatepins[g];
  print_divider_line();
  printf("Gate Pin: %s\n", name.c_str());
  printf("Connections: (%lu)\n", (unsigned long)pin.conscount());
  hashref module;
  get_gatepin_module(fs, g, module);
  if (pin.cons.empty()) {
    printf("NONE.\n");
  } else {
    const std::vector<connection_delay>* delays = pin.extras && !pin.extras->delays.empty() ? &pin.extras->delays : nullptr;
    for (size_t i = 0; i < pin.cons.size(); ++i) {
      printf("%s", gatepins.name(pin.cons[i]).c_str());
      if (delays && i < delays->size())
        printf(" (%1.3f, %1.3f)\n", (*delays)[i].rise, (*delays)[i].fall);
      else
        printf(" (no delay info)\n");
    }
  }
  if (!pin.specialnet.none()) {
    printf("Special Net Connection: %s\n", design[fs].specialnets.name(pin.specialnet).c_str());
    dump_specialnet_connections(fs, pin.specialnet);
  }
  if (!pin.net.none()) {
    printf("Net Connection: %s\n", design[fs].nets.name(pin.net).c_str());
    dump_net_connections(fs, pin.net);
    get_gatepin_net_gatepin_connections(fs, g);
    printf("Complete Net Gatepin Connections (%lu):\n", (unsigned long)(netconssize > 0 ? netconssize - 1 : 0));
    for (const hashref& other : netcons) {
      hashref m;
      get_gatepin_module(fs, other, m);
      printf("%s%s\n", gatepins.name(other).c_str(), m == module ? "" : " *");
    }
    netcons.clear();
    netconssize = 0;
  }
  print_divider_line();
  fflush(stdout);
  return true;
}

void findgateaction() {
  if (!guard()) return;
  find_dialog("findgatedialog", "Find Gate\n\nGate Component Name:", table_names(design[currentflowstep].components),
              G_CALLBACK(findgateresponse));
}

void findnetaction() {
  if (!guard()) return;
  find_dialog("findnetdialog", "Find Net\n\nGate Pin Name:", table_names(design[currentflowstep].gatepins),
              G_CALLBACK(findnetresponse));
}
