// The main window: its widget tree, the action table behind the menus and tool bar, showing and
// hiding it, and the redraw requests the rest of the program sends it.
#pragma once

#include <mutex>

#include <gtk/gtk.h>

#include <string>

// Widgets (null until start_gui builds them).
extern GtkWidget* qelwindow;
extern GtkWidget *maincanvas, *rhscanvas, *currentcanvas;
extern GtkWidget *lhsvpane, *rhsvpane, *psubhpane, *ptophpane, *pvbox;
extern GtkWidget *mainframe, *rhsframe, *flowstepsframe, *hierarchybrowserframe, *pathsframe;
extern GtkWidget *lhsfvbox, *rhspvbox;
extern GtkWidget* vpaths[10];
extern GtkAdjustment *maincanvasvscrollbaradjustment, *maincanvashscrollbaradjustment,
    *rhscanvasvscrollbaradjustment, *rhscanvashscrollbaradjustment;
extern GdkCursor *cursor, *cursorbusy;

// Prints "Starting Talvo GUI...", initialises the toolkit and builds the window (shown unless the
// UI description is missing). True when the toolkit is initialised (its main loop can run); false
// without a display, after the ERROR line.
// The toolkit's thread support, once, before start_gui, in a program whose other threads draw.
void init_toolkit_threads();
bool start_gui();

// The UI description file ui/quenda-ui.xml where find_resource finds it; empty when nowhere.
std::string ui_description_path();

// Shows the window (building it when it never was); hides it.
void show_gui();
void hide_gui();

// Number of rows of the action table.
int gui_action_count();
// The action of a row by its name; null before the window is built or for an unknown name.
GtkAction* gui_action(const char* name);

// The modal error box with one OK button.
void errordialog(const char* message);
// A flow-step combo text to its step; -1 with a red line for any other text.
int comboboxstringtoflowstep(const char* text);

// Redraw requests: the current canvas, the layout canvas, the path canvas. The layout view is
// painted by its own thread; these only wake it (no toolkit call for the layout canvas).
void refresh();
void refreshmaincanvas();
void refreshrhscanvas();

// Sets the normal (0) or busy (1) cursor of the window and processes pending updates.
void setcursor(int mode);

// The draw-buffer lock (g__drawbuffermutex_lock), taken unless this thread holds it already
// through an outer one of these: the window's build on the console thread holds it, and the
// toolkit calls handlers that take it (the layout canvas's size) before the build returns.
class DrawBufferHold {
 public:
  DrawBufferHold();
  ~DrawBufferHold();
  DrawBufferHold(const DrawBufferHold&) = delete;
  DrawBufferHold& operator=(const DrawBufferHold&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

// The running GTK thread holds the toolkit; other threads wrap toolkit calls in this guard.
class GdkGuard {
 public:
  GdkGuard();
  ~GdkGuard();
  GdkGuard(const GdkGuard&) = delete;
  GdkGuard& operator=(const GdkGuard&) = delete;

 private:
  bool entered_;
};
