#!/usr/bin/env python3
"""The cell-group bipartite matchings on random graphs against independent references.

Runs the unit-test binary's random-case dump and checks, for every graph: the maximum matching's
size equals networkx's Hopcroft-Karp; both matchings give exactly the pairs of a literal
transcription of the documented searches below (queue scans, insertion-sorted edges); the greedy
weighted matching never exceeds networkx's maximum weight matching.

usage: bipartite_matching_check.py <talvo_unit_tests>
"""
import os
import subprocess
import sys
import tempfile

import networkx as nx


class Graph:
    def __init__(self, nl, nr, edges):
        # per side: per node [targets, marks, weights]; matched flags
        self.nodes = [[[[], [], []] for _ in range(nl)], [[[], [], []] for _ in range(nr)]]
        self.matched = [[0] * nl, [0] * nr]
        for l, r, w in edges:
            self.nodes[0][l][0].append(r); self.nodes[0][l][1].append(0); self.nodes[0][l][2].append(w)
        for l in range(nl):
            t, _, ws = self.nodes[0][l]
            for r, w in zip(t, ws):
                self.nodes[1][r][0].append(l); self.nodes[1][r][1].append(0); self.nodes[1][r][2].append(w)

    def edge(self, side, node, target):
        return self.nodes[side][node][0].index(target)

    def mark(self, side, node, target, value):
        self.nodes[side][node][1][self.edge(side, node, target)] = value

    def marked(self, side, node, target):
        return self.nodes[side][node][1][self.edge(side, node, target)]

    def weight(self, side, node, target):
        return self.nodes[side][node][2][self.edge(side, node, target)]


def exists(qn, qs, node, side):
    for i in range(len(qn)):
        if qn[i] == node and qs[i] == side:
            return True
    return False


def expand(g, u, side, parent, visited, qn, qs):
    other = 1 - side
    t, m, _ = g.nodes[side][u]
    for e in range(len(t)):
        x = t[e]
        if visited[other][x]:
            continue
        if side == 0:
            parent[1][x] = u
            if g.matched[1][x] == 0:
                return x
            if not exists(qn, qs, x, 1):
                qn.append(x); qs.append(1)
        elif m[e] == 1 and g.matched[1][u] == 1 and g.matched[0][x] == 1:
            parent[0][x] = u
            if not exists(qn, qs, x, 0):
                qn.append(x); qs.append(0)
    return -1


def build(parent, end):
    path, side, node = [], 1, end
    while node != -1:
        path.append(node)
        node = parent[side][node]
        side = 1 - side
    return path


def search(g, s, t=None):
    nl, nr = len(g.matched[0]), len(g.matched[1])
    parent = [[-1] * nl, [-1] * nr]
    visited = [[0] * nl, [0] * nr]
    visited[0][s] = 1
    if t is None:
        qn, qs = [s], [0]
    else:
        parent[1][t] = s
        qn, qs = [t], [1]
    while qn:
        u, side = qn.pop(0), qs.pop(0)
        if t is not None and side == 1:
            p = parent[1][u]
            if g.marked(0, p, u) == 0 and g.matched[1][u] == 0 and g.matched[0][p] == 0:
                return build(parent, u)
        end = expand(g, u, side, parent, visited, qn, qs)
        if end >= 0:
            return build(parent, end)
        visited[side][u] = 1
    return []


def gain(g, path):
    total = 0
    for k in range(len(path) - 1):
        if k % 2 == 0:
            total += g.weight(0, path[k + 1], path[k])
        else:
            total -= g.weight(1, path[k + 1], path[k])
    return total


def augment(g, path):
    for k in range(len(path) - 1):
        if k % 2 == 0:
            r, l = path[k], path[k + 1]
            g.matched[0][l] = g.matched[1][r] = 1
            g.mark(0, l, r, 1); g.mark(1, r, l, 1)
        else:
            l, r = path[k], path[k + 1]
            g.mark(1, r, l, 0); g.mark(0, l, r, 0)


def maximum(g):
    nl, nr = len(g.matched[0]), len(g.matched[1])
    n = 0
    if nl == 0 or nr == 0:
        return 0
    for j in range(nl):
        path = search(g, j)
        if path:
            augment(g, path)
            n += 1
        if n == nl or n == nr:
            break
    return n


def weighted(g):
    nl, nr = len(g.matched[0]), len(g.matched[1])
    if nl == 0:
        return 0
    ordered = []
    for l in range(nl):
        t, _, ws = g.nodes[0][l]
        for r, w in zip(t, ws):
            at = len(ordered)
            for i, entry in enumerate(ordered):
                if entry[2] < w:
                    at = i
                    break
            ordered.insert(at, (l, r, w))
    if not ordered or nr == 0:
        return 0
    n = 0
    for l, r, _ in ordered:
        if g.matched[0][l] == 1:
            continue
        path = search(g, l, r)
        if path and gain(g, path) > 0:
            augment(g, path)
            n += 1
        if n == nl or n == nr:
            break
    return n


def pairs(g):
    out = []
    for l, (t, m, _) in enumerate(g.nodes[0]):
        out += ["%d:%d" % (l, r) for r, mark in zip(t, m) if mark == 1]
    return out


def main():
    binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as tmp:
        dump = os.path.join(tmp, "cases.txt")
        env = dict(os.environ, TALVO_BIPARTITE_CASES=dump)
        subprocess.run([binary, "--gtest_filter=BipartiteGraphDump.RandomCases"], env=env, check=True,
                       stdout=subprocess.DEVNULL)
        lines = open(dump).read().split("\n")
    cases, failures = 0, 0
    i = 0
    while i < len(lines) and lines[i]:
        _, nl, nr = lines[i].split()
        nl, nr = int(nl), int(nr)
        i += 1
        edges = []
        while lines[i].startswith("edge "):
            edges.append(tuple(int(v) for v in lines[i].split()[1:]))
            i += 1
        results = {}
        for _ in range(2):
            words = lines[i].split()
            results[words[0]] = (int(words[1]), int(words[2]), words[3:])
            i += 1
        cases += 1
        name = "case %d (%d x %d, %d edges)" % (cases, nl, nr, len(edges))

        bg = nx.Graph()
        bg.add_nodes_from(("l", l) for l in range(nl))
        bg.add_nodes_from(("r", r) for r in range(nr))
        bg.add_weighted_edges_from((("l", l), ("r", r), w) for l, r, w in edges)
        size = len(nx.bipartite.hopcroft_karp_matching(bg, top_nodes=[("l", l) for l in range(nl)])) // 2
        best = sum(bg[a][b]["weight"] for a, b in nx.max_weight_matching(bg))

        ref = Graph(nl, nr, edges)
        count = maximum(ref)
        got = results["maximum"]
        if got[0] != size or len(got[2]) != size or got[2] != pairs(ref) or count != got[0]:
            print("FAIL %s maximum: got %s, Hopcroft-Karp %d, reference %d %s" % (name, got, size, count, pairs(ref)))
            failures += 1
        ref = Graph(nl, nr, edges)
        count = weighted(ref)
        got = results["weighted"]
        refweight = sum(w for l, r, w in edges if "%d:%d" % (l, r) in pairs(ref))
        if got[0] != count or got[2] != pairs(ref) or got[1] != refweight or got[1] > best:
            print("FAIL %s weighted: got %s, reference %d %s weight %d, networkx best %d"
                  % (name, got, count, pairs(ref), refweight, best))
            failures += 1
    if cases == 0:
        print("FAIL no cases dumped")
        return 1
    print("%d random graphs, %d failures" % (cases, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
