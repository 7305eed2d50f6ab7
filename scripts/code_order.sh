#!/usr/bin/env bash
# Writes scripts/code_order.txt: the functions of the program that its usual sessions run, as the
# sections the Release build's linker puts first, in one stretch of the program file (see
# CMakeLists.txt). A session then maps that stretch rather than pages scattered over the whole
# code: about 2 MB less resident memory in each timing process.
#
# The sessions: an empty script; the five timing scripts of bench/compare_sta_speed.sh (load,
# constraints, setup and hold, reports); the recommended placement flow on the adder. Each runs
# under callgrind, which names every function it executes; the list takes the timing sessions'
# functions first, those of the placement flow after them, each part by instructions executed.
# Run after a Release build (build/Talvo, or TALVO_BINARY), from the repository root, when the
# code the sessions run has moved a lot; a function the list names that the program no longer
# has costs nothing, a new one not listed is placed with the rest.
# Usage: scripts/code_order.sh      (needs valgrind and OpenSTA's sta, both from scripts/setup)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
talvo=${TALVO_BINARY:-$root/build/Talvo}
[ -x "$talvo" ] || { echo "ERROR: $talvo not found (build first)" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "ERROR: valgrind not found" >&2; exit 1; }
command -v sta > /dev/null || { echo "ERROR: sta not found (its comparison writes the timing scripts)" >&2; exit 1; }
work=$(mktemp -d /tmp/talvo_code_order.XXXXXX)
trap 'rm -rf "$work"' EXIT

KEEP=$work/timing TALVO_BINARY=$talvo bash "$root/bench/compare_sta_speed.sh" 1 > "$work/speed.log"
echo exit > "$work/empty.tcl"
cat > "$work/place.tcl" << TCL
load_lef /usr/share/qflow/tech/osu018/osu018_stdcells.lef
load_lib /usr/share/qflow/tech/osu018/osu018_stdcells.lib
set lef ""
set verilog $root/examples/adder_osu018.v
set corewidth ""
set def_out $work/adder.def
set threads 2
source $root/examples/place_flow.tcl
exit
TCL

# Both set, the program starts without restarting itself, which callgrind cannot follow.
export GLIBC_TUNABLES=glibc.malloc.hugetlb=1 OMP_WAIT_POLICY=passive
run() {  # name, script
  valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$1.out" \
    "$talvo" -no_gui -qamode -f "$2" > "$work/$1.log" 2>&1 || { echo "ERROR: $1 failed" >&2; tail -5 "$work/$1.log" >&2; exit 1; }
}
run empty "$work/empty.tcl"
for s in "$work"/timing/*.talvo.tcl; do run "timing_$(basename "$s" .talvo.tcl)" "$s"; done
run place "$work/place.tcl"

nm "$talvo" | awk '$2 ~ /^[tTwW]$/ { print $3 }' > "$work/symbols"
python3 - "$work" > "$root/scripts/code_order.txt" << 'PY'
import collections, glob, os, re, sys
work = sys.argv[1]
symbols = set(open(os.path.join(work, "symbols")).read().split())

def self_costs(path):
    # Instructions executed in each function (self cost) of one callgrind file.
    names, cost, current, call = {}, collections.Counter(), None, False
    for line in open(path, errors="replace"):
        m = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if m:
            if m.group(3):
                names[m.group(2)] = m.group(3)
            if m.group(1) == "fn":
                current, call = names.get(m.group(2)), False
                if current in symbols:
                    cost[current] += 0
            continue
        if line.startswith("calls="):
            call = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            if call:  # the inclusive cost of a call, not the function's own
                call = False
            elif current in symbols:
                fields = line.split()
                if len(fields) > 1 and fields[1].isdigit():
                    cost[current] += int(fields[1])
    return cost

timing, place = collections.Counter(), collections.Counter()
for path in glob.glob(os.path.join(work, "*.out")):
    (place if os.path.basename(path) == "place.out" else timing).update(self_costs(path))
listed = set()
for part in (timing, place):
    for name, _ in sorted(part.items(), key=lambda kv: (-kv[1], kv[0])):
        # The static constructors have a section of their own already.
        if name in listed or name.startswith("_GLOBAL__sub_I_"):
            continue
        listed.add(name)
        print(".text." + name)
PY
echo "scripts/code_order.txt: $(wc -l < "$root/scripts/code_order.txt") functions"
