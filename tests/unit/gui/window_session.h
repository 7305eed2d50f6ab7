// A design session with the window built in the test's own thread (the test is skipped without a
// virtual display), the OSU library loaded, and the window's actions evaluating in the session's
// interpreter.
#pragma once

#include <functional>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "window_harness.h"

class WindowSession : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    if (!window_harness::start()) GTEST_SKIP() << "no virtual display";
    use_osu();
    tclinterp = interp_;
  }
  void TearDown() override {
    tclinterp = nullptr;
    PlacementSession::TearDown();
  }
  // Runs the action and, when the window named `dialogname` shows, fills it, saves its picture
  // as `png` (when named) and answers it with `response`; what was printed, colours removed.
  std::string answer(const char* action, const char* dialogname, std::function<void(GtkWidget*)> fill,
                     gint response = GTK_RESPONSE_OK, const std::string& png = "");
};

// Console text without its colour escapes.
inline std::string plain(const std::string& s) {
  static const std::regex escapes("\x1b\\[[0-9;]*m");
  return std::regex_replace(s, escapes, "");
}

inline std::string WindowSession::answer(const char* action, const char* dialogname,
                                         std::function<void(GtkWidget*)> fill, gint response, const std::string& png) {
  return plain(captured([&] {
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
