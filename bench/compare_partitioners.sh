#!/usr/bin/env bash
# The multi-level partitioner against gpmetis (METIS 5, `metis` of scripts/setup). The checker
# (tests/tools/partition_check.py) writes each design's driver-sink graph for METIS (pair weight:
# the sink's pins on the driver's nets; vertex weight: the cell's area in 0.01 um^2; no ports) and
# counts, for both results alike, the nets cut (two or more cells in two or more parts) and the
# largest over the smallest part area. gpmetis runs with -ufactor=50; Talvo runs extract_mlclusters,
# set_mlbipartition_gains_counting_type 1, set_mlkwaypartition_arearatio 1.0,
# set_mlkwaypartition_arearatio_errorthreshold 0.1 and mlpartition at THREADS threads. Printed per
# design and k: both cuts and their ratio, both area ratios, gpmetis's process wall time and the
# wall time of the mlpartition command with their ratio. With STEPS=1 each run is followed by
# the nets-based HOC (the sum over nets of the parts each reaches beyond the first) after every
# step of the run: the top level's bipartition (bip), the area balance (bal), the k-way pass or
# the skip of each level reached by unfolding (L<n>, "skip" when skipped) and the optimisation
# step (post).
# With FLAT=1 the flat `partition` (set_partition_areabalance 0.9, after io_place on a 70 % core)
# runs instead, against gpmetis at k = 2, ROUNDS times in turn (default 5), each in a new process:
# per round both cuts, both area ratios, gpmetis's process wall and the wall of the `partition`
# command (its extractions, passes, result file and tier scripts) with their ratio; then the
# medians of the walls and of the ratios.
# Usage: bench/compare_partitioners.sh [designs...]   (default: mem_ctrl sqrt big aes_core)
#   K: the partition counts (default "2 4 8"); THREADS (default 8); STEPS (default 0); PRE: Tcl
#   run before extract_mlclusters (other clustering settings, e.g. PRE='set_mlflatten 0');
#   FLAT (default 0), ROUNDS (default 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
command -v gpmetis > /dev/null || { echo "ERROR: gpmetis not found (metis)" >&2; exit 1; }
designs=("$@")
[ ${#designs[@]} -gt 0 ] || designs=(mem_ctrl sqrt big aes_core)
K=${K:-2 4 8}
THREADS=${THREADS:-8}
STEPS=${STEPS:-0}
PRE=${PRE:-}
FLAT=${FLAT:-0}
ROUNDS=${ROUNDS:-5}
check="$root/tests/tools/partition_check.py"

work=$(mktemp -d /tmp/talvo_bench_partitioners.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); threads $THREADS${PRE:+; before the clustering: $PRE}"
# The design's Verilog and LEF files into $verilog and $lefs, its folder and its METIS graph.
design_files() {
  if [ "$1" = aes_core ]; then
    verilog=$(shared_data_file tau2015/aes_core/aes_core.v) || exit 1
    nangate=$(dirname "$(shared_data_file nangate45/NangateOpenCellLibrary.tech.lef)") || exit 1
    lefs=("$nangate/NangateOpenCellLibrary.tech.lef" "$nangate/NangateOpenCellLibrary.macro.mod.lef")
  else
    verilog=$(shared_data_file "epfl/${1}_osu018.v") || exit 1
    lefs=("$(osu018_lef)") || exit 1
  fi
  mkdir -p "$work/$1/out"
  python3 "$check" metis "$verilog" --lef "${lefs[@]}" --graph "$work/$1/graph"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
if [ "$FLAT" = 1 ]; then
  printf '%-9s %5s %9s %9s %6s %8s %8s %9s %9s %6s\n' design round metis_cut talvo_cut xMETIS metis_ar talvo_ar \
    metis_s talvo_s xMETIS
  for d in "${designs[@]}"; do
    design_files "$d"
    cat > "$work/$d/flat.tcl" <<EOF
load_lef {${lefs[*]}}
load_verilog $verilog
set_maxthreads $THREADS
initialise_floorplan -utilisation 70 -aspectratio 1
io_place
set_partition_areabalance 0.9
set_tempoutputdirectory $work/$d/out/
set start [clock microseconds]
partition
puts "PARTITION WALL [expr {([clock microseconds] - \$start) / 1e6}]"
EOF
    : > "$work/$d/walls"
    for round in $(seq 1 "$ROUNDS"); do
      start=$(date +%s.%N)
      gpmetis -ufactor=50 "$work/$d/graph" 2 > "$work/$d/metis.log"
      metiswall=$(echo "$(date +%s.%N) - $start" | bc)
      "$talvo" -no_gui -qamode -f "$work/$d/flat.tcl" < /dev/null > "$work/$d/flat.log" 2>&1 ||
        { echo "ERROR: the run of $d failed:" >&2; tail -5 "$work/$d/flat.log" >&2; exit 1; }
      talvowall=$(sed -n 's/^PARTITION WALL //p' "$work/$d/flat.log")
      if [ "$round" = 1 ]; then  # the same partitions every round
        read -r _ mcut _ mratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" --graph "$work/$d/graph" \
          --metis "$work/$d/graph.part.2" | tr -d ,)"
        read -r _ tcut _ tratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" \
          --parts "$work/$d/out/partitionfile.temp" | tr -d ,)"
      fi
      echo "$metiswall $talvowall" >> "$work/$d/walls"
      awk -v d="$d" -v r="$round" -v mc="$mcut" -v tc="$tcut" -v mr="$mratio" -v tr="$tratio" -v mw="$metiswall" \
          -v tw="$talvowall" 'BEGIN {
            printf "%-9s %5d %9d %9d %6.2f %8.3f %8.3f %9.3f %9.3f %6.2f\n", d, r, mc, tc, tc / mc, mr, tr, mw, tw, tw / mw }'
    done
    printf '%-9s %5s %9s %9s %6s %8s %8s %9.3f %9.3f %6.2f\n' "$d" median "" "" "" "" "" \
      "$(awk '{ print $1 }' "$work/$d/walls" | median)" "$(awk '{ print $2 }' "$work/$d/walls" | median)" \
      "$(awk '{ print $2 / $1 }' "$work/$d/walls" | median)"
  done
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
printf '%-9s %3s %9s %9s %6s %8s %8s %9s %9s %6s\n' design k metis_cut talvo_cut xMETIS metis_ar talvo_ar \
  metis_s talvo_s xMETIS
for d in "${designs[@]}"; do
  design_files "$d"
  for k in $K; do
    start=$(date +%s.%N)
    gpmetis -ufactor=50 "$work/$d/graph" "$k" > "$work/$d/metis.$k.log"
    metiswall=$(echo "$(date +%s.%N) - $start" | bc)
    read -r _ mcut _ mratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" --graph "$work/$d/graph" \
      --metis "$work/$d/graph.part.$k" | tr -d ,)"
    cat > "$work/$d/run.$k.tcl" <<EOF
load_lef {${lefs[*]}}
load_verilog $verilog
set_maxthreads $THREADS
$PRE
extract_mlclusters
set_mlbipartition_gains_counting_type 1
set_mlkwaypartition_arearatio 1.0
set_mlkwaypartition_arearatio_errorthreshold 0.1
set start [clock microseconds]
mlpartition -partitions $k
puts "MLPARTITION WALL [expr {([clock microseconds] - \$start) / 1e6}]"
save_mlpartitions $work/$d/p.$k.tcl
EOF
    "$talvo" -no_gui -qamode -f "$work/$d/run.$k.tcl" < /dev/null > "$work/$d/talvo.$k.log" 2>&1 ||
      { echo "ERROR: the run of $d (k = $k) failed:" >&2; tail -5 "$work/$d/talvo.$k.log" >&2; exit 1; }
    talvowall=$(sed -n 's/^MLPARTITION WALL //p' "$work/$d/talvo.$k.log")
    read -r _ tcut _ tratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" --script "$work/$d/p.$k.tcl" |
      tr -d ,)"
    awk -v d="$d" -v k="$k" -v mc="$mcut" -v tc="$tcut" -v mr="$mratio" -v tr="$tratio" -v mw="$metiswall" \
        -v tw="$talvowall" 'BEGIN {
          printf "%-9s %3d %9d %9d %6.2f %8.3f %8.3f %9.3f %9.3f %6.2f\n", d, k, mc, tc, tc / mc, mr, tr, mw, tw, tw / mw }'
    if [ "$STEPS" = 1 ]; then
      awk '/Performing Recursive Bi-partitioning/ { step = "bip" }
           /Optimizing mlpartitions area ratio/ { step = "bal" }
           /Performing k-way partitioning in level/ { step = "L" $NF }
           /Skip level/ { step = "L" $4 "(skip)" }
           /optimisation Step Starts/ { step = "post" }
           /REPORT: Total Partitioning CPU Time/ { step = "" }
           /Nets Based Multi-Level Partitions Cutsize: HOC/ && step != "" {
             hoc = $8; sub(",", "", hoc); line = line " " step " " hoc; step = "" }
           END { print "    steps:" line }' "$work/$d/talvo.$k.log"
    fi
  done
done
