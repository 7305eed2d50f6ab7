#!/usr/bin/env python3
"""The event graph period against an independent maximum-cycle-ratio reference.

Usage: eventgraph_period_check.py <Talvo binary> [graphs] [seed]

Writes random strongly connected marked graphs of 10 to 2,000 nodes as dot files, has the
program compute each period, and checks for every graph:
  - the period equals the maximum cycle ratio of max_cycle_ratio.py (1e-6, relative above 1);
  - the offsets meet x(v) >= x(u) + d - m * P on every edge;
  - where the graph was written with token-free cycles, the program's marking leaves none: the
    token-free edges form no cycle; without the 1-boundedness check (set_verify_eventgraph 0)
    only token-free edges gained tokens, with it (every other such graph) the token game may
    have moved and trimmed tokens, and the period is checked against the marking it left.
"""

import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from max_cycle_ratio import max_cycle_ratio  # noqa: E402


def random_graph(rng, n, unmarked):
    """A ring through a random permutation (strong connectivity) and about 2n more edges. Edges
    that go forward in a random order are mostly token-free, the others carry tokens, so every
    cycle holds one; with `unmarked` some backward edges lose theirs."""
    rank = list(range(n))
    rng.shuffle(rank)
    perm = list(range(n))
    rng.shuffle(perm)
    pairs = [(perm[i], perm[(i + 1) % n]) for i in range(n)]
    for _ in range(2 * n):
        pairs.append((rng.randrange(n), rng.randrange(n)))
    edges = []
    for u, v in pairs:
        d = round(rng.uniform(0.1, 10.0), 6)
        if rank[u] < rank[v]:
            m = 0 if rng.random() < 0.8 else rng.randint(1, 3)
        else:
            m = rng.randint(1, 3)
            if unmarked and rng.random() < 0.3:
                m = 0
        edges.append((u, v, d, m))
    return edges


def acyclic(n, edges):
    indeg = [0] * n
    out = [[] for _ in range(n)]
    for u, v in edges:
        out[u].append(v)
        indeg[v] += 1
    queue = [v for v in range(n) if indeg[v] == 0]
    for u in queue:
        for v in out[u]:
            indeg[v] -= 1
            if indeg[v] == 0:
                queue.append(v)
    return len(queue) == n


def main():
    talvo = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 20261216)
    graphs = []
    with tempfile.TemporaryDirectory() as tmp:
        script = []
        for k in range(count):
            n = int(round(10 * (200 ** rng.random())))  # log-uniform over 10..2,000
            if k == 0:
                n = 10
            if k == 1:
                n = 2000
            unmarked = k % 4 == 3
            edges = random_graph(rng, n, unmarked)
            graphs.append((n, edges, unmarked))
            path = os.path.join(tmp, "g%d.dot" % k)
            with open(path, "w") as f:
                f.write("digraph g%d {\n" % k)
                for u, v, d, m in edges:
                    f.write('  n%d -> n%d [label="(%.6f - %dp)"];\n' % (u, v, d, m))
                f.write("}\n")
            verified = k % 8 == 7
            graphs[-1] = (n, edges, unmarked, verified)
            script.append("set_verify_eventgraph %d" % (1 if verified else 0))
            script.append("load_eventgraph_dot %s" % path)
            script.append('puts "@@ PERIOD %d [format %%.17g [compute_eventgraph_period]]"' % k)
            script.append("list_eventgraph_nodes")
            script.append("list_eventgraph_edges")
        with open(os.path.join(tmp, "run.tcl"), "w") as f:
            f.write("\n".join(script) + "\n")
        run = subprocess.run([talvo, "-no_gui", "-qamode", "-f", os.path.join(tmp, "run.tcl")],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, cwd=tmp)
        if run.returncode != 0:
            print(run.stdout[-3000:])
            print("FAIL: the program ended with status %d" % run.returncode)
            return 1
    blocks = run.stdout.split("@@ PERIOD ")[1:]
    if len(blocks) != count:
        print("FAIL: %d periods printed for %d graphs" % (len(blocks), count))
        return 1
    node_re = re.compile(r"^Node #(\d+): n(\d+)\nNode Offset: (\S+),", re.M)
    edge_re = re.compile(r"^Edge #(\d+) \((?:non)?critical\): \n\tNodes: n(\d+)\(\d+\) -> n(\d+)\(\d+\)\n"
                         r"\tLabel: \((\S+) - (-?\d+)p\)", re.M)
    failures = 0
    worst = 0.0
    repaired = 0
    for k, block in enumerate(blocks):
        n, edges, unmarked, verified = graphs[k]
        period = float(block.split("\n", 1)[0].split()[1])
        x = [None] * n
        for m in node_re.finditer(block):
            x[int(m.group(2))] = float(m.group(3))
        tokens = [None] * len(edges)
        for m in edge_re.finditer(block):
            tokens[int(m.group(1))] = int(m.group(5))
        if None in x or None in tokens:
            print("FAIL graph %d: listing incomplete" % k)
            failures += 1
            continue
        # The marking the program analysed: what it read plus the tokens it added.
        final = [(u, v, d, tokens[i]) for i, (u, v, d, _) in enumerate(edges)]
        for i, (u, v, d, m) in enumerate(edges):
            if verified:
                break
            if tokens[i] != m and not (m == 0 and tokens[i] == 1):
                print("FAIL graph %d: edge %d tokens %d became %d" % (k, i, m, tokens[i]))
                failures += 1
                break
        repaired += any(tokens[i] != m for i, (_, _, _, m) in enumerate(edges))
        if not acyclic(n, [(u, v) for u, v, _, m in final if m == 0]):
            print("FAIL graph %d: a token-free cycle is left" % k)
            failures += 1
            continue
        reference = max_cycle_ratio(n, final)
        error = abs(period - reference) / max(1.0, abs(reference))
        worst = max(worst, error)
        if error > 1e-6:
            print("FAIL graph %d (%d nodes%s): period %.9f, reference %.9f" %
                  (k, n, ", repaired" if unmarked else "", period, reference))
            failures += 1
        for u, v, d, m in final:
            slack = x[v] - x[u] - d + m * period
            if slack < -2e-6 * max(1.0, abs(x[v])):
                print("FAIL graph %d: edge n%d -> n%d violated by %g" % (k, u, v, -slack))
                failures += 1
                break
    print("%d graphs (%d with tokens added), %d failures, worst relative period error %.2e" %
          (count, repaired, failures, worst))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
