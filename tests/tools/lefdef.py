"""Small LEF and DEF readers for the placement checkers: only what they need, written apart from
the program's own readers so that the checks stand on their own.

LEF: sites (name -> width, height, class) and macros (name -> width, height, pins), a pin being
the centre of the box of its PORT rectangles. DEF: units, die area, rows, components, pins,
placement blockages and nets (name, pins and USE), with the rest of the file kept as text so that a tool can rewrite
the component placements and leave everything else as it was.
"""
import re


def lef_words(path):
    with open(path) as f:
        for line in f:
            line = line.split("#", 1)[0]
            for w in line.replace(";", " ; ").split():
                yield w


class Lef:
    def __init__(self, paths):
        self.sites = {}
        self.layers = {}  # name -> TYPE word
        self.macros = {}
        self.directions = {}  # macro -> pin -> "INPUT", "OUTPUT", "INOUT"
        for p in paths:
            self._read(p)

    def _read(self, path):
        words = list(lef_words(path))
        i = 0
        n = len(words)
        while i < n:
            w = words[i]
            if w == "LAYER" and i + 3 < n and words[i + 2] == "TYPE":
                self.layers[words[i + 1]] = words[i + 3]
                i += 4
            elif w == "SITE" and i + 1 < n:
                name = words[i + 1]
                i += 2
                cls = None
                size = None
                while i < n and not (words[i] == "END" and i + 1 < n and words[i + 1] == name):
                    if words[i] == "CLASS":
                        cls = words[i + 1]
                    if words[i] == "SIZE":
                        size = (float(words[i + 1]), float(words[i + 3]))
                    i += 1
                if size:
                    self.sites[name] = (size[0], size[1], cls)
                i += 2
            elif w == "MACRO" and i + 1 < n:
                name = words[i + 1]
                i += 2
                size = (0.0, 0.0)
                pins = {}
                while i < n and not (words[i] == "END" and i + 1 < n and words[i + 1] == name):
                    if words[i] == "SIZE":
                        size = (float(words[i + 1]), float(words[i + 3]))
                        i += 4
                        continue
                    if words[i] == "PIN":
                        pin = words[i + 1]
                        i += 2
                        box = None
                        while i < n and not (words[i] == "END" and i + 1 < n and words[i + 1] == pin):
                            if words[i] == "DIRECTION" and i + 1 < n:
                                self.directions.setdefault(name, {})[pin] = words[i + 1]
                            if words[i] == "RECT":
                                k = i + 1
                                if words[k] == "MASK":
                                    k += 2
                                x1, y1, x2, y2 = (float(v) for v in words[k:k + 4])
                                b = (min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2))
                                box = b if box is None else (min(box[0], b[0]), min(box[1], b[1]),
                                                             max(box[2], b[2]), max(box[3], b[3]))
                            i += 1
                        if box:
                            pins[pin] = ((box[0] + box[2]) / 2, (box[1] + box[3]) / 2)
                        i += 2
                        continue
                    i += 1
                self.macros[name] = (size[0], size[1], pins)
                i += 2
            else:
                i += 1

    def core_site(self):
        for name, (w, h, cls) in self.sites.items():
            if cls == "CORE":
                return name, w, h
        name = next(iter(self.sites))
        return name, self.sites[name][0], self.sites[name][1]


def statements(text):
    """The ';'-ended statements of a DEF section body (';' as a word of its own: names may hold one)."""
    return [s.strip() for s in re.split(r"(?:(?<=\s)|^);(?=\s|$)", text) if s.strip()]


class Def:
    COMP = re.compile(r"^-\s+(\S+)\s+(\S+)(.*)$", re.S)
    PLACE = re.compile(r"\+\s*(PLACED|FIXED|COVER)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)\s*(\S+)")

    def __init__(self, path):
        with open(path) as f:
            self.text = f.read()
        m = re.search(r"UNITS\s+DISTANCE\s+MICRONS\s+(\d+)", self.text)
        self.units = int(m.group(1)) if m else 100
        m = re.search(r"DIEAREA\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)", self.text)
        self.die = tuple(int(v) for v in m.groups()) if m else None
        self.rows = []
        for m in re.finditer(r"^\s*ROW\s+(\S+)\s+(\S+)\s+(-?\d+)\s+(-?\d+)\s+(\S+)\s+DO\s+(\d+)\s+BY\s+(\d+)"
                             r"(?:\s+STEP\s+(-?\d+)\s+(-?\d+))?", self.text, re.M):
            name, site, x, y, orient, nx, ny, sx, sy = m.groups()
            self.rows.append({"name": name, "site": site, "x": int(x), "y": int(y), "orient": orient,
                              "nx": int(nx), "ny": int(ny), "step": int(sx) if sx else 0})
        self.components = {}
        self.component_order = []
        body = self.section("COMPONENTS")
        if body is not None:
            for st in statements(body):
                m = self.COMP.match(st)
                if not m:
                    continue
                name, macro, rest = m.groups()
                p = self.PLACE.search(rest)
                c = {"macro": macro, "status": None, "x": 0, "y": 0, "orient": "N"}
                if p:
                    c.update(status=p.group(1), x=int(p.group(2)), y=int(p.group(3)), orient=p.group(4))
                self.components[name] = c
                self.component_order.append(name)
        self.blockages = []
        body = self.section("BLOCKAGES")
        if body is not None:
            for st in statements(body):
                if "PLACEMENT" in st:
                    for r in re.finditer(r"RECT\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)", st):
                        x1, y1, x2, y2 = (int(v) for v in r.groups())
                        self.blockages.append((min(x1, x2), min(y1, y2), max(x1, x2), max(y1, y2)))
        # Per pin, in file order: name, its "+ LAYER" rectangles (layer, x1, y1, x2, y2 as
        # written), its placement status, point and orientation (None when unplaced).
        self.pins = []
        body = self.section("PINS")
        if body is not None:
            for st in statements(body):
                words = st.split()
                if len(words) < 2 or words[0] != "-":
                    continue
                rects = [(m.group(1),) + tuple(int(v) for v in m.groups()[1:]) for m in re.finditer(
                    r"\+\s*LAYER\s+(\S+)(?:\s+(?:MASK|SPACING|DESIGNRULEWIDTH)\s+\S+)*\s*"
                    r"\(\s*(-?\d+)\s+(-?\d+)\s*\)\s*\(\s*(-?\d+)\s+(-?\d+)\s*\)", st)]
                p = self.PLACE.search(st)
                self.pins.append({"name": words[1], "rects": rects, "status": p.group(1) if p else None,
                                  "x": int(p.group(2)) if p else 0, "y": int(p.group(3)) if p else 0,
                                  "orient": p.group(4) if p else None})
        self.nets = []
        self.net_names = []
        self.net_uses = []  # per net its USE word, None without one
        body = self.section("NETS")
        if body is not None:
            for st in statements(body):
                # Options start at a "+" word: a name may hold a "+" (an escaped \g+1).
                plus = re.search(r"(?:^|\s)\+(?=\s|$)", st)
                head, options = (st[:plus.start()], st[plus.end():]) if plus else (st, "")
                pins = re.findall(r"\(\s*(\S+)\s+(\S+)\s*\)", head)
                self.nets.append(pins)
                words = head.split()
                self.net_names.append(words[1] if len(words) > 1 else "")
                use = re.search(r"(?:^|\s)USE\s+(\S+)", options)
                self.net_uses.append(use.group(1) if use else None)

    def section(self, name):
        m = re.search(r"^\s*%s\s+\d+\s*;(.*?)^\s*END\s+%s" % (name, name), self.text, re.M | re.S)
        return m.group(1) if m else None


# Pin offset of a cell of size (w, h) placed in an orientation, from its LEF offset.
def oriented_offset(orient, px, py, w, h):
    return {
        "N": (px, py), "S": (w - px, h - py), "FN": (w - px, py), "FS": (px, h - py),
        "W": (h - py, px), "E": (py, w - px), "FW": (py, px), "FE": (h - py, w - px),
    }.get(orient, (px, py))


def placed_size(orient, w, h):
    return (h, w) if orient in ("W", "E", "FW", "FE") else (w, h)
