// The object properties window and the find dialogs on the adder, with two components renamed
// to hostile names: every button prints what its console command prints given the name as one
// list word, no bracket or dollar in a name is ever evaluated, and the find answers agree with
// the DEF and LEF read by hand.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/find_dialogs.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "gui/highlights.h"
#include "gui/object_properties.h"
#include "gui/view_mapping.h"
#include "shell/evaluation.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;

const char* const kHostile = "adder/x[exec touch pwned];$y";
const char* const kBus = "adder/\\bus[3] ";

class ObjectProperties : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    run("clear_highlights");
    tclinterp = interp_;
  }
  void TearDown() override {
    run("clear_highlights");
    tclinterp = nullptr;
    PlacementSession::TearDown();
  }
  // The adder with two more cells of hostile names, connected and placed like any other.
  void load_renamed_adder() {
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    console({"eco_insert_new_component", "-name", "x[exec touch pwned];$y", "-type", "XOR2X1", "-predecessors",
             "adder/NAND2X1_76/Y adder/NOR2X1_45/Y", "-successors", "{adder/AND2X1_43/A}"});
    console({"eco_insert_new_component", "-name", "\\bus[3] ", "-type", "AOI21X1", "-predecessors",
             "adder/NAND2X1_4/Y adder/NOR2X1_3/Y adder/AND2X1_50/Y", "-successors", "{adder/OR2X1_45/A}"});
    console({"set_component_location", "-coordinate", "100 100", "-orientation", "N", kHostile});
    console({"set_component_location", "-coordinate", "120 100", "-orientation", "N", kBus});
    hashref r;
    ASSERT_TRUE(design[0].components.find(kHostile, r));
    ASSERT_TRUE(design[0].components.find(kBus, r));
  }
  // A command given as its words, as the console would run it with each word quoted.
  std::string console(const std::vector<std::string>& words) {
    return captured([&] {
      Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
      for (const std::string& w : words) Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(w.c_str(), -1));
      Tcl_IncrRefCount(list);
      const int status = Tcl_EvalObjEx(interp_, list, TCL_EVAL_GLOBAL);
      Tcl_DecrRefCount(list);
      // As the console prints it: a failure's ERROR line, printed already, not once more.
      print_command_result(interp_, status);
      fflush(stdout);
    });
  }
  long entry_of(const std::string& name) {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    if (!drawbuffer) return -1;
    for (size_t i = 0; i < drawbuffer->size(); ++i)
      if ((*drawbuffer)[i].kind == DRAW_CELL && (*drawbuffer)[i].name == name) return long(i);
    return -1;
  }
};

// Clicks each named button of the open window, printing a marker before each, then closes it;
// returns the output of each click.
std::vector<std::string> click_all(long index, const std::vector<std::string>& buttons, const std::string& png = "",
                                   int page = 0) {
  std::vector<std::string> out(buttons.size());
  const std::string all = captured([&] {
    wh::Hand hand([&] {
      GtkWidget* dialog = wh::find_window("objectpropertiesdialog");
      if (!dialog) return false;
      gtk_notebook_set_current_page(GTK_NOTEBOOK(wh::find_widget(dialog, "objectpropertiesnotebook")), page);
      if (!png.empty()) wh::save_png(dialog, png);
      for (size_t i = 0; i < buttons.size(); ++i) {
        printf("@@%zu\n", i);
        fflush(stdout);
        GtkWidget* w = wh::find_widget(dialog, buttons[i].c_str());
        if (w) gtk_button_clicked(GTK_BUTTON(w));
        fflush(stdout);
      }
      printf("@@%zu\n", buttons.size());
      fflush(stdout);
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      return true;
    });
    objectpropertieswindow(maincanvas, nullptr, uint64_t(index));
    EXPECT_TRUE(hand.done());
  });
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string a = "@@" + std::to_string(i) + "\n", b = "@@" + std::to_string(i + 1) + "\n";
    const size_t from = all.find(a), to = all.find(b);
    if (from != std::string::npos && to != std::string::npos) out[i] = all.substr(from + a.size(), to - from - a.size());
  }
  return out;
}

TEST_F(ObjectProperties, ButtonsEqualTheirConsoleTwinsForHostileNames) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  ASSERT_EQ(access("pwned", F_OK), -1);
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  load_renamed_adder();
  ASSERT_EQ(run("redraw").status, TCL_OK);
  for (const std::string& name : {std::string(kHostile), std::string(kBus)}) {
    const long index = entry_of(name);
    ASSERT_GE(index, 0) << name;
    const std::vector<std::string> buttons = {"op_report_libcell", "op_report_dimensions", "op_connections",
                                              "op_mlcluster",      "op_cellgroup",         "op_highlight",
                                              "op_gatepins",       "op_fanout",            "op_weights",
                                              "op_highlight"};
    const std::vector<std::string> got = click_all(index, buttons);
    // The console twins, with the name as one word.
    hashref r;
    ASSERT_TRUE(design[0].components.find(name, r));
    const std::string cell = library.libhash.name(design[0].components[r].libcell);
    const std::string out = name + "/Y";
    const std::vector<std::vector<std::vector<std::string>>> twins = {
        {{"list_library_cell_info", cell}},
        {{"list_component", name}},
        {{"list_component_connections_pins_all", "-allios", "-successors", name},
         {"list_component_connections_pins_all", "-allios", "-predecessors", name}},
        {{"list_component_mlclusters", name}},
        {{"list_component", name, "-cluster"}},
        {{"highlight_component", name}},
        {{"list_gatepin", out}},
        {{"list_component_output_gatepin_fanout", out}},
        {{"list_gatepin_timing_weight", out}},
        {{"unhighlight_component", name}},
    };
    ASSERT_EQ(got.size(), twins.size());
    for (size_t i = 0; i < twins.size(); ++i) {
      std::string want;
      for (const auto& words : twins[i]) want += console(words);
      if (buttons[i] == "op_highlight") {
        // The toggle's twin changes the list again: undo it so the next click sees the same state.
        EXPECT_EQ(without_colour(got[i]), without_colour(want)) << buttons[i];
        continue;
      }
      EXPECT_EQ(without_colour(got[i]), without_colour(want)) << name << " " << buttons[i];
      EXPECT_FALSE(got[i].empty()) << buttons[i];
    }
    // The two toggles marked and unmarked the component; the twins did the same once more.
    EXPECT_EQ(highlight_names(), std::vector<std::string>{});
  }
  EXPECT_EQ(access("pwned", F_OK), -1);
  EXPECT_EQ(access((scratch_.path + "/pwned").c_str(), F_OK), -1);
}

TEST_F(ObjectProperties, StatusPictureAndMissingComponent) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  const long index = entry_of("adder/AOI21X1_66");
  ASSERT_GE(index, 0);
  std::vector<std::string> got = click_all(index, {"op_report_status"}, wh::picture(scratch_.path, "object_properties.png"));
  EXPECT_NE(got[0].find("Component adder/AOI21X1_66: \nPlacement Status: Placed.\n"), std::string::npos) << got[0];
  EXPECT_NE(got[0].find("Legal Status: Legally Placed.\n"), std::string::npos) << got[0];
  EXPECT_NE(got[0].find("Fixed Status: No."), std::string::npos) << got[0];
  {
    hashref c;
    ASSERT_TRUE(design[0].components.find("adder/AOI21X1_66", c));
    std::ostringstream fix;
    fix << "set_component_fixed_constraint -coordinate {" << design[0].components[c].x << " "
        << design[0].components[c].y << "} adder/AOI21X1_66";
    ASSERT_EQ(run(fix.str()).status, TCL_OK) << result();
  }
  got = click_all(index, {"op_report_status"});
  EXPECT_NE(got[0].find("Fixed Status: Yes."), std::string::npos) << got[0];

  // Three inputs and one output on the 380 x 320 picture.
  const std::vector<pin_anchor> anchors = timing_picture_anchors("adder/AOI21X1_66", 380, 320);
  hashref r;
  ASSERT_TRUE(design[0].components.find("adder/AOI21X1_66", r));
  const libcell_record& cell = library.libhash[design[0].components[r].libcell];
  std::vector<int> inputs, outputs;
  for (size_t i = 0; i < cell.pins.size(); ++i) {
    if (cell.pins[i].direction == LIBPIN_INPUT) inputs.push_back(anchors[i].y);
    if (cell.pins[i].direction == LIBPIN_OUTPUT) outputs.push_back(anchors[i].y);
  }
  EXPECT_EQ(inputs, (std::vector<int>{75, 155, 235}));
  EXPECT_EQ(outputs, (std::vector<int>{144}));
  // The picture shows yellow squares there.
  const std::string png = wh::picture(scratch_.path, "object_properties_timing.png");
  GdkPixbuf* picture = nullptr;
  captured([&] {
    wh::Hand hand([&] {
      GtkWidget* dialog = wh::find_window("objectpropertiesdialog");
      if (!dialog) return false;
      gtk_notebook_set_current_page(GTK_NOTEBOOK(wh::find_widget(dialog, "objectpropertiesnotebook")), 1);
      wh::pump(100);
      wh::save_png(dialog, png);
      GtkWidget* area = wh::find_widget(dialog, "op_timingarea");
      if (area && area->window)
        picture = gdk_pixbuf_get_from_drawable(nullptr, area->window, nullptr, 0, 0, 0, 0, 380, 320);
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
      return true;
    });
    objectpropertieswindow(maincanvas, nullptr, uint64_t(index));
  });
  ASSERT_NE(picture, nullptr);
  const int stride = gdk_pixbuf_get_rowstride(picture), channels = gdk_pixbuf_get_n_channels(picture);
  const guchar* px = gdk_pixbuf_get_pixels(picture);
  auto yellow = [&](int x, int y) {
    const guchar* p = px + y * stride + x * channels;
    return p[0] > 200 && p[1] > 200 && p[2] < 60;
  };
  // Inside each square (19 x 16 from its corner), off the arcs that start at its centre.
  for (size_t i = 0; i < cell.pins.size(); ++i) {
    if (anchors[i].x >= 0) {
      EXPECT_TRUE(yellow(anchors[i].x + 3, anchors[i].y + 3)) << cell.pins[i].name;
    }
  }
  g_object_unref(picture);

  // A display-list entry whose component has gone: its line, and no window.
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    (*drawbuffer)[size_t(index)].name = "nope";
  }
  const std::string out = without_colour(captured([&] { objectpropertieswindow(maincanvas, nullptr, uint64_t(index)); }));
  EXPECT_NE(out.find("ERROR: Specified Component nope, does not exist!"), std::string::npos) << out;
}

// Find Gate and Find Net: the component's area and location against the DEF and LEF text, an
// I/O pin, the refusals, and the completion's minimum key length.
TEST_F(ObjectProperties, FindAnswersAgreeWithTheFiles) {
  EXPECT_EQ(completion_minimum_key_length({std::string(10, 'a'), std::string(11, 'b'), std::string(15, 'c')}), 11);
  EXPECT_EQ(completion_minimum_key_length({}), 0);
  std::string out = without_colour(captured([] { find_gate_report("nope"); }));
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  out = without_colour(captured([] { find_gate_report("adder/NAND2X1_76"); }));
  // PLACED ( 10800 8000 ) FS, DIEAREA corner (-20000, -16000), 100 units; NAND2X1 is 2.4 x 10.
  EXPECT_NE(out.find("Component: adder/NAND2X1_76\nLibrary Cell Type: NAND2X1\nComponent Orientation: FS\n"
                     "Area = 24.000, Layout Location: (308.000, 240.000)\n"),
            std::string::npos)
      << out;
  out = without_colour(captured([] { find_gate_report("nope"); }));
  EXPECT_NE(out.find("Searching for Component \"nope\":\nERROR: Unable to find Component nope."), std::string::npos)
      << out;
  out = without_colour(captured([] { find_net_report("nope"); }));
  EXPECT_NE(out.find("ERROR: Unable to find Gate Pin/Net nope."), std::string::npos) << out;
  out = without_colour(captured([] { find_net_report("adder/NAND2X1_76/Y"); }));
  EXPECT_NE(out.find("Gate Pin: adder/NAND2X1_76/Y\nConnections: ("), std::string::npos) << out;
  EXPECT_NE(out.find("adder/AOI21X1_57/A (no delay info)\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// A right-click at the mapped centre of a cell, zoomed in far enough to pick, opens the window of
// that cell; before zooming in it asks for more zoom and opens nothing.
TEST_F(ObjectProperties, RightClickOpensTheCellUnderThePointer) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  hashref c;
  ASSERT_TRUE(design[0].components.find("adder/AOI21X1_66", c));
  const ComponentRec rec = design[0].components[c];
  auto centre = [&](double& X, double& Y) {
    const ViewParams p = current_view_params();
    const ViewMapping m = compute_view_mapping(p);
    const CanvasShape s = map_box(p, m, rec.x, rec.y, 3.2, 10);
    X = s.X + s.A / 2.0, Y = s.Y + s.B / 2.0;
  };
  auto right_click = [&](std::string& opened) {
    double X = 0, Y = 0;
    centre(X, Y);
    return captured([&] {
      wh::Hand hand([&] {
        GtkWidget* dialog = wh::find_window("objectpropertiesdialog");
        if (!dialog) return false;
        opened = gtk_label_get_text(GTK_LABEL(wh::find_widget(dialog, "op_cellname")));
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
        return true;
      }, 2);
      GdkEventButton e{};
      e.type = GDK_BUTTON_PRESS;
      e.window = maincanvas->window;
      e.x = X, e.y = Y;
      e.button = 3;
      mousebutton(maincanvas, &e, nullptr);
    });
  };
  std::string opened;
  std::string out = right_click(opened);
  EXPECT_NE(out.find("INFO: Please zoom-in further"), std::string::npos) << out;
  EXPECT_EQ(opened, "");
  const double saved = zoomscale;
  zoomscale = 8;
  out = right_click(opened);
  zoomscale = saved;
  EXPECT_NE(out.find("INFO: Selected Component is adder/AOI21X1_66."), std::string::npos) << out;
  EXPECT_EQ(opened, "adder/AOI21X1_66");
}

}  // namespace

namespace {

// The rows the completion holds for what stands in the entry of an open find dialog.
std::vector<std::string> completion_rows(GtkWidget* entry) {
  std::vector<std::string> rows;
  GtkTreeModel* model = gtk_entry_completion_get_model(gtk_entry_get_completion(GTK_ENTRY(entry)));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    rows.emplace_back(text);
    g_free(text);
  }
  return rows;
}

// Find Net's completion is filled once the minimum key length is typed, with every gatepin whose
// name begins with those characters in any case, in table order, and nothing before; Find Gate's
// the same over components.
TEST_F(ObjectProperties, FindCompletionOffersEveryNameOfThePrefixTyped) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  struct Case {
    const char* dialog;
    bool gatepins;
  };
  for (const Case& c : {Case{"findnetdialog", true}, Case{"findgatedialog", false}}) {
    SCOPED_TRACE(c.dialog);
    std::vector<std::string> names;
    auto collect = [&](auto& table) { table.for_each([&](hashref r, const auto&) { names.push_back(table.name(r)); }); };
    if (c.gatepins)
      collect(design[0].gatepins);
    else
      collect(design[0].components);
    const int m = completion_minimum_key_length(names);
    ASSERT_GT(m, 3);
    c.gatepins ? findnetaction() : findgateaction();
    wh::pump();
    GtkWidget* dialog = wh::find_window(c.dialog);
    ASSERT_NE(dialog, nullptr);
    GtkWidget* entry = wh::find_widget(dialog, (std::string(c.dialog) + "entry").c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(gtk_entry_completion_get_minimum_key_length(gtk_entry_get_completion(GTK_ENTRY(entry))), m);
    // A name at least m long, typed one short of m, then at m in upper case, then changed.
    std::string name;
    for (const std::string& n : names)
      if (int(n.size()) > m) {
        name = n;
        break;
      }
    ASSERT_FALSE(name.empty());
    gtk_entry_set_text(GTK_ENTRY(entry), name.substr(0, size_t(m - 1)).c_str());
    EXPECT_TRUE(completion_rows(entry).empty());
    for (const std::string& typed : {name.substr(0, size_t(m)), std::string(name.size() > 6 ? "ADDER/" : "") + name.substr(6, size_t(m - 6)) + "x", names.back()}) {
      std::string prefix = typed.substr(0, size_t(m));
      std::vector<std::string> expected;
      for (const std::string& n : names)
        if (n.size() >= prefix.size() && g_ascii_strncasecmp(n.c_str(), prefix.c_str(), prefix.size()) == 0)
          expected.push_back(n);
      gtk_entry_set_text(GTK_ENTRY(entry), typed.c_str());
      EXPECT_EQ(completion_rows(entry), expected) << typed;
      EXPECT_FALSE(expected.empty());
    }
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    wh::pump();
  }
}

}  // namespace
