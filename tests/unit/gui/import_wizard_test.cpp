// The import wizard: the clear-everything question, the second opening, the synthesis pair
// rule, the LEF selection limits, and Apply loading each step as the console loads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "gui/dialogs/import_wizard.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kReport = kDesignData + "opensta/aes_core_report_checks_full.txt";
const std::string kSdf = kDesignData + "opensta/s27_write_sdf.sdf";
const std::string kAdderDef = kDesignData + "def/adder_qflow.def";
const std::string kTechLef = kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef";
const std::string kMacroLef = kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef";

class ImportWizard : public WindowSession {
 protected:
  void TearDown() override {
    if (import_wizard_open()) wizardclose();
    run("set_flowstep 0");
    WindowSession::TearDown();
  }
  // Opens the wizard with nothing loaded.
  void open_empty() {
    ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
    captured([] { wh::activate("ImportWizardAction"); });
    ASSERT_TRUE(import_wizard_open());
  }
  GtkAssistant* wizard() { return GTK_ASSISTANT(wh::find_window("importwizard")); }
  // Runs `body`, answering the error box it shows: the box's text ("" when none).
  std::string box_of(const std::function<void()>& body, std::string* out = nullptr) {
    std::string box;
    auto hand = wh::answer_error_box(box);
    const std::string o = without_colour(captured(body));
    wh::pump(60);
    if (out) *out = o;
    return box;
  }
  std::string step_def(int step, const std::string& name) {
    EXPECT_EQ(run("set_flowstep " + std::to_string(step)).status, TCL_OK);
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run("save_def -nets " + f).status, TCL_OK);
    run("set_flowstep 0");
    return without_comments(read_file(f));
  }
};

TEST_F(ImportWizard, QuestionThenOneWizardAtATime) {
  // Data loaded (the OSU LEF): Cancel keeps them.
  auto answer = [&](gint response) {
    return without_colour(captured([&] {
      wh::Hand hand([&] {
        GtkWidget* q = wh::find_window("importwizardquestion");
        if (!q) return false;
        gtk_dialog_response(GTK_DIALOG(q), response);
        return true;
      });
      wh::activate("ImportWizardAction");
      EXPECT_TRUE(hand.done());
    }));
  };
  EXPECT_EQ(answer(GTK_RESPONSE_CANCEL), "INFO: Aborting Import Wizard.\n");
  EXPECT_FALSE(import_wizard_open());
  EXPECT_EQ(lefloaded, 1);
  const std::string out = answer(GTK_RESPONSE_OK);
  EXPECT_NE(out.find("INFO: Clearing Design data for Synthesis Step.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Clearing Design data for Post-Routing Step.\n"), std::string::npos) << out;
  EXPECT_EQ(lefloaded, 0);
  ASSERT_TRUE(import_wizard_open());
  wh::save_png(GTK_WIDGET(wizard()), wh::picture(scratch_.path, "importwizard.png"));
  EXPECT_EQ(box_of([] { wh::activate("ImportWizardAction"); }), "ERROR: Import Wizard is already active.\n");
  EXPECT_TRUE(import_wizard_open());
}

TEST_F(ImportWizard, AnUnbalancedSynthesisPairRestartsAtTheWelcomePage) {
  open_empty();
  EXPECT_EQ(wizardfileselected(WIZARD_STA, 0, kReport), 0);
  gtk_assistant_set_current_page(wizard(), 1);
  EXPECT_EQ(box_of([&] { gtk_assistant_set_current_page(wizard(), 2); }),
            "ERROR: You must specify either both a Synthesis STA Report file and a Synthesis SDF, or none to skip this "
            "step.\n\nRestarting the Import Wizard.\n");
  EXPECT_EQ(gtk_assistant_get_current_page(wizard()), 0);
  // A file that does not open is named in the box and forgotten.
  std::string out;
  EXPECT_EQ(box_of([&] { EXPECT_EQ(wizardfileselected(WIZARD_DEF, 1, scratch_.file("none.def")), -1); }, &out),
            "ERROR: Unable to open Placement DEF File.\n");
  EXPECT_EQ(out, "ERROR: Unable to open file " + scratch_.file("none.def") + ".\n");
}

TEST_F(ImportWizard, LefSelectionLimitsAndATechnologyFileInASelection) {
  open_empty();
  std::string out;
  EXPECT_EQ(box_of([&] { EXPECT_EQ(wizardlefselection(std::vector<std::string>(101, kOsuLef)), -1); }, &out),
            "ERROR: Too many LEF Files Selected!");
  EXPECT_NE(out.find("ERROR: Too many LEF Files Selected. Supported maximum in current version is 100.\n"),
            std::string::npos);
  EXPECT_EQ(box_of([&] { EXPECT_EQ(wizardlefselection(std::vector<std::string>(100, kOsuLef)), 0); }), "");
  // A technology file is part of a selection; alone it is no library.
  EXPECT_EQ(box_of([&] { EXPECT_EQ(wizardlefselection({kTechLef, kMacroLef}), 0); }), "");
  EXPECT_EQ(box_of([&] { EXPECT_EQ(wizardlefselection({kTechLef}), -1); }), "ERROR: LEF File Error!");
  EXPECT_EQ(lefloaded, 0);
}

TEST_F(ImportWizard, ApplyLoadsEachStepAsTheConsoleDoes) {
  ASSERT_EQ(run("set_flowstep 1").status, TCL_OK);
  ASSERT_EQ(run("load_def " + kAdderDef).status, TCL_OK);
  const std::string console = step_def(1, "console.def");
  ASSERT_EQ(run("set_flowstep 1").status, TCL_OK);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  run("set_flowstep 0");

  open_empty();
  EXPECT_EQ(wizardfileselected(WIZARD_STA, 0, kReport), 0);
  EXPECT_EQ(wizardfileselected(WIZARD_SDF, 0, kSdf), 0);
  gtk_assistant_set_current_page(wizard(), 1);
  std::string out = without_colour(captured([&] { gtk_assistant_set_current_page(wizard(), 2); }));
  EXPECT_NE(out.find("SDF and STA report files contain "), std::string::npos) << out;
  EXPECT_EQ(wizardlefselection({kOsuLef}), 0);
  gtk_assistant_set_current_page(wizard(), 3);
  EXPECT_EQ(wizardfileselected(WIZARD_DEF, 1, kAdderDef), 0);
  // A truncated DEF of another step loads nothing there.
  const std::string cut = scratch_.file("cut.def");
  write_file(cut, read_file(kAdderDef).substr(0, 20000));
  EXPECT_EQ(wizardfileselected(WIZARD_DEF, 2, cut), 0);
  captured([&] { gtk_assistant_set_current_page(wizard(), 4); });
  wh::save_png(GTK_WIDGET(wizard()), wh::picture(scratch_.path, "importwizard_summary.png"));
  out = without_colour(captured([&] {
    g_signal_emit_by_name(wizard(), "apply");
    wizardclose();
  }));
  EXPECT_NE(out.find("INFO: Reading Design data for Synthesis Flow Step.\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Reading LEF Technology File(s).\n"), std::string::npos);
  EXPECT_FALSE(import_wizard_open());
  EXPECT_EQ(staloaded[0], 1);
  EXPECT_EQ(sdfloaded[0], 1);
  EXPECT_GT(numpaths(0), 0u);
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(defloaded[1], 1);
  EXPECT_EQ(step_def(1, "wizard.def"), console);
  EXPECT_EQ(defloaded[2], 0);
  EXPECT_EQ(flowdata[2], 0);
}

TEST_F(ImportWizard, SkippingPhysicalDataBuildsEmptyLefTables) {
  open_empty();
  gtk_assistant_set_current_page(wizard(), 2);
  captured([] { gtk_button_clicked(GTK_BUTTON(wh::find_widget(wh::find_window("importwizard"), "wizardskipbutton"))); });
  EXPECT_EQ(gtk_assistant_get_current_page(wizard()), 4);
  captured([&] {
    g_signal_emit_by_name(wizard(), "apply");
    wizardclose();
  });
  EXPECT_EQ(lefloaded, 1);
  EXPECT_EQ(library.librarycompnum(), 0u);
  EXPECT_EQ(flowdata[0], 0);
}

}  // namespace
