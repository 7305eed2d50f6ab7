#!/usr/bin/env python3
"""Writes doc/commands.md, the index of every command by group, from the command table.

    scripts/make_command_index.py            # write doc/commands.md
    scripts/make_command_index.py --check    # fail when doc/commands.md differs from what would be written

Run from anywhere; the repository is the parent of this script's folder. The groups and their order
are those of src/shell/command_names.inc (a "// Group (count)" comment opens a group; the names
follow in registration order), the one line on each command is its entry in man/pages.txt, and a
command that man/pages.txt marks as another's alias is listed as such. So the index names exactly
the commands the program registers and cannot drift from the manual pages.
"""

import argparse
import os
import re
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NAMES = os.path.join(REPO, "src", "shell", "command_names.inc")
PAGES = os.path.join(REPO, "man", "pages.txt")
INDEX = os.path.join(REPO, "doc", "commands.md")


def read_groups(path):
    """[(group title, declared count, [names])] in the file's order."""
    groups = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            head = re.match(r"\s*//\s*(.+?)\s*\((\d+)\)\s*$", line)
            if head:
                groups.append((head.group(1), int(head.group(2)), []))
                continue
            names = re.findall(r'"([^"]+)"', line.split("//")[0])
            if names and not groups:
                raise SystemExit(f"{path}:{number}: a name before the first group comment")
            if names:
                groups[-1][2].extend(names)
    for title, count, names in groups:
        if count != len(names):
            raise SystemExit(f"{path}: group \"{title}\" declares {count} names and lists {len(names)}")
    return groups


def read_pages(path):
    """{name: (one line, alias of or None)} from man/pages.txt."""
    entries = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            if not line[0].isspace():
                name, _, what = line.partition(":")
                entries[name] = [what.strip(), None]
            elif name is not None:
                alias = re.match(r"\s+alias:\s*(\S+)", line)
                if alias:
                    entries[name][1] = alias.group(1)
    return {k: tuple(v) for k, v in entries.items()}


def render(groups, pages):
    total = sum(len(names) for _, _, names in groups)
    out = ["# Commands", "",
           f"Every command of the program ({total}), by group, in the order the program registers them. "
           "`man <command>` at the console shows a command's page. This file is written by "
           "`scripts/make_command_index.py` from the command table and `man/pages.txt`; do not edit it.", ""]
    out.append("| group | commands |")
    out.append("|---|---|")
    for title, _, names in groups:
        anchor = re.sub(r"[^a-z0-9 -]", "", title.lower()).replace(" ", "-")
        out.append(f"| [{title}](#{anchor}) | {len(names)} |")
    out.append("")
    missing = []
    for title, _, names in groups:
        out.append(f"## {title}")
        out.append("")
        for name in names:
            if name not in pages:
                missing.append(name)
                continue
            what, alias = pages[name]
            text = f"another name of `{alias}`" if alias else what
            out.append(f"- `{name}`: {text}")
        out.append("")
    if missing:
        raise SystemExit("no entry in man/pages.txt for: " + ", ".join(missing))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare instead of writing")
    ap.add_argument("--names", default=NAMES)
    ap.add_argument("--pages", default=PAGES)
    ap.add_argument("--index", default=INDEX)
    a = ap.parse_args()
    text = render(read_groups(a.names), read_pages(a.pages))
    if a.check:
        try:
            with open(a.index, encoding="utf-8") as f:
                old = f.read()
        except OSError as e:
            sys.exit(f"{a.index}: {e.strerror}")
        if old != text:
            sys.exit(f"{a.index} differs from the command table: run scripts/make_command_index.py")
        return
    with open(a.index, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
