#!/usr/bin/env python3
# Stands in for the Xyce circuit simulator in the tests: runs ngspice on the deck as written and
# writes the measurement file Xyce writes beside the deck ("<deck>.mt0", one "NAME = value" line
# per measurement, in seconds).
import re
import subprocess
import sys

deck = sys.argv[1]
run = subprocess.run(["ngspice", "-b", deck], capture_output=True, text=True)
values = []
for line in run.stdout.splitlines():
    m = re.match(r"^\s*([A-Za-z_][\w#\[\]]*)\s*=\s*([-+0-9.eE]+)", line)
    if m:
        values.append((m.group(1).upper(), m.group(2)))
with open(deck + ".mt0", "w") as out:
    for name, value in values:
        out.write(f"{name} = {value}\n")
sys.exit(0 if values else 1)
