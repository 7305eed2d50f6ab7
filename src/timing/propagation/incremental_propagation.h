// Incremental forward updates after a local change (a cell moved, resized or buffered, a
// constraint edited): the drivers queued in the table's delay queue are annotated again and
// the change is carried forward until a driver's values come out exactly as before; the pins
// where it stopped, and the end points it reached, are queued for the required-time update.
#pragma once

#include <cstddef>
#include <cstdint>

class TimingTable;

// Queued drivers in ascending level, one wave each; a cell output is annotated again for
// every changed input that reaches it. 0 (also for an empty queue: nothing changes), or -1
// after an ERROR line (a receiver without gatepin discards the analysis).
int incremental_update_delay_prepare_RAT_TopoSort(TimingTable& table, int step, int corner, uint8_t save);
int incremental_update_delay_longest_prepare_RAT_TopoSort(int step, int corner, uint8_t save);
int incremental_update_delay_shortest_prepare_RAT_TopoSort(int step, int corner, uint8_t save);

// Queued drivers in level buckets of the last full run, each driver annotated at most once,
// after all its changed fan-in. Without a queue or a level table nothing changes. A pin
// whose level lies outside the last full run's levels, or not above the level being
// processed, waits in the last (or the current) bucket. 0, or -1 as above.
int incremental_update_delay_levelised(TimingTable& table, int step, int corner, uint8_t save);
int incremental_update_delay_levelised_longest(int step, int corner, uint8_t save);
int incremental_update_delay_levelised_shortest(int step, int corner, uint8_t save);

// The placer's timing update of the setup or hold table: the levelised forward update, then the
// levelised required-time update of what it queued (`ratflag` its propagate switch), so that
// slacks and the total negative slack are current on return. Any other table: nothing. 0, or
// -1 when either update failed.
int update_timing(TimingTable* table, int step, int corner, int ratflag, uint8_t saveflag);

// True when the pins the queued drivers of the table's delay queue reach (forward, through
// combinational cells, up to the end points) are more than `share` of the step's gatepins and
// more than `minimum`: an incremental update of so large a cone costs more than a full analysis.
// The walk stops once the count passes both.
bool incremental_cone_exceeds(const TimingTable& table, int step, int corner, double share, size_t minimum);
