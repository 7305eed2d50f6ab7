#!/usr/bin/env bash
# Edge-delay annotation of an event graph whose edge spans a ladder of reconvergent paths: a
# handshake whose ack is req through N AND2X2 gates, each with both inputs on the previous stage,
# so each of the two timed edges (req+ -> ack+, req- -> ack-) has 2^N gate-level paths. Prints the
# stages, the paths walked (counted in the path file), the annotation's wall time with and
# without the path file, the slowest path's delay and the run's peak memory.
#   bench/eventgraph_ladder.sh [stages]      (default 16: 2^16 paths per edge)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/shared_data.sh"
talvo=$(talvo_binary) || exit 1
stages=${1:-16}
work=$(mktemp -d /tmp/talvo_bench_ladder.XXXXXX)
trap 'rm -rf "$work"' EXIT
{
  echo "module ld (req, ack);"
  echo "  input req;"
  echo "  output ack;"
  for i in $(seq 1 $((stages - 1))); do echo "  wire n$i;"; done
  prev=req
  for i in $(seq 1 "$stages"); do
    out=n$i
    [ "$i" = "$stages" ] && out=ack
    echo "  AND2X2 u$i (.A($prev), .B($prev), .Y($out));"
    prev=$out
  done
  echo "endmodule"
} > "$work/ld.v"
printf '.inputs req\n.outputs ack\n.graph\nreq+ ack+\nack+ req-\nreq- ack-\nack- req+\n.marking {<ack-,req+>}\n.end\n' \
  > "$work/ld.g"
cat > "$work/run.tcl" <<TCL
load_lef {$root/tests/data/osu/osu018_stdcells.lef}
load_lib {{$root/tests/data/osu/osu018_stdcells.lib}}
load_verilog {$work/ld.v}
load_g {$work/ld.g}
compute_cyclic_slews -corner 0 -longest
set t0 [clock microseconds]
async_calculate_all_eventgraph_edge_delays -corner 0 -longest
puts "LADDER annotation_ms [expr {([clock microseconds] - \$t0) / 1000.0}]"
set t0 [clock microseconds]
async_calculate_all_eventgraph_edge_delays -corner 0 -longest -file {$work/paths.txt}
puts "LADDER annotation_with_file_ms [expr {([clock microseconds] - \$t0) / 1000.0}]"
list_eventgraph_edge req+ ack+
TCL
/usr/bin/time -f "%M" -o "$work/rss" "$talvo" -no_gui -qamode -f "$work/run.tcl" > "$work/log" 2>&1
paths=$(grep -c '^Edge ' "$work/paths.txt")
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "stages $stages, paths walked $paths ($((paths / 2)) per edge, 2^$stages = $((1 << stages)))"
sed -n 's/^LADDER //p' "$work/log"
grep -m1 -o 'Label: ([-0-9.]* - [0-9]*p)' "$work/log" | sed 's/^/req+ -> ack+ /'
echo "peak RSS $(( $(cat "$work/rss") / 1024 )) MB"
