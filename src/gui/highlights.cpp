#include "gui/highlights.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "shell/messages.h"

std::vector<drawbuffer_record> highlightdrawbuffer;

bool component_highlight_record(const std::string& name, int kind, drawbuffer_record& out) {
  const int fs = currentflowstep;
  hashref r;
  if (!design[fs].components.find(name, r)) return false;
  const ComponentRec& c = design[fs].components[r];
  out = drawbuffer_record{};
  out.name = name;
  out.kind = kind;
  out.x = c.x;
  out.y = c.y;
  out.orientation = c.orientation;
  if (!c.libcell.none()) {
    const libcell_record& cell = library.libhash[c.libcell];
    out.width = cell.width;
    out.height = cell.height;
  }
  return true;
}

cluster_box_result cellgroup_cluster_highlight(const std::string& component, drawbuffer_record& out,
                                               uint64_t& cluster, std::string& groupname) {
  const int fs = currentflowstep;
  hashref comp;
  if (!design[fs].components.find(component, comp)) return cluster_box_result::no_component;
  hashref module;
  uint64_t group = 0, member = 0;
  if (get_cellgroup_of_component(comp, module, group, member, fs) != 1) return cluster_box_result::no_cluster;
  const int64_t d = get_cellgroup_cluster_parent(group, module, fs);
  const plmodule_record& pm = plmodule(fs, module);
  if (d < 0 || uint64_t(d) >= pm.cellgroups.size()) return cluster_box_result::no_parent;
  cluster = uint64_t(d);
  const cellgroup_record& g = pm.cellgroups[cluster];
  groupname = g.name;
  const double sw = plsite.width, sh = plsite.height;
  if (!(sw > 0) || !(sh > 0)) return cluster_box_result::no_row;

  double X0 = pm.x, Y0 = pm.y;
  hashref container = module;
  if (get_physicalcontainer(module, container, fs) == 1) {
    const plmodule_record& c = plmodule(fs, container);
    X0 = c.x;
    Y0 = c.y;
  }
  double maxheight = 0, averagemaxwidth = 0;
  uint64_t groupsize = 0, members = 0;
  const double a = get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
      cluster, module, maxheight, averagemaxwidth, groupsize, fs);
  double hm = 0;
  const double w = get_group_maxcellwidth_maxcellheight_and_size(cluster, module, hm, members, fs);

  const long r0 = long(std::round((Y0 - coreyoffset[fs]) / sh));
  const long row = long(g.originy) + r0;
  // The box needs the row it starts on: without rows (or past them) there is nothing to anchor.
  if (row < 0 || uint64_t(row) >= rownum(fs)) return cluster_box_result::no_row;

  const double ox = g.originx, xs = g.xstride;
  const int R = g.rows, C = g.columns, ys = g.ystride;
  out = drawbuffer_record{};
  out.name = g.name;
  out.kind = HIGHLIGHT_CELLGROUP_CLUSTER;
  out.x = std::round((X0 + ox) / sw) * sw;
  out.y = design[fs].rows[uint64_t(row)].y;
  out.width = std::round((C * w + ox + (C - 1) * (xs - a) - ox) / sw) * sw;
  out.height = ((R - 1) * ys + std::trunc(hm / sh)) * sh;
  return cluster_box_result::ok;
}

namespace {
std::atomic<uint64_t> appended{0};
}  // namespace

uint64_t highlights_appended() { return appended.load(); }

void append_highlight(drawbuffer_record record) {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  record.weight = 0;
  record.red = record.green = record.blue = -1;
  highlightdrawbuffer.push_back(std::move(record));
  ++appended;
}

bool remove_first_highlight(const std::string& name) {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  for (auto it = highlightdrawbuffer.begin(); it != highlightdrawbuffer.end(); ++it) {
    if (it->name == name) {
      highlightdrawbuffer.erase(it);
      return true;
    }
  }
  return false;
}

bool highlight_exists(const std::string& name) {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  for (const drawbuffer_record& e : highlightdrawbuffer)
    if (e.name == name) return true;
  return false;
}

bool highlights_empty() {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  return highlightdrawbuffer.empty();
}

bool clear_highlight_list() {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  if (highlightdrawbuffer.empty()) return false;
  std::vector<drawbuffer_record>().swap(highlightdrawbuffer);
  return true;
}

std::vector<std::string> highlight_names() {
  std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
  std::vector<std::string> names;
  names.reserve(highlightdrawbuffer.size());
  for (const drawbuffer_record& e : highlightdrawbuffer) names.push_back(e.name);
  return names;
}

void update_highlightdrawbuffer() {
  const int fs = currentflowstep;
  for (drawbuffer_record& e : highlightdrawbuffer) {
    switch (e.kind) {
      case HIGHLIGHT_COMPONENT:
      case HIGHLIGHT_RH_MEMBER:
      case HIGHLIGHT_RH_VIOLATOR: {
        hashref r;
        if (!design[fs].components.find(e.name, r)) {
          print_error("ERROR: Specified Component %s, does not exist! Cannot Update Highlight Draw Buffer!\n",
                      e.name.c_str());
          return;
        }
        const ComponentRec& c = design[fs].components[r];
        e.x = c.x;
        e.y = c.y;
        e.orientation = c.orientation;
        break;
      }
      case HIGHLIGHT_CELLGROUP_CLUSTER:
      case HIGHLIGHT_MLCLUSTER: break;
      default: print_error("ERROR: Unhandled Highlight Draw Buffer Element Type.\n"); return;
    }
  }
}
