#!/usr/bin/env bash
# Lists every #include under src/ that runs upward against the order of the areas
#   shell < netlist < io < timing < placement < analysis < gui
# (a file includes headers of its own area and of those below it), one line each as
#   file:line -> included header
# and exits 1 when one of them is not in the allow-list below, or when an allow-list entry
# no longer matches any include (so the list shrinks as the includes go).
#
# Usage: scripts/check_layers.sh [repository root]   (default: the root this script sits in)

set -euo pipefail

root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
if [[ ! -d "$root/src" ]]; then
  echo "check_layers: no src/ under $root" >&2
  exit 2
fi

order="shell netlist io timing placement analysis gui"

# The upward includes that stay, as "file -> header | why". Matched on file and header (not on
# the line number, which moves with every edit above it).
allowed=$(cat <<'EOF'
src/io/def_reader.cpp -> placement/floorplan/floorplan_init.h | a DEF file's core and rows set up the floorplan with the engine the floorplan commands use
src/io/design_directory.cpp -> timing/library/liberty_commands.h | a design directory reloads the Liberty corners with the command that loaded them
src/io/design_directory.cpp -> timing/library/liberty_loader.h | a design directory names the Liberty files loaded
src/io/lef_commands.cpp -> timing/library/lowest_metal.h | set_layer_as_lowest_metal picks the LEF layer of the wire estimates
src/io/practical_writer.cpp -> timing/library/timing_library.h | the practical format carries each output pin's Boolean function from the Liberty cells
src/io/verilog_commands.cpp -> timing/library/liberty_loader.h | clear_design -lef forgets the Liberty files with the cells they describe
src/netlist/edits/component_edits.cpp -> timing/library/functional_classes.h | pin swaps ask the library which input pins are equivalent
src/netlist/tables/crossreferencing.cpp -> timing/library/timing_library.h | a gatepin's clocking edge comes from its Liberty timing arcs
src/shell/main.cpp -> gui/window_module.h | the process entry point loads the window module and opens the window
src/shell/shell_commands.cpp -> netlist/tables/flow_step.h | the flow-step commands report and set the current flow step
src/shell/switches.cpp -> netlist/tables/flow_step.h | the -flowstep switch is checked against the flow steps
EOF
)

allowed_pairs=$(printf '%s\n' "$allowed" | sed -n 's/^\(src\/[^ ]*\) -> \([^ |]*\) *|.*$/\1 -> \2/p' | sort -u)

# Every quoted include of a project header, as "file:line -> header".
upward=$(cd "$root" && grep -rn --include='*.h' --include='*.cpp' --include='*.c' --include='*.in' \
           -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]+/' src |
         awk -v order="$order" '
           BEGIN { n = split(order, a, " "); for (i = 1; i <= n; i++) rank[a[i]] = i }
           {
             split($0, parts, ":")
             file = parts[1]; line = parts[2]
             split(file, fp, "/"); from = fp[2]
             match($0, /"[^"]+"/); header = substr($0, RSTART + 1, RLENGTH - 2)
             split(header, hp, "/"); to = hp[1]
             if ((from in rank) && (to in rank) && rank[to] > rank[from]) print file ":" line " -> " header
           }' | sort -t: -k1,1 -k2,2n)

status=0
count=0
unlisted=0
while IFS= read -r entry; do
  [[ -z "$entry" ]] && continue
  count=$((count + 1))
  file=${entry%%:*}
  header=${entry#* -> }
  # A here-string, not a pipe: grep -q leaves at its first match, and a writer still writing to
  # it would die of the broken pipe and fail the test under pipefail.
  if grep -qxF "$file -> $header" <<<"$allowed_pairs"; then
    echo "$entry"
  else
    echo "$entry   NOT ALLOWED"
    unlisted=$((unlisted + 1))
    status=1
  fi
done <<<"$upward"

present=$(printf '%s\n' "$upward" | sed -n 's/^\([^:]*\):[0-9]* -> \(.*\)$/\1 -> \2/p' | sort -u)
stale=$(comm -23 <(printf '%s\n' "$allowed_pairs" | sed '/^$/d') <(printf '%s\n' "$present" | sed '/^$/d'))
if [[ -n "$stale" ]]; then
  while IFS= read -r entry; do echo "allow-list entry matches no include: $entry"; done <<<"$stale"
  status=1
fi

echo "$count upward includes, $unlisted not in the allow-list."
exit $status
