#!/usr/bin/env python3
"""Writes a Verilog testbench that runs two netlists of one design side by side on the same seeded
random inputs and counts the cycles in which any output differs (`!==`, so an unknown value must
be unknown in both). The clock `clk` toggles every 5 ns; an active-low `resetn`, when the design
has one, is held low for the first 8 cycles.

Usage: compare_netlists_simulation.py <gold.v> <gold module> <gate.v> <gate module> <tb.v> [cycles] [seed]
The two modules must have the same ports (escaped identifiers such as \\a[3] allowed). Running the
testbench prints "CYCLES n MISMATCHES m"."""
import re
import sys


def ports(path, module):
    text = open(path).read()
    m = re.search(r"^module\s+%s\s*\(" % re.escape(module), text, re.M)
    if not m:
        sys.exit("no module %s in %s" % (module, path))
    body = text[m.start():]
    body = body[:body.index("endmodule")]
    found = {}
    for kind, names in re.findall(r"^\s*(input|output)\s+([^;]+);", body, re.M):
        for name in re.findall(r"\\\S+|[A-Za-z_][A-Za-z0-9_$]*", names):
            found[name] = kind
    return found


def connection(port, signal):
    return ".%s(%s)" % (port + " " if port.startswith("\\") else port, signal)


def main():
    gold, gmod, gate, tmod, tb = sys.argv[1:6]
    cycles = int(sys.argv[6]) if len(sys.argv) > 6 else 1000
    seed = int(sys.argv[7]) if len(sys.argv) > 7 else 1
    gp, tp = ports(gold, gmod), ports(gate, tmod)
    if gp != tp:
        sys.exit("the two modules have different ports")
    fixed = [n for n in ("clk", "resetn") if n in gp]
    ins = sorted(n for n, k in gp.items() if k == "input" and n not in fixed)
    outs = sorted(n for n, k in gp.items() if k == "output")
    with open(tb, "w") as f:
        f.write("`timescale 1ns/1ps\nmodule tb;\n  reg clk = 0, resetn = 0;\n")
        f.write("  reg [%d:0] in;\n  wire [%d:0] g, t;\n" % (max(len(ins), 1) - 1, len(outs) - 1))
        for inst, mod, vec in (("gold", gmod, "g"), ("gate", tmod, "t")):
            cs = [connection(n, n) for n in fixed] + [connection(n, "in[%d]" % i) for i, n in enumerate(ins)]
            cs += [connection(n, "%s[%d]" % (vec, i)) for i, n in enumerate(outs)]
            f.write("  %s %s (%s);\n" % (mod, inst, ", ".join(cs)))
        f.write("""  integer i, k, bad, seed;
  initial begin
    seed = %d;
    bad = 0;
    in = 0;
    for (i = 0; i < %d; i = i + 1) begin
      if (i == 8) resetn = 1;
      for (k = 0; k < %d; k = k + 1) in[k] = $random(seed);
      #5 clk = 1;
      #5 clk = 0;
      #1 if (g !== t) bad = bad + 1;
    end
    $display("CYCLES %%0d MISMATCHES %%0d", i, bad);
    $finish;
  end
endmodule
""" % (seed, cycles, len(ins)))


if __name__ == "__main__":
    main()
