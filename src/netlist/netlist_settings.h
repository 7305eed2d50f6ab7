// Netlist-wide settings of the walks and of the connected-component net model.
#pragma once

// 1: the reachability walks also cross special nets (1 at start).
extern int reachablecomponentsusespecialnets;
// 1: a multi-output component whose net reaches a top-level output keeps its own
// connected-component net (0 at start).
extern int separatemutipleoutputcomponentnetstoPOs;
