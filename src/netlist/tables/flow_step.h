// Flow steps: the six design copies every per-step table holds, selected by currentflowstep.
#pragma once

#include <array>
#include <cstdint>

constexpr int FLOWSTEPNUM = 6;

// The active flow step, 0..5.
extern int currentflowstep;

// Per-flow-step state: one entry per step, indexed by the step.
template <class T>
using per_flow_step = std::array<T, FLOWSTEPNUM>;

// "Synthesis", "Placement", ... for 0..5; nullptr otherwise.
const char* flowstep_name(int step);

// Prints the name of a flow step with no line end; nothing for an out-of-range step.
void print_flowstep(int step);

// Vertical integration mode: 0 2D (flow steps), 1 2.5D, 2 3D (the six slots hold die tiers).
extern int currentvintegrationmode;

// The DEF and SDF loads' counters: the components of the last DEF load and the gatepins the last
// SDF load annotated, whose ratio the second load of the pair reports. A change of flow step or
// tier resets both.
extern uint64_t defcomponents, sdfnets;
// Prints "INFO: SDF Net to DEF Component Ratio is %.2f" when both counters are set.
void report_sdf_def_ratio();
