#!/usr/bin/env python3
"""Checks a clustered (Phase I) placement in DEF against the group scripts the program saved, apart
from the program.

Usage: check_cluster_arrays.py --lef <lef> [--lef ...] --groups <save_cellgroups file>
       --parameters <save_cellgroups_parameters file> <placed.def> [--box X ROW WIDTH ROWS]
       [--same <other.def>]

Every group is an array of its members: R rows by C columns, an x stride (layout units) and a y
stride (rows), at an origin (x, row offset) inside its module's box. The box is the core read
from the scripts' header (its offsets and size), snapped to the site grid, or --box for a
design whose groups sit in a module of their own. The checks:
- member i (in the member order of the groups script) stands at x = sw * round((box x + origin x
  + (i mod C) * x stride) / sw) and in row box row + origin y + (i div C) * y stride;
- every member lies inside the box (its right edge at most half a site past the box's);
- no two grouped cells overlap in a row;
- every group of a cluster (a level-0 group and the groups below it) has its root's R, C and
  strides, and R x C holds its members.
--same: the grouped cells stand in the other DEF exactly where they stand in this one (a replay).
Prints the number of groups and cells checked and each violation; exit status 1 when a check fails.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Def, Lef, placed_size  # noqa: E402


def tcl_words(line):
    """The words of one Tcl command line: braces group (no substitution inside), backslashes escape
    outside braces, double quotes group."""
    words, i, n = [], 0, len(line)
    while i < n:
        while i < n and line[i] in " \t":
            i += 1
        if i >= n:
            break
        if line[i] == "{":
            depth, j = 1, i + 1
            while j < n and depth:
                if line[j] == "\\":
                    j += 2
                    continue
                depth += {"{": 1, "}": -1}.get(line[j], 0)
                j += 1
            words.append(line[i + 1:j - 1])
            i = j
        else:
            quoted = line[i] == '"'
            j = i + 1 if quoted else i
            w = []
            while j < n and (line[j] != '"' if quoted else line[j] not in " \t"):
                if line[j] == "\\" and j + 1 < n:
                    w.append(line[j + 1])
                    j += 2
                    continue
                w.append(line[j])
                j += 1
            words.append("".join(w))
            i = j + 1 if quoted else j
    return words


def tcl_list(text):
    return tcl_words(text)


def switches(words):
    """{switch: value} of a command's words after its name; the last word without a switch is
    returned apart."""
    out, rest, i = {}, None, 1
    while i < len(words):
        if words[i].startswith("-") and i + 1 < len(words):
            out[words[i]] = words[i + 1]
            i += 2
        else:
            rest = words[i]
            i += 1
    return out, rest


def read_header(path):
    h = {"design": None, "core": None, "offsets": (0.0, 0.0)}
    for line in open(path):
        m = re.match(r"#\s*Design:\s*(\S+)", line)
        if m:
            h["design"] = m.group(1)
        m = re.match(r"#\s*Core Width, Height:\s*([-0-9.]+),\s*([-0-9.]+)", line)
        if m:
            h["core"] = (float(m.group(1)), float(m.group(2)))
        m = re.match(r"#\s*Core X, Y Offsets:\s*([-0-9.]+),\s*([-0-9.]+)", line)
        if m:
            h["offsets"] = (float(m.group(1)), float(m.group(2)))
    return h


def read_groups(path):
    """{(module, id): {"name", "parent", "members"}} from create_cellgroup lines."""
    groups = {}
    for line in open(path):
        w = tcl_words(line.strip())
        if not w or w[0] != "create_cellgroup":
            continue
        sw, members = switches(w)
        key = (sw["-module"], int(sw["-groupid"]))
        parent = int(sw["-parentgroupid"]) if "-parentgroupid" in sw else None
        groups[key] = {"name": sw["-groupname"], "parent": parent, "members": tcl_list(members or "")}
    return groups


def read_parameters(path):
    """{(module, group name): (R, C, origin x, origin row, x stride, y stride)}."""
    par = {}
    for line in open(path):
        w = tcl_words(line.strip())
        if not w or w[0] != "set_group_parameters":
            continue
        sw, _ = switches(w)
        ox, oy = tcl_list(sw["-origin"])
        xs, ys = tcl_list(sw["-strides"])
        par[(sw["-module"], sw["-groupname"])] = (int(sw["-R"]), int(sw["-C"]), float(ox), int(oy), float(xs),
                                                 int(ys))
    return par


def def_name(member, design):
    """The DEF component of a group member: its full name without the top module's prefix."""
    if design and member.startswith(design + "/"):
        return member[len(design) + 1:]
    return member


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--lef", action="append", required=True)
    ap.add_argument("--groups", required=True)
    ap.add_argument("--parameters", required=True)
    ap.add_argument("--box", nargs=4, type=float, metavar=("X", "ROW", "WIDTH", "ROWS"))
    ap.add_argument("--same")
    ap.add_argument("def_file")
    a = ap.parse_args()
    lef = Lef(a.lef)
    d = Def(a.def_file)
    u = d.units
    _, sw, sh = lef.core_site()
    header = read_header(a.groups)
    groups = read_groups(a.groups)
    par = read_parameters(a.parameters)
    errors = []

    def fail(msg):
        errors.append(msg)
        if len(errors) <= 50:
            print("VIOLATION: " + msg)

    if a.box:
        bx, brow, bwidth, brows = a.box[0], int(a.box[1]), a.box[2], int(a.box[3])
    else:
        if not header["core"]:
            sys.exit("no core size in " + a.groups)
        bx = sw * round((header["offsets"][0]) / sw)
        brow = 0
        bwidth = sw * round(header["core"][0] / sw)
        brows = max(1, int(round(header["core"][1] / sh)))
    yoffset = header["offsets"][1]

    def units(v):
        return int(round(v * u))

    def root_of(key):
        seen = set()
        while groups[key]["parent"] is not None and key not in seen:
            seen.add(key)
            key = (key[0], groups[key]["parent"])
        return key

    cells = 0
    byrow = defaultdict(list)  # row -> (x1, x2, name) in DEF units
    grouped = []
    for key, g in sorted(groups.items()):
        p = par.get((key[0], g["name"]))
        if p is None:
            fail("group %s has no parameters" % g["name"])
            continue
        R, C, ox, oy, xs, ys = p
        if R < 1 or C < 1 or R * C < len(g["members"]):
            fail("group %s: %d x %d cannot hold %d members" % (g["name"], R, C, len(g["members"])))
            continue
        root = root_of(key)
        rp = par.get((root[0], groups[root]["name"]))
        if rp and (rp[0], rp[1], rp[4], rp[5]) != (R, C, xs, ys):
            fail("group %s: R, C, strides %s differ from its cluster root %s's %s" %
                 (g["name"], (R, C, xs, ys), groups[root]["name"], (rp[0], rp[1], rp[4], rp[5])))
        for i, m in enumerate(g["members"]):
            name = def_name(m, header["design"])
            c = d.components.get(name)
            if c is None or c["status"] is None:
                fail("member %d of group %s (%s) is not placed" % (i, g["name"], m))
                continue
            cells += 1
            grouped.append(name)
            x = sw * round((bx + ox + (i % C) * xs) / sw)
            row = brow + oy + (i // C) * ys
            y = yoffset + row * sh
            if c["x"] != units(x) or c["y"] != units(y):
                fail("member %d of group %s (%s) at (%d, %d), its array puts it at (%d, %d), row %d" %
                     (i, g["name"], m, c["x"], c["y"], units(x), units(y), row))
            w, h, _ = lef.macros[c["macro"]]
            w, h = placed_size(c["orient"], w, h)
            crow = round((c["y"] / u - yoffset) / sh)
            spans = max(1, int(round(h / sh)))
            if c["x"] < units(bx) or c["x"] + units(w) > units(bx + bwidth + sw / 2) or crow < brow or \
                    crow + spans > brow + brows:
                fail("member %d of group %s (%s) lies outside its box" % (i, g["name"], m))
            for r in range(crow, crow + spans):
                byrow[r].append((c["x"], c["x"] + units(w), name))
    for r, spans in byrow.items():
        spans.sort()
        for k in range(1, len(spans)):
            if spans[k - 1][1] > spans[k][0]:
                fail("grouped cells %s and %s overlap in row %d" % (spans[k - 1][2], spans[k][2], r))
    if a.same:
        other = Def(a.same)
        for name in grouped:
            o, c = other.components.get(name), d.components[name]
            if o is None or (o["x"], o["y"]) != (c["x"], c["y"]):
                fail("%s stands at %s in %s, at (%d, %d) here" %
                     (name, None if o is None else (o["x"], o["y"]), a.same, c["x"], c["y"]))
    print("%d groups, %d grouped cells checked, %d violations" % (len(groups), cells, len(errors)))
    sys.exit(1 if errors or not groups else 0)


if __name__ == "__main__":
    main()
