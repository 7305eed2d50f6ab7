"""Small designs for the partitioning tests, with their flat nets beside them so that the checker
recounts a cut without the program's own readers.

  flat_partition_design.py <kind> <outdir>      kind: mixed | cliques | pairs

Writes <outdir>/<kind>.lef (one site, a few cells), <kind>.v and <kind>.nets.json: a list of nets,
each {"port": <top port bit or null>, "direction": input|output|inout|null, "driver": <instance
path or null>, "cells": [instance paths]}, and the cell of every instance path, paths as the result
file names them. A "pairs" design also lists its ports in their order and every instance's pins
with their nets in the library pin order.
"""
import json
import math
import random
import sys

SITE_W, SITE_H = 1.0, 10.0
# name: (width in sites, inputs, outputs)
CELLS = {
    "INV": (2, ["A"], ["Y"]),
    "BUF": (3, ["A"], ["Y"]),
    "NAND2": (3, ["A", "B"], ["Y"]),
    "G": (4, ["A%d" % i for i in range(10)], ["Y", "Z"]),
}


def lef():
    out = ["VERSION 5.7 ;", "UNITS", "  DATABASE MICRONS 1000 ;", "END UNITS",
           "SITE core", "  CLASS CORE ;", "  SIZE %.3f BY %.3f ;" % (SITE_W, SITE_H), "END core"]
    for name, (w, ins, outs) in CELLS.items():
        out += ["MACRO %s" % name, "  CLASS CORE ;", "  ORIGIN 0 0 ;",
                "  SIZE %.3f BY %.3f ;" % (w * SITE_W, SITE_H), "  SITE core ;"]
        for k, p in enumerate(ins + outs):
            d = "INPUT" if p in ins else "OUTPUT"
            x = 0.1 + 0.2 * k
            out += ["  PIN %s" % p, "    DIRECTION %s ;" % d, "    PORT", "      LAYER metal1 ;",
                    "        RECT %.3f 1.000 %.3f 2.000 ;" % (x, x + 0.1), "    END", "  END %s" % p]
        out += ["END %s" % name]
    out += ["END LIBRARY"]
    return "\n".join(out) + "\n"


def area(cell):
    return CELLS[cell][0] * SITE_W * SITE_H


class Design:
    def __init__(self):
        self.insts = []   # (module, instance, cell, {pin: net})
        self.nets = {}    # flat net -> {"port", "direction", "driver", "cells"}
        self.cells = {}   # instance path -> cell

    def net(self, name, port=None, direction=None):
        return self.nets.setdefault(name, {"port": port, "direction": direction, "driver": None, "cells": []})

    def cell(self, path, cell, pins):
        self.cells[path] = cell
        for pin, n in pins.items():
            rec = self.net(n)
            if pin in CELLS[cell][2]:
                rec["driver"] = path
            if path not in rec["cells"]:
                rec["cells"].append(path)


def mixed():
    """U1 at the top, U7 in the submodule instance core, a 2-pin net, a 5-sink net, a cell on an
    OUTPUT port's net, INPUT, OUTPUT, INOUT and bus ports; 30 cells."""
    d = Design()
    for p, dr in (("in1", "input"), ("bus[0]", "input"), ("bus[1]", "input"), ("out1", "output"),
                  ("io1", "inout")):
        d.net(p, p, dr)
    top = []
    # Top cells: U1 drives the 2-pin net n1 into core; core's U7 drives n2 into U2.
    top.append(("U1", "INV", {"A": "in1", "Y": "n1"}))
    sub = [("U7", "BUF", {"A": "a", "Y": "w"}), ("U8", "INV", {"A": "w", "Y": "y"})]
    # core: a <- n1, y -> n2 (flat names)
    d.cell("core/U7", "BUF", {"A": "n1", "Y": "core_w"})
    d.cell("core/U8", "INV", {"A": "core_w", "Y": "n2"})
    top.append(("U2", "NAND2", {"A": "n2", "B": "bus[0]", "Y": "fan"}))
    # a 5-sink net
    for k in range(5):
        top.append(("F%d" % k, "INV", {"A": "fan", "Y": "f%d" % k}))
    # two chains fed by the fan-out, 10 cells each
    prev = ["f0", "f1"]
    for c in range(2):
        for k in range(10):
            name = "C%d_%d" % (c, k)
            nxt = "c%d_%d" % (c, k)
            if k == 5:
                top.append((name, "NAND2", {"A": prev[c], "B": "f%d" % (2 + c), "Y": nxt}))
            else:
                top.append((name, "BUF", {"A": prev[c], "Y": nxt}))
            prev[c] = nxt
    top.append(("J", "NAND2", {"A": prev[0], "B": prev[1], "Y": "out1"}))  # a cell on the output's net
    top.append(("K", "NAND2", {"A": "f4", "B": "bus[1]", "Y": "io1"}))
    for name, cell, pins in top:
        d.cell(name, cell, pins)
    lines = ["module sub (a, y);", "  input a;", "  output y;", "  wire w;"]
    for name, cell, pins in sub:
        lines.append("  %s %s (%s);" % (cell, name, ", ".join(".%s(%s)" % (p, n) for p, n in pins.items())))
    lines += ["endmodule", "", "module top (in1, bus, out1, io1);", "  input in1;", "  input [1:0] bus;",
              "  output out1;", "  inout io1;"]
    wires = sorted({n for _, _, pins in top for n in pins.values() if n not in ("in1", "out1", "io1")
                    and not n.startswith("bus")} | {"n2"})
    lines.append("  wire %s;" % ", ".join(wires))
    lines.append("  sub core (.a(n1), .y(n2));")
    for name, cell, pins in top:
        lines.append("  %s %s (%s);" % (cell, name, ", ".join(".%s(%s)" % (p, n) for p, n in pins.items())))
    lines.append("endmodule")
    return d, "\n".join(lines) + "\n"


def cliques():
    """Two cliques of 10 cells (every cell's Y reaches the nine others), joined by two nets, each
    clique fed by an INPUT port."""
    d = Design()
    d.net("pa", "pa", "input")
    d.net("pb", "pb", "input")
    top = []
    for c in "ab":
        for i in range(10):
            pins = {"Y": "%s%d_y" % (c, i)}
            for j in range(10):
                if j != i:
                    pins["A%d" % j] = "%s%d_y" % (c, j)
            top.append(("%s%d" % (c, i), "G", pins))
    cells = {n: pins for n, _, pins in top}
    cells["a0"]["Z"] = "ja"
    cells["b0"]["A0"] = "ja"
    cells["b1"]["Z"] = "jb"
    cells["a1"]["A1"] = "jb"
    cells["a2"]["A2"] = "pa"
    cells["b2"]["A2"] = "pb"
    for name, cell, pins in top:
        d.cell(name, cell, pins)
    lines = ["module top (pa, pb);", "  input pa, pb;"]
    wires = sorted({n for _, _, pins in top for n in pins.values() if n not in ("pa", "pb")})
    lines.append("  wire %s;" % ", ".join(wires))
    for name, cell, pins in top:
        lines.append("  %s %s (%s);" % (cell, name, ", ".join(".%s(%s)" % (p, n) for p, n in sorted(pins.items()))))
    lines.append("endmodule")
    return d, "\n".join(lines) + "\n"


def pairs():
    """Two hundred cells of one output each in a random acyclic netlist of two-pin nets only: each
    output drives one input pin of a later cell or an OUTPUT port, each INPUT port one input pin.
    Every order the bipartition meets (ports, members, a cell's nets, its inputs' drivers) is then
    fixed by the netlist alone."""
    rng = random.Random(1)
    d = Design()
    free = []        # outputs that drive nothing yet: (instance, net)
    ins, outs = [], []
    top = []
    for i in range(200):
        cell = rng.choice(["INV", "BUF", "NAND2", "NAND2"])
        name = "P%02d" % i
        pins = {}
        for p in CELLS[cell][1]:
            if free and rng.random() < 0.8:
                _, net = free.pop(rng.randrange(len(free)))
            else:
                net = "in%d" % len(ins)
                ins.append(net)
            pins[p] = net
        pins["Y"] = "n_" + name
        free.append((name, pins["Y"]))
        top.append((name, cell, pins))
    for name, net in free:
        port = "out%d" % len(outs)
        outs.append(port)
        for _, _, pins in top:
            if pins["Y"] == net:
                pins["Y"] = port
    for p in ins:
        d.net(p, p, "input")
    for p in outs:
        d.net(p, p, "output")
    for name, cell, pins in top:
        d.cell(name, cell, pins)
    d.ports = ins + outs
    d.pins = {name: [[p, pins[p]] for p in CELLS[cell][1] + CELLS[cell][2]] for name, cell, pins in top}
    lines = ["module top (%s);" % ", ".join(d.ports), "  input %s;" % ", ".join(ins),
             "  output %s;" % ", ".join(outs)]
    wires = sorted(n for _, _, pins in top for n in pins.values() if n not in d.ports)
    lines.append("  wire %s;" % ", ".join(sorted(set(wires))))
    for name, cell, pins in top:
        lines.append("  %s %s (%s);" % (cell, name, ", ".join(".%s(%s)" % (p, n) for p, n in pins.items())))
    lines.append("endmodule")
    return d, "\n".join(lines) + "\n"


def main():
    kind, outdir = sys.argv[1], sys.argv[2]
    d, verilog = {"mixed": mixed, "cliques": cliques, "pairs": pairs}[kind]()
    with open("%s/%s.lef" % (outdir, kind), "w") as f:
        f.write(lef())
    with open("%s/%s.v" % (outdir, kind), "w") as f:
        f.write(verilog)
    with open("%s/%s.nets.json" % (outdir, kind), "w") as f:
        extra = {"ports": d.ports, "pins": d.pins} if hasattr(d, "ports") else {}
        json.dump(dict({"nets": list(d.nets.values()), "instances": d.cells}, **extra), f)


if __name__ == "__main__":
    main()
