// Allocation that stops the process on exhaustion. The binary is linked with
// --wrap=malloc,calloc,realloc, so every malloc/calloc/realloc of the program's own code reaches
// the wrappers below; C++ `new` reaches allocation_failure through the new-handler.
#pragma once

#include <cstddef>
#include <functional>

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

// Starts the process again, once, with the allocator set to give the heaps 2 MiB pages
// (unless the environment already sets the allocator's tunables). Returns when it did not;
// then, with that setting and `largesteps`, the heaps grow in large steps from now on
// (heap_in_large_steps), as a program that holds its data on its main thread wants.
void restart_with_large_heap_pages(char** argv, bool largesteps = true);

// With the setting of the restart, makes the heaps grow 64 MiB at a time from now on, so that
// they are backed by 2 MiB pages throughout. Nothing under any other setting.
void heap_in_large_steps();

// For a program that holds its data on one thread other than the main one: makes the heaps of
// `workers` threads in small steps, then the steps large, then runs `claim`, which must start
// that thread and return once the thread has allocated.
void set_up_thread_heaps(unsigned workers, const std::function<void()>& claim);

// The heaps set_up_thread_heaps made in small steps take 2 MiB pages too from now on: for a
// design large enough that the workers' share of it is worth the pages. Idempotent.
void large_pages_for_thread_heaps();
