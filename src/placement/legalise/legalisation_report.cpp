#include "placement/legalise/legalisation_report.h"

#include <string>

#include "placement/legalise/legalisation_parameters.h"

FILE* legalisation_htmlreport = nullptr;

namespace {

std::string escaped(const char* s) {
  std::string out;
  for (; *s; ++s) {
    switch (*s) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += *s;
    }
  }
  return out;
}

const char* const ORDERNAMES[4] = {"Increasing | Decreasing | Centre-Outwards", "Increasing", "Decreasing",
                                   "Centre-Outwards"};

}  // namespace

void htmlreport_head(FILE* f, int order, int method, int timingmode) {
  fprintf(f, "<html>\n<head>\n");
  fprintf(f, "\t<style>\n\ttable, th, td {\n\t\tborder: 1px solid black;\n\t}\n\t</style>\n</head>\n");
  fprintf(f, "<body>\n<p>Talvo Toolset Legalisation</p><table style='width:50%%'>\n");
  fprintf(f, "<thead>\n<tr>\n<th>Legalisation Parameter</th>\n<th>Value</th>\n</tr>\n</thead>\n");
  fprintf(f, "<tr>\n<td>Displacement Weight</td>\n<td>%.1lf</td>\n</tr>\n", displacementweight);
  fprintf(f, "<tr>\n<td>Bound Weight</td>\n<td>%.1lf</td>\n</tr>\n", boundweight);
  if (componentsorttype == 0) fprintf(f, "<tr>\n<td>Component Sort Type</td>\n<td>X-Coordinate</td>\n</tr>\n");
  if (componentsorttype == 1) fprintf(f, "<tr>\n<td>Component Sort Type</td>\n<td>Area</td>\n</tr>\n");
  if (order >= 0 && order <= 3)
    fprintf(f, "<tr>\n<td>Legalisation Orders</td>\n<td>%s</td>\n</tr>\n", ORDERNAMES[order]);
  fprintf(f, method == 1 ? "<tr>\n<td>Blockages Method</td>\n<td>SRR (SubRow Reassignment)</td>\n</tr>\n"
                         : "<tr>\n<td>Blockages Method</td>\n<td>SRA (SubRow Assignment)</td>\n</tr>\n");
  if (timingmode == 1)
    fprintf(f, "<tr>\n<td>Timing-driven</td>\n<td>Enabled (Longest/Max Analysis)\n</td>\n</tr>\n");
  else if (timingmode == 2)
    fprintf(f, "<tr>\n<td>Timing-driven</td>\n<td>Enabled (Shortest/Min Analysis)</td>\n</tr>\n");
  else
    fprintf(f, "<tr>\n<td>Timing-driven</td>\n<td>Disabled</td>\n</tr>\n");
  fprintf(f, "</table>");
}

void htmlreport_order_head(FILE* f, int order, double wns, double tns) {
  fprintf(f, "<p>%s Order Legalisation</p>\n<table style='width:100%%'>\n\t<thead>\n\t<tr>\n",
          order >= 1 && order <= 3 ? ORDERNAMES[order] : "");
  fprintf(f, "\t\t<th name='Component'>Component</th>\n");
  fprintf(f, "\t\t<th name='WNS'>WNS</th>\n");
  fprintf(f, "\t\t<th name='AllPinNegativeSlack'>All-Pin Negative Slack</th>\n");
  fprintf(f, "\t\t<th name='CPU'>CPU (sec)</th>\n</thead>\n");
  fprintf(f, "<tr>\n<td>Initial</td>\n<td>%.5lf</td>\n<td>%.5lf</td>\n<td></td>\n</tr>\n", wns, tns);
}

void htmlreport_cell_row(FILE* f, const char* name, uint64_t index, double wns, double tns) {
  fprintf(f, "<tr>\n<td>%s [%lu]</td>\n<td>%.5lf</td>\n<td>%.5lf</td>\n<td></td>\n</tr>\n", escaped(name).c_str(),
          (unsigned long)index, wns, tns);
}

void htmlreport_order_close(FILE* f, double wns, double tns, double cpu) {
  fprintf(f, "<tr>\n<td>Overall</td>\n<td>%.5lf</td>\n<td>%.5lf</td>\n<td>%.3lf</td>\n</tr>\n</thead>\n</table>\n", wns,
          tns, cpu);
}

void htmlreport_summary(FILE* f, double cost, double displacement, int order, double cpu) {
  fprintf(f, "<p>Single Row Height Cells Best Total Cost: %.3lf</p>\n", cost);
  fprintf(f, "<p>Single Row Height Cells Best Displacement Cost: %.3lf</p>\n", displacement);
  if (order >= 1 && order <= 3) fprintf(f, "<p>Single Row Height Cells Best Order: %s</p>\n", ORDERNAMES[order]);
  fprintf(f, "<p>Single Row Height Cells Total CPU Time: %.3lf</p>\n", cpu);
}

void htmlreport_tail(FILE* f) { fprintf(f, "</body>\n</html>\n"); }
