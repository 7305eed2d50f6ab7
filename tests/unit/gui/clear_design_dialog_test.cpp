// The clear-design question: Cancel and a closed window change nothing, OK clears the current
// step (and the library when asked), an empty step only says which step it cleared.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "gui/dialogs/clear_design_dialog.h"
#include "gui/hierarchy_browser.h"
#include "netlist/design/design_state.h"
#include "placement/displaylist/drawbuffer.h"
#include "timing/library/liberty_loader.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

class ClearDesignDialog : public WindowSession {
 protected:
  void SetUp() override {
    WindowSession::SetUp();
    if (IsSkipped()) return;
    savedstep_ = currentflowstep;
    currentflowstep = 1;
  }
  void TearDown() override {
    currentflowstep = savedstep_;
    WindowSession::TearDown();
  }
  // Asks the question, answers it with `response`; the printed text, the result in `result`.
  std::string ask(gint response, int keeplibrary, int& result, const std::string& png = "") {
    std::string message;
    const std::string out = without_colour(captured([&] {
      wh::Hand hand([&] {
        GtkWidget* dialog = wh::find_window("cleardesigndatadialog");
        if (!dialog) return false;
        message = wh::message_text(dialog);
        if (!png.empty()) wh::save_png(dialog, wh::picture(scratch_.path, png));
        gtk_dialog_response(GTK_DIALOG(dialog), response);
        return true;
      });
      result = cleardesigndatadialog("Design data exist. Clear them?", keeplibrary);
      EXPECT_TRUE(hand.done());
    }));
    EXPECT_EQ(message, "Design data exist. Clear them?");
    return out;
  }
  void load_adder() {
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    ASSERT_EQ(run("redraw").status, TCL_OK);
    create_hierarchybrowser_tree(1);
  }
  int savedstep_ = 1;
};

TEST_F(ClearDesignDialog, RefusalsChangeNothing) {
  load_adder();
  const std::string before = run("save_def " + scratch_.file("before.def")).out;
  struct Case {
    gint response;
    const char* line;  // printed, or null for silence
  } cases[] = {{GTK_RESPONSE_CANCEL, "INFO: Aborting Loading Data.\n"}, {GTK_RESPONSE_DELETE_EVENT, nullptr}};
  for (const Case& c : cases) {
    int result = 0;
    const std::string out = ask(c.response, 0, result, c.line ? "cleardesigndatadialog.png" : "");
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, c.line ? c.line : "");
    EXPECT_EQ(flowdata[1], 1);
    EXPECT_EQ(defloaded[1], 1);
    EXPECT_EQ(lefloaded, 1);
    EXPECT_GT(drawbuffersize(), 0u);
    EXPECT_FALSE(uimodulelist.empty());
  }
  run("save_def " + scratch_.file("after.def"));
  EXPECT_EQ(without_comments(read_file(scratch_.file("before.def"))), without_comments(read_file(scratch_.file("after.def"))));
}

TEST_F(ClearDesignDialog, OkOnAnEmptyStepOnlyNamesIt) {
  int result = 1;
  const std::string out = ask(GTK_RESPONSE_OK, 0, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, "INFO: Clearing Design data for Placement Step.\nINFO: LEF/LIB Library Data Removed.\n");
  EXPECT_EQ(lefloaded, 0);
  EXPECT_EQ(libloaded, 0);
  EXPECT_TRUE(leffilenames.empty());
}

TEST_F(ClearDesignDialog, OkClearsTheStepAndKeepsTheLibraryWhenAsked) {
  load_adder();
  wizardchoices.deffilenames[2] = "chosen.def";
  wizardchoices.deffileexist[2] = 1;
  wizardchoices.leffileexist[0] = 1;
  int result = 1;
  const std::string out = ask(GTK_RESPONSE_OK, 1, result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(out, "INFO: Clearing Design data for Placement Step.\nINFO: Design Data Removed.\n");
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(flowdata[1], 0);
  EXPECT_EQ(defloaded[1], 0);
  EXPECT_EQ(verilogloaded[1], 0);
  EXPECT_EQ(drawbuffersize(), 0u);
  EXPECT_TRUE(uimodulelist.empty());
  EXPECT_TRUE(wizardchoices.deffilenames[2].empty());
  EXPECT_EQ(wizardchoices.deffileexist[2], 0);
  EXPECT_EQ(wizardchoices.leffileexist[0], 0);
  // The step is empty: a new load goes in as into a fresh session.
  EXPECT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
}

}  // namespace
