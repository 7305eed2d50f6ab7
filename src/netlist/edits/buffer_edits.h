// Buffer insertion (in front of one load, behind a driver for its whole fanout, or for a
// subset of its loads) and buffer removal, in the live netlist of one flow step.
//
// Every operation checks all it needs before it changes anything: a refused edit leaves
// the netlist as it was. The new buffer's component and gatepins carry every cross
// reference, and the cached connectivity answers of the rewired nets are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/design_tables.h"

// Process-wide counter of the special nets made by buffer removal (never reset).
extern uint64_t specialnetid;

// Builds a buffer of `cellname` named after the reference gatepin's module, the prefix and
// the counter value (the first free of "m/pNN", "m/pNN_0", "m/pNN_4", "m/pNN_8", ...).
// Connects nothing. 0, or -1 when the cell is unknown or lacks an input or an output pin.
int insert_new_buffer(uint64_t refb, int refs, const char* cellname, const char* prefix, uint64_t counter,
                      uint64_t& inb, int& ins, uint64_t& outb, int& outs, int step);

// 0 with the buffer's input and output gatepins, or -1 after an ERROR line (nothing changed).
int insert_buffer_at_component_input_or_module_IO_gatepin(uint64_t lb, int ls, const char* cellname, uint64_t& inb,
                                                          int& ins, uint64_t& outb, int& outs, int step);
int insert_buffer_at_gatepin(uint64_t db, int ds, const char* cellname, uint64_t& inb, int& ins, uint64_t& outb,
                             int& outs, int step);
int insert_buffer_at_multiple_component_inputs_or_module_IO_gatepins(uint64_t db, int ds, const char* cellname,
                                                                     const std::vector<hashref>& loads, uint64_t& inb,
                                                                     int& ins, uint64_t& outb, int& outs, int step);

// The wire on which a buffer in front of `receivers` (gatepins the net of `source` reaches,
// wherever they sit in the hierarchy) cuts the net: the gatepin that drives that wire and the
// members of the wire to move to the buffer's output. A group of receivers that is the whole
// inside of a submodule's input port stands on the parent's wire as that port and its
// instance pin, so the cut climbs towards the source as far as whole ports allow. False when
// no single wire holds them all (part of a port's inside with receivers elsewhere).
bool buffer_cut_of_receivers(int step, hashref source, const std::vector<hashref>& receivers, hashref& driver,
                             std::vector<hashref>& loads);
// The members of the wire `driver` drives: its whole list, or for a submodule's port (whose list
// also holds the wire on its other side) the members of the wire it drives.
std::vector<hashref> driven_wire_members(int step, hashref driver);

// While one lives, the buffer insertions of its step leave the cached connectivity answers and
// the placement's net model of the rewired nets as they are and bring them up to date once, when
// it ends: a fanout repair that cuts a net of N sinks into groups would otherwise flood what
// remains of the net, and re-walk it for the net model, once per buffer. Nothing between the
// insertions may ask the cached connectivity or the net model (the insertions themselves read
// only the connection lists). A batch opened inside another one adds to the outer one.
class BufferInsertBatch {
 public:
  explicit BufferInsertBatch(int step);
  ~BufferInsertBatch();
  BufferInsertBatch(const BufferInsertBatch&) = delete;
  BufferInsertBatch& operator=(const BufferInsertBatch&) = delete;

 private:
  bool outermost_ = false;
};

// The buffer's input and output gatepin names: the cell's last input and last output pin.
// False when the component or its cell lacks one.
bool buffer_pin_names(int step, hashref component, std::string& in, std::string& out);

// Joins the buffer's output net to the net of its input's driver and leaves the buffer
// unconnected. 0, or -1 after an ERROR line (nothing changed).
int disconnect_buffer(uint64_t b, int s, int step);
// disconnect_buffer, then deletes the component and its two gatepins (and their entries in
// their module's lists). 0 or -1 (nothing changed).
int remove_buffer_component(uint64_t b, int s, int step);
