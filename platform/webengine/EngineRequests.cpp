// What a page asks of its host beyond navigating: script boxes, a
// <select>'s list, files, logins, printing, permissions, full screen, the
// context menu. The engine's own answers open GTK windows of their own (and
// some run a nested loop inside GLib's dispatch); every one is taken here,
// the signal returns at once, and the host's answer comes later from the
// message loop.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/Ansi.h"
#include "platform/webengine/Address.h"
#include "platform/webengine/EngineContext.h"
#include "platform/webengine/EngineViewImpl.h"

namespace webengine {

namespace {

using Impl = EngineView::Impl;

// A request of the engine held until the host answers it, once; one
// dropped unanswered (the view went, the host forgot it) is refused.
class Held {
 public:
  Held(std::function<void()> refuse, std::function<void()> release)
      : refuse_(std::move(refuse)), release_(std::move(release)) {}
  ~Held() {
    if (!done_ && refuse_) refuse_();
    Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // True the first time only.
  bool Take() {
    if (done_) return false;
    done_ = true;
    return true;
  }
  // Once answered: lets go of the engine's object (the answer may be kept).
  void Release() {
    if (!release_) return;
    auto release = std::move(release_);
    release_ = nullptr;
    release();
  }

 private:
  std::function<void()> refuse_, release_;
  bool done_ = false;
};

std::string PageHost(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? HostOf(uri) : std::string();
}

gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  ScriptBox box;
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: box.kind = ScriptBox::Confirm; break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT: box.kind = ScriptBox::Prompt; break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: box.kind = ScriptBox::Leave; break;
    default: box.kind = ScriptBox::Alert; break;
  }
  const char* message = webkit_script_dialog_get_message(dialog);
  box.message = message ? message : "";
  if (box.kind == ScriptBox::Prompt) {
    const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
    box.defaultText = text ? text : "";
  }
  box.host = PageHost(view);
  // The page's process waits for the answer: the health watch waits too.
  webkit_script_dialog_ref(dialog);
  ++self->waiting;
  std::weak_ptr<Impl> weak = self->weak_from_this();
  const auto close = [dialog, weak]() {
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    if (auto s = weak.lock()) --s->waiting;
  };
  auto held = std::make_shared<Held>(nullptr, close);
  const auto answer = [held, dialog, kind = box.kind](bool ok, const std::string& text) {
    if (!held->Take()) return;
    if (kind == ScriptBox::Confirm || kind == ScriptBox::Leave) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
    // A prompt left without OK gives the page null.
    if (kind == ScriptBox::Prompt && ok) webkit_script_dialog_prompt_set_text(dialog, text.c_str());
    held->Release();
  };
  self->Later([box, answer](Impl& s) { s.client.ScriptBoxAsked(box, answer); });
  return TRUE;
}

gboolean OnOptionMenu(WebKitWebView*, WebKitOptionMenu* menu, GdkEvent*, GdkRectangle* at, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  OptionList list;
  const guint n = webkit_option_menu_get_n_items(menu);
  for (guint i = 0; i < n; ++i) {
    WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu, i);
    const char* label = webkit_option_menu_item_get_label(item);
    list.items.push_back(OptionList::Item{label ? label : "", webkit_option_menu_item_is_group_label(item) != FALSE,
                                          webkit_option_menu_item_is_enabled(item) != FALSE,
                                          webkit_option_menu_item_is_selected(item) != FALSE});
  }
  if (at) {
    list.x = at->x;
    list.y = at->y;
    list.width = at->width;
    list.height = at->height;
  }
  g_object_ref(menu);
  auto held = std::make_shared<Held>([menu] { webkit_option_menu_close(menu); }, [menu] { g_object_unref(menu); });
  const auto answer = [held, menu, n](int index) {
    if (!held->Take()) return;
    if (index >= 0 && static_cast<guint>(index) < n) webkit_option_menu_activate_item(menu, static_cast<guint>(index));
    webkit_option_menu_close(menu);
    held->Release();
  };
  self->Later([list, answer](Impl& s) { s.client.OptionListAsked(list, answer); });
  return TRUE;
}

gboolean OnFileChooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  const bool several = webkit_file_chooser_request_get_select_multiple(request);
  g_object_ref(request);
  auto held = std::make_shared<Held>([request] { webkit_file_chooser_request_cancel(request); },
                                     [request] { g_object_unref(request); });
  const auto answer = [held, request](const std::vector<std::string>& paths) {
    if (!held->Take()) return;
    if (paths.empty()) {
      webkit_file_chooser_request_cancel(request);
    } else {
      std::vector<const gchar*> list;
      for (const auto& p : paths) list.push_back(p.c_str());
      list.push_back(nullptr);
      webkit_file_chooser_request_select_files(request, list.data());
    }
    held->Release();
  };
  self->Later([several, answer](Impl& s) { s.client.FilesAsked(several, answer); });
  return TRUE;
}

// The network library sends a Basic login in ISO-8859-1 where it can. For a
// server that asked for UTF-8, the name's UTF-8 bytes are handed over as
// ISO-8859-1 characters, which the library turns back into those bytes.
std::string AsLatin1Characters(const std::string& utf8) {
  std::string out;
  for (const unsigned char b : utf8) text::AppendUtf8(out, b);
  return out;
}

// Whether the login is asked by a server spoken to in plain http.
bool PlainHttp(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  if (!origin) return false;
  const char* protocol = webkit_security_origin_get_protocol(origin);
  const bool plain = protocol && std::string_view(protocol) == "http";
  webkit_security_origin_unref(origin);
  return plain;
}

gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer data) {
  auto* self = static_cast<Impl*>(data);
  if (webkit_authentication_request_is_for_proxy(request)) {
    // The program's own proxy answers its own questions; any other proxy's
    // refusal ends the load.
    if (AnswerProxyAuthentication(request)) return TRUE;
    webkit_authentication_request_cancel(request);
    const char* uri = webkit_web_view_get_uri(view);
    self->Later([url = std::string(uri ? uri : "")](Impl& s) { s.client.ProxyRefused(url); });
    return TRUE;
  }
  LoginRequest login;
  const char* host = webkit_authentication_request_get_host(request);
  const char* realm = webkit_authentication_request_get_realm(request);
  login.host = host ? host : "";
  login.realm = realm ? realm : "";
  login.retry = webkit_authentication_request_is_retry(request);
  g_object_ref(request);
  auto held = std::make_shared<Held>([request] { webkit_authentication_request_cancel(request); },
                                     [request] { g_object_unref(request); });
  // A login refused for the page itself ends its load with the server's
  // refusal (the engine would end it as stopped, telling nothing).
  const char* uri = webkit_web_view_get_uri(view);
  FetchProxy* proxy = EngineProxy();
  const int port = static_cast<int>(webkit_authentication_request_get_port(request));
  // While a navigation is under way the page being left may still ask for
  // its parts. Where the proxy reads the server's answers (plain http), the
  // login is the new page's only if its own request was answered with one.
  bool page = self->provisional;
  if (page && proxy && host && PlainHttp(request)) page = proxy->TakeDocumentLogin(host, port);
  login.page = page;
  login.of = self->pages;
  const bool utf8 = proxy && host && proxy->LoginInUtf8(host, port);
  const auto answer = [held, request, page, utf8, url = std::string(uri ? uri : ""), weak = self->weak_from_this()](
                          bool ok, const std::string& user, const std::string& password) {
    if (!held->Take()) return;
    if (ok) {
      const std::string name = utf8 ? AsLatin1Characters(user) : user;
      const std::string secret = utf8 ? AsLatin1Characters(password) : password;
      WebKitCredential* credential =
          webkit_credential_new(name.c_str(), secret.c_str(), WEBKIT_CREDENTIAL_PERSISTENCE_NONE);
      webkit_authentication_request_authenticate(request, credential);
      webkit_credential_free(credential);
    } else {
      webkit_authentication_request_cancel(request);
      if (auto s = weak.lock(); s && page) s->Later([url](Impl& v) { v.client.Failed(url, 401, "HTTP 401", FailCause::Other); });
    }
    held->Release();
  };
  self->Later([login, answer](Impl& s) { s.client.LoginAsked(login, answer); });
  return TRUE;
}

// Geolocation, notifications, camera and microphone, pointer lock, the
// clipboard, storage access ...: none is granted.
gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// <input type=color>: no chooser of the engine's.
gboolean OnColorChooser(WebKitWebView*, WebKitColorChooserRequest* request, gpointer) {
  webkit_color_chooser_request_cancel(request);
  return TRUE;
}

// Printing, full screen and the context menu: refused, nothing shown.
gboolean Refuse(WebKitWebView*, gpointer) { return TRUE; }
gboolean RefusePrint(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }
gboolean RefuseMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

}  // namespace

void ConnectRequests(Impl& m) {
  g_signal_connect(m.view, "script-dialog", G_CALLBACK(OnScriptDialog), &m);
  g_signal_connect(m.view, "show-option-menu", G_CALLBACK(OnOptionMenu), &m);
  g_signal_connect(m.view, "run-file-chooser", G_CALLBACK(OnFileChooser), &m);
  g_signal_connect(m.view, "authenticate", G_CALLBACK(OnAuthenticate), &m);
  g_signal_connect(m.view, "permission-request", G_CALLBACK(OnPermission), &m);
  g_signal_connect(m.view, "run-color-chooser", G_CALLBACK(OnColorChooser), &m);
  g_signal_connect(m.view, "print", G_CALLBACK(RefusePrint), &m);
  g_signal_connect(m.view, "enter-fullscreen", G_CALLBACK(Refuse), &m);
  g_signal_connect(m.view, "context-menu", G_CALLBACK(RefuseMenu), &m);
}

}  // namespace webengine
