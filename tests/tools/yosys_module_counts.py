#!/usr/bin/env python3
"""Counts each module of a gate-level Verilog file as yosys reads it, for comparison with a
netlist database.

Usage: yosys_module_counts.py <liberty> <verilog> <top>

yosys reads the library cells as black boxes and the file as it stands (no `hierarchy` pass,
which would drop the modules the top does not instantiate), writes its netlist as JSON and
prints its statistics; this script prints one line per module,

    module <name> cells <n> pins <n>

where cells counts the module's instances (cells and submodule instances) and pins the bits
of its ports plus the bits connected to the ports of its instances; then the hierarchy of
<top>, as yosys `stat -top` reports it:

    hierarchy <top> cells <n> modules <name> <name> ...

(cells: the library cells under <top>, every submodule instance replaced by its contents;
modules: the modules of that hierarchy); then the nets of <top> flattened, each connected set
of pins one net (`flatten; opt_clean -purge`, wire bits):

    flat <top> cells <n> nets <n>

Exit status 1 when yosys fails.
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def yosys(script):
    run = subprocess.run(["yosys", "-q", "-p", script], capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stdout + run.stderr)
        sys.exit(1)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    liberty, verilog, top = sys.argv[1:]
    read = f"read_liberty -lib {liberty}; read_verilog {verilog}"
    with tempfile.TemporaryDirectory() as tmp:
        netlist = os.path.join(tmp, "netlist.json")
        stat = os.path.join(tmp, "stat.txt")
        flat = os.path.join(tmp, "flat.txt")
        yosys(f"{read}; write_json {netlist}; tee -q -o {stat} stat -top {top}")
        yosys(f"{read}; hierarchy -top {top}; flatten; opt_clean -purge; tee -q -o {flat} stat")
        with open(netlist) as f:
            modules = json.load(f)["modules"]
        with open(stat) as f:
            report = f.read()
        with open(flat) as f:
            flatreport = f.read()
    for name, m in modules.items():
        if m.get("attributes", {}).get("blackbox"):
            continue
        cells = m.get("cells", {})
        pins = sum(len(p["bits"]) for p in m.get("ports", {}).values())
        pins += sum(len(bits) for c in cells.values() for bits in c.get("connections", {}).values())
        print(f"module {name} cells {len(cells)} pins {pins}")
    # The totals of the design hierarchy section: its last "Number of cells".
    section = report[report.index("=== design hierarchy ===") :]
    cells = re.findall(r"Number of cells:\s+(\d+)", section)[-1]
    names = []
    for line in section.splitlines()[1:]:
        found = re.match(r"^\s+(\S+)\s+\d+$", line)
        if found and found.group(1) in modules:
            names.append(found.group(1))
        elif names and not line.strip():
            break
    print(f"hierarchy {top} cells {cells} modules {' '.join(names)}")
    cells = re.search(r"Number of cells:\s+(\d+)", flatreport).group(1)
    nets = re.search(r"Number of wire bits:\s+(\d+)", flatreport).group(1)
    print(f"flat {top} cells {cells} nets {nets}")


if __name__ == "__main__":
    main()
