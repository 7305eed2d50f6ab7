// Extraction of the port tables of one module (the top module in every call): per port the
// components (and submodule pins) on its net, followed through submodule pins into the
// components behind them; and, when it does not exist yet, the reverse table from component
// names to ports. With maxthreads above 1 the walks behind submodule pins run on OpenMP
// threads and give the same tables.
#pragma once

#include <functional>

#include "netlist/tables/keyed_table.h"

// Nothing when the step's table exists already.
void extract_moduleports_connected_components(hashref module, int step);
void extract_moduleports_connected_components_1T(hashref module, int step);
void extract_moduleports_connected_components_MT(hashref module, int step);
void extract_moduleportsp_connected_components(hashref module, int step);
void extract_moduleportsp_connected_components_1T(hashref module, int step);
void extract_moduleportsp_connected_components_MT(hashref module, int step);

// The port table of the top module for one operation that needs it: when no module is
// recorded for the step's port tables, the operation records the top module and, at its
// end, drops the table it made (and the reverse table, which nothing could keep current
// without a port table). A table or record made by someone else stays.
class BorrowedPortTable {
 public:
  BorrowedPortTable(int step, bool pinlevel);
  ~BorrowedPortTable();
  BorrowedPortTable(const BorrowedPortTable&) = delete;
  BorrowedPortTable& operator=(const BorrowedPortTable&) = delete;

  // Extracts the table for the top module when it is absent.
  void extract(bool multithreaded) const;

 private:
  int step_;
  bool pinlevel_;
  bool made_ = false;
};

// Runs f with the pin-level model of the step in successor mode and the top module's port
// pin table (borrowed for f when no module is recorded): the nets that reports count and list.
void with_pin_level_nets(int step, const std::function<void()>& f);
