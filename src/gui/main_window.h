// The main window. Its menus, canvases and dialogs are built on this frame.
#pragma once

// Prints "Starting Talvo GUI...", initialises the toolkit and shows the main window; closing it
// ends the main loop. Returns true when the toolkit is initialised (its main loop can run), even
// if the window could not be built; false without a display.
bool start_gui();

// The UI description file: $Talvo_INSTALL_DIR/ui/quenda-ui.xml, else next to or above the
// executable's directory (a build tree).
const char* ui_description_path();
