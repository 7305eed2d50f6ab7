// The layout frame of the EPFL "big" netlist (217,717 OSU 0.18 um cells placed at random on
// the rows of its core) painted into a 1600 x 1000 image surface without any display, at zoom 1
// and 20, with 1,000 highlighted cells and 100 multi-level cluster marks; and the re-positioning
// of 10,000 component highlights after a rebuild. Skips when the shared data are absent.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "gui/gui_state.h"
#include "gui/highlights.h"
#include "gui/layout_painter.h"
#include "gui/layout_scene.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

std::vector<std::string> names;

bool load_placed_big() {
  static int state = -1;
  if (state >= 0) return state == 1;
  state = 0;
  QuietStdout quiet;
  if (!load_big_on_core()) return false;
  place_on_rows_at_random([](const std::string& name) { names.push_back(name); });
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(0);
    capture_layout_scene();
  }
  state = 1;
  return true;
}

void mark(size_t cells, size_t clusters) {
  std::vector<drawbuffer_record>().swap(highlightdrawbuffer);
  for (size_t i = 0; i < cells && i < names.size(); ++i) {
    drawbuffer_record r;
    if (component_highlight_record(names[i * (names.size() / cells)], HIGHLIGHT_COMPONENT, r)) append_highlight(r);
  }
  for (size_t i = 0; i < clusters; ++i) {
    drawbuffer_record r;
    r.name = "MLC" + std::to_string(i);
    r.kind = HIGHLIGHT_MLCLUSTER;
    r.x = corexoffset[0] + 29.0 * double(i), r.y = coreyoffset[0] + 17.0 * double(i), r.width = 200, r.height = 150;
    append_highlight(r);
  }
}

void BM_PaintLayoutFrameBig(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  mark(1000, 100);
  const int W = 1600, H = 1000;
  maincanvasWidth = W, maincanvasHeight = H;
  zoomscale = double(state.range(0));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(s);
    paint_layout_frame(cr, W, H);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(s);
  zoomscale = 1;
  state.counters["highlights"] = double(highlightdrawbuffersize());
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

void BM_RepositionHighlights(benchmark::State& state) {
  if (!load_placed_big()) {
    state.SkipWithError("design not found in the shared data");
    return;
  }
  mark(10000, 0);
  for (auto _ : state) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    update_highlightdrawbuffer();
  }
  state.counters["highlights"] = double(highlightdrawbuffersize());
}

}  // namespace

BENCHMARK(BM_PaintLayoutFrameBig)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(100);
BENCHMARK(BM_RepositionHighlights)->Unit(benchmark::kMillisecond);
TALVO_BENCHMARK_MAIN()
