#!/usr/bin/env python3
"""Has KLayout read a DEF file the program wrote, with its LEF, and compares what it read with
the program's own report of the placed design (tests/common/layout_report.tcl).

Usage: klayout_def_compare.py <file.lef> <file.def> <report>

Checked: the die; the instance count against the program's placed count; every cell (by its DEF
name) at the program's corner in the program's orientation, KLayout's instance transformation
turned back into a DEF orientation and the turned LEF outline's lower-left corner
(tests/tools/klayout_def_dump.py); every top-level pin as one shape on the layer of its side,
as wide and as deep as the program's pins of that side, reaching into the die from the
program's point on the die's edge. Within one database unit of the file.

Prints the counts of both and exits 1 listing the first differences.
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def def_units(path):
    if not os.path.isfile(path):
        raise SystemExit("no DEF file %s" % path)
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[:3] == ["UNITS", "DISTANCE", "MICRONS"]:
                return int(words[3])
    raise SystemExit("no UNITS line in %s" % path)


def klayout_read(lef, def_file):
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "dump.txt")
        run = subprocess.run(["klayout", "-b", "-rd", "lef=" + lef, "-rd", "def_file=" + def_file, "-rd",
                              "out=" + dump, "-r", os.path.join(HERE, "klayout_def_dump.py")],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if run.returncode != 0 or not os.path.exists(dump):
            raise SystemExit("KLayout could not read %s:\n%s" % (def_file, run.stdout))
        with open(dump) as f:
            return [line.split() for line in f if line.strip()]


# Names compared without their escapes: KLayout keeps a name's leading backslash (the program's
# form of a Verilog escaped name) and drops those inside it (u_d/\rd[7]_reg reads u_d/rd[7]_reg).
def plain(name):
    return name.replace("\\", "")


def main():
    if len(sys.argv) != 4:
        raise SystemExit(__doc__)
    lef, def_file, report = (os.path.abspath(p) for p in sys.argv[1:])
    tolerance = 1.0 / def_units(def_file) + 1e-9

    read = klayout_read(lef, def_file)
    die = next((list(map(float, w[1:])) for w in read if w[0] == "die"), None)
    insts, pins = {}, {}
    for w in read:
        if w[0] == "inst":
            insts.setdefault(plain(w[1]), []).append((w[3], float(w[4]), float(w[5])))
        elif w[0] == "pin":
            pins.setdefault(plain(w[1]), []).append((w[2],) + tuple(map(float, w[3:7])))

    with open(report) as f:
        rows = [line.split() for line in f if line.strip()]
    width, height = next(map(float, w[1:3]) for w in rows if w[0] == "die")
    placed = next(int(w[1]) for w in rows if w[0] == "placed")
    sides = {w[1]: (w[2], float(w[3]), float(w[4])) for w in rows if w[0] == "side"}
    comps = [(w[1], w[2], float(w[3]), float(w[4])) for w in rows if w[0] == "comp"]
    ports = [(w[1], w[2], float(w[3]), float(w[4])) for w in rows if w[0] == "pin"]

    faults = []
    near = lambda a, b: abs(a - b) <= tolerance  # noqa: E731
    if die is None or not all(near(a, b) for a, b in zip(die, (0, 0, width, height))):
        faults.append("die: KLayout %s, the program (0, 0) to (%g, %g)" % (die, width, height))
    ninsts = sum(len(v) for v in insts.values())
    if ninsts != placed or len(comps) != placed:
        faults.append("instances: KLayout %d, the program %d placed (%d listed with their places)" %
                      (ninsts, placed, len(comps)))
    for name, orient, x, y in comps:
        got = insts.get(plain(name), [])
        if len(got) != 1:
            faults.append("cell %s: KLayout read %d instances of it" % (name, len(got)))
        elif got[0][0] != orient or not near(got[0][1], x) or not near(got[0][2], y):
            faults.append("cell %s: KLayout %s at (%g, %g), the program %s at (%g, %g)" %
                          ((name,) + got[0] + (orient, x, y)))
    # KLayout labels a pin's shape with the name of the pin's net: the pin's own, or for ports that
    # an assign joins into one net, the name of the port the net is named after. The shapes are
    # found by the program's geometry; a label that is not the pin's own must name a port whose
    # own shape carries its own name (two pins drawn at each other's places fail).
    shapes = {}
    for label, v in pins.items():
        for layer, *box in v:
            shapes.setdefault((layer,) + tuple(round(c / tolerance) for c in box), []).append(label)
    labels = {}
    for name, side, x, y in ports:
        layer, size, depth = sides[side]
        # The pin's shape reaches into the die from its point, across the side's edge.
        if side in ("West", "East"):
            x0 = x if side == "West" else x - depth
            box = (x0, y - size / 2, x0 + depth, y + size / 2)
        else:
            # y grows towards the South: North pins stand on y = 0, South pins on the die's height.
            y0 = y if side == "North" else y - depth
            box = (x - size / 2, y0, x + size / 2, y0 + depth)
        # The writer truncates half the pin's width to database units: one unit either way.
        found = [(key, label) for key, labels in shapes.items() for label in labels
                 if key[0] == layer and all(abs(k * tolerance - c) <= 1.5 * tolerance for k, c in zip(key[1:], box))]
        if len(found) != 1:
            faults.append("pin %s (%s): KLayout read %d shapes on %s at (%g, %g) (%g, %g)" %
                          ((name, side, len(found), layer) + box))
            continue
        labels[plain(name)] = found[0][1]
    joined = 0
    for name, label in labels.items():
        if label != name:
            joined += 1
            if labels.get(label) != label:
                faults.append("pin %s: KLayout's shape there is labelled %s" % (name, label))
    npins = sum(len(v) for v in pins.values())
    if npins != len(ports):
        faults.append("pins: KLayout %d shapes, the program %d pins" % (npins, len(ports)))

    size = (die[2] - die[0], die[3] - die[1]) if die else (0, 0)
    print("klayout: die %g x %g, %d instances, %d pins" % (size + (ninsts, npins)))
    print("program: die %g x %g, %d placed, %d pins" % (width, height, placed, len(ports)))
    if faults:
        print("%d differences:" % len(faults))
        print("\n".join(faults[:20]))
        sys.exit(1)
    print("same: die, %d cells (place and orientation), %d pins (layer and shape; %d labelled with the port"
          " that names their joined net)" % (len(comps), len(ports), joined))


main()
