// The display list itself: its storage, the colour table, the switches and the refresh of the
// view.
#include "placement/displaylist/drawbuffer.h"

#include <chrono>

#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "shell/shell_state.h"

std::unique_ptr<std::vector<drawbuffer_record>> drawbuffer;
double maxch = 0.0;
std::mutex g__drawbuffermutex_lock;

int drawcomponentflylines = 0;
int drawflylines = 0;
int drawfillercells = 1;
int drawdensitybins = 0;
per_flow_step<int> colourcodecomponentsbasedonmlclusters{};
int enablesorteddrawbuffer = 1;

// The basic colours, then named web colours from the dark reds through to the pinks.
const int colours[COLOURSNUM][3] = {
    {255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},   {0, 255, 255},   {255, 0, 255},
    {192, 192, 192}, {128, 128, 128}, {128, 0, 0},     {128, 128, 0},   {0, 128, 0},     {128, 0, 128},
    {0, 128, 128},   {0, 0, 128},
    // maroon, dark red, brown, firebrick, crimson, red, tomato, coral, indian red, light coral
    {128, 0, 0},     {139, 0, 0},     {165, 42, 42},   {178, 34, 34},   {220, 20, 60},   {255, 0, 0},
    {255, 99, 71},   {255, 127, 80},  {205, 92, 92},   {240, 128, 128},
    // dark salmon, salmon, light salmon, orange red, dark orange, orange, gold, dark golden rod,
    // golden rod, pale golden rod, light golden rod yellow, dark khaki, khaki, olive, yellow, yellow green
    {233, 150, 122}, {250, 128, 114}, {255, 160, 122}, {255, 69, 0},    {255, 140, 0},   {255, 165, 0},
    {255, 215, 0},   {184, 134, 11},  {218, 165, 32},  {238, 232, 170}, {250, 250, 210}, {189, 183, 107},
    {240, 230, 140}, {128, 128, 0},   {255, 255, 0},   {154, 205, 50},
    // dark olive green, olive drab, lawn green, chartreuse, green yellow, dark green, green,
    // forest green, lime, lime green, light green, pale green, dark sea green, medium spring
    // green, spring green, sea green
    {85, 107, 47},   {107, 142, 35},  {124, 252, 0},   {127, 255, 0},   {173, 255, 47},  {0, 100, 0},
    {0, 128, 0},     {34, 139, 34},   {0, 255, 0},     {50, 205, 50},   {144, 238, 144}, {152, 251, 152},
    {143, 188, 143}, {0, 250, 154},   {0, 255, 127},   {46, 139, 87},
    // medium aqua marine, medium sea green, light sea green, dark slate grey, teal, dark cyan,
    // aqua, light cyan, dark turquoise, turquoise, medium turquoise, pale turquoise, aqua marine,
    // powder blue, cadet blue, steel blue
    {102, 205, 170}, {60, 179, 113},  {32, 178, 170},  {47, 79, 79},    {0, 128, 128},   {0, 139, 139},
    {0, 255, 255},   {224, 255, 255}, {0, 206, 209},   {64, 224, 208},  {72, 209, 204},  {175, 238, 238},
    {127, 255, 212}, {176, 224, 230}, {95, 158, 160},  {70, 130, 180},
    // corn flower blue, deep sky blue, dodger blue, light blue, sky blue, light sky blue,
    // midnight blue, navy, dark blue, medium blue, blue, royal blue, blue violet, indigo,
    // dark slate blue, slate blue, medium slate blue, medium purple
    {100, 149, 237}, {0, 191, 255},   {30, 144, 255},  {173, 216, 230}, {135, 206, 235}, {135, 206, 250},
    {25, 25, 112},   {0, 0, 128},     {0, 0, 139},     {0, 0, 205},     {0, 0, 255},     {65, 105, 225},
    {138, 43, 226},  {75, 0, 130},    {72, 61, 139},   {106, 90, 205},  {123, 104, 238}, {147, 112, 219},
    // dark magenta, dark violet, dark orchid, medium orchid, purple, thistle, plum, violet,
    // magenta, orchid, medium violet red, pale violet red, deep pink, hot pink, light pink
    {139, 0, 139},   {148, 0, 211},   {153, 50, 204},  {186, 85, 211},  {128, 0, 128},   {216, 191, 216},
    {221, 160, 221}, {238, 130, 238}, {255, 0, 255},   {218, 112, 214}, {199, 21, 133},  {219, 112, 147},
    {255, 20, 147},  {255, 105, 180}, {255, 182, 193}};

bool cluster_colour(long i, double& red, double& green, double& blue) {
  // Cluster indices reach past the table (and -1 means no cluster): only an index inside it
  // has a colour.
  if (i < 0 || i >= COLOURSNUM) return false;
  red = colours[i][0];
  green = colours[i][1];
  blue = colours[i][2];
  return true;
}

void clear_drawbuffer() {
  drawbuffer.reset();
  std::vector<ystripesy_record>().swap(ystripesy);
  ystripesnum = 0;
  ystripesize = 0.0;
  ystripesbacktosearch = 0;
  maxch = 0.0;
}

void init_drawbuffer_3D(int fs) {
  if (!drawbuffer) drawbuffer = std::make_unique<std::vector<drawbuffer_record>>();
  drawbuffer->assign(size_t(design[fs].allcomponentnum + 1), drawbuffer_record{});
}

void init_drawbuffer() { init_drawbuffer_3D(currentflowstep); }

void empty_drawbuffer_range(uint64_t lo, uint64_t hi) {
  if (!drawbuffer) return;
  hi = std::min<uint64_t>(hi, drawbuffer->size());
  for (uint64_t i = lo; i < hi; ++i) (*drawbuffer)[i] = drawbuffer_record{};
}

// ---- Refresh of the view -------------------------------------------------------------------
namespace {
drawbuffer_view_hooks viewhooks;
}

void set_drawbuffer_view_hooks(const drawbuffer_view_hooks& hooks) { viewhooks = hooks; }

bool drawbuffer_view_shown() { return viewhooks.shown && viewhooks.shown(); }

void request_drawbuffer_redraw(bool immediate) {
  if (viewhooks.redraw) viewhooks.redraw(immediate);
}

void update_drawbuffer() {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(currentflowstep);
    if (viewhooks.refresh_highlights) viewhooks.refresh_highlights();
  }
  request_drawbuffer_redraw(false);
}

void eco_update_drawbuffer() {
  if (!drawbuffer_view_shown()) return;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer(currentflowstep);
    if (viewhooks.refresh_highlights) viewhooks.refresh_highlights();
  }
  request_drawbuffer_redraw(true);
}

void refresh_view() {
  if (showgui == 1) eco_update_drawbuffer();
}

void refresh_progress_graphs() {
  if (drawbuffer_view_shown() && viewhooks.progress_graphs) viewhooks.progress_graphs();
}

void paced_eco_update_drawbuffer(bool graphs) {
  if (!drawbuffer_view_shown()) return;
  using clock = std::chrono::steady_clock;
  // The wall the last rebuild took and when it ended.
  static double cost = 0;
  static clock::time_point ended{};
  const clock::time_point start = clock::now();
  if (cost > 0 && std::chrono::duration<double>(start - ended).count() < kRebuildWallShare * cost) return;
  eco_update_drawbuffer();
  if (graphs) refresh_progress_graphs();
  ended = clock::now();
  cost = std::chrono::duration<double>(ended - start).count();
}

void update_drawbuffer_3D() {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer_3D(currentflowstep);
    if (viewhooks.refresh_highlights) viewhooks.refresh_highlights();
  }
  request_drawbuffer_redraw(false);
}

void eco_update_drawbuffer_3D() {
  if (!drawbuffer_view_shown()) return;
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    rebuild_drawbuffer_3D(currentflowstep);
    if (viewhooks.refresh_highlights) viewhooks.refresh_highlights();
  }
  request_drawbuffer_redraw(true);
}

void refresh_drawbuffer() {
  if (currentvintegrationmode == 0)
    update_drawbuffer();
  else
    update_drawbuffer_3D();
}
