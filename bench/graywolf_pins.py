#!/usr/bin/env python3
"""graywolf's top-level pin positions as set_port_location commands of this program.

    bench/graywolf_pins.py PL1 PL2 VERILOG [--core X0 Y0 W H]

PL1, PL2: graywolf's outputs of a run of ../shared/peers/graywolf/run.sh (positions of cells
and pads, and its rows, in centimicrons). graywolf places each top-level pin as a pad cell
"twpin_<port>" in a ring outside its rows. Each pad's centre is carried over to our core (the box
of graywolf's rows mapped onto X0 Y0 W H, default graywolf's own box at the origin) and moved to
the nearest point of the core's boundary, where set_port_location puts a pin. Pins that land on
one point are kept apart along their side by SPACING um (--spacing, default 1), and as far from
the corners, so that no two claim the same slot.

A port is written as an escaped identifier when VERILOG declares it as one ("\\a[3] "),
else as the bus bit or plain name graywolf gives.
"""

import argparse
import re
import sys

U = 100.0  # graywolf units per micron (centimicrons for the OSU 0.18 cells)


def read_rows_box(path):
    rows = [[int(v) for v in line.split()[1:5]] for line in open(path)
            if line.strip() and not line.startswith("twpin")]
    if not rows:
        sys.exit(f"{path}: no rows")
    return (min(r[0] for r in rows) / U, min(r[1] for r in rows) / U,
            max(r[2] for r in rows) / U, max(r[3] for r in rows) / U)


def read_pads(path):
    """[(port, cx, cy)] in microns, in file order."""
    pads = []
    for line in open(path):
        t = line.split()
        if t and t[0].startswith("twpin_"):
            llx, lly, urx, ury = (int(v) for v in t[1:5])
            pads.append((t[0][len("twpin_"):], (llx + urx) / (2 * U), (lly + ury) / (2 * U)))
    return pads


def to_boundary(x, y, x0, y0, x1, y1):
    """(side, position along it) of the nearest point of the box's boundary; sides W S E N."""
    x, y = min(max(x, x0), x1), min(max(y, y0), y1)
    d = {"W": x - x0, "E": x1 - x, "S": y - y0, "N": y1 - y}
    side = min("WSEN", key=lambda s: d[s])  # ties go to the first in W S E N order
    return side, (y if side in "WE" else x)


def spread(positions, spacing, lo, hi):
    """The positions of one side, in their order, at least spacing apart and spacing away from
    the corners, each moved as little as that allows."""
    order = sorted(range(len(positions)), key=lambda i: (positions[i], i))
    lo, hi = lo + spacing, hi - spacing
    if len(order) > 1 and (len(order) - 1) * spacing > hi - lo:
        sys.exit(f"{len(order)} pins do not fit on a side of {hi - lo + 2 * spacing:.1f} um at {spacing} um")
    out = list(positions)
    prev = None
    for k, i in enumerate(order):  # upwards, leaving room for the pins still to come
        p = max(out[i], lo) if prev is None else max(out[i], prev + spacing)
        out[i] = prev = min(p, hi - (len(order) - 1 - k) * spacing)
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("pl1")
    ap.add_argument("pl2")
    ap.add_argument("verilog")
    ap.add_argument("--core", nargs=4, type=float, metavar=("X0", "Y0", "W", "H"))
    ap.add_argument("--spacing", type=float, default=1.0)
    a = ap.parse_args()

    gx0, gy0, gx1, gy1 = read_rows_box(a.pl2)
    cx0, cy0, cw, ch = a.core if a.core else (0.0, 0.0, gx1 - gx0, gy1 - gy0)
    sx, sy = cw / (gx1 - gx0), ch / (gy1 - gy0)
    text = open(a.verilog).read()

    pads = read_pads(a.pl1)
    if not pads:
        sys.exit(f"{a.pl1}: no twpin_ pads")
    sides = {s: [] for s in "WSEN"}
    for port, x, y in pads:
        side, pos = to_boundary(cx0 + (x - gx0) * sx, cy0 + (y - gy0) * sy, cx0, cy0, cx0 + cw, cy0 + ch)
        sides[side].append([port, pos])
    for side, pins in sides.items():
        lo, hi = (cy0, cy0 + ch) if side in "WE" else (cx0, cx0 + cw)
        for pin, p in zip(pins, spread([p for _, p in pins], a.spacing, lo, hi)):
            pin[1] = p
    fixed = {"W": cx0, "E": cx0 + cw, "S": cy0, "N": cy0 + ch}
    for side in "WSEN":
        for port, pos in sides[side]:
            x, y = (fixed[side], pos) if side in "WE" else (pos, fixed[side])
            escaped = re.search(r"\\" + re.escape(port) + r"\s", text) is not None
            name = ("\\" if escaped else "") + port
            print(f"set_port_location -coordinate {{{x:.3f} {y:.3f}}} {{{name}}}")


if __name__ == "__main__":
    main()
