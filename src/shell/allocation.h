// Allocation that stops the process on exhaustion. The binary is linked with
// --wrap=malloc,calloc,realloc, so every malloc/calloc/realloc of the program's own code reaches
// the wrappers below; C++ `new` reaches allocation_failure through the new-handler.
#pragma once

#include <unistd.h>

#include <cstddef>

extern "C" {
void* __wrap_malloc(size_t size);
void* __wrap_calloc(size_t count, size_t size);
void* __wrap_realloc(void* ptr, size_t size);
}

// Prints "ERROR: Unable to Allocate Memory (<which>)!", the backtrace (also to its file),
// "Exit..." and ends the process with status 1.
[[noreturn]] void allocation_failure(const char* which);

// Makes a failing `new` end the process the same way.
void install_new_handler();

// Starts the process again, once, with the allocator set to give the heap 2 MiB pages and
// idle OpenMP threads set to sleep rather than spin (each unless the environment `envp`
// already sets it). Returns when it did not. Needs nothing but the C library: the program calls
// it before its libraries initialise.
void restart_with_runtime_settings(char** argv, char** envp = environ);

// Makes the calling thread's heap writable for its first megabytes at once, rather than a page
// at a time as it grows.
void prepare_thread_heap();
