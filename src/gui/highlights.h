// The highlight list: marks drawn over the layout view (components, cell-group cluster boxes,
// multi-level clusters, radiation-hardened group members), kept beside the layout display list
// and guarded by the same lock. Records keep the display list's form; their kinds are 10 to 14.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "placement/displaylist/drawbuffer.h"

enum highlight_kind {
  HIGHLIGHT_COMPONENT = 10,
  HIGHLIGHT_CELLGROUP_CLUSTER = 11,
  HIGHLIGHT_MLCLUSTER = 12,
  HIGHLIGHT_RH_MEMBER = 13,
  HIGHLIGHT_RH_VIOLATOR = 14
};

// Guarded by g__drawbuffermutex_lock; empty when nothing is highlighted.
extern std::vector<drawbuffer_record> highlightdrawbuffer;
inline uint64_t highlightdrawbuffersize() { return highlightdrawbuffer.size(); }

// A record of `kind` at the component's corner, library size and orientation; false when the
// current flow step has no component of that name.
bool component_highlight_record(const std::string& name, int kind, drawbuffer_record& out);

// The box of the cell-group cluster that holds a component, in the current flow step.
enum class cluster_box_result { ok, no_component, no_cluster, no_parent, no_row };
// On ok: the record (kind 11, named after the cluster's group), the cluster's index and group
// name; on no_parent and no_row the index and name are still given where known.
cluster_box_result cellgroup_cluster_highlight(const std::string& component, drawbuffer_record& out,
                                               uint64_t& cluster, std::string& groupname);

// Each of these takes the lock itself.
void append_highlight(drawbuffer_record record);
// Removes the first record of any kind with the name; false when there is none.
bool remove_first_highlight(const std::string& name);
bool highlight_exists(const std::string& name);
bool highlights_empty();
// Empties the list; false when it already was empty.
bool clear_highlight_list();
// Records appended since the program started: a view that drops the list later can tell whether
// marks of another design were added meanwhile.
uint64_t highlights_appended();
// The names in list order.
std::vector<std::string> highlight_names();

// Moves component marks to their components' current positions (the caller holds the lock).
// Stops at the first record that cannot be followed, with its ERROR line.
void update_highlightdrawbuffer();
