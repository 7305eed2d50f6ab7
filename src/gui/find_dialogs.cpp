#include "gui/find_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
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

// The completion offers a name only once its minimum key length is typed, and only names that
// begin with what is typed. Copying every name of a large table into the list store at each
// open (790,507 gatepins of a 217,717-cell design: 1.4 s and 108 MB) would buy nothing, so the
// store is filled from the table when that many characters stand in the entry, with the names
// whose first characters match them, and refilled when those characters change. The
// completion's own matching then narrows it as usual.
struct completion_source {
  int fs = 0;
  bool gatepins = false;
  int minlength = 0;
  bool loaded = false;
  std::string key;  // the folded first `minlength` characters the store was filled for
};

template <class F>
void for_each_name(const completion_source& s, F&& f) {
  if (s.gatepins) {
    auto& table = design[s.fs].gatepins;
    table.for_each([&](hashref r, const auto&) { f(table.name(r)); });
  } else {
    auto& table = design[s.fs].components;
    table.for_each([&](hashref r, const auto&) { f(table.name(r)); });
  }
}

bool ascii(const char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
  return true;
}

// Whether a name can match the folded ASCII key: its first key-length bytes equal the key
// without regard to case. A name with other characters there is kept for the completion's own
// (Unicode) matching to decide.
bool may_match(const std::string& key, const char* name, size_t size) {
  const size_t n = std::min(size, key.size());
  if (!ascii(name, n)) return true;
  if (size < key.size()) return false;
  for (size_t i = 0; i < n; ++i)
    if (g_ascii_tolower(name[i]) != key[i]) return false;
  return true;
}

void refill_completion(GtkEntry* entry, completion_source& s) {
  const char* text = gtk_entry_get_text(entry);
  if (g_utf8_strlen(text, -1) < s.minlength) return;
  const char* end = g_utf8_offset_to_pointer(text, s.minlength);
  std::string key(text, size_t(end - text));
  const bool asciikey = ascii(key.data(), key.size());
  if (asciikey)
    for (char& c : key) c = g_ascii_tolower(c);
  if (s.loaded && key == s.key) return;
  s.loaded = true;
  s.key = key;
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  GtkTreeIter iter;
  for_each_name(s, [&](const auto& name) {
    if (asciikey && !may_match(key, name.data(), name.size())) return;
    const std::string copy(name.data(), name.size());
    gtk_list_store_insert_with_values(store, &iter, -1, 0, copy.c_str(), -1);
  });
  gtk_entry_completion_set_model(gtk_entry_get_completion(entry), GTK_TREE_MODEL(store));
  g_object_unref(store);
}

void entrychanged(GtkEditable* editable, gpointer source) {
  refill_completion(GTK_ENTRY(editable), *static_cast<completion_source*>(source));
}

void free_source(gpointer source) { delete static_cast<completion_source*>(source); }

void find_dialog(const char* name, const char* markup, bool gatepins, GCallback response) {
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_OK_CANCEL, nullptr);
  gtk_widget_set_name(dialog, name);
  gtk_message_dialog_set_markup(GTK_MESSAGE_DIALOG(dialog), markup);
  gtk_widget_set_size_request(dialog, 300, 200);
  GtkWidget* entry = gtk_entry_new();
  gtk_widget_set_name(entry, (std::string(name) + "entry").c_str());
  auto* source = new completion_source;
  source->fs = currentflowstep;
  source->gatepins = gatepins;
  uint64_t count = 0, mean = 0;
  for_each_name(*source, [&](const auto& n) { mean = running_mean_length(mean, ++count, n.size()); });
  source->minlength = int(mean);
  g_object_set_data_full(G_OBJECT(entry), "completionsource", source, free_source);
  // Connected before the completion attaches, so the store is refilled before it is matched.
  g_signal_connect(entry, "changed", G_CALLBACK(entrychanged), source);
  GtkEntryCompletion* completion = gtk_entry_completion_new();
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  gtk_entry_completion_set_model(completion, GTK_TREE_MODEL(store));
  g_object_unref(store);
  gtk_entry_completion_set_text_column(completion, 0);
  gtk_entry_completion_set_inline_completion(completion, FALSE);
  gtk_entry_completion_set_minimum_key_length(completion, source->minlength);
  gtk_entry_set_completion(GTK_ENTRY(entry), completion);
  g_object_unref(completion);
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

uint64_t running_mean_length(uint64_t mean, uint64_t count, uint64_t length) {
  return (length + (count - 1) * mean) / count;
}

int completion_minimum_key_length(const std::vector<std::string>& names) {
  uint64_t m = 0, c = 0;
  for (const std::string& n : names) m = running_mean_length(m, ++c, n.size());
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
    const gatepin_extras* extras = pin.extras.get();
    const std::vector<connection_delay>* delays = extras && !extras->delays.empty() ? &extras->delays : nullptr;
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
  find_dialog("findgatedialog", "Find Gate\n\nGate Component Name:", false, G_CALLBACK(findgateresponse));
}

void findnetaction() {
  if (!guard()) return;
  find_dialog("findnetdialog", "Find Net\n\nGate Pin Name:", true, G_CALLBACK(findnetresponse));
}
