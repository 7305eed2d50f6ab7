// CCS forward propagation: the full levelised walk of the forward propagation with the CCS
// output annotator in place of the NLDM one, for the setup or the hold table.
#pragma once

#include <cstdint>

class TimingTable;
struct driver_annotator;

// The CCS driver annotation: the driver's NLDM load, then its CCS annotation with the driver
// waveform points of CCS.
const driver_annotator& ccs_driver_annotator();

// The deepest level found (0 or more) with the table in state 3; -1 after its ERROR line (the
// analysis is discarded); 0 for a null table, and after "ERROR: Invalid delaygatepinhash
// Pointer Specified!" for a table that is neither timing table. The caller resets the table,
// propagates constants and clocks beforehand, as for the NLDM walk.
int64_t propagate_delay_CCS(TimingTable* table, int step, int corner);
