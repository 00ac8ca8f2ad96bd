// The web engine for a test program: a private Xvfb display, started once
// and ended with the program, and the engine started on it.
#pragma once

#include <string>

namespace webtest {

// Starts Xvfb on a display number it picks itself (-displayfd), so that
// test programs running side by side never share one; its pid, or -1.
int StartDisplay(std::string* display);

// Once per program: the display (DISPLAY names it from then on) and the
// engine. False, with the reason, when either cannot start. Call it before
// the first browser is made: the engine does not start twice.
bool StartEngine(std::string* why);

// The time a page's process may leave a probe unanswered before it is
// ended, in tests: a page started on a machine busy with many test programs
// may take seconds to answer. Tests of the watch set their own limit and
// put this one back.
constexpr int kUnresponsiveLimitMs = 30000;

// Whether StartEngine has started them.
bool EngineStarted();

// Before each test that made the window system anew: the engine's main
// context is pumped by the new message loop.
void PrepareEngine();

}  // namespace webtest
