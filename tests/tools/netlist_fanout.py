#!/usr/bin/env python3
"""Counts, apart from the program, the receivers of every net of a flat gate-level netlist (one
module, as yosys writes it after `flatten`): the cell input pins on the net and, for a net that is
an output port, the port. Prints the number of cells and the nets driven by a cell output with the
most receivers.

Usage: netlist_fanout.py <flat.v> [--outputs Y,Q,YC,YS] [--top N] [--cell TYPE] [--drivers FILE]
Prints "cells: N", "max fanout: F" and one line "fanout: F net cell" for each of the top N nets.
--cell TYPE also prints "max fanout of TYPE: F" over the nets that cells of that type drive.
--drivers FILE (one driver pin a line, instance path and pin, "u1/u2/inst/Y", as the program
names it through the hierarchy) also prints "driver: F pin" for each, F the receivers of its net,
-1 for a pin not found (flattening joins the instance path with ".")."""
import argparse
import collections
import re


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("netlist")
    ap.add_argument("--outputs", default="Y,Q,YC,YS", help="cell output pin names")
    ap.add_argument("--top", type=int, default=5)
    ap.add_argument("--cell")
    ap.add_argument("--drivers")
    a = ap.parse_args()
    outputs = set(a.outputs.split(","))
    text = open(a.netlist).read()
    ports = set()
    for names in re.findall(r"^\s*output\s+(?:\[[^\]]*\]\s*)?([^;]+);", text, re.M):
        ports.update(n.strip() for n in re.findall(r"\\\S+|[A-Za-z_][A-Za-z0-9_$]*", names))
    driver = {}
    pinnet = {}
    loads = collections.Counter()
    cells = 0
    for cell, inst, body in re.findall(r"^\s*([A-Za-z_]\w*)\s+(\\\S+|[A-Za-z_]\S*)\s*\((.*?)\);", text, re.M | re.S):
        if cell in ("module", "input", "output", "wire", "assign"):
            continue
        cells += 1
        for pin, net in re.findall(r"\.(\w+)\(([^)]*)\)", body):
            net = net.strip()
            if not net:
                continue
            if pin in outputs:
                driver[net] = cell
                pinnet[(inst.lstrip("\\"), pin)] = net
            else:
                loads[net] += 1
    for p in ports:
        loads[p] += 1
    worst = sorted(((loads[n], n) for n in driver), reverse=True)
    print("cells: %d" % cells)
    print("max fanout: %d" % (worst[0][0] if worst else 0))
    for count, net in worst[:a.top]:
        print("fanout: %d %s %s" % (count, net, driver[net]))
    if a.cell:
        print("max fanout of %s: %d" % (a.cell, max([loads[n] for n, c in driver.items() if c == a.cell] or [0])))
    if a.drivers:
        for line in open(a.drivers):
            name = line.strip()
            if not name:
                continue
            path, pin = name.rsplit("/", 1)
            net = pinnet.get((path.replace("/", "."), pin))
            print("driver: %d %s" % (loads[net] if net is not None else -1, name))


if __name__ == "__main__":
    main()
