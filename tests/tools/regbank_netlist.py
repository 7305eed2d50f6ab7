#!/usr/bin/env python3
"""Writes a bank of letter-named registers as RTL and synthesises it with yosys to OSU 0.18 um cells.

    tests/tools/regbank_netlist.py OUT.v [--registers N] [--maxbits B] [--seed S] [--liberty osu018_stdcells.lib] [--rtl RTL.v]

Each register has 4 to 64 bits and a name of letters only (ra, rb, ..., rz, rba, ...), so its bits
differ only in their indices. Its next value comes from an adder, a multiplexer or an xor of two
other registers and the inputs: a cone of gates per bit. One gate, an and of two inputs, drives two
bits of the first register (a cell that feeds two bits and belongs to neither). yosys keeps the
register names: `rename -wire -suffix _reg t:*DFF*` names each flip-flop after the bit it holds,
`\\ra[3]_reg `.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def letters(k):
    """ra, rb, ..., rz, rba, rbb, ...: a name without digits."""
    name = ""
    k += 1
    while k > 0:
        k -= 1
        name = chr(ord("a") + k % 26) + name
        k //= 26
    return "r" + name


def rtl(count, maxbits, rng):
    widths = [w for w in (4, 8, 12, 16, 24, 32, 48, 64) if w <= maxbits] or [4]
    regs = [(letters(k), rng.choice(widths)) for k in range(count)]
    width = max(w for _, w in regs)
    lines = ["module regbank (clk, sel, din, dout);",
             "  input clk;", "  input [1:0] sel;", f"  input [{width - 1}:0] din;", f"  output [{width - 1}:0] dout;"]
    for name, w in regs:
        lines.append(f"  reg [{w - 1}:0] {name};")
    for name, w in regs:
        # Every register zero-extended to the widest, so that any bit range of it can be read.
        lines.append(f"  wire [{width - 1}:0] x_{name} = {name};")
    lines.append("  wire shared = din[0] & din[1];")
    for k, (name, w) in enumerate(regs):
        a = "x_" + regs[(k + 1) % count][0]
        b = "x_" + regs[(k + 2) % count][0]
        kind = k % 3
        if kind == 0:
            expr = f"{a}[{w - 1}:0] + din[{w - 1}:0]"
        elif kind == 1:
            expr = f"sel[0] ? {a}[{w - 1}:0] : {b}[{w - 1}:0]"
        else:
            expr = f"{a}[{w - 1}:0] ^ {b}[{w - 1}:0] ^ din[{w - 1}:0]"
        lines.append(f"  wire [{w - 1}:0] n_{name} = {expr};")
        lines.append("  always @(posedge clk) begin")
        if k == 0:
            # One gate on two bits.
            lines.append(f"    {name}[{w - 1}:2] <= n_{name}[{w - 1}:2];")
            lines.append(f"    {name}[0] <= shared ^ sel[1];")
            lines.append(f"    {name}[1] <= shared | sel[0];")
        else:
            lines.append(f"    {name} <= n_{name};")
        lines.append("  end")
    lines.append("  assign dout = " + " ^ ".join("x_" + n for n, _ in regs) + ";")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("out")
    ap.add_argument("--registers", type=int, default=6)
    ap.add_argument("--maxbits", type=int, default=64, help="widest register (4 to 64)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--liberty", default=os.path.join(REPO, "tests/data/osu/osu018_stdcells.lib"))
    ap.add_argument("--rtl", help="also keep the RTL here")
    args = ap.parse_args()
    text = rtl(max(args.registers, 3), args.maxbits, random.Random(args.seed))
    with tempfile.TemporaryDirectory() as tmp:
        src = args.rtl or os.path.join(tmp, "regbank.v")
        with open(src, "w") as f:
            f.write(text)
        script = (f"read_verilog {src}; synth -flatten -top regbank; splitnets -ports; "
                  f"rename -wire -suffix _reg t:*DFF*; dfflibmap -liberty {args.liberty}; "
                  f"abc -liberty {args.liberty}; opt_clean; write_verilog -noattr -noexpr {args.out}")
        run = subprocess.run(["yosys", "-q", "-p", script], capture_output=True, text=True)
        if run.returncode != 0:
            sys.stderr.write(run.stdout + run.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
