// What the parts of EngineView share inside this folder: the engine's
// objects of one view, the process's engine state and the helpers that
// translate between the engine's types and ours. Never included outside.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/webengine/EngineView.h"
#include "platform/webengine/GlibPump.h"

namespace webengine {

// The process's engine: started once.
struct EngineShared {
  bool started = false;
  std::string failure;
  WebKitWebContext* context = nullptr;
  std::string observerScript;
  // Page processes are confined by the engine's sandbox (bubblewrap).
  bool sandboxed = false;
  // A page process that has not answered for this long is ended.
  int unresponsiveMs = 5000;
};
EngineShared& Shared();

// The program's own script world, out of the pages' reach.
inline constexpr const char* kWorld = "kv";
inline constexpr const char* kFrameHandler = "kvFrame";
inline constexpr const char* kObserverHandler = "kvObserver";
inline constexpr const char* kResendHandler = "kvResend";


struct EngineView::Impl : std::enable_shared_from_this<Impl> {
  explicit Impl(EngineClient& c) : client(c) {}

  EngineClient& client;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  bool stopping = false;

  // ---- snapshot (EngineSnapshot.cpp) ----
  cairo_surface_t* picture = nullptr;  // the last copy of the window's pixels
  GdkRectangle damage{0, 0, 0, 0};     // redrawn since that copy
  bool dirty = true;

  // ---- navigation (EnginePolicy.cpp) ----
  // The status of an error response refused for the main frame, reported
  // with the failure that refusing it causes.
  int refusedStatus = 0;
  std::string refusedUrl;
  std::vector<WebKitPolicyDecision*> pending;
  // Between a main-frame load's start and its commit (or end).
  bool provisional = false;
  // The last failed load of the main frame had committed its page.
  bool failedCommitted = false;
  // Addresses of navigations let go whose load has not started yet: a
  // frame's that then fails is told (the engine tells only the page's),
  // unless another page has committed since it started.
  std::deque<std::string> navigated;
  unsigned commits = 0;
  // The history entry shown when Back or Forward was last asked for (a
  // reference held), and the address of the entry it goes to: a frame's
  // form answer that is not sent again leaves the history where it was.
  WebKitBackForwardListItem* historyFrom = nullptr;
  std::string historyTo;
  void GoTo(WebKitBackForwardListItem* item);
  void KeepHistory();
  void EndHistoryStep();

  // ---- the page process's health (EnginePolicy.cpp) ----
  guint healthTimer = 0;
  int64_t pingSent = 0;  // monotonic µs of the unanswered probe, 0 for none
  int64_t unresponsiveSince = 0;
  int64_t lastTick = 0;
  // A page committed in the view's process since it started (before that,
  // the process may still be starting).
  bool committed = false;
  unsigned pages = 0;  // pages committed so far
  bool endedUnresponsive = false;
  int waiting = 0;  // requests of the page that hold its process (a script dialog)

  // ---- input (EngineInput.cpp) ----
  guint32 buttonsDown = 0;
  // Key events (and mouse events that came after them) wait here and go to
  // the engine a few milliseconds apart: the engine drops keys that follow
  // each other without a pause.
  std::deque<GdkEvent*> keys;
  guint keyTimer = 0;
  // The engine hands mouse events to the page one at a time and keys on a
  // path of their own, so a key sent at once could overtake the click
  // before it (and land in the field that had the focus). Keys wait until
  // the page has answered one script round trip more than mouse events were
  // sent: each answer comes after the page took the mouse event before it.
  int unsettled = 0;  // mouse events not yet known to be taken
  bool tripping = false;
  bool keySent = false;  // a key went to the engine since the last mouse event

  void SendMouse(GdkEvent* ev);
  void DeliverMouse(GdkEvent* ev);
  void Trip();
  void QueueKey(GdkEvent* ev);
  void SendKey();
  void Send(GdkEvent* ev);
  GdkWindow* Target() const { return view ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr; }

  // Hands a call to the client after the current dispatch, if the view lives.
  template <typename F>
  void Later(F f) {
    std::weak_ptr<Impl> weak = weak_from_this();
    Defer([weak, f = std::move(f)]() {
      if (auto self = weak.lock()) f(*self);
    });
  }
};

// Signal handlers of each concern, connected to a new view.
void ConnectPolicy(EngineView::Impl& m);
void ConnectRequests(EngineView::Impl& m);
void ConnectSnapshot(EngineView::Impl& m);
// Starts and stops the watch on the page process's answers.
void WatchHealth(EngineView::Impl& m);
void StopHealth(EngineView::Impl& m);

// The program's way of drawing pages (fonts, hinting, charset).
void SetPageLook(WebKitSettings* settings);

// "Name: value" lines, CR LF separated.
std::string HeaderText(SoupMessageHeaders* headers);
void AddHeaders(WebKitURIRequest* request, const std::string& headers);

}  // namespace webengine
