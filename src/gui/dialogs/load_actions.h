// The load actions of the main window: each is a file chooser plus a body that takes the chosen
// path. The bodies run the console commands' engines on the console thread (the tests call
// them directly); the actions ask the clear-design question where the console commands refuse.
#pragma once

#include <string>
#include <vector>

// The chooser of the load actions: modal, over the main window, starting in ".", "gtk-cancel"
// and "gtk-open". The chosen paths; none when anything but Open answered it.
std::vector<std::string> choose_load_paths(const char* title, bool folder, bool multiple);

// Bodies: 0 when loaded, -1 after the console line and the error box.
int loadverilogbody(const std::string& path);
int loaddefbody(const std::string& path);
int loaddesignactionbody(const std::string& folder);
void sourcetclscriptbody(const std::string& path);

// The menu actions.
void loadverilogaction();
void loaddefaction();
void loaddesignaction();
void sourcetclscriptaction();
