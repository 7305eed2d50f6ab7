#!/usr/bin/env bash
# The multi-level partitioner against gpmetis (METIS 5, `metis` of scripts/setup). The checker
# (tests/tools/partition_check.py) writes each design's graph for METIS: nets of up to 16 cells as
# cliques (pair weight round(12 / (cells - 1)), at least 1), larger nets as stars from their
# driving cells (weight 1), vertex weight the cell's area in 0.01 um^2, no ports (MODEL=pairs: the
# driver-sink pairs instead). It counts both results alike over the nets of two or more cells: the
# nets cut (cells in two or more parts), the span (the sum over the nets of the parts each reaches
# beyond the first) and the balance (the largest part's cell area over the average of k parts).
# gpmetis runs with -ufactor=UFACTOR (default 50: no part above 1.05 times the average). Talvo runs
# at THREADS threads twice: with the commands' defaults (extract_mlclusters, mlpartition
# -partitions k) and with the recommended settings of examples/partition_flow.tcl. Printed per
# design and k: each tool's nets cut, span and balance, each Talvo run's nets cut over gpmetis's,
# gpmetis's process wall and the wall of each mlpartition command. With STEPS=1 each Talvo run is
# followed by the nets-based HOC (the sum over nets of the parts each reaches beyond the first)
# after every step of the run: the top level's bipartition (bip), the area balance (bal), the
# k-way pass or the skip of each level reached by unfolding (L<n>, "skip" when skipped) and the
# optimisation step (post).
# With FLAT=1 the flat `partition` (set_partition_areabalance 0.9, after io_place on a 70 % core)
# runs instead, against gpmetis at k = 2, ROUNDS times in turn (default 5), each in a new process:
# per round both cuts, both area ratios (largest over smallest part), gpmetis's process wall and
# the wall of the `partition` command (its extractions, passes, result file and tier scripts) with
# their ratio; then the medians of the walls and of the ratios.
# Usage: bench/compare_partitioners.sh [designs...]   (default: mem_ctrl sqrt big aes_core)
#   K: the partition counts (default "2 4 8"); THREADS (default 8); STEPS (default 0); PRE: Tcl
#   run before the clustering of both runs (e.g. PRE='set_mlupperareaboundratio 10'); RUNS: the
#   Talvo runs (default "defaults recommended"); MODEL (default clique); UFACTOR (default 50);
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
RUNS=${RUNS:-defaults recommended}
MODEL=${MODEL:-clique}
UFACTOR=${UFACTOR:-50}
FLAT=${FLAT:-0}
ROUNDS=${ROUNDS:-5}
check="$root/tests/tools/partition_check.py"

work=$(mktemp -d /tmp/talvo_bench_partitioners.XXXXXX)
trap 'rm -rf "$work"' EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); threads $THREADS; gpmetis graph $MODEL, -ufactor=$UFACTOR${PRE:+; before the clustering: $PRE}"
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
  python3 "$check" metis "$verilog" --lef "${lefs[@]}" --graph "$work/$1/graph" --model "$MODEL"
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
      gpmetis -ufactor="$UFACTOR" "$work/$d/graph" 2 > "$work/$d/metis.log"
      metiswall=$(echo "$(date +%s.%N) - $start" | bc)
      "$talvo" -no_gui -qamode -f "$work/$d/flat.tcl" < /dev/null > "$work/$d/flat.log" 2>&1 ||
        { echo "ERROR: the run of $d failed:" >&2; tail -5 "$work/$d/flat.log" >&2; exit 1; }
      talvowall=$(sed -n 's/^PARTITION WALL //p' "$work/$d/flat.log")
      if [ "$round" = 1 ]; then  # the same partitions every round
        read -r _ mcut _ _ _ _ _ mratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" \
          --graph "$work/$d/graph" --metis "$work/$d/graph.part.2" --k 2 | tr -d ,)"
        read -r _ tcut _ _ _ _ _ tratio <<<"$(python3 "$check" netcut "$verilog" --lef "${lefs[@]}" \
          --parts "$work/$d/out/partitionfile.temp" --k 2 | tr -d ,)"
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
# The nets cut, span and balance of a partition: netcut's figures as three words.
cut_of() { python3 "$check" netcut "$verilog" --lef "${lefs[@]}" "$@" | tr -d , | awk '{ print $2, $4, $6 }'; }
steps() {
  awk '/Performing Recursive Bi-partitioning/ { step = "bip" }
       /Optimizing mlpartitions area ratio/ { step = "bal" }
       /Performing k-way partitioning in level/ { step = "L" $NF }
       /Skip level/ { step = "L" $4 "(skip)" }
       /optimisation Step Starts/ { step = "post" }
       /REPORT: Total Partitioning CPU Time/ { step = "" }
       /Nets Based Multi-Level Partitions Cutsize: HOC/ && step != "" {
         hoc = $8; sub(",", "", hoc); line = line " " step " " hoc; step = "" }
       END { print "    " run " steps:" line }' run="$1" "$2"
}
printf '%-9s %2s | %-19s |' design k "gpmetis nets/span/bal"
for run in $RUNS; do printf ' %-26s |' "$run nets/span/bal xMETIS"; done
printf ' wall s: gpmetis'; for run in $RUNS; do printf ' %s' "$run"; done; echo
for d in "${designs[@]}"; do
  design_files "$d"
  for k in $K; do
    start=$(date +%s.%N)
    gpmetis -ufactor="$UFACTOR" "$work/$d/graph" "$k" > "$work/$d/metis.$k.log"
    metiswall=$(echo "$(date +%s.%N) - $start" | bc)
    read -r mcut mspan mbal <<<"$(cut_of --graph "$work/$d/graph" --metis "$work/$d/graph.part.$k" --k "$k")"
    line=$(printf '%-9s %2d | %6d %6d %5.3f |' "$d" "$k" "$mcut" "$mspan" "$mbal")
    walls=$(printf '%.3f' "$metiswall")
    for run in $RUNS; do
      tcl="$work/$d/$run.$k.tcl"
      case $run in
        defaults) cat > "$tcl" <<EOF
load_lef {${lefs[*]}}
load_verilog $verilog
set_maxthreads $THREADS
$PRE
extract_mlclusters
set start [clock microseconds]
mlpartition -partitions $k
puts "MLPARTITION WALL [expr {([clock microseconds] - \$start) / 1e6}]"
save_mlpartitions $work/$d/$run.$k.p.tcl
EOF
          ;;
        recommended) cat > "$tcl" <<EOF
set lef {${lefs[*]}}
set verilog $verilog
set threads $THREADS
set partitions $k
set partitions_out $work/$d/$run.$k.p.tcl
$PRE
source $root/examples/partition_flow.tcl
puts "MLPARTITION WALL \$partition_flow(wall,partitioning)"
EOF
          ;;
        *) echo "ERROR: RUNS holds $run; the runs are defaults and recommended" >&2; exit 1 ;;
      esac
      "$talvo" -no_gui -qamode -f "$tcl" < /dev/null > "$work/$d/$run.$k.log" 2>&1 ||
        { echo "ERROR: the $run run of $d (k = $k) failed:" >&2; tail -5 "$work/$d/$run.$k.log" >&2; exit 1; }
      part="$work/$d/$run.$k.p.tcl"
      python3 "$check" saved "$verilog" --lef "${lefs[@]}" --script "$part" > "$work/$d/$run.$k.check" ||
        { echo "ERROR: the saved mlpartitions of the $run run of $d (k = $k) are not valid:" >&2
          head -5 "$work/$d/$run.$k.check" >&2; exit 1; }
      read -r tcut tspan tbal <<<"$(cut_of --script "$part" --k "$k")"
      line+=$(printf ' %6d %6d %5.3f %6.2f |' "$tcut" "$tspan" "$tbal" "$(echo "$tcut / $mcut" | bc -l)")
      walls+=$(printf ' %.3f' "$(sed -n 's/^MLPARTITION WALL //p' "$work/$d/$run.$k.log")")
    done
    echo "$line $walls"
    if [ "$STEPS" = 1 ]; then
      for run in $RUNS; do steps "$run" "$work/$d/$run.$k.log"; done
    fi
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
