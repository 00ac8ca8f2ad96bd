#include "platform/webengine/EngineBrowser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <span>
#include <sstream>

#include "platform/webengine/scripts/PageScripts.h"
#include "platform/commdlg/CommDlg.h"
#include "platform/fs/Paths.h"
#include "platform/gdi/Gdi.h"
#include "platform/webengine/Address.h"
#include "platform/webengine/EngineContext.h"
#include "platform/webengine/PageBoxes.h"
#include "platform/win/Menu.h"
#include "platform/pagehost/ObjectClass.h"
#include "platform/text/Strings.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"
#include "platform/win/WindowPos.h"

// Key symbols only (macros), after the window system's headers.
#include <gdk/gdkkeysyms.h>

namespace webengine {

namespace {

// Past this an address cannot pass the network guard (its limit for a
// request's head).
constexpr size_t kLongestAddress = 64 * 1024;

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The port an address names, as written ("" for none).
std::string PortOf(const std::string& url) {
  const size_t host = url.find("://");
  if (host == std::string::npos) return {};
  const size_t end = url.find_first_of("/?#", host + 3);
  const std::string authority = url.substr(host + 3, end == std::string::npos ? std::string::npos : end - host - 3);
  const size_t colon = authority.rfind(':');
  return colon == std::string::npos || authority.find(']', colon) != std::string::npos ? std::string()
                                                                                      : authority.substr(colon + 1);
}

int Modifiers() {
  int m = 0;
  if (win::GetKeyState(win::VK_SHIFT) < 0) m |= 1;
  if (win::GetKeyState(win::VK_CONTROL) < 0) m |= 2;
  if (win::GetKeyState(win::VK_MENU) < 0) m |= 4;
  return m;
}

// The keys that do not type a character (those arrive as WM_CHAR).
unsigned KeysymOf(int vk) {
  switch (vk) {
    case win::VK_TAB: return GDK_KEY_Tab;
    case win::VK_RETURN: return GDK_KEY_Return;
    case win::VK_BACK: return GDK_KEY_BackSpace;
    case win::VK_DELETE: return GDK_KEY_Delete;
    case win::VK_ESCAPE: return GDK_KEY_Escape;
    case win::VK_LEFT: return GDK_KEY_Left;
    case win::VK_RIGHT: return GDK_KEY_Right;
    case win::VK_UP: return GDK_KEY_Up;
    case win::VK_DOWN: return GDK_KEY_Down;
    case win::VK_HOME: return GDK_KEY_Home;
    case win::VK_END: return GDK_KEY_End;
    case win::VK_PRIOR: return GDK_KEY_Page_Up;
    case win::VK_NEXT: return GDK_KEY_Page_Down;
    case win::VK_INSERT: return GDK_KEY_Insert;
    default: return 0;
  }
}

}  // namespace

EngineBrowser::EngineBrowser() {
  EngineView::SetObserverScript(scripts::Observer());
  if (EngineView::Start(nullptr)) view_ = std::make_unique<EngineView>(*this, 1, 1);
}

EngineBrowser::~EngineBrowser() {
  if (hwnd_) pagehost::RegisterPageDocument(hwnd_, nullptr);
  placed_.clear();
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
}

void EngineBrowser::Unsite() {
  if (hwnd_) pagehost::RegisterPageDocument(hwnd_, nullptr);
  placed_.clear();
  auto controls = TakeControls();
  for (auto& c : controls) c->Unsite();
  Control::Unsite();
}

void EngineBrowser::OnSited() {
  pagehost::RegisterPageDocument(hwnd_, &document_);
  PlaceObjects();
}

std::string EngineBrowser::LocationName() const { return view_ ? view_->Title() : std::string(); }

bool EngineBrowser::Busy() const { return view_ && (requested_ || view_->Loading()); }

void EngineBrowser::Navigate2(const std::string& url, const std::string& headers) {
  const bool blank = url == "about:blank";
  if (!blank && !Navigable(url)) {
    SetNotice(Say("Diese Adresse wird nicht geöffnet: " + url, "This address is not opened: " + url));
    return;
  }
  bool cancel = false;
  if (resend_) {
    // Called from inside the event of a form's or frame's navigation: that
    // navigation goes on to this address, its body and frame kept.
    auto* resend = resend_;
    resend_ = nullptr;
    if (!blank) BeforeNavigate2(url, headers, cancel);
    if (!cancel && !blank) *resend = Instead{url, headers};
    return;
  }
  if (!blank) BeforeNavigate2(url, headers, cancel);
  if (cancel) return;
  Go(url, headers);
}

void EngineBrowser::Go(const std::string& url, const std::string& headers) {
  location_ = url;
  headers_ = headers;
  if (!view_) return;
  approved_ = url;
  requested_ = true;
  hostLoad_ = Instead{url, headers};
  view_->Load(url, headers);
}

void EngineBrowser::GoBack() {
  if (!view_) return;
  if (view_->Provisional() || failed_) {
    ShowPageBefore();
    return;
  }
  if (view_->CanGoBack()) view_->GoBack();
}
void EngineBrowser::GoForward() {
  if (!view_) return;
  if (view_->CanGoForward()) view_->GoForward();
  else if (failed_) ShowPageBefore();
}

// The page shown is the one before the load in progress or the one that
// failed: the load, or the notice, ends and that page is shown again. A host
// that set the page aside for the failure's notice hears that it is back.
void EngineBrowser::ShowPageBefore() {
  const bool wasFailed = failed_;
  if (wasFailed && failedInBody_ && view_->CanGoBack()) {
    // The failed page is in the history, cut short: the engine goes back,
    // and its commit tells the host.
    failed_ = false;
    SetNotice({});
    view_->GoBack();
    return;
  }
  view_->Stop();
  requested_ = false;
  failed_ = false;
  location_ = shown_;
  SetNotice({});
  if (wasFailed && !shown_.empty()) NavigateComplete2(shown_);
}
// After a failure the failed address is asked for again, not the page shown
// under its notice.
void EngineBrowser::Refresh() {
  if (!view_) return;
  if (failed_ && !failedUrl_.empty()) Go(failedUrl_, failedHeaders_);
  else view_->Reload();
}
void EngineBrowser::Stop() {
  ++stops_;
  if (view_) view_->Stop();
}

bool EngineBrowser::Navigating(const Navigation& n) {
  // Empty frames and frames of inline content.
  if (n.url == "about:blank" || n.url == "about:srcdoc") return true;
  // Scripts and links reach no other scheme (file:, data: ...).
  if (!Navigable(n.url)) return false;
  if (n.resend && !ResendAgreed(n.url)) return false;
  // The host's own navigation was asked about when it was started; a
  // server's redirect is part of the navigation it ends.
  if (!approved_.empty() && SameAddress(n.url, approved_)) {
    approved_.clear();
    return true;
  }
  if (n.redirect) return true;
  std::optional<Instead> to;
  bool cancel = false;
  resend_ = &to;
  BeforeNavigate2(n.url, n.headers, cancel);
  resend_ = nullptr;
  if (!cancel) return true;
  if (to && view_) {
    // The frame that was to load the address loads the new one; without
    // such a frame it was the page's own navigation.
    approved_ = to->url;
    view_->NavigateFrame(n.url, to->url, [this, go = *to](bool inFrame) {
      if (!inFrame) Go(go.url, go.headers);
    });
  }
  return false;
}

std::string EngineBrowser::Resending(const Navigation& n) {
  if (!Navigable(n.url)) return {};
  std::optional<Instead> to;
  bool cancel = false;
  resend_ = &to;
  BeforeNavigate2(n.url, n.headers, cancel);
  resend_ = nullptr;
  const std::string go = !cancel ? n.url : to ? to->url : std::string();
  // The engine's own check of it passes without a second event.
  if (!go.empty()) approved_ = go;
  return go;
}

// A form's answer is not asked for again without the person's yes: the form
// would be sent a second time. No keeps the page shown.
bool EngineBrowser::ResendAgreed(const std::string& url) {
  if (!hwnd_) return false;
  PageBoxSpec spec;
  spec.kind = PageBoxSpec::Question;
  spec.title = HostOf(url);
  spec.message = Say("Diese Seite ist die Antwort auf ein gesendetes Formular. Soll das Formular noch einmal "
                     "gesendet werden?",
                     "This page is the answer to a form that was sent. Send the form again?");
  spec.english = english_;
  return ShowPageBox(spec, hwnd_).ok;
}

void EngineBrowser::Committed(const std::string& url) {
  // An empty page may commit after the next navigation has begun.
  if (url != "about:blank") location_ = shown_ = url;
  // The old page's controls and values go with it.
  RemoveObjects();
  objects_.clear();
  values_.clear();
  failed_ = false;
  hostLoad_.reset();
  boxesShown_ = 0;
  boxesStopped_ = false;
  SetNotice({});
  if (url != "about:blank") RaiseCompletion(url, true, false);
}

void EngineBrowser::RaiseCompletion(const std::string& url, bool navigate, bool document) {
  ++raising_;
  if (navigate) NavigateComplete2(url);
  if (document) DocumentComplete(url);
  if (--raising_ > 0) return;
  auto boxes = std::move(waitingBoxes_);
  waitingBoxes_.clear();
  for (auto& show : boxes) show();
}

void EngineBrowser::FrameLoaded(const std::string& url, bool top) {
  if (url == "about:blank") return;
  RaiseCompletion(url, !top, true);
}

void EngineBrowser::Finished(const std::string& url) {
  // An empty page may end after the next navigation has begun.
  if (url == "about:blank" && location_ != url) return;
  requested_ = false;
}

void EngineBrowser::Failed(const std::string& url, int status, const std::string& reason, FailCause cause) {
  requested_ = false;
  failed_ = true;
  failedUrl_ = url;
  failedHeaders_ = hostLoad_ && SameAddress(hostLoad_->url, url) ? hostLoad_->headers : std::string();
  failedInBody_ = view_ && view_->FailedAfterCommit();
  hostLoad_.reset();
  location_ = shown_;
  SetNotice(FailureText(url, status, reason, cause));
  NavigateError(url, status);
}

// What the notice says of a load that failed: the cause, in the language in use.
std::string EngineBrowser::FailureText(const std::string& url, int status, const std::string& reason,
                                       FailCause cause) const {
  const std::string code = std::to_string(status);
  if (status == 407)
    return Say("Die Seite wurde nicht geladen: der Server verlangte eine Proxy-Anmeldung.",
               "The page was not loaded: the server asked for a proxy login.");
  if (status > 0)
    return Say("Die Seite konnte nicht geladen werden: der Server meldet den Fehler " + code + ".",
               "The page could not be loaded: the server reports error " + code + ".");
  if (reason == kCutTooLarge)
    return Say("Die Seite wurde nicht geladen: sie ist größer, als das Programm lädt.",
               "The page was not loaded: it is larger than the program loads.");
  if (reason == kCutOverdue)
    return Say("Die Seite wurde nicht geladen: sie kam nicht in der erlaubten Zeit.",
               "The page was not loaded: it did not arrive in the time allowed.");
  if (reason == kCutTooSlow)
    return Say("Die Seite wurde nicht geladen: sie kam zu langsam.", "The page was not loaded: it arrived too slowly.");
  if (reason == kCutBroken)
    return Say("Die Seite konnte nicht geladen werden: die Übertragung brach ab.",
               "The page could not be loaded: the transfer broke off.");
  if (url.size() > kLongestAddress)
    return Say("Die Seite wurde nicht geladen: ihre Adresse ist zu lang.",
               "The page was not loaded: its address is too long.");
  if (reason == kCutHeadTooLarge)
    return Say("Die Seite wurde nicht geladen: der Kopf der Antwort des Servers ist zu groß.",
               "The page was not loaded: the head of the server's answer is too large.");
  if (reason == kCutGuardBusy)
    return Say("Die Seite konnte nicht geladen werden: die Netzwerkwache des Programms ist ausgelastet.",
               "The page could not be loaded: the program's network guard is busy.");
  if (reason == kCutGuardStopped)
    return Say("Die Seite konnte nicht geladen werden: die Netzwerkwache des Programms ist ausgefallen.",
               "The page could not be loaded: the program's network guard stopped.");
  if (cause == FailCause::BlockedPort)
    return Say("Die Seite wurde nicht geladen: Seiten dürfen diesen Port nicht verwenden (" + PortOf(url) + ").",
               "The page was not loaded: pages may not use this port (" + PortOf(url) + ").");
  if (cause == FailCause::Unreachable)
    return Say("Die Seite konnte nicht geladen werden: der Server ist nicht erreichbar.",
               "The page could not be loaded: the server cannot be reached.");
  if (cause == FailCause::Reset)
    return Say("Die Seite konnte nicht geladen werden: die Verbindung zum Server brach ab.",
               "The page could not be loaded: the connection to the server broke off.");
  if (cause == FailCause::TimedOut)
    return Say("Die Seite konnte nicht geladen werden: der Server antwortete nicht rechtzeitig.",
               "The page could not be loaded: the server did not answer in time.");
  if (cause == FailCause::Untrusted)
    return Say("Die Seite wurde nicht geladen: dem Zertifikat des Servers wird nicht vertraut.",
               "The page was not loaded: the server's certificate is not trusted.");
  if (cause == FailCause::Redirects)
    return Say("Die Seite wurde nicht geladen: der Server leitete zu oft weiter.",
               "The page was not loaded: the server redirected too often.");
  if (cause == FailCause::Secure)
    return Say("Die Seite konnte nicht geladen werden: die sichere Verbindung zum Server kam nicht zustande.",
               "The page could not be loaded: the secure connection to the server failed.");
  return Say("Die Seite konnte nicht geladen werden.", "The page could not be loaded.");
}

void EngineBrowser::ProxyRefused(const std::string& url) { Failed(url, 407, {}, FailCause::Other); }

// A navigation that never left (a refused port) or a frame's that failed:
// the page shown stays, and the notice says what happened, of the frame for
// a frame.
void EngineBrowser::NotLoaded(const std::string& url, const std::string& reason, FailCause cause, bool frame) {
  std::string text = FailureText(url, 0, reason, cause);
  if (frame) {
    // Of the frame: its subject, and in German the pronouns that follow it.
    using Swap = std::pair<std::string, std::string>;
    for (const auto& [page, part] : {Swap{"Die Seite", "Ein Rahmen der Seite"}, Swap{"The page", "A frame of the page"},
                                     Swap{": ihre ", ": seine "}, Swap{": sie ", ": er "}})
      if (const size_t at = text.find(page); at != std::string::npos) text.replace(at, page.size(), part);
  }
  SetNotice(text);
}

void EngineBrowser::NotShown(const std::string& url, const std::string& mimeType) {
  // The page before stays.
  requested_ = false;
  location_ = shown_;
  const std::string type = mimeType.empty() ? Say("unbekannter Art", "of an unknown kind") : mimeType;
  SetNotice(Say("Dieser Inhalt (" + type + ") kann nicht angezeigt werden.",
                "This content (" + type + ") cannot be shown."));
  // With no page shown yet, the notice shows as a failed page's does.
  if (shown_.empty()) NavigateError(url, 0);
}

void EngineBrowser::Progress(double fraction) {
  const int32_t percent = static_cast<int32_t>(std::clamp(fraction, 0.0, 1.0) * 100.0 + 0.5);
  ProgressChange(percent >= 100 ? -1 : percent, 100);
}

void EngineBrowser::ProcessGone(PageEnd why) {
  requested_ = false;
  // A load the process took with it is over: no progress stays shown.
  ProgressChange(-1, 100);
  switch (why) {
    case PageEnd::Unresponsive:
      SetNotice(Say("Die Seite antwortete nicht mehr und wurde beendet. Bitte die Seite neu laden.",
                    "The page stopped responding and was ended. Please load the page again."));
      break;
    case PageEnd::Memory:
      SetNotice(Say("Die Seite brauchte zu viel Speicher und wurde beendet. Bitte die Seite neu laden.",
                    "The page needed too much memory and was ended. Please load the page again."));
      break;
    case PageEnd::Crashed:
      SetNotice(Say("Die Anzeige der Seite ist abgestürzt. Bitte die Seite neu laden.",
                    "The page's display crashed. Please load the page again."));
      break;
    case PageEnd::Ended:
      SetNotice(Say("Die Anzeige der Seite wurde beendet. Bitte die Seite neu laden.",
                    "The page's display was ended. Please load the page again."));
      break;
  }
  NavigateError(location_, 0);
  // A click on the program's own links while the page hung: carried out
  // now, once (a page that hangs again is ended again, with its notice).
  if (why == PageEnd::Unresponsive && hostLoad_) {
    const Instead go = *hostLoad_;
    Go(go.url, go.headers);
    hostLoad_.reset();
  }
}

void EngineBrowser::ScriptBoxAsked(const ScriptBox& box, ScriptBoxAnswer answer) {
  if (raising_) {
    waitingBoxes_.push_back([this, box, answer] { ScriptBoxAsked(box, answer); });
    return;
  }
  // A page that stopped its boxes gets the answer of a box closed at once.
  if (boxesStopped_ || !hwnd_) {
    answer(false, {});
    return;
  }
  PageBoxSpec spec;
  spec.kind = box.kind == ScriptBox::Alert    ? PageBoxSpec::Message
              : box.kind == ScriptBox::Prompt ? PageBoxSpec::Prompt
                                              : PageBoxSpec::Question;
  spec.title = box.host.empty() ? Say("Seite", "Page") : box.host;
  spec.message = box.kind == ScriptBox::Leave
                     ? Say("Diese Seite verlassen? Eingaben gehen dabei verloren.",
                           "Leave this page? What was entered is lost.")
                     : box.message;
  spec.text = box.defaultText;
  spec.offerStop = ++boxesShown_ >= 2;
  spec.english = english_;
  const auto keep = weak_from_this().lock();  // the window may close while the box stands
  const PageBoxAnswer a = ShowPageBox(spec, hwnd_);
  // A person who turned to the window past the box has left the page's boxes.
  if (a.stop || a.dismissed) boxesStopped_ = true;
  answer(a.ok, a.text);
}

void EngineBrowser::OptionListAsked(const OptionList& list, OptionListAnswer answer) {
  if (!hwnd_ || list.items.empty()) {
    answer(-1);
    return;
  }
  // Item i has the command i + 1; group headings and disabled items are
  // shown greyed.
  const HMENU menu = win::CreatePopupMenu();
  UINT current = 0;
  for (size_t i = 0; i < list.items.size(); ++i) {
    const auto& item = list.items[i];
    UINT flags = win::MF_STRING;
    if (item.group || !item.enabled) flags |= win::MF_GRAYED;
    // "&" is no mnemonic in an option's label.
    std::string label;
    for (char c : item.label) label += c == '&' ? std::string("&&") : std::string(1, c);
    win::AppendMenu(menu, flags, static_cast<UINT>(i + 1), label);
    if (item.selected) current = static_cast<UINT>(i + 1);
  }
  // Below the element, where the window system has the control now.
  POINT at{list.x, list.y + list.height + NoticeHeight()};
  win::ClientToScreen(hwnd_, &at);
  const UINT chosen = win::TrackDropDownList(menu, at.x, at.y, std::max(list.width, 1), current, hwnd_);
  win::DestroyMenu(menu);
  answer(chosen ? static_cast<int>(chosen) - 1 : -1);
}

void EngineBrowser::FilesAsked(bool several, FilesAnswer answer) {
  (void)several;  // one file at a time
  commdlg::OPENFILENAME ofn;
  ofn.lStructSize = commdlg::kOpenFileNameSize;
  ofn.hwndOwner = hwnd_;
  ofn.lpstrFilter = Say("Alle Dateien", "All files") + std::string(1, '\0') + "*.*" + std::string(1, '\0');
  ofn.lpstrFile.assign(commdlg::kMaxPathLength + 1, '\0');
  ofn.nMaxFile = static_cast<DWORD>(ofn.lpstrFile.size());
  ofn.Flags = commdlg::OFN_FILEMUSTEXIST | commdlg::OFN_PATHMUSTEXIST | commdlg::OFN_HIDEREADONLY |
              commdlg::OFN_NOCHANGEDIR;
  commdlg::SetDialogLanguage(english_ ? commdlg::DialogLanguage::English : commdlg::DialogLanguage::German);
  if (!commdlg::GetOpenFileName(&ofn)) {
    answer({});
    return;
  }
  // The dialog names the file with its drive; the engine reads it where it is.
  answer({winfs::Resolve(ofn.lpstrFile.c_str()).string()});
}

void EngineBrowser::LoginAsked(const LoginRequest& request, LoginAnswer answer) {
  if (raising_) {
    waitingBoxes_.push_back([this, request, answer] { LoginAsked(request, answer); });
    return;
  }
  // A page that stopped its boxes asks for no more logins for its parts,
  // and a part of a page being left (a navigation of the host's under way)
  // or left meanwhile asks none; the next page's own login is asked.
  const bool left = !request.page && (hostLoad_ || (view_ && view_->Pages() != request.of));
  if (!hwnd_ || left || (boxesStopped_ && !request.page)) {
    answer(false, {}, {});
    return;
  }
  PageBoxSpec spec;
  spec.kind = PageBoxSpec::Login;
  spec.title = request.host;
  std::string message = Say("Der Server " + request.host + " verlangt eine Anmeldung.",
                            "The server " + request.host + " asks for a login.");
  if (!request.realm.empty()) message += Say(" Bereich: ", " Realm: ") + request.realm;
  if (request.retry) message += Say("\nName oder Kennwort wurden abgelehnt.", "\nThe name or password was refused.");
  spec.message = message;
  spec.english = english_;
  // The login of a page being loaded belongs to no page's boxes yet (a
  // cancel ends its load).
  spec.offerStop = !request.page && ++boxesShown_ >= 2;
  const auto keep = weak_from_this().lock();  // the window may close while the box stands
  const PageBoxAnswer a = ShowPageBox(spec, hwnd_);
  // A person who turned to the window past the box has left the page's boxes.
  if (a.stop || a.dismissed) boxesStopped_ = true;
  answer(a.ok, a.text, a.password);
}

void EngineBrowser::ObserverMessage(const std::string& text) {
  std::vector<PageObject> objects;
  std::map<std::string, std::string> values;
  const int top = NoticeHeight();
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
    while (f.size() < 6) f.emplace_back();
    const auto number = [](const std::string& t) { return static_cast<int>(std::strtol(t.c_str(), nullptr, 10)); };
    if (f[0] == "O") {
      const int x = number(f[2]), y = number(f[3]) + top;
      objects.push_back(
          PageObject{pagehost::ClassIdOf(Unescape(f[1])), RECT{x, y, x + number(f[4]), y + number(f[5])}, {}});
    } else if (f[0] == "P" && !objects.empty()) {
      objects.back().params[Unescape(f[1])] = Unescape(f[2]);
    } else if (f[0] == "V") {
      values[Unescape(f[1])] = Unescape(f[2]);
    }
  }
  objects_ = std::move(objects);
  values_ = std::move(values);
  PlaceObjects();
  ObjectsMoved();
}

void EngineBrowser::PlaceObjects() {
  if (!hwnd_) return;
  // A page laid out again keeps the controls of the objects it still has at
  // the same place in its order.
  size_t keep = 0;
  while (keep < placed_.size() && keep < objects_.size() && placed_[keep].classId == objects_[keep].classId) ++keep;
  for (size_t i = keep; i < placed_.size(); ++i)
    if (placed_[i].site) Remove(*placed_[i].site);
  placed_.resize(keep);
  const RECT view{0, NoticeHeight(), PixelRect().width(), PixelRect().height()};
  std::string hosted;
  for (size_t i = 0; i < objects_.size(); ++i) {
    const RECT& at = objects_[i].box;
    const bool shown = at.right > at.left && at.bottom > at.top && at.right > view.left && at.left < view.right &&
                       at.bottom > view.top && at.top < view.bottom;
    if (i == placed_.size()) {
      Embedded e{objects_[i].classId, nullptr, at};
      // A class pages may not place, an unknown one, or one past the page's
      // count leaves its box to the page's fallback content.
      const size_t count = static_cast<size_t>(
          std::count_if(placed_.begin(), placed_.end(), [](const Embedded& o) { return o.site != nullptr; }));
      if (count < pagehost::kMaxPageControls && !e.classId.empty() && pagehost::PagePlaceable(e.classId) &&
          pagehost::EnsureClassLoaded(e.classId))
        e.site = forms::PlaceUserControl(*this, e.classId, "Object" + std::to_string(i + 1), at.left, at.top,
                                         std::max<int>(1, at.right - at.left), std::max<int>(1, at.bottom - at.top));
      if (e.site) hosted += (hosted.empty() ? "" : ",") + std::to_string(i);
      placed_.push_back(std::move(e));
    }
    const auto& site = placed_[i].site;
    if (!site) continue;
    RECT& given = placed_[i].given;
    if (shown && (at.left != given.left || at.top != given.top || at.right != given.right || at.bottom != given.bottom)) {
      const RECT& now = site->PixelRect();
      // A box that only moved moves the control at the size it keeps.
      if (at.right - at.left == given.right - given.left && at.bottom - at.top == given.bottom - given.top)
        site->SetPixelRect(RECT{at.left, at.top, at.left + (now.right - now.left), at.top + (now.bottom - now.top)});
      else
        site->SetPixelRect(at);
      given = at;
    }
    if (site->Visible() != shown) site->SetVisible(shown);
  }
  if (!hosted.empty() && view_) {
    std::string script = scripts::HostObjects();
    script.replace(script.find("%s"), 2, hosted);
    view_->RunScript(script, true);
  }
}

void EngineBrowser::RemoveObjects() {
  for (const auto& e : placed_)
    if (e.site) Remove(*e.site);
  placed_.clear();
}

std::vector<forms::ExtenderRef> EngineBrowser::PageControls() const {
  std::vector<forms::ExtenderRef> sites;
  for (const auto& e : placed_) sites.push_back(e.site);
  return sites;
}

std::optional<std::string> EngineBrowser::ElementValue(const std::string& name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void EngineBrowser::SetNotice(const std::string& notice) {
  if (notice == notice_) return;
  const int before = NoticeHeight();
  notice_ = notice;
  // The page moves below the strip, and its objects with it.
  const int shift = NoticeHeight() - before;
  for (auto& o : objects_) {
    o.box.top += shift;
    o.box.bottom += shift;
  }
  FitView();
  PlaceObjects();
  Invalidate();
}

int EngineBrowser::NoticeHeight() const {
  if (notice_.empty()) return 0;
  // A control no higher than the strip shows the strip alone.
  const int h = PixelRect().height();
  return h <= kNoticeHeight ? h : std::min(kNoticeHeight, h / 2);
}

void EngineBrowser::FitView() {
  if (view_) view_->Resize(PixelRect().width(), PixelRect().height() - NoticeHeight());
}

void EngineBrowser::OnResized() {
  FitView();
  PlaceObjects();
}

void EngineBrowser::OnPaint(HDC dc) {
  const int w = PixelRect().width(), h = PixelRect().height();
  const RECT all{0, 0, w, h};
  const HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
  gdi::FillRect(dc, &all, white);
  gdi::DeleteObject(white);
  const int top = NoticeHeight();
  if (view_) {
    const Picture pic = view_->Snapshot();
    if (pic.width > 0 && pic.height > 0) {
      gdi::BITMAPINFO info;
      info.bmiHeader.biSize = 40;
      info.bmiHeader.biWidth = pic.width;
      info.bmiHeader.biHeight = -pic.height;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = gdi::BI_RGB;
      const std::span<const uint8_t> bits(reinterpret_cast<const uint8_t*>(pic.pixels.data()),
                                          pic.pixels.size() * sizeof(uint32_t));
      gdi::SetDIBitsToDevice(dc, 0, top, static_cast<DWORD>(pic.width), static_cast<DWORD>(pic.height), 0, 0, 0,
                             static_cast<UINT>(pic.height), bits, info, gdi::DIB_RGB_COLORS);
    }
  }
  if (!notice_.empty()) {
    DrawNoticeStrip(dc, w, top, notice_);
  }
}

bool EngineBrowser::WantsKey(int vk) const { return KeysymOf(vk) != 0; }

LRESULT EngineBrowser::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!view_) return DefaultProc(msg, wParam, lParam);
  const POINT p = win::PointFromLParam(lParam);
  const int y = p.y - NoticeHeight();
  switch (msg) {
    case win::WM_SETFOCUS: view_->SetFocus(true); break;
    case win::WM_KILLFOCUS: view_->SetFocus(false); break;
    case win::WM_MOUSEMOVE: view_->MouseMove(p.x, y, Modifiers()); break;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      win::SetFocus(hWnd());
      win::SetCapture(hWnd());
      view_->MouseButton(p.x, y, 1, true, Modifiers());
      break;
    case win::WM_LBUTTONUP:
      win::ReleaseCapture();
      view_->MouseButton(p.x, y, 1, false, Modifiers());
      break;
    case win::WM_MBUTTONDOWN: view_->MouseButton(p.x, y, 2, true, Modifiers()); break;
    case win::WM_MBUTTONUP: view_->MouseButton(p.x, y, 2, false, Modifiers()); break;
    case win::WM_MOUSEWHEEL: {
      POINT c = p;  // the wheel's point is on the screen
      win::ScreenToClient(hWnd(), &c);
      const int delta = static_cast<int16_t>(HIWORD(static_cast<uint32_t>(wParam)));
      view_->Wheel(c.x, c.y - NoticeHeight(), delta / 120, Modifiers());
      return 0;
    }
    case win::WM_KEYDOWN:
    case win::WM_KEYUP: {
      const int vk = static_cast<int>(wParam);
      unsigned keysym = KeysymOf(vk);
      // Control with a letter (select all, copy, paste) has no character.
      if (!keysym && (Modifiers() & 2) && vk >= 'A' && vk <= 'Z') keysym = GDK_KEY_a + (vk - 'A');
      if (keysym) view_->Key(keysym, msg == win::WM_KEYDOWN, Modifiers());
      break;
    }
    case win::WM_CHAR: {
      const auto ch = static_cast<char32_t>(wParam);
      if (ch >= 0x20 && ch != 0x7F && !(Modifiers() & 2)) view_->Char(ch);
      return 0;
    }
    default: break;
  }
  return DefaultProc(msg, wParam, lParam);
}

}  // namespace webengine
