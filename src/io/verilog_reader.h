// The single-threaded gate-level Verilog reader: four passes over one file that count,
// declare and then build the netlist tables of a flow step.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"

// What a pass reports besides its result.
struct verilog_pass_counts {
  uint64_t instances = 0;    // instances of the file (passes 3 and 4)
  uint64_t moduleinstances = 0;  // of them, instances of a module rather than a cell (pass 3)
  uint64_t modules = 0;      // `module` keywords seen
  uint64_t maxwires = 0;     // largest per-module wire count + 2
  uint64_t specialnets = 0;  // wires of 128 or more connections
  uint64_t nets = 0;         // always 0: the reader builds no nets
  uint64_t lines = 0;        // lines read (pass 4 reads the previous pass's value)
  bool pinslinked = false;   // pass 4: every cell pin's gatepin was linked as it was made
  uint64_t surepins = 0;     // pass 3: connections each sure to make a gatepin if the load succeeds
};

// One pass over the file into flow step `step`. Returns -1 after an error (its message
// printed), else 0 (pass 1) or the gatepin count (passes 2 to 4). Passes 3 and 4 use the
// component, gatepin and module bucket counts as moduli; pass 2 the module bucket count.
// With `text`, the file is loaded into it when it is not yet and taken from it after.
int64_t processVERILOG(const std::string& path, int step, int pass, uint64_t componentbuckets,
                       uint64_t gatepinbuckets, uint64_t modulebuckets, verilog_pass_counts& counts,
                       class VerilogText* text = nullptr);

// Frees the parse-time tables of the module being read and the ordered port list.
void clear_processVERILOG_variables();
// Empties the same, keeping the memory of the wire tables for the next module or pass.
void recycle_processVERILOG_variables();

// The design-file state of the loads (verilogloaded, flowdata, verilogfilenames ...).
#include "netlist/design/design_state.h"

// The module names of the file, their wire counts and the lines of their `module` keywords,
// from pass 1 to pass 2.
extern std::vector<std::string> verilogmodulelist;
extern std::vector<uint64_t> verilogmodulewireslist;
extern std::vector<uint64_t> verilogmodulelineslist;

// Start-up state of the Verilog design files.
void clearioglobals();

// The whole load into `step`: the four passes with the tables sized between them, then
// the module totals, top module, hierarchy names, placeable modules and areas, hierarchy
// index and cross references.
// 0 when loaded. -1 after its messages; a failed load leaves the step without design data.
int load_verilog_netlist(const std::string& path, int step);

// Between the counting and the building pass of both loaders: the top module is chosen from
// the counting pass's totals and submodules, as the finished load chooses it, and the modules
// its hierarchy does not reach are marked for the building pass to leave out, their counts 0.
// The building pass reads them for the file's errors but builds nothing of them: no
// component, gatepin or link. When any are left out, components and gatepins (the file's
// totals, the tables' sizes) become the top module's totals, so that the design is what the
// file without those modules gives.
void leave_out_modules_outside_top(int step, uint64_t& components, uint64_t& gatepins);

// The post-load sequence of both Verilog loaders, with the totals of the building pass:
// counts and load flags of the step, top module (the modules outside its hierarchy set aside
// from the module table, with a WARNING line naming them), hierarchy names, placeable modules
// and areas, hierarchy index and cross references. 0, or -1 after clearing the step.
// `pinslinked`: the building pass linked the components' pins (see verilog_pass_counts).
int finish_verilog_load(int step, uint64_t gatepins, uint64_t components, uint64_t specialnets, int threads = 1,
                        bool pinslinked = false);
// The guard of both loaders: false (after its message) while the step holds design data.
bool verilog_load_allowed(int step);
// The start of both loaders: the guard, then the load is watched for ERROR lines.
bool begin_verilog_load(int step);
// False once the load has printed an ERROR line: some checks print theirs and go on, and a
// load that printed one must fail all the same.
bool verilog_load_clean();
// "ERROR: VERILOG File Error!", then the step is emptied. Returns -1.
int verilog_load_failed(int step);

// Frees everything a load put into `step` and resets its load flags.
void clear_verilog_designdata(int step);

// ---- line preparation and operand parsing, exposed for the tests ----------------------
// A line rewritten as the tokeniser needs it: comment markers and declaration keywords
// parted, tabs made blanks, the blank before a '[' dropped, ( ) { } ; = standing apart.
// The result lies in `buffer`; `scratch` is another work buffer kept by the caller.
std::string_view prepare_verilog_line(std::string_view raw, std::vector<char>& buffer, std::string& scratch);
// 1 with both bounds for "[a:b]"; -1 for a bracketed token without ':'; 0 otherwise.
int bus_parse(std::string_view token, int& first, int& second);
// Operand forms (escaped name, constant, bit select or range, whole wire); the text is
// rewritten in place: a one-bit constant to 1'b0, 1'b1, 1'bx or 1'bz (kind -1), a wider one
// to its bits (kind -2; an unsized one, as wide as where it stands, has first bound -1).
// 0, or -1 after its message.
int wirename_parse(std::string& text, int& bussed, int& kind, int& first, int& second);
// One piece of an instance's connection list: 1 named, 0 positional, 2 concatenation
// boundary, -1 malformed, -2 empty list.
int moduleport_parse(std::string_view piece, std::string& port, std::string& connection);
// Files the assignment d = s of the module being read. 0, or -1 after its message.
int insert_assign(std::string_view destination, std::string_view source, uint64_t line);
