#!/usr/bin/env python3
"""Stands in for the outside partitioners, the embedder and the clustering program in tests.

The tool is chosen by the name it is run as (a link named hmetis, khmetis, patoh, kahypar,
mtkahypar, tritonpart, node2vec or kmeans), else by the shape of its arguments. It reads the
header of its input and writes what the program reads back:
  hmetis, khmetis, patoh, tritonpart  <hgr>.part.<k>: one part per node (tritonpart: its script
                                      evaluated by tclsh, fake_tritonpart.tcl)
  kahypar, mtkahypar                  <hgr>.part<k>.epsilon<e>.seed0.KaHyPar
  node2vec                            the -o: file: a "<nodes> <dims>" header, then "<id> <v>..."
  kmeans                              <emb>.membership ("<id> <cluster>") and <emb>.cluster_centres
A node's part is its number mod k (0-based), or the number itself with FAKE_PARTITIONER_MODE
identity. Other modes: exit1 (writes its result, then exits 1), nothing (writes nothing),
outofrange (one part is k), short (the last node left out), badtoken (one part is "x"),
nonewline (no line end after the last line), empty (an empty result file). The clustering program refuses an embedding that
still has its header line (exit 2).
FAKE_PARTITIONER_LOG appends one JSON line per run: {"tool", "argv", "cwd"}.
FAKE_PARTITIONER_KEEP names a directory that receives a copy of each input file.
"""
import json
import os
import shutil
import subprocess
import sys

TOOLS = ("hmetis", "khmetis", "patoh", "kahypar", "mtkahypar", "tritonpart", "node2vec", "kmeans")


def tool_of(argv):
    name = os.path.basename(argv[0])
    for t in TOOLS:
        if name.startswith(t):
            return t
    args = argv[1:]
    if "-h" in args:
        return "kahypar"
    if any(a.startswith("-i:") for a in args):
        return "node2vec"
    if "-n" in args and "-i" in args:
        return "kmeans"
    if args and args[-1].endswith(".tcl"):
        return "tritonpart"
    return "hmetis"


def keep(path):
    where = os.environ.get("FAKE_PARTITIONER_KEEP")
    if where and os.path.isfile(path):
        os.makedirs(where, exist_ok=True)
        shutil.copy(path, os.path.join(where, os.path.basename(path)))


def hypergraph_nodes(path, tool):
    with open(path) as f:
        head = f.readline().split()
    # PaToH: "1 n E P 3"; the others: "E n ..."
    return int(head[1])


def parts_text(ids, k, mode, pair=False):
    values = [str(j if mode == "identity" else j % k) for j in ids]
    if mode == "outofrange" and values:
        values[len(values) // 2] = str(k)
    if mode == "badtoken" and values:
        values[len(values) // 2] = "x"
    if mode == "short" and values:
        values.pop()
    if mode == "empty":
        return ""
    lines = [("%d %s" % (j, v)) if pair else v for j, v in zip(ids, values)]
    text = "\n".join(lines)
    return text if mode == "nonewline" else text + "\n"


def write(path, text, mode):
    if mode != "nothing":
        with open(path, "w") as f:
            f.write(text)


def main(argv):
    tool = tool_of(argv)
    mode = os.environ.get("FAKE_PARTITIONER_MODE", "")
    log = os.environ.get("FAKE_PARTITIONER_LOG")
    if log:
        with open(log, "a") as f:
            f.write(json.dumps({"tool": tool, "argv": argv[1:], "cwd": os.getcwd()}) + "\n")
    args = argv[1:]
    if tool in ("hmetis", "khmetis", "patoh"):
        hgr, k = args[0], int(args[-7] if tool == "khmetis" else args[-8] if tool == "hmetis" else args[-1])
        keep(hgr)
        write("%s.part.%d" % (hgr, k), parts_text(range(hypergraph_nodes(hgr, tool)), k, mode), mode)
    elif tool == "tritonpart":
        script = args[-1]
        keep(script)
        tclsh = shutil.which("tclsh") or shutil.which("tclsh8.6")
        if not tclsh:
            sys.stderr.write("tritonpart: no tclsh to evaluate the script\n")
            return 3
        here = os.path.dirname(os.path.realpath(__file__))
        status = subprocess.call([tclsh, os.path.join(here, "fake_tritonpart.tcl"), script])
        if status != 0:
            return status
    elif tool in ("kahypar", "mtkahypar"):
        hgr = args[args.index("-h") + 1]
        k = int(args[args.index("-k") + 1])
        e = float(args[args.index("-e") + 1])
        keep(hgr)
        write("%s.part%d.epsilon%s.seed0.KaHyPar" % (hgr, k, "%g" % e), parts_text(range(hypergraph_nodes(hgr, tool)), k, mode),
              mode)
    elif tool == "node2vec":
        edges = next(a[3:] for a in args if a.startswith("-i:"))
        emb = next(a[3:] for a in args if a.startswith("-o:"))
        dims = int(next(a[3:] for a in args if a.startswith("-d:")))
        keep(edges)
        ids = set()
        with open(edges) as f:
            for line in f:
                ids.update(int(w) for w in line.split())
        lines = ["%d %d" % (len(ids), dims)]
        lines += ["%d %s" % (i, " ".join(["0.5"] * dims)) for i in sorted(ids)]
        write(emb, "\n".join(lines) + "\n", mode if mode in ("nothing",) else "")
    elif tool == "kmeans":
        emb = args[args.index("-i") + 1]
        k = int(args[args.index("-n") + 1])
        keep(emb)
        with open(emb) as f:
            rows = [line.split() for line in f if line.strip()]
        if any(len(r) <= 2 for r in rows):
            sys.stderr.write("kmeans: the embedding still has its header line\n")
            return 2
        ids = [int(r[0]) for r in rows]
        write(emb + ".cluster_centres", "0.5\n" * k, "")
        write(emb + ".membership", parts_text(ids, k, mode, pair=True), mode)
    return 1 if mode == "exit1" else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
