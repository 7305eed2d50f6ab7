#!/usr/bin/env bash
# The structure-aware placement flows against the recommended flat flow, per design, on the same
# 70 % core (aspect ratio 1), each from load to a legal, detailed-placed DEF:
#   flat       examples/place_flow.tcl as it is
#   cellgroup  bench/cellgroup_place_flow.tcl: the same flow with Phase I (extract_cellgroups
#              -ffname DFF, set_groupsmaxsize $CG_MAXSIZE, cluster_initial_place -trials 3 with 50 level-0
#              tries) after the floorplan, global_place_cellgroups for global_place, and before the
#              legalisation legalise_cellgroups, cluster_initial_place -trials 1 and the members fixed
#   ml-builtin bench/mlplace_flow.tcl, mlp_settings builtin: extract_mlclusters and global_mlplace
#              for global_place, with the commands' built-in spreading settings
#   ml-flow    the same with the flat flow's spreading settings and a 64 x 64 level grid
# Each DEF is checked by tests/tools/check_legal_placement.py; the table gives its cell-pin HPWL
# (um), the ratio to the flat flow's and the whole run's wall (s, load to DEF; the machine is
# shared, so compare walls of one table only). For the cell-group flow also the share of the
# cells placed as clusters and bench/cluster_regularity.py's share of groups wholly on their R x C lattice, and
# the arrays after the second Phase I are checked by tests/tools/check_cluster_arrays.py. A flow
# that fails or ends illegal is named in the status column.
# Usage: bench/compare_cluster_flow.sh [designs...]
#   designs: picorv32 aes_core ac97_ctrl mem_ctrl (default), regbank, or any EPFL design name
#   SEED (default 1): TALVO_TEST_SEED of every run
#   FLOWS (default "flat cellgroup ml-builtin ml-flow"): the flows to run
#   THREADS (default 8): place_flow's threads
#   CG_MAXSIZE (default 4): the cell-group flow's set_groupsmaxsize (the README's table gives 32 too)
#   CG_REMOVE: the cell-group flow's cg_remove (glob patterns of level-0 groups not to place as
#     clusters, e.g. '*cpuregs*' on picorv32)
#   KEEP=<folder>: keep each design's folder (DEFs, logs) there
#   STEPS=1: also a line a design with the cell-pin HPWL of the global, legal and detailed
#     placement of every flow (for the cell-group flow also the arrays before legalisation)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
data=$(shared_data_dir) || exit 1
osu=$(osu018_lef) || exit 1
nangate="$data/nangate45/NangateOpenCellLibrary.tech.lef $data/nangate45/NangateOpenCellLibrary.macro.mod.lef"
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(picorv32 aes_core ac97_ctrl mem_ctrl)
read -r -a flows <<<"${FLOWS:-flat cellgroup ml-builtin ml-flow}"
work=$(mktemp -d /tmp/talvo_bench_clusterflow.XXXXXX)
trap 'rm -rf "$work"' EXIT
steplines=()

design_files() {  # design -> "lefs|verilog"
  case $1 in
    aes_core | ac97_ctrl) echo "$nangate|$data/tau2015/$1/$1.v" ;;
    picorv32) echo "$osu|$data/picorv32/picorv32_osu018.v" ;;
    regbank) echo "$osu|$root/tests/data/cellgroups/regbank.v" ;;
    *) [ -f "$data/epfl/${1}_osu018.v" ] && echo "$osu|$data/epfl/${1}_osu018.v" || return 1 ;;
  esac
}

flow_script() {  # flow -> the Tcl lines that pick it
  case $1 in
    flat) echo "source {$root/examples/place_flow.tcl}" ;;
    cellgroup) echo "set cg_maxsize ${CG_MAXSIZE:-4}"$'\n'"set cg_remove {${CG_REMOVE:-}}"$'\n'"source {$root/bench/cellgroup_place_flow.tcl}" ;;
    ml-builtin) echo "set mlp_settings builtin"$'\n'"source {$root/bench/mlplace_flow.tcl}" ;;
    ml-flow) echo "set mlp_settings flow"$'\n'"source {$root/bench/mlplace_flow.tcl}" ;;
    *) return 1 ;;
  esac
}

hpwl_of() { python3 "$root/tests/tools/check_legal_placement.py" "${lefargs[@]}" "$1" > "$1.check" 2>&1; sed -n 's/^hpwl: //p' "$1.check"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && a != "-" && b != "" && b != "-" && b > 0) printf "%.3f", a / b; else print "-" }'; }

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); seed ${SEED:-1}; threads ${THREADS:-8}; $(basename "$talvo") $talvo"
header=$(printf '%-10s %7s' design cells)
for f in "${flows[@]}"; do header="$header $(printf '%13s %6s %7s' "$f" ratio wall)"; done
echo "$header grouped lattice status"
for d in "${designs[@]}"; do
  files=$(design_files "$d") || { echo "ERROR: no files for $d" >&2; continue; }
  lefs=${files%%|*}
  verilog=${files#*|}
  w=$work/$d
  mkdir -p "$w"
  lefargs=()
  for l in $lefs; do lefargs+=(--lef "$l"); done
  declare -A hp=() wall=()
  status=ok cells=- grouped=- lattice=-
  steps="steps $d:"
  for f in "${flows[@]}"; do
    hp[$f]=- wall[$f]=-
    flow_script "$f" > /dev/null || { status="$status; no flow $f"; continue; }
    cat > "$w/$f.tcl" <<TCL
set lef {$lefs}
set verilog {$verilog}
set corewidth ""
set threads ${THREADS:-8}
set step_defs 1
set def_out {$w/$f.def}
$(flow_script "$f")
TCL
    t0=$(date +%s.%N)
    if TALVO_TEST_SEED=${SEED:-1} timeout 3600 "$talvo" -no_gui -qamode -f "$w/$f.tcl" < /dev/null > "$w/$f.log" 2>&1 &&
       [ -s "$w/$f.def" ]; then
      wall[$f]=$(awk -v a="$t0" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
      hp[$f]=$(hpwl_of "$w/$f.def")
      [ "$(sed -n 's/^violations: //p' "$w/$f.def.check")" = 0 ] || status="$status; $f not legal"
      # The instances as loaded (the checker counts the movable cells, not the fixed members).
      [ "$cells" != - ] || cells=$(sed -n 's/^  load LEF and netlist .* s  *\([0-9]*\)$/\1/p' "$w/$f.log")
    elif [ "$f" = cellgroup ] && grep -qs 'Total Grouped Cells = 0,' "$w/${f}_logs"/place_*floorplan.log; then
      status="$status; $f: no register bits to group"
    else
      status="$status; $f failed: $(grep -m1 '^ERROR' "$w/$f.log" | cut -c1-100)"
    fi
    if [ -n "${STEPS:-}" ]; then
      steps="$steps $f"
      for s in global arrays legal; do
        [ "$s" != arrays ] || [ "$f" = cellgroup ] || continue
        def="$w/$f.$s.def"
        [ "$s" != arrays ] || def="$w/${f}_logs/arrays.def"
        steps="$steps $s $([ -s "$def" ] && hpwl_of "$def" || echo -)"
      done
      steps="$steps detailed ${hp[$f]};"
    fi
    if [ "$f" = cellgroup ] && [ -s "$w/${f}_logs/cellgroups.tcl" ]; then
      g=$w/${f}_logs
      # The members placed as clusters (after any cg_remove), over the cells.
      grouped=$(awk '$1 == "create_cellgroup" { s = substr($0, index($0, "{") + 1); gsub(/}/, "", s); n += split(s, w, " ") }
                     END { print n + 0 }' "$g/cellgroups.tcl")
      python3 "$root/tests/tools/check_cluster_arrays.py" "${lefargs[@]}" --groups "$g/cellgroups.tcl" \
        --parameters "$g/cellgroup_parameters.tcl" "$g/arrays.def" > "$g/arrays.txt" 2>&1 ||
        status="$status; arrays: $(tail -1 "$g/arrays.txt")"
      [ -s "$w/$f.def" ] && lattice=$(python3 "$root/bench/cluster_regularity.py" --groups "$g/cellgroups.tcl" \
        --parameters "$g/cellgroup_parameters.tcl" "$w/$f.def" | sed 's/.*lattice \([0-9.]*\).*/\1/')
    fi
  done
  line=$(printf '%-10s %7s' "$d" "$cells")
  for f in "${flows[@]}"; do
    line="$line $(printf '%13s %6s %7s' "${hp[$f]}" "$(ratio "${hp[$f]}" "${hp[flat]:-}")" "${wall[$f]}")"
  done
  [ "$grouped" = - ] || [ "$cells" = - ] || grouped=$(awk -v g="$grouped" -v c="$cells" 'BEGIN { printf "%.0f%%", 100 * g / c }')
  echo "$line $grouped $lattice ${status#ok; }"
  steplines+=("$steps")
  [ -z "${KEEP:-}" ] || { rm -rf "${KEEP:?}/$d"; mkdir -p "$KEEP"; cp -r "$w" "$KEEP/"; }
  unset hp wall
done
[ -z "${STEPS:-}" ] || for line in "${steplines[@]}"; do echo "$line"; done
