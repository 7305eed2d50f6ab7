// SPICE decks of one SET scenario, to check generation and propagation with a circuit
// simulator: the struck driver with its RC net, the strike and its receivers (generation deck);
// the same strike on the driver's equivalent-resistance model (model deck); and the cells the
// propagated pulse crossed, driven from one input (traversed-components deck).
#pragma once

#include <string>
#include <vector>

#include "timing/interconnect/decks/spice_decks.h"

// Each writes the whole deck or nothing (after its ERROR line): false then.
bool saveSETgenerationSPICEdeckfile(spice_deck_tables& tables, const std::string& path, int index,
                                    const std::vector<std::string>& files, double vdd, const std::string& power,
                                    const std::string& ground, bool spectre);
bool saveSETgenerationmodelSPICEdeckfile(const spice_deck_tables& tables, const std::string& path, int index,
                                         const std::string& power, double vdd, const std::string& ground,
                                         bool spectre);
// pwl: the text of the input source ("PWL(...)"), empty for a place holder.
bool saveSETscenariotimingpointstoSPICEdeckfile(spice_deck_tables& tables, int index, const std::string& power,
                                                const std::string& ground, const std::string& path,
                                                const std::vector<std::string>& files, double vdd, bool spectre,
                                                const std::string& pwl, bool includewires);
