#!/usr/bin/env python3
"""Turns some PLACED components of a DEF into FIXED ones, each moved onto the site grid of the
row below it (with the row's orientation), so that they stand as legal obstacles.

    fix_cells_def.py in.def out.def [--count N] [--seed S]
"""
import argparse
import random
import re

ap = argparse.ArgumentParser()
ap.add_argument("indef")
ap.add_argument("outdef")
ap.add_argument("--count", type=int, default=10)
ap.add_argument("--seed", type=int, default=3)
a = ap.parse_args()
text = open(a.indef).read()
rows = re.findall(r"ROW \S+ \S+ (-?\d+) (-?\d+) (\S+) DO (\d+) BY 1 STEP (\d+) 0", text)
ys = sorted((int(r[1]), r[2]) for r in rows)
x0, step = int(rows[0][0]), int(rows[0][4])
height = ys[1][0] - ys[0][0]
comps = list(re.finditer(r"- (\S+) (\S+) \+ PLACED \( (-?\d+) (-?\d+) \) \S+ ;", text))
random.seed(a.seed)
for i in random.sample(range(len(comps)), min(a.count, len(comps))):
    m = comps[i]
    x = x0 + (int(m.group(3)) - x0) // step * step
    k = min(max((int(m.group(4)) - ys[0][0]) // height, 0), len(ys) - 1)
    y, orient = ys[k]
    text = text.replace(m.group(0), "- %s %s + FIXED ( %d %d ) %s ;" % (m.group(1), m.group(2), x, y, orient))
open(a.outdef, "w").write(text)
