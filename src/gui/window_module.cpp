#include "gui/window_module.h"

#include <dlfcn.h>

#include <atomic>
#include <clocale>
#include <mutex>

#include "shell/messages.h"
#include "shell/resource_paths.h"

namespace {
std::atomic<const WindowModule*> module{nullptr};
std::mutex loading;
constexpr const char* MODULE_FILE = "lib/talvo/talvo_gui.so";
}  // namespace

void set_window_module(const WindowModule* m) { module = m; }

const WindowModule* loaded_window_module() { return module.load(); }

const WindowModule* window_module() {
  if (const WindowModule* m = module.load()) return m;
  std::lock_guard<std::mutex> hold(loading);
  if (const WindowModule* m = module.load()) return m;
  const std::string path = find_resource(MODULE_FILE);
  if (path.empty()) {
    print_error("ERROR: Cannot find the window module %s.\n", MODULE_FILE);
    return nullptr;
  }
  // Loading it runs its registration, which sets the module; it stays loaded to the end.
  if (!dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
    print_error("ERROR: Cannot load the window module %s: %s\n", path.c_str(), dlerror());
    return nullptr;
  }
  const WindowModule* m = module.load();
  if (!m) {
    print_error("ERROR: The window module %s registered nothing.\n", path.c_str());
    return nullptr;
  }
  // The program's console and painter threads share the toolkit with its main loop.
  m->init_threads();
  return m;
}

void prepare_locale() {
  setlocale(LC_ALL, "");
  setlocale(LC_NUMERIC, "C");
}
