#!/usr/bin/env python3
"""Writes the manual pages man/<command>.man.gz of every registered command.

    scripts/make_man_pages.py build/Talvo            # write the pages
    scripts/make_man_pages.py --check build/Talvo    # fail when a page differs from what would be written
    scripts/make_man_pages.py --usages FILE          # the probe's output saved before, instead of the program

Run from anywhere; the repository is the parent of this script's folder. The program itself says
which commands exist and what each answers as its usage (scripts/command_usages.tcl), so a page's
synopsis is the handler's own usage text and follows it when it changes. man/pages.txt holds the
rest: one line on what each command does, and fuller text for the commands of the usual flow.

man/pages.txt, one record per command:

    name: what the command does, one line
        usage: <words>        for a command that does not answer with its usage
        alias: other_name     the page says it is another name of that command
        see: other_name       a related command, for the SEE ALSO section (may repeat)
        description:          paragraphs, indented further; a blank line between paragraphs
        switch -name: what the switch (or argument, when it has no "-") does
        example:              lines typed at the console, indented further

A command that the program registers without a handler ("not available yet") gets a page that says
what it will do and that it is not built yet. Lines starting with "#" are comments.
"""

import argparse
import gzip
import os
import re
import subprocess
import sys

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class PageError(Exception):
    pass


def read_table(path):
    """The records of man/pages.txt as {name: record}."""
    records = {}
    rec = None
    block = None  # the field whose indented lines follow: "description" or "example"
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{number}"
            if line.startswith("#"):
                continue
            if not line.strip():
                if block == "description" and rec["description"] and rec["description"][-1]:
                    rec["description"].append("")
                elif block == "example":
                    rec["example"].append("")
                continue
            if not line[0].isspace():
                name, sep, what = line.partition(":")
                if not sep or not re.fullmatch(r"[A-Za-z0-9_]+", name) or not what.strip():
                    raise PageError(f"{where}: expected '<command>: <what it does>'")
                if name in records:
                    raise PageError(f"{where}: {name} is described twice")
                rec = records[name] = {"what": what.strip(), "usage": None, "alias": None, "see": [],
                                       "description": [], "switches": [], "example": []}
                block = None
                continue
            if rec is None:
                raise PageError(f"{where}: indented line before the first command")
            indent = len(line) - len(line.lstrip())
            text = line.strip()
            if block and indent > 4:
                if block == "description":
                    rec["description"].append(text)
                else:
                    rec["example"].append(line[8:] if line.startswith(" " * 8) else text)
                continue
            block = None
            key, sep, value = text.partition(":")
            value = value.strip()
            if key == "usage" and sep:
                rec["usage"] = value
            elif key == "alias" and sep:
                rec["alias"] = value
            elif key == "see" and sep:
                rec["see"].append(value)
            elif key in ("description", "example") and sep and not value:
                block = key
            elif key.startswith("switch ") and sep and value:
                rec["switches"].append((key[len("switch "):].strip(), value))
            else:
                raise PageError(f"{where}: unknown field '{text}'")
    for rec in records.values():
        while rec["description"] and not rec["description"][-1]:
            rec["description"].pop()
        while rec["example"] and not rec["example"][-1]:
            rec["example"].pop()
    return records


def run_probe(talvo):
    """The output of the program's usage probe."""
    run = subprocess.run([talvo, "-no_gui", "-f", os.path.join("scripts", "command_usages.tcl")], cwd=REPO,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    return run.stdout.decode("utf-8", "replace")


def read_probe(out):
    """The probe's output as (every registered command, {name: usage}, set of unbuilt)."""
    commands = None
    usages, unbuilt = {}, set()
    name, printed = None, []
    for line in out.split("\n"):
        if line.startswith("@@commands "):
            commands = line.split()[1:]
        elif line.startswith("@@ "):
            name, printed = line[3:], []
        elif line.startswith("@@= ") and name:
            result = re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), line[4:].partition(" ")[2])
            if any(f"Command {name} is not available yet." in p for p in printed):
                unbuilt.add(name)
            m = re.search(r'should be "(.*)"$', result, re.S)
            # A usage that names another command is that command's (a command that composes others).
            if m and name not in usages and (m.group(1) == name or m.group(1).startswith(name + " ")):
                usages[name] = m.group(1)[len(name):].strip(" ").rstrip("\n")
            name = None
        elif name:
            printed.append(line)
    if not commands:
        raise PageError(f"the usage probe did not list the commands:\n{out[-2000:]}")
    return commands, usages, unbuilt


def roff(text):
    """Text safe in a roff line: backslashes and hyphens escaped, no line taken for a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\\&" + text if text[:1] in (".", "'") else text


def sentence(what):
    """The one line on what a command does ("list the nets") as a sentence ("Lists the nets.")."""
    verb, _, rest = what.partition(" ")
    if verb.endswith(("s", "sh", "ch", "x", "z")):
        verb += "es"
    elif verb.endswith("y") and verb[-2:-1] not in "aeiou":
        verb = verb[:-1] + "ies"
    else:
        verb += "s"
    return verb[0].upper() + verb[1:] + (" " + rest if rest else "") + "."


def page(name, rec, usage, unbuilt, table):
    what = rec["what"]
    # Left-aligned without hyphenation: switch names and usage words stay whole.
    lines = [f'.TH {name} 1 "" "Talvo" "Talvo commands"', ".nh", ".ad l", ".SH NAME",
             f"{roff(name)} \\- {roff(what)}"]
    if not unbuilt:
        lines.append(".SH SYNOPSIS")
        usage_lines = usage.split("\n") if usage else [""]
        first = f"\\fB{roff(name)}\\fR" + (" " + roff(usage_lines[0]) if usage_lines[0] else "")
        if len(usage_lines) == 1:
            lines.append(first)
        else:
            lines += [".nf", first] + [roff(u) for u in usage_lines[1:]] + [".fi"]
    lines.append(".SH DESCRIPTION")
    paragraphs = []
    if rec["alias"]:
        paragraphs.append([f"Another name of {rec['alias']}."])
    if unbuilt:
        paragraphs.append([f'Not built yet: the command answers "ERROR: Command {name} is not available yet." '
                           "and a Tcl error. When built, it will " + what + "."])
    body = []
    for text in rec["description"]:
        if text:
            body.append(text)
        elif body:
            paragraphs.append(body)
            body = []
    if body:
        paragraphs.append(body)
    if not paragraphs:
        paragraphs.append([sentence(what)])
    for i, para in enumerate(paragraphs):
        if i:
            lines.append(".PP")
        lines += [roff(t) for t in para]
    if rec["switches"]:
        lines.append(".SH OPTIONS")
        for switch, text in rec["switches"]:
            lines += [".TP", f"\\fB{roff(switch)}\\fR", roff(text)]
    if rec["example"]:
        lines += [".SH EXAMPLE", ".nf", ".RS 4"] + [roff(e) if e else "" for e in rec["example"]] + [".RE", ".fi"]
    see = [s for s in rec["see"] if s in table]
    if rec["alias"] and rec["alias"] not in see:
        see.insert(0, rec["alias"])
    if see:
        lines += [".SH SEE ALSO", ", ".join(f"\\fB{roff(s)}\\fR" for s in see)]
    return "\n".join(lines) + "\n"


def build_pages(probe, man):
    table = read_table(os.path.join(man, "pages.txt"))
    commands, usages, unbuilt = read_probe(probe)
    problems = []
    missing = [c for c in commands if c not in table]
    if missing:
        problems.append("no entry in man/pages.txt for: " + " ".join(missing))
    unknown = sorted(set(table) - set(commands))
    if unknown:
        problems.append("man/pages.txt describes commands the program does not register: " + " ".join(unknown))
    for name, rec in table.items():
        for other in ([rec["alias"]] if rec["alias"] else []) + rec["see"]:
            if other not in table:
                problems.append(f"{name} refers to {other}, which has no entry")
    pages = {}
    for name in commands:
        if name not in table:
            continue
        rec = table[name]
        built = name not in unbuilt
        usage = usages.get(name)
        # The command's own answer wins; the table's usage stands in where there is none.
        if built and usage is None:
            if rec["usage"] is None:
                problems.append(f"{name} shows no usage: give one in man/pages.txt")
            usage = rec["usage"] or ""
        pages[name] = page(name, rec, usage, not built, table)
    if problems:
        raise PageError("\n".join(problems))
    return pages


def compressed(text):
    # No time stamp and no file name in the header: the same page gives the same bytes.
    return gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("talvo", nargs="?", help="the built program, e.g. build/Talvo")
    parser.add_argument("--usages", help="a saved output of scripts/command_usages.tcl, instead of the program")
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--man", default=os.path.join(REPO, "man"), help="the folder of pages.txt and the pages")
    args = parser.parse_args()
    man = args.man
    try:
        if bool(args.talvo) == bool(args.usages):
            raise PageError("give the program or --usages")
        if args.usages:
            with open(args.usages, encoding="utf-8", errors="replace") as f:
                probe = f.read()
        else:
            probe = run_probe(os.path.abspath(args.talvo))
        pages = build_pages(probe, man)
    except PageError as e:
        print(f"make_man_pages: {e}", file=sys.stderr)
        return 1
    present = {f[:-len(".man.gz")] for f in os.listdir(man) if f.endswith(".man.gz")}
    if args.check:
        differ = []
        for name, text in pages.items():
            path = os.path.join(man, name + ".man.gz")
            try:
                with gzip.open(path, "rt", encoding="utf-8") as f:
                    if f.read() != text:
                        differ.append(name)
            except OSError:
                differ.append(name)
        stale = sorted(present - set(pages))
        if differ or stale:
            if differ:
                print(f"make_man_pages: {len(differ)} pages differ from their source: {' '.join(differ[:40])}",
                      file=sys.stderr)
            if stale:
                print(f"make_man_pages: pages of no command: {' '.join(stale)}", file=sys.stderr)
            print("make_man_pages: run scripts/make_man_pages.py build/Talvo and commit man/", file=sys.stderr)
            return 1
        print(f"make_man_pages: {len(pages)} pages match")
        return 0
    for name in sorted(present - set(pages)):
        os.remove(os.path.join(man, name + ".man.gz"))
    for name, text in pages.items():
        with open(os.path.join(man, name + ".man.gz"), "wb") as f:
            f.write(compressed(text))
    print(f"make_man_pages: wrote {len(pages)} pages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
