#!/usr/bin/env bash
# The clustered placement flow against the flat one, per design, on the same core (70 %,
# aspect ratio 1), the same pin placer, legalisation and detailed placement:
#   clustered: initialise_floorplan, set_groupsmaxsize 32, extract_cellgroups -ffname DFF,
#     cluster_initial_place -trials 3 by the built-in member-centroid search (random spread
#     copies a parent's origin x in proportion, so a parent at x 0 pins every relative to the
#     core's left edge, and on picorv32 and ac97_ctrl every trial fails) with 50 level-0 tries
#     (one, the built-in, fails on all but the smallest designs), again up to 5 times while every
#     trial fails, io_place,
#     global_place_cellgroups -solver 4 -gradient 3, legalise_cellgroups -order 0,
#     cluster_initial_place -trials 1 (the arrays at the legal arrangement), the grouped members
#     fixed where they stand (set_component_fixed_constraint), legalise_components -order 0
#     -blockagesmethod 0, detail_place -optmode 0, save_def -nets;
#   flat: initialise_floorplan, io_place, global_place -solver 4 -gradient 3, the same
#     legalisation and detailed placement, save_def -nets.
# Each DEF is checked by tests/tools/check_legal_placement.py (cell-pin HPWL), the arrays after
# the second Phase I by tests/tools/check_cluster_arrays.py, and both DEFs measured by
# bench/cluster_regularity.py (groups wholly on their R x C lattice, bit pairs aligned). A step
# that fails ends that flow; the table says where.
# Usage: bench/compare_cluster_flow.sh [designs...]   (default: aes_core ac97_ctrl picorv32 regbank)
#   SEED (default 1): TALVO_TEST_SEED of both runs
#   STEPS=1: also the cell-pin HPWL after each step, a line a design below the table: flat global
#     placement, legalisation, detailed placement; clustered arrays (the members after the second
#     Phase I, the other cells where the global placement left them), legalisation, detailed
#     placement; then the ratios of the clustered steps to the flat ones (arrays to global).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
data=$(shared_data_dir) || exit 1
osu=$(osu018_lef) || exit 1
nangate="$data/nangate45/NangateOpenCellLibrary.tech.lef $data/nangate45/NangateOpenCellLibrary.macro.mod.lef"
designs=("$@")
steplines=()
[ ${#designs[@]} -gt 0 ] || designs=(aes_core ac97_ctrl picorv32 regbank)
work=$(mktemp -d /tmp/talvo_bench_clusterflow.XXXXXX)
trap 'rm -rf "$work"' EXIT

design_files() {  # design -> "lefs|verilog"
  case $1 in
    aes_core | ac97_ctrl) echo "$nangate|$data/tau2015/$1/$1.v" ;;
    picorv32) echo "$osu|$data/picorv32/picorv32_osu018.v" ;;
    regbank) echo "$osu|$root/tests/data/cellgroups/regbank.v" ;;
    *) return 1 ;;
  esac
}

# The members of every group fixed where the DEF puts them (names without the top module's
# prefix, as the DEF writes them).
fix_members_tcl() {  # groups file, def, out
  cat > "$3" <<EOF
set def [read [set f [open {$2}]]][close \$f]
regexp {UNITS DISTANCE MICRONS (\d+)} \$def -> units
set top [lindex [split [lindex [regexp -inline -line {^# Design: \S+} [read [set f [open {$1}]]][close \$f]] 0] " "] 2]
foreach line [split [read [set f [open {$1}]]][close \$f] "\n"] {
  if {[lindex \$line 0] ne "create_cellgroup"} continue
  foreach m [lindex \$line end] {
    set name [string range \$m [expr {[string length \$top] + 1}] end]
    set at [string first "\n- \$name " \$def]
    if {\$at < 0} { error "\$name not in the DEF" }
    regexp -start \$at {PLACED \( (-?\d+) (-?\d+) \) (\S+)} \$def -> x y o
    set_component_fixed_constraint -coordinate [list [expr {double(\$x) / \$units}] [expr {double(\$y) / \$units}]] -orientation \$o \$m
  }
}
EOF
}

run() {  # tcl file, log: status of the binary
  TALVO_TEST_SEED=${SEED:-1} timeout 3600 "$talvo" -no_gui -qamode -f "$1" < /dev/null > "$2" 2>&1
}

hpwl_of() { sed -n 's/^hpwl: //p' "$1"; }
legal_of() { sed -n 's/^violations: //p' "$1"; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); seed ${SEED:-1}"
printf '%-10s %8s %14s %14s %7s %9s %9s %9s %9s %s\n' design cells flat_HPWL clust_HPWL ratio flat_lat clust_lat flat_pair clust_pair status
for d in "${designs[@]}"; do
  files=$(design_files "$d") || { echo "ERROR: no files for $d" >&2; continue; }
  lefs=${files%%|*}
  verilog=${files#*|}
  w=$work/$d
  mkdir -p "$w"
  loads="load_lef {$lefs}"$'\n'"load_verilog {$verilog}"$'\n'"initialise_floorplan -utilisation 70 -aspectratio 1"
  lefargs=()
  for l in $lefs; do lefargs+=(--lef "$l"); done

  step_save() { [ -z "${STEPS:-}" ] || echo "save_def -nets {$w/$1.def}"; }
  cat > "$w/flat.tcl" <<EOF
$loads
io_place
global_place -solver 4 -gradient 3
$(step_save flat_gp)
legalise_components -order 0 -blockagesmethod 0
$(step_save flat_lg)
set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0
set_detail_place_dpacceptbadmoves 0
detail_place -optmode 0
save_def -nets {$w/flat.def}
EOF
  cat > "$w/phase1.tcl" <<EOF
$loads
set_groupsmaxsize 32
extract_cellgroups -ffname DFF
set_cluster_place_level0intersectioniterationlimit 50
for {set k 0} {\$k < 5} {incr k} { if {![catch {cluster_initial_place -trials 3}]} break }
if {\$k == 5} { error "Phase I: every trial failed" }
io_place
global_place_cellgroups -solver 4 -gradient 3
legalise_cellgroups -order 0
cluster_initial_place -trials 1
save_def ${STEPS:+-nets }{$w/arrays.def}
save_cellgroups {$w/groups.tcl}
save_cellgroups_parameters {$w/parameters.tcl}
EOF
  status=ok
  run "$w/flat.tcl" "$w/flat.log" || status="flat failed: $(grep -m1 '^ERROR' "$w/flat.log")"
  if run "$w/phase1.tcl" "$w/phase1.log"; then
    python3 "$root/tests/tools/check_cluster_arrays.py" "${lefargs[@]}" --groups "$w/groups.tcl" \
      --parameters "$w/parameters.tcl" "$w/arrays.def" > "$w/arrays.txt" || status="arrays: $(tail -1 "$w/arrays.txt")"
    fix_members_tcl "$w/groups.tcl" "$w/arrays.def" "$w/fix.tcl"
    # The clustered run goes on from where it stopped: the same script, then the fixed cells.
    { grep -v '^save_' "$w/phase1.tcl"
      echo "source {$w/fix.tcl}"
      echo "legalise_components -order 0 -blockagesmethod 0"
      step_save clustered_lg
      echo "set_detail_place_density_bins_constraints -horizontal 20 -vertical 20 -target 1.0"
      echo "set_detail_place_dpacceptbadmoves 0"
      echo "detail_place -optmode 0"
      echo "save_def -nets {$w/clustered.def}"; } > "$w/clustered.tcl"
    run "$w/clustered.tcl" "$w/clustered.log" || status="clustered failed: $(grep -m1 '^ERROR' "$w/clustered.log")"
  else
    status="clustered failed: $(grep '^ERROR' "$w/phase1.log" | tail -3 | head -1)"
  fi
  fh=- ch=- ratio=- fl=- cl=- fp=- cp=- cells=-
  if [ -s "$w/flat.def" ]; then
    python3 "$root/tests/tools/check_legal_placement.py" "${lefargs[@]}" "$w/flat.def" > "$w/flat.check"
    fh=$(hpwl_of "$w/flat.check")
    cells=$(sed -n 's/^cells: //p' "$w/flat.check")
    [ "$(legal_of "$w/flat.check")" = 0 ] || status="flat not legal; $status"
  fi
  if [ -s "$w/clustered.def" ]; then
    python3 "$root/tests/tools/check_legal_placement.py" "${lefargs[@]}" "$w/clustered.def" > "$w/clustered.check"
    ch=$(hpwl_of "$w/clustered.check")
    [ "$(legal_of "$w/clustered.check")" = 0 ] || status="clustered not legal; $status"
    ratio=$(awk -v a="$ch" -v b="$fh" 'BEGIN { if (b > 0) printf "%.3f", a / b; else print "-" }')
  fi
  if [ -s "$w/groups.tcl" ]; then
    for k in flat clustered; do
      [ -s "$w/$k.def" ] || continue
      line=$(python3 "$root/bench/cluster_regularity.py" --groups "$w/groups.tcl" --parameters "$w/parameters.tcl" "$w/$k.def")
      lat=$(sed 's/.*lattice \([0-9.]*\).*/\1/' <<<"$line")
      pair=$(sed 's/.*pairs \([0-9.]*\).*/\1/' <<<"$line")
      if [ $k = flat ]; then fl=$lat fp=$pair; else cl=$lat cp=$pair; fi
    done
  fi
  printf '%-10s %8s %14s %14s %7s %9s %9s %9s %9s %s\n' "$d" "$cells" "$fh" "$ch" "$ratio" "$fl" "$cl" "$fp" "$cp" "$status"
  if [ -n "${STEPS:-}" ]; then
    declare -A sh=()
    for k in flat_gp flat_lg flat arrays clustered_lg clustered; do
      sh[$k]=-
      [ -s "$w/$k.def" ] &&
        sh[$k]=$(python3 "$root/tests/tools/check_legal_placement.py" "${lefargs[@]}" "$w/$k.def" | sed -n 's/^hpwl: //p')
    done
    line="steps $d: flat GP ${sh[flat_gp]} LG ${sh[flat_lg]} DP ${sh[flat]}; clustered arrays ${sh[arrays]}"
    line="$line LG ${sh[clustered_lg]} DP ${sh[clustered]}; ratios"
    for p in arrays:flat_gp clustered_lg:flat_lg clustered:flat; do
      line="$line $(awk -v a="${sh[${p%%:*}]}" -v b="${sh[${p#*:}]}" 'BEGIN { if (a != "-" && b > 0) printf "%.3f", a / b; else print "-" }')"
    done
    steplines+=("$line")
  fi
  [ -z "${KEEP:-}" ] || { rm -rf "${KEEP:?}/$d"; cp -r "$w" "$KEEP/"; }
done
for line in "${steplines[@]}"; do echo "$line"; done
