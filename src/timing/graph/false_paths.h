// False paths: the requests of set_false_path (start, intermediate and end pins, each for the rise
// and/or fall edge) and the per-gatepin bit word that says which edges of a pin lie on a false
// path. Applying a request marks candidates on its pins and in their cones (the timing engine's
// driver and backward walk) and then walks forward from its start pins (here), leaving the false
// rise and/or fall bit on the pins of the false paths; the propagation ignores those edges.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// The bits of a gatepin's false-path word (and of a request entry, which names its edges).
enum false_path_bit {
  FALSE_RISE = 0x01,
  FALSE_FALL = 0x02,
  FROM_CANDIDATE_RISE = 0x04,
  FROM_CANDIDATE_FALL = 0x08,
  THROUGH_CANDIDATE_RISE = 0x10,
  THROUGH_CANDIDATE_FALL = 0x20,
  TO_CANDIDATE_RISE = 0x40,
  TO_CANDIDATE_FALL = 0x80
};

struct falsepath_entry {
  hashref gatepin;
  int bits = 0;
};

struct falsepathrequests_record {
  std::vector<falsepath_entry> from;
  std::vector<falsepath_entry> through;
  std::vector<falsepath_entry> to;
  uint8_t active = 0;  // 1 while the request is in force
};
using falsepath_requests = std::vector<falsepathrequests_record>;  // count = size()

extern falsepath_requests falsepathrequestslongest;   // setup requests
extern falsepath_requests falsepathrequestsshortest;  // hold requests
falsepath_requests& false_path_requests(const TimingTable& table);

// Appends an empty active request. Nothing for a null array.
void allocate_false_path_request(falsepath_requests* requests);
// Append one entry to a request's list; only on one of the two request arrays with an index
// below its count.
void insert_false_path_request_from_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot, int bits);
void insert_false_path_request_through_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot,
                                               int bits);
void insert_false_path_request_to_gatepin(falsepath_requests* requests, int index, uint64_t bucket, int slot, int bits);
// Drops the last request (a set_false_path that could not complete it).
void remove_false_path_request_from_list_tail(falsepath_requests* requests);
// Empties one request's lists and makes it inactive (same validity test as the inserts).
void clear_false_path_request(falsepath_requests* requests, int index);
// Releases every request, the last first.
void clear_false_path_requests_list(falsepath_requests* requests);

// The forward walk of one request on the setup table: the next frontier holds the request's
// start pins. Level by level, the component input pins each start or reached cell output drives
// are marked by the request's mode (through and to entries: pins that are both through- and
// to-candidates; through only: through-candidates; else to-candidates) and the walk goes on
// through their cells unless a cell is sequential or the pin became false for both edges. Each
// gatepin is expanded once per walk (the marks do not depend on the path that reached it). 0, or
// -1 after the error exit of the setup table (a reached pin without gatepin).
int forward_BFS_falsepath_candidates_longest(bool hasthrough, bool hasto, int step);
// The same walk on the table of either analysis (the hold requests walk the hold table).
int forward_BFS_falsepath_candidates(TimingTable& table, bool hasthrough, bool hasto, int step);
// Keeps only the false rise and fall bits of every gatepin.
void invalidate_false_path_candidates(TimingTable& table, int step);

// Reports.
void dump_false_path_requests(const falsepath_requests* requests, int step);
void dump_false_path_request_gatepins(const TimingTable& table, int index, int step);
void dump_false_path_gatepins(const TimingTable& table, int step);
void dump_delaygatepinhash_false_paths_info(const TimingTable& table, int step);
void dump_false_path_type(int bits);
