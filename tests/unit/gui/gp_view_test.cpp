// The GP results view after a global placement run: the graphs drawn by the real plot scripts
// and gnuplot from the run's analytics file, in a temporary folder whose name a shell would
// take apart, the graph buttons, the resize rule, the interactive plot and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/gp_view.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/highlights.h"
#include "shell/shell_state.h"
#include "timing/reports/path_display_list.h"
#include "timing/reports/topn_endpoints.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;
namespace fs = std::filesystem;

// The iteration and the given columns (1-based) of the analytics file's rows, as the scripts cut them.
std::string cut_columns(const std::string& file, const std::vector<int>& columns) {
  std::ifstream in(file);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    out += w.at(0);
    for (int c : columns) out += "\t" + w.at(size_t(c - 1));
    out += "\n";
  }
  return out;
}

bool png_size(const std::string& path, int& w, int& h) { return gdk_pixbuf_get_file_info(path.c_str(), &w, &h); }

class GpView : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    if (!wh::start()) GTEST_SKIP() << "no virtual display";
    if (system("command -v gnuplot > /dev/null 2>&1") != 0) GTEST_SKIP() << "no gnuplot";
  }
  void TearDown() override {
    if (qelwindow) run("set_ui_mode singlepath");
    PlacementSession::TearDown();
  }
};

TEST_F(GpView, GraphsOfARunInAFolderNamedForAShell) {
  const std::string folder = scratch_.path + "/gp out $(touch x);'q'";
  ASSERT_TRUE(fs::create_directory(folder));
  ASSERT_EQ(run("set_tempoutputdirectory {" + folder + "/}").status, TCL_OK);
  use_osu();
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth 181.6 -coreheight 130").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  // A template of the user's own in the working folder is not the program's to remove. That
  // folder is a scratch one of the test's (the suite runs from the checkout, which it leaves as it
  // was, even when a check below stops the test).
  const ScratchDir working;
  const fs::path started = fs::current_path();
  struct BackTo {
    fs::path folder;
    ~BackTo() {
      std::error_code ec;
      fs::current_path(folder, ec);
    }
  } back{started};
  fs::current_path(working.path);
  const std::string own = working.file("gnuplottemplatePNG");
  std::ofstream(own) << "mine\n";

  Result r = run("global_place -solver 2 -gradient 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("DEBUG: GP Tool Mode Action."), std::string::npos);
  EXPECT_EQ(kessomode, 4);
  ASSERT_TRUE(gp_view_shown());
  GtkWidget* image = rhscanvas;
  ASSERT_TRUE(GTK_IS_IMAGE(image));
  const std::string analytics = folder + "/placementanalytics.temp";
  ASSERT_TRUE(fs::exists(analytics));
  EXPECT_EQ(read_file(folder + "/TOPLOT"), cut_columns(analytics, {2}));
  EXPECT_FALSE(fs::exists(folder + "/gnuplottemplatePNG"));
  EXPECT_FALSE(fs::exists(scratch_.path + "/x"));
  EXPECT_FALSE(fs::exists(folder + "/x"));
  EXPECT_FALSE(fs::exists("x"));
  EXPECT_TRUE(fs::exists(own));
  fs::current_path(started);

  // Chosen again: only the line.
  r = run("set_ui_mode GP");
  EXPECT_EQ(r.out, "DEBUG: GP Tool Mode Action.\n");
  EXPECT_EQ(rhscanvas, image);

  // "QC Factors in x": plot-qcx.sh, the multiplier column, at the pane's size.
  GtkWidget* qc = wh::find_widget(qelwindow, "QC Factors in x");
  ASSERT_NE(qc, nullptr);
  gtk_button_clicked(GTK_BUTTON(qc));
  EXPECT_EQ(rhsgpbutton, 5);
  EXPECT_EQ(read_file(folder + "/TOPLOT"), cut_columns(analytics, {37}));
  ASSERT_NE(rhscavaspixbufdrawn, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(rhscavaspixbufdrawn), rhscanvasWidth);
  EXPECT_EQ(gdk_pixbuf_get_height(rhscavaspixbufdrawn), rhscanvasHeight);
  // The weights: three columns.
  gtk_button_clicked(GTK_BUTTON(wh::find_widget(qelwindow, "GP Weights in x")));
  EXPECT_EQ(rhsgpbutton, 7);
  EXPECT_EQ(read_file(folder + "/TOPLOT"), cut_columns(analytics, {41, 42, 43}));
  wh::pump(100);
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "gp_view.png")));
  // "-" does nothing.
  gtk_button_clicked(GTK_BUTTON(wh::find_widget(qelwindow, "-")));
  EXPECT_EQ(rhsgpbutton, 7);

  // Resizing by 5 % keeps the graph, by 20 % renders it again at the new size.
  int w0 = 0, h0 = 0, w = 0, h = 0;
  ASSERT_TRUE(png_size(folder + "/TOPLOT.png", w0, h0));
  GtkAllocation a = image->allocation;
  a.width = int(w0 * 1.05);
  a.height = h0;
  resizerhscanvas(image, &a, nullptr);
  ASSERT_TRUE(png_size(folder + "/TOPLOT.png", w, h));
  EXPECT_EQ(w, w0);
  a.width = int(w0 * 1.2);
  resizerhscanvas(image, &a, nullptr);
  ASSERT_TRUE(png_size(folder + "/TOPLOT.png", w, h));
  EXPECT_EQ(w, a.width);
  EXPECT_EQ(h, h0);

  // A double-click opens the data in gnuplot (a stand-in here, logging its words).
  const std::string bin = scratch_.file("bin");
  fs::create_directory(bin);
  {
    std::ofstream fake(bin + "/gnuplot");
    fake << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << scratch_.file("gnuplot.log") << "\"\n";
  }
  fs::permissions(bin + "/gnuplot", fs::perms::owner_all);
  const std::string path = getenv("PATH");
  setenv("PATH", (bin + ":" + path).c_str(), 1);
  wh::click(rhscanvaseventbox, 10, 10, 1, true);
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(read_file(scratch_.file("gnuplot.log")), "-p\n" + folder + "/gnuplotrun.script\n");
  // The size line carries the pane's size at the click; the folder's quotes are doubled for gnuplot.
  const std::string script = read_file(folder + "/gnuplotrun.script");
  EXPECT_EQ(script.rfind("#set term pngcairo size ", 0), 0u) << script;
  EXPECT_NE(script.find("\n#set output \"TOPLOT.png\"\nplot '" + scratch_.path + "/gp out $(touch x);''q''/TOPLOT' w lp\n"),
            std::string::npos)
      << script;

  // Without the installation variable the scripts are found where the program's other folders
  // are, from any working folder, and nothing is said about the variable.
  const char* install = getenv("Talvo_INSTALL_DIR");
  const std::string saved = install ? install : "";
  unsetenv("Talvo_INSTALL_DIR");
  std::error_code ec;
  const fs::path cwd = fs::current_path();
  fs::current_path(scratch_.path);
  const std::string out = captured([&] { gtk_button_clicked(GTK_BUTTON(wh::find_widget(qelwindow, "Total HPWL"))); });
  fs::current_path(cwd, ec);
  if (!saved.empty()) setenv("Talvo_INSTALL_DIR", saved.c_str(), 1);
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
  EXPECT_EQ(out.find("INSTALLDIR"), std::string::npos) << out;
  EXPECT_EQ(read_file(folder + "/TOPLOT"), cut_columns(analytics, {2}));

  // Back to the path view.
  ASSERT_EQ(run("set_ui_mode singlepath").status, TCL_OK);
  EXPECT_FALSE(gp_view_shown());
  EXPECT_EQ(kessomode, 0);
  EXPECT_TRUE(GTK_IS_DRAWING_AREA(rhscanvas));
  EXPECT_EQ(gtk_widget_get_parent(rhsvpane), psubhpane);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(vpaths[0])), "Path 1");
}

// The graph follows the spreading loop only: a pin moved, io_place again or a legalisation
// after the run change nothing it shows, and drawing it runs the plot scripts and gnuplot on
// the engine's thread (a pin at a time, the flow's pins from the cells drew it 236 times).
TEST_F(GpView, OnlyThePlacementLoopDrawsTheGraphAgain) {
  ASSERT_EQ(run("set_tempoutputdirectory {" + scratch_.path + "/}").status, TCL_OK);
  use_osu();
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth 181.6 -coreheight 130").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  Result r = run("global_place -solver 2 -gradient 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_TRUE(gp_view_shown());
  const std::string graph = scratch_.path + "/TOPLOT.png", analytics = scratch_.path + "/placementanalytics.temp";
  // The run's end drew the whole run.
  ASSERT_TRUE(fs::exists(graph));
  EXPECT_EQ(read_file(scratch_.path + "/TOPLOT"), cut_columns(analytics, {2}));

  fs::remove(graph);
  for (const char* command : {"set_port_location -forcecoordinates -coordinate {0 2} {\\a[0]}", "io_place",
                              "legalise_components -order 0 -blockagesmethod 0"}) {
    r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_FALSE(fs::exists(graph)) << command;
  }
  EXPECT_TRUE(gp_view_shown());

  // A second run draws it again, from its own rows.
  r = run("global_place -solver 2 -gradient 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(fs::exists(graph));
  EXPECT_EQ(read_file(scratch_.path + "/TOPLOT"), cut_columns(analytics, {2}));
}

// Chosen from the menu while the SET panel shows: the panel goes first, one view at a time.
TEST_F(GpView, FromTheSetViewAndBackToMultiStep) {
  ASSERT_EQ(run("set_tempoutputdirectory {" + scratch_.path + "/}").status, TCL_OK);
  ASSERT_EQ(run("set_ui_mode SET").status, TCL_OK);
  const std::string out = captured([&] { EXPECT_TRUE(wh::activate("GPToolModeAction")); });
  EXPECT_NE(out.find("DEBUG: GP Tool Mode Action."), std::string::npos);
  EXPECT_EQ(setvbox, nullptr);
  EXPECT_TRUE(gp_view_shown());
  EXPECT_EQ(kessomode, 4);
  // No analytics file: the view shows an empty image, nothing fails.
  EXPECT_EQ(rhscavaspixbuf, nullptr);
  EXPECT_TRUE(wh::activate("multiStepToolModeAction"));
  EXPECT_FALSE(gp_view_shown());
  EXPECT_EQ(kessomode, 1);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(vpaths[1])), "Multi-Step Path Diff");
}

// A clear drops every view of what it cleared, before another design is loaded and whichever way
// the clear comes: the timing path (over the layout and in the path view), the highlights and
// the global-placement graph, which a later refresh does not bring back from the cleared
// placement's analytics.
TEST_F(GpView, AClearDropsTheViewsOfTheClearedDesign) {
  ASSERT_EQ(run("set_tempoutputdirectory {" + scratch_.path + "/}").status, TCL_OK);
  use_osu();
  ASSERT_EQ(run("load_lib " TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib").status, TCL_OK) << result();
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/tests/data/cellgroups/regbank.v").status, TCL_OK);
  ASSERT_EQ(run("create_clock clk -period 2").status, TCL_OK) << result();
  ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK) << result();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("global_place -solver 4 -gradient 3 -iterations 5").status, TCL_OK) << result();
  ASSERT_EQ(run("report_timing").status, TCL_OK) << result();
  ASSERT_EQ(run("set_ui_draw_path 1").status, TCL_OK);
  ASSERT_EQ(run("report_top_longest_delay_paths -paths 1").status, TCL_OK) << result();
  ASSERT_EQ(run("highlight_component regbank/_044_").status, TCL_OK) << result();
  ASSERT_EQ(run("set_ui_mode GP").status, TCL_OK);
  wh::pump(50);
  ASSERT_TRUE(gp_view_shown());
  ASSERT_NE(rhscavaspixbuf, nullptr);
  {
    std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
    ASSERT_FALSE(pathdrawbuffer.empty());
  }
  ASSERT_FALSE(highlights_empty());
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "before_clear.png")));

  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  wh::pump(50);
  {
    std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
    EXPECT_TRUE(pathdrawbuffer.empty());
  }
  EXPECT_TRUE(topn(TOPN_LONGEST_DELAY).empty());
  EXPECT_TRUE(highlights_empty());
  EXPECT_TRUE(gp_view_shown());
  EXPECT_EQ(rhscavaspixbuf, nullptr);
  EXPECT_FALSE(fs::exists(scratch_.path + "/placementanalytics.temp"));

  // Another design, placed as far as the pins: nothing of the first comes back.
  ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK) << result();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  refreshgpresultsimage();
  wh::pump(50);
  EXPECT_EQ(rhscavaspixbuf, nullptr);
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "after_clear_gp.png")));
  ASSERT_EQ(run("set_ui_mode singlepath").status, TCL_OK);
  wh::pump(50);
  {
    std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
    EXPECT_TRUE(pathdrawbuffer.empty());
  }
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "after_clear_path.png")));
}

}  // namespace
