// The box legalisation that follows each step of a legalising multi-level run: the level's
// clusters over the core, then each cluster's member clusters over its box. A step whose boxes do
// not fit is tried again with neighbours allowed to overlap a little more each time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Retries stop before an allowed overlap reaches a whole box (or after this many tries).
constexpr int MLBOX_MAXTRIES = 50;

// Calls `legalise` until it succeeds, raising both allowed overlaps by 0.02 after each failure
// (the raised values stay for later runs). False, after an ERROR line naming `scope`, when the
// overlaps or the tries run out.
bool retry_mlbox_legalisation(const std::string& scope, const std::function<bool()>& legalise);

// The boxes of the step just placed (currentMLGPscope -2: `scope`, the level's clusters, over
// the core; else that cluster's member clusters over its box), in the selected order.
bool legalise_mlstep_boxes(int step, int order, const std::vector<uint64_t>& scope);
