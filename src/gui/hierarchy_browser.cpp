#include "gui/hierarchy_browser.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>

#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

std::vector<uimodulelist_record> uimodulelist;
int64_t selecteduimodule = -1;
GtkWidget* hierarchybrowser = nullptr;
GtkWidget* hierarchybrowsermenu = nullptr;

namespace {
GtkTreeStore* hierarchygtktreestore = nullptr;
// Module to list index. Names are found through the module table itself, so every module is
// indexed however many names share a bucket.
std::unordered_map<hashref, int64_t, hashref_hash> uimodulehash;
bool indexed = false;
// What the browser was last built from, to tell when it must follow a change.
uint64_t builtsignature = 0;

GtkTreeStore* new_store() { return gtk_tree_store_new(3, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_BOOLEAN); }

void set_row(uint64_t i, int step) {
  const DesignStep& d = design[step];
  uimodulelist_record& e = uimodulelist[i];
  if (!e.hasrow) return;
  const ModuleRec& m = d.modules[e.module];
  const std::string hierarchy = m.physicalcontainer ? std::string("*") : m.hierarchyname;
  gtk_tree_store_set(hierarchygtktreestore, &e.row, 0, d.modules.name(e.module).c_str(), 1, hierarchy.c_str(), 2,
                     plmodule(step, e.module).floorplanmodule != 0, -1);
}

void create_uimodule_treenodes(uint64_t i, int step) {
  set_row(i, step);
  // Depth first with an explicit stack: a deep hierarchy must not exhaust the call stack.
  struct Frame {
    uint64_t entry;
    size_t next;
  };
  std::vector<Frame> stack{{i, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const std::vector<uint64_t>& children = uimodulelist[f.entry].children;
    if (f.next >= children.size()) {
      stack.pop_back();
      continue;
    }
    const uint64_t c = children[f.next++];
    uimodulelist_record& child = uimodulelist[c];
    // A module listed twice under one parent (or reached twice) keeps its first row.
    if (child.hasrow) continue;
    gtk_tree_store_append(hierarchygtktreestore, &child.row, &uimodulelist[f.entry].row);
    child.hasrow = true;
    set_row(c, step);
    stack.push_back({c, 0});
  }
}

uint64_t module_signature(int step) {
  DesignStep& d = design[step];
  uint64_t h = 1469598103934665603ull ^ uint64_t(step);
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(d.modules.count());
  mix(d.topmodule.bucket);
  mix(uint64_t(d.topmodule.slot));
  mix(uint64_t(uintptr_t(&std::as_const(d.modules).slot(d.topmodule))));
  if (plmodulesexist[step] == 1)
    d.modules.for_each([&](hashref r, const auto& slot) {
      mix(r.bucket * 64 + uint64_t(r.slot));
      mix(uint64_t(plmodule(step, r).floorplanmodule) + 2 * uint64_t(slot.rec.physicalcontainer));
      mix(slot.rec.hierarchyname.size());
    });
  return h;
}

// The module named by a row; -1 after the two lines of a failed look-up.
int64_t row_module(const std::string& name) {
  const int step = currentflowstep;
  hashref m;
  if (uimodulelist.empty()) {
    print_error("ERROR: UI Modules do not exist! Cannot Search for UI Module.\n");
  } else if (design[step].modules.find(name, m)) {
    const auto it = uimodulehash.find(m);
    if (it != uimodulehash.end()) return it->second;
    print_error("ERROR: Specified UI Module %s, does not exist!\n", name.c_str());
  } else {
    print_error("ERROR: Specified UI Module %s, does not exist!\n", name.c_str());
  }
  print_plain("ERROR: Cannot Find UI Module %s in UI Module List\n", name.c_str());
  return -1;
}

bool selected(hashref& module) {
  if (selecteduimodule < 0 || uint64_t(selecteduimodule) >= uimodulelist.size()) {
    print_error("ERROR: Invalid UI Module Index.\n");
    return false;
  }
  module = uimodulelist[uint64_t(selecteduimodule)].module;
  return true;
}

void refusal(const char* text) { errordialog(text); }

// The floorplan after its modules changed: the tree rebuilt as the console's toggle does, the
// view reset to the whole die.
void floorplan_refresh(int step) {
  clear_intermodule_connections();
  reset_placed_pins(step);
  rebuild_fptree(step, true);
  refresh_floorplan_drawbuffer(step);
  if (showgui == 1) fit();
}
}  // namespace

void clear_uimodulehash() {
  uimodulehash.clear();
  indexed = false;
}

void clear_uimodule_tree() { std::vector<uimodulelist_record>().swap(uimodulelist); }

void clear_hierarchybrowser_rows() {
  if (hierarchygtktreestore) gtk_tree_store_clear(hierarchygtktreestore);
}

int64_t find_uimodule(hashref module, int step) {
  if (uimodulelist.empty()) {
    print_error("ERROR: UI Modules do not exist! Cannot Search for UI Module.\n");
    return -1;
  }
  const auto it = uimodulehash.find(module);
  if (it != uimodulehash.end()) return it->second;
  print_error("ERROR: Specified UI Module %s (%lu, %d), does not exist!\n", design[step].modules.name(module).c_str(),
              (unsigned long)module.bucket, module.slot);
  return -1;
}

static void rebuild(int step) {
  clear_uimodulehash();
  clear_uimodule_tree();
  builtsignature = module_signature(step);
  DesignStep& d = design[step];
  d.modules.for_each([&](hashref r, const auto&) {
    uimodulelist_record e;
    e.module = r;
    uimodulelist.push_back(std::move(e));
  });
  uimodulehash.reserve(uimodulelist.size());
  for (size_t i = 0; i < uimodulelist.size(); ++i) uimodulehash.emplace(uimodulelist[i].module, int64_t(i));
  indexed = true;
  if (uimodulelist.empty()) {
    print_error("ERROR: UI Modules do not exist! Cannot Create UI Module Tree.\n");
    return;
  }
  for (size_t i = 0; i < uimodulelist.size(); ++i) {
    for (hashref sub : d.modules[uimodulelist[i].module].submodules) {
      const int64_t c = find_uimodule(sub, step);
      if (c < 0) {
        print_error("ERROR: Cannot find Submodule %s in UI Module List.\n", d.modules.name(sub).c_str());
        continue;
      }
      uimodulelist[i].children.push_back(uint64_t(c));
    }
  }
  const int64_t root = find_uimodule(d.topmodule, step);
  GtkTreeStore* store = new_store();
  if (hierarchygtktreestore) gtk_tree_store_clear(hierarchygtktreestore);
  hierarchygtktreestore = store;
  if (root >= 0) {
    gtk_tree_store_append(store, &uimodulelist[uint64_t(root)].row, nullptr);
    uimodulelist[uint64_t(root)].hasrow = true;
    create_uimodule_treenodes(uint64_t(root), step);
  }
  if (hierarchybrowser) gtk_tree_view_set_model(GTK_TREE_VIEW(hierarchybrowser), GTK_TREE_MODEL(store));
  g_object_unref(store);
  selecteduimodule = -1;
}

void create_hierarchybrowser_tree(int step) {
  if (showgui != 1 || !hierarchybrowser) return;
  GdkGuard gdk;
  rebuild(step);
}

void follow_module_changes() {
  if (showgui != 1 || !hierarchybrowser) return;
  const int step = currentflowstep;
  if (design[step].modules.count() == 0) {
    // Cleared data: the list goes, the view keeps its rows until the next build.
    if (!uimodulelist.empty() || indexed) {
      clear_uimodulehash();
      clear_uimodule_tree();
      builtsignature = 0;
    }
    return;
  }
  if (module_signature(step) == builtsignature) return;
  create_hierarchybrowser_tree(step);
}

void update_row_down(uint64_t i, int step) {
  if (i >= uimodulelist.size()) return;
  std::vector<uint64_t> stack{i};
  while (!stack.empty()) {
    const uint64_t e = stack.back();
    stack.pop_back();
    set_row(e, step);
    const std::vector<uint64_t>& children = uimodulelist[e].children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
}

gboolean hierarchybrowsermousebutton(GtkWidget* view, GdkEventButton* event, gpointer) {
  if (event->button != 1 && event->button != 3) return FALSE;
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(view), int(event->x), int(event->y), &path, nullptr, nullptr,
                                     nullptr))
    return FALSE;
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
  if (event->button == 1) {
    if (event->type == GDK_2BUTTON_PRESS) {
      if (gtk_tree_view_row_expanded(GTK_TREE_VIEW(view), path))
        gtk_tree_view_collapse_row(GTK_TREE_VIEW(view), path);
      else
        gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
    }
  } else {
    GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    gchar* name = nullptr;
    if (gtk_tree_model_get_iter(model, &iter, path)) gtk_tree_model_get(model, &iter, 0, &name, -1);
    const std::string n = name ? name : "";
    g_free(name);
    const int64_t i = row_module(n);
    if (i >= 0) {
      selecteduimodule = i;
      gtk_menu_popup(GTK_MENU(hierarchybrowsermenu), nullptr, nullptr, nullptr, nullptr, 0,
                     gtk_get_current_event_time());
    }
  }
  gtk_tree_path_free(path);
  fflush(stdout);
  return FALSE;
}

void hierarchybrowserexpandall() {
  print_info("INFO: Expanding All of Hierarchy Browser's Hierarchy\n");
  gtk_tree_view_expand_all(GTK_TREE_VIEW(hierarchybrowser));
}

void hierarchybrowsercollapseall() {
  print_info("INFO: Collapsing All of Hierarchy Browser's Hierarchy\n");
  gtk_tree_view_collapse_all(GTK_TREE_VIEW(hierarchybrowser));
}

void hierarchybrowserinfo() {
  hashref m;
  if (!selected(m)) return;
  const int step = currentflowstep;
  print_info("INFO: Reporting Information for Module %s\n", design[step].modules.name(m).c_str());
  dump_plmodule_information(m, step);
  fflush(stdout);
  selecteduimodule = -1;
}

void hierarchybrowserfloorplanoptions() {
  hashref m;
  if (!selected(m)) return;
  print_info("INFO: Setting Options for Module %s\n", design[currentflowstep].modules.name(m).c_str());
  hierarchybrowserfloorplanoptionsdialog(m);
  selecteduimodule = -1;
}

void hierarchybrowserfloorplanmoduletoggle() {
  hashref m;
  if (!selected(m)) return;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  const std::string name = d.modules.name(m);
  const bool on = plmodule(step, m).floorplanmodule == 0;
  print_info(on ? "INFO: Toggling Floorplanning Module Status to ON for Module %s.\n"
                : "INFO: Toggling Floorplanning Module Status to OFF for Module %s.\n",
             name.c_str());
  if (m == d.topmodule) {
    refusal("ERROR: Top-level Module's Floorplan Presence cannot be Toggled.\n");
    selecteduimodule = -1;
    return;
  }
  if (d.modules[m].physicalcontainer) {
    print_error("ERROR: Selected Module %s is a Physical Container. Its Floorplan Presence cannot be Toggled.\n",
                name.c_str());
    refusal("ERROR: Selected Module is a Physical Container.\n\nIts Floorplan Presence cannot be Toggled.\n");
    selecteduimodule = -1;
    return;
  }
  hashref parent;
  if (get_submodule_parent_module(m, parent, step) != 1) {
    print_error("ERROR: Parent Module of Module %s could NOT be identified!\n", name.c_str());
    return;
  }
  if (on && plmodule(step, parent).floorplanmodule == 0) {
    print_error("ERROR: Selected Module's Parent Module (%s) is Toggled out of the Floorplan. The Selected Module %s "
                "cannot be Toggled in, independently of its Parent.\n",
                d.modules.name(parent).c_str(), name.c_str());
    refusal("ERROR: Selected Module's Parent Module is Toggled out of the Floorplan.\n\nThe Selected Module cannot "
            "be Toggled in, independently of its Parent.\n");
    return;
  }
  if (on) {
    update_physicalcontainer_utilisation(m, 1, step);
    set_floorplanmodule_flag_down(m, 1, step);
  } else {
    set_floorplanmodule_flag_down(m, 0, step);
    update_physicalcontainer_utilisation(m, 0, step);
  }
  update_row_down(uint64_t(selecteduimodule), step);
  builtsignature = module_signature(step);
  if (Fptree.empty()) return;
  floorplan_refresh(step);
  selecteduimodule = -1;
}

void hierarchybrowserfloorplantoggleall(int on) {
  const int step = currentflowstep;
  print_info(on ? "INFO: Toggling Floorplanning Module Status to ON for All Modules.\n"
                : "INFO: Toggling Floorplanning Module Status to OFF for All Modules.\n");
  toggle_all_floorplan_modules(on, step);
  store_coreutilisation_in_plmodules(step);
  update_physicalcontainers_hierarchy(design[step].topmodule, step);
  if (showgui == 1) rebuild(step);
  floorplan_refresh(step);
}

GtkWidget* create_hierarchybrowser_view() {
  hierarchygtktreestore = new_store();
  hierarchybrowser = gtk_tree_view_new_with_model(GTK_TREE_MODEL(hierarchygtktreestore));
  g_object_unref(hierarchygtktreestore);
  gtk_widget_set_name(hierarchybrowser, "hierarchybrowser");
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gdouble scale = 1.0;
  g_object_get(text, "scale", &scale, nullptr);
  g_object_set(text, "scale", 0.8 * scale, nullptr);
  const char* titles[2] = {"Module", "Hierarchy Name"};
  for (int c = 0; c < 2; ++c) {
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes(titles[c], text, "text", c, nullptr);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(hierarchybrowser), column);
  }
  GtkTreeViewColumn* fp =
      gtk_tree_view_column_new_with_attributes("FP", gtk_cell_renderer_toggle_new(), "active", 2, nullptr);
  gtk_tree_view_column_set_resizable(fp, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(hierarchybrowser), fp);
  g_signal_connect(hierarchybrowser, "button-press-event", G_CALLBACK(hierarchybrowsermousebutton), nullptr);

  hierarchybrowsermenu = gtk_menu_new();
  gtk_widget_set_name(hierarchybrowsermenu, "hierarchybrowsermenu");
  struct Entry {
    const char* label;
    void (*run)(int);
    int on;
  };
  static const Entry entries[] = {{"_Expand All", [](int) { hierarchybrowserexpandall(); }, 0},
                                  {"_Collapse All", [](int) { hierarchybrowsercollapseall(); }, 0},
                                  {nullptr, nullptr, 0},
                                  {"_Information", [](int) { hierarchybrowserinfo(); }, 0},
                                  {nullptr, nullptr, 0},
                                  {"Floorplanning _Options", [](int) { hierarchybrowserfloorplanoptions(); }, 0},
                                  {nullptr, nullptr, 0},
                                  {"Floorplan Presence _Toggle", [](int) { hierarchybrowserfloorplanmoduletoggle(); }, 0},
                                  {nullptr, nullptr, 0},
                                  {"Floorplan Toggle _All On", hierarchybrowserfloorplantoggleall, 1},
                                  {"Floorplan Toggle _All Off", hierarchybrowserfloorplantoggleall, 0}};
  for (const Entry& e : entries) {
    GtkWidget* item = e.label ? gtk_menu_item_new_with_mnemonic(e.label) : gtk_separator_menu_item_new();
    if (e.label)
      g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                         const Entry* en = static_cast<const Entry*>(data);
                         en->run(en->on);
                       }),
                       const_cast<Entry*>(&e));
    gtk_menu_shell_append(GTK_MENU_SHELL(hierarchybrowsermenu), item);
  }
  gtk_widget_show_all(hierarchybrowsermenu);
  return hierarchybrowser;
}
