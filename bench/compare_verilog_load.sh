#!/usr/bin/env bash
# Times the netlist load of the 217,717-cell EPFL "big" design against yosys reading the same
# file (yosys comes from Debian, see scripts/setup). Run from the repository root after
# `make build`. Prints wall-clock seconds and peak resident memory of both.
set -euo pipefail
data=""
for d in ../shared/data ../../shared/data; do
  if [ -f "$d/epfl/big_osu018.v" ]; then data=$d; break; fi
done
[ -n "$data" ] || { echo "big_osu018.v not found"; exit 1; }
design=$data/epfl/big_osu018.v
script=$(mktemp --suffix=.tcl)
trap 'rm -f "$script"' EXIT
printf 'load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef\nload_verilog %s\nexit\n' "$design" > "$script"
measure() {
  /usr/bin/time -f '%e s, %M KB peak' "$@" 2>&1 >/dev/null | tail -n 1
}
echo "Talvo load_lef + load_verilog: $(measure build/Talvo -no_gui -qamode -f "$script")"
echo "yosys read_verilog:            $(measure yosys -q -p "read_verilog $design")"
