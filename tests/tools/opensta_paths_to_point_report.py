#!/usr/bin/env python3
"""Writes a point-by-point path report from OpenSTA's full path report.

Usage: opensta_paths_to_point_report.py <report> <output>

The input is the output of `report_checks -format full -fields {slew input_pins}`: per path a
"Startpoint:" line, then point lines "<slew> <delay> <time> ^|v <pin> (<cell>)" and a
"<slack> slack" line. The output opens each path with a "Path:" line, then a header and a rule,
then one line per point: pin, transition, incremental delay, arrival, r or f, and the path's
slack, in the library's time unit. Clock lines (no slew) are left out.
"""
import re
import sys

POINT = re.compile(r"^\s*(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+([\^v])\s+(\S+)")
SLACK = re.compile(r"^\s*(-?[0-9.]+)\s+slack\b")


def paths(lines):
    current = None
    for line in lines:
        if line.startswith("Startpoint:"):
            current = {"points": [], "slack": None}
            continue
        if current is None:
            continue
        m = SLACK.match(line)
        if m:
            current["slack"] = m.group(1)
            yield current
            current = None
            continue
        m = POINT.match(line)
        if m:
            current["points"].append(m.groups())


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with open(sys.argv[1]) as report, open(sys.argv[2], "w") as out:
        for n, path in enumerate(paths(report)):
            out.write("Path: %d\n" % n)
            out.write("Point Trans Incr Path Dir Slack\n")
            out.write("-" * 40 + "\n")
            for slew, incr, time, edge, pin in path["points"]:
                out.write("%s %s %s %s %s %s\n" % (pin, slew, incr, time, "r" if edge == "^" else "f", path["slack"]))
            out.write("\n")


if __name__ == "__main__":
    main()
