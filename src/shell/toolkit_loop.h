// The window toolkit's own main loop, handed to the shell by the window once its toolkit is up
// (the shell itself never links the toolkit): run_main_loop(true) runs it, quit_main_loop ends it.
#pragma once

// `run` runs the loop on the calling thread until `quit`, which is safe from any thread, ends it.
void set_toolkit_loop(void (*run)(), void (*quit)());
