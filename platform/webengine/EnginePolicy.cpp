// What the engine decides with its host: which navigations go, which
// responses are shown, how loads end, the frames' reports, and the watch on
// a page process that stops answering.
#include <algorithm>
#include <memory>

#include "platform/webengine/scripts/PageScripts.h"
#include "platform/webengine/EngineContext.h"
#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

namespace {

using Impl = EngineView::Impl;

constexpr guint kHealthTick = 500;  // milliseconds

// The string a page script posted (empty for anything else).
std::string MessageText(WebKitJavascriptResult* result) {
  JSCValue* value = result ? webkit_javascript_result_get_js_value(result) : nullptr;
  if (!value || !jsc_value_is_string(value)) return {};
  gchar* s = jsc_value_to_string(value);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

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
      // The guard's mark of a server that asked for a proxy login.
      SoupMessageHeaders* fields = webkit_uri_response_get_http_headers(response);
      const char* guard = fields ? soup_message_headers_get_one(fields, "X-Network-Guard") : nullptr;
      self->refusedStatus = guard && std::string(guard) == "proxy-login" ? 407 : status;
      // The proxy's own refusal of the page's tunnel: the failure tells the
      // cut it recorded, not an error of the server's.
      if (status == 503 && RefusedByGuard(url)) self->refusedStatus = 0;
      self->refusedUrl = url;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    // Types the engine would show in a viewer of its own (PDF) or not at all.
    const char* mime = webkit_uri_response_get_mime_type(response);
    const std::string kind = mime ? mime : "";
    if (!webkit_response_policy_decision_is_mime_type_supported(rd) || kind == "application/pdf") {
      self->Later([url, kind](Impl& s) { s.client.NotShown(url, kind); });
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
  // A frame's form answer reached by Back or Forward comes as a history load
  // with its POST and is sent again. The page's own answer so reached is the
  // one the engine kept: only when it has none does it come again, as a form
  // resubmitted.
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  const bool history = kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;
  const bool keptAnswer = history && n.url == self->historyTo;
  n.resend = kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED ||
             (n.method == "POST" && ((history && !keptAnswer) || kind == WEBKIT_NAVIGATION_TYPE_RELOAD));
  // The host answers from the loop; the engine waits for the decision.
  g_object_ref(decision);
  self->pending.push_back(decision);
  self->Later([n, decision, history](Impl& s) {
    const auto it = std::find(s.pending.begin(), s.pending.end(), decision);
    if (it == s.pending.end()) return;
    s.pending.erase(it);
    const bool go = s.client.Navigating(n);
    if (FetchProxy* proxy = EngineProxy(); proxy && go) proxy->ExpectDocument(n.url);
    if (go && n.newWindow) {
      // One view: another window's page opens in this one.
      webkit_policy_decision_ignore(decision);
      webkit_web_view_load_uri(s.view, n.url.c_str());
    } else if (go) {
      webkit_policy_decision_use(decision);
      s.navigated.push_back(n.url);
      if (s.navigated.size() > 64) s.navigated.pop_front();
    } else {
      webkit_policy_decision_ignore(decision);
      if (n.resend && history) s.KeepHistory();
    }
    g_object_unref(decision);
  });
  return TRUE;
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  const std::string url = uri ? uri : "";
  FetchProxy* proxy = EngineProxy();
  if (event == WEBKIT_LOAD_STARTED) {
    self->refusedStatus = 0;
    self->refusedUrl.clear();
    self->provisional = true;
    if (proxy) proxy->PageLeaving();
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->provisional = false;
    ++self->commits;
    self->committed = true;
    ++self->pages;
    // The page left takes its requests with it.
    if (proxy && url != "about:blank") proxy->PageLeft(url);
    self->Later([url](Impl& s) { s.client.Committed(url); });
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->provisional = false;
    self->EndHistoryStep();
    self->Later([url](Impl& s) { s.client.Finished(url); });
  }
}

// What happened to a load that failed without a response. Before any
// response came the server could not be reached (through the program's
// proxy a refused connection arrives as a reset, too); after it, the
// connection broke.
FailCause CauseOf(const GError* error, bool beforeResponse) {
  if (!error) return FailCause::Other;
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE: return FailCause::Unreachable;
      case G_IO_ERROR_TIMED_OUT: return FailCause::TimedOut;
      default: break;
    }
  }
  if (error->domain == G_TLS_ERROR) return FailCause::Secure;
  const std::string text = error->message ? error->message : "";
  const auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
  if (has("redirect")) return FailCause::Redirects;
  if (has("refused") || has("resolv") || has("unreachable")) return FailCause::Unreachable;
  if (has("timed out") || has("Timeout")) return FailCause::TimedOut;
  if (has("TLS") || has("certificate") || has("SSL")) return FailCause::Secure;
  return beforeResponse ? FailCause::Unreachable : FailCause::Reset;
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (FetchProxy* proxy = EngineProxy(); proxy && event == WEBKIT_LOAD_STARTED) proxy->PageStayed();
  self->provisional = false;
  self->failedCommitted = event != WEBKIT_LOAD_STARTED;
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
  const FailCause cause = CauseOf(error, event == WEBKIT_LOAD_STARTED);
  self->Later([url, status, reason, cause](Impl& s) { s.client.Failed(url, status, reason, cause); });
  return TRUE;  // no error page of the engine's
}

// A certificate the engine does not trust ends the load, told as such.
gboolean OnTlsFailed(WebKitWebView*, gchar* uri, GTlsCertificate*, GTlsCertificateFlags, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  self->provisional = false;
  self->Later([url = std::string(uri ? uri : "")](Impl& s) { s.client.Failed(url, 0, {}, FailCause::Untrusted); });
  return TRUE;
}

void OnProgress(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const double p = webkit_web_view_get_estimated_load_progress(self->view);
  self->Later([p](Impl& s) { s.client.Progress(p); });
}

void OnGone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  // A page process this program ended for its memory looks crashed to the engine.
  static unsigned endedForMemory = 0;
  const unsigned ended = PagesEndedForMemory();
  if (ended != endedForMemory && reason == WEBKIT_WEB_PROCESS_CRASHED) reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  endedForMemory = ended;
  self->provisional = false;
  self->committed = false;
  self->pingSent = 0;
  self->unresponsiveSince = 0;
  const bool unresponsive = self->endedUnresponsive;
  self->endedUnresponsive = false;
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && self->stopping) return;
  const PageEnd why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? PageEnd::Memory
                      : reason == WEBKIT_WEB_PROCESS_CRASHED             ? PageEnd::Crashed
                      : unresponsive                                     ? PageEnd::Unresponsive
                                                                         : PageEnd::Ended;
  self->Later([why](Impl& s) { s.client.ProcessGone(why); });
}

gboolean OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return FALSE; }

// ---- frames' documents that fail ----

// A frame's document load, and the page it belongs to.
struct FrameLoad {
  std::weak_ptr<Impl> view;
  unsigned page;
};

void OnFrameFailed(WebKitWebResource* resource, GError* error, gpointer data) {
  const auto* load = static_cast<FrameLoad*>(data);
  auto self = load->view.lock();
  if (!self || self->commits != load->page || !error || error->domain == WEBKIT_POLICY_ERROR ||
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
    return;
  const char* uri = webkit_web_resource_get_uri(resource);
  const std::string url = uri ? uri : "";
  const std::string cut = CutReason(url);
  const FailCause cause = CauseOf(error, webkit_web_resource_get_response(resource) == nullptr);
  self->Later([url, cut, cause, page = load->page](Impl& s) {
    if (s.commits == page) s.client.NotLoaded(url, cut, cause, true);
  });
}

// A navigation let go starts its document's load: a frame's is watched.
void OnResourceStarted(WebKitWebView* view, WebKitWebResource* resource, WebKitURIRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const char* uri = webkit_uri_request_get_uri(request);
  const auto it = uri ? std::find(self->navigated.begin(), self->navigated.end(), uri) : self->navigated.end();
  if (it == self->navigated.end()) return;
  self->navigated.erase(it);
  if (webkit_web_view_get_main_resource(view) == resource) return;
  g_signal_connect_data(resource, "failed", G_CALLBACK(OnFrameFailed), new FrameLoad{self->weak_from_this(), self->commits},
                        [](gpointer d, GClosure*) { delete static_cast<FrameLoad*>(d); }, GConnectFlags(0));
}

void OnFrameMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  // "1 <address>" from the main frame, "0 <address>" from another; "B" (the
  // page's) or "b" (a frame's) for a link to a port the engine drops
  // without a load.
  const std::string text = MessageText(result);
  if (text.size() < 2) return;
  if (text[0] == 'B' || text[0] == 'b') {
    self->Later([url = text.substr(2), frame = text[0] == 'b'](Impl& s) {
      s.client.NotLoaded(url, {}, FailCause::BlockedPort, frame);
    });
    return;
  }
  self->Later([url = text.substr(2), top = text[0] == '1'](Impl& s) { s.client.FrameLoaded(url, top); });
}

void OnObserverMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  self->Later([json = MessageText(result)](Impl& s) { s.client.ObserverMessage(json); });
}

// Whether a function called in the page answered true.
bool CallSaidTrue(GObject* source, GAsyncResult* result) {
  bool yes = false;
  if (JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, nullptr)) {
    yes = jsc_value_is_boolean(v) && jsc_value_to_boolean(v);
    g_object_unref(v);
  }
  return yes;
}

// The answer to a page script's question, kept until it is given.
struct ResendReply {
  WebKitScriptMessageReply* reply;
  JSCValue* value;
  void Answer(const std::string& to) {
    JSCValue* v = jsc_value_new_string(jsc_value_get_context(value), to.c_str());
    webkit_script_message_reply_return_value(reply, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(reply);
    g_object_unref(value);
  }
};

struct HeldForm {
  ResendReply reply;
  std::string to;
};

// The form went from the host's call; where the page could not be reached
// from the top, the script sends it itself.
void OnHeldFormSent(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<HeldForm> held(static_cast<HeldForm*>(data));
  held->reply.Answer(CallSaidTrue(source, result) ? std::string() : held->to);
}

// "<method> <1 page, 0 frame> <held form's id or 0> <address>"; answered from
// the loop. A POST form the host lets go is sent by the host's own call: the
// engine replaces a frame's history entry with a form a script sent on its
// own, and keeps it for one the person (or the host) sent.
gboolean OnResendMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  gchar* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const std::string text = raw ? raw : "";
  g_free(raw);
  const size_t a = text.find(' '), b = a == std::string::npos ? a : text.find(' ', a + 1);
  const size_t c = b == std::string::npos ? b : text.find(' ', b + 1);
  if (c == std::string::npos) return FALSE;
  Navigation n;
  n.method = text.substr(0, a);
  n.frame = text.substr(a + 1, b - a - 1) != "1";
  const std::string id = text.substr(b + 1, c - b - 1);
  n.url = text.substr(c + 1);
  n.userGesture = true;
  webkit_script_message_reply_ref(reply);
  g_object_ref(value);
  std::weak_ptr<Impl> weak = self->weak_from_this();
  Defer([weak, n, id, answer = ResendReply{reply, value}]() mutable {
    auto s = weak.lock();
    const std::string to = s ? s->client.Resending(n) : std::string();
    if (!s || !s->view || to.empty() || n.method != "POST" || id == "0") {
      answer.Answer(to);
      return;
    }
    GVariantBuilder args;
    g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&args, "{sv}", "id", g_variant_new_string(id.c_str()));
    g_variant_builder_add(&args, "{sv}", "to", g_variant_new_string(to.c_str()));
    webkit_web_view_call_async_javascript_function(s->view, scripts::SendForm(), -1, g_variant_builder_end(&args),
                                                   kWorld, nullptr, nullptr, OnHeldFormSent,
                                                   new HeldForm{answer, to});
  });
  return TRUE;
}

// ---- the page process's health ----

struct Ping {
  std::weak_ptr<Impl> view;
  int64_t sent;
};

void OnPong(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Ping> ping(static_cast<Ping*>(data));
  if (JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr))
    g_object_unref(v);
  if (auto self = ping->view.lock(); self && self->pingSent == ping->sent) self->pingSent = 0;
}

// Twice a second: a script round trip in the program's own world is to
// come back within the limit, and the engine's own view of the
// process is to say it answers. A process held by a script's box waits for
// the person, not stuck; a program that was itself held (a tick late)
// gives the process its time again.
gboolean OnHealthTick(gpointer data) {
  Impl& m = *static_cast<Impl*>(data);
  const int64_t now = g_get_monotonic_time();
  const bool late = m.lastTick && now - m.lastTick > 4 * int64_t{kHealthTick} * 1000;
  m.lastTick = now;
  // No page, no process (a probe would start one).
  if (!m.committed) return G_SOURCE_CONTINUE;
  if (m.waiting > 0 || late) {
    if (m.pingSent) m.pingSent = now;
    m.unresponsiveSince = 0;
    return G_SOURCE_CONTINUE;
  }
  if (webkit_web_view_get_is_web_process_responsive(m.view))
    m.unresponsiveSince = 0;
  else if (!m.unresponsiveSince)
    m.unresponsiveSince = now;
  const int64_t limit = int64_t{Shared().unresponsiveMs} * 1000;
  if ((m.pingSent && now - m.pingSent > limit) || (m.unresponsiveSince && now - m.unresponsiveSince > limit)) {
    m.pingSent = 0;
    m.unresponsiveSince = 0;
    m.endedUnresponsive = true;
    webkit_web_view_terminate_web_process(m.view);
    return G_SOURCE_CONTINUE;
  }
  if (!m.pingSent) {
    m.pingSent = now;
    webkit_web_view_evaluate_javascript(m.view, "0", -1, kWorld, nullptr, nullptr, OnPong,
                                        new Ping{m.weak_from_this(), now});
  }
  return G_SOURCE_CONTINUE;
}

struct FrameCall {
  std::weak_ptr<Impl> view;
  std::function<void(bool)> done;
};

void OnFrameNavigated(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FrameCall> call(static_cast<FrameCall*>(data));
  const bool found = CallSaidTrue(source, result);
  if (auto self = call->view.lock()) {
    std::function<void(bool)> done = std::move(call->done);
    Defer([weak = call->view, done, found]() {
      if (weak.lock()) done(found);
    });
  }
}

}  // namespace

void WatchHealth(Impl& m) {
  if (!m.healthTimer) m.healthTimer = g_timeout_add(kHealthTick, OnHealthTick, &m);
}

void StopHealth(Impl& m) {
  if (m.healthTimer) g_source_remove(m.healthTimer);
  m.healthTimer = 0;
}

void ConnectPolicy(Impl& m) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m.view);
  g_signal_connect(content, "script-message-received::kvFrame", G_CALLBACK(OnFrameMessage), &m);
  g_signal_connect(content, "script-message-received::kvObserver", G_CALLBACK(OnObserverMessage), &m);
  g_signal_connect(content, "script-message-with-reply-received::kvResend", G_CALLBACK(OnResendMessage), &m);
  g_signal_connect(m.view, "decide-policy", G_CALLBACK(OnDecide), &m);
  g_signal_connect(m.view, "load-changed", G_CALLBACK(OnLoadChanged), &m);
  g_signal_connect(m.view, "load-failed", G_CALLBACK(OnLoadFailed), &m);
  g_signal_connect(m.view, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed), &m);
  g_signal_connect(m.view, "notify::estimated-load-progress", G_CALLBACK(OnProgress), &m);
  g_signal_connect(m.view, "web-process-terminated", G_CALLBACK(OnGone), &m);
  g_signal_connect(m.view, "create", G_CALLBACK(OnCreate), &m);
  g_signal_connect(m.view, "resource-load-started", G_CALLBACK(OnResourceStarted), &m);
}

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

void EngineView::NavigateFrame(const std::string& from, const std::string& to, std::function<void(bool)> done) {
  if (!impl_->view) return;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "from", g_variant_new_string(from.c_str()));
  g_variant_builder_add(&args, "{sv}", "to", g_variant_new_string(to.c_str()));
  auto* call = new FrameCall{impl_, std::move(done)};
  webkit_web_view_call_async_javascript_function(impl_->view, scripts::NavigateFrame(), -1,
                                                 g_variant_builder_end(&args), kWorld, nullptr, nullptr,
                                                 OnFrameNavigated, call);
}

void EngineView::KillProcess() {
  if (impl_->view) webkit_web_view_terminate_web_process(impl_->view);
}

}  // namespace webengine
