// Connections between placeable modules (one per net connection from a driving module port
// to a port of another module), mapped onto the floorplan tree as weighted connections between
// the centres of node rectangles, and the floorplan cost: weighted total Manhattan length of
// those connections plus a weighted count of their crossings.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct fpmodulecons_record {
  hashref source;
  int sourceport = 0;
  hashref destination;
  int destinationport = 0;
};

struct fpcons_record {
  uint64_t source = 0, destination = 0;  // tree nodes; the pair is unordered
  uint64_t weight = 0;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // centres of the two node rectangles
};

extern std::vector<fpmodulecons_record> Fpmodulecons;
extern std::vector<fpcons_record> Fpcons;
extern double WLweightparam;  // weight of the length in the cost
extern double FIweightparam;  // weight of the crossings

void extract_intermodule_connections(int mode, int step);
void dump_intermodule_connections(int step);
void clear_intermodule_connections();
// The tree node of a module, 0 when none.
uint64_t find_plmodule_in_fptree(hashref module, int step);
void create_fptree_connections(int step);
void update_fptree_connections();
void dump_fptree_connections(int step);
void clear_fptree_connections();
// The cost (its two INFO lines printed).
double compute_fptree_connections_cost();
// The cost terms without printing: total wirelength and flyline crossings.
void fptree_connections_cost_terms(double& twl, double& tfi);
