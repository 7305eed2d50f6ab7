#!/usr/bin/env python3
"""Checks the top-level pins of DEF files against their LEF, apart from the program's reader.

Usage: def_pins_check.py [--same] [--as-drawn] <file.lef> <file.def>...

Every placed pin must have at least one "+ LAYER" rectangle; each names a routing layer of the
LEF, is written lower-left corner first with a real extent (x1 < x2 and y1 < y2), and, turned by
the pin's orientation and moved to its point, lies inside the die and reaches the die's edge
(--as-drawn leaves out the last two, for files whose pins another tool drew).
With --same, every file's pins must be written exactly as the first file's: the same layers,
rectangles, orientations and placement status, pin by pin, at the same points from the die's
lower-left corner (in each file's own units, which must be the first file's).

Prints one line per file and exits 1 at the first fault.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Def, Lef  # noqa: E402

# DEF orientations as (x, y) -> (x', y') about the pin's point.
TURN = {
    "N": lambda x, y: (x, y), "W": lambda x, y: (-y, x), "S": lambda x, y: (-x, -y), "E": lambda x, y: (y, -x),
    "FN": lambda x, y: (-x, y), "FW": lambda x, y: (y, x), "FS": lambda x, y: (x, -y), "FE": lambda x, y: (-y, -x),
}


def check(lef, d, path):
    x0, y0, x1, y1 = d.die
    for p in d.pins:
        if p["status"] is None:
            continue
        where = "%s: pin %s" % (path, p["name"])
        if not p["rects"]:
            raise SystemExit("%s has no LAYER rectangle" % where)
        if p["orient"] not in TURN:
            raise SystemExit("%s has orientation %s" % (where, p["orient"]))
        for layer, ax, ay, bx, by in p["rects"]:
            if lef.layers.get(layer) != "ROUTING":
                raise SystemExit("%s is on layer %s, which is no routing layer of the LEF" % (where, layer))
            if not (ax < bx and ay < by):
                raise SystemExit("%s has the rectangle ( %d %d ) ( %d %d )" % (where, ax, ay, bx, by))
            if "--as-drawn" in sys.argv:
                continue
            corners = [TURN[p["orient"]](x, y) for x in (ax, bx) for y in (ay, by)]
            lx = p["x"] + min(c[0] for c in corners)
            hx = p["x"] + max(c[0] for c in corners)
            ly = p["y"] + min(c[1] for c in corners)
            hy = p["y"] + max(c[1] for c in corners)
            if lx < x0 or ly < y0 or hx > x1 or hy > y1:
                raise SystemExit("%s reaches (%d %d)-(%d %d), outside the die" % (where, lx, ly, hx, hy))
            if lx != x0 and ly != y0 and hx != x1 and hy != y1:
                raise SystemExit("%s at (%d %d)-(%d %d) does not reach the die's edge" % (where, lx, ly, hx, hy))


def main():
    args = [a for a in sys.argv[1:] if a not in ("--same", "--as-drawn")]
    if len(args) < 2:
        raise SystemExit(__doc__)
    lef = Lef([args[0]])
    first = None
    for path in args[1:]:
        d = Def(path)
        check(lef, d, path)
        pins = {}
        for p in d.pins:
            p = dict(p, x=p["x"] - d.die[0], y=p["y"] - d.die[1], units=d.units)
            pins[p["name"]] = p
        if "--same" in sys.argv and first is not None:
            for name, p in first.items():
                if pins.get(name) != p:
                    raise SystemExit("%s: pin %s is %s, first written %s" % (path, name, pins.get(name), p))
            if len(pins) != len(first):
                raise SystemExit("%s: %d pins, first written %d" % (path, len(pins), len(first)))
        first = first or pins
        placed = sum(1 for p in d.pins if p["status"])
        print("%s: %d pins, %d placed, on LEF layers inside the die" % (os.path.basename(path), len(d.pins), placed))


if __name__ == "__main__":
    main()
