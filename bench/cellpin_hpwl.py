#!/usr/bin/env python3
"""Cell-pin half-perimeter wirelength and bin overflow of a placed DEF.

    bench/cellpin_hpwl.py DEF LEF [--bins BX BY] [--core X0 Y0 W H]

HPWL: over every net of the DEF with two or more cell pins, the x span plus the y span of its
cell pins, each pin at the centre of the box of its LEF PORT rectangles, placed with the cell's
orientation. Top-level pins are left out, and so are constant nets (a net named 1'b0 / 1'b1 or
marked USE POWER, GROUND or TIE). Printed in microns. A second figure counts each net's top-level
pins too (at their DEF PINS placements), as a router wires them: the measure the placer's own
wirelength follows, which a move towards a top-level pin may shorten while lengthening the cell
pins' share.

Overflow (with --bins): the core (DIEAREA unless --core, in microns) cut into BX x BY equal bins;
the sum over the bins of max(0, cell area covering the bin - bin area), over the total cell
area. A spreading run's final overlap metric is this number on its final bins.
"""

import argparse
import re
import sys


def read_lef(path):
    """MACRO -> (width, height, {pin: (cx, cy)}) from the PORT rectangles of each pin."""
    macros = {}
    macro = pin = None
    size = (0.0, 0.0)
    pins = {}
    box = None
    with open(path) as f:
        for raw in f:
            words = raw.split()
            if not words:
                continue
            if words[0] == "MACRO" and macro is None:
                macro, size, pins = words[1], (0.0, 0.0), {}
            elif macro is not None and words[0] == "END" and len(words) > 1 and words[1] == macro:
                macros[macro] = (size[0], size[1], pins)
                macro = None
            elif macro is not None and pin is None and words[0] == "SIZE":
                size = (float(words[1]), float(words[3]))
            elif macro is not None and words[0] == "PIN":
                pin, box = words[1], None
            elif pin is not None and words[0] == "RECT":
                x1, y1, x2, y2 = (float(v) for v in words[1:5])
                lo_x, hi_x, lo_y, hi_y = min(x1, x2), max(x1, x2), min(y1, y2), max(y1, y2)
                if box is None:
                    box = [lo_x, lo_y, hi_x, hi_y]
                else:
                    box = [min(box[0], lo_x), min(box[1], lo_y), max(box[2], hi_x), max(box[3], hi_y)]
            elif pin is not None and words[0] == "END" and len(words) > 1 and words[1] == pin:
                if box is not None:
                    pins[pin] = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
                pin = None
    return macros


def oriented(x, y, w, h, orient):
    """A point of a cell of width w and height h, in the placed cell's box."""
    return {
        "N": (x, y), "S": (w - x, h - y), "FN": (w - x, y), "FS": (x, h - y),
        "W": (h - y, x), "E": (y, w - x), "FW": (y, x), "FE": (h - y, w - x),
    }[orient]


def read_def(path):
    text = open(path).read()
    units = float(re.search(r"UNITS DISTANCE MICRONS (\d+)", text).group(1))
    die = re.search(r"DIEAREA \( (-?\d+) (-?\d+) \) \( (-?\d+) (-?\d+) \)", text)
    die = tuple(float(v) / units for v in die.groups()) if die else None
    comps = {}
    section = re.search(r"\nCOMPONENTS \d+ ;(.*?)\nEND COMPONENTS", text, re.S)
    for m in re.finditer(r"- (\S+) (\S+)\s+\+ (?:PLACED|FIXED) \( (-?\d+) (-?\d+) \) (\S+)", section.group(1)):
        name, cell, x, y, orient = m.groups()
        comps[name] = (cell, float(x) / units, float(y) / units, orient)
    nets = []
    section = re.search(r"\nNETS \d+ ;(.*?)\nEND NETS", text, re.S)
    if section:
        for body in section.group(1).split("\n- ")[1:]:
            name = body.split()[0]
            constant = name in ("1'b0", "1'b1") or re.search(r"\+ USE (POWER|GROUND|TIE)", body)
            members = re.findall(r"\( (\S+) (\S+) \)", body)
            pins = [(c, p) for c, p in members if c != "PIN"]
            tops = [p for c, p in members if c == "PIN"]
            nets.append((name, bool(constant), pins, tops))
    toplevel = {}
    section = re.search(r"\nPINS \d+ ;(.*?)\nEND PINS", text, re.S)
    if section:
        for body in section.group(1).split("\n- ")[1:]:
            m = re.search(r"\+ (?:PLACED|FIXED|COVER) \( (-?\d+) (-?\d+) \)", body)
            if m:
                toplevel[body.split()[0].lstrip("- ")] = (float(m.group(1)) / units, float(m.group(2)) / units)
    return die, comps, nets, toplevel


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("deffile")
    ap.add_argument("leffile")
    ap.add_argument("--bins", nargs=2, type=int)
    ap.add_argument("--core", nargs=4, type=float)
    a = ap.parse_args()
    macros = read_lef(a.leffile)
    die, comps, nets, toplevel = read_def(a.deffile)
    total = withports = 0.0
    counted = 0
    for _, constant, pins, tops in nets:
        if constant:
            continue
        xs, ys = [], []
        for comp, pin in pins:
            if comp not in comps:
                continue
            cell, x, y, orient = comps[comp]
            w, h, ports = macros[cell]
            if pin not in ports:
                continue
            px, py = oriented(ports[pin][0], ports[pin][1], w, h, orient)
            xs.append(x + px)
            ys.append(y + py)
        if len(xs) >= 2:
            total += (max(xs) - min(xs)) + (max(ys) - min(ys))
            counted += 1
        for t in tops:
            if t in toplevel:
                xs.append(toplevel[t][0])
                ys.append(toplevel[t][1])
        if len(xs) >= 2:
            withports += (max(xs) - min(xs)) + (max(ys) - min(ys))
    print("nets %d" % counted)
    print("cellpin_hpwl_um %.3f" % total)
    print("pin_and_toplevel_hpwl_um %.3f" % withports)
    if not a.bins:
        return 0
    x0, y0, cw, ch = a.core if a.core else (die[0], die[1], die[2] - die[0], die[3] - die[1])
    bx, by = a.bins
    bw, bh = cw / bx, ch / by
    covered = [[0.0] * bx for _ in range(by)]
    area = 0.0
    for cell, x, y, orient in comps.values():
        w, h, _ = macros[cell]
        if orient in ("W", "E", "FW", "FE"):
            w, h = h, w
        area += w * h
        lx, ly = x - x0, y - y0
        i0, i1 = max(0, int(lx // bw)), min(bx - 1, int((lx + w) // bw))
        j0, j1 = max(0, int(ly // bh)), min(by - 1, int((ly + h) // bh))
        for j in range(j0, j1 + 1):
            oy = min(ly + h, (j + 1) * bh) - max(ly, j * bh)
            if oy <= 0:
                continue
            for i in range(i0, i1 + 1):
                ox = min(lx + w, (i + 1) * bw) - max(lx, i * bw)
                if ox > 0:
                    covered[j][i] += ox * oy
    over = sum(max(0.0, c - bw * bh) for row in covered for c in row)
    print("overflow %.6f" % (over / area if area else 0.0))
    return 0


if __name__ == "__main__":
    sys.exit(main())
