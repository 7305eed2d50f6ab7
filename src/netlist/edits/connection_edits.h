// The small operations every netlist edit is made of: the list of touched records, the
// live inserts that keep the side tables in step, connection-list edits, the driver of a
// gatepin, special-net conversions, and the drop of connectivity answers the edit made stale.
//
// Connection model kept by every edit: on an ordinary net each gatepin lists every other
// gatepin of the net; a net of HIGHFANOUT or more gatepins is a special net whose members
// hold its hashref and no connection list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/design_tables.h"

// ---- unique hash-indices list ----------------------------------------------------------
// Touched records of one edit, each once, in the order first met.
struct uniquehashindiceslist {
  std::vector<uint64_t> buckets;
  std::vector<int> slots;
  int count = 0;
};
// Each prints "ERROR: indiceslist is NULL" for a null list and does nothing else.
void init_uniquehashindiceslist(uniquehashindiceslist* list);
void clear_uniquehashindiceslist(uniquehashindiceslist* list);
void append_indices_to_uniquehashindiceslist(uniquehashindiceslist* list, uint64_t bucket, int slot);

// ---- live inserts ----------------------------------------------------------------------
// Insert into a loaded table; a bucket that must deepen grows with every registered side
// table. 0 and the new hashref; -1 and the existing hashref for a duplicate (gatepins only
// with check 1; components always, with the inconsistency message).
int insert_gatepin_and_resize_hashdepth_for_all_gatepinhash_related_hash_tables(int step, std::string_view name,
                                                                               uint64_t n, uint64_t& bucket,
                                                                               int& slot, int check);
int insert_component_and_resize_all_componenthash_related_hash_tables(int step, std::string_view name, uint64_t n,
                                                                      uint64_t libbucket, int libslot,
                                                                      uint64_t& bucket, int& slot);

// Gives a new component (already in its module's lists) the gatepins of its library pins of
// direction input or output, named "component/pin", with every cross reference a loaded
// design carries, and counts them. `pins` receives one gatepin per library pin (none for
// pins of other directions).
void create_component_pin_gatepins(int step, hashref component, hashref module, std::vector<hashref>& pins);
// Inserts a component named `key` of `libcell` into module `module`'s lists with its cross
// references. 0 and the hashref; -1 with the inconsistency message when the key exists.
int insert_component_into_module(int step, const std::string& key, hashref libcell, hashref module, hashref& out);
// Removes a record from its module's component or gatepin list (deleted records leave no
// stale entries behind).
void remove_component_from_module_lists(int step, hashref module, hashref component);
void remove_gatepin_from_module_lists(int step, hashref module, hashref gatepin);

// ---- connection lists ------------------------------------------------------------------
// 1 when an entry equal to `from` was overwritten by `to` (own list first, then the member
// list of the gatepin's special net); 0 when none was found.
int replace_gatepin_connection(uint64_t b, int s, hashref from, hashref to, int step);
// Removes every entry equal to one of `removal` from the gatepin's own list, or from its
// special net's member list when it has no list of its own. Order of survivors is kept.
void remove_gatepin_connections(hashref g, const std::vector<hashref>& removal, int step);
// Detaches `loads` from the net of `driver`; loads detached together stay one net.
void remove_gatepins_from_gatepin_and_gatepincons(hashref driver, const std::vector<hashref>& loads, int step);
// The driver of a gatepin in its own module: 0 and the driver, -1 when there is none.
int get_gatepin_moduleport_or_component_output_predecessor(uint64_t b, int s, uint64_t& outb, int& outs, int step);
inline int gatepin_driver(hashref g, hashref& driver, int step) {
  hashref_out found{driver.bucket, driver.slot};
  const int result = get_gatepin_moduleport_or_component_output_predecessor(g.bucket, g.slot, found.bucket, found.slot, step);
  driver = found;
  return result;
}

// The wire a gatepin on one wire only (a component pin or a top-level port; a module port
// belongs to the wires on both of its sides) sits on, itself included: the gatepin and its list,
// or the members of its special net and the port that net is named after. Empty when it is on
// no wire.
std::vector<hashref> wire_members(int step, hashref g);

// Releases a gatepin's connection list and its per-connection delays.
void release_gatepin_connections(GatepinRec& g);
// True when `partner` is in the gatepin's list.
bool gatepin_lists(const GatepinRec& g, hashref partner);
// True when g is in the special net's member list.
bool specialnet_has_member(int step, hashref net, hashref g);

// ---- special nets ----------------------------------------------------------------------
// Stores a new special net (no duplicate-name test). False when the step has no special-net
// buckets.
bool create_specialnet(int step, const std::string& name, hashref& out);
bool specialnets_available(int step);
// Turns the ordinary net of `holder` (holder and its list) into the special net `name`; the
// holder is appended to the members unless `holderinlist` is false.
hashref convert_net_to_specialnet(int step, const std::string& name, hashref holder, bool holderinlist);
// Dissolves special net `net` into the ordinary net of `driver` and its members (the driver
// listed once, whether or not it was a member) and frees the special net's slot. A driver that
// is no member (the port the net is named after) keeps the list of its other side.
void dissolve_specialnet(int step, hashref net, hashref driver);

// ---- module ports ----------------------------------------------------------------------
// The direction of the port that a direct module port gatepin stands for, or -1 when the
// gatepin is not a direct module port; `module` receives its module.
int direct_moduleport_direction(int step, hashref g, hashref& module);
// Library pin direction of a component pin gatepin, or -1 when it is not a component pin.
int component_pin_direction(int step, hashref g);

// ---- connectivity answers --------------------------------------------------------------
// Drops the cached successor and predecessor lists of every gatepin on the flat nets of the
// given gatepins (across module ports), and the unconnected-module-port analysis; then tells
// the edit listeners that these gatepins were rewired. Every edit calls it once its
// connections (or a component's cell) are final.
void drop_connectivity_answers(int step, const std::vector<hashref>& gatepins);
void drop_connectivity_answers(int step, const uniquehashindiceslist& gatepins);

// What a netlist edit tells the subsystems that keep data per gatepin beside the netlist (the
// timing tables and their incremental queues): Rewired, the gatepins whose connections or cell
// just changed; Removing, gatepins about to be deleted, whose slots a later edit may reuse.
enum class NetlistEdit { Rewired, Removing };
using NetlistEditListener = void (*)(int step, const std::vector<hashref>& gatepins, NetlistEdit what);
// Listeners run in registration order. Returns true, for registration by a static initialiser.
bool add_netlist_edit_listener(NetlistEditListener listener);
void notify_netlist_edit(int step, const std::vector<hashref>& gatepins, NetlistEdit what);

// Brings the connected-component net model of the placement (placement/ccnets) up to date
// after an edit changed the nets of the given gatepins; every edit calls it once its
// connections are final. Nothing while the step has no model.
void refresh_connected_components_after_edit(int step, const uniquehashindiceslist& components,
                                             const uniquehashindiceslist& gatepins);
void refresh_connected_components_after_edit(int step, const std::vector<hashref>& components,
                                             const std::vector<hashref>& gatepins);
