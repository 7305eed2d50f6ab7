// The window and everything that draws with the toolkit form a module of their own
// (lib/talvo/talvo_gui.so), loaded the first time the window or a picture of it is asked for:
// a console or script session never maps the toolkit and the dozens of libraries behind it.
// The commands, the view flags and the scene the painter reads stay in the program.
#pragma once

#include <string>

struct WindowModule {
  void (*init_threads)();                                // init_toolkit_threads (main_window.h)
  bool (*start_gui)();                                   // start_gui
  void (*show_gui)();                                    // show_gui
  void (*hide_gui)();                                    // hide_gui
  bool (*window_built)();                                // the main window exists
  void (*single_step_mode)();                            // the single-step tool mode, under the toolkit lock
  void (*set_mode)();                                    // the SET tool mode and its view, likewise
  void (*gp_mode)();                                     // the GP results view, likewise
  void (*refresh_path_view)();                           // repaints the path canvas
  bool (*take_screenshot)(const std::string& filename);  // take_maincanvas_screenshot
};

// The module, loaded the first time (a module linked into the program is used as it is); null
// after the ERROR line when it cannot be found or loaded.
const WindowModule* window_module();
// The module when it is loaded already; null otherwise (loads nothing).
const WindowModule* loaded_window_module();
// Called once by the module as it is loaded.
void set_window_module(const WindowModule* module);

// Takes the user's locale for text, but keeps numbers in the C form that every written file
// needs (the module keeps the toolkit from changing the locale later). Called before any other
// thread starts.
void prepare_locale();
