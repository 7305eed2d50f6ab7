#!/usr/bin/env bash
# Row legalisation of the EPFL netlists, each run checked by the independent checker of tests/tools/
# against its input and compared with a greedy Tetris legaliser on the same input.
# Default mode, from a random placement: multiplier, sqrt and mem_ctrl on their 99.9 % full cores,
# big at 70 % (square), big in density mode (20 x 20 bins, target 0.8), and mem_ctrl at 70 % with 5 %
# double- and 1 % triple-height cells.
# --gp: from a global placement instead: multiplier, sqrt and mem_ctrl on the same 99.9 % cores
# (io_place, minimise_WL_B2B -solver 2, io_place, global_place -solver 1 -gradient 3), then the
# legaliser's total displacement over Tetris's (the aim is at most 0.8).
# --srr: mem_ctrl at 70 % from a random placement with four 100 x 100 um placement blockages and ten
# fixed cells, every order under subrow assignment (method 0) and subrow reassignment (method 1):
# each run checked, displacement and CPU time side by side.
# Opt-in: minutes (random) to tens of minutes (--gp) of run time and a few hundred MB of scratch.
#   bench/legalise_epfl.sh [build/Talvo] [scratch directory]
#   bench/legalise_epfl.sh --gp [build/Talvo] [scratch directory] [designs...]
#   bench/legalise_epfl.sh --srr [build/Talvo] [scratch directory]
set -eu
mode=random
case "${1:-}" in --gp) mode=gp; shift ;; --srr) mode=srr; shift ;; esac
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
data=$(shared_data_dir)
bin=${1:-$root/build/Talvo}
tmp=${2:-$(mktemp -d)}
mkdir -p "$tmp"
lef=$root/tests/data/osu/osu018_stdcells.lef
tools=$root/tests/tools

talvo() { "$bin" -no_gui -qamode -f "$1" > "$1.log" 2>&1 || { tail -5 "$1.log"; exit 1; }; }

# floorplan <design> <initialise_floorplan switches>: the unplaced floorplanned DEF, then a random one.
floorplan() {
  cat > "$tmp/fp_$1.tcl" <<TCL
load_lef $lef
load_verilog $data/epfl/$1_osu018.v
initialise_floorplan $2
io_place
set_placementstate 9 {1 0 0 0 0}
save_def -nets $tmp/$1_fp.def
TCL
  talvo "$tmp/fp_$1.tcl"
  python3 "$tools/random_placement_def.py" "$lef" "$tmp/$1_fp.def" "$tmp/$1_random.def"
}

# legalise <name> <input DEF> <LEF list> <setup commands> <checker switches>
legalise() {
  legalise_run "$@" || { tail -5 "$tmp/lg_$1.log"; exit 1; }
  legalise_check "$@"
}

# The legaliser's run alone; its status is the binary's.
legalise_run() {
  cat > "$tmp/lg_$1.tcl" <<TCL
load_lef {$3}
load_def $2
$4
legalise_components -order 0 -blockagesmethod 0
check_placement_is_legal
save_def -nets $tmp/$1_legal.def
TCL
  /usr/bin/time -f "$1: %e s wall, %M KB peak" "$bin" -no_gui -qamode -f "$tmp/lg_$1.tcl" > "$tmp/lg_$1.log" 2>&1
}

# The legaliser's figures and the checker's verdict on its DEF.
legalise_check() {
  tail -1 "$tmp/lg_$1.log"
  grep -E "Total Legal Components|Legal MRHC Cells|Total Displacement Cost:|Legalisation Total CPU Time|Placement is legal" \
    "$tmp/lg_$1.log"
  local lefs=()
  for l in $3; do lefs+=(--lef "$l"); done
  python3 "$tools/check_legal_placement.py" "${lefs[@]}" "$tmp/$1_legal.def" --reference "$2" $5 |
    tee "$tmp/check_$1.txt"
  # Our displacement over Tetris's, both measured by the checker against the same input.
  awk '/^displacement total:/ { ours = $3 } /^tetris displacement total:/ { t = $4 }
       END { if (t > 0) printf "displacement / tetris: %.3f\n", ours / t }' "$tmp/check_$1.txt"
}

# global_placement <design> <initialise_floorplan switches>: the globally placed DEF.
global_placement() {
  mkdir -p "$tmp/gp_$1"
  cat > "$tmp/gp_$1.tcl" <<TCL
set_tempoutputdirectory {$tmp/gp_$1/}
load_lef $lef
load_verilog $data/epfl/$1_osu018.v
initialise_floorplan $2
io_place
minimise_WL_B2B -solver 2
io_place
global_place -solver 1 -gradient 3
save_def -nets $tmp/$1_gp.def
TCL
  /usr/bin/time -f "$1 global placement: %e s wall, %M KB peak" "$bin" -no_gui -qamode -f "$tmp/gp_$1.tcl" \
    > "$tmp/gp_$1.log" 2>&1 || { tail -5 "$tmp/gp_$1.log"; exit 1; }
  tail -1 "$tmp/gp_$1.log"
}

if [ "$mode" = gp ]; then
  declare -A core=([multiplier]="859.2 640" [sqrt]="877.6 660" [mem_ctrl]="1042.4 780")
  designs=("${@:3}")
  [ ${#designs[@]} -gt 0 ] || designs=(multiplier sqrt mem_ctrl)
  for d in "${designs[@]}"; do
    [ -n "${core[$d]:-}" ] || { echo "no 99.9 % core known for $d" >&2; exit 1; }
    read -r w0 h <<<"${core[$d]}"
    # A core the legaliser cannot fill from this placement: the tightest one it fills, one more
    # site (0.8, the OSU core site) per row at a time, each globally placed afresh.
    for sites in 0 1 2 3 4; do
      w=$(awk -v w="$w0" -v k="$sites" 'BEGIN { printf "%.1f", w + 0.8 * k }')
      global_placement "$d" "-corewidth $w -coreheight $h -exactcore"
      legalise_run "${d}_gp" "$tmp/${d}_gp.def" "$lef" "" && break
      grep -q "cannot be placed in the core" "$tmp/lg_${d}_gp.log" && [ "$sites" -lt 4 ] ||
        { tail -5 "$tmp/lg_${d}_gp.log"; exit 1; }
      echo "$d: the $w x $h core cannot be filled ($(grep -c "cannot be placed in the core" \
        "$tmp/lg_${d}_gp.log") cells left out); one more site per row"
    done
    legalise_check "${d}_gp" "$tmp/${d}_gp.def" "$lef" "" --tetris
  done
  exit 0
fi

if [ "$mode" = srr ]; then
  floorplan mem_ctrl "-utilisation 70 -aspectratio 1"
  python3 "$tools/fix_cells_def.py" "$tmp/mem_ctrl_random.def" "$tmp/mem_ctrl_fixed.def" --count 10
  # Four blockages, one per quadrant of the core.
  read -r cw ch < <(awk '/^DIEAREA/ { print $7 / 1000, $8 / 1000 }' "$tmp/mem_ctrl_fixed.def")
  blockages=$(awk -v w="$cw" -v h="$ch" 'BEGIN {
    split("0.25 0.25 0.75 0.25 0.25 0.75 0.75 0.75", c, " ")
    for (i = 1; i <= 8; i += 2)
      printf "create_placement_blockage -bbox {%.1f %.1f %.1f %.1f}\n",
        c[i] * w - 50, c[i + 1] * h - 50, c[i] * w + 50, c[i + 1] * h + 50 }')
  printf "%-6s %-7s %14s %10s\n" order method displacement "CPU s"
  for order in 0 1 2 3; do
    for method in 0 1; do
      name=mem_ctrl_srr_${order}_$method
      cat > "$tmp/lg_$name.tcl" <<TCL
load_lef {$lef}
load_def $tmp/mem_ctrl_fixed.def
$blockages
set_placementstate 9 {1 0 0 0 0}
legalise_components -order $order -blockagesmethod $method
check_placement_is_legal
save_def -nets $tmp/${name}_legal.def
TCL
      "$bin" -no_gui -qamode -f "$tmp/lg_$name.tcl" > "$tmp/lg_$name.log" 2>&1 ||
        { tail -5 "$tmp/lg_$name.log"; exit 1; }
      python3 "$tools/check_legal_placement.py" --lef "$lef" "$tmp/${name}_legal.def" \
        --reference "$tmp/mem_ctrl_fixed.def" > "$tmp/check_$name.txt"
      grep -q "^overlaps: 0$" "$tmp/check_$name.txt" && grep -q "^violations: 0$" "$tmp/check_$name.txt" ||
        { echo "$name is not legal:"; cat "$tmp/check_$name.txt"; exit 1; }
      printf "%-6s %-7s %14s %10s\n" "$order" "$method" \
        "$(awk '/^displacement total:/ { print $3 }' "$tmp/check_$name.txt")" \
        "$(sed -n 's/.*Legalisation Total CPU Time[^0-9]*\([0-9.]*\).*/\1/p' "$tmp/lg_$name.log" | tail -1)"
    done
  done
  exit 0
fi

floorplan multiplier "-corewidth 859.2 -coreheight 640 -exactcore"
legalise multiplier "$tmp/multiplier_random.def" "$lef" "" --tetris
floorplan sqrt "-corewidth 877.6 -coreheight 660 -exactcore"
legalise sqrt "$tmp/sqrt_random.def" "$lef" "" --tetris
floorplan mem_ctrl "-corewidth 1042.4 -coreheight 780 -exactcore"
legalise mem_ctrl "$tmp/mem_ctrl_random.def" "$lef" "" --tetris
floorplan big "-utilisation 70 -aspectratio 1"
legalise big "$tmp/big_random.def" "$lef" "" ""
legalise big_density "$tmp/big_random.def" "$lef" \
  "set_legalisation_density_bins_constraints -horizontal 20 -vertical 20 -target 0.8
set_legalisation_density_bins 1" "--density 20 20 0.8"
cp "$tmp/mem_ctrl_fp.def" "$tmp/mem_ctrl_fp99.def"
floorplan mem_ctrl "-utilisation 70 -aspectratio 1"
python3 "$tools/mrhc_twins.py" "$lef" "$tmp/mem_ctrl_random.def" "$tmp/twins.lef" "$tmp/mem_ctrl_mrhc.def"
legalise mem_ctrl_mrhc "$tmp/mem_ctrl_mrhc.def" "$lef $tmp/twins.lef" "" --tetris
