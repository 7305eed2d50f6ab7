#include "gui/layout_scene.h"

#include <algorithm>
#include <map>

#include "gui/gui_state.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"

LayoutScene layoutscene;

namespace {
int shape_fill(const std::string& layername) {
  hashref ref;
  if (!library.liblayerhash.find(layername, ref)) return FILL_NONE;
  const liblayer_record& layer = library.liblayerhash[ref];
  if (layer.type != LAYER_ROUTING) return FILL_NONE;
  return layer.order >= 0 && layer.order <= 9 ? layer.order : FILL_BEYOND;
}

scene_libcell copy_libcell(const libcell_record& cell) {
  scene_libcell c;
  c.width = cell.width;
  c.height = cell.height;
  c.pins.reserve(cell.pins.size());
  for (const libpin_record& pin : cell.pins) {
    scene_pin p;
    p.name = pin.name;
    for (const libhash_pinshape_record& record : pin.shapes) {
      const int fill = shape_fill(record.layer);
      for (const libshape& shape : record.shapes) {
        if (shape.coords.empty()) continue;
        p.shapes.push_back({shape.kind, fill, shape.coords});
      }
    }
    c.pins.push_back(std::move(p));
  }
  return c;
}
}  // namespace

void capture_layout_scene() {
  LayoutScene s;
  s.vintegrationmode = currentvintegrationmode;
  s.step = currentvintegrationmode == 0 ? currentflowstep : initialtierindex;
  if (s.step < 0 || s.step >= FLOWSTEPNUM) s.step = 0;
  const int fs = s.step;
  s.loaded = design_loaded(fs);
  s.diex = dieareax[fs];
  s.diey = dieareay[fs];
  s.core = {corexoffset[fs], coreyoffset[fs], coreareax[fs], coreareay[fs]};
  s.siteheight = plsite.name.empty() ? 0 : plsite.height;
  for (const defrows_record& r : design[fs].rows) s.rows.push_back({r.x, r.y, r.width, r.height});

  if (drawbuffer) {
    std::map<std::pair<uint64_t, int>, int> seen;
    s.entrylibcell.assign(drawbuffer->size(), -1);
    auto& components = design[fs].components;
    for (size_t i = 0; i < drawbuffer->size(); ++i) {
      const drawbuffer_record& e = (*drawbuffer)[i];
      if (e.kind != DRAW_CELL || e.name.empty()) continue;
      s.maxcw = std::max(s.maxcw, e.width);
      if (drawcomponentsmetallayers.load() != 1) continue;  // no pins to draw: no look-ups
      hashref ref;
      if (!components.find(e.name, ref)) continue;
      const hashref lib = components[ref].libcell;
      if (lib.none()) continue;
      auto [it, fresh] = seen.emplace(std::make_pair(lib.bucket, lib.slot), int(s.libcells.size()));
      if (fresh) s.libcells.push_back(copy_libcell(library.libhash[lib]));
      s.entrylibcell[i] = it->second;
    }
  }
  layoutscene = std::move(s);
}
