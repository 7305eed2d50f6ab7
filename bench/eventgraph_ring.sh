#!/usr/bin/env bash
# The event-graph period of a ring oscillator against its transistor-level oscillation: a
# NAND2X1 (A the enable, held high) and two INVX1 in a loop, no wires. Talvo extracts the
# cyclic event graph and prints its period (report_timing -async); ngspice simulates the same
# ring from the OSU 0.18 um cell netlists with the model card the library was characterised
# with, and the period is the mean of ten cycles after the start. Prints both and their ratio.
#   bench/eventgraph_ring.sh [build/Talvo] [liberty]   (default tests/data/ccs/osu018_ccs.lib)
# Skips (status 0) without ngspice or the cell netlists.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/Talvo}
lib=${2:-$root/tests/data/ccs/osu018_ccs.lib}
cells=/usr/share/qflow/tech/osu018/osu018_stdcells.sp
models=$root/tests/data/ccs/mos018.mod
if ! command -v ngspice > /dev/null || [ ! -f "$cells" ]; then
  echo "SKIP: ngspice or $cells missing; scripts/setup installs them"
  exit 0
fi
[ -x "$bin" ] || { echo "ERROR: $bin not built" >&2; exit 1; }
work=$(mktemp -d /tmp/talvo_bench_ring.XXXXXX)
trap 'rm -rf "$work"' EXIT

cat > "$work/ring.v" << 'EOT'
module ring (x, z);
  input x;
  output z;
  wire n1, n2;
  NAND2X1 g (.A(x), .B(n2), .Y(n1));
  INVX1 i1 (.A(n1), .Y(z));
  INVX1 i2 (.A(z), .Y(n2));
endmodule
EOT
cat > "$work/ring.tcl" << EOT
load_lef {$root/tests/data/osu/osu018_stdcells.lef}
load_lib {{$lib}}
load_verilog {$work/ring.v}
set_eventgraphcyclic 1
extract_eventgraph
report_timing -async -corner 0 -longest
EOT
"$bin" -no_gui -qamode -f "$work/ring.tcl" > "$work/talvo.log" 2>&1 < /dev/null ||
  { echo "ERROR: Talvo failed:" >&2; tail -5 "$work/talvo.log" >&2; exit 1; }
period=$(sed -n 's/^INFO: Computed Event Graph Period: p = \([0-9.]*\).*/\1/p' "$work/talvo.log" | tail -1)
[ -n "$period" ] || { echo "ERROR: no period in the Talvo log" >&2; exit 1; }

# The subcircuits' port orders: INVX1 A Y vdd gnd, NAND2X1 vdd Y gnd A B.
cat > "$work/ring.sp" << EOT
* NAND2X1 and two INVX1 ring
.include $models
.include $cells
Vvdd vdd 0 1.8
Ven en 0 PWL(0 0 0.2n 0 0.21n 1.8)
Xg vdd n1 0 en n2 NAND2X1
Xi1 n1 z vdd 0 INVX1
Xi2 z n2 vdd 0 INVX1
.ic v(n1)=1.8 v(z)=0 v(n2)=1.8
.tran 1p 5n
.meas tran t1 WHEN v(z)=0.9 RISE=5
.meas tran t2 WHEN v(z)=0.9 RISE=15
.end
EOT
(cd "$work" && ngspice -b ring.sp > spice.log 2>&1) || true
t1=$(sed -n 's/^t1 *= *\([-0-9.e+]*\).*/\1/p' "$work/spice.log")
t2=$(sed -n 's/^t2 *= *\([-0-9.e+]*\).*/\1/p' "$work/spice.log")
[ -n "$t1" ] && [ -n "$t2" ] || { echo "ERROR: no oscillation measured:" >&2; tail -5 "$work/spice.log" >&2; exit 1; }
awk -v p="$period" -v t1="$t1" -v t2="$t2" -v lib="$(basename "$lib")" 'BEGIN {
  s = (t2 - t1) / 10 * 1e9
  printf "ring NAND2X1+2xINVX1 (%s): event-graph period %.4f ns, ngspice %.4f ns, ratio %.3f\n", lib, p, s, p / s }'
