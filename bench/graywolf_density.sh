#!/usr/bin/env bash
# graywolf at a lower density, the way qflow asks for one: its placement step's initial_density
# runs qflow's decongest.tcl, which widens every cell of graywolf's input with fill (half on each
# side, the pins where they were about the cell's centre) until the cells take that share of the
# rows. This runs the team's graywolf harness (../shared/peers/graywolf: run.sh and hpwl.py, or
# $GRAYWOLF_HARNESS) with that one step added after the .cel is made, and measures as the harness
# does, each padded cell's own box centred in its padded one (cell-pin HPWL, top-level pins left
# out). The figures it printed for the EPFL designs at 0.7 are bench/shared_data.sh's
# graywolf_at_70, which bench/compare_graywolf_place.sh sets beside its design@70 rows.
#   bench/graywolf_density.sh design [density]   (density 0.7 by default; the harness's last line,
#     with core_w_um and core_h_um the rows graywolf made; WORKDIR and TIMEOUT as for run.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
harness=${GRAYWOLF_HARNESS:-$root/../shared/peers/graywolf}
[ -f "$harness/run.sh" ] && [ -f "$harness/hpwl.py" ] || { echo "ERROR: no graywolf harness in $harness" >&2; exit 1; }
[ -x /usr/lib/qflow/scripts/decongest.tcl ] || { echo "ERROR: qflow's decongest.tcl not found (Debian qflow)" >&2; exit 1; }
design=${1:?usage: bench/graywolf_density.sh design [density]}
density=${2:-0.7}
tmp=$(mktemp -d /tmp/graywolf_density.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
# The harness's measure, with the cell type read through decongest's "FILL.<width>." prefix and
# the cell's own box centred in the padded one.
python3 - "$harness/hpwl.py" "$tmp/hpwl.py" <<'PY'
import sys
s = open(sys.argv[1]).read()
old = """        w, h, lpins = macros[re.sub(r'_\\d+$', '', name)]
        assert abs((urx - llx) / U - w) < 1e-6 and abs((ury - lly) / U - h) < 1e-6, name"""
new = """        w, h, lpins = macros[re.sub(r'_\\d+$', '', re.sub(r'^FILL\\.[^.]+\\.', '', name))]
        llx, lly = cx * U - w * U / 2, cy * U - h * U / 2"""
if old not in s:
    sys.exit("ERROR: the harness's hpwl.py is not the one this script knows")
open(sys.argv[2], "w").write(s.replace(old, new))
PY
# The harness's run with decongest after the .par is copied, and the measure above.
sed -e "s#^cp \$TECH/osu018.par \$D.par\$#&\n/usr/lib/qflow/scripts/decongest.tcl \$D \$TECH/osu018_stdcells.lef FILL $density --units=100 > decongest.log 2>\&1\nmv \$D.acel \$D.cel#" \
    -e "s#python3 \"\$HERE/hpwl.py\"#python3 $tmp/hpwl.py#" \
    -e "s#^HERE=.*#HERE=$harness#" "$harness/run.sh" > "$tmp/run.sh"
grep -q decongest "$tmp/run.sh" && grep -q "$tmp/hpwl.py" "$tmp/run.sh" || {
  echo "ERROR: the harness's run.sh is not the one this script knows" >&2; exit 1; }
bash "$tmp/run.sh" "$design"
