#!/usr/bin/env bash
# Runs a command under a virtual X display: Xvfb started on a display of its choice, DISPLAY set
# for the command, the server stopped afterwards. Exits 77 (skipped) when Xvfb is absent.
#   scripts/xvfb_run.sh <command> [arguments...]
set -u
xvfb=${XVFB:-/usr/bin/Xvfb}
if [ ! -x "$xvfb" ]; then
  echo "SKIP: Xvfb is not installed" >&2
  exit 77
fi
# The server picks a free display itself and reports its number (-displayfd), so that runs
# started at once never race for one number.
dir=$(mktemp -d)
mkfifo "$dir/number"
"$xvfb" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/number" >/dev/null 2>&1 &
pid=$!
n=""
read -r -t 20 n <"$dir/number"
rm -rf "$dir"
case "$n" in
  ''|*[!0-9]*)
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "SKIP: no virtual display could be started" >&2
    exit 77
    ;;
esac
display=":$n"
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
DISPLAY=$display "$@"
