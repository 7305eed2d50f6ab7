#!/usr/bin/env bash
# The recommended placement flow's top-level pins against graywolf's: at graywolf's core the flow
# (examples/place_flow.tcl, pins from the cells) runs twice, as recommended and with the pins where
# graywolf put them (bench/graywolf_pins.py) and kept there (pins_from_cells 0). The design
# "square" is a 64-bit squarer (f = a * a, 128 output bits) that the shared data lacks, made here
# with yosys from its RTL: the partial products a_i a_j and a_j a_i taken once (2 a_i a_j),
# lowered to an AIG and mapped to the OSU 0.18 um cells by abc with the Liberty, as the EPFL
# netlists were mapped from theirs (flat, the ports split into bits): 12,177 cells with yosys
# 0.23. Other designs are the EPFL netlists of the shared data. graywolf places each with the
# team's harness (../shared/peers/graywolf/run.sh: about 4 minutes of one core for the squarer,
# 8 for the multiplier or sqrt). Every DEF is measured by tests/tools/check_legal_placement.py
# (cell-pin HPWL, top-level pins left out, as graywolf's figure) and bench/cellpin_hpwl.py (the
# same with the top-level pins counted).
#   bench/square_graywolf_pins.sh [design...]   (default: square)
#   GRAYWOLF_DIR=<dir> keeps graywolf's runs there and reuses those found there; KEEP=<dir> keeps
#   the netlist, the DEFs and logs; THREADS (4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
. "$root/bench/place_flow.sh"
talvo=$(talvo_binary) || exit 1
lef=$(osu018_lef) || exit 1
lib=${lef%.lef}.lib
[ -f "$lib" ] || { echo "ERROR: $lib not found (qflow-tech-osu018)" >&2; exit 1; }
bench_workdir talvo_bench_graywolf_pins
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(square)
gw=${GRAYWOLF_DIR:-$work/graywolf}
check() { python3 "$root/tests/tools/check_legal_placement.py" --lef "$lef" "$@" || true; }
# The flow with graywolf's pins: the pins step makes the floorplan again (which leaves no pin
# placed) and sources graywolf's pins (the script named by graywolf_pins) in place of dealing
# them.
deal='  eval $placeflow::dealpins'
grep -qxF "$deal" "$root/examples/place_flow.tcl" ||
  { echo "ERROR: examples/place_flow.tcl no longer deals its pins with \"$deal\"" >&2; exit 1; }
awk -v deal="$deal" '
  $0 == deal {
    print "  initialise_floorplan -corewidth $corewidth -coreheight $coreheight -exactcore"
    print "  set_pitchmultipliers {1 1}"
    print "  reset_layers_info"
    print "  source $graywolf_pins"
    next
  }
  { print }' "$root/examples/place_flow.tcl" > "$work/place_flow_graywolf_pins.tcl"

# The squarer's netlist in $work/net/square_osu018.v.
make_square() {
  command -v yosys > /dev/null || { echo "ERROR: yosys not found" >&2; return 1; }
  mkdir -p "$work/net"
  cat > "$work/square.v" <<'RTL'
module square(input [63:0] a, output [127:0] f);
  // a * a = sum_i a_i 2^(2i) + sum_{i<j} a_i a_j 2^(i+j+1)
  wire [127:0] rows [0:63];
  genvar i;
  generate for (i = 0; i < 64; i = i + 1) begin : r
    wire [127:0] cross = ({64'b0, a} >> (i + 1)) & {128{a[i]}};
    assign rows[i] = ({127'b0, a[i]} << (2 * i)) | (cross << (2 * i + 2));
  end endgenerate
  integer k;
  reg [127:0] s;
  always @* begin s = 0; for (k = 0; k < 64; k = k + 1) s = s + rows[k]; end
  assign f = s;
endmodule
RTL
  yosys -q -l "$work/yosys.log" -p "read_verilog $work/square.v; synth -flatten -top square -run begin:fine; \
    opt -fast; techmap; opt -fast; abc -g AND; opt_clean; abc -liberty $lib; opt_clean -purge; splitnets -ports; \
    write_verilog -noattr -noexpr $work/mapped.v"
  # Read back, the port bits are wires of their own: the two constant outputs come out as an
  # assignment each, not as one of concatenations, which the Verilog reader does not take.
  yosys -q -l "$work/yosys_bits.log" -p "read_liberty -lib $lib; read_verilog $work/mapped.v; \
    hierarchy -top square; opt_clean -purge; write_verilog -noattr -noexpr $work/net/square_osu018.v"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); threads ${THREADS:-4}"
printf '%-12s %-9s %-15s %11s %11s %11s %13s %9s %7s %6s\n' design pins core_um GP_um LG_um DP_um DP+pins_um \
  pins_um wall_s legal
for d in "${designs[@]}"; do
  if [ "$d" = square ]; then
    verilog=$work/net/square_osu018.v
    [ -s "$verilog" ] || make_square || exit 1
  else
    verilog=$(shared_data_file "epfl/${d}_osu018.v") || exit 1
  fi
  graywolf_run "$gw" "$d" "$verilog" || exit 1
  result=$gw/$d/result.txt
  w=$(sed -n 's/.* core_w_um=\([0-9.]*\).*/\1/p' "$result")
  h=$(sed -n 's/.* core_h_um=\([0-9.]*\).*/\1/p' "$result")
  for run in flow graywolf; do
    dir=$work/$d/$run
    mkdir -p "$dir"
    {
      echo "set lef {$lef}"
      echo "set verilog {$verilog}"
      echo "set corewidth $w"
      echo "set coreheight $h"
      echo "set def_out {$dir/placed.def}"
      echo "set step_defs 1"
      echo "set threads ${THREADS:-4}"
      echo "set pin_layers {metal1 metal2}"
      echo "set_tempoutputdirectory {$dir/}"
      if [ $run = flow ]; then
        echo "source {$root/examples/place_flow.tcl}"
      else
        python3 "$root/bench/graywolf_pins.py" "$gw/$d/$d.pl1" "$gw/$d/$d.pl2" "$verilog" --core 0 0 "$w" "$h" \
          > "$dir/pins.tcl"
        echo "set pins_from_cells 0"
        echo "set graywolf_pins {$dir/pins.tcl}"
        echo "source {$work/place_flow_graywolf_pins.tcl}"
      fi
      echo 'set total 0; foreach s $place_flow(steps) { set total [expr {$total + $place_flow(wall,$s)}] }'
      echo 'puts "flow wall: $total"'
    } > "$dir/run.tcl"
    "$talvo" -no_gui -qamode -f "$dir/run.tcl" > "$dir/log" 2>&1 || {
      echo "ERROR: $d: the flow ($run pins) did not finish: $(grep -m1 '^ERROR\|FAILED' "$dir/log" || tail -1 "$dir/log")" >&2
      exit 1
    }
    gp=$(check "$dir/placed.global.def" | sed -n 's/^hpwl: //p')
    lg=$(check "$dir/placed.legal.def" | sed -n 's/^hpwl: //p')
    dpcheck=$(check "$dir/placed.def")
    dp=$(sed -n 's/^hpwl: //p' <<<"$dpcheck")
    legal=no
    if grep -q "^violations: 0" <<<"$dpcheck"; then legal=yes; fi
    withpins=$(python3 "$root/bench/cellpin_hpwl.py" "$dir/placed.def" "$lef" | sed -n 's/^pin_and_toplevel_hpwl_um //p')
    wall=$(sed -n 's/^flow wall: //p' "$dir/log")
    awk -v d="$d" -v r="$run" -v c="${w}x$h" -v gp="$gp" -v lg="$lg" -v dp="$dp" -v wp="$withpins" -v wa="$wall" \
      -v le="$legal" 'BEGIN { printf "%-12s %-9s %-15s %11.0f %11.0f %11.0f %13.0f %9.0f %7.1f %6s\n", d, r, c, gp, lg,
        dp, wp, wp - dp, wa, le }'
    eval "dp_$run=$dp"
  done
  awk -v d="$d" -v a="$dp_flow" -v b="$dp_graywolf" -v g="$(sed -n 's/.* hpwl_um=\([0-9.]*\).*/\1/p' "$result")" \
    -v n="$(sed -n 's/^[^ ]* cells=\([0-9]*\).*/\1/p' "$result")" 'BEGIN {
    printf "%-12s %d cells: detailed cell-pin HPWL, the flow / the flow with graywolf'"'"'s pins %.3f; graywolf %.0f um (the flow %.3fx)\n",
      d, n, a / b, g, a / g }'
done
