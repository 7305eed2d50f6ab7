// Netlist-wide setting of the connected-component net model. (The walks' own setting,
// reachablecomponentsusespecialnets, is a shell global: shell/shell_state.h.)
#pragma once

// 1: a multi-output component whose net reaches a top-level output keeps its own
// connected-component net (0 at start).
extern int separatemutipleoutputcomponentnetstoPOs;
