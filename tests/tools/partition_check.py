#!/usr/bin/env python3
"""Independent checks of the partitioner, from the Verilog netlist and the LEF pin directions only
(never the program's tables).

  connections <verilog> --lef a.lef [b.lef ...] --succ report0.txt --pred report0aux.txt
      The level-0 connections a flat netlist implies: per driver-sink cell pair one connection whose
      weight is the number of the sink's pins on the driver's output nets; an INPUT port to each load
      of its net, each driver of an OUTPUT port's net to the port; the predecessor side holds the
      reverse. The two parsed `report_mlobjects_CCs 0` / `report_mlobjects_CCsaux 0` listings must
      equal them (exit status 1 and the differences otherwise).
  A netlist may hold submodules, each instantiated once: it is read flattened from its top.
  cut <verilog> --lef ... --parts parts.txt
      The net-based cut of a partition given as "name part" lines (part -1: in none): over every
      net driven by a cell output that does not reach a top-level OUTPUT port, COC counts the sink
      pins in another part than the driver, HOC the distinct other parts. Prints "HOC h, COC c".
  mlclusters <verilog> --lef ... --dump report_mlclusters.txt
      The two cut counts of the top-level mlclusters read from a `report_mlclusters` dump: each
      cell's part is the outermost cluster holding it (every unclustered cell in one shared part).
      Over the nets, as `cut` does; over the cell connections, per driving cell every distinct
      cell its output nets reach whose part differs (COC) and the distinct parts (HOC). Prints
      both report lines.
  saved <verilog> --lef ... --script p.tcl
      A saved mlpartition script: every cell of the netlist in exactly one create_mlpartition line
      (top-level ports as "(IO)" at most once), each "# area" the LEF areas of its cells plus one
      and the same pin box area per port (1e-3), and the net-based cut of that partition, printed
      as above.
  metis <verilog> --lef ... --graph g.txt [--model clique|pairs]
      The cells as a METIS graph file, with the cell names in vertex order in g.txt.names; no
      ports. Vertex weight: the cell's area in 0.01 um^2, rounded, at least 1 (the smallest cells of
      both libraries weigh tens to hundreds of units; a design's total must stay below 2^31 and the
      script refuses one that does not). Edges, per model:
        clique (default): every net of 2 to 16 distinct cells joins each pair of its cells with
          the weight round(12 / (cells - 1)), at least 1; a larger net joins each cell that drives
          it to every other cell of the net with weight 1 (a larger net that no cell drives adds
          nothing); the weights of the nets a pair shares add up.
        pairs: per driver-sink pair the sink's pins on the driver's nets, both directions added.
  netcut <verilog> --lef ... (--script p.tcl | --parts result.txt | --metis g.txt.part.k --graph g.txt) [--k k]
      Over the nets with two or more cells (ports left out), of a saved mlpartition script, a
      result file of `partition` or a METIS partition: the nets cut (cells in two or more parts),
      the span (the sum over the nets of the parts each reaches beyond the first), the balance
      (the largest part's cell area over the average of k parts; k defaults to the parts that hold
      cells) and the largest over the smallest part area:
      "nets N, span S, balance B, arearatio R".
"""
import argparse
import re
import sys
from collections import defaultdict

sys.path.insert(0, __import__("os").path.dirname(__file__))
from lefdef import Lef  # noqa: E402


def verilog_tokens(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", " ", text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif c == "\\":
            j = i
            while j < n and not text[j].isspace():
                j += 1
            yield text[i:j]
            i = j
        elif c.isalnum() or c in "_$":
            j = i
            while j < n and (text[j].isalnum() or text[j] in "_$"):
                j += 1
            yield text[i:j]
            i = j
        else:
            yield c
            i += 1


class Netlist:
    """The netlist flattened from its top module (the one no other instantiates): top-level ports
    with directions, and every cell instance with its pin-to-net map. A cell is keyed as the
    program keys it, "<module>/<instance>" (each submodule is instantiated once); `path` maps
    instance paths from the top ("<instance>/<cell>") to the keys."""

    def __init__(self, path):
        with open(path) as f:
            toks = list(verilog_tokens(f.read()))
        modules = {}  # name -> (ports {name: direction}, port order, instances, alias)
        i = 0
        while i < len(toks):
            if toks[i] != "module":
                i += 1
                continue
            name = toks[i + 1]
            i += 2
            order = []
            while toks[i] != ";":
                if toks[i] not in ("(", ")", ","):
                    order.append(toks[i])
                i += 1
            i += 1
            ports, instances, alias = {}, [], {}
            while toks[i] != "endmodule":
                t = toks[i]
                if t in ("input", "output", "inout", "wire"):
                    i += 1
                    names = []
                    while toks[i] != ";":
                        if toks[i] == "[":
                            raise SystemExit("bus declarations are not read by this checker")
                        if toks[i] != ",":
                            names.append(toks[i])
                        i += 1
                    if t != "wire":
                        for nm in names:
                            ports[nm] = t
                    i += 1
                elif t == "assign":
                    j = i + 1
                    while toks[j] != ";":
                        j += 1
                    # A net tied to a constant has no driver; only a plain alias joins two nets.
                    if j == i + 4 and toks[i + 2] == "=":
                        alias[toks[i + 1]] = toks[i + 3]
                    i = j + 1
                else:
                    cell, inst = t, toks[i + 1]
                    i += 2
                    pins = {}
                    assert toks[i] == "(", (cell, inst)
                    i += 1
                    while toks[i] != ")":
                        if toks[i] == ".":
                            pin = toks[i + 1]
                            assert toks[i + 2] == "("
                            j = i + 3
                            while toks[j] != ")":
                                j += 1
                            # One word is a net; nothing, or a constant such as 1'h1, is no net.
                            pins[pin] = toks[i + 3] if j == i + 4 else None
                            i = j + 1
                        else:
                            i += 1
                    i += 2
                    instances.append((inst, cell, pins))
            i += 1
            modules[name] = (ports, order, instances, alias)
        used = {cell for _, _, insts, _ in modules.values() for _, cell, _ in insts if cell in modules}
        tops = [m for m in modules if m not in used]
        if len(tops) != 1:
            raise SystemExit(f"no single top module: {tops}")
        self.module = tops[0]
        self.ports = modules[self.module][0]
        self.instances = []  # (key, cell, {pin: global net})
        self.path = {}  # instance path below the top -> key
        parent = {}

        def find(x):
            while parent.get(x, x) != x:
                x = parent[x]
            return x

        def join(a, b, keep_b=False):
            ra, rb = find(a), find(b)
            if ra != rb:
                if keep_b:
                    parent[ra] = rb
                else:
                    parent[rb] = ra

        def flatten(module, prefix, outer):
            ports, _, instances, alias = modules[module]
            # A net of the module: its port's net outside, else its own name below the prefix.
            local = lambda n: outer[n] if n in outer else prefix + n
            for a, b in alias.items():
                # A top-level port keeps its own name as the representative of its net.
                join(local(a), local(b), keep_b=not prefix and b in self.ports)
            for inst, cell, pins in instances:
                if cell in modules:
                    inner = {p: local(n) for p, n in pins.items() if n is not None}
                    flatten(cell, prefix + inst + "/", inner)
                    continue
                key = f"{module}/{inst}"
                if prefix:
                    self.path[prefix + inst] = key
                self.instances.append((key, cell, {p: (local(n) if n is not None else None) for p, n in pins.items()}))

        flatten(self.module, "", {})
        self.keys = {k for k, _, _ in self.instances}
        self.net_of = find

    def key(self, name):
        """The key of a cell given by its key or its instance path, or of a top-level port."""
        if name in self.keys:
            return name
        return self.path.get(name, f"{self.module}/{name}")


def level0(netlist, lef):
    """The expected successor and predecessor connections: {(a, b): weight}."""
    drivers = defaultdict(list)  # net -> cells driving it
    loads = defaultdict(list)  # net -> (cell, pin) loads
    for name, cell, pins in netlist.instances:
        dirs = lef.directions.get(cell, {})
        for pin, net in pins.items():
            if net is None:
                continue
            net = netlist.net_of(net)
            if dirs.get(pin) == "OUTPUT":
                drivers[net].append(netlist.key(name))
            else:
                loads[net].append(netlist.key(name))
    succ = defaultdict(int)
    for net, ds in drivers.items():
        for d in ds:
            for s in loads.get(net, []):
                if s != d:
                    succ[(d, s)] += 1
    for port, kind in netlist.ports.items():
        net = netlist.net_of(port)
        p = netlist.key(port)
        if kind == "input":
            for s in sorted(set(loads.get(net, []))):
                succ[(p, s)] = 1
        elif kind == "output":
            for d in sorted(set(drivers.get(net, []))):
                succ[(d, p)] = 1
    pred = {(b, a): w for (a, b), w in succ.items()}
    return dict(succ), pred


HEADER = re.compile(r"^\d+ - (?:Component|Topmodule port IO) (\S+) \(")
CONNECTION = re.compile(r"(\S+?) ?\(Index: \d+\) ?\(Weight: (\d+)\)")


def parse_report(path):
    out = {}
    current = None
    with open(path) as f:
        for line in f:
            m = HEADER.match(line)
            if m:
                current = m.group(1)
                continue
            if current and "(Index: " in line:
                for name, w in CONNECTION.findall(line):
                    out[(current, name.lstrip(", "))] = int(w)
    return out


def compare(kind, got, want):
    bad = 0
    for k in sorted(set(got) | set(want)):
        if got.get(k) != want.get(k):
            if bad < 20:
                print(f"{kind}: {k[0]} -> {k[1]}: program {got.get(k)}, expected {want.get(k)}")
            bad += 1
    print(f"{kind}: {len(want)} connections expected, {len(got)} reported, {bad} differ")
    return bad == 0


def net_cut(netlist, lef, parts):
    drivers = defaultdict(list)
    loads = defaultdict(list)
    for name, cell, pins in netlist.instances:
        dirs = lef.directions.get(cell, {})
        for pin, net in pins.items():
            if net is None:
                continue
            net = netlist.net_of(net)
            (drivers if dirs.get(pin) == "OUTPUT" else loads)[net].append(netlist.key(name))
    outputs = {netlist.net_of(p) for p, k in netlist.ports.items() if k == "output"}
    none = max([v for v in parts.values()] + [0]) + 1
    part = lambda c: parts[c] if parts.get(c, -1) >= 0 else none
    hoc = coc = 0
    for net, ds in drivers.items():
        if net in outputs:
            continue
        for d in ds:
            other = set()
            for s in loads.get(net, []):
                if s != d and part(s) != part(d):
                    other.add(part(s))
                    coc += 1
            hoc += len(other)
    return hoc, coc


def top_clusters(path, netlist):
    """{cell key: outermost mlcluster index} from a `report_mlclusters` dump."""
    record = re.compile(r"^Multi-Level Cluster Index: (\d+), ")
    parent, direct = {}, {}
    current = None
    with open(path) as f:
        for line in f:
            m = record.match(line)
            if m:
                current = int(m.group(1))
            elif current is not None and line.startswith("Member is Multi-Level Cluster, Index "):
                parent[int(line.split()[-1])] = current
            elif current is not None and line.startswith("Member is Component, Component "):
                name = line[len("Member is Component, Component "):].strip()
                direct[name] = current
            elif line.startswith("Member is Structural Cluster"):
                raise SystemExit("structural clusters are not read by this checker")
    top = {}
    for name, c in direct.items():
        while c in parent:
            c = parent[c]
        top[netlist.key(name)] = c
    return top


def cc_cut(netlist, lef, parts):
    """Over each driving cell's distinct reached cells (its output nets' loads)."""
    drivers = defaultdict(list)
    loads = defaultdict(list)
    for name, cell, pins in netlist.instances:
        dirs = lef.directions.get(cell, {})
        for pin, net in pins.items():
            if net is None:
                continue
            net = netlist.net_of(net)
            (drivers if dirs.get(pin) == "OUTPUT" else loads)[net].append(netlist.key(name))
    reached = defaultdict(set)
    for net, ds in drivers.items():
        for d in ds:
            reached[d].update(s for s in loads.get(net, []) if s != d)
    part = lambda c: parts.get(c, -1)
    hoc = coc = 0
    for d, sinks in reached.items():
        other = {part(s) for s in sinks if part(s) != part(d)}
        coc += sum(1 for s in sinks if part(s) != part(d))
        hoc += len(other)
    return hoc, coc
def tcl_list(text):
    """The elements of a Tcl list: braced words whole, backslashes escaping the next character."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text[i].isspace():
            i += 1
            continue
        if text[i] == "{":
            depth, j = 1, i + 1
            while depth:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "{":
                    depth += 1
                elif text[j] == "}":
                    depth -= 1
                j += 1
            out.append(text[i + 1:j - 1])
            i = j
            continue
        word = []
        while i < n and not text[i].isspace():
            if text[i] == "\\" and i + 1 < n:
                i += 1
            word.append(text[i])
            i += 1
        out.append("".join(word))
    return out


def check_saved(netlist, lef, script):
    cells = {netlist.key(name): cell for name, cell, _ in netlist.instances}
    ports = {netlist.key(p) for p in netlist.ports}
    parts, seen, bad, pinarea = {}, set(), 0, None
    lines = open(script).read().splitlines()
    for at, line in enumerate(lines):
        m = re.match(r"create_mlpartition -name MLP(\d+) -height \S+ -width \S+ \{(.*)\}$", line)
        if not m:
            continue
        index = int(m.group(1))
        words = tcl_list(m.group(2))
        area = float(re.match(r"# area = (\S+)$", lines[at + 1]).group(1))
        cellarea, nports = 0.0, 0
        for name, kind in zip(words[0::2], words[1::2]):
            if name in seen:
                print(f"{name} in two mlpartitions")
                bad += 1
            seen.add(name)
            if kind == "(component)" and name in cells:
                w, h, _ = lef.macros[cells[name]]
                cellarea += w * h
                parts[name] = index
            elif kind == "(IO)" and name in ports:
                nports += 1
            else:
                print(f"MLP{index}: {name} {kind} is no such member")
                bad += 1
        if nports:
            p = (area - cellarea) / nports
            pinarea = p if pinarea is None else pinarea
            if abs(p - pinarea) > 1e-3:
                print(f"MLP{index}: pin box area {p}, others {pinarea}")
                bad += 1
        elif abs(area - cellarea) > 1e-3:
            print(f"MLP{index}: area {area}, cells {cellarea}")
            bad += 1
    missing = [c for c in cells if c not in seen]
    if missing:
        print(f"{len(missing)} cells in no mlpartition, such as {missing[0]}")
        bad += 1
    return bad == 0, parts


def cell_nets(netlist):
    nets = defaultdict(set)
    for name, _, pins in netlist.instances:
        for net in pins.values():
            if net is not None:
                nets[netlist.net_of(net)].add(netlist.key(name))
    return nets


def cell_net_roles(netlist, lef):
    """Per net (ports left out): its distinct cells in first-seen order and the cells driving it."""
    cells, drivers = defaultdict(dict), defaultdict(set)
    for name, cell, pins in netlist.instances:
        dirs = lef.directions.get(cell, {})
        key = netlist.key(name)
        for pin, net in pins.items():
            if net is None:
                continue
            net = netlist.net_of(net)
            cells[net][key] = None
            if dirs.get(pin) == "OUTPUT":
                drivers[net].add(key)
    return {net: (list(c), drivers.get(net, set())) for net, c in cells.items()}


CLIQUE_LIMIT = 16  # cells; a larger net becomes its drivers' stars
CLIQUE_WEIGHT = 12  # a clique's pairs share it, so that small nets weigh about alike


def clique_edges(netlist, lef, index):
    """{(i, j): weight} with i < j over the vertex indices, by the clique model of write_metis."""
    edges = defaultdict(int)
    for cells, drivers in cell_net_roles(netlist, lef).values():
        n = len(cells)
        if n < 2:
            continue
        if n <= CLIQUE_LIMIT:
            w = max(1, int(CLIQUE_WEIGHT / (n - 1) + 0.5))
            ids = [index[c] for c in cells]
            for x in range(n):
                for y in range(x + 1, n):
                    a, b = ids[x], ids[y]
                    edges[(min(a, b), max(a, b))] += w
        else:
            for d in drivers:
                a = index[d]
                for c in cells:
                    b = index[c]
                    if a != b:
                        edges[(min(a, b), max(a, b))] += 1
    return edges


def pair_edges(netlist, lef, index):
    """{(i, j): weight} with i < j: the driver-sink pairs, both directions added."""
    succ, _ = level0(netlist, lef)
    edges = defaultdict(int)
    for (a, b), w in succ.items():
        if a in index and b in index and a != b:
            i, j = index[a], index[b]
            edges[(min(i, j), max(i, j))] += w
    return edges


def write_metis(netlist, lef, graph, model="clique"):
    names = [netlist.key(name) for name, _, _ in netlist.instances]
    index = {n: i for i, n in enumerate(names)}
    edges = (clique_edges if model == "clique" else pair_edges)(netlist, lef, index)
    adjacent = [{} for _ in names]
    for (i, j), w in edges.items():
        adjacent[i][j] = w
        adjacent[j][i] = w
    weights = []
    for name, cell, _ in netlist.instances:
        w, h, _ = lef.macros[cell]
        weights.append(max(1, round(w * h * 100)))
    if sum(weights) >= 2 ** 31:
        raise SystemExit(f"the cell areas add up to {sum(weights)} units of 0.01 um^2, more than METIS counts")
    with open(graph, "w") as f:
        f.write(f"{len(names)} {len(edges)} 011\n")
        for i in range(len(names)):
            words = [str(weights[i])]
            for j, weight in sorted(adjacent[i].items()):
                words += [str(j + 1), str(weight)]
            f.write(" ".join(words) + "\n")
    with open(graph + ".names", "w") as f:
        f.write("\n".join(names) + "\n")


def net_cut_and_areas(netlist, lef, parts, k=None):
    """(nets cut, span, largest part area over the average of k parts, largest over smallest)."""
    cut = span = 0
    for cells in cell_nets(netlist).values():
        if len(cells) >= 2:
            reached = len({parts.get(c, -1) for c in cells})
            cut += reached >= 2
            span += reached - 1
    area = defaultdict(float)
    for name, cell, _ in netlist.instances:
        w, h, _ = lef.macros[cell]
        area[parts.get(netlist.key(name), -1)] += w * h
    count = max(k or 0, len(area))
    smallest = min(area.values()) if len(area) == count else 0.0
    ratio = max(area.values()) / smallest if smallest > 0 else float("inf")
    return cut, span, max(area.values()) * count / sum(area.values()), ratio


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["connections", "cut", "mlclusters", "saved", "metis", "netcut"])
    ap.add_argument("verilog")
    ap.add_argument("--lef", nargs="+", required=True)
    ap.add_argument("--succ")
    ap.add_argument("--pred")
    ap.add_argument("--parts")
    ap.add_argument("--dump")
    ap.add_argument("--script")
    ap.add_argument("--graph")
    ap.add_argument("--metis")
    ap.add_argument("--model", choices=["clique", "pairs"], default="clique")
    ap.add_argument("--k", type=int)
    a = ap.parse_args()
    netlist = Netlist(a.verilog)
    lef = Lef(a.lef)
    if a.mode == "connections":
        succ, pred = level0(netlist, lef)
        ok = compare("successors", parse_report(a.succ), succ)
        if a.pred:
            ok = compare("predecessors", parse_report(a.pred), pred) and ok
        sys.exit(0 if ok else 1)
    if a.mode == "mlclusters":
        top = top_clusters(a.dump, netlist)
        hoc, coc = net_cut(netlist, lef, top)
        print(f"Nets Based Multi-Level Clusters Cutsize: HOC {hoc}, COC {coc}")
        hoc, coc = cc_cut(netlist, lef, top)
        print(f"Multi-Level Clusters Cutsize: HOC {hoc}, COC {coc}")
        return
    if a.mode == "metis":
        write_metis(netlist, lef, a.graph, a.model)
        sys.exit(0)
    if a.mode == "netcut":
        ok = True
        if a.script:
            ok, parts = check_saved(netlist, lef, a.script)
        elif a.parts:  # a result file of `partition`: "<instance> <partition>" below its comments
            parts = {}
            for line in open(a.parts):
                w = line.split()
                if len(w) == 2 and not w[0].startswith("#"):
                    parts[netlist.key(w[0])] = int(w[1])
        else:
            names = open(a.graph + ".names").read().split()
            parts = dict(zip(names, (int(w) for w in open(a.metis).read().split())))
        cut, span, balance, ratio = net_cut_and_areas(netlist, lef, parts, a.k)
        print(f"nets {cut}, span {span}, balance {balance:.3f}, arearatio {ratio:.3f}")
        sys.exit(0 if ok else 1)
    if a.mode == "saved":
        ok, parts = check_saved(netlist, lef, a.script)
        hoc, coc = net_cut(netlist, lef, parts)
        print(f"HOC {hoc}, COC {coc}")
        sys.exit(0 if ok else 1)
    parts = {}
    with open(a.parts) as f:
        for line in f:
            w = line.split()
            if len(w) >= 2:
                parts[w[0]] = int(w[1])
    hoc, coc = net_cut(netlist, lef, parts)
    print(f"HOC {hoc}, COC {coc}")


if __name__ == "__main__":
    main()
