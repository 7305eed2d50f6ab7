// A design session with the window built in the test's own thread (the test is skipped without a
// virtual display), the OSU library loaded, and the window's actions evaluating in the session's
// interpreter.
#pragma once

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
};

// Console text without its colour escapes.
inline std::string plain(const std::string& s) {
  static const std::regex escapes("\x1b\\[[0-9;]*m");
  return std::regex_replace(s, escapes, "");
}
