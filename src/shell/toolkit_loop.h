// The window toolkit's own main loop, handed to the shell by the window once its toolkit is up
// (the shell itself never links the toolkit): run_main_loop(true) runs it, quit_main_loop ends it.
#pragma once

// `run` runs the loop on the calling thread until `quit`, which is safe from any thread, ends it;
// `run` calls mark_main_loop_running from inside the loop, once it turns. Given while the shell's
// own wait runs (a window started from the console), the main thread goes over to the toolkit's loop.
void set_toolkit_loop(void (*run)(), void (*quit)());
void mark_main_loop_running();
