#!/usr/bin/env python3
"""Rebuilds the x of every instance of a structured-datapath (SDP) file from its skipSpace lines
and the cell widths, and checks it against the expected place.

Usage: sdp_positions.py FILE SITEWIDTH NAME=WIDTH@OFFSET ...

Each sub-row of a datapath starts at the datapath's origin x; "skipSpace D micron" moves the
cursor by D, "inst NAME" puts NAME at the cursor, which then moves by the cell's width. OFFSET is
where the instance should stand, from the datapath's origin x; a rebuilt x more than half a site
away, an instance without a width, or an expected instance missing from the file fails (exit 1).
"""
import sys


def main():
    path, site = sys.argv[1], float(sys.argv[2])
    expected = {}
    for arg in sys.argv[3:]:
        name, rest = arg.rsplit("=", 1)
        width, offset = rest.split("@")
        expected[name] = (float(width), float(offset))
    found, bad = {}, []
    origin = cursor = 0.0
    with open(path) as f:
        for line in f:
            words = line.strip().split(None, 1)
            if not words or line.startswith("#"):
                continue
            if words[0] == "origin":
                origin = float(words[1].split()[0])
            elif words[0] == "row" and "_subrow" in words[1]:
                cursor = origin
            elif words[0] == "skipSpace" and words[1].endswith("micron"):
                cursor += float(words[1].split()[0])
            elif words[0] == "inst":
                name = words[1]
                if name not in expected:
                    bad.append("no width for instance %s" % name)
                    continue
                found[name] = cursor - origin
                cursor += expected[name][0]
    for name, (width, offset) in expected.items():
        if name not in found:
            bad.append("instance %s not in the file" % name)
        elif abs(found[name] - offset) > site / 2 + 1e-9:
            bad.append("instance %s at %.3f, expected %.3f" % (name, found[name], offset))
    for b in bad:
        print(b)
    print("%d instances checked, %d faults" % (len(found), len(bad)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
