#!/usr/bin/env python3
# Stands in for the Spectre circuit simulator in the tests: each "bsource i= v(x)*C" becomes an
# ngspice B source, the operating point is solved and every ".meas dc NAME AVG v(NODE)" is
# written to "<outdir>/<deck name>.measure" as "NAME = value".
import os
import re
import subprocess
import sys

outdir = "."
deck = None
for arg in sys.argv[1:]:
    if arg.startswith("-outdir="):
        outdir = arg[len("-outdir="):]
    else:
        deck = arg
lines, measures = [], []
for line in open(deck):
    s = line.strip()
    if s.startswith("simulator lang="):
        continue
    m = re.match(r"^(I\S+)\s*\(\s*(\S+)\s+(\S+)\s*\)\s*bsource\s+i\s*=\s*(.*)$", s)
    if m:
        lines.append(f"B{m.group(1)} {m.group(2)} {m.group(3)} I={m.group(4).strip()}")
        continue
    m = re.match(r"^\.meas\s+dc\s+(\S+)\s+AVG\s+v\((\S+)\)", s, re.I)
    if m:
        measures.append((m.group(1), m.group(2)))
        continue
    if s.lower() == ".op":
        continue
    lines.append(s)
control = [".control", "set numdgt=15", "op"]
control += [f"print v({node})" for _, node in measures]
control += [".endc", ".end"]
converted = os.path.join(outdir, os.path.basename(deck) + ".ngspice")
with open(converted, "w") as f:
    f.write("\n".join(lines[:1] + ["* converted"] + lines[1:] + control) + "\n")
run = subprocess.run(["ngspice", "-b", converted], capture_output=True, text=True)
values = {}
for line in run.stdout.splitlines():
    m = re.match(r"^\s*v\((\S+)\)\s*=\s*([-+0-9.eE]+)", line)
    if m:
        values[m.group(1).lower()] = m.group(2)
base = os.path.splitext(os.path.basename(deck))[0]
with open(os.path.join(outdir, base + ".measure"), "w") as out:
    for name, node in measures:
        if node.lower() in values:
            out.write(f"{name} = {values[node.lower()]}\n")
sys.exit(0)
