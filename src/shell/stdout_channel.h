// Tcl's standard output written through the C library's stdout, so that `puts` and the
// program's printf lines share one buffer and reach a pipe or a log file in the order written.
#pragma once

// Makes the calling thread's Tcl stdout channel write into stdout. Call before creating the
// thread's interpreter.
void route_tcl_stdout_through_stdio();
