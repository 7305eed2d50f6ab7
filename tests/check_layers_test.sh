#!/bin/bash
# The source tree keeps its layers (scripts/check_layers.sh passes on it); then, on a small
# made-up tree, that the check reports an unlisted upward include, accepts a listed one, leaves
# same-area and downward includes alone and notices an allow-list entry that matches nothing.
# Usage: tests/check_layers_test.sh   (from the repository root)
set -u
check=scripts/check_layers.sh
bash $check . >/dev/null || { bash $check . | grep -e 'NOT ALLOWED' -e 'matches no include' -e 'upward includes'; exit 1; }

tmp=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/src/timing/reports" "$tmp/src/placement" "$tmp/src/io" "$tmp/src/netlist"
# The same script with an allow-list of the made-up tree in place of the real one.
awk '/^allowed=\$\(cat <<.EOF.$/ { print; print "src/io/reader.cpp -> timing/library.h | a listed one";
                                   print "src/netlist/gone.cpp -> io/reader.h | its include was removed"; skip = 1; next }
     skip && /^EOF$/ { skip = 0 }
     !skip' $check >"$tmp/scripts/check_layers.sh"

cat >"$tmp/src/timing/reports/report.cpp" <<'EOF'
#include "timing/reports/report.h"

#include <vector>
#  include "placement/rows.h"
#include "netlist/tables.h"
EOF
cat >"$tmp/src/placement/rows.cpp" <<'EOF'
#include "placement/rows.h"
#include "timing/library.h"
#include "shell/messages.h"
EOF
cat >"$tmp/src/io/reader.cpp" <<'EOF'
#include "io/reader.h"
#include "timing/library.h"
EOF

failures=0
out=$(bash "$tmp/scripts/check_layers.sh" "$tmp")
status=$?
expected='src/io/reader.cpp:2 -> timing/library.h
src/timing/reports/report.cpp:4 -> placement/rows.h   NOT ALLOWED
allow-list entry matches no include: src/netlist/gone.cpp -> io/reader.h
2 upward includes, 1 not in the allow-list.'
if [[ $status -ne 1 ]]; then
  echo "FAIL: the made-up tree passed (status $status)"
  failures=$((failures + 1))
fi
if [[ "$out" != "$expected" ]]; then
  echo "FAIL: the check printed"
  echo "$out"
  echo "instead of"
  echo "$expected"
  failures=$((failures + 1))
fi

# With the unlisted include gone and the stale entry's include back, the tree passes.
sed -i '/placement\/rows.h/d' "$tmp/src/timing/reports/report.cpp"
printf '#include "io/reader.h"\n' >"$tmp/src/netlist/gone.cpp"
if ! out=$(bash "$tmp/scripts/check_layers.sh" "$tmp"); then
  echo "FAIL: a tree with listed includes only was refused:"
  echo "$out"
  failures=$((failures + 1))
fi
exit $((failures > 0))
