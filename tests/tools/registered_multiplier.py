#!/usr/bin/env python3
"""The EPFL multiplier between two banks of DFFPOSX1 flip-flops, mapped onto the OSU 0.18 um cells.

Writes a wrapper module `multiplier_reg` (one clock `clk`; every input bit registered before the
multiplier, every output bit after it), runs yosys (dfflibmap, abc -liberty) and writes the flat netlist.

    tests/tools/registered_multiplier.py <multiplier_osu018.v> <osu018_stdcells.lib> <out.v>
"""
import os
import re
import subprocess
import sys
import tempfile


def ports(netlist):
    text = open(netlist).read()
    found = {"input": [], "output": []}
    for kind, name in re.findall(r"^\s*(input|output)\s+\\?(\S+)\s*;", text, re.M):
        m = re.match(r"(\w+)\[(\d+)\]$", name)
        if m:
            found[kind].append((m.group(1), int(m.group(2))))
    return found


def wrapper(found):
    buses = {}
    for kind in ("input", "output"):
        for bus, bit in found[kind]:
            lo, hi, _ = buses.get(bus, (bit, bit, kind))
            buses[bus] = (min(lo, bit), max(hi, bit), kind)
    lines = ["module multiplier_reg(clk, " + ", ".join(sorted(buses)) + ");", "  input clk;"]
    for bus, (lo, hi, kind) in sorted(buses.items()):
        lines.append(f"  {kind} [{hi}:{lo}] {bus};")
        lines.append(f"  reg [{hi}:{lo}] {bus}_q;")
        lines.append(f"  wire [{hi}:{lo}] {bus}_d;")
    conns = []
    for bus, (lo, hi, kind) in sorted(buses.items()):
        for bit in range(lo, hi + 1):
            wire = f"{bus}_q[{bit}]" if kind == "input" else f"{bus}_d[{bit}]"
            conns.append(f".\\{bus}[{bit}] ({wire})")
    lines.append("  multiplier core (" + ", ".join(conns) + ");")
    lines.append("  always @(posedge clk) begin")
    for bus, (lo, hi, kind) in sorted(buses.items()):
        lines.append(f"    {bus}_q <= {bus if kind == 'input' else bus + '_d'};")
    lines.append("  end")
    for bus, (lo, hi, kind) in sorted(buses.items()):
        if kind == "output":
            lines.append(f"  assign {bus} = {bus}_q;")
    lines.append("endmodule")
    return "\n".join(lines) + "\n"


def main():
    netlist, liberty, out = sys.argv[1:4]
    with tempfile.TemporaryDirectory() as tmp:
        top = os.path.join(tmp, "multiplier_reg.v")
        open(top, "w").write(wrapper(ports(netlist)))
        script = "\n".join([
            f"read_liberty -lib {liberty}", f"read_verilog {netlist}", f"read_verilog {top}",
            "hierarchy -top multiplier_reg", "proc; flatten; opt; techmap; opt", f"dfflibmap -liberty {liberty}",
            f"abc -liberty {liberty}", "opt_clean -purge", "splitnets -ports", "insbuf -buf BUFX2 A Y", "opt_clean -purge", "stat", f"write_verilog -noattr -noexpr {out}"])
        subprocess.run(["yosys", "-q", "-p", script], check=True)


if __name__ == "__main__":
    main()
