#!/usr/bin/env python3
"""Checks that DEF files, or other Verilog netlists, hold the connections of a flat gate-level
Verilog netlist.

Usage: netlist_nets_check.py <netlist.v | reference.def> <file.def or file.v>...

The netlist is read here, apart from the program's reader: one module of cell instances with
named pin connections (a net, a bit of a bus, a constant or nothing), ports, wires and assigns.
An assign makes its two sides one net; a constant bit is a net of its own, one for 0 and one
for 1, so that every pin and port tied to 1 is on one net. A net of the netlist is the set of
its cell pins and ports, with the constant when it has one.

A DEF net is the set of its pins, PINs and, when its USE is POWER or GROUND, the constant 1 or 0:
DEF has no other way to tie pins, and a file may tie its pins on several nets, which are then
one net here. Every (component, pin) and PIN may stand on one DEF net only, and once on it. The
reference may be a DEF file instead of a netlist: its nets are then read the same way. The nets of two
members or more must be the same in the netlist and in each file; a one-member net (an unused
input, an output pin that drives nothing) may be written or not.

An escaped identifier (\\a/b followed by a blank) is the name after its backslash, as a DEF
writes it, and a plain name escaped is that plain name.

Prints one line per file and exits 1 at the first difference, with the nets that differ.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from lefdef import Def  # noqa: E402

TOKEN = re.compile(r"\\\S+|[A-Za-z_][A-Za-z0-9_$]*|\d*'[sS]?[bBhHdDoO][0-9a-fA-FxXzZ_?]+|\d+|\S")


def tokens(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    return [t[1:] if t[0] == "\\" else t for t in TOKEN.findall(text)]


def constant_bits(tok):
    """The bits of a Verilog number, least significant first."""
    m = re.match(r"(\d*)'[sS]?([bBhHdDoO])(.+)", tok)
    if not m:
        v = int(tok)
        return [(v >> i) & 1 for i in range(32)]
    width, base, digits = m.group(1), m.group(2).lower(), m.group(3).replace("_", "")
    value = int(digits, {"b": 2, "h": 16, "d": 10, "o": 8}[base])
    n = int(width) if width else 32
    return [(value >> i) & 1 for i in range(n)]


class Netlist:
    def __init__(self, path):
        with open(path) as f:
            self.toks = tokens(f.read())
        self.i = 0
        self.parent = {}
        self.widths = {}  # bus name -> list of bit indices
        self.members = []  # (node, member)
        self.ports = []
        self.read()

    def node(self, key):
        self.parent.setdefault(key, key)
        return key

    def find(self, k):
        while self.parent[k] != k:
            self.parent[k] = self.parent[self.parent[k]]
            k = self.parent[k]
        return k

    def union(self, a, b):
        a, b = self.find(a), self.find(b)
        if a != b:
            self.parent[b] = a

    def peek(self):
        return self.toks[self.i]

    def take(self, want=None):
        t = self.toks[self.i]
        if want is not None and t != want:
            raise SystemExit("netlist: expected %r, found %r (token %d)" % (want, t, self.i))
        self.i += 1
        return t

    def declare(self, kind):
        bits = [None]
        if self.peek() == "[":
            self.take("[")
            hi = int(self.take())
            self.take(":")
            lo = int(self.take())
            self.take("]")
            step = 1 if hi >= lo else -1
            bits = list(range(hi, lo - step, -step))
        while True:
            name = self.take()
            if bits != [None]:
                self.widths[name] = bits
            if kind != "wire":
                for b in bits:
                    self.ports.append(name if b is None else "%s[%d]" % (name, b))
            if self.take() == ";":
                return

    def ref(self):
        """The nodes of one expression, most significant bit first; None for an open pin."""
        t = self.take()
        if t == ")":
            self.i -= 1
            return []
        if t == "{":
            out = []
            while True:
                out += self.ref()
                if self.take() == "}":
                    return out
        if t[0].isdigit() or t[0] == "'":
            return [self.node("const:%d" % b) for b in reversed(constant_bits(t))]
        if self.i < len(self.toks) and self.peek() == "[":
            self.take("[")
            bit = int(self.take())
            self.take("]")
            return [self.node("net:%s[%d]" % (t, bit))]
        if t in self.widths:
            return [self.node("net:%s[%d]" % (t, b)) for b in self.widths[t]]
        return [self.node("net:" + t)]

    def read(self):
        self.take("module")
        self.take()
        while self.take() != ";":
            pass
        while self.peek() != "endmodule":
            t = self.take()
            if t in ("input", "output", "inout", "wire"):
                self.declare(t)
            elif t == "assign":
                lhs = self.ref()
                self.take("=")
                rhs = self.ref()
                self.take(";")
                rhs = rhs[-len(lhs):] if len(rhs) >= len(lhs) else [self.node("const:0")] * (len(lhs) - len(rhs)) + rhs
                for a, b in zip(lhs, rhs):
                    self.union(a, b)
            else:
                inst = self.take()
                self.take("(")
                while self.peek() != ")":
                    self.take(".")
                    pin = self.take()
                    self.take("(")
                    nodes = self.ref()
                    self.take(")")
                    if len(nodes) > 1:
                        raise SystemExit("netlist: pin %s %s connects %d bits" % (inst, pin, len(nodes)))
                    for n in nodes:
                        self.members.append((n, (inst, pin)))
                    if self.peek() == ",":
                        self.take(",")
                self.take(")")
                self.take(";")
        for p in self.ports:
            self.members.append((self.node("net:" + p), ("PIN", p)))

    def nets(self):
        groups = {}
        for n, m in self.members:
            groups.setdefault(self.find(n), set()).add(m)
        for k in list(self.parent):
            if k.startswith("const:"):
                groups.setdefault(self.find(k), set()).add(("const", k[6:]))
        return groups.values()


def def_nets(path):
    d = Def(path)
    nets = []
    seen = {}
    for name, pairs, use in zip(d.net_names, d.nets, d.net_uses):
        pins = set(pairs)
        if len(pins) != len(pairs):
            twice = sorted(p for p in pins if pairs.count(p) > 1)
            raise SystemExit("%s: net %s lists %s %s more than once" % (path, name, twice[0][0], twice[0][1]))
        for p in pins:
            if p in seen:
                raise SystemExit("%s: %s %s on nets %s and %s" % (path, p[0], p[1], seen[p], name))
            seen[p] = name
        if use in ("POWER", "GROUND"):
            pins.add(("const", "1" if use == "POWER" else "0"))
        nets.append(pins)
    # Nets that tie to one constant are one net.
    merged, tied = [], {}
    for n in nets:
        c = [m for m in n if m[0] == "const"]
        if c:
            tied.setdefault(c[0], set()).update(n)
        else:
            merged.append(n)
    return merged + list(tied.values())


def canonical(nets):
    return sorted(tuple(sorted(n)) for n in nets if len(n) > 1)


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    ref = sys.argv[1]
    want = canonical(def_nets(ref) if ref.endswith(".def") else Netlist(ref).nets())
    for path in sys.argv[2:]:
        got = canonical(Netlist(path).nets() if path.endswith(".v") else def_nets(path))
        if got != want:
            missing = [n for n in want if n not in set(got)]
            extra = [n for n in got if n not in set(want)]
            print("%s: %d nets, the netlist has %d" % (path, len(got), len(want)))
            for n in missing[:10]:
                print("  netlist only: %s" % (n,))
            for n in extra[:10]:
                print("  file only: %s" % (n,))
            sys.exit(1)
        print("%s: the %d nets of the netlist" % (os.path.basename(path), len(want)))


if __name__ == "__main__":
    main()
