#!/usr/bin/env bash
# Event-graph extraction of an EPFL netlist (default big: 217,717 cells, 1.58 M events): the
# extraction's own wall and CPU time from the console, and wall, user and peak RSS of a run that only
# loads beside one that loads and extracts, several runs each (median and best).
# --dump DIR also writes the graph's files and listings into DIR (to compare two builds byte
# for byte); it is a separate run, never timed.
#   bench/eventgraph_extraction.sh [--dump DIR] [build/Talvo] [design] [runs] [cyclic 0|1]
set -eu
dump=
if [ "${1:-}" = --dump ]; then dump=$2; shift 2; fi
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
bin=${1:-$root/build/Talvo}
design=${2:-big}
runs=${3:-3}
cyclic=${4:-0}
netlist=$(shared_data_file "epfl/${design}_osu018.v")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/bench/measure_runs.sh"

load="load_lef $root/tests/data/osu/osu018_stdcells.lef
load_lib {{$root/tests/data/osu/osu018_stdcells.lib}}
load_verilog $netlist
set_eventgraphcyclic $cyclic"
printf '%s\n' "$load" > "$work/load.tcl"
# The extraction's own CPU time (user + system, in clock ticks of /proc/self/stat) beside its
# wall time: on a loaded machine the wall time says little.
tick=$(getconf CLK_TCK)
{
  printf '%s\n' "$load"
  echo 'proc cputicks {} { set f [open /proc/self/stat]; set s [read $f]; close $f
    set s [string range $s [expr {[string last ")" $s] + 2}] end]; expr {[lindex $s 11] + [lindex $s 12]} }'
  echo 'set c0 [cputicks]; set t0 [clock milliseconds]'
  echo 'extract_eventgraph'
  echo "puts \"extraction [expr {[clock milliseconds] - \$t0}] ms cpu [expr {([cputicks] - \$c0) * 1000 / $tick}] ms\""
} > "$work/extract.tcl"

for ((i = 0; i < runs; ++i)); do
  measure load "$bin" -no_gui -qamode -f "$work/load.tcl"
  /usr/bin/time -f "%e %U %M" -o "$work/time" "$bin" -no_gui -qamode -f "$work/extract.tcl" > "$work/extract.log" 2>&1 < /dev/null ||
    { echo "ERROR: extraction failed:" >&2; tail -5 "$work/extract.log" >&2; exit 1; }
  echo "$(cat "$work/time") $(sed -n 's/^extraction \([0-9]*\) ms cpu \([0-9]*\) ms$/\1 \2/p' "$work/extract.log")" >> "$work/extract.runs"
done
report load "load $design"
sort -n -k4 "$work/extract.runs" | awk -v label="load and extract_eventgraph $design" '
  { w[NR] = $1; u[NR] = $2; if ($3 > m) m = $3; x[NR] = $4 }
  END { printf "%-52s extraction best %6.2f s  median %6.2f s; run wall %6.2f s  user %6.2f s  peak %6.1f MB\n",
        label, x[1] / 1000, x[int((NR + 1) / 2)] / 1000, w[int((NR + 1) / 2)], u[int((NR + 1) / 2)], m / 1024 }'
sort -n -k5 "$work/extract.runs" | awk '{ c[NR] = $5 }
  END { printf "%-52s extraction CPU (user + system) best %6.2f s  median %6.2f s\n", "", c[1] / 1000, c[int((NR + 1) / 2)] / 1000 }'
grep -m1 "Event Graph" "$work/extract.log" || true

if [ -n "$dump" ]; then
  mkdir -p "$dump"
  {
    printf '%s\n' "$load"
    echo 'extract_eventgraph'
    echo "save_eventgraph_g $dump/graph.g"
    echo "save_eventgraph_lpn $dump/graph.lpn"
    for l in list_signals list_gatepineventlookup list_eventgraph_nodes list_eventgraph_edges list_eventgraph_marked_edges; do
      echo "log_output_to_file $dump/$l.txt; $l; close_log_output_file"
    done
  } > "$work/dump.tcl"
  "$bin" -no_gui -qamode -f "$work/dump.tcl" > "$dump/console.txt" 2>&1 < /dev/null
fi
