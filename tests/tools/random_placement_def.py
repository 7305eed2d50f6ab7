#!/usr/bin/env python3
"""Writes a random placement of a floorplanned design as DEF, the stand-in for a global placement.

Usage: random_placement_def.py <lef> <in.def> <out.def> [--core-width W --core-height H] [--seed S]

<in.def> is the program's own DEF of the floorplanned, unplaced netlist (save_def -nets after
initialise_floorplan, io_place and placement state 1). The core (microns; the die without them) is
centred in the die as the floorplan centres it. The output adds one row of the LEF core site per site height of the core
(orientation FS, N, FS, ... from the bottom) and gives every component a PLACED lower-left corner
drawn uniformly (off the site grid, as a global placement leaves it) so that the cell lies inside
the core; the rest of the file is unchanged.
"""
import argparse
import random
import re
import sys
import os

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Def, Lef, placed_size  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lef")
    ap.add_argument("indef")
    ap.add_argument("outdef")
    ap.add_argument("--core-width", type=float)
    ap.add_argument("--core-height", type=float)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    lef = Lef([a.lef])
    d = Def(a.indef)
    u = d.units
    site, sw, sh = lef.core_site()
    dx1, dy1, dx2, dy2 = d.die
    W = a.core_width if a.core_width else (dx2 - dx1) / u
    H = a.core_height if a.core_height else (dy2 - dy1) / u
    cx = ((dx2 - dx1) / u - W) / 2 + dx1 / u
    cy = ((dy2 - dy1) / u - H) / 2 + dy1 / u
    nrows = int(round(H / sh))
    nsites = int(round(W / sw))
    rng = random.Random(a.seed)
    rows = ["ROW COREROW_%d %s %d %d %s DO %d BY 1 STEP %d 0 ;" % (
        r, site, round(cx * u), round((cy + r * sh) * u), "FS" if r % 2 == 0 else "N", nsites, round(sw * u))
        for r in range(nrows)]

    def place(m):
        name, macro = m.group(1), m.group(2)
        w, h, _ = lef.macros[macro]
        w, h = placed_size("N", w, h)
        x = cx + rng.uniform(0, max(0.0, W - w))
        y = cy + rng.uniform(0, max(0.0, H - h))
        return "- %s %s + PLACED ( %d %d ) N ;" % (name, macro, round(x * u), round(y * u))

    text = d.text
    start = text.index("COMPONENTS")
    end = text.index("END COMPONENTS")
    body = re.sub(r"^-\s+(\S+)\s+(\S+)[^;]*;", place, text[start:end], flags=re.M)
    text = text[:start] + body + text[end:]
    at = text.index("COMPONENTS")
    text = text[:at] + "\n".join(rows) + "\n\n" + text[at:]
    with open(a.outdef, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
