# Sourced by the benchmark scripts. shared_data_dir prints the directory of the real designs, looked
# up as the tests do: $TALVO_SHARED_DATA, else the build's unpacked copy of the repository's data/
# ($TALVO_BUILD_DIR/data, default build/data). Fails (status 1, a message on stderr) when neither
# exists.
shared_data_dir() {
  local root build
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if [ -n "${TALVO_SHARED_DATA:-}" ]; then
    [ -d "$TALVO_SHARED_DATA" ] && { echo "$TALVO_SHARED_DATA"; return 0; }
    echo "TALVO_SHARED_DATA=$TALVO_SHARED_DATA is no directory" >&2
    return 1
  fi
  build=${TALVO_BUILD_DIR:-$root/build}
  if [ -f "$build/data/README.md" ]; then
    echo "$build/data"
    return 0
  fi
  echo "$build/data not found: build first (cmake --build $build), which unpacks data/ there" >&2
  return 1
}

# The path of one file of the shared data, or a message on stderr and status 1.
shared_data_file() {
  local dir
  dir=$(shared_data_dir) || return 1
  [ -f "$dir/$1" ] || { echo "$dir/$1 not found" >&2; return 1; }
  echo "$dir/$1"
}

# The Talvo binary a bench runs: $TALVO_BINARY, else build/Talvo of this checkout; a message on
# stderr and status 1 when it is not built.
talvo_binary() {
  local root talvo
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  talvo=${TALVO_BINARY:-$root/build/Talvo}
  [ -x "$talvo" ] || { echo "ERROR: $talvo not built" >&2; return 1; }
  echo "$talvo"
}

# Ends a comparison against OpenSTA with status 0 where sta is not installed.
skip_without_sta() {
  command -v sta > /dev/null && return 0
  echo "SKIP: sta (Debian package opensta) is not installed; scripts/setup installs it"
  exit 0
}

# What the comparisons with OpenSTA on the TAU 2015 designs start from: they skip without sta, then
# root is the repository, talvo the binary, tau the designs' folder and nangate its LEF list.
opensta_comparison_inputs() {
  skip_without_sta
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  talvo=$(talvo_binary) || exit 1
  tau=$(dirname "$(shared_data_file tau2015/REFERENCE.md)")
  nangate=$(nangate45_lefs)
}

# The two Nangate 45 nm LEF files of the shared data (technology, then cells) as one Tcl list,
# or a message on stderr and status 1.
nangate45_lefs() {
  local tech
  tech=$(shared_data_file nangate45/NangateOpenCellLibrary.tech.lef) || return 1
  shared_data_file nangate45/NangateOpenCellLibrary.macro.mod.lef > /dev/null || return 1
  echo "{$tech $(dirname "$tech")/NangateOpenCellLibrary.macro.mod.lef}"
}

# A Liberty file with the capacitance of every output pin set to 0 (the pin groups of the TAU and
# OSU libraries name the direction before the capacitances): OpenSTA adds the driving pin's
# capacitance to a net's load, this program counts the receivers and the wire only.
# Usage: zero_output_capacitance <in.lib> <out.lib>
zero_output_capacitance() {
  awk -f "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tests/tools/zero_output_capacitance.awk" "$1" > "$2"
}

# qflow's OSU 0.18 um LEF, or a message on stderr and status 1.
osu018_lef() {
  local lef=/usr/share/qflow/tech/osu018/osu018_stdcells.lef
  [ -f "$lef" ] || { echo "ERROR: $lef not found (qflow-tech-osu018)" >&2; return 1; }
  echo "$lef"
}

# graywolf's placements of the EPFL designs on its own cores: design -> "core width, core height (um),
# cell-pin HPWL (um), wall (s)". The first four are its published figures (8-core VM); arbiter, i2c
# and voter were placed on this project's 15-core machine with ../shared/peers/graywolf/run.sh, one
# job at a time (big does not finish).
declare -A graywolf_published=(
  [adder]="181.6 130 13005.7 2.2"
  [multiplier]="859.2 640 628569.4 476.1"
  [sqrt]="877.6 660 671316.4 468.6"
  [mem_ctrl]="1042.4 780 1828345.6 2367.2"
  [arbiter]="535.2 400 318333.3 101.4"
  [i2c]="175.2 130 23611.4 3.1"
  [voter]="588.8 430 218197.2 216.0"
)
# graywolf on the same designs with qflow's initial density 0.7 (bench/graywolf_density.sh, this
# machine, one job at a time or a few side by side): design -> "core width, core height (um) of the
# rows it made, cell-pin HPWL (um), wall (s)".
declare -A graywolf_at_70=(
  [adder]="225.6 150 16599.5 2.6"
  [arbiter]="650.4 470 392104.9 128.8"
  [i2c]="216.8 150 27219.3 3.1"
  [mem_ctrl]="1249.6 930 2191848.0 1981.5"
  [multiplier]="1034.4 760 778388.2 435.0"
  [sqrt]="1061.6 780 777057.6 526.7"
  [voter]="696 520 279670.9 88.3"
)

# Sets work to the bench's scratch folder: $KEEP (made when missing, kept), or a fresh folder
# /tmp/<name>.XXXXXX removed when the script ends.
bench_workdir() {
  if [ -n "${KEEP:-}" ]; then
    work=$(mkdir -p "$KEEP" && cd "$KEEP" && pwd)
  else
    work=$(mktemp -d "/tmp/$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
  fi
}

# The GP + LG start of an EPFL design at graywolf's core (multiplier, sqrt, mem_ctrl), made as
# bench/compare_graywolf_place.sh makes it, into $work/<design>_lg.def unless it is there:
# graywolf_core_start <Talvo binary> <design>, with the caller's lef (the OSU 0.18 um LEF) and work.
# Sets w and h to the core's width and height and netlist to the design's netlist.
graywolf_core_start() {
  local bin=$1 d=$2
  declare -A cores=([multiplier]="859.2 640" [sqrt]="877.6 660" [mem_ctrl]="1042.4 780")
  [ -n "${cores[$d]:-}" ] || { echo "ERROR: no core known for $d" >&2; exit 2; }
  read -r w h <<<"${cores[$d]}"
  netlist=$(shared_data_file "epfl/${d}_osu018.v")
  [ -s "$work/${d}_lg.def" ] && return 0
  cat > "$work/${d}_lg.tcl" <<TCL
load_lef {$lef}
load_verilog {$netlist}
initialise_floorplan -corewidth $w -coreheight $h -exactcore
io_place
minimise_WL_B2B -solver 2
io_place
global_place -solver 2 -gradient 3
legalise_components -order 0 -blockagesmethod 0
save_def -nets {$work/${d}_lg.def}
TCL
  "$bin" -no_gui -qamode -f "$work/${d}_lg.tcl" > "$work/${d}_lg.log" 2>&1 || { tail -5 "$work/${d}_lg.log"; exit 1; }
}

# Prints "<design>: same placement" when two DEFs differ at most in their date line, else says
# they differ and returns 1: same_placement <design> <DEF> <DEF>.
same_placement() {
  if cmp -s <(grep -v '^# Generated on' "$2") <(grep -v '^# Generated on' "$3"); then
    echo "$1: same placement"
  else
    echo "$1: DIFFERENT placement ($2 vs $3)"
    return 1
  fi
}
