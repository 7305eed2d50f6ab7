#!/usr/bin/env python3
"""Writes a global slack report from two endpoint reports of OpenSTA.

Usage: opensta_checks_to_global_slack.py <rise report> <fall report> <output>

The inputs are the outputs of `report_checks -path_delay max -rise_to ... -format end` and of the
same with -fall_to: lines "<pin> (<cell>) <required> <arrival> <slack> ...". The output holds a
header closed by a "----" line and one record per endpoint: setup rise slack, setup fall slack,
hold rise slack, hold fall slack ("*" for none) and the pin name, in the library's time unit.
"""
import re
import sys

RECORD = re.compile(r"^(\S+) \(([^)]*)\)\s+(-?[0-9.]+)\s+(-?[0-9.]+)\s+(-?[0-9.]+)")


def endpoint_slacks(path):
    slacks = {}
    with open(path) as report:
        for line in report:
            m = RECORD.match(line)
            if m:
                slacks[m.group(1)] = m.group(5)
    return slacks


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    rise = endpoint_slacks(sys.argv[1])
    fall = endpoint_slacks(sys.argv[2])
    with open(sys.argv[3], "w") as out:
        out.write("Global slack report (setup rise, setup fall, hold rise, hold fall, pin)\n")
        out.write("-" * 60 + "\n")
        for pin in sorted(set(rise) | set(fall)):
            out.write("%s %s * * %s\n" % (rise.get(pin, "*"), fall.get(pin, "*"), pin))
        out.write("\n")


if __name__ == "__main__":
    main()
