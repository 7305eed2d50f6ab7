// The SPEF reader: parasitics files into the RC nets of the drivers of a flow step.
//
// Every net described in a file becomes the RC net of its driver gatepin (a component output
// pin, or a top-level input port). Nodes that stand for gatepins are named by the gatepin's
// key, so the driver's node becomes the net's driver node and receiver nodes are bound to
// their pins. Capacitors are grounded; a coupling capacitor becomes a grounded capacitor of
// twice its value at its first node. Values are scaled to pF and kOhm by the file's units.
//
// A load is all or nothing: the nets of every file of one load are built aside and stored
// only when all files were read without error.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"

extern per_flow_step<int> spefloaded;         // 1 after a complete SPEF load into the step, for either analysis
extern int ignoredcouplingcapacitorswarning;  // a coupling capacitor was read (until cleared)
// The nets of a file are read in parts of about this many bytes, on up to maxthreads threads.
extern size_t spefreadpartsize;

// Reads the files into the RC nets of the analysis (rcnet_analysis) of the step; the other
// analysis times with them too until a SPEF is loaded for it (timing_rcnet_analysis). False
// after the error lines when a file cannot be opened or holds an error; nothing is stored then.
bool load_spef_files(const std::vector<std::string>& files, int analysis, int step);

// The step's design goes: its RC nets and stores are released and its SPEF state reset.
void release_spef_step(int step);

// Drops every RC net of the step (both analyses, star nets included) and its SPEF state.
void clear_spef_data(int step);
