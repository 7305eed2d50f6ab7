#!/usr/bin/env python3
"""Writes the manual pages man/<command>.man.gz of every registered command.

    scripts/make_man_pages.py build/Talvo            # write the pages
    scripts/make_man_pages.py --check build/Talvo    # fail when a page differs from what would be written
    scripts/make_man_pages.py --usages FILE          # the probe's output saved before, instead of the program
    scripts/make_man_pages.py --group-commands TITLE...  # the commands of these groups of the command table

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
        example setup: name   the example runs after the lines of that setup
        example window: yes   the example needs the window (the test runs it under a virtual display)
        prints: text          what the command prints (one line; the page's PRINTS section)
        returns: text         its Tcl result (RESULT)
        changes: text         what it changes in the design or the settings (CHANGES)
        error: text           a case it refuses and how (DIAGNOSTICS; may repeat)

    setup name: what the design is, one line
        lines typed at the console, indented further: a design loaded for examples to work on;
        a line "setup other" stands for the lines of that setup

The OPTIONS section is made from the program's own tables (the probe's "@@switches" and
"@@tables" lines): every switch the switch scanner takes from the command's usage and every
argument the usage shows, with the type, accepted range and value at start of a setter's
parameter; the "switch" lines of the table add what each one means. A "switch -x" line for a
switch that the usage does not show is an error: the page would describe a switch the command
refuses.

A setup or an example may use $talvo, the folder of the Talvo sources (examples/ and tests/data/
are under it): the page says so, and the test of the examples sets it.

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
    setups = {}
    rec = None
    block = None  # the field whose indented lines follow: "description" or "example"
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            where = f"{path}:{number}"
            if line.startswith("#"):
                continue
            if not line.strip():
                if isinstance(block, tuple):
                    continue
                if block == "description" and rec["description"] and rec["description"][-1]:
                    rec["description"].append("")
                elif block == "example":
                    rec["example"].append("")
                continue
            if line.startswith("setup "):
                name, sep, what = line[len("setup "):].partition(":")
                if not sep or not re.fullmatch(r"[A-Za-z0-9_]+", name.strip()) or not what.strip():
                    raise PageError(f"{where}: expected 'setup <name>: <what it is>'")
                name = name.strip()
                if name in setups:
                    raise PageError(f"{where}: setup {name} is described twice")
                rec = None
                setups[name] = {"what": what.strip(), "lines": []}
                block = ("setup", name)
                continue
            if isinstance(block, tuple):
                if line.startswith("    "):
                    setups[block[1]]["lines"].append(line[4:])
                    continue
                block = None
            if not line[0].isspace():
                name, sep, what = line.partition(":")
                if not sep or not re.fullmatch(r"[A-Za-z0-9_]+", name) or not what.strip():
                    raise PageError(f"{where}: expected '<command>: <what it does>'")
                if name in records:
                    raise PageError(f"{where}: {name} is described twice")
                rec = records[name] = {"what": what.strip(), "usage": None, "alias": None, "see": [],
                                       "description": [], "switches": [], "example": [], "setup": None,
                                       "prints": None, "returns": None, "changes": None, "errors": [], "window": False,
                                       "where": where}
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
            elif key == "example setup" and sep and value:
                rec["setup"] = value
            elif key == "example window" and sep and value == "yes":
                rec["window"] = True
            elif key in ("prints", "returns", "changes") and sep and value:
                rec[key] = value
            elif key == "error" and sep and value:
                rec["errors"].append(value)
            elif key in ("description", "example") and sep and not value:
                if rec[key]:
                    raise PageError(f"{where}: a second {key} for {name}")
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
    for setup in setups.values():
        while setup["lines"] and not setup["lines"][-1].strip():
            setup["lines"].pop()
    return records, setups


def run_probe(talvo):
    """The output of the program's usage probe."""
    run = subprocess.run([talvo, "-no_gui", "-f", os.path.join("scripts", "command_usages.tcl")], cwd=REPO,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    return run.stdout.decode("utf-8", "replace")


def tcl_words(text):
    """The words of a Tcl list without nested lists, braces removed (the probe's own output)."""
    return [w[1:-1] if w.startswith("{") and w.endswith("}") else w for w in re.findall(r"\{[^{}]*\}|\S+", text)]


def unescape(text):
    return re.sub(r"\\(.)", lambda m: "\n" if m.group(1) == "n" else m.group(1), text)


def read_tables(out):
    """The probe's tables: ({name: [(switch, takes_value)]}, {setter: row}, {flag command: row})."""
    switches, setters, flags = {}, {}, {}
    tables = False
    for line in out.split("\n"):
        if line == "@@tables":
            tables = True
        elif line.startswith("@@switches "):
            _, name, rest = line.split(" ", 2)
            if name not in switches:
                inner = rest[1:-1] if rest.startswith("{") and rest.endswith("}") else rest
                pairs = re.findall(r"\{(\S+) ([01])\}|(\S+) ([01])", inner)
                switches[name] = [(a or c, (b or d) == "1") for a, b, c, d in pairs]
        elif tables and line.startswith("@@setter "):
            _, name, kind, values, more = line.split(" ")
            setters[name] = {"type": kind, "values": values.split(","), "tests": [], "readerrors": [],
                             "more": more == "1", "confirm": None}
        elif tables and line.startswith("@@confirm "):
            _, name, message = line.split(" ", 2)
            setters[name]["confirm"] = unescape(message)
        elif tables and line.startswith("@@readerror "):
            _, name, message = line.split(" ", 2)
            setters[name]["readerrors"].append(unescape(message))
        elif tables and line.startswith("@@test "):
            _, name, when, a, b, message = line.split(" ", 5)
            setters[name]["tests"].append((when, a, b, unescape(message)))
        elif tables and line.startswith("@@flag "):
            _, setter, reporter, value = line.split(" ")
            flags[setter] = {"setter": setter, "reporter": reporter, "value": value, "report": False}
            flags[reporter] = {"setter": setter, "reporter": reporter, "value": value, "report": True}
    if not tables:
        raise PageError("the usage probe printed no tables")
    return switches, setters, flags


def read_probe(out):
    """The probe's output as (every registered command, {name: usage}, set of unbuilt)."""
    commands = None
    usages, unbuilt = {}, set()
    name, printed = None, []
    for line in out.split("\n"):
        if line.startswith("@@switches ") or line == "@@tables" or line.startswith(("@@setter ", "@@flag ", "@@test ", "@@readerror ", "@@confirm ")):
            continue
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


def usage_items(usage):
    """The usage text as items: ("group", text) for a <...>, {...} or [...] group (nested ones
    kept whole), ("word", text) for the rest; "?" and "|" separate and are dropped, and so are the
    parentheses around a word (an alternative such as "(-module <modulename> ... | -flat ...)"
    opens on its first switch, which takes its value like any other)."""
    items, i, n = [], 0, len(usage)
    pairs = {"<": ">", "{": "}", "[": "]"}
    while i < n:
        c = usage[i]
        if c.isspace() or c in "?|":
            i += 1
        elif c in pairs and not usage.startswith("<=", i):
            depth, j = 0, i
            while j < n:
                if usage[j] == c:
                    depth += 1
                elif usage[j] == pairs[c]:
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            items.append(("group", usage[i:j + 1]))
            i = j + 1
        else:
            # "<=" is a comparison in the text ("(if <=0: ...)"), not a placeholder.
            j = i + 2 if usage.startswith("<=", i) else i
            while j < n and not usage[j].isspace() and usage[j] not in "?|<{[":
                j += 1
            # "/" joins alternatives without a blank: "<y>/-startingrow <row>".
            word = re.sub(r"^/(?=-)", "", usage[i:j].lstrip("(").rstrip(")"))
            if word:
                items.append(("word", word))
            i = j
    return items


def arguments(usage, switches):
    """The switches and arguments a usage shows, in order: (name, value placeholder or None,
    is_switch). `switches` is the scanner's list; the groups that are no switch's value are the
    arguments."""
    known = dict(switches)
    out, seen = [], set()
    items = usage_items(usage.replace("\n", " "))
    k = 0
    while k < len(items):
        kind, text = items[k]
        if kind == "word" and text not in known:
            m = re.match(r"-[A-Za-z][A-Za-z0-9_]*(?:-[A-Za-z0-9]+)*", text)
            text = m.group(0) if m else text
        if kind == "word" and text in known:
            value = None
            if known[text] and k + 1 < len(items) and items[k + 1][0] == "group":
                value = items[k + 1][1]
                k += 1
            if text not in seen:
                out.append((text, value, True))
                seen.add(text)
        elif kind == "group" and text not in seen:
            out.append((text, None, False))
            seen.add(text)
        k += 1
    # A switch the scanner takes but the tokens above missed (inside a group).
    for name, _ in switches:
        if name not in seen:
            out.append((name, None, True))
            seen.add(name)
    return out


def plain(key):
    """A table entry's or an argument's name, for matching: the switch word, or the placeholder
    without its outer braces."""
    key = key.strip()
    if key.startswith("-"):
        return key.split()[0]
    while key.startswith("{") and key.endswith("}"):
        key = key[1:-1].strip()
    return key


TYPES = {"i32": "integer", "u64": "integer (64-bit)", "f64": "number"}


def bound(v):
    """A bound as the user reads it; None for the largest numbers (no bound at all)."""
    return None if abs(float(v)) >= 2147483647 else v


def range_text(tests):
    """What the row's tests accept, as one phrase: each test refuses one kind of value."""
    said = []
    for when, a, b, _ in tests:
        if when == "outside":
            lo, hi = bound(a), bound(b)
            said.append(f"{lo} to {hi}" if lo is not None and hi is not None else f"at least {lo}" if lo is not None
                        else f"at most {hi}" if hi is not None else "any")
        else:
            said.append({"at_most": f"greater than {a}", "below": f"at least {a}", "at_least": f"less than {a}",
                         "above": f"at most {a}", "not_unit": "-1 or 1"}[when])
    return ", ".join(x for x in said if x != "any")


def setter_text(row):
    n = len(row["values"])
    kind = TYPES[row["type"]]
    accepted = range_text(row["tests"])
    if n > 1:
        what = f"A Tcl list of {n} values, each {'a' if kind == 'number' else 'an'} {kind}"
    else:
        what = f"{'A' if kind == 'number' else 'An'} {kind}"
    lines = [what + (", " + accepted if accepted else "") + "."]
    if row["more"]:
        lines.append("The values are also checked together.")
    lines.append(f"Value at start: {' '.join(row['values'])}.")
    return lines


def setter_errors(row):
    """The lines with which a setter refuses its words, in the order it checks."""
    lines = []
    for message in row["readerrors"] + [t[3] for t in row["tests"]]:
        message = message.strip()
        if message and message not in lines:
            lines.append(message)
    return lines


def options(name, rec, usage, tables, problems):
    """The OPTIONS entries: (heading, [lines]) for every switch and argument."""
    switches, setters, flags = tables
    hand = {}
    for key, text in rec["switches"]:
        hand.setdefault(plain(key), []).append((key, text))
    entries, used = [], set()
    scanned = switches.get(name)
    shown = arguments(usage, scanned) if scanned is not None else []
    row, flag = setters.get(name), flags.get(name)
    if flag and flag["report"]:
        shown = []
    for arg, value, is_switch in shown:
        key = plain(arg)
        heading = f"\\fB{roff(arg)}\\fR" + (" " + roff(value) if value else "") if is_switch else roff(arg)
        body = [text for _, text in hand.get(key, [])]
        used.add(key)
        if is_switch and value is None and dict(scanned).get(arg) is False and not body:
            body.append("A switch without a value.")
        entries.append((heading, body))
    if row:
        if not [e for e in shown if not e[2]]:
            entries.append(("<value>", []))
        heading, body = next((e for e in reversed(entries) if not e[0].startswith("\\fB")), entries[-1])
        body += setter_text(row)
    if flag and not flag["report"]:
        if not [e for e in shown if not e[2]]:
            entries.append(("<value>", []))
        body = next((e for e in reversed(entries) if not e[0].startswith("\\fB")), entries[-1])[1]
        body += ["0 or 1.", f"Value at start: {flag['value']}."]
    for key, items in hand.items():
        if key in used:
            continue
        if key.startswith("-") and scanned is not None:
            problems.append(f"{rec['where']}: {name}: switch {key} is not in the command's usage")
            continue
        for k, text in items:
            entries.append((f"\\fB{roff(k)}\\fR" if k.startswith("-") else roff(k), [text]))
    return entries


# Where a setup or an example finds the project's files: the source folder above the build
# folder of the program that runs it.
TALVO_LINE = "set talvo [file dirname [file dirname [file readlink /proc/[pid]/exe]]]"


def setup_lines(name, setups, seen=()):
    if name not in setups:
        raise PageError(f"the setup {name} is not described")
    if name in seen:
        raise PageError(f"the setup {name} includes itself")
    lines = []
    for line in setups[name]["lines"]:
        m = re.fullmatch(r"setup (\w+)", line.strip())
        lines += setup_lines(m.group(1), setups, seen + (name,)) if m else [line]
    return lines


def example_lines(rec, setups):
    """The lines of a page's example: its setup's first, then its own; the line that sets $talvo
    first when they use it."""
    lines = []
    if rec["setup"] and rec["setup"] not in setups:
        raise PageError(f"the setup {rec['setup']} is not described")
    if rec["setup"]:
        lines += [f"# setup {rec['setup']}: {setups[rec['setup']]['what']}"] + setup_lines(rec["setup"], setups)
        lines.append("# the example")
    lines += rec["example"]
    if any("$talvo" in line for line in lines) and TALVO_LINE not in lines:
        lines.insert(0, TALVO_LINE)
    return lines


def page(name, rec, usage, unbuilt, table, tables, setups, problems):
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
    flag = tables[2].get(name)
    if flag and flag["report"]:
        paragraphs.append([f"Reports the flag that {flag['setter']} sets: 0 or 1, {flag['value']} at start."])
    for i, para in enumerate(paragraphs):
        if i:
            lines.append(".PP")
        lines += [roff(t) for t in para]
    entries = [] if unbuilt else options(name, rec, usage or "", tables, problems)
    if unbuilt:
        entries = [(f"\\fB{roff(k)}\\fR" if k.startswith("-") else roff(k), [t]) for k, t in rec["switches"]]
    if entries:
        lines.append(".SH OPTIONS")
        for heading, body in entries:
            # The table's own lines start a line of their own after the hand-written text.
            lines += [".TP", heading] + ([(".br\n" if i else "") + roff(t) for i, t in enumerate(body)]
                                         if body else ["(See SYNOPSIS.)"])
    row = tables[1].get(name)
    said = dict((key, rec[key]) for key in ("prints", "returns", "changes"))
    if row and not unbuilt:
        # What every setter row does: its confirmation, no result, the parameter stored.
        if not said["prints"] and row["confirm"]:
            # A printf format: each conversion is the value, "%%" a per cent sign.
            text = re.sub(r"%%|%[-0-9.]*l*[a-z]", lambda m: "%" if m.group(0) == "%%" else "<value>",
                          row["confirm"].strip())
            said["prints"] = '"' + text + '"'
        said["returns"] = said["returns"] or "an empty result."
        said["changes"] = said["changes"] or "the parameter, for the commands that read it."
    for section, key in (("PRINTS", "prints"), ("RESULT", "returns"), ("CHANGES", "changes")):
        if said[key]:
            lines += [f".SH {section}", roff(said[key])]
    errors = list(rec["errors"])
    if row and not unbuilt:
        errors += [f'"{e}"' for e in setter_errors(row)]
    if errors:
        lines.append(".SH DIAGNOSTICS")
        lines += [".IP \\(bu 2\n" + roff(e) for e in errors]
        lines += [".PP", "A refused call is a Tcl error: its result is the ERROR line it printed, or the usage when it "
                  "answers with the usage."]
    if rec["example"] or rec["setup"]:
        try:
            example = example_lines(rec, setups)
        except PageError as e:
            problems.append(f"{name}: {e}")
            example = []
        lines += [".SH EXAMPLE"]
        if TALVO_LINE in example:
            lines += ["The first line finds the folder of the Talvo sources from the program (a build inside "
                      "that folder); with an installed program set talvo to that folder instead."]
        lines += [".nf", ".RS 4"] + [roff(e) if e else "" for e in example] + [".RE", ".fi"]
    see = [s for s in rec["see"] if s in table]
    if rec["alias"] and rec["alias"] not in see:
        see.insert(0, rec["alias"])
    if see:
        lines += [".SH SEE ALSO", ", ".join(f"\\fB{roff(s)}\\fR" for s in see)]
    return "\n".join(lines) + "\n"


def build_pages(probe, man):
    table, setups = read_table(os.path.join(man, "pages.txt"))
    commands, usages, unbuilt = read_probe(probe)
    tables = read_tables(probe)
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
        if rec["setup"] and rec["setup"] not in setups:
            problems.append(f"{name} names the setup {rec['setup']}, which is not described")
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
        pages[name] = page(name, rec, usage, not built, table, tables, setups, problems)
    if problems:
        raise PageError("\n".join(problems))
    return pages


def flow_commands(paths, commands):
    """The commands that the flow files call: a registered name at the start of a command (of a
    line, or after "[", "{", ";" or "eval"), comment lines left out."""
    called = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.lstrip().startswith("#"):
                    continue
                for m in re.finditer(r"(?:^|[\[{;]|\beval\s)\s*([A-Za-z_][A-Za-z0-9_]*)", line):
                    if m.group(1) in commands:
                        called.add(m.group(1))
    return sorted(called)


def group_commands(titles, names=None):
    """The commands of the named groups of src/shell/command_names.inc (the groups of
    doc/commands.md), each group's in registration order. An unknown title is an error: a group
    renamed in the table must not leave a check with nothing to check."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import make_command_index
    groups = {title: found for title, _, found in make_command_index.read_groups(names or make_command_index.NAMES)}
    unknown = [t for t in titles if t not in groups]
    if unknown:
        raise PageError("no such group in src/shell/command_names.inc: " + ", ".join(f'"{t}"' for t in unknown))
    return [name for title in titles for name in groups[title]]


def write_examples(folder, man, probe):
    """One script a page with an example, <command>.tcl: its setup's lines, then its own; the
    first line of one that needs the window is "# window"."""
    table, setups = read_table(os.path.join(man, "pages.txt"))
    commands = set(read_probe(probe)[0])
    os.makedirs(folder, exist_ok=True)
    written = 0
    for name, rec in table.items():
        if name in commands and (rec["example"] or rec["setup"]):
            with open(os.path.join(folder, name + ".tcl"), "w", encoding="utf-8") as f:
                f.write("\n".join((["# window"] if rec["window"] else []) + example_lines(rec, setups)) + "\n")
            written += 1
    return written


def compressed(text):
    # No time stamp and no file name in the header: the same page gives the same bytes.
    return gzip.compress(text.encode("utf-8"), compresslevel=9, mtime=0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("talvo", nargs="?", help="the built program, e.g. build/Talvo")
    parser.add_argument("--usages", help="a saved output of scripts/command_usages.tcl, instead of the program")
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    parser.add_argument("--man", default=os.path.join(REPO, "man"), help="the folder of pages.txt and the pages")
    parser.add_argument("--examples", metavar="FOLDER",
                        help="write each page's example (with its setup) as FOLDER/<command>.tcl instead")
    parser.add_argument("--flow-commands", nargs="+", metavar="FILE",
                        help="print the commands that these flow files call, one a line, instead")
    parser.add_argument("--group-commands", nargs="+", metavar="TITLE",
                        help="print the commands of these groups of the command table, one a line, instead")
    args = parser.parse_args()
    man = args.man
    try:
        if args.group_commands:
            print("\n".join(group_commands(args.group_commands)))
            return 0
        if bool(args.talvo) == bool(args.usages):
            raise PageError("give the program or --usages")
        if args.usages:
            with open(args.usages, encoding="utf-8", errors="replace") as f:
                probe = f.read()
        else:
            probe = run_probe(os.path.abspath(args.talvo))
        if args.flow_commands:
            print("\n".join(flow_commands(args.flow_commands, set(read_probe(probe)[0]))))
            return 0
        if args.examples:
            print(f"make_man_pages: wrote {write_examples(args.examples, man, probe)} examples")
            return 0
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
