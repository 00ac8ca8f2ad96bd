// The message loop of the one user-interface thread: the queue, dispatching,
// pumping (DoEvents), nested modal loops and idle waits that block until
// there is work (a message, a due timer, a ready file descriptor) instead of
// spinning.
#pragma once

#include <functional>

#include "platform/base/WinTypes.h"
#include "platform/win/Clock.h"

namespace win {

using namespace win32;

struct MSG {
  HWND hwnd = 0;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;  // GetTickCount when the message was queued
  POINT pt;        // cursor position in screen coordinates when it was queued
};

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Calls the window procedure at once and returns its result; 0 for a window
// that does not exist.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message; FALSE when hwnd is neither 0 nor a window.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Asks every running loop to end: GetMessage returns 0 and modal loops return.
void PostQuitMessage(int exitCode);
bool QuitRequested();
int QuitExitCode();

// Takes the next message in queue order (posted messages and input, then
// paint, then due timers). hwnd 0 and a 0..0 range take anything; a window
// filter also takes its descendants' messages. FALSE when there is none.
BOOL PeekMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits for the next message; returns 0 for WM_QUIT, -1 when no message can
// ever come (a virtual clock, no timers, no input source), else nonzero.
int GetMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax);
// Calls the window procedure (or the timer's callback for WM_TIMER).
LRESULT DispatchMessage(const MSG* msg);

// Runs every queued message, pending paints and due timers once, and polls
// the wait sources. Returns true when it ran anything. Messages queued while
// it runs are run too (it stops when the queue is empty).
bool DoEvents();

// The program's main loop: pumps and waits until a quit is requested or
// nothing can ever wake the loop again; returns the quit exit code.
int RunMessageLoop();

// Why WaitForWork returned.
enum class Wake {
  Work,      // a message, a due timer or a ready wait source
  Deadline,  // the deadline passed (on a virtual clock: time was moved to it)
  Starved,   // a virtual clock with nothing that could ever wake the loop
};

// Blocks until there is work or the deadline passes; never busy-waits. On a
// virtual clock with nothing queued, time moves to the earlier of the next
// timer and the deadline (after giving ready file descriptors a short real
// wait, see SetFdGrace), so loops make progress without sleeping.
Wake WaitForWork(TimePoint deadline = kForever);

// One pass of a pumping wait: DoEvents and, when that ran nothing, a wait
// for work or the deadline. Code that polls a condition while keeping the
// windows alive loops on this rather than on DoEvents alone, which would
// spin (and never let a virtual clock move). Work when DoEvents ran something.
Wake PumpOnce(TimePoint deadline = kForever);

// Pumps until done() is true (checked before each pass) or a quit is
// requested or the loop is abandoned. `hwnd` names the window that the loop
// is modal for (0 for none); in headless runs the modal responder is told
// about it once before the first pass. Returns true when done() ended it.
bool RunModalLoop(HWND hwnd, const std::function<bool()>& done);
// Depth of running modal loops (0 outside).
int ModalLoopDepth();
// Makes every running modal loop return false (tests that give up on a
// dialog; the scripted responder uses it for unexpected windows).
void AbandonModalLoops();

// Moves a virtual clock forward by d, running due timers and queued messages
// at each timer's due time in order, then at the end. Does nothing useful on
// the real clock except pumping once.
void AdvanceTime(Duration d);

// ---- wait sources: file descriptors the loop also waits on (sockets) ----
using WaitCallback = std::function<void(int fd, short revents)>;
// Registers fd with poll() events (POLLIN, POLLOUT); the callback runs from
// DoEvents when the descriptor is ready. Returns an id > 0.
int AddWaitSource(int fd, short events, WaitCallback callback);
// Changes the events a source waits for.
void SetWaitSourceEvents(int id, short events);
void RemoveWaitSource(int id);
// How long (real time) a virtual-clock wait gives registered descriptors to
// become ready before virtual time moves on. Default 20 ms.
void SetFdGrace(Duration realWait);

}  // namespace win
