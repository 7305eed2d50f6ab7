#include "netlist/tables/side_table.h"

#include <algorithm>
#include <mutex>

namespace {
// Threaded placement steps make and drop their own side tables while siblings do the same.
std::mutex registrylock;

// Never destroyed: a table held by a global of another file (a per-step array filled at run
// time) can be destroyed at exit after these lists would be, and still unregisters itself.
std::vector<SideTableBase*>& registry(SideTableKind kind) {
  static auto* gatepins = new std::vector<SideTableBase*>;
  static auto* components = new std::vector<SideTableBase*>;
  static auto* modules = new std::vector<SideTableBase*>;
  switch (kind) {
    case SideTableKind::Gatepin: return *gatepins;
    case SideTableKind::Component: return *components;
    case SideTableKind::Module: break;
  }
  return *modules;
}

void grow_all(SideTableKind kind, uint64_t b, int olddepth, int newdepth, int flowstep) {
  std::lock_guard<std::mutex> hold(registrylock);
  for (SideTableBase* t : registry(kind)) {
    if (!t->exists()) continue;
    if (t->step() >= 0 && t->step() != flowstep) continue;
    t->grow_bucket(b, olddepth, newdepth);
  }
}
}  // namespace

SideTableBase::SideTableBase(SideTableKind kind, int step) : kind_(kind), step_(step) {
  std::lock_guard<std::mutex> hold(registrylock);
  registry(kind).push_back(this);
}

SideTableBase::~SideTableBase() {
  std::lock_guard<std::mutex> hold(registrylock);
  auto& r = registry(kind_);
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

void gatepinhash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep) {
  grow_all(SideTableKind::Gatepin, b, olddepth, newdepth, flowstep);
}

void componenthash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth,
                                                                 int flowstep) {
  grow_all(SideTableKind::Component, b, olddepth, newdepth, flowstep);
}

void modulehash_resize_hashdepth_for_all_related_hash_tables(uint64_t b, int olddepth, int newdepth, int flowstep) {
  grow_all(SideTableKind::Module, b, olddepth, newdepth, flowstep);
}
