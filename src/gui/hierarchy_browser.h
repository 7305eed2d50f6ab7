// The hierarchy browser: the module tree of the current flow step beside the layout view, with
// each module's hierarchical instance name and floorplan flag, and its context menu that puts
// modules into or out of the floorplan.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// One module of the browser; its position in uimodulelist is its identity in the GUI.
struct uimodulelist_record {
  GtkTreeIter row{};
  bool hasrow = false;
  hashref module;
  std::vector<uint64_t> children;  // list indices of the submodules, in submodule order
};
extern std::vector<uimodulelist_record> uimodulelist;
inline uint64_t uimodulelistnum() { return uimodulelist.size(); }
// The module whose row was right-clicked last; -1 for none (every rebuild clears it).
extern int64_t selecteduimodule;

// The tree view and its menu, made for the main window's "Hierarchy Browser" frame.
GtkWidget* create_hierarchybrowser_view();
extern GtkWidget *hierarchybrowser, *hierarchybrowsermenu;

// Rebuilds list, index and rows for the step when the window is shown.
void create_hierarchybrowser_tree(int step);
// The list index of a module of the step, or -1 after its ERROR line.
int64_t find_uimodule(hashref module, int step);
// The row values of entry i and every row below it, again (no rows added or removed).
void update_row_down(uint64_t i, int step);
void clear_uimodulehash();
void clear_uimodule_tree();
// Empties the browser's tree store (its rows).
void clear_hierarchybrowser_rows();
// After each console command: the browser follows loads, clears and floorplan module changes.
void follow_module_changes();

// The mouse handler and the menu entries (also driven by the tests).
gboolean hierarchybrowsermousebutton(GtkWidget* view, GdkEventButton* event, gpointer);
void hierarchybrowserexpandall();
void hierarchybrowsercollapseall();
void hierarchybrowserinfo();
void hierarchybrowserfloorplanoptions();
void hierarchybrowserfloorplanmoduletoggle();
void hierarchybrowserfloorplantoggleall(int on);
