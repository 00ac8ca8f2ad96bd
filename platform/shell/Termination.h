// The end of the program asked for by a signal: the first SIGTERM asks every
// running loop to end (as a quit does: transfers stop, dialogs close, the
// main loop returns), through a pipe the message loop waits on, so the
// request is seen however deep the loop is nested. A second SIGTERM ends the
// process at once.
#pragma once

namespace shellapi {

// Installs the handler (again after a second one has ended its turn); false
// when the pipe or the handler could not be set up.
bool QuitOnTermination();

// The same for SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed
// terminal), for programs whose end must run its own course (a setup rolls
// back); a second signal of the same kind ends the process at once.
bool QuitOnEndSignals();
// The signal that asked for the end, or 0.
int EndSignal();

}  // namespace shellapi
