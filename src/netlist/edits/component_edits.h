// Rewiring edits: detaching a load from its driver, connecting loads to a driver, inserting a
// new component wired to given drivers and loads, replication, triple-modular redundancy
// with NAND voters, and swapping the drivers of two inputs of one component.
//
// Each checks everything it needs before its first change: a refused edit (-1 after its
// ERROR line) leaves the netlist as it was. Touched gatepins and components are collected
// in the caller's lists when given (null when not wanted).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/edits/connection_edits.h"
#include "netlist/tables/design_tables.h"

// Process-wide counter of generated replica names.
extern uint64_t replicacellscount;

int disconnect_gatepin_from_driver_gatepin(uint64_t b, int s, uniquehashindiceslist* components,
                                           uniquehashindiceslist* gatepins, int step);

int connect_gatepins(uint64_t sb, int ss, const std::vector<hashref>& destinations, uniquehashindiceslist* components,
                     uniquehashindiceslist* gatepins, int step);

// One entry per input pin of the cell in library pin order (a none entry leaves that input
// unconnected); one successor list per output pin (missing or empty lists: no loads).
int insert_new_component(const std::string& name, uint64_t cellb, int cells, const std::vector<hashref>& predecessors,
                         const std::vector<std::vector<hashref>>& successors, uint64_t& outb, int& outs, int step);

// name empty: a generated "Vuruzavuvudar_REPLICA_<n>".
int replicate_component(uint64_t b, int s, const std::vector<std::vector<hashref>>& successors,
                        const std::string& name, uint64_t& outb, int& outs, int step);

// The NAND2 and NAND3 cells of the timing library (smallest of their class). 1 when found.
int identify_NAND2_lib_cell(uint64_t& b, int& s);
int identify_NAND3_lib_cell(uint64_t& b, int& s);

int tmr_component(uint64_t b, int s, int step);

int swap_component_pins_predecessors(uint64_t b1, int s1, uint64_t b2, int s2, int step);
