// Nets ordered by size or by half-perimeter wirelength: the list of every pin-level net sorted
// by decreasing size, and top-N lists kept in decreasing order while the nets are scanned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/netmetrics/net_boxes.h"

// One net of a list: a top-level port net (kind 0, key = port index) or a component net
// (kind 1, key = component bucket, with its slot and, pin-level, the library pin).
struct net_entry {
  uint64_t key = 0;
  int slot = 0;
  int pin = 0;
  int kind = 0;
  uint64_t size = 0;
};

// Every port pin-level net (pin -1), then every component output-pin net, sorted by decreasing
// size; stable within a chunk, and beyond 10000 entries eight chunks are sorted in parallel and
// merged, the later chunk's entry first on equal sizes. `out` must be empty (else its ERROR line
// and false). The caller has the pin-level tables extracted.
bool get_largest_size_nets(std::vector<net_entry>& out, int step);
// Sorts entries by decreasing size as get_largest_size_nets does.
void sort_largest_size_nets(std::vector<net_entry>& entries);

// A top-N list: n entries with zero keys, in decreasing order of value; a candidate goes before
// the first strictly smaller value and the last entry drops out.
struct topn_list {
  explicit topn_list(size_t n) : entries(n), values(n, 0.0) {}
  void offer(const net_entry& e, double value);
  std::vector<net_entry> entries;
  std::vector<double> values;
};

// The top-N lists; each extracts (and, when no port module was recorded, borrows) the tables
// it reads. The wirelength lists set THPWL and IOHPWL over every net they consider; nets that
// are top-level output nets of a component are counted under their port only.
void get_largest_size_cccomponenthash_nets(topn_list& list, int step);
void get_largest_size_moduleportscc_nets(topn_list& list, int step);
void get_largest_CCs_HPWL_cccomponenthash_nets(topn_list& list, int step);
void get_largest_size_cccomponenthashp_nets(topn_list& list, int step);
void get_largest_size_moduleportsccp_nets(topn_list& list, int step);
void get_largest_HPWL_cccomponenthashp_nets(topn_list& list, int step);

// The same four with the unplaced members of a level-0 cell group standing for one object at
// their cluster's point: the cluster numbering and sizes are made for the call and dropped
// after it (a numbering that existed before is replaced).
void get_largest_size_moduleportscc_nets_cellgroups(topn_list& list, int step);
void get_largest_size_cccomponenthash_nets_cellgroups(topn_list& list, int step);
void get_largest_CCs_HPWL_cccomponenthash_nets_cellgroups(topn_list& list, int step);
void get_largest_HPWL_cccomponenthashp_nets_cellgroups(topn_list& list, int step);
// The pin-level nets of grouped cells (not top-level I/O nets, HPWL not 0) by HPWL; the number
// of such nets, listed or not. The caller has the cluster numbering made.
uint64_t get_largest_HPWL_cccomponenthashp_nets_grouped_cells(topn_list& list, int step);

// The same list over and over while only some cells move: the lengths of the grouped cells'
// nets are kept, and a list measures again only the nets of the cells marked moved and of the
// grouped cells whose nets hold them, offering every net in the order the full list does (the
// same list). The nets are found again when the pin-level tables or the design change.
class grouped_net_lengths {
 public:
  uint64_t list(topn_list& list, int step);
  // The components whose places changed since the last list.
  void moved(const std::vector<hashref>& components);

 private:
  struct kept {
    int libpin = 0;
    uint64_t size = 0;
    double hpwl = 0;
  };
  void build(int step);
  void measure(size_t i, int step);
  int step_ = -1;
  const void* table_ = nullptr;
  const void* ports_ = nullptr;
  uint64_t count_ = 0;
  std::vector<hashref> components_;  // the grouped cells, in table order
  std::vector<std::vector<kept>> nets_;
  std::vector<char> dirty_;
  size_t records_ = 0;
  std::vector<uint32_t> position_;  // by record number (UINT32_MAX: not a grouped cell)
  // By record number: the grouped cells whose nets hold the component (offsets into readers_).
  std::vector<uint32_t> readersfirst_, readers_;
  std::unique_ptr<PortDrivers> drivers_;  // made with the nets
  std::vector<pinnet_box> boxes_;         // scratch of a measure
};
// The top-level ports whose CC net star (the port and the distinct objects on its net, the
// members of one level-0 group counting once) has at least `threshold` points; a net without
// component entries has star size 0. Needs the port CC table and the cluster numbering.
uint64_t get_totalccstarmoduleports_cellgroups(uint64_t threshold, int step);
