#!/usr/bin/env python3
"""Checks a row-legal placement in DEF against its LEF library, apart from the program.

Usage: check_legal_placement.py --lef <lef> [--lef ...] <placed.def> [--reference <global.def>]
       [--tetris] [--density NX NY TARGET]

Checks that every placed, not fixed component stands in core rows: its lower edge on a row, every
row its height spans present above it, its x on the row's site grid and inside the row; and that
no two cells, no cell and placement blockage, no cell and fixed cell overlap in any row. Prints
the number of cells, the violations (each named), the cell-pin half-perimeter wirelength (pins at
the centre of their LEF port rectangles, top-level pins left out) and, with a reference DEF of the
same design (the placement before legalisation), the total, mean and maximum displacement of the
lower-left corners. --tetris also legalises the reference with a greedy Tetris legaliser on the
same rows and prints its displacement. --density splits the rows' extent into bins as the
legaliser prints them (full bins of whole sites and rows, the last column and row taking the
rest) and reports the bins whose cells (each charged to the bin of its first site) exceed
TARGET of the bin's area. --corner-hpwl also prints the placer's own wirelength measure (cell
lower-left corners and top-level pins, a net per top-level pin, nets of 128 pins or more and ties
to a constant left out). --rh-groups FILE checks the spacing rules of radiation-hardened groups,
one group a line: name, minimum, maximum ("inf" for none) and the member names; a pair is too
close when its gap distance (edge to edge along each axis, an overlap counted as a gap of the
same size) is more than 1e-4 below the minimum, too far when its reach distance (right edges, or
left edges, along each axis) exceeds the threshold by more than 1e-4: the maximum itself with
--rh-max-mode 0, sqrt(2) times it with mode 1 (the default). Exit status 1 when a check fails.
"""
import argparse
import bisect
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Def, Lef, oriented_offset, placed_size  # noqa: E402


def cell_box(c, lef, u):
    w, h, _ = lef.macros[c["macro"]]
    w, h = placed_size(c["orient"], w, h)
    return c["x"], c["y"], c["x"] + round(w * u), c["y"] + round(h * u)


def hpwl(d, lef):
    u = d.units
    total = 0.0
    for pins in d.nets:
        xs, ys = [], []
        for comp, pin in pins:
            if comp == "PIN" or comp not in d.components:
                continue
            c = d.components[comp]
            w, h, lpins = lef.macros[c["macro"]]
            px, py = lpins.get(pin, (w / 2, h / 2))
            ox, oy = oriented_offset(c["orient"], px, py, w, h)
            xs.append(c["x"] / u + ox)
            ys.append(c["y"] / u + oy)
        if len(xs) > 1:
            total += (max(xs) - min(xs)) + (max(ys) - min(ys))
    return total


def corner_hpwl(d):
    """The placer's own measure: each net's span over the lower-left corners of its cells and its
    top-level pins (DEF PINS placements), nets of 128 pins or more (clock and reset trees, which
    the placer treats as special nets) left out."""
    u = d.units
    ports = {}
    body = d.section("PINS") or ""
    for st in re.split(r";\s*\n", body):
        m = re.search(r"-\s+(\S+)\s+\+\s+NET\s+(\S+)", st)
        p = re.search(r"(PLACED|FIXED|COVER)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)", st)
        if m and p:
            ports[m.group(1)] = (int(p.group(2)) / u, int(p.group(3)) / u)
    total = 0.0
    for pins, use in zip(d.nets, d.net_uses):
        if len(pins) >= 128:
            continue
        cells, tops = set(), []
        for comp, pin in pins:
            if comp == "PIN":
                if pin in ports:
                    tops.append(ports[pin])
            elif comp in d.components:
                c = d.components[comp]
                cells.add((c["x"] / u, c["y"] / u))
        # The placer keeps a net per top-level pin: a net of several (ports that an assign
        # joins) is, to it, as many nets, each with the net's cells; pins tied to a constant and
        # to no top-level pin are on no net of its own.
        if not tops and use in ("POWER", "GROUND"):
            continue
        for pts in [cells | {t} for t in tops] or [cells]:
            if len(pts) > 1:
                total += max(p[0] for p in pts) - min(p[0] for p in pts) + max(p[1] for p in pts) - min(p[1] for p in pts)
    return total


def tetris(ref, rows, lef, obstacles_by_row, sh_dbu):
    """Greedy Tetris: cells by increasing x, each to the row and leftmost free position (at or right
    of its wanted x where possible) of least displacement; returns the total displacement (um)."""
    u = ref.units
    ys = [r["y"] for r in rows]
    frontier = {}
    free = {}  # row index -> sorted list of obstacle intervals
    for i, r in enumerate(rows):
        free[i] = sorted(obstacles_by_row.get(i, []))
        frontier[i] = r["x"]
    cells = []
    for name, c in ref.components.items():
        if c["status"] == "FIXED" or c["macro"] not in lef.macros:
            continue
        x1, y1, x2, y2 = cell_box(c, lef, u)
        cells.append((c["x"], c["y"], x2 - x1, max(1, round((y2 - y1) / sh_dbu)), name))
    cells.sort()
    total = 0.0

    def position(i, want, w):
        r = rows[i]
        step = r["step"] or 1
        p = max(frontier[i], want)
        p = r["x"] + -(-(p - r["x"]) // step) * step
        obs = free[i]
        k = bisect.bisect_left(obs, (p + w, p + w))
        while True:
            moved = False
            for a, b in obs[max(0, k - 2):k + 1]:
                if a < p + w and b > p:
                    p = r["x"] + -(-(b - r["x"]) // step) * step
                    moved = True
            if not moved:
                break
            k = bisect.bisect_left(obs, (p + w, p + w))
        if p + w > r["x"] + r["nx"] * step:
            return None
        return p

    for x, y, w, span, name in cells:
        best = None
        start = min(range(len(rows)), key=lambda i: abs(ys[i] - y))
        for dist in range(len(rows)):
            if best is not None and dist * sh_dbu / u > best[0]:
                break
            for i in {start - dist, start + dist}:
                if i < 0 or i + span > len(rows):
                    continue
                p = max(frontier[j] for j in range(i, i + span))
                q = None
                for _ in range(4):
                    q = position(i, max(p, x), w)
                    if q is None:
                        break
                    qs = [position(j, q, w) for j in range(i, i + span)]
                    if None in qs:
                        q = None
                        break
                    if max(qs) == q:
                        break
                    p = max(qs)
                if q is None:
                    continue
                cost = math.hypot((q - x) / u, (ys[i] - y) / u)
                if best is None or cost < best[0]:
                    best = (cost, i, q)
        if best is None:
            continue
        cost, i, q = best
        for j in range(i, i + span):
            frontier[j] = q + w
        total += cost
    return total


def axis_gap(a, wa, b, wb):
    if b > a:
        return b - (a + wa)
    if b < a:
        return a - (b + wb)
    return 0.0


def axis_reach(a, wa, b, wb):
    return (b + wb) - (a + wa) if b > a else a - b


def rh_violations(d, lef, path, maxmode):
    """Pairs of group members that break their group's minimum or maximum spacing."""
    u = d.units
    out = []
    for line in open(path):
        words = line.split()
        if len(words) < 3:
            continue
        name, mn = words[0], float(words[1])
        mx = math.inf if words[2] == "inf" else float(words[2])
        threshold = mx if maxmode == 0 else math.sqrt(2 * mx * mx)
        boxes = []
        for m in words[3:]:
            x1, y1, x2, y2 = cell_box(d.components[m], lef, u)
            boxes.append((m, x1 / u, y1 / u, (x2 - x1) / u, (y2 - y1) / u))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                _, ax, ay, aw, ah = boxes[i]
                _, bx, by, bw, bh = boxes[j]
                gap = math.hypot(axis_gap(ax, aw, bx, bw), axis_gap(ay, ah, by, bh))
                reach = math.hypot(axis_reach(ax, aw, bx, bw), axis_reach(ay, ah, by, bh))
                if mn - gap > 1e-4:
                    out.append("%s: %s and %s %.4f apart, minimum %.4f" % (name, boxes[i][0], boxes[j][0], gap, mn))
                elif reach - threshold > 1e-4:
                    out.append("%s: %s and %s reach %.4f, maximum %.4f" % (name, boxes[i][0], boxes[j][0], reach,
                                                                          threshold))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--lef", action="append", required=True)
    ap.add_argument("placed")
    ap.add_argument("--reference")
    ap.add_argument("--tetris", action="store_true")
    ap.add_argument("--density", nargs=3, type=float, metavar=("NX", "NY", "TARGET"))
    ap.add_argument("--rh-groups")
    ap.add_argument("--rh-max-mode", type=int, default=1, choices=(0, 1))
    ap.add_argument("--corner-hpwl", action="store_true")
    a = ap.parse_args()
    lef = Lef(a.lef)
    d = Def(a.placed)
    u = d.units
    # Several ROWs at one y (a row split around a macro) are the parts of one row: a cell stands
    # in one of them; the row spans them all (for --tetris and --density, gaps included).
    rows = []
    for r in sorted(d.rows, key=lambda r: (r["y"], r["x"])):
        step = r["step"] or round(sw * u)
        part = (r["x"], r["x"] + r["nx"] * step, r["name"], step)
        if rows and rows[-1]["y"] == r["y"]:
            m = rows[-1]
            m["parts"].append(part)
            m["nx"] = (max(p[1] for p in m["parts"]) - m["x"]) // (m["step"] or round(sw * u))
            continue
        m = dict(r)
        m["parts"] = [part]
        rows.append(m)
    if not rows:
        print("FAIL: no rows")
        return 1
    _, sw, sh = lef.core_site()
    sh_dbu = round(sh * u)
    rowindex = {r["y"]: i for i, r in enumerate(rows)}
    errors = []
    intervals = {i: [] for i in range(len(rows))}  # (x1, x2, what)

    def rows_of(y1, y2):
        return [i for i, r in enumerate(rows) if r["y"] < y2 and r["y"] + sh_dbu > y1]

    for b in d.blockages:
        for i in rows_of(b[1], b[3]):
            intervals[i].append((b[0], b[2], "blockage"))
    cells = 0
    for name, c in d.components.items():
        if c["macro"] not in lef.macros:
            errors.append("%s: unknown macro %s" % (name, c["macro"]))
            continue
        x1, y1, x2, y2 = cell_box(c, lef, u)
        if c["status"] == "FIXED":
            for i in rows_of(y1, y2):
                intervals[i].append((x1, x2, name))
            continue
        cells += 1
        if c["status"] is None:
            errors.append("%s: not placed" % name)
            continue
        span = max(1, round((y2 - y1) / sh_dbu))
        if y1 not in rowindex:
            errors.append("%s: y %d on no row" % (name, y1))
            continue
        first = rowindex[y1]
        for k in range(span):
            i = first + k
            if i >= len(rows) or rows[i]["y"] != y1 + k * sh_dbu:
                errors.append("%s: spans a missing row above row %d" % (name, first))
                break
            r = rows[i]
            part = next((p for p in r["parts"] if p[0] <= x1 < p[1]), r["parts"][0])
            if (x1 - part[0]) % part[3] != 0:
                errors.append("%s: x %d off the site grid of row %s" % (name, x1, part[2]))
            if x1 < part[0] or x2 > part[1]:
                errors.append("%s: outside row %s" % (name, part[2]))
            intervals[i].append((x1, x2, name))
    overlaps = 0
    for i, iv in intervals.items():
        iv.sort()
        reach = None
        for x1, x2, what in iv:
            if reach is not None and x1 < reach[0]:
                overlaps += 1
                if overlaps <= 20:
                    errors.append("overlap in row %s: %s and %s" % (rows[i]["name"], reach[1], what))
            if reach is None or x2 > reach[0]:
                reach = (x2, what)
    print("cells: %d" % cells)
    print("overlaps: %d" % overlaps)
    print("violations: %d" % len(errors))
    for e in errors[:50]:
        print("  " + e)
    print("hpwl: %.3f" % hpwl(d, lef))
    if a.corner_hpwl:
        print("corner hpwl: %.3f" % corner_hpwl(d))
    if a.reference:
        ref = Def(a.reference)
        disp = []
        for name, c in d.components.items():
            if name in ref.components and c["status"] != "FIXED":
                r = ref.components[name]
                disp.append(math.hypot((c["x"] - r["x"]) / u, (c["y"] - r["y"]) / u))
        if disp:
            print("displacement total: %.3f mean: %.3f max: %.3f" % (sum(disp), sum(disp) / len(disp), max(disp)))
        print("reference hpwl: %.3f" % hpwl(ref, lef))
        if a.tetris:
            obstacles = {i: [(x1, x2) for x1, x2, w in iv if w == "blockage" or
                             (w in d.components and d.components[w]["status"] == "FIXED")]
                         for i, iv in intervals.items()}
            print("tetris displacement total: %.3f" % tetris(ref, rows, lef, obstacles, sh_dbu))
    if a.density:
        nx, ny, target = int(a.density[0]), int(a.density[1]), a.density[2]
        xo = min(r["x"] for r in rows)
        W = max(r["x"] + r["nx"] * (r["step"] or round(sw * u)) for r in rows) - xo
        H = len(rows) * sh_dbu
        step = round(sw * u)
        bw = math.ceil(W / nx / step - 1e-9) * step
        bh = math.ceil(H / ny / sh_dbu - 1e-9) * sh_dbu
        nx = math.ceil(W / bw - 1e-9)
        ny = math.ceil(H / bh - 1e-9)
        area = [[0.0] * nx for _ in range(ny)]
        for name, c in d.components.items():
            if c["status"] in (None, "FIXED"):
                continue
            x1, y1, x2, y2 = cell_box(c, lef, u)
            col = min(nx - 1, int((x1 - xo + step / 2) // bw))
            for k in range(max(1, round((y2 - y1) / sh_dbu))):
                brow = min(ny - 1, int((y1 + k * sh_dbu - rows[0]["y"] + sh_dbu / 2) // bh))
                area[brow][col] += (x2 - x1) * sh_dbu
        worst = 0.0
        over = 0
        for i in range(ny):
            for j in range(nx):
                w = bw if j < nx - 1 else W - (nx - 1) * bw
                h = bh if i < ny - 1 else H - (ny - 1) * bh
                ratio = area[i][j] / (w * h)
                worst = max(worst, ratio)
                if ratio > target + 1e-9:
                    over += 1
        print("density bins: %d x %d, worst: %.4f, over target: %d" % (nx, ny, worst, over))
        if over:
            errors.append("density")
    if a.rh_groups:
        rh = rh_violations(d, lef, a.rh_groups, a.rh_max_mode)
        print("rh spacing violations: %d" % len(rh))
        for e in rh:
            print("  " + e)
        if rh:
            errors.append("rh spacing")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
