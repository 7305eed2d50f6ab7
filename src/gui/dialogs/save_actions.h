// The save and export actions of the main window: guards with their boxes, a save chooser,
// and a body that writes the chosen path with the console command's own writer (the tests call
// the bodies).
#pragma once

#include <string>

// The chooser of the save actions: modal, over the main window, starting in "."; the chosen
// path, empty when anything but the accept button answered it.
std::string choose_save_path(const char* title, bool folder);

// Writes the design directory of the current flow step into the folder, as save_design does.
// 0, or -1 after the writer's lines.
int savedesignactionbody(const std::string& folder);
// The body of a single export action by its action name (SaveDEFAction, SaveCellGroups, ...):
// the console command's file. 0, or -1 after its lines (also for an unknown name).
int saveexportbody(const char* action, const std::string& path);

// The menu actions.
void savedesignaction();
// Every single export: the row's action name picks its guards, title and writer.
void saveexportaction(const char* action);
