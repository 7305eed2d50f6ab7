#!/usr/bin/env python3
"""A placed DEF replicated into a larger design of the same structure.

    bench/replicate_def.py IN.def OUT.def COPIES

The copies stand in a grid of ceil(sqrt(COPIES)) columns, each on a die of the input's size
shifted by whole dies (the input's die must start at its core's origin, as place_flow.tcl writes
it). Copy k prefixes every component, net and top-level pin name with "k<k>_"; its pins keep
their places on its own die. The rows of one grid row of copies become one row across all its
columns, so a cell sees the rows as a design of that size would have them. Components, pins and
nets are streamed: the output of a million cells is written in a minute or so.
"""

import math
import re
import sys


def sections(path):
    """The file's lines before COMPONENTS (the head), and the statements of COMPONENTS, PINS and
    NETS, each a list of statements (each a list of lines)."""
    head, parts, tail = [], {}, []
    into = None
    statement = []
    with open(path) as f:
        for line in f:
            word = line.split(None, 1)[0] if line.strip() else ""
            if into is None and word in ("COMPONENTS", "PINS", "NETS"):
                into = word
                parts[into] = []
                continue
            if into is not None and word == "END" and line.split()[1:2] == [into]:
                into = None
                continue
            if into is None:
                (head if "COMPONENTS" not in parts else tail).append(line)
                continue
            statement.append(line)
            if line.rstrip().endswith(";"):
                parts[into].append(statement)
                statement = []
    return head, parts, tail


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    src, out, copies = sys.argv[1], sys.argv[2], int(sys.argv[3])
    if copies < 1:
        sys.exit("COPIES must be 1 or more")
    head, parts, tail = sections(src)
    die = None
    for line in head:
        m = re.match(r"\s*DIEAREA\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)", line)
        if m:
            die = [int(v) for v in m.groups()]
    if die is None or die[0] != 0 or die[1] != 0:
        sys.exit("the input's die must start at (0, 0)")
    W, H = die[2], die[3]
    across = math.ceil(math.sqrt(copies))
    down = math.ceil(copies / across)
    rows = [line for line in head if line.startswith("ROW ")]
    with open(out, "w") as f:
        for line in head:
            if line.startswith("ROW "):
                continue
            if line.lstrip().startswith("DIEAREA"):
                f.write(f"DIEAREA ( 0 0 ) ( {W * across} {H * down} ) ;\n")
                for j in range(down):
                    for r in rows:
                        w = r.split()
                        # ROW name site x y orient DO n BY 1 STEP sx sy ;
                        w[1] = f"{w[1]}_{j}"
                        w[4] = str(int(w[4]) + j * H)
                        w[7] = str(int(w[7]) * across)
                        f.write(" ".join(w) + "\n")
                continue
            m = re.match(r"(DESIGN (FE_CORE_BOX_UR_[XY]) REAL )([0-9.]+)", line)
            if m:
                scale = across if m.group(2).endswith("X") else down
                f.write(f"{m.group(1)}{float(m.group(3)) * scale:.3f} ;\n")
                continue
            f.write(line)
        offsets = [(W * (k % across), H * (k // across)) for k in range(copies)]
        placed = re.compile(r"(\+\s*(?:PLACED|FIXED|COVER)\s*\(\s*)(-?\d+)(\s+)(-?\d+)")

        # The statement's own name (the word after its leading "-") with the copy's prefix.
        statement_name = re.compile(r"^(\s*-\s+)(\S+)")

        def named(text, prefix):
            return statement_name.sub(lambda m: m.group(1) + prefix + m.group(2), text, count=1)

        def shifted(text, dx, dy):
            return placed.sub(lambda m: f"{m.group(1)}{int(m.group(2)) + dx}{m.group(3)}{int(m.group(4)) + dy}", text)

        comps = parts.get("COMPONENTS", [])
        f.write(f"COMPONENTS {len(comps) * copies} ;\n")
        for k, (dx, dy) in enumerate(offsets):
            p = f"k{k}_"
            for st in comps:
                text = "".join(st)
                text = named(text, p)
                f.write(shifted(text, dx, dy))
        f.write("END COMPONENTS\n")
        pins = parts.get("PINS", [])
        f.write(f"PINS {len(pins) * copies} ;\n")
        for k, (dx, dy) in enumerate(offsets):
            p = f"k{k}_"
            for st in pins:
                text = "".join(st)
                text = named(text, p)
                text = re.sub(r"(\+\s*NET\s+)(\S+)", lambda m: m.group(1) + p + m.group(2), text)
                f.write(shifted(text, dx, dy))
        f.write("END PINS\n")
        nets = parts.get("NETS", [])
        f.write(f"NETS {len(nets) * copies} ;\n")
        member = re.compile(r"\(\s*(\S+)\s+(\S+)\s*\)")
        for k in range(copies):
            p = f"k{k}_"
            for st in nets:
                text = "".join(st)
                text = named(text, p)
                text = member.sub(lambda m: f"( PIN {p}{m.group(2)} )" if m.group(1) == "PIN"
                                  else f"( {p}{m.group(1)} {m.group(2)} )", text)
                f.write(text)
        f.write("END NETS\n")
        for line in tail:
            f.write(line)


if __name__ == "__main__":
    main()
