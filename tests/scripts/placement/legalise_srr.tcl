# Subrow reassignment against subrow assignment on the EPFL adder from a random placement, with
# two blockages and fixed cells: every order of either search legal by the independent checker,
# the displacement of both printed side by side; the HTML report of an untimed run holds its head
# and parameter table. Then the trio netlist with its three submodules as floorplan modules,
# legalised container by container: every container's cells inside its box.
source tests/common/script_helpers.tcl
set tmp $env(TALVO_TEST_TMP)
set lef tests/data/osu/osu018_stdcells.lef
load_lef $lef
load_verilog examples/adder_osu018.v
initialise_floorplan -utilisation 60 -aspectratio 1
io_place
random_placement_def $lef $tmp/floorplan.def $tmp/random0.def 9
# Three cells fixed on the site grid.
exec python3 tests/tools/fix_cells_def.py $tmp/random0.def $tmp/random.def --count 3

proc legalise {order method args} {
  global tmp lef
  clear_design_data
  load_def $tmp/random.def
  create_placement_blockage -bbox {10 10 30 30}
  create_placement_blockage -bbox {40 50 60 60}
  set_placementstate 9 {1 0 0 0 0}
  legalise_components -order $order -blockagesmethod $method {*}$args
  check_placement_is_legal
  save_def -nets $tmp/legal.def
  set out [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/legal.def --reference $tmp/random.def]
  if {![regexp {overlaps: 0\s+violations: 0} $out]} { error "order $order method $method: $out" }
  regexp {displacement total: (\S+)} $out -> d
  return $d
}
foreach order {0 1 2 3} {
  set sra [legalise $order 0]
  set srr [legalise $order 1]
  puts "order $order displacement SRA $sra SRR $srr"
}

legalise 0 1 -htmlreport $tmp/report.html
puts [exec python3 -c {
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(self):
        super().__init__(); self.tags = []; self.cells = []; self.data = ""
    def handle_starttag(self, tag, attrs): self.tags.append(tag); self.data = ""
    def handle_data(self, d): self.data += d
    def handle_endtag(self, tag):
        if tag == "td": self.cells.append(self.data.strip())
p = P(); p.feed(open(sys.argv[1]).read())
assert "head" in p.tags and "table" in p.tags, p.tags
assert p.cells[p.cells.index("Blockages Method") + 1] == "SRR (SubRow Reassignment)", p.cells
assert p.cells[p.cells.index("Timing-driven") + 1] == "Disabled", p.cells
print("report: parameter table with", len(p.cells) // 2, "rows")
} $tmp/report.html]

# Containers: the trio netlist, its submodules as floorplan modules, after global placement.
clear_design_data
exec gzip -dc tests/data/epfl/trio_osu018.v.gz > $tmp/trio.v
load_lib {{tests/data/osu/osu018_stdcells.lib}}
load_verilog $tmp/trio.v
initialise_floorplan -utilisation 70 -aspectratio 1
foreach m {adder i2c voter} { toggle_floorplan_module $m }
io_place
global_place -solver 1 -gradient 3
legalise_components -order 0 -blockagesmethod 1 -timingdriven longest
check_placement_is_legal
save_def -nets $tmp/trio.def
puts [exec python3 tests/tools/check_legal_placement.py --lef $lef $tmp/trio.def]
# Each netlist module's cells inside its container's box (rows rounded: half a row of slack).
log_output_to_file $tmp/fp.txt
report_floorplan
close_log_output_file
puts [exec python3 -c {
import re, sys
fp = open(sys.argv[1]).read()
boxes = {}
for m, x, y, w, h in re.findall(r"Submodules: (\S+) \([^)]*\)\.\n[^\n]*\n[^\n]*BB: \(([-\d.]+), ([-\d.]+)\)-\(([-\d.]+), ([-\d.]+)\)", fp):
    boxes[m] = (float(x), float(y), float(w), float(h))
d = open(sys.argv[2]).read()
units = float(re.search(r"UNITS DISTANCE MICRONS (\d+)", d).group(1))
count = {}
for name, x, y in re.findall(r"- (\S+) \S+\s+\+ PLACED \( (-?\d+) (-?\d+) \)", d):
    sub = re.match(r"(?:trio/)?u_(adder|i2c|voter)/", name)
    m = sub.group(1) if sub else "trio/"
    bx, by, bw, bh = boxes[m]
    x, y = float(x) / units, float(y) / units
    assert bx - 1e-6 <= x <= bx + bw + 1e-6 and by - 5.0 <= y <= by + bh + 5.0, (name, x, y, boxes[m])
    count[m] = count.get(m, 0) + 1
print("inside their containers:", sorted(count.items()))
} $tmp/fp.txt $tmp/trio.def]
