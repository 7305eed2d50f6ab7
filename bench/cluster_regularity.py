#!/usr/bin/env python3
"""The regularity of the cell groups in a placed DEF: the share of groups whose members stand
wholly on an R x C lattice (member i in lattice row i div C and column i mod C, one x per column
and one y per row, columns and rows evenly spaced), with R and C of the group's saved
parameters, and the share of bit pairs (members i and i + 1) aligned in a row or a column.

    cluster_regularity.py --groups <save_cellgroups file> --parameters <save_cellgroups_parameters
                          file> <placed.def> [<placed.def> ...]

One line a DEF: "<def>: lattice <share> (<groups>), pairs <share> (<pairs>)".
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from check_cluster_arrays import def_name, read_groups, read_header, read_parameters  # noqa: E402
from lefdef import Def  # noqa: E402


def even(values):
    return all(abs((values[k + 1] - values[k]) - (values[1] - values[0])) == 0 for k in range(len(values) - 1))


def on_lattice(points, C):
    rows = {}
    cols = {}
    for i, (x, y) in enumerate(points):
        if rows.setdefault(i // C, y) != y or cols.setdefault(i % C, x) != x:
            return False
    xs = [cols[c] for c in sorted(cols)]
    ys = [rows[r] for r in sorted(rows)]
    return len(set(xs)) == len(xs) and len(set(ys)) == len(ys) and even(xs) and even(ys)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--groups", required=True)
    ap.add_argument("--parameters", required=True)
    ap.add_argument("defs", nargs="+")
    a = ap.parse_args()
    design = read_header(a.groups)["design"]
    groups = read_groups(a.groups)
    par = read_parameters(a.parameters)
    for path in a.defs:
        d = Def(path)
        lattice = counted = pairs = aligned = 0
        for key, g in groups.items():
            p = par.get((key[0], g["name"]))
            points = []
            for m in g["members"]:
                c = d.components.get(def_name(m, design))
                if c is None or c["status"] is None:
                    points = None
                    break
                points.append((c["x"], c["y"]))
            if not points or not p or p[1] < 1:
                continue
            counted += 1
            lattice += on_lattice(points, p[1])
            for i in range(len(points) - 1):
                pairs += 1
                aligned += points[i][0] == points[i + 1][0] or points[i][1] == points[i + 1][1]
        print("%s: lattice %.3f (%d groups), pairs %.3f (%d pairs)" %
              (path, lattice / counted if counted else 0, counted, aligned / pairs if pairs else 0, pairs))


if __name__ == "__main__":
    main()
