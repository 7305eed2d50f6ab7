#!/bin/bash
# Every registered command has a manual page, and every page is what man/pages.txt and the
# command's own usage text make of it; then that the check notices each kind of drift, on a copy.
# Usage: tests/man_pages_test.sh <Talvo binary>   (from the repository root)
set -u
talvo=$1
generator=scripts/make_man_pages.py
tmp=$(mktemp -d) || { echo "cannot make a scratch directory" >&2; exit 1; }
trap 'rm -rf "$tmp"' EXIT
# The program's usage answers, once for all the checks below.
"$talvo" -no_gui -f scripts/command_usages.tcl </dev/null >"$tmp/usages" 2>&1
python3 $generator --check --usages "$tmp/usages" || exit 1

failures=0
# expect_drift <what> <message part>: the check on $tmp/man must fail and say so.
expect_drift() {
  local out
  if out=$(python3 $generator --check --man "$tmp/man" --usages "$tmp/usages" 2>&1); then
    echo "FAIL: $1 went unnoticed"
    failures=$((failures + 1))
  elif ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: $1: the check did not say \"$2\":"
    echo "$out"
    failures=$((failures + 1))
  fi
}
fresh() { rm -rf "$tmp/man"; cp -r man "$tmp/man"; }

# A command without an entry in the table.
fresh
sed -i '/^load_lef:/,/^[a-z_A-Z0-9]*:/{/^load_lef:/d;/^    /d}' "$tmp/man/pages.txt"
expect_drift "a command without an entry" "no entry in man/pages.txt for: load_lef"

# A page whose synopsis is not the command's usage any more.
fresh
zcat man/set_maxthreads.man.gz | sed 's/<maxthreadsvalue>/<threads>/' | gzip -n >"$tmp/man/set_maxthreads.man.gz"
expect_drift "an edited synopsis" "differ from their source: set_maxthreads"

# A missing page, and a page of no command.
fresh
rm "$tmp/man/report_area.man.gz"
expect_drift "a missing page" "differ from their source: report_area"
cp man/report_area.man.gz "$tmp/man/report_area.man.gz"
cp man/report_area.man.gz "$tmp/man/no_such_command.man.gz"
expect_drift "a page of no command" "pages of no command: no_such_command"

# An entry for a name the program does not register, and a reference to nothing.
fresh
printf 'no_such_command: do nothing\n' >>"$tmp/man/pages.txt"
expect_drift "an entry of no command" "does not register: no_such_command"
fresh
printf '    see: no_such_command\n' >>"$tmp/man/pages.txt"
expect_drift "a reference to no entry" "refers to no_such_command"

# A hand-written entry for a switch that the command's usage does not show.
fresh
sed -i 's/^load_lef: .*/&\n    switch -no_such_switch: nothing/' "$tmp/man/pages.txt"
expect_drift "an entry of a switch the command refuses" "switch -no_such_switch is not in the command's usage"

# A setup that an example names and nobody describes.
fresh
sed -i 's/^man: .*/&\n    example setup: no_such_setup/' "$tmp/man/pages.txt"
expect_drift "an example of an unknown setup" "names the setup no_such_setup, which is not described"

# Every switch the switch scanner takes from a command's usage, and every setter's accepted range
# and value at start, is on the command's page.
if ! out=$(python3 - "$tmp/usages" <<'PY'
import gzip, re, sys
sys.path.insert(0, "scripts")
import make_man_pages as m
probe = open(sys.argv[1], encoding="utf-8", errors="replace").read()
switches, setters, _ = m.read_tables(probe)
missing = []
def options(name):
    with gzip.open(f"man/{name}.man.gz", "rt", encoding="utf-8") as f:
        text = f.read()
    return text.split(".SH OPTIONS", 1)[1].split("\n.SH ", 1)[0] if ".SH OPTIONS" in text else ""
for name, found in switches.items():
    section = options(name)
    missing += [f"{name} {s}" for s, _ in found if f"\\fB{m.roff(s)}\\fR" not in section]
for name, row in setters.items():
    section = options(name)
    if m.roff(f"Value at start: {' '.join(row['values'])}.") not in section:
        missing.append(f"{name}: value at start")
print("\n".join(missing))
sys.exit(1 if missing else 0)
PY
); then
  echo "FAIL: pages without their switches or setter values: $(head -5 <<<"$out")"
  failures=$((failures + 1))
fi

# The OPTIONS entries a usage makes: each switch with the value that follows it, also when an
# alternative in parentheses opens on it or closes after its value; only the groups that are no
# switch's value are arguments.
if ! out=$(python3 - <<'PY'
import sys
sys.path.insert(0, "scripts")
import make_man_pages as m
address = "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)"
addressed = [("-module", "<modulename>", True), ("-groupname", "<groupname>", True), ("-groupid", "<groupid>", True),
             ("-flatsortedgroupid", "<sortedgroupid>", True)]
cases = [
    (address, [("-module", 1), ("-groupname", 1), ("-groupid", 1), ("-flatsortedgroupid", 1)], addressed),
    (address + "\n (-R | -C) -indices {<rcindex1> <rcindex2>}",
     [("-module", 1), ("-groupname", 1), ("-groupid", 1), ("-flatsortedgroupid", 1), ("-R", 0), ("-C", 0),
      ("-indices", 1)],
     addressed + [("-R", None, True), ("-C", None, True), ("-indices", "{<rcindex1> <rcindex2>}", True)]),
    ("(-gatepin <gatepin name> | -pimodel <cnear> <resistance> <cfar>) -corner <corner index>",
     [("-gatepin", 1), ("-pimodel", 1), ("-corner", 1)],
     [("-gatepin", "<gatepin name>", True), ("-pimodel", "<cnear>", True), ("<resistance>", None, False),
      ("<cfar>", None, False), ("-corner", "<corner index>", True)]),
    ("?-all(default)? ?-flowstep <flowstep index>?", [("-all", 0), ("-flowstep", 1)],
     [("-all", None, True), ("-flowstep", "<flowstep index>", True)]),
    ("<filename>", [], [("<filename>", None, False)]),
    # "<=" in a remark is a comparison, not the start of a placeholder that would swallow the rest.
    ("-maxiterations <maxiterations> (if <=0: (size * 20))\n?-deltaiter <deltaiterations> (default: 20)?",
     [("-maxiterations", 1), ("-deltaiter", 1)],
     [("-maxiterations", "<maxiterations>", True), ("-deltaiter", "<deltaiterations>", True)]),
    ("-startingy <y_coordinate>/-startingrow <row> -width <value>",
     [("-startingy", 1), ("-startingrow", 1), ("-width", 1)],
     [("-startingy", "<y_coordinate>", True), ("-startingrow", "<row>", True), ("-width", "<value>", True)]),
]
bad = []
for usage, switches, want in cases:
    got = m.arguments(usage, [(s, bool(v)) for s, v in switches])
    if got != want:
        bad.append(f"{usage!r}: {got}")
print("\n".join(bad))
sys.exit(1 if bad else 0)
PY
); then
  echo "FAIL: usages read into the wrong OPTIONS entries: $out"
  failures=$((failures + 1))
fi

# A malformed line names its place.
fresh
printf 'broken line without a colon\n' >>"$tmp/man/pages.txt"
expect_drift "a malformed line" "pages.txt:$(wc -l <"$tmp/man/pages.txt"): expected"

# The pages render without warnings (one groff run for all: each page starts afresh with .TH).
warnings=$(zcat man/*.man.gz | groff -man -ww -z 2>&1)
if [ -n "$warnings" ]; then
  echo "FAIL: groff warns: $warnings"
  failures=$((failures + 1))
fi

# A setter's confirmation is a printf format: its page shows a per cent sign where the format has "%%".
if doubled=$(zgrep -l -- '%%' man/*.man.gz); then
  echo "FAIL: pages that print a printf \"%%\" as it stands: $doubled"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "man pages: all checks passed"
exit $((failures > 0))
