// The parse machine of the Verilog readers, as the threaded reader drives it: one pass over
// a byte range of a file held in memory, the module spans that the syntax pass records,
// and the file-order commit that keeps the threaded building pass's tables identical to
// those of the single-threaded reader.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "io/verilog_reader.h"

// A line of a file: the byte offset where it begins and the number of lines before it.
struct verilog_line_mark {
  int64_t offset = 0;
  int64_t line = 0;
};

// One module of the file, as the syntax pass found it.
struct verilog_module_span {
  std::string name;
  int lines = 0;          // non-blank lines from the `module` line through the `endmodule` line
  int64_t offset = 0;     // byte offset of the line holding `module`
  int64_t startline = 0;  // lines before that line
  uint64_t wires = 0;     // wire estimate: the size of the module's parse tables
  // A body of verilogsplitbytes or more is shared between the threads: it is cut at lines
  // that begin a statement after the last declaration (cuts, in file order), and its end
  // is read from the line that begins its last statement or the `endmodule` (tail).
  // No cuts: the module is read whole.
  std::vector<verilog_line_mark> cuts;
  verilog_line_mark tail;
};

// The body size from which the threaded passes share a module between their threads.
extern uint64_t verilogsplitbytes;

// A module's body is cut at most once per verilogsplitbytes / 64 bytes: at the first
// statement after the last declaration that begins in each stretch of that many bytes of
// the file. The stretches are the file's, so pieces of the file read apart give the cuts
// of one reader.
uint64_t verilog_cut_stretch(int64_t offset);
// The end of a module's syntax pass: cuts only before its tail, and none in a small body.
void finish_module_span(verilog_module_span& span);

// The syntax pass over a piece of a file that may begin and end between two statements of a
// module body: what it read of the module it began in (head) and of the module it ended in
// (open), for joining the pieces in file order. Spans read in part carry their last
// statement in `tail`, or offset -1 when the piece has none.
struct verilog_body_seams {
  bool beginsinbody = false;  // in: the piece begins in the body of a module declared before it
  bool mayendinbody = false;  // in: the piece may end in a module body
  verilog_module_span head;   // out: offset -1; wires, lines, cuts and tail of the part read
  bool headdeclares = false;  // the piece declares in the head: the cuts before it are void
  bool headended = false;     // the piece holds the head's endmodule
  bool endsinbody = false;    // out: the piece ends in a body (the head's when it did not end)
  verilog_module_span open;   // the module the piece declared and ended in
};

// Hands the shared tables to one module at a time, in file order. Threads parse their
// modules side by side; each then waits for its module's turn and makes all of the
// module's inserts at once, so that every record lands in the slot the single-threaded
// reader gives it. A failure anywhere wakes every waiting thread.
class VerilogCommitOrder {
 public:
  // False when the load has failed meanwhile: the caller gives up quietly.
  bool wait_turn(uint64_t index) {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return failed_ || next_ == index; });
    return !failed_;
  }
  void done() {
    { std::lock_guard<std::mutex> lock(m_); ++next_; }
    cv_.notify_all();
  }
  void fail() {
    { std::lock_guard<std::mutex> lock(m_); failed_ = true; }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  uint64_t next_ = 0;
  bool failed_ = false;
};

struct verilog_range_options {
  bool threaded = false;                               // the threaded reader's message forms
  std::vector<verilog_module_span>* spans = nullptr;   // pass 1: record the modules here
  VerilogCommitOrder* commit = nullptr;                // pass 4: defer the shared inserts to the module's turn
  uint64_t moduleindex = 0;                            // file position of the module of the range
  int committhreads = 1;                               // pass 4: threads of a module's gatepin inserts
  bool quiet = false;                                  // pass 1: no syntax message (a trial run)
  verilog_body_seams* seams = nullptr;                 // pass 1: a piece cut inside module bodies
};

// An instance statement of cells as the counting pass read it, for the building pass to act
// on without tokenising and parsing its text again: offsets into the text, whose lines it
// spans are neither prepared nor commented, and which begins its line and ends it with its
// ';'. A flat netlist keeps one per instance (24 bytes) until the building pass reaches it.
struct verilog_statement_record {
  uint32_t type = 0;       // offset of the instance's type
  uint32_t line = 0;       // the line of the type and of the instance name
  uint32_t listend = 0;    // offset of the ';', from `type`
  uint16_t typelength = 0;
  uint16_t name = 0;       // from the end of the type
  uint16_t namelength = 0;
  uint16_t endlines = 0;   // lines from `line` to that of the ';'
  // The statement's connection records, which follow those of the statements before it;
  // with TEXT, the building pass reads the statement's text instead (and drops them).
  static constexpr uint32_t TEXT = uint32_t(1) << 31;
  uint32_t connections = 0;
};

// A connection of a recorded statement by name to a one-bit pin of a library cell, on a wire
// that the counting pass found as the building pass would: the wire in the module's wire
// table (which both passes fill alike until a wire undeclared) and the pin's place in the
// cell's pins.
struct verilog_connection_record {
  uint32_t bucket = 0;
  uint32_t slotpin = 0;  // the wire's slot << 8 | the pin
};

// Declaration statements on lines that follow each other, as the counting pass read them,
// for the building pass to pass over when it takes the counting pass's wire tables.
struct verilog_declaration_run {
  uint32_t line = 0;       // the line of the first
  uint32_t endlines = 0;   // lines from `line` to that of the last one's ';'
  uint32_t end = 0;        // offset of that ';'
  uint32_t wires = 0;      // what the declarations add to the module's counts
  uint32_t connections = 0;
};

// Instance statements on lines that follow each other, as the syntax pass read them: each
// begins its line, ends it with its ';' and holds neither a comment nor a line that needs
// preparing. The declaration pass takes nothing from them and passes over the whole run.
struct verilog_instance_run {
  uint64_t begin = 0;      // offset of the first statement's line
  uint64_t next = 0;       // offset of the line after the last one's ';'
  uint64_t firstline = 0;  // lines before `begin`
  uint64_t lastline = 0;   // the line of the last ';'
  uint64_t instances = 0;
};

// The text of a Verilog file. A regular file is mapped: its pages come from the page cache,
// with neither a copy nor fresh memory to clear; anything else (a pipe) is read.
class VerilogText {
 public:
  VerilogText() = default;
  VerilogText(const VerilogText&) = delete;
  VerilogText& operator=(const VerilogText&) = delete;
  ~VerilogText() { release(); }
  // 0, or -1 after "ERROR: Unable to open VERILOG file %s.".
  int load(const std::string& path);
  bool loaded() const { return loaded_; }
  std::string_view view() const { return map_ ? std::string_view(static_cast<const char*>(map_), size_) : copy_; }
  // Filled by the single-threaded reader's first pass: for each line, whether the tokeniser
  // needs it prepared (see prepare_verilog_line). The passes after it read the answer here.
  std::vector<bool> preparedlines;
  // Filled by the single-threaded reader's counting pass, taken by its building pass.
  std::deque<verilog_statement_record> statements;
  std::deque<verilog_connection_record> connections;
  // A file of one module, whose wire tables the counting pass built as the building pass
  // builds them (no wire undeclared, redeclared or of a dotted port), hands them on with the
  // runs of its declarations.
  bool wiretableskept = false;
  std::deque<verilog_declaration_run> declarations;
  // Filled by the syntax pass, taken by the declaration pass.
  std::vector<verilog_instance_run> instanceruns;

 private:
  void release();
  void* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
  bool loaded_ = false;
};

// One pass over data[begin, end), whose first line is line firstline + 1 of the file.
// Results as processVERILOG; the counts are those of the range.
int64_t processVERILOG_range(std::string_view data, size_t begin, size_t end, uint64_t firstline, int step, int pass,
                             uint64_t componentbuckets, uint64_t gatepinbuckets, uint64_t modulebuckets,
                             verilog_pass_counts& counts, const verilog_range_options& options);

// One pass over the module `span` (which ends at byte `end`) shared between up to `threads`
// threads: the part before its first cut is read first, the parts between the cuts are
// then read side by side against its wire tables, each keeping what it adds aside, and
// the parts are taken in file order. A part that met anything else than instances (a
// declaration, an assign, an undeclared wire, a message) is read again in turn, as are all
// that follow it, so the result is that of one reader. Results as processVERILOG_range.
int64_t processVERILOG_shared_module(std::string_view data, const verilog_module_span& span, size_t end, int step,
                                     int pass, uint64_t componentbuckets, uint64_t gatepinbuckets,
                                     uint64_t modulebuckets, verilog_pass_counts& counts,
                                     const verilog_range_options& options, int threads);

// Declares the modules of verilogmodulelist in the step's module table (built for
// `modulebuckets`) with their wire estimates, then empties both lists. -1 after
// "Module %s has already been Declared!"; `syntaxline` adds the reader's syntax line.
int declare_verilog_modules(int step, uint64_t modulebuckets, bool syntaxline);
