#pragma once

// A table kept for the length of one run of a command: the outermost scope opens it, scopes
// inside it share it, and the outermost one empties it on leaving. It serves only the flow step
// it was opened for.
template <class Modules>
struct run_cache {
  bool active = false;
  int step = 0;
  Modules modules;

  // True when this call opened the cache, and so must close it.
  bool open(int s) {
    if (active) return false;
    active = true;
    step = s;
    modules.clear();
    return true;
  }
  void close(bool owner) {
    if (!owner) return;
    active = false;
    modules.clear();
  }
  bool serves(int s) const { return active && step == s; }
};
