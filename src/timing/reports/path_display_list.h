// The timing-path display list: the points of the one timing path the graphical interface
// shows (the path canvas draws the chain of pins with their arrivals, the layout canvas draws it
// over the placed design). Writers hold pathdrawbuffermutex for exactly the appender call; the
// painters hold it while they read.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct pathdrawbuffer_record {
  const KeyName* name = nullptr;  // the gatepin's name in the gatepin table (not owned)
  int isport = 0;                     // 1: a top-level I/O port
  char isoutput = 0;                  // 1: a component output pin or an output port
  double x = 0, y = 0;                // component corner, or the placed pin position
  double width = 0, height = 0;       // cell size (exchanged when rotated), or the pin size by side
  double arrival = 0;                 // arrival of the transition followed here
  double wirelength = 0;              // Manhattan distance to the neighbour point on the driving side
};

extern std::vector<pathdrawbuffer_record> pathdrawbuffer;  // pathdrawbuffersize = size()
extern std::mutex pathdrawbuffermutex;
// Index in its family of the top-N entry shown (0 for a user path), and which path it is:
// 0 longest delay, 1 shortest delay, 4 a user path.
extern uint64_t currentpath;
extern int currentpathtype;

// Entry k of the longest (shortest) delay family, from its endpoint back to its start, walked
// over the setup (hold) table. transition: 0 fall, 1 rise, other: rise when the endpoint's rise
// arrival is the later one. A missing family or k out of range prints its ERROR line and leaves
// the list as it was. mode 0 replaces the list (the only mode).
void append_longest_delay_path_to_pathdrawbuffer(uint64_t k, int mode, int transition, int step);
void append_shortest_delay_path_to_pathdrawbuffer(uint64_t k, int mode, int transition, int step);
// A path given as gatepins in order, arrivals from the setup table, starting on rise
// (transition 1) or fall. Empties the longest-delay family, whose paths the list no longer
// shows.
void append_path_to_pathdrawbuffer(const std::vector<hashref>& gatepins, int transition, int step);
void clear_pathdrawbuffer();
