// A view's life and its navigation calls; the engine's start, its
// decisions, requests, input and pixels are in the other Engine*.cpp files.
#include "platform/webengine/EngineView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/webengine/scripts/PageScripts.h"
#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

namespace {

// The observer's script gets kvObserver(json) to reach its handler.
constexpr const char* kObserverPrelude =
    "(function(){var kvObserver=function(j){try{window.webkit.messageHandlers.kvObserver.postMessage(j);}catch(e){}};\n";

bool Empty(const char* uri) { return !uri || std::string(uri) == "about:blank"; }

// The nearest entry behind the current one that is not an empty page.
WebKitBackForwardListItem* BackItem(WebKitWebView* view) {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  for (int i = -1;; --i) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, i);
    if (!item || !Empty(webkit_back_forward_list_item_get_uri(item))) return item;
  }
}

}  // namespace

EngineView::EngineView(EngineClient& client, int width, int height)
    : impl_(std::make_shared<Impl>(client)), width_(std::max(1, width)), height_(std::max(1, height)) {
  EngineShared& s = Shared();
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
  // Apart, so that a fault in the observer leaves the frames' reports.
  std::vector<std::string> userScripts{scripts::FrameReport(), scripts::Resend()};
  if (!s.observerScript.empty()) userScripts.push_back(kObserverPrelude + s.observerScript + "\n})();");
  for (const std::string& script : userScripts) {
    WebKitUserScript* user = webkit_user_script_new_for_world(script.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, kWorld,
                                                              nullptr, nullptr);
    webkit_user_content_manager_add_script(content, user);
    webkit_user_script_unref(user);
  }
  WebKitUserScript* boxes = webkit_user_script_new(scripts::BoxTexts(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, boxes);
  webkit_user_script_unref(boxes);
  m.view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context, "user-content-manager", content, nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(m.view);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Camera and microphone are refused: without the engine's capture, a
  // page's request is refused at once instead of waiting on devices.
  webkit_settings_set_enable_media_stream(settings, FALSE);
  webkit_settings_set_enable_webrtc(settings, FALSE);
  SetPageLook(settings);
  // Characters reach the engine already composed by the program's input;
  // an input method of the desktop would hold the first keys back.
  webkit_web_view_set_input_method_context(m.view, nullptr);
  gtk_widget_set_size_request(GTK_WIDGET(m.view), width_, height_);
  gtk_container_add(GTK_CONTAINER(m.window), GTK_WIDGET(m.view));
  ConnectPolicy(m);
  ConnectRequests(m);
  ConnectSnapshot(m);
  WatchHealth(m);
  gtk_widget_show_all(m.window);
  gtk_widget_grab_focus(GTK_WIDGET(m.view));
}

EngineView::~EngineView() {
  Impl& m = *impl_;
  if (!m.window) return;
  m.stopping = true;
  StopHealth(m);
  for (WebKitPolicyDecision* d : m.pending) {
    webkit_policy_decision_ignore(d);
    g_object_unref(d);
  }
  m.pending.clear();
  m.EndHistoryStep();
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

void EngineView::Impl::GoTo(WebKitBackForwardListItem* item) {
  if (!item) return;
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  EndHistoryStep();
  historyFrom = webkit_back_forward_list_get_current_item(list);
  if (historyFrom) g_object_ref(historyFrom);
  const char* uri = webkit_back_forward_list_item_get_uri(item);
  historyTo = uri ? uri : "";
  webkit_web_view_go_to_back_forward_list_item(view, item);
}

// A frame's history step that was refused has already moved the engine's
// history to its entry and left its load open: the load ends and the entry
// shown before is current again.
void EngineView::Impl::KeepHistory() {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  if (historyFrom && webkit_back_forward_list_get_current_item(list) != historyFrom) {
    webkit_web_view_stop_loading(view);
    webkit_web_view_go_to_back_forward_list_item(view, historyFrom);
  }
  EndHistoryStep();
}

void EngineView::Impl::EndHistoryStep() {
  if (historyFrom) g_object_unref(historyFrom);
  historyFrom = nullptr;
  historyTo.clear();
}

void EngineView::GoBack() {
  if (impl_->view) impl_->GoTo(BackItem(impl_->view));
}
void EngineView::GoForward() {
  if (impl_->view) impl_->GoTo(webkit_back_forward_list_get_forward_item(webkit_web_view_get_back_forward_list(impl_->view)));
}
void EngineView::Stop() {
  if (impl_->view) webkit_web_view_stop_loading(impl_->view);
}
void EngineView::Reload() {
  if (impl_->view) webkit_web_view_reload(impl_->view);
}
bool EngineView::CanGoBack() const { return impl_->view && BackItem(impl_->view) != nullptr; }
std::string EngineView::BackUrl() const {
  WebKitBackForwardListItem* item = impl_->view ? BackItem(impl_->view) : nullptr;
  const char* uri = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
  return uri ? uri : "";
}
bool EngineView::CanGoForward() const { return impl_->view && webkit_web_view_can_go_forward(impl_->view); }
bool EngineView::Loading() const { return impl_->view && webkit_web_view_is_loading(impl_->view); }
bool EngineView::Provisional() const { return impl_->view && impl_->provisional; }
unsigned EngineView::Pages() const { return impl_->pages; }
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
bool EngineView::FailedAfterCommit() const { return impl_->view && impl_->failedCommitted; }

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

void EngineView::RunScript(const std::string& script, bool own) {
  if (!impl_->view) return;
  webkit_web_view_evaluate_javascript(impl_->view, script.c_str(), -1, own ? kWorld : nullptr, nullptr, nullptr, nullptr,
                                      nullptr);
}

}  // namespace webengine
