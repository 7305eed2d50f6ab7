#!/usr/bin/env bash
# Times the netlist load of the 217,717-cell EPFL "big" design against yosys reading the same
# file (yosys comes from Debian, see scripts/setup). Run from the repository root after
# `make build`. Prints wall-clock seconds and peak resident memory of both. The shared data is
# found as the tests find it (bench/shared_data.sh); without it the run fails.
set -euo pipefail
. "$(dirname "$0")/shared_data.sh"
design=$(shared_data_file epfl/big_osu018.v) || exit 1
script=$(mktemp --suffix=.tcl)
trap 'rm -f "$script"' EXIT
printf 'load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef\nload_verilog %s\nexit\n' "$design" > "$script"
measure() {
  /usr/bin/time -f '%e s, %M KB peak' "$@" 2>&1 >/dev/null | tail -n 1
}
echo "Talvo load_lef + load_verilog: $(measure build/Talvo -no_gui -qamode -f "$script")"
echo "yosys read_verilog:            $(measure yosys -q -p "read_verilog $design")"
