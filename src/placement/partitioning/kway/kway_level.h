// What the effort of a k-way refinement level sets: the density of the candidate moves and the
// time-out of an iteration.
#pragma once

int get_kwaypartitioning_level_heap_size_strategy(int effort, int fs);
int get_kwaypartitioning_level_timeout_value(int effort, int fs);
