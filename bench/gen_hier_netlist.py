#!/usr/bin/env python3
"""Writes a hierarchical netlist made of N renamed copies of one real module under a top
module that feeds every copy from the top-level inputs. Usage:
  gen_hier_netlist.py SOURCE.v MODULE COPIES OUT.v
Plain (non-escaped) port names only; the copies' outputs beyond the first go to wires."""
import re
import sys


def declarations(text, module):
    body = text[text.index("module " + module):]
    body = body[:body.index("endmodule")]
    body = re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", "", body, flags=re.S))
    decls = []
    for stmt in body.split(";")[1:]:
        words = stmt.split()
        if not words or words[0] not in ("input", "output", "inout"):
            continue
        rest = stmt.strip()[len(words[0]):].strip()
        rng = ""
        m = re.match(r"(\[[^\]]*\])\s*(.*)", rest, flags=re.S)
        if m:
            rng, rest = m.group(1), m.group(2)
        for name in rest.split(","):
            name = name.strip()
            if name:
                decls.append((words[0], rng, name))
    return decls


def main():
    src, module, copies, out = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    text = open(src).read()
    start = text.index("module " + module)
    end = text.index("endmodule", start) + len("endmodule")
    original = text[start:end]
    decls = declarations(text, module)
    with open(out, "w") as f:
        for k in range(copies):
            f.write(original.replace("module " + module, "module %s_%d" % (module, k), 1))
            f.write("\n\n")
        ports = [n for d, r, n in decls]
        f.write("module top (%s);\n" % ", ".join(ports))
        for d, r, n in decls:
            f.write("%s %s %s;\n" % (d, r, n))
        for k in range(1, copies):
            for d, r, n in decls:
                if d != "input":
                    f.write("wire %s c%d_%s;\n" % (r, k, n))
        for k in range(copies):
            conns = []
            for d, r, n in decls:
                conns.append(".%s(%s)" % (n, n if d == "input" or k == 0 else "c%d_%s" % (k, n)))
            f.write("%s_%d u%d (%s);\n" % (module, k, k, ",\n  ".join(conns)))
        f.write("endmodule\n")


if __name__ == "__main__":
    main()
