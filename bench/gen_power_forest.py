#!/usr/bin/env python3
"""Writes a seeded forest of OSU 0.18 inverters and buffers (INVX1-INVX8, BUFX2, BUFX4) as gate-level
Verilog, and the switching power it must have when every output pin toggles at the same rate:
0.5 * V^2 * sum over output pins of Cl * a, Cl being the driven input pins' capacitance (the mean of
their rise and fall capacitance) plus the output load on pins that drive a primary output.

Usage: gen_power_forest.py <liberty> <out.v> [cells] [seed] [load_pF] [rate_per_ns]
Prints "expected_switching_mW <value>" (V in volts, C in pF, a per ns: mW) and the cell count."""
import random
import re
import sys

CELLS = ["INVX1", "INVX2", "INVX4", "INVX8", "BUFX2", "BUFX4"]


def input_caps(liberty):
    """The input pin A's (rise + fall) / 2 capacitance of each cell, and the nominal voltage."""
    text = open(liberty).read()
    volt = float(re.search(r"nom_voltage\s*:\s*([0-9.eE+-]+)", text).group(1))
    caps = {}
    for cell in CELLS:
        body = text[text.index("cell (%s)" % cell):]
        pin = body[body.index("pin(A)"):]
        rise = float(re.search(r"rise_capacitance\s*:\s*([0-9.eE+-]+)", pin).group(1))
        fall = float(re.search(r"fall_capacitance\s*:\s*([0-9.eE+-]+)", pin).group(1))
        caps[cell] = 0.5 * (rise + fall)
    return caps, volt


def main():
    liberty, out = sys.argv[1], sys.argv[2]
    ncells = int(sys.argv[3]) if len(sys.argv) > 3 else 20000
    seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
    load = float(sys.argv[5]) if len(sys.argv) > 5 else 0.01
    rate = float(sys.argv[6]) if len(sys.argv) > 6 else 0.23
    rng = random.Random(seed)
    caps, volt = input_caps(liberty)
    # Cells in creation order; each drives the cells whose parent it is. Trees are rooted at primary
    # inputs; a new cell hangs below a random open cell (at most 4 children) or starts a new tree.
    cells = []  # (type, parent index or -1 for a tree root, input index)
    children = []
    roots = 0
    for i in range(ncells):
        open_parents = None
        if cells and rng.random() < 0.97:
            for _ in range(4):
                p = rng.randrange(len(cells))
                if len(children[p]) < 4:
                    open_parents = p
                    break
        cell = rng.choice(CELLS)
        if open_parents is None:
            cells.append((cell, -1, roots))
            roots += 1
        else:
            cells.append((cell, open_parents, -1))
            children[open_parents].append(i)
        children.append([])
    leaves = [i for i in range(ncells) if not children[i]]
    with open(out, "w") as f:
        ports = ["in%d" % r for r in range(roots)] + ["out%d" % k for k in range(len(leaves))]
        f.write("module forest(%s);\n" % ", ".join(ports))
        for r in range(roots):
            f.write("  input in%d;\n" % r)
        for k in range(len(leaves)):
            f.write("  output out%d;\n" % k)
        outname = {leaf: "out%d" % k for k, leaf in enumerate(leaves)}
        for i in range(ncells):
            if i not in outname:
                f.write("  wire n%d;\n" % i)
        for i, (cell, parent, root) in enumerate(cells):
            a = "in%d" % root if parent < 0 else outname.get(parent, "n%d" % parent)
            y = outname.get(i, "n%d" % i)
            f.write("  %s g%d (.A(%s), .Y(%s));\n" % (cell, i, a, y))
        f.write("endmodule\n")
    total = 0.0
    for i in range(ncells):
        cl = sum(caps[cells[c][0]] for c in children[i])
        if not children[i]:
            cl += load
        total += cl * rate
    print("expected_switching_mW %.12f" % (0.5 * volt * volt * total))
    print("cells %d roots %d leaves %d" % (ncells, roots, len(leaves)))


if __name__ == "__main__":
    main()
