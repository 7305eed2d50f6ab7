// The HTML legalisation report of legalise_components -htmlreport: the parameters and, in
// timing-driven mode, the worst slack and the all-pin negative slack (the legaliser's cost)
// after every cell of every single-row-height order. Names are escaped for HTML.
#pragma once

#include <cstdint>
#include <cstdio>

// The report of the running command, or null.
extern FILE* legalisation_htmlreport;

// Head and parameter table (order 0..3, method 0..1, timing mode 0..2).
void htmlreport_head(FILE* f, int order, int method, int timingmode);
// One order's table header with the slacks before it (order 1..3).
void htmlreport_order_head(FILE* f, int order, double wns, double tns);
void htmlreport_cell_row(FILE* f, const char* name, uint64_t index, double wns, double tns);
void htmlreport_order_close(FILE* f, double wns, double tns, double cpu);
void htmlreport_summary(FILE* f, double cost, double displacement, int order, double cpu);
void htmlreport_tail(FILE* f);
