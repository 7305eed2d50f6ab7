#!/usr/bin/env bash
# Runs one script test: the binary on a Tcl script, then checks its exit status and output.
#   <script>.tcl     the script, run with -no_gui -qamode from the repository root, stdin at end of file
#   # status: N      (a line of the script) the exit status expected; 0 when absent
#   <script>.expect  optional; every non-blank line must appear, in order, as a substring of an output line
#                    (colour escapes removed); a line starting with "!" must appear nowhere.
#   An output line starting with "ERROR" fails the test unless a line of the .expect (not a "!"
#   line) is part of it: a command that complains must do so on purpose.
# The environment variable TALVO_TEST_TMP names a fresh scratch directory for the script.
set -u
bin=$1
script=$2
expect=${script%.tcl}.expect
want=$(sed -n 's/^# status: *\([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
want=${want:-0}

TALVO_TEST_TMP=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
export TALVO_TEST_TMP
trap 'rm -rf "$TALVO_TEST_TMP"' EXIT

# Under the sanitizers (their options set, as the sanitizer build's tests have them) every
# report goes to a file of its own in a private folder, from the program and from any run of it
# that the script starts, whatever that run's status does to the script: any file fails the test.
reports=
if [ -n "${UBSAN_OPTIONS:-}${ASAN_OPTIONS:-}" ]; then
  reports=$(mktemp -d) || { echo "cannot make a folder for the sanitizer reports" >&2; exit 1; }
  trap 'rm -rf "$TALVO_TEST_TMP" "$reports"' EXIT
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$reports/report"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$reports/report"
fi

out=$(timeout 600 "$bin" -no_gui -qamode -f "$script" </dev/null 2>&1)
status=$?
clean=$(printf '%s\n' "$out" | sed 's/\x1b\[[0-9;]*m//g')

fail() {
  printf '%s\n' "----- output -----" "$clean" "------------------" "FAIL: $*"
  exit 1
}

if [ -n "$reports" ] && [ -n "$(ls -A "$reports")" ]; then
  fail "sanitizer reports:
$(cat "$reports"/*)"
fi
[ "$status" -eq "$want" ] || fail "exit status $status, expected $want"

if [ -f "$expect" ]; then
  rest=$clean
  while IFS= read -r line || [ -n "$line" ]; do
    [ -z "${line//[[:space:]]/}" ] && continue
    if [ "${line:0:1}" = "!" ]; then
      pat=${line:1}
      if grep -qF -- "$pat" <<<"$clean"; then fail "unexpected output: $pat"; fi
      continue
    fi
    # find the first line at or after the current position that contains the text
    n=$(grep -nF -m1 -- "$line" <<<"$rest" | cut -d: -f1)
    [ -n "$n" ] || fail "missing (in order): $line"
    rest=$(tail -n +"$((n + 1))" <<<"$rest")
  done <"$expect"
fi
# every ERROR line must be one the .expect names
allowed=$( { [ -f "$expect" ] && grep -v -e '^!' -e '^[[:space:]]*$' "$expect"; } || true)
if [ -n "$allowed" ]; then
  stray=$(grep '^ERROR' <<<"$clean" | grep -vF -- "$allowed")
else
  stray=$(grep '^ERROR' <<<"$clean")
fi
[ -z "$stray" ] || fail "ERROR lines the .expect does not list:
$stray"
echo "PASS"
