#!/bin/bash
# The GP results view's graphs: every graph script draws a PNG without a word from gnuplot, also
# after the first iteration (one point) and for a series that stays constant.
set -u
plots=scripts/GP-plotting
work=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$work"' EXIT
command -v gnuplot >/dev/null || { echo "SKIP: gnuplot not installed"; exit 77; }

printf 'set term pngcairo size 320,240\nset output "TOPLOT.png"\nplot '"'"'TOPLOT'"'"' w lp\n' > "$work/gnuplottemplatePNG"
# The analytics columns: iteration, HPWL, then 44 more; the weights (41-46) are constant.
row() {
  local it=$1 line="$1"
  for c in $(seq 2 46); do
    if [ "$c" -ge 41 ]; then line+=$'\t0.015'; else line+=$'\t'$((c * 1000 + it * 7)); fi
  done
  echo "$line"
}
{ echo "# Design: fixture"; row 0; } > "$work/one.temp"
{ echo "# Design: fixture"; row 0; row 1; row 2; } > "$work/three.temp"

fail=0
for data in one three; do
  for script in "$plots"/plot-*.sh; do
    rm -f "$work/TOPLOT.png"
    err=$(cd "$work" && sh "$OLDPWD/$script" "$work/$data.temp" png 2>&1 >/dev/null)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$err" ] || [ ! -s "$work/TOPLOT.png" ]; then
      echo "FAIL: $(basename "$script") on $data row(s): rc $rc, said: $err"
      fail=1
    fi
  done
done
# Before the loop's first row: no file yet, or its head alone. Nothing drawn, nothing said, and
# the last graph's picture gone.
echo "# Design: fixture" > "$work/head.temp"
for data in missing head; do
  for script in "$plots"/plot-*.sh; do
    touch "$work/TOPLOT.png"
    err=$(cd "$work" && sh "$OLDPWD/$script" "$work/$data.temp" png 2>&1 >/dev/null)
    rc=$?
    if [ $rc -ne 0 ] || [ -n "$err" ] || [ -e "$work/TOPLOT.png" ]; then
      echo "FAIL: $(basename "$script") on the $data file: rc $rc, said: $err"
      fail=1
    fi
  done
done
[ $fail -eq 0 ] && echo "PASS: every GP graph drawn silently"
exit $fail
