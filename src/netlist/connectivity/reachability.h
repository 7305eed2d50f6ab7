// Reachability walks: which components (and top-level ports) lie across the wiring from a
// gatepin or a special net, in one direction. A walk crosses direct connections, nets,
// special nets and module ports and stops at component pins.
//
// The single-threaded walks use the program-wide marks gatepinhashv and the flag
// reachablecomponentscalledfromspecialnet; the _MT twins take a mark set and a flag owned
// by the caller, so that several threads can walk one netlist side by side while nothing
// edits it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/netlist_settings.h"
#include "shell/shell_state.h"
#include "netlist/tables/visit_marks.h"

// reach_direction: 1 fan-out (library input pins met), 0 fan-in (library output pins met).
enum reach_direction { REACH_FANIN = 0, REACH_FANOUT = 1 };

// reachablecomponentscalledfromspecialnet (shell_state.h): 1 while a gatepin walk is
// entered from a special-net walk; 0 between walks.

// What a walk records.
enum class ReachVariant { Components, Pins, TopPorts };

class SpecialNetMemo;

// Everything one walk writes: the marks, the called-from-special-net flag, the result
// lists. The single-threaded walks use the program-wide marks and flag.
struct ReachContext {
  VisitMarks& marks;
  int& calledfromspecialnet;
  SpecialNetMemo* memo = nullptr;  // results kept per special net for the batch in progress
};

// Keeps, for one batch of walks over an unchanging netlist, what each special net reaches
// from clean marks, so that the sinks of a large special net do not each re-scan all its
// members. A kept result is used only where it equals what the walk would find (none of
// the gatepins it marks is marked yet, the flag is 0); otherwise the walk runs in full.
class SpecialNetMemo {
 public:
  explicit SpecialNetMemo(int step);
  ~SpecialNetMemo();
  SpecialNetMemo(const SpecialNetMemo&) = delete;
  SpecialNetMemo& operator=(const SpecialNetMemo&) = delete;

  struct Entry;
  Entry* find(hashref specialnet, ReachVariant v, int direction, int allios);
  Entry& add(hashref specialnet, ReachVariant v, int direction, int allios);
  VisitMarks& scratchmarks() { return scratch_; }
  int step() const { return step_; }
  uint64_t hits() const { return hits_; }
  void count_hit() { ++hits_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  VisitMarks scratch_;
  int step_;
  uint64_t hits_ = 0;
};

// While alive, the single-threaded walks of the program keep special-net results in `memo`.
// Batches (design checks, whole-design listings) open one; nothing may edit the netlist or
// change the walk settings while it is open.
class SpecialNetMemoScope {
 public:
  explicit SpecialNetMemoScope(int step);
  ~SpecialNetMemoScope();
  SpecialNetMemoScope(const SpecialNetMemoScope&) = delete;
  SpecialNetMemoScope& operator=(const SpecialNetMemoScope&) = delete;

 private:
  SpecialNetMemo memo_;
  SpecialNetMemo* previous_;
};

// ---- single-threaded walks -------------------------------------------------------------
void gatepin_reachable_components(uint64_t b, int s, int direction, hashref_list& components, int step);
void get_special_net_reachable_components(uint64_t b, int s, int direction, hashref_list& components, int step);
void gatepin_reachable_components_pins(uint64_t b, int s, int direction, hashref_list& components,
                                       std::vector<int>& pins, int step);
void get_special_net_reachable_components_pins(uint64_t b, int s, int direction, hashref_list& components,
                                               std::vector<int>& pins, int step);
void gatepin_reachable_components_topmodulemoduleports_gatepins(uint64_t b, int s, int direction, int allios,
                                                                hashref_list& entries, std::vector<int>& pins,
                                                                int step);
void get_special_net_reachable_components_topmodulemoduleports_gatepins(uint64_t b, int s, int direction, int allios,
                                                                        hashref_list& entries,
                                                                        std::vector<int>& pins, int step);

// ---- per-thread mark sets and the multi-threaded twins ---------------------------------
// Make mark sets on the calling thread before a parallel region (a mark set registers with
// the side-table registry), one per worker.
void init_gatepinhashv_MT(int step, VisitMarks& marks);
void modified_gatepinhashv_MT(uint64_t b, VisitMarks& marks);
void reinit_gatepinhashv_MT(int step, VisitMarks& marks);
void clear_gatepinhashv_MT(VisitMarks& marks);
void dump_gatepinhashvmod_MT(const VisitMarks& marks);

void gatepin_reachable_components_MT(uint64_t b, int s, int direction, hashref_list& components, int step,
                                     VisitMarks& marks, int& calledfromspecialnet);
void get_special_net_reachable_components_MT(uint64_t b, int s, int direction, hashref_list& components, int step,
                                             VisitMarks& marks, int& calledfromspecialnet);
void gatepin_reachable_components_pins_MT(uint64_t b, int s, int direction, hashref_list& components,
                                          std::vector<int>& pins, int step, VisitMarks& marks,
                                          int& calledfromspecialnet);
void get_special_net_reachable_components_pins_MT(uint64_t b, int s, int direction, hashref_list& components,
                                                  std::vector<int>& pins, int step, VisitMarks& marks,
                                                  int& calledfromspecialnet);
void gatepin_reachable_components_topmodulemoduleports_gatepins_MT(uint64_t b, int s, int direction, int allios,
                                                                   hashref_list& entries, std::vector<int>& pins,
                                                                   int step, VisitMarks& marks,
                                                                   int& calledfromspecialnet);
void get_special_net_reachable_components_topmodulemoduleports_gatepins_MT(uint64_t b, int s, int direction,
                                                                           int allios, hashref_list& entries,
                                                                           std::vector<int>& pins, int step,
                                                                           VisitMarks& marks,
                                                                           int& calledfromspecialnet);

// ---- the one engine under all of the above -----------------------------------------------
void reach_from_gatepin(const ReachContext& ctx, ReachVariant v, hashref g, int direction, int allios,
                        hashref_list& entries, std::vector<int>* pins, int step);
void reach_from_specialnet(const ReachContext& ctx, ReachVariant v, hashref sn, int direction, int allios,
                           hashref_list& entries, std::vector<int>* pins, int step);
// The single-threaded context (program-wide marks and flag, the open memo if any).
ReachContext global_reach_context();

// ---- classification helpers shared with the component walks -------------------------------
struct ReachedPin {
  enum Kind { Ignored, ComponentPin, ModulePort, Stop } kind = Ignored;
  hashref owner;    // component or module
  int index = -1;   // library pin index (component) or port entry index (module)
  std::string_view name;  // pin or port name (in the library, module or gatepin table)
};
// Classifies a reached gatepin (cross references when on, else by its name). With
// cross-referencing off a component pin's library index is resolved here; `Stop` means
// the walk level ends (its message printed), `Ignored` that this member is skipped.
ReachedPin classify_reached_gatepin(hashref n, int step, bool resolvelibpin);
// The module of a module-port gatepin named "<module>/<port>" (or an escaped port of it).
bool gatepin_direct_moduleport(hashref g, int step, hashref& module);
// True for the constant gatepins of a module (port name, or key ending in "/1'b0", "/1'b1").
bool is_constant_gatepin(hashref g, std::string_view portname, int step);
// True when the pin name is one of the scan pin names.
bool is_scanpinname(std::string_view pin);
// Builds the members of g's net (what the net lookup of the database gives) into `out`.
void net_members_of(hashref g, int step, hashref_list& out);
void net_members_of(hashref g, int step, compact_hashref_list& out);
