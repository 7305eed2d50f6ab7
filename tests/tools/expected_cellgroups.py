#!/usr/bin/env python3
"""The seed groups of a gate-level netlist, and a check of a dump of grown cell groups against it.

    expected_cellgroups.py seeds NETLIST.v --lib CELLS.lib|.lef [--ffname DFF] [--exclude NAME ...]
    expected_cellgroups.py check NETLIST.v --lib CELLS.lib|.lef --dump GROUPS.txt [--ffname DFF]
                           [--samecells] [--exclude NAME ...] [--common commoncomponents.list] [--seeds]

Seeds: in each module, the flip-flops (a cell whose name holds the flip-flop substring) whose instance
name (the part after the last "/") has a digit, grouped by that name with every digit taken out, in
instance order; a group is named after its first member ("module/instance"). Excluded (fixed or
don't-cluster) cells join no group.

The dump has one line per group, tab separated: module, group index, level, parent index (-1 for a
root), group name, then the members' full names ("module/instance") in member order. The check
requires: a child has its parent's size; child member i drives an input of parent member i and of no
other member of that parent; above level 0 no flip-flop and no excluded cell; no cell in two groups
(or twice in one); with --samecells every group above level 0 of one library cell; every component of
the common-components list drives two input pins of the members of one group; with --seeds the level-0
groups are the seeds (when no seed group was divided).
"""

import argparse
import re
import sys
from collections import OrderedDict, defaultdict

PIN = re.compile(r"\.(\w+)\s*\(\s*((?:\\\S+\s*)|[^()]*?)\s*\)")


def read_pin_directions(paths):
    """{cell: {pin: "input" | "output"}} from Liberty or LEF files."""
    cells = defaultdict(dict)
    for path in paths:
        text = open(path, errors="replace").read()
        if path.endswith(".lef"):
            cell = pin = None
            for line in text.splitlines():
                w = line.split()
                if not w:
                    continue
                if w[0] == "MACRO":
                    cell = w[1]
                elif w[0] == "PIN" and cell:
                    pin = w[1]
                elif w[0] == "DIRECTION" and cell and pin:
                    cells[cell][pin] = "output" if w[1].upper().startswith("OUTPUT") else "input"
                elif w[0] == "END" and len(w) > 1 and w[1] == cell:
                    cell = None
        else:
            cell = pin = None
            for m in re.finditer(r"\b(cell|pin)\s*\(\s*\"?([^\")\s]+)\"?\s*\)|\bdirection\s*:\s*(\w+)", text):
                if m.group(1) == "cell":
                    cell, pin = m.group(2), None
                elif m.group(1) == "pin":
                    pin = m.group(2)
                elif cell and pin:
                    cells[cell][pin] = m.group(3)
    return cells


class Netlist:
    """Instances per module in file order: (name, cell, {pin: net})."""

    def __init__(self, path, directions):
        self.modules = OrderedDict()
        self.directions = directions
        text = open(path, errors="replace").read()
        text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
        text = re.sub(r"//[^\n]*", " ", text)
        for m in re.finditer(r"\bmodule\s+(\S+?)\s*[(;](.*?)\bendmodule\b", text, flags=re.S):
            instances = []
            for stmt in m.group(2).split(";"):
                words = stmt.split()
                if len(words) < 2 or words[0] not in directions:
                    continue
                # Escaped names keep their backslash, as the program keeps them.
                name = words[1] if words[1].startswith("\\") else words[1].split("(")[0]
                body = stmt[stmt.index(words[1]) + len(words[1]):]
                pins = {p: n.strip().lstrip("\\").strip() for p, n in PIN.findall(body)}
                instances.append((name, words[0], pins))
            self.modules[m.group(1)] = instances
        self.cell = {}
        self.inputs = defaultdict(list)  # full name -> nets on input pins
        self.driver = {}  # (module, net) -> full name of the driving instance
        for module, instances in self.modules.items():
            for name, cell, pins in instances:
                full = module + "/" + name
                self.cell[full] = cell
                for pin, net in pins.items():
                    if not net:
                        continue
                    if directions[cell].get(pin) == "output":
                        self.driver[(module, net)] = full
                    else:
                        self.inputs[full].append((module, net))

    def drives(self, a, b):
        """Input pins of b that a drives."""
        return sum(1 for key in self.inputs.get(b, []) if self.driver.get(key) == a)


def seeds(net, ffname, excluded):
    out = []
    for module, instances in net.modules.items():
        bystem = OrderedDict()
        for name, cell, _ in instances:
            full = module + "/" + name
            leaf = name.rsplit("/", 1)[-1]
            if ffname not in cell or not re.search(r"\d", leaf) or full in excluded:
                continue
            bystem.setdefault(re.sub(r"\d", "", leaf), []).append(full)
        out.extend(bystem.values())
    return out


def read_dump(path):
    groups = {}
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        if len(f) < 5:
            continue
        groups[(f[0], int(f[1]))] = {"level": int(f[2]), "parent": int(f[3]), "name": f[4], "members": f[5:]}
    return groups


def check(net, groups, args, excluded):
    bad = []
    seen = {}
    for (module, index), g in groups.items():
        for k, m in enumerate(g["members"]):
            if m in seen:
                bad.append(f"{m} is in {seen[m]} and in group {index} member {k}")
            seen[m] = f"group {index} member {k}"
            if m not in net.cell:
                bad.append(f"{m} is not a cell of the netlist")
                continue
            if g["level"] > 0 and (args.ffname in net.cell[m] or m in excluded):
                bad.append(f"{m} (a flip-flop or excluded cell) is in group {g['name']} at level {g['level']}")
        if g["level"] > 0 and args.samecells and len({net.cell.get(m) for m in g["members"]}) > 1:
            bad.append(f"group {g['name']} mixes library cells")
        if g["parent"] < 0:
            continue
        parent = groups.get((module, g["parent"]))
        if parent is None:
            bad.append(f"group {g['name']} names a missing parent {g['parent']}")
            continue
        if len(parent["members"]) != len(g["members"]):
            bad.append(f"group {g['name']} has {len(g['members'])} members, its parent {len(parent['members'])}")
            continue
        for i, m in enumerate(g["members"]):
            if net.drives(m, parent["members"][i]) == 0:
                bad.append(f"{m} does not drive {parent['members'][i]}")
            for j, p in enumerate(parent["members"]):
                if j != i and net.drives(m, p):
                    bad.append(f"{m} (member {i} of {g['name']}) also drives {p} (member {j})")
    if args.common:
        for line in open(args.common):
            name = line.split("//")[0].strip()
            if not name or name.startswith("#"):
                continue
            if not any(sum(net.drives(name, m) for m in g["members"]) >= 2 for g in groups.values()):
                bad.append(f"common component {name} drives no two member pins of one group")
    if args.seeds:
        expected = [s for s in seeds(net, args.ffname, excluded)]
        roots = [g["members"] for g in groups.values() if g["level"] == 0 and g["parent"] < 0]
        if sorted(map(tuple, expected)) != sorted(map(tuple, roots)):
            bad.append(f"the level-0 groups are not the {len(expected)} seeds")
    return bad


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("mode", choices=["seeds", "check"])
    ap.add_argument("netlist")
    ap.add_argument("--lib", action="append", required=True)
    ap.add_argument("--ffname", default="DFF")
    ap.add_argument("--exclude", nargs="*", default=[])
    ap.add_argument("--dump")
    ap.add_argument("--samecells", action="store_true")
    ap.add_argument("--common")
    ap.add_argument("--seeds", action="store_true")
    args = ap.parse_args()
    net = Netlist(args.netlist, read_pin_directions(args.lib))
    excluded = set(args.exclude)
    if args.mode == "seeds":
        total = 0
        for s in seeds(net, args.ffname, excluded):
            print(f"{s[0]} {len(s)}")
            total += len(s)
        print(f"Total Grouped Cells = {total}")
        return 0
    if not args.dump:
        ap.error("check needs --dump")
    bad = check(net, read_dump(args.dump), args, excluded)
    for b in bad[:50]:
        print("FAIL: " + b)
    if bad:
        print(f"{len(bad)} failures")
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
