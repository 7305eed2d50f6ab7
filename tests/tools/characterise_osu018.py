#!/usr/bin/env python3
"""Characterise a few OSU 0.18 um cells with ngspice and write a small Liberty file that
carries, from the same transient runs, NLDM delay and transition tables and the
output_current_rise/fall vectors of composite-current-source timing (7 x 6 grid).

    characterise_osu018.py [--cells INVX1,NAND2X1] [--out FILE] [--subckts FILE] [--models FILE]

One ngspice run per arc and output edge simulates the 25 (input slew, load) points side by
side. The output current is measured through a 0 V source between the cell output and its
load, so the integral of the current over the load is the output voltage: the NLDM numbers
and the current vectors describe the same waveform.
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "data", "ccs"))
VDD = 1.8
# The small slews and loads are those of a cell driving one or two gates of its own size (a
# ring oscillator runs at 13-23 ps): below the grid every delay would be extrapolated.
SLEWS = [0.01, 0.025, 0.05, 0.1, 0.2, 0.4, 0.8]     # ns, 20 % to 80 %
LOADS = [0.002, 0.005, 0.01, 0.02, 0.05, 0.1]       # pF
LOWER, UPPER = 0.2, 0.8
# Output voltage fractions at which the current vectors are sampled (besides the start).
FRACTIONS = [0.005, 0.01, 0.02, 0.03, 0.05, 0.07] + [0.1 + 0.05 * i for i in range(17)] + \
    [0.93, 0.95, 0.97, 0.98, 0.99, 0.995]
TOX = 4.1e-9
CGSO = 3.0e-10
COX = 3.45e-11 / TOX

CELLS = {
    # name: (inputs, output, function, timing sense per input or None for computed)
    "INVX1": (["A"], "Y", lambda v: not v["A"], "(!A)"),
    "NAND2X1": (["A", "B"], "Y", lambda v: not (v["A"] and v["B"]), "(!(A B))"),
    "NOR2X1": (["A", "B"], "Y", lambda v: not (v["A"] or v["B"]), "(!(A+B))"),
    "AND2X1": (["A", "B"], "Y", lambda v: v["A"] and v["B"], "(A B)"),
    "OR2X1": (["A", "B"], "Y", lambda v: v["A"] or v["B"], "(A+B)"),
    "AOI21X1": (["A", "B", "C"], "Y", lambda v: not ((v["A"] and v["B"]) or v["C"]), "(!((A B)+C))"),
    "AOI22X1": (["A", "B", "C", "D"], "Y", lambda v: not ((v["A"] and v["B"]) or (v["C"] and v["D"])),
                "(!((A B)+(C D)))"),
    "OAI21X1": (["A", "B", "C"], "Y", lambda v: not ((v["A"] or v["B"]) and v["C"]), "(!((A+B) C))"),
    "OAI22X1": (["A", "B", "C", "D"], "Y", lambda v: not ((v["A"] or v["B"]) and (v["C"] or v["D"])),
                "(!((A+B) (C+D)))"),
    "XOR2X1": (["A", "B"], "Y", lambda v: v["A"] != v["B"], "(A^B)"),
    "XNOR2X1": (["A", "B"], "Y", lambda v: v["A"] == v["B"], "(!(A^B))"),
    "DFFPOSX1": (["CLK", "D"], "Q", None, "DS0000"),
}


def read_subckts(path):
    subckts, name = {}, None
    with open(path) as f:
        lines = [l.rstrip("\n") for l in f]
    for line in lines:
        w = line.split()
        if not w:
            continue
        if w[0].lower() == ".subckt":
            name = w[1]
            subckts[name] = {"ports": w[2:], "devices": []}
        elif w[0].lower() == ".ends":
            name = None
        elif name and w[0][0] in "Mm":
            m = {k: v for k, v in (x.split("=", 1) for x in w if "=" in x)}
            subckts[name]["devices"].append((w[2], float(m["w"].rstrip("u")) * 1e-6, float(m["l"].rstrip("u")) * 1e-6))
    return subckts


def pin_capacitance(sub, pin):
    c = sum(w * l * COX + 2 * w * CGSO for gate, w, l in sub["devices"] if gate == pin)
    return c * 1e12  # pF


def sensitise(cell, pin):
    """Side-input values that let `pin` switch the output, and whether the arc inverts."""
    inputs, _, fn, _ = CELLS[cell]
    others = [p for p in inputs if p != pin]
    for k in range(1 << len(others)):
        v = {p: bool((k >> i) & 1) for i, p in enumerate(others)}
        lo = fn(dict(v, **{pin: False}))
        hi = fn(dict(v, **{pin: True}))
        if lo != hi:
            return v, lo and not hi
    raise RuntimeError("pin %s of %s cannot switch the output" % (pin, cell))


def timing_sense(cell, pin):
    inputs, _, fn, _ = CELLS[cell]
    others = [p for p in inputs if p != pin]
    pos = neg = False
    for k in range(1 << len(others)):
        v = {p: bool((k >> i) & 1) for i, p in enumerate(others)}
        lo, hi = fn(dict(v, **{pin: False})), fn(dict(v, **{pin: True}))
        pos |= hi and not lo
        neg |= lo and not hi
    return "non_unate" if pos and neg else ("negative_unate" if neg else "positive_unate")


def ramp(t0, slew, rising):
    full = slew / (UPPER - LOWER)
    a, b = (0.0, VDD) if rising else (VDD, 0.0)
    return "PWL(0 %g %gn %g %gn %g)" % (a, t0, a, t0 + full, b)


def simulate(cell, sub, pin, outrise, models, workdir):
    """Returns, per (slew, load), (t_ref, times, out volts, load currents) of the measured edge."""
    ports = sub["ports"]
    inputs, outpin, fn, _ = CELLS[cell]
    lines = ["* %s %s->%s %s" % (cell, pin, outpin, "rise" if outrise else "fall"), ".include %s" % models,
             ".include %s" % os.path.abspath(args.subckts), "Vvdd vdd 0 %g" % VDD]
    if cell == "DFFPOSX1":
        tstart, tstop = 3.0, 9.0
        dval = outrise
        # D holds the opposite value through a first clock edge, then the measured value.
        lines.append("Vd d 0 PWL(0 %g 1n %g 1.05n %g)" % ((0 if dval else VDD), (0 if dval else VDD), (VDD if dval else 0)))
        inrise = True
    else:
        side, inverting = sensitise(cell, pin)
        for p, v in side.items():
            lines.append("V%s %s 0 %g" % (p.lower(), p.lower() + "_side", VDD if v else 0.0))
        inrise = (not outrise) if inverting else outrise
        tstart, tstop = 0.2, 7.0
    n = 0
    for si, s in enumerate(SLEWS):
        for li, c in enumerate(LOADS):
            nodes = []
            for p in ports:
                if p == "vdd":
                    nodes.append("vdd")
                elif p in ("gnd", "Gnd"):
                    nodes.append("0")
                elif p == outpin:
                    nodes.append("y%d" % n)
                elif p == pin:
                    nodes.append("in%d" % n)
                elif cell == "DFFPOSX1":
                    nodes.append("d")
                else:
                    nodes.append(p.lower() + "_side")
            if cell == "DFFPOSX1":
                lines.append("Vin%d in%d 0 PWL(0 0 0.2n 0 0.25n %g 1.5n %g 1.55n 0 %gn 0 %gn %g)" %
                             (n, n, VDD, VDD, tstart, tstart + s / (UPPER - LOWER), VDD))
            else:
                lines.append("Vin%d in%d 0 %s" % (n, n, ramp(tstart, s, inrise)))
            lines.append("X%d %s %s" % (n, " ".join(nodes), cell))
            lines.append("Vm%d y%d l%d 0" % (n, n, n))
            lines.append("Cl%d l%d 0 %gp" % (n, n, c))
            n += 1
    out = os.path.join(workdir, "wave.txt")
    vecs = " ".join("v(in%d) v(y%d) i(vm%d)" % (k, k, k) for k in range(n))
    lines += [".options reltol=1e-4 abstol=1e-13 vntol=1e-7",
              ".control", "set wr_singlescale", "set wr_vecnames",
              "tran 1p %gn 0 1p" % tstop, "wrdata %s %s" % (out, vecs), ".endc", ".end"]
    deck = os.path.join(workdir, "deck.sp")
    with open(deck, "w") as f:
        f.write("\n".join(lines) + "\n")
    r = subprocess.run(["ngspice", "-b", deck], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if not os.path.exists(out):  # batch mode exits 1 after a .control run
        sys.stderr.write(r.stdout[-3000:])
        raise RuntimeError("ngspice failed for %s %s" % (cell, pin))
    rows = []
    with open(out) as f:
        f.readline()
        for line in f:
            rows.append([float(x) for x in line.split()])
    os.remove(out)
    t = [row[0] for row in rows]
    results = {}
    k = 0
    for si in range(len(SLEWS)):
        for li in range(len(LOADS)):
            vin = [row[1 + 3 * k] for row in rows]
            vout = [row[2 + 3 * k] for row in rows]
            iout = [row[3 + 3 * k] for row in rows]
            results[(si, li)] = (tstart, inrise, t, vin, vout, iout)
            k += 1
    return results


def crossing(t, v, level, rising, start):
    """First time at or after index `start` where v crosses `level` in the given direction."""
    for i in range(max(start, 1), len(t)):
        a, b = v[i - 1], v[i]
        if (rising and a < level <= b) or (not rising and a > level >= b):
            return t[i - 1] + (level - a) / (b - a) * (t[i] - t[i - 1]), i
    raise RuntimeError("no crossing of %g" % level)


def measure(res, outrise, load):
    tstart, inrise, t, vin, vout, iout = res
    i0 = next(i for i, x in enumerate(t) if x >= tstart * 1e-9 - 1e-15)
    tref, _ = crossing(t, vin, 0.5 * VDD, inrise, i0)
    frac = (lambda x: x / VDD) if outrise else (lambda x: 1.0 - x / VDD)
    f = [frac(x) for x in vout]
    t50, j50 = crossing(t, f, 0.5, True, i0)
    # The waveform starts where the output last left its rail before the 50 % crossing.
    j0 = j50
    while j0 > i0 and f[j0 - 1] > 1e-4:
        j0 -= 1
    # Samples at the voltage fractions, where the waveform is steep, and evenly in time, where
    # it creeps (a pass-gate output moves long before its main edge): the trapezoids of the
    # current then integrate to the simulated voltage. ngspice counts the meter's current from
    # the cell into the load, the library's sign: positive while the output rises, negative
    # while it falls.
    samples = {t[j0]}
    for x in FRACTIONS:
        samples.add(crossing(t, f, x, True, j0)[0])
    tend = max(samples)
    samples.update(t[j0] + (tend - t[j0]) * i / 40.0 for i in range(1, 40))
    times, currents = sorted(samples), []
    j = j0
    for tx in times:
        while j + 1 < len(t) and t[j + 1] < tx:
            j += 1
        w = 0.0 if t[j + 1] == t[j] else (tx - t[j]) / (t[j + 1] - t[j])
        currents.append(iout[j] + w * (iout[j + 1] - iout[j]))
    tlo, _ = crossing(t, f, LOWER, True, j0)
    thi, _ = crossing(t, f, UPPER, True, j0)
    # Integrated charge over the load gives the voltage the current vector describes.
    ns = 1e9
    return {"delay": (t50 - tref) * ns, "slew": (thi - tlo) * ns, "tref": tref * ns,
            "times": [x * ns for x in times], "currents": [x * 1e3 for x in currents]}


def fmt(values):
    return ", ".join("%.6g" % x for x in values)


def table(name, rows, indent):
    s = indent + "%s (delay_grid) {\n" % name
    s += indent + '  index_1 ("%s");\n' % fmt(SLEWS)
    s += indent + '  index_2 ("%s");\n' % fmt(LOADS)
    s += indent + "  values ( \\\n" + ", \\\n".join(indent + '    "%s"' % fmt(r) for r in rows) + " );\n"
    return s + indent + "}\n"


def currents(name, meas, indent):
    s = indent + "%s () {\n" % name
    for si in range(len(SLEWS)):
        for li in range(len(LOADS)):
            m = meas[(si, li)]
            s += indent + "  vector (ccs_template) {\n"
            s += indent + "    reference_time : %.6g;\n" % m["tref"]
            s += indent + '    index_1 ("%g");\n' % SLEWS[si]
            s += indent + '    index_2 ("%g");\n' % LOADS[li]
            s += indent + '    index_3 ("%s");\n' % fmt(m["times"])
            s += indent + '    values ("%s");\n' % fmt(m["currents"])
            s += indent + "  }\n"
    return s + indent + "}\n"


def cell_text(cell, subckts, models, workdir):
    sub = subckts[cell]
    inputs, outpin, fn, function = CELLS[cell]
    s = "  cell (%s) {\n    area : %d;\n" % (cell, 16 * len(sub["devices"]))
    if cell == "DFFPOSX1":
        s += '    ff (DS0000,P0002) {\n      next_state : "D";\n      clocked_on : "CLK";\n    }\n'
    for p in inputs:
        s += "    pin (%s) {\n      direction : input;\n      capacitance : %.6g;\n" % (p, pin_capacitance(sub, p))
        if p == "CLK":
            s += "      clock : true;\n"
        s += "    }\n"
    s += '    pin (%s) {\n      direction : output;\n      function : "%s";\n' % (outpin, function)
    arcs = ["CLK"] if cell == "DFFPOSX1" else inputs
    for p in arcs:
        meas = {}
        for outrise in (True, False):
            res = simulate(cell, sub, p, outrise, models, workdir)
            meas[outrise] = {k: measure(v, outrise, LOADS[k[1]]) for k, v in res.items()}
        s += '      timing () {\n        related_pin : "%s";\n' % p
        if cell == "DFFPOSX1":
            s += "        timing_sense : non_unate;\n        timing_type : rising_edge;\n"
        else:
            s += "        timing_sense : %s;\n" % timing_sense(cell, p)
        grid = lambda m, key: [[m[(si, li)][key] for li in range(len(LOADS))] for si in range(len(SLEWS))]
        s += table("cell_rise", grid(meas[True], "delay"), "        ")
        s += table("rise_transition", grid(meas[True], "slew"), "        ")
        s += table("cell_fall", grid(meas[False], "delay"), "        ")
        s += table("fall_transition", grid(meas[False], "slew"), "        ")
        # The CCS receiver capacitance of the related pin: its gate capacitance in both regions.
        cin = pin_capacitance(sub, p)
        for name in ("receiver_capacitance1_rise", "receiver_capacitance1_fall", "receiver_capacitance2_rise",
                     "receiver_capacitance2_fall"):
            s += table(name, [[cin] * len(LOADS)] * len(SLEWS), "        ")
        s += currents("output_current_rise", meas[True], "        ")
        s += currents("output_current_fall", meas[False], "        ")
        s += "      }\n"
    s += "    }\n  }\n"
    return s


HEADER = """/* OSU 0.18 um cells characterised with ngspice by tests/tools/characterise_osu018.py
   (transistor netlists of the Debian qflow package, model card tests/data/ccs/mos018.mod).
   NLDM tables and output-current vectors come from the same transient runs. */
library (osu018_ccs) {
  delay_model : table_lookup;
  time_unit : "1ns";
  voltage_unit : "1V";
  current_unit : "1mA";
  pulling_resistance_unit : "1kohm";
  capacitive_load_unit (1, pf);
  input_threshold_pct_rise : 50;
  input_threshold_pct_fall : 50;
  output_threshold_pct_rise : 50;
  output_threshold_pct_fall : 50;
  slew_lower_threshold_pct_rise : 20;
  slew_lower_threshold_pct_fall : 20;
  slew_upper_threshold_pct_rise : 80;
  slew_upper_threshold_pct_fall : 80;
  slew_derate_from_library : 1.0;
  nom_voltage : %(vdd)g;
  nom_process : 1;
  nom_temperature : 27;
  operating_conditions (typical) {
    process : 1;
    temperature : 27;
    voltage : %(vdd)g;
  }
  default_operating_conditions : typical;
  lu_table_template (delay_grid) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    index_1 ("%(slews)s");
    index_2 ("%(loads)s");
  }
  output_current_template (ccs_template) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    variable_3 : time;
    index_1 ("%(slews)s");
    index_2 ("%(loads)s");
    index_3 ("0, 1");
  }
"""


def main():
    global args
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--cells", default=",".join(CELLS))
    ap.add_argument("--out", default=os.path.join(DATA, "osu018_ccs.lib"))
    ap.add_argument("--subckts", default="/usr/share/qflow/tech/osu018/osu018_stdcells.sp")
    ap.add_argument("--models", default=os.path.join(DATA, "mos018.mod"))
    args = ap.parse_args()
    subckts = read_subckts(args.subckts)
    text = HEADER % {"vdd": VDD, "slews": fmt(SLEWS), "loads": fmt(LOADS)}
    with tempfile.TemporaryDirectory() as work:
        for cell in args.cells.split(","):
            text += cell_text(cell, subckts, os.path.abspath(args.models), work)
    text += "}\n"
    with open(args.out, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
