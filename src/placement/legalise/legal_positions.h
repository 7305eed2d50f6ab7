// Where every component legally stands while a legaliser runs (legalcomponenthash of
// placement_positions.h): the component table keeps the global placement, from which
// displacements are measured, until a phase writes its result back.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The cells whose legal position a try changes, with those positions.
struct modifiedcomponents_list {
  std::vector<hashref> components;
  std::vector<double> x, y;
  size_t count() const { return components.size(); }
  void clear() {
    components.clear();
    x.clear();
    y.clear();
  }
  void push(hashref c, double cx, double cy) {
    components.push_back(c);
    x.push_back(cx);
    y.push_back(cy);
  }
};

// Allocates the table of the slot and fills it with the components' stored positions.
void init_legalcomponenthash(int slot);
// Every used slot back to its component's stored position.
void restore_legalcomponenthash(int slot);
void clear_legalcomponenthash(int slot);
void update_legalcomponenthash(int slot, const modifiedcomponents_list& list);
void set_legal_position(int slot, hashref c, double x, double y);
