#!/usr/bin/env python3
"""Gives a share of a placed design's cells multi-row-height twins, for the legaliser's tests.

Usage: mrhc_twins.py <lef> <in.def> <out.lef> <out.def> [--double P] [--triple P] [--seed S]

For every core macro of <lef> the output LEF declares a double-height twin <name>_2H and a
triple-height twin <name>_3H: the same width and pins (the macro's own text), two or
three site heights tall. The output
DEF is <in.def> with P (a fraction, default 0.05 double, 0.01 triple) of its placed components,
chosen at random, using the twin of their macro. Load the LEF after the original one.
"""
import argparse
import os
import random
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Lef  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("lef")
    ap.add_argument("indef")
    ap.add_argument("outlef")
    ap.add_argument("outdef")
    ap.add_argument("--double", type=float, default=0.05)
    ap.add_argument("--triple", type=float, default=0.01)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    lef = Lef([a.lef])
    _, sw, sh = lef.core_site()
    site = lef.core_site()[0]
    # Each twin is the macro's own text (pins and all) under the new name and height.
    with open(a.lef) as f:
        leftext = f.read()
    with open(a.outlef, "w") as f:
        f.write("VERSION 5.6 ;\n")
        for m in re.finditer(r"^MACRO\s+(\S+)\s*\n(.*?)^END\s+\1\s*$", leftext, re.M | re.S):
            name, body = m.group(1), m.group(2)
            if name not in lef.macros or abs(lef.macros[name][1] - sh) > 1e-6:
                continue
            for k in (2, 3):
                twin = re.sub(r"SIZE\s+(\S+)\s+BY\s+(\S+)", lambda s: "SIZE %s BY %.3f" % (s.group(1), k * sh), body)
                twin = re.sub(r"FOREIGN\s+\S+", "FOREIGN %s_%dH" % (name, k), twin)
                f.write("MACRO %s_%dH\n%sEND %s_%dH\n\n" % (name, k, twin, name, k))
        f.write("END LIBRARY\n")
    rng = random.Random(a.seed)
    with open(a.indef) as f:
        text = f.read()
    start = text.index("COMPONENTS")
    end = text.index("END COMPONENTS")

    def twin(m):
        name, macro, rest = m.group(1), m.group(2), m.group(3)
        r = rng.random()
        if macro in lef.macros and abs(lef.macros[macro][1] - sh) < 1e-6:
            if r < a.triple:
                macro += "_3H"
            elif r < a.triple + a.double:
                macro += "_2H"
        return "- %s %s%s" % (name, macro, rest)

    body = re.sub(r"^-\s+(\S+)\s+(\S+)([^;]*;)", twin, text[start:end], flags=re.M)
    with open(a.outdef, "w") as f:
        f.write(text[:start] + body + text[end:])


if __name__ == "__main__":
    main()
