#!/usr/bin/env python3
"""Makes a netlist's flip-flops set/reset ones, as synthesis gives a design with an asynchronous
reset: every DFFPOSX1 instance of a gate-level netlist on the OSU cells becomes a DFFSR with its
R pin on the given active-low reset net and S held high. The cells' names and every other
connection stay as they are.
    reset_flops.py netlist.v resetn > netlist_dffsr.v   (a .gz netlist is read as such)"""
import gzip
import re
import sys


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    path, reset = sys.argv[1], sys.argv[2]
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        text = f.read()
    if not re.search(r"\binput\b[^;]*\b%s\b" % re.escape(reset), text):
        sys.exit("reset_flops.py: no input named %s in %s" % (reset, path))
    count = 0

    def swap(m):
        nonlocal count
        count += 1
        return "DFFSR %s(%s,\n    .R(%s),\n    .S(1'b1)\n  );" % (m.group(1), m.group(2).rstrip(), reset)

    text = re.sub(r"\bDFFPOSX1\s+(\S+\s*)\(([^;]*?)\)\s*;", swap, text)
    if count == 0:
        sys.exit("reset_flops.py: no DFFPOSX1 in %s" % path)
    sys.stdout.write(text)
    sys.stderr.write("reset_flops.py: %d flip-flops made DFFSR\n" % count)


if __name__ == "__main__":
    main()
