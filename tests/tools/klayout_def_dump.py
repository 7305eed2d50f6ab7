# What KLayout reads from a DEF file with its LEF, in microns, one line per object:
#   die <x1> <y1> <x2> <y2>
#   inst <name> <cell> <orientation> <x> <y>      (x y: the lower-left corner of the turned cell)
#   pin <name> <layer> <x1> <y1> <x2> <y2>        (one line per pin shape)
# Run by KLayout, headless:
#   klayout -b -rd lef=<file.lef> -rd def_file=<file.def> -rd out=<dump> -r tests/tools/klayout_def_dump.py
# The orientation is the DEF word whose turn KLayout's instance transformation applies, found by
# where the transformation takes the two unit vectors; the point is the lower-left corner of the
# cell's LEF outline (its SIZE box) under the transformation, the point DEF places.
import pya

# DEF orientations: the images of (1, 0) and (0, 1). W turns a quarter anticlockwise; F mirrors
# the turned cell about the y axis.
DEF_TURNS = {
    "N": ((1, 0), (0, 1)), "W": ((0, 1), (-1, 0)), "S": ((-1, 0), (0, -1)), "E": ((0, -1), (1, 0)),
    "FN": ((-1, 0), (0, 1)), "FW": ((0, 1), (1, 0)), "FS": ((1, 0), (0, -1)), "FE": ((0, -1), (-1, 0)),
}


def orientation(trans):
    origin = trans * pya.Point(0, 0)
    images = tuple(((trans * p).x - origin.x, (trans * p).y - origin.y) for p in (pya.Point(1, 0), pya.Point(0, 1)))
    for word, expected in DEF_TURNS.items():
        if images == expected:
            return word
    raise RuntimeError("no DEF orientation for transformation %s" % trans)


def main():
    options = pya.LoadLayoutOptions()
    config = options.lefdef_config
    config.lef_files = [lef]  # noqa: F821 (set by klayout -rd)
    config.read_lef_with_def = False
    # The macros from the LEF's own geometry: its FOREIGN lines name layouts that are not at hand.
    config.macro_resolution_mode = 1
    config.produce_cell_outlines = True
    config.cell_outline_layer = "OUTLINE"
    config.instance_property_name = 1
    config.pin_property_name = 2
    layout = pya.Layout()
    layout.read(def_file, options)  # noqa: F821
    top = layout.top_cell()
    outline = next((i for i in layout.layer_indexes() if layout.get_info(i).name == "OUTLINE"), None)
    um = layout.dbu
    lines = []
    if outline is None:
        raise RuntimeError("KLayout made no outline layer: no DIEAREA and no macro SIZE read")
    die = top.shapes(outline)
    if die.size() != 1:
        raise RuntimeError("KLayout read %d die outlines" % die.size())
    for shape in die.each():
        b = shape.bbox()
        lines.append("die %.4f %.4f %.4f %.4f" % (b.left * um, b.bottom * um, b.right * um, b.top * um))
    for inst in top.each_inst():
        cell = inst.cell
        size = cell.bbox_per_layer(outline)
        if size.empty():
            raise RuntimeError("cell %s has no LEF outline" % cell.name)
        corner = size.transformed(inst.trans)
        lines.append("inst %s %s %s %.4f %.4f" % (inst.property(1), cell.name, orientation(inst.trans),
                                                  corner.left * um, corner.bottom * um))
    for index in layout.layer_indexes():
        info = layout.get_info(index)
        if not info.name.endswith(".PIN"):
            continue
        for shape in top.shapes(index).each():
            b = shape.bbox()
            lines.append("pin %s %s %.4f %.4f %.4f %.4f" % (shape.property(2), info.name[:-len(".PIN")],
                                                            b.left * um, b.bottom * um, b.right * um, b.top * um))
    with open(out, "w") as f:  # noqa: F821
        f.write("\n".join(lines) + "\n")


main()
