// The load actions of the main window: each is a file chooser plus a body that takes the chosen
// path. The bodies run the console commands' engines on the console thread (the tests call
// them directly); the actions ask the clear-design question where the console commands refuse.
#pragma once

#include <string>
#include <vector>

// The chooser of the load actions: modal, over the main window, starting in ".", "gtk-cancel"
// and "gtk-open". The chosen paths; none when anything but Open answered it.
std::vector<std::string> choose_load_paths(const char* title, bool folder, bool multiple);

// An SDF file (`sdf`) or an STA report into the step: the counting pass, then the filling pass
// onto the step's gatepin table, built at the count when the step has none. With
// `refusesmalltable` a table with fewer buckets than the count refuses the file (the load
// actions' order rule). A failing pass leaves the step as it was. 0, or -1 after the lines.
int load_annotation_file(const std::string& path, int step, bool sdf, bool refusesmalltable);

// Bodies: 0 when loaded, -1 after the console line and the error box.
int loadlefbody(const std::vector<std::string>& paths);
// Onto a loaded timing library the files become one more corner.
int loadlibbody(const std::vector<std::string>& paths);
int loadstabody(const std::string& path);
int loadsdfbody(const std::string& path);
int loadverilogbody(const std::string& path);
int loaddefbody(const std::string& path);
int loaddesignactionbody(const std::string& folder);
void sourcetclscriptbody(const std::string& path);

// The menu actions.
void loadlefaction();
void loadlibaction();
void loadstaaction();
void loadsdfaction();
void loadverilogaction();
void loaddefaction();
void loaddesignaction();
void sourcetclscriptaction();
