#!/usr/bin/env bash
# Runs the demo flow, unchanged, on a hierarchical build of its core: picorv32 cut by yosys into a
# top and two submodules whose cells drive across the boundary (tests/tools/picorv32_hierarchy.ys).
# The demo finds its netlist beside its own script, so it runs from a copy of examples/ that holds
# the hierarchical netlist in the flat one's place. Checks, apart from the program: the placement
# is legal (tests/tools/check_legal_placement.py) and holds every cell of the written netlist; the
# fanout repair reached every output of more than 128 receivers, and after it the
# repaired drivers and their buffers drive at most the demo's 128 receivers and no other cell
# output more than the 128 it always repairs above (the written netlist, flattened by yosys,
# counted by tests/tools/netlist_fanout.py); the written netlist simulates like the flat original
# (iverilog, random vectors); KLayout reads the DEF with its LEF as the program's own report at the
# end of the demo places the die, the cells and the pins (tests/tools/klayout_def_compare.py).
#   tests/demo_hierarchy_test.sh <Talvo binary>
set -u
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
tech=/usr/share/qflow/tech/osu018
lef=$tech/osu018_stdcells.lef
[ -r "$lef" ] || { echo "SKIP: $lef is not installed"; exit 77; }
command -v yosys >/dev/null || { echo "SKIP: no yosys"; exit 77; }
work=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
fail() {
  [ -f "$work/out.txt" ] && sed -n '/^Talvo demo/,$p' "$work/out.txt" | tail -40
  echo "FAIL: $*"
  exit 1
}

mkdir -p "$work/examples/picorv32" || fail "scratch directory"
cp "$root/examples/demo.tcl" "$root/examples/place_flow.tcl" "$work/examples/" || fail "copy of the demo"
cp "$root/examples/picorv32/picorv32.constraints.tcl" "$work/examples/picorv32/" || fail "copy of the constraints"
hier=$work/examples/picorv32/picorv32_osu018.v
yosys -q -l "$work/yosys.log" -p "read_liberty -lib $root/tests/data/osu/osu018_stdcells.lib; \
  read_verilog $root/examples/picorv32/picorv32_osu018.v; script $root/tests/tools/picorv32_hierarchy.ys; \
  write_verilog -noattr $hier" >/dev/null 2>&1 || { cat "$work/yosys.log"; fail "yosys could not cut the netlist"; }
[ "$(grep -c '^module ' "$hier")" = 3 ] || fail "the hierarchical netlist does not hold three modules"

cd "$work" || exit 1
# The demo as it stands; its closing exit first writes the program's report of the placed design.
cat >"$work/demo.tcl" <<TCL
source "$root/tests/common/layout_report.tcl"
rename exit demo_exit
proc exit {args} {
  layout_report [file join \$::out picorv32.report]
  demo_exit {*}\$args
}
source examples/demo.tcl
TCL
TALVO_DEMO_OUT=$work/out timeout 900 "$bin" -no_gui -qamode -f "$work/demo.tcl" </dev/null >"$work/out.txt" 2>&1
status=$?
[ "$status" -eq 0 ] || { tail -30 "$work/out.txt"; fail "exit status $status"; }
summary=$(sed -n '/^Summary/,$p' "$work/out.txt")
echo "$summary"
field() { sed -n "s/^  $1  *//p" <<<"$summary" | head -1; }
[ "$(field placement)" = legal ] || fail "the summary does not call the placement legal"
for f in picorv32.def picorv32.v; do [ -s "$work/out/$f" ] || fail "$f not written"; done

# Every cell output of more than 128 receivers was repaired, by its name through the hierarchy
# (on this cut all of them sit in the top; the repair of pins inside submodules is the unit
# tests' matter).
repair=$(ls "$work"/out/logs/*repair_fanout*.log)
netlist=$(ls "$work"/out/logs/*time_the_netlist.log)
sed -n 's/^Component Net [0-9]*: [^/]*\/\(\S*\) (\([0-9]*\))$/\1 \2/p' "$netlist" | awk '$2 > 128 { print $1 }' | sort >"$work/big.txt"
sed -n 's/.*for gatepin \(.*\)$/\1/p' "$repair" | sort >"$work/repaired.txt"
[ -s "$work/big.txt" ] || fail "no output of more than 128 receivers in the netlist's report"
missing=$(comm -23 "$work/big.txt" "$work/repaired.txt")
[ -z "$missing" ] || fail "outputs of more than 128 receivers not repaired: $missing"
echo "repaired: $(wc -l <"$work/repaired.txt") outputs, $(wc -l <"$work/big.txt") of them of more than 128 receivers"

yosys -q -p "read_liberty -lib $root/tests/data/osu/osu018_stdcells.lib; read_verilog $work/out/picorv32.v; \
  hierarchy -check -top picorv32; flatten; write_verilog -noattr $work/flat.v" >/dev/null 2>&1 ||
  fail "yosys does not read the written netlist as a hierarchy"
# The repaired drivers and the buffers (the netlist as read holds no BUFX4) at most 128 receivers
# each, as the demo asks; every other cell output at most the 128 it may leave alone.
sed -n 's/.*for gatepin \(.*\)$/\1/p' "$repair" >"$work/drivers.txt"
fanout=$(python3 "$root/tests/tools/netlist_fanout.py" "$work/flat.v" --cell BUFX4 --drivers "$work/drivers.txt") ||
  fail "fanout count"
grep -v '^driver:' <<<"$fanout"
max=$(sed -n 's/^max fanout: //p' <<<"$fanout")
[ -n "$max" ] && [ "$max" -le 128 ] || fail "a cell output drives $max receivers after the repair"
buffers=$(sed -n 's/^max fanout of BUFX4: //p' <<<"$fanout")
[ -n "$buffers" ] && [ "$buffers" -le 128 ] || fail "a buffer of the repair drives $buffers receivers"
awk '$1 == "driver:" && ($2 < 1 || $2 > 128) { print; bad = 1 } END { exit bad }' <<<"$fanout" ||
  fail "a repaired driver is not found or drives more than 128 receivers"
echo "repaired drivers within 128 receivers: $(grep -c '^driver:' <<<"$fanout")"

check=$(python3 "$root/tests/tools/check_legal_placement.py" --lef "$lef" "$work/out/picorv32.def") ||
  fail "the checker finds the placement illegal: $check"
grep -q '^violations: 0$' <<<"$check" || fail "violations in the written placement: $check"
placed=$(sed -n 's/^cells: //p' <<<"$check")
cells=$(sed -n 's/^cells: //p' <<<"$fanout")
[ "$placed" = "$cells" ] || fail "the DEF places $placed cells, the written netlist holds $cells"

if command -v iverilog >/dev/null && [ -r "$tech/osu018_stdcells.v" ]; then
  sed 's/^module picorv32(/module picorv32_gold(/' "$root/examples/picorv32/picorv32_osu018.v" >"$work/gold.v"
  python3 "$root/tests/tools/compare_netlists_simulation.py" "$work/gold.v" picorv32_gold "$work/out/picorv32.v" \
    picorv32 "$work/tb.v" 300 11 || fail "no testbench"
  iverilog -o "$work/sim" "$work/tb.v" "$work/gold.v" "$work/out/picorv32.v" "$tech/osu018_stdcells.v" \
    >"$work/iverilog.log" 2>&1 || { grep -v 'choosing typ' "$work/iverilog.log" | head; fail "iverilog"; }
  sim=$(vvp -n "$work/sim" | grep '^CYCLES')
  echo "$sim"
  [ "${sim##* }" = 0 ] || fail "the written netlist simulates differently from the flat original: $sim"
else
  echo "no iverilog or cell models: simulation left out"
fi

if command -v klayout >/dev/null; then
  [ -s "$work/out/picorv32.report" ] || fail "no report of the placed design"
  klayout=$(python3 "$root/tests/tools/klayout_def_compare.py" "$lef" "$work/out/picorv32.def" \
    "$work/out/picorv32.report") || fail "KLayout reads the DEF differently: $klayout"
  echo "$klayout"
else
  echo "no klayout: the DEF is not read by a layout viewer"
fi
echo "PASS"
