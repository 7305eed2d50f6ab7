# The HTML report of a timing-driven legalisation of the TAU 2015 s27 design in all three orders:
# the head and the parameter table (timing enabled), then per order one row per cell
# ("<name> [<index>]") and an "Overall" row.
set tmp $env(TALVO_TEST_TMP)
load_lef {tests/data/nangate45/NangateOpenCellLibrary.tech.lef tests/data/nangate45/NangateOpenCellLibrary.macro.mod.lef}
load_verilog tests/data/tau2015/s27.v
initialise_floorplan -utilisation 40 -aspectratio 1
io_place
minimise_WL_B2B -solver 2
global_place -solver 2 -gradient 3
load_lib {{tests/data/tau2015/c17_Late.lib}}
create_clock clk_net -period 50 -name clk
set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}]
set_output_delay 20 -clock clk -max [get_ports G17]
report_timing -corner 0 -longest -backannotate
legalise_components -order 0 -blockagesmethod 0 -timingdriven longest -htmlreport $tmp/report.html
check_placement_is_legal
puts [exec python3 -c {
import re, sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.tags = []; self.cells = []; self.paras = []; self.data = ""
    def handle_starttag(self, tag, attrs): self.tags.append(tag); self.data = ""
    def handle_data(self, d): self.data += d
    def handle_endtag(self, tag):
        if tag == "td": self.cells.append(self.data.strip())
        if tag == "p": self.paras.append(self.data.strip())
p = P(); p.feed(open(sys.argv[1]).read())
assert "head" in p.tags and "table" in p.tags, p.tags
assert p.cells[p.cells.index("Timing-driven") + 1].startswith("Enabled (Longest"), p.cells
orders = [t for t in p.paras if t.endswith("Order Legalisation")]
assert len(orders) == 3, orders
rows = [c for c in p.cells if re.fullmatch(r"\S+ \[\d+\]", c)]
assert p.cells.count("Overall") == 3, p.cells.count("Overall")
assert len(rows) % 3 == 0 and rows, len(rows)
per = len(rows) // 3
assert per == 28, per  # s27's cells
for k in range(3):
    names = sorted(r.split(" [")[0] for r in rows[k * per:(k + 1) * per])
    assert names == sorted(set(names)), "a cell twice in order %d" % k
    assert names == sorted(r.split(" [")[0] for r in rows[:per]), "orders differ in their cells"
print("report:", len(orders), "orders,", per, "cell rows each")
} $tmp/report.html]
