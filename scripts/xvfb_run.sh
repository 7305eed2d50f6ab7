#!/usr/bin/env bash
# Runs a command under a virtual X display: Xvfb started on a free display number, DISPLAY set
# for the command, the server stopped afterwards. Exits 77 (skipped) when Xvfb is absent.
#   scripts/xvfb_run.sh <command> [arguments...]
set -u
xvfb=${XVFB:-/usr/bin/Xvfb}
if [ ! -x "$xvfb" ]; then
  echo "SKIP: Xvfb is not installed" >&2
  exit 77
fi
pid=""
for n in $(seq 91 199); do
  [ -e "/tmp/.X$n-lock" ] && continue
  "$xvfb" ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$n" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$pid" 2>/dev/null; then
    display=":$n"
    break
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=""
done
if [ -z "$pid" ]; then
  echo "SKIP: no virtual display could be started" >&2
  exit 77
fi
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null' EXIT
DISPLAY=$display "$@"
