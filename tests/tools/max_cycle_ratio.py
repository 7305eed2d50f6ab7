#!/usr/bin/env python3
"""Maximum cycle ratio (sum of delays / sum of tokens) of a marked graph by Newton steps on the
ratio: at a trial ratio r, look for a cycle of positive weight sum(d - r * m) with a
label-correcting longest-path search; such a cycle has a larger ratio, which becomes the next
trial; without one, r is the maximum. A reference for the event graph period that shares nothing
with the program's algorithm.

Every cycle must hold at least one token. Usage as a program: max_cycle_ratio.py graph.dot
prints the ratio of a dot file whose edges are labelled "(d - Np)".
"""

import re
import sys
from collections import deque


def positive_cycle(n, edges, out, num, den):
    """Edges of a cycle whose weight sum(d * den - num * m) is above zero, or None. Integers:
    with exact sums no rounding makes a zero-weight cycle look positive or hides a positive one."""
    dist = [0] * n
    parent = [-1] * n
    queue = deque(range(n))
    queued = [True] * n
    relaxations = 0
    while queue:
        u = queue.popleft()
        queued[u] = False
        du = dist[u]
        for i in out[u]:
            _, v, d, m = edges[i]
            value = du + d * den - num * m
            if value > dist[v]:
                dist[v] = value
                parent[v] = i
                relaxations += 1
                if not queued[v]:
                    queued[v] = True
                    queue.append(v)
                if relaxations % n == 0:
                    cycle = parent_cycle(n, edges, parent)
                    if cycle:
                        return cycle
    return None


def parent_cycle(n, edges, parent):
    """A cycle of the parent links (edges in cycle order), or None."""
    state = [0] * n  # 0 new, 1 on the current walk, 2 done
    for s in range(n):
        walk = []
        v = s
        while v >= 0 and state[v] == 0:
            state[v] = 1
            walk.append(v)
            v = edges[parent[v]][0] if parent[v] >= 0 else -1
        if v >= 0 and state[v] == 1:
            cycle = []
            u = v
            while True:
                cycle.append(parent[u])
                u = edges[parent[u]][0]
                if u == v:
                    return cycle
        for w in walk:
            state[w] = 2
    return None


def max_cycle_ratio(n, edges):
    """n nodes, edges as (u, v, delay, tokens) with delays of at most six decimals. Returns the
    largest ratio over the cycles (0.0 when the graph has no cycle)."""
    scaled = [(u, v, round(d * 1000000), m) for u, v, d, m in edges]
    out = [[] for _ in range(n)]
    for i, e in enumerate(scaled):
        out[e[0]].append(i)
    # The trial ratio num / den (in millionths), first below every cycle's.
    num, den = -1, 1
    found = False
    while True:
        cycle = positive_cycle(n, scaled, out, num, den)
        if cycle is None:
            return num / den / 1000000 if found else 0.0
        d = sum(scaled[i][2] for i in cycle)
        m = sum(scaled[i][3] for i in cycle)
        if m <= 0:
            raise ValueError("a cycle without tokens")
        num, den = d, m
        found = True


def read_dot(path):
    names, edges = {}, []

    def node(name):
        return names.setdefault(name, len(names))

    pattern = re.compile(r'^\s*"?([^"\s]+)"?\s*->\s*"?([^"\s]+)"?\s*\[label="\(([^ )]+)(?: - (\d+)p)?\)"')
    with open(path) as f:
        for line in f:
            m = pattern.match(line)
            if m:
                edges.append((node(m.group(1)), node(m.group(2)), float(m.group(3)), int(m.group(4) or 0)))
    return len(names), edges


if __name__ == "__main__":
    n, edges = read_dot(sys.argv[1])
    print("%.12f" % max_cycle_ratio(n, edges))
