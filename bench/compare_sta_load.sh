#!/usr/bin/env bash
# Times loading the TAU 2015 aes_core (22,938 instances) against OpenSTA (Debian opensta,
# command sta, from scripts/setup) in the same run: Talvo's load_lef (the Nangate LEFs) +
# load_verilog, and sta's read_liberty + read_verilog + link_design. Wall-clock seconds and
# peak resident memory of each run, then the best and the median of each tool.
# Usage: bench/compare_sta_load.sh [runs]   (from the repository root, after a build)
# Skips (status 0) without sta; fails when the design data is absent.
set -euo pipefail
runs=${1:-5}
if ! command -v sta > /dev/null; then
  echo "SKIP: sta (Debian package opensta) is not installed; scripts/setup installs it"
  exit 0
fi
# The shared design data: TALVO_SHARED_DATA, else the directory the build was configured with.
data=${TALVO_SHARED_DATA:-}
if [ -z "$data" ] && [ -f build/shared_data_dir ]; then
  data=$(cat build/shared_data_dir)
fi
design=$data/tau2015/aes_core
nangate=$data/nangate45
for f in "$design/aes_core.v" "$design/aes_core_Late.lib" "$nangate/NangateOpenCellLibrary.tech.lef" \
         "$nangate/NangateOpenCellLibrary.macro.mod.lef"; do
  [ -f "$f" ] || { echo "ERROR: $f not found (set TALVO_SHARED_DATA or configure with -DTALVO_SHARED_DATA)" >&2; exit 1; }
done
talvo=${TALVO_BINARY:-build/Talvo}
[ -x "$talvo" ] || { echo "ERROR: $talvo not built (make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/talvo_bench_sta.XXXXXX)
trap 'rm -rf "$work"' EXIT
cat > "$work/talvo.tcl" <<EOT
load_lef {$nangate/NangateOpenCellLibrary.tech.lef $nangate/NangateOpenCellLibrary.macro.mod.lef}
load_verilog $design/aes_core.v
exit
EOT
cat > "$work/sta.tcl" <<EOT
read_liberty $design/aes_core_Late.lib
read_verilog $design/aes_core.v
link_design aes_core
exit
EOT

# One run: "seconds kilobytes" appended to the tool's list; a failed run stops the benchmark.
measure() {  # name, command...
  local name=$1
  shift
  if ! /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$work/$name.log" 2>&1 < /dev/null; then
    echo "ERROR: $name failed:" >&2
    tail -5 "$work/$name.log" >&2
    exit 1
  fi
  cat "$work/time" >> "$work/$name.runs"
}
for ((i = 1; i <= runs; i++)); do
  measure talvo "$talvo" -no_gui -qamode -f "$work/talvo.tcl"
  measure sta sta -no_init -exit "$work/sta.tcl"
done
grep -q "Verilog Netlist Loaded" "$work/talvo.log" || { echo "ERROR: Talvo did not load the netlist" >&2; exit 1; }

report() {  # name, label
  sort -n "$work/$1.runs" | awk -v label="$2" '
    { t[NR] = $1; if ($2 > m) m = $2 }
    END { printf "%-44s best %6.2f s  median %6.2f s  peak %6.1f MB\n", label, t[1], t[int((NR + 1) / 2)], m / 1024 }'
}
echo "aes_core, $runs runs each, alternating:"
report talvo "Talvo load_lef + load_verilog"
report sta "OpenSTA read_liberty + read_verilog + link"
