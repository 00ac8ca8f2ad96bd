#include "platform/webengine/EngineView.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>

#include "platform/webengine/EngineContext.h"
#include "platform/webengine/GlibPump.h"

namespace webengine {

namespace {

struct Shared {
  bool started = false;
  std::string failure;
  WebKitWebContext* context = nullptr;
  std::string observerScript;
};

Shared& S() {
  static Shared s;
  return s;
}

constexpr const char* kWorld = "kv";
constexpr guint kKeyPause = 15;  // milliseconds between key events
constexpr const char* kFrameHandler = "kvFrame";
constexpr const char* kObserverHandler = "kvObserver";
constexpr const char* kResendHandler = "kvResend";

// In every frame, in the program's own world: forms sent with POST, and the
// links and GET forms of frames, ask the host where they go before they go
// (a page's own handlers have run and not stopped them). A POST form is then
// sent again by the engine with its body; a frame navigates itself.
constexpr const char* kResendScript = R"JS(
(function () {
  var top = window === window.top;
  var ask = function (method, url, go) {
    try {
      window.webkit.messageHandlers.kvResend.postMessage(method + ' ' + (top ? '1' : '0') + ' ' + url)
        .then(function (to) { if (to) go(to); }, function () {});
    } catch (e) {}
  };
  var own = function (t) { return !t || t === '_self'; };
  window.addEventListener('submit', function (e) {
    var f = e.target;
    if (e.defaultPrevented || !(f instanceof HTMLFormElement) || !own(f.getAttribute('target'))) return;
    if (f.kvPass) { f.kvPass = false; return; }
    var post = (f.method || '').toLowerCase() === 'post';
    if (!post && top) return;
    var submitter = e.submitter || null;
    var url = f.action;
    if (!post) {
      var u = new URL(url, location.href);
      u.search = new URLSearchParams(new FormData(f, submitter)).toString();
      url = u.href;
    }
    e.preventDefault();
    ask(post ? 'POST' : 'GET', url, function (to) {
      if (!post) { location.href = to; return; }
      f.action = to;
      f.kvPass = true;
      f.requestSubmit(submitter);
    });
  });
  if (!top) window.addEventListener('click', function (e) {
    if (e.defaultPrevented || e.button !== 0 || e.ctrlKey || e.shiftKey || e.altKey || e.metaKey) return;
    var a = e.target && e.target.closest ? e.target.closest('a[href]') : null;
    if (!a || !own(a.getAttribute('target')) || !/^https?:/i.test(a.href)) return;
    e.preventDefault();
    ask('GET', a.href, function (to) { location.href = to; });
  });
})();
)JS";
constexpr const char* kObserverPrelude =
    "(function(){var kvObserver=function(j){try{window.webkit.messageHandlers.kvObserver.postMessage(j);}catch(e){}};\n";

// Reports each frame's completed load; runs in the program's own world, so
// pages cannot reach the handler.
constexpr const char* kFrameScript = R"JS(
(function () {
  function send() {
    try { window.webkit.messageHandlers.kvFrame.postMessage((window === window.top ? '1 ' : '0 ') + location.href); } catch (e) {}
  }
  if (document.readyState === 'complete') send(); else window.addEventListener('load', send);
})();
)JS";

std::string HeaderText(SoupMessageHeaders* headers) {
  std::string text;
  if (!headers) return text;
  SoupMessageHeadersIter it;
  soup_message_headers_iter_init(&it, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&it, &name, &value)) {
    if (!text.empty()) text += "\r\n";
    text += std::string(name) + ": " + value;
  }
  return text;
}

void AddHeaders(WebKitURIRequest* request, const std::string& headers) {
  SoupMessageHeaders* h = webkit_uri_request_get_http_headers(request);
  if (!h) return;
  size_t start = 0;
  while (start < headers.size()) {
    size_t end = headers.find_first_of("\r\n", start);
    if (end == std::string::npos) end = headers.size();
    const std::string line = headers.substr(start, end - start);
    const size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0) {
      std::string value = line.substr(colon + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      soup_message_headers_replace(h, line.substr(0, colon).c_str(), value.c_str());
    }
    start = end + 1;
  }
}

// The string a page script posted (empty for anything else).
std::string MessageText(WebKitJavascriptResult* result) {
  JSCValue* value = result ? webkit_javascript_result_get_js_value(result) : nullptr;
  if (!value || !jsc_value_is_string(value)) return {};
  gchar* s = jsc_value_to_string(value);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

GdkDevice* Pointer() { return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())); }
GdkDevice* Keyboard() { return gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())); }

// Increasing times: the engine takes equal times for repeats of one event.
guint32 EventTime() {
  static guint32 last = 0;
  const auto now = static_cast<guint32>(g_get_monotonic_time() / 1000);
  last = std::max(last + 1, now);
  return last;
}

guint StateOf(int modifiers) {
  guint state = 0;
  if (modifiers & 1) state |= GDK_SHIFT_MASK;
  if (modifiers & 2) state |= GDK_CONTROL_MASK;
  if (modifiers & 4) state |= GDK_MOD1_MASK;
  return state;
}

}  // namespace

struct EngineView::Impl : std::enable_shared_from_this<Impl> {
  EngineClient& client;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  cairo_surface_t* picture = nullptr;  // the last copy of the window's pixels
  GdkRectangle damage{0, 0, 0, 0};     // redrawn since that copy
  bool dirty = true;
  bool stopping = false;
  // The status of an error response refused for the main frame, reported
  // with the failure that refusing it causes.
  int refusedStatus = 0;
  std::string refusedUrl;
  guint32 buttonsDown = 0;
  std::vector<WebKitPolicyDecision*> pending;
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

  // A mouse event behind keys still waiting goes after them.
  void SendMouse(GdkEvent* ev) {
    if (!keys.empty() || keySent) {
      keys.push_back(ev);
      if (!keyTimer && !tripping) SendKey();
      return;
    }
    DeliverMouse(ev);
  }
  void DeliverMouse(GdkEvent* ev) {
    keySent = false;
    Send(ev);
    ++unsettled;
    if (!tripping) Trip();
  }
  void Trip() {
    tripping = true;
    auto* weak = new std::weak_ptr<Impl>(weak_from_this());
    webkit_web_view_evaluate_javascript(view, "0", -1, kWorld, nullptr, nullptr, OnTrip, weak);
  }
  static void OnTrip(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<Impl>> weak(static_cast<std::weak_ptr<Impl>*>(data));
    if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
      g_object_unref(v);
    auto self = weak->lock();
    if (!self || !self->view) return;
    if (self->unsettled > 0) {
      --self->unsettled;
      self->Trip();
      return;
    }
    self->tripping = false;
    if (!self->keyTimer) self->SendKey();
  }

  void QueueKey(GdkEvent* ev) {
    keys.push_back(ev);
    if (!keyTimer && !tripping) SendKey();
  }
  void SendKey() {
    keyTimer = 0;
    if (keys.empty() || tripping) return;
    GdkEvent* ev = keys.front();
    const GdkEventType type = ev->type;
    if (type != GDK_KEY_PRESS && type != GDK_KEY_RELEASE) {
      // A click behind keys (the button that sends a form just typed into)
      // waits until the page has answered two round trips after the last
      // of them: the engine may still hold a key it has not passed on.
      if (keySent) {
        keySent = false;
        unsettled = 1;
        Trip();
        return;
      }
      keys.pop_front();
      DeliverMouse(ev);  // the keys after it wait for it
      return;
    }
    keys.pop_front();
    Send(ev);
    keySent = true;
    // The pause follows every key, also one that arrives after the queue ran
    // empty: keys the program takes in one burst still reach the engine apart.
    keyTimer = g_timeout_add(kKeyPause, OnKeyTimer, this);
  }
  static gboolean OnKeyTimer(gpointer data) {
    static_cast<Impl*>(data)->SendKey();
    return G_SOURCE_REMOVE;
  }

  explicit Impl(EngineClient& c) : client(c) {}

  // Hands a call to the client after the current dispatch, if the view lives.
  template <typename F>
  void Later(F f) {
    std::weak_ptr<Impl> weak = weak_from_this();
    Defer([weak, f = std::move(f)]() {
      if (auto self = weak.lock()) f(*self);
    });
  }

  GdkWindow* Target() const { return view ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr; }

  void Send(GdkEvent* ev) {
    gtk_main_do_event(ev);
    gdk_event_free(ev);
    RunGlibOnce();
  }
};

namespace {

using Impl = EngineView::Impl;

gboolean OnDecide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* rd = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(rd)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(rd);
    const int status = static_cast<int>(webkit_uri_response_get_status_code(response));
    const std::string url = webkit_uri_response_get_uri(response);
    if (status >= 400) {
      self->refusedStatus = status;
      self->refusedUrl = url;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (!webkit_response_policy_decision_is_mime_type_supported(rd)) {
      const char* mime = webkit_uri_response_get_mime_type(response);
      self->Later([url, type = std::string(mime ? mime : "")](Impl& s) { s.client.NotShown(url, type); });
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  auto* nd = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nd);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  Navigation n;
  n.url = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  n.method = method ? method : "GET";
  n.headers = HeaderText(webkit_uri_request_get_http_headers(request));
  n.userGesture = webkit_navigation_action_is_user_gesture(action);
  n.redirect = webkit_navigation_action_is_redirect(action);
  n.newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  // The host answers from the loop; the engine waits for the decision.
  g_object_ref(decision);
  self->pending.push_back(decision);
  self->Later([n, decision](Impl& s) {
    const auto it = std::find(s.pending.begin(), s.pending.end(), decision);
    if (it == s.pending.end()) return;
    s.pending.erase(it);
    const bool go = s.client.Navigating(n);
    if (go && n.newWindow) {
      // One view: another window's page opens in this one.
      webkit_policy_decision_ignore(decision);
      webkit_web_view_load_uri(s.view, n.url.c_str());
    } else if (go) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
  });
  return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string url = uri ? uri : "";
  if (event == WEBKIT_LOAD_STARTED) {
    self->refusedStatus = 0;
    self->refusedUrl.clear();
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->Later([url](Impl& s) { s.client.Committed(url); });
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->Later([url](Impl& s) { s.client.Finished(url); });
  }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  std::string url = uri ? uri : "";
  int status = 0;
  std::string reason = error && error->message ? error->message : "";
  if (self->refusedStatus) {
    status = self->refusedStatus;
    if (!self->refusedUrl.empty()) url = self->refusedUrl;
    reason = "HTTP " + std::to_string(status);
  } else if (const std::string cut = CutReason(url); !cut.empty()) {
    reason = cut;  // the program's download rules ended it
  } else if (error && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    return TRUE;  // stopped: not a failure
  } else if (error && error->domain == WEBKIT_POLICY_ERROR) {
    return TRUE;  // refused by the host or not shown: told already
  }
  self->Later([url, status, reason](Impl& s) { s.client.Failed(url, status, reason); });
  return TRUE;  // no error page of the engine's
}

void OnProgress(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const double p = webkit_web_view_get_estimated_load_progress(self->view);
  self->Later([p](Impl& s) { s.client.Progress(p); });
}

gboolean OnDamage(GtkWidget*, GdkEventExpose* event, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (self->damage.width <= 0 || self->damage.height <= 0)
    self->damage = event->area;
  else
    gdk_rectangle_union(&self->damage, &event->area, &self->damage);
  if (!self->dirty) {
    self->dirty = true;
    self->Later([](Impl& s) { s.client.Damaged(); });
  }
  return FALSE;
}

void OnGone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  // A page process this program ended for its memory looks crashed to the engine.
  static unsigned endedForMemory = 0;
  const unsigned ended = PagesEndedForMemory();
  if (ended != endedForMemory && reason == WEBKIT_WEB_PROCESS_CRASHED) reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  endedForMemory = ended;
  std::string why = reason == WEBKIT_WEB_PROCESS_CRASHED            ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was ended";
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && self->stopping) return;
  self->Later([why](Impl& s) { s.client.ProcessGone(why); });
}

gboolean OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return FALSE; }

// The program's proxy asks for the run's secret; other requests go on to the
// engine's own handling.
gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  return AnswerProxyAuthentication(request);
}

}  // namespace

bool EngineView::Start(std::string* why) {
  Shared& s = S();
  // A failure is not kept: a display may be there at the next call.
  if (s.started) {
    if (why) why->clear();
    return true;
  }
  s.failure.clear();
  // Characters reach the engine already composed by the program's own
  // input; an input method of the desktop would hold the first keys back.
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  // The engine is drawn off screen through X (XWayland on a Wayland desktop).
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    s.failure = "no display for the web engine";
  } else if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
    s.failure = "the web engine needs an X display";
  } else if (!AttachGlibPump()) {
    s.failure = "the web engine's main context is in use";
  } else {
    // The engine's off-screen windows have no X window of their own; X calls
    // GTK makes about them on input (pointer queries) fail harmlessly. This
    // trap, never popped, keeps such errors on the engine's own connection
    // from ending the program.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    s.context = MakeEngineContext(&s.failure);
    if (s.context) {
      webkit_web_context_set_cache_model(s.context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
      s.started = true;
    }
  }
  if (why) *why = s.failure;
  return s.started;
}

void EngineView::SetObserverScript(const std::string& script) { S().observerScript = script; }

namespace {

// One handler per message name for all views: the message is passed to the
// view it came from through the view's data.
void OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
void OnObserverMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
gboolean OnResendMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data);

// How pages look where they leave it open, set to what portal pages are
// written and checked for: the faces the usual desktop browsers use for the
// generic families (fontconfig resolves Arial and Times New Roman to their
// metric twins), slight hinting, which keeps glyph advances unrounded (GTK's
// fallback without a desktop, medium, rounds each glyph to whole pixels and
// rewraps lines), and Windows-1252 for pages that name no charset. The
// hinting is GTK's setting for the process; only the engine draws with GTK.
void SetPageLook(WebKitSettings* settings) {
  webkit_settings_set_default_font_family(settings, "Times New Roman");
  webkit_settings_set_serif_font_family(settings, "Times New Roman");
  webkit_settings_set_sans_serif_font_family(settings, "Arial");
  webkit_settings_set_monospace_font_family(settings, "Monospace");
  webkit_settings_set_default_charset(settings, "windows-1252");
  // Set only when it differs: the engine passes each change on to its page
  // processes.
  GtkSettings* gtk = gtk_settings_get_default();
  gchar* style = nullptr;
  g_object_get(gtk, "gtk-xft-hintstyle", &style, nullptr);
  if (!style || strcmp(style, "hintslight") != 0)
    g_object_set(gtk, "gtk-xft-hinting", 1, "gtk-xft-hintstyle", "hintslight", nullptr);
  g_free(style);
}

}  // namespace

EngineView::EngineView(EngineClient& client, int width, int height)
    : impl_(std::make_shared<Impl>(client)), width_(std::max(1, width)), height_(std::max(1, height)) {
  Shared& s = S();
  if (!s.started) return;
  Impl& m = *impl_;
  m.window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(m.window), width_, height_);
  // Each view has its own content manager sharing the scripts, so that its
  // messages reach it alone.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_in_world(content, kFrameHandler, kWorld);
  webkit_user_content_manager_register_script_message_handler_in_world(content, kObserverHandler, kWorld);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kResendHandler, kWorld);
  // Two scripts, so that a fault in the observer leaves the frames' reports.
  std::vector<std::string> scripts{kFrameScript, kResendScript};
  if (!s.observerScript.empty()) scripts.push_back(kObserverPrelude + s.observerScript + "\n})();");
  for (const std::string& script : scripts) {
    WebKitUserScript* user = webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld,
                                                              nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user);
    webkit_user_script_unref(user);
  }
  g_signal_connect(content, "script-message-received::kvFrame", G_CALLBACK(OnFrameMessage), &m);
  g_signal_connect(content, "script-message-received::kvObserver", G_CALLBACK(OnObserverMessage), &m);
  g_signal_connect(content, "script-message-with-reply-received::kvResend", G_CALLBACK(OnResendMessage), &m);
  m.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(m.view);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  SetPageLook(settings);
  gtk_widget_set_size_request(GTK_WIDGET(m.view), width_, height_);
  gtk_container_add(GTK_CONTAINER(m.window), GTK_WIDGET(m.view));
  g_signal_connect(m.view, "decide-policy", G_CALLBACK(OnDecide), &m);
  g_signal_connect(m.view, "load-changed", G_CALLBACK(OnLoadChanged), &m);
  g_signal_connect(m.view, "load-failed", G_CALLBACK(OnLoadFailed), &m);
  g_signal_connect(m.view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), &m);
  g_signal_connect(m.view, "web-process-terminated", G_CALLBACK(OnGone), &m);
  g_signal_connect(m.view, "create", G_CALLBACK(OnCreate), &m);
  g_signal_connect(m.view, "authenticate", G_CALLBACK(OnAuthenticate), &m);
  g_signal_connect(m.window, "damage-event", G_CALLBACK(OnDamage), &m);
  gtk_widget_show_all(m.window);
  gtk_widget_grab_focus(GTK_WIDGET(m.view));
}

namespace {

void OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  // "1 <address>" from the main frame, "0 <address>" from another.
  const std::string text = MessageText(result);
  if (text.size() < 2) return;
  self->Later([url = text.substr(2), top = text[0] == '1'](Impl& s) { s.client.FrameLoaded(url, top); });
}

void OnObserverMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  self->Later([json = MessageText(result)](Impl& s) { s.client.ObserverMessage(json); });
}

// "<method> <1 page, 0 frame> <address>"; answered from the loop.
gboolean OnResendMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  gchar* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const std::string text = raw ? raw : "";
  g_free(raw);
  const size_t a = text.find(' '), b = a == std::string::npos ? a : text.find(' ', a + 1);
  if (b == std::string::npos) return FALSE;
  Navigation n;
  n.method = text.substr(0, a);
  n.frame = text.substr(a + 1, b - a - 1) != "1";
  n.url = text.substr(b + 1);
  n.userGesture = true;
  webkit_script_message_reply_ref(reply);
  g_object_ref(value);
  const auto answer = [reply, value](const std::string& to) {
    JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), to.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(reply);
    g_object_unref(value);
  };
  std::weak_ptr<Impl> weak = self->weak_from_this();
  Defer([weak, n, answer]() {
    auto s = weak.lock();
    answer(s ? s->client.Resending(n) : std::string());
  });
  return TRUE;
}

}  // namespace

EngineView::~EngineView() {
  Impl& m = *impl_;
  if (!m.window) return;
  m.stopping = true;
  for (WebKitPolicyDecision* d : m.pending) {
    webkit_policy_decision_ignore(d);
    g_object_unref(d);
  }
  m.pending.clear();
  if (m.keyTimer) g_source_remove(m.keyTimer);
  for (GdkEvent* ev : m.keys) gdk_event_free(ev);
  m.keys.clear();
  g_signal_handlers_disconnect_by_data(m.view, &m);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(m.view), &m);
  g_signal_handlers_disconnect_by_data(m.window, &m);
  gtk_widget_destroy(m.window);
  if (m.picture) cairo_surface_destroy(m.picture);
}

void EngineView::Load(const std::string& url, const std::string& headers) {
  if (!impl_->view) return;
  WebKitURIRequest* request = webkit_uri_request_new(url.c_str());
  AddHeaders(request, headers);
  webkit_web_view_load_request(impl_->view, request);
  g_object_unref(request);
}

void EngineView::LoadHtml(const std::string& html, const std::string& baseUrl) {
  if (impl_->view) webkit_web_view_load_html(impl_->view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void EngineView::GoBack() {
  if (impl_->view) webkit_web_view_go_back(impl_->view);
}
void EngineView::GoForward() {
  if (impl_->view) webkit_web_view_go_forward(impl_->view);
}
void EngineView::Stop() {
  if (impl_->view) webkit_web_view_stop_loading(impl_->view);
}
void EngineView::Reload() {
  if (impl_->view) webkit_web_view_reload(impl_->view);
}
bool EngineView::CanGoBack() const { return impl_->view && webkit_web_view_can_go_back(impl_->view); }
bool EngineView::CanGoForward() const { return impl_->view && webkit_web_view_can_go_forward(impl_->view); }
bool EngineView::Loading() const { return impl_->view && webkit_web_view_is_loading(impl_->view); }
std::string EngineView::Url() const {
  const char* u = impl_->view ? webkit_web_view_get_uri(impl_->view) : nullptr;
  return u ? u : "";
}
std::string EngineView::Title() const {
  const char* t = impl_->view ? webkit_web_view_get_title(impl_->view) : nullptr;
  return t ? t : "";
}
double EngineView::Progress() const {
  return impl_->view ? webkit_web_view_get_estimated_load_progress(impl_->view) : 0.0;
}

void EngineView::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  if (!impl_->window) return;
  // The view asks for exactly this size; the window follows it.
  gtk_widget_set_size_request(GTK_WIDGET(impl_->view), width_, height_);
  gtk_window_resize(GTK_WINDOW(impl_->window), width_, height_);
  gtk_widget_queue_resize(impl_->window);
  impl_->dirty = true;
}

Picture EngineView::Snapshot() const {
  Picture out;
  Impl& m = *impl_;
  if (!m.window) return out;
  cairo_surface_t* source = gtk_offscreen_window_get_surface(GTK_OFFSCREEN_WINDOW(m.window));
  GdkWindow* window = gtk_widget_get_window(m.window);
  if (!source || !window) return out;
  const int w = gdk_window_get_width(window);
  const int h = gdk_window_get_height(window);
  if (w <= 0 || h <= 0) return out;
  // A copy kept between calls; only what the engine redrew since the last
  // call is read back from the window's surface (the X server's memory).
  const bool whole = !m.picture || cairo_image_surface_get_width(m.picture) != w ||
                     cairo_image_surface_get_height(m.picture) != h;
  if (whole) {
    if (m.picture) cairo_surface_destroy(m.picture);
    m.picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  }
  GdkRectangle area = m.damage;
  if (whole) area = GdkRectangle{0, 0, w, h};
  if (area.width > 0 && area.height > 0) {
    cairo_t* cr = cairo_create(m.picture);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(m.picture);
  }
  m.damage = GdkRectangle{0, 0, 0, 0};
  m.dirty = false;
  out.width = w;
  out.height = h;
  out.pixels.resize(static_cast<size_t>(w) * h);
  const unsigned char* data = cairo_image_surface_get_data(m.picture);
  const int stride = cairo_image_surface_get_stride(m.picture);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) out.pixels[static_cast<size_t>(y) * w + x] = row[x] & 0xFFFFFF;
  }
  return out;
}

namespace {

// A pointer event of the kind `part` names, at (x, y) of the view's window.
template <typename E>
GdkEvent* PointerEvent(GdkEventType type, E GdkEvent::*part, GdkWindow* target, int x, int y, guint state) {
  GdkEvent* ev = gdk_event_new(type);
  E& e = ev->*part;
  e.window = GDK_WINDOW(g_object_ref(target));
  e.send_event = TRUE;
  e.time = EventTime();
  e.x = x;
  e.y = y;
  e.x_root = x;
  e.y_root = y;
  e.state = state;
  gdk_event_set_device(ev, Pointer());
  return ev;
}

}  // namespace

void EngineView::MouseMove(int x, int y, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  impl_->SendMouse(PointerEvent(GDK_MOTION_NOTIFY, &GdkEvent::motion, target, x, y, StateOf(modifiers) | impl_->buttonsDown));
}

void EngineView::MouseButton(int x, int y, int button, bool down, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target || button < 1 || button > 3) return;
  GdkEvent* ev = PointerEvent(down ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE, &GdkEvent::button, target, x, y,
                              StateOf(modifiers) | impl_->buttonsDown);
  ev->button.button = static_cast<guint>(button);
  const guint32 mask = GDK_BUTTON1_MASK << (button - 1);
  if (down)
    impl_->buttonsDown |= mask;
  else
    impl_->buttonsDown &= ~mask;
  impl_->SendMouse(ev);
}

void EngineView::Wheel(int x, int y, int notches, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  for (int i = 0; i < std::abs(notches); ++i) {
    GdkEvent* ev = PointerEvent(GDK_SCROLL, &GdkEvent::scroll, target, x, y, StateOf(modifiers));
    ev->scroll.direction = notches > 0 ? GDK_SCROLL_UP : GDK_SCROLL_DOWN;
    impl_->SendMouse(ev);
  }
}

void EngineView::Key(unsigned keysym, bool down, int modifiers) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  GdkEvent* ev = gdk_event_new(down ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  ev->key.window = GDK_WINDOW(g_object_ref(target));
  ev->key.send_event = TRUE;
  ev->key.time = EventTime();
  ev->key.keyval = keysym;
  ev->key.state = StateOf(modifiers);
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), keysym, &keys, &n) &&
      n > 0)
    ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(ev, Keyboard());
  impl_->QueueKey(ev);
}

void EngineView::Char(char32_t ch) {
  const guint keysym = gdk_unicode_to_keyval(static_cast<guint32>(ch));
  Key(keysym, true);
  Key(keysym, false);
}

void EngineView::SetFocus(bool focused) {
  GdkWindow* target = impl_->Target();
  if (!target) return;
  GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
  ev->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(impl_->window)));
  ev->focus_change.send_event = TRUE;
  ev->focus_change.in = focused;
  gdk_event_set_device(ev, Keyboard());
  impl_->Send(ev);
}

void EngineView::RunScript(const std::string& script, bool own) {
  if (!impl_->view) return;
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, own ? kWorld : nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

namespace {

// A text as a script's string literal.
std::string Quoted(const std::string& s) {
  std::string out = "'";
  for (unsigned char c : s) {
    if (c == '\\' || c == '\'' || c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

struct FrameCall {
  std::weak_ptr<Impl> view;
  std::function<void(bool)> done;
};

void OnFrameNavigated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FrameCall> call(static_cast<FrameCall*>(data));
  bool found = false;
  if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
    found = jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
    g_object_unref(v);
  }
  if (auto self = call->view.lock()) {
    std::function<void(bool)> done = std::move(call->done);
    Defer([weak = call->view, done, found]() {
      if (weak.lock()) done(found);
    });
  }
}

}  // namespace

void EngineView::NavigateFrame(const std::string& from, const std::string& to, std::function<void(bool)> done) {
  if (!impl_->view) return;
  const std::string script = "(function (from, to) {\n"
                             "  var found = false;\n"
                             "  var visit = function (w) {\n"
                             "    var d; try { d = w.document; } catch (e) { return; }\n"
                             "    if (!d) return;\n"
                             "    d.querySelectorAll('iframe, frame').forEach(function (f) {\n"
                             "      if (f.src === from) { f.src = to; found = true; }\n"
                             "      else if (f.contentWindow) visit(f.contentWindow);\n"
                             "    });\n"
                             "  };\n"
                             "  visit(window);\n"
                             "  return found;\n"
                             "})(" + Quoted(from) + ", " + Quoted(to) + ")";
  auto* call = new FrameCall{impl_, std::move(done)};
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, kWorld, nullptr, nullptr, OnFrameNavigated, call);
}

void EngineView::KillProcess() {
  if (impl_->view) webkit_web_view_terminate_web_process(impl_->view);
}

}  // namespace webengine
