#!/usr/bin/env python3
"""Writes the toggles of a gate-level simulation's VCD as backward SAIF of the subset the power
analysis reads: the header, the top path first (no list), then one INSTANCE per component below it
with a PORT list of the component's pins (T0, T1, TX, TC, TG 0, in the VCD's time unit).

Usage: vcd_to_saif.py <in.vcd> <top scope, dotted (tb.dut)> <design name> <out.saif> <out.expected> <cells.v>
Only the port names of the cell models of <cells.v> are pins (their internal nets are left out).
The expected file holds one line per pin: "<component>/<pin> <logic-one probability>
<logic-zero probability> <toggles per ns>", worked out here from the VCD alone (unknown time shared
out between 0 and 1 in proportion to them), and a first line "duration_ns <D>"."""
import re
import sys

UNITS = {"s": 0, "ms": -3, "us": -6, "ns": -9, "ps": -12, "fs": -15}


def main():
    vcd, top, design, out, expected, cells = sys.argv[1:7]
    portnames = set()
    for names in re.findall(r"^\s*module\s+\w+\s*\(([^)]*)\)", open(cells).read(), re.M):
        portnames.update(n.strip() for n in names.split(",") if n.strip())
    topscope = top.split(".")
    scope = []
    signals = {}  # id -> list of (instance, pin)
    timescale = None
    with open(vcd) as f:
        text = f.read()
    tokens = text.split()
    i = 0
    # Header.
    while i < len(tokens):
        t = tokens[i]
        if t == "$timescale":
            j = tokens.index("$end", i)
            ts = "".join(tokens[i + 1:j])
            num = "".join(c for c in ts if c.isdigit())
            unit = ts[len(num):]
            timescale = (int(num), unit)
            i = j + 1
        elif t == "$scope":
            scope.append(tokens[i + 2])
            i = tokens.index("$end", i) + 1
        elif t == "$upscope":
            scope.pop()
            i = tokens.index("$end", i) + 1
        elif t == "$var":
            j = tokens.index("$end", i)
            width, ident, name = int(tokens[i + 2]), tokens[i + 3], tokens[i + 4]
            # A pin of a component: a one-bit port in a scope right below the top scope.
            if width == 1 and name in portnames and len(scope) == len(topscope) + 1 and scope[:len(topscope)] == topscope:
                signals.setdefault(ident, []).append((scope[-1], name))
            i = j + 1
        elif t == "$enddefinitions":
            i = tokens.index("$end", i) + 1
            break
        else:
            i += 1
    # Value changes.
    state = {k: "x" for k in signals}
    since = {k: 0 for k in signals}
    times = {k: {"0": 0, "1": 0, "x": 0} for k in signals}
    toggles = {k: 0 for k in signals}
    now = 0
    while i < len(tokens):
        t = tokens[i]
        i += 1
        if t[0] == "#":
            now = int(t[1:])
            continue
        if t[0] in "01xXzZ" and len(t) > 1:
            v, ident = t[0].lower(), t[1:]
        else:
            continue  # $dumpvars, $end and vector values
        if v == "z":
            v = "x"
        if ident not in signals:
            continue
        old = state[ident]
        times[ident][old] += now - since[ident]
        since[ident] = now
        if old != v and old in "01" and v in "01":
            toggles[ident] += 1
        state[ident] = v
    end = now
    for k in signals:
        times[k][state[k]] += end - since[k]
    num, unit = timescale
    ns_per_unit = num * 10.0 ** (UNITS[unit] + 9)
    duration_ns = end * ns_per_unit
    pins = sorted((inst, pin, k) for k, users in signals.items() for inst, pin in users)
    with open(out, "w") as f:
        f.write('(SAIFILE\n(SAIFVERSION "2.0")\n(DIRECTION "backward")\n(DESIGN "%s")\n' % design)
        f.write('(DATE "generated")\n(VENDOR "talvo tests")\n(PROGRAM_NAME "vcd_to_saif.py")\n')
        f.write('(PROGRAM_VERSION "1")\n(DIVIDER /)\n(TIMESCALE %d %s)\n(DURATION %d)\n' % (num, unit, end))
        path = "/".join(topscope)
        f.write('(INSTANCE "%s" %s)\n' % (design, path))
        current = None
        for inst, pin, k in pins:
            if inst != current:
                if current is not None:
                    f.write("))\n")
                f.write('(INSTANCE "cell" %s/%s (PORT\n' % (path, inst))
                current = inst
            t = times[k]
            f.write("  (%s (T0 %d) (T1 %d) (TX %d) (TC %d) (TG 0))\n" % (pin, t["0"], t["1"], t["x"], toggles[k]))
        if current is not None:
            f.write("))\n")
        f.write(")\n")
    with open(expected, "w") as f:
        f.write("duration_ns %d\n" % int(duration_ns))
        for inst, pin, k in pins:
            t = times[k]
            known = t["0"] + t["1"]
            one = t["1"] + (t["x"] * t["1"] / known if known else t["x"])
            zero = t["0"] + (t["x"] * t["0"] / known if known else 0)
            D = int(duration_ns) / ns_per_unit
            f.write("%s/%s %.17g %.17g %.17g\n" % (inst, pin, one / D, zero / D, toggles[k] / int(duration_ns)))


if __name__ == "__main__":
    main()
