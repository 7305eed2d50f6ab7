#!/usr/bin/env python3
"""Writes a Verilog testbench that drives a gate-level module's inputs with seeded random vectors
and dumps every signal below it to a VCD file.

Usage: random_vector_testbench.py <netlist.v> <module> <tb.v> <vcd file> [vectors] [seed] [period_ns]
The netlist's ports may be escaped identifiers (\\a[3] ); the testbench instance is tb.dut."""
import random
import re
import sys


def ports(netlist, module):
    text = open(netlist).read()
    body = text[text.index("module %s(" % module):]
    body = body[:body.index("endmodule")]
    decl = {}
    for kind, names in re.findall(r"^\s*(input|output)\s+([^;]+);", body, re.M):
        for name in names.split(","):
            name = name.strip()
            if name:
                decl[name] = kind
    return decl


def main():
    netlist, module, tb, vcd = sys.argv[1:5]
    vectors = int(sys.argv[5]) if len(sys.argv) > 5 else 1000
    seed = int(sys.argv[6]) if len(sys.argv) > 6 else 1
    period = int(sys.argv[7]) if len(sys.argv) > 7 else 10
    rng = random.Random(seed)
    decl = ports(netlist, module)
    inputs = [n for n, k in decl.items() if k == "input"]
    outputs = [n for n, k in decl.items() if k == "output"]
    local = {n: "s%d" % i for i, n in enumerate(inputs + outputs)}
    with open(tb, "w") as f:
        f.write("`timescale 1ns/1ps\nmodule tb;\n")
        for n in inputs:
            f.write("  reg %s;\n" % local[n])
        for n in outputs:
            f.write("  wire %s;\n" % local[n])
        conns = ", ".join(".%s(%s)" % (n + " " if n.startswith("\\") else n, local[n]) for n in inputs + outputs)
        f.write("  %s dut (%s);\n" % (module, conns))
        f.write("  initial begin\n    $dumpfile(\"%s\");\n    $dumpvars(0, tb.dut);\n" % vcd)
        for v in range(vectors):
            for n in inputs:
                f.write("    %s = 1'b%d;\n" % (local[n], rng.randrange(2)))
            f.write("    #%d;\n" % period)
        f.write("    $finish;\n  end\nendmodule\n")


if __name__ == "__main__":
    main()
