#!/usr/bin/env python3
"""Where legalisation moves the cells: an SVG of a global placement with the legaliser's largest
moves drawn as arrows, and the rows' fill as the global placement left it.

    bench/legalisation_moves_svg.py LEF GLOBAL.def LEGAL.def OUT.svg [--arrows N] [--title TEXT]

The global placement is shaded by its cell area per bin (BINS x BINS, --bins, default 60; white
empty, black full); the N largest moves (lower-left corner to
lower-left corner, by Manhattan length) are red arrows. Beside the core a bar per row gives the
cell width whose lower edge is nearest that row, against the row's length (the legaliser starts
each cell's search in that row): a bar short of the line is a row the global placement left part
empty, one beyond it a row whose cells must go elsewhere.
"""

import argparse
import collections
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from lefdef import Def, Lef  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lef")
    ap.add_argument("globaldef")
    ap.add_argument("legaldef")
    ap.add_argument("out")
    ap.add_argument("--arrows", type=int, default=300)
    ap.add_argument("--title", default="")
    ap.add_argument("--bins", type=int, default=60)
    a = ap.parse_args()
    lef = Lef([a.lef])
    g, l = Def(a.globaldef), Def(a.legaldef)
    u = float(g.units)
    rows = sorted({r["y"] for r in l.rows})
    rowh = (rows[1] - rows[0]) / u if len(rows) > 1 else 1.0
    x0, y0, x1, y1 = (v / u for v in g.die)
    W, H = x1 - x0, y1 - y0
    scale = 900.0 / max(W, H)
    bar = 120  # width of the row-fill panel, pixels
    pw, ph = W * scale + bar + 30, H * scale + 50

    def X(x):
        return (x - x0) * scale + 10

    def Y(y):  # SVG y grows downwards
        return (y1 - y) * scale + 40

    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{pw:.0f}" height="{ph:.0f}" '
           f'viewBox="0 0 {pw:.0f} {ph:.0f}" font-family="sans-serif" font-size="12">',
           '<rect width="100%" height="100%" fill="white"/>',
           f'<text x="10" y="20">{a.title}</text>',
           f'<rect x="{X(x0):.1f}" y="{Y(y1):.1f}" width="{W * scale:.1f}" height="{H * scale:.1f}" '
           'fill="none" stroke="black"/>',
           '<defs><marker id="h" markerWidth="6" markerHeight="6" refX="5" refY="3" orient="auto">'
           '<path d="M0,0 L6,3 L0,6 z" fill="#c00"/></marker></defs>']
    fill = collections.Counter()
    area = collections.Counter()
    bw, bh = W / a.bins, H / a.bins
    moves = []
    for name, c in g.components.items():
        w, h, _ = lef.macros[c["macro"]]
        x, y = c["x"] / u, c["y"] / u
        area[min(int((x + w / 2 - x0) / bw), a.bins - 1), min(int((y + h / 2 - y0) / bh), a.bins - 1)] += w * h
        r = min(max(round((c["y"] - rows[0]) / (rowh * u)), 0), len(rows) - 1)
        fill[r] += w
        d = l.components.get(name)
        if d:
            lx, ly = d["x"] / u, d["y"] / u
            moves.append((abs(lx - x) + abs(ly - y), x, y, lx, ly))
    for (i, j), v in area.items():
        grey = 255 - min(255, int(255 * v / (bw * bh)))
        out.append(f'<rect x="{X(x0 + i * bw):.1f}" y="{Y(y0 + (j + 1) * bh):.1f}" width="{bw * scale + 0.2:.1f}" '
                   f'height="{bh * scale + 0.2:.1f}" fill="rgb({grey},{grey},{grey})"/>')
    moves.sort(reverse=True)
    out.append('<g stroke="#c00" stroke-width="1" marker-end="url(#h)">')
    for _, x, y, lx, ly in moves[:a.arrows]:
        out.append(f'<line x1="{X(x):.1f}" y1="{Y(y):.1f}" x2="{X(lx):.1f}" y2="{Y(ly):.1f}"/>')
    out.append("</g>")
    # Row fill panel: the core width is the full bar.
    bx = X(x1) + 10
    out.append(f'<line x1="{bx + bar * 0.8:.1f}" y1="{Y(y1):.1f}" x2="{bx + bar * 0.8:.1f}" y2="{Y(y0):.1f}" '
               'stroke="black" stroke-dasharray="3,3"/>')
    for r, ry in enumerate(rows):
        ry /= u
        f = fill[r] / W
        out.append(f'<rect x="{bx:.1f}" y="{Y(ry + rowh):.1f}" width="{bar * 0.8 * f:.1f}" '
                   f'height="{max(rowh * scale - 0.5, 0.3):.1f}" fill="{"#36c" if f <= 1 else "#c63"}"/>')
    out.append(f'<text x="{bx:.1f}" y="{Y(y0) + 14:.1f}">row fill</text>')
    total = sum(m[0] for m in moves)
    out.append(f'<text x="10" y="{ph - 6:.0f}">{len(moves)} cells, displacement {total:,.0f} um in all, '
               f'largest {moves[0][0]:,.0f} um; the {min(a.arrows, len(moves))} largest moves drawn</text>')
    out.append("</svg>")
    with open(a.out, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
