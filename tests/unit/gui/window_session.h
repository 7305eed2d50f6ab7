// A design session with the window built in the test's own thread (the test is skipped without a
// virtual display), the OSU library loaded, and the window's actions evaluating in the session's
// interpreter.
#pragma once

#include <functional>
#include <string>

#include "../placement/placement_session.h"
#include "window_harness.h"

// The session; answer() and refusal() drive an action's dialog or its error box.
class WindowSession : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    if (!window_harness::start()) GTEST_SKIP() << "no virtual display";
    use_osu();
    tclinterp = interp_;
  }
  void TearDown() override {
    // The window outlives the test: a GP view left by a global placement run would redraw its
    // graphs on every step of the runs of later tests.
    if (qelwindow) run("set_ui_mode singlepath");
    tclinterp = nullptr;
    PlacementSession::TearDown();
  }
  // Runs the action, fills its dialog and presses `response`; what was printed.
  std::string answer(const char* action, const char* dialogname, std::function<void(GtkWidget*)> fill,
                     gint response = GTK_RESPONSE_OK, const std::string& png = "") {
    return without_colour(captured([&] {
      window_harness::Hand hand([&] {
        GtkWidget* dialog = window_harness::find_window(dialogname);
        if (!dialog) return false;
        fill(dialog);
        if (!png.empty()) window_harness::save_png(dialog, window_harness::picture(scratch_.path, png));
        gtk_dialog_response(GTK_DIALOG(dialog), response);
        return true;
      });
      window_harness::activate(action);
      EXPECT_TRUE(hand.done()) << action;
    }));
  }
  // Runs an action that refuses: its error box's text; what it printed goes to `out`.
  std::string refusal(const char* action, std::string& out, const std::string& png = "") {
    std::string box;
    auto hand = window_harness::answer_error_box(box, png.empty() ? "" : window_harness::picture(scratch_.path, png));
    out = without_colour(captured([&] { window_harness::activate(action); }));
    hand->wait();
    return box;
  }
  std::string saved(const std::string& command, const std::string& name) {
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run(command + " " + f).status, TCL_OK) << command;
    return without_comments(read_file(f));
  }
  static void set(GtkWidget* d, const char* name, double v) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(window_harness::find_widget(d, name)), v);
  }
};
