// Node-id files of reference netlists (a count line, then "<type> <node> <id> <reference>" per
// node) and the partition file written in their node order: one part per line, the part of the
// component or top-level port each node stands for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum tilos_node_type { TILOS_PORT = 0, TILOS_STDCELL = 1, TILOS_MACRO = 2, TILOS_MACRO_PIN = 3 };

struct tilos_node {
  std::string name;  // "<top>/<node>"
  uint64_t id = 0;
  int type = TILOS_PORT;
  hashref reference;  // the component, or for a port its top-level port
};

// Reads an id file for the step: every line checked first (four fields, a known type word, a
// whole id, as many nodes as the count), then each reference matched to a component or a
// top-level port of the design. False after the red ERROR line naming the file and the line, or
// the first reference the design does not have ("Inconsistency in TILOS Netlist Naming").
bool load_TILOS_HMETIS_IDs(const std::string& path, std::vector<tilos_node>& nodes, int fs);
// "%d\n" per node: the mlpartition of its component or port, -1 for one without a part. False
// after the file's ERROR line.
bool write_TILOS_hmetis_format_partitions(const std::string& path, const std::vector<tilos_node>& nodes, int fs);
