// A page shown by the web engine (WebKitGTK) without a window of its own:
// the engine draws into an off-screen GTK window whose pixels the host
// copies into its surface, and the host hands it mouse and keys. The engine
// parses, lays out, runs scripts and fetches in its own processes; this side
// only relays. Every call to the client is made from the message loop,
// outside GLib's dispatch, so a handler may pump the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace webengine {

struct Navigation {
  std::string url;
  std::string method;   // "GET", "POST"
  std::string headers;  // the request's extra header lines, CR LF separated
  bool userGesture = false;
  bool redirect = false;
  bool newWindow = false;  // a link or script asking for another window
  bool frame = false;      // in a frame of the page, not the page itself
  bool resend = false;     // a form's answer asked for again (Back, Forward): the form goes again
};

// The reasons EngineClient::Failed gives for loads the program's download
// rules ended.
inline constexpr const char* kCutTooLarge = "too large";
inline constexpr const char* kCutOverdue = "not complete in time";
inline constexpr const char* kCutTooSlow = "too slow";

// Why a load failed without a response of the server.
enum class FailCause {
  Unreachable,  // no connection could be made (refused, no such host)
  Reset,        // the connection broke
  TimedOut,
  Secure,       // the secure connection failed (handshake)
  Untrusted,    // the server's certificate is not trusted
  Redirects,    // too many redirects
  BlockedPort,  // a port pages may not use: the engine never connects to it
  Other,
};

// Why the page process ended without being asked to.
enum class PageEnd {
  Crashed,
  Memory,       // past its memory limit
  Unresponsive, // it stopped answering and was ended
  Ended,        // ended by the program for another reason (KillProcess)
};

// A script's box: alert, confirm, prompt, or the question whether to leave
// the page.
struct ScriptBox {
  enum Kind { Alert, Confirm, Prompt, Leave } kind = Alert;
  std::string message;
  std::string defaultText;  // of a prompt
  std::string host;         // of the page that asks
};
// The answer: ok (OK, Yes, leave) and a prompt's text. Called once, later
// or at once; a request dropped unanswered is answered as cancelled.
using ScriptBoxAnswer = std::function<void(bool ok, const std::string& text)>;

// A <select>'s list, to be shown at the element (view coordinates).
struct OptionList {
  struct Item {
    std::string label;
    bool group = false;  // an <optgroup>'s heading, not to be chosen
    bool enabled = true;
    bool selected = false;
  };
  std::vector<Item> items;
  int x = 0, y = 0, width = 0, height = 0;
};
// The index of the chosen item, or -1 for none.
using OptionListAnswer = std::function<void(int index)>;

// The paths chosen for a file field; none cancels.
using FilesAnswer = std::function<void(const std::vector<std::string>& paths)>;

// A server asking for a name and password (401).
struct LoginRequest {
  std::string host;
  std::string realm;
  bool retry = false;  // the last ones were refused
  bool page = false;   // for the page being loaded, not a part of the page shown
  unsigned of = 0;     // EngineView::Pages() when it was asked
};
// ok with the name and password; not ok cancels.
using LoginAnswer = std::function<void(bool ok, const std::string& user, const std::string& password)>;

// What the engine tells its host.
class EngineClient {
 public:
  virtual ~EngineClient() = default;
  // A navigation is about to start (any frame): false stops it.
  virtual bool Navigating(const Navigation& /*n*/) { return true; }
  // The main frame's new document is on its way.
  virtual void Committed(const std::string& /*url*/) {}
  // A frame's document and everything it loads have arrived (top: the main frame).
  virtual void FrameLoaded(const std::string& /*url*/, bool /*top*/) {}
  // The main frame's load ended (also after a failure).
  virtual void Finished(const std::string& /*url*/) {}
  // The main frame's load failed. status: the HTTP status of an error
  // response, 0 for a failure without one; reason: one of the kCut reasons
  // when the download rules ended it, else the engine's text (English, for
  // the log); cause: what happened, for a failure without a status.
  virtual void Failed(const std::string& /*url*/, int /*status*/, const std::string& /*reason*/,
                      FailCause /*cause*/) {}
  // A response of a type the engine does not show (it is not downloaded).
  virtual void NotShown(const std::string& /*url*/, const std::string& /*mimeType*/) {}
  virtual void Progress(double /*fraction*/) {}
  // Pixels changed.
  virtual void Damaged() {}
  // The engine's page process ended without being asked to.
  virtual void ProcessGone(PageEnd /*why*/) {}
  // A message from the page's observer script (see EngineView::ObserverScript).
  virtual void ObserverMessage(const std::string& /*json*/) {}
  // A form sent with POST (any frame), or a link or GET form in a frame, is
  // about to navigate its frame: the address to send it to instead (the
  // same to let it go), or empty to stop it. The body of a POST goes with
  // it, and a frame's navigation stays in that frame.
  virtual std::string Resending(const Navigation& n) { return n.url; }

  // Requests of the page. Each is made from the message loop, outside
  // GLib's dispatch, and may be answered at once or later (after a modal
  // box); the engine waits for the answer meanwhile without holding the
  // program. The defaults refuse.
  virtual void ScriptBoxAsked(const ScriptBox& /*box*/, ScriptBoxAnswer answer) { answer(false, {}); }
  virtual void OptionListAsked(const OptionList& /*list*/, OptionListAnswer answer) { answer(-1); }
  virtual void FilesAsked(bool /*several*/, FilesAnswer answer) { answer({}); }
  virtual void LoginAsked(const LoginRequest& /*request*/, LoginAnswer answer) { answer(false, {}, {}); }
  // A proxy asked for a login the program does not give (407); the load ends.
  virtual void ProxyRefused(const std::string& /*url*/) {}
  // A navigation the engine drops without a load (a link to a port pages
  // may not use), or a frame's navigation that failed (frame): the page
  // shown stays. reason and cause as for Failed.
  virtual void NotLoaded(const std::string& /*url*/, const std::string& /*reason*/, FailCause /*cause*/,
                         bool /*frame*/) {}
};

// The engine's picture of the page: 32-bit pixels, 0x00RRGGBB in native order
// (the layout of the program's DIB sections), top-down.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

class EngineView {
 public:
  // Starts GTK on the display named by DISPLAY (once per process) and the
  // pump of GLib's main context. False, with the reason, when it cannot.
  static bool Start(std::string* why);
  // Script run in its own world in every frame once its document has
  // loaded; it may call kvObserver(json) to reach ObserverMessage. Set
  // before the first view is made.
  static void SetObserverScript(const std::string& script);

  EngineView(EngineClient& client, int width, int height);
  ~EngineView();
  EngineView(const EngineView&) = delete;
  EngineView& operator=(const EngineView&) = delete;

  // headers: "Name: value" lines, CR LF separated.
  void Load(const std::string& url, const std::string& headers = {});
  void LoadHtml(const std::string& html, const std::string& baseUrl);
  void GoBack();
  void GoForward();
  void Stop();
  void Reload();
  bool CanGoBack() const;
  bool CanGoForward() const;
  bool Loading() const;
  // A load of the main frame has started and not yet committed: the page
  // shown is still the one before it.
  bool Provisional() const;
  // Counts the pages committed: what a page asked for carries the count of
  // its time, and is stale once another page came.
  unsigned Pages() const;
  // The address Back goes to, skipping empty pages; "" when there is none.
  std::string BackUrl() const;
  std::string Url() const;
  std::string Title() const;
  double Progress() const;
  // The main frame's last failed load failed after its page had committed
  // (in its body): the page before it lies behind it in the history.
  bool FailedAfterCommit() const;

  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The page as last drawn.
  Picture Snapshot() const;

  // Input at view coordinates. button: 1 left, 2 middle, 3 right.
  // modifiers: bit 0 shift, bit 1 control, bit 2 alt.
  void MouseMove(int x, int y, int modifiers = 0);
  void MouseButton(int x, int y, int button, bool down, int modifiers = 0);
  // notches > 0 scroll up (away from the user).
  void Wheel(int x, int y, int notches, int modifiers = 0);
  // A key by its X keysym (GDK_KEY_Tab, GDK_KEY_Return ...).
  void Key(unsigned keysym, bool down, int modifiers = 0);
  // A character typed (already composed by the program's input).
  void Char(char32_t ch);
  void SetFocus(bool focused);

  // Runs a script in the page's main frame; the result is ignored. own: in
  // the program's own script world (the observer's), out of the page's reach.
  void RunScript(const std::string& script, bool own = false);
  // Sends the frames of the page (and of its frames, where the page may
  // reach them) that show or load `from` to `to`; done(false) when there is
  // none. done is not called once the view has gone.
  void NavigateFrame(const std::string& from, const std::string& to, std::function<void(bool)> done);
  // Ends the page's process (tests of the engine failing).
  void KillProcess();
  // Whether the page processes run in the engine's sandbox.
  static bool Sandboxed();
  // How long a page process may go without answering before it is ended
  // (5 s; tests shorten it).
  static void SetUnresponsiveLimit(int milliseconds);

  struct Impl;  // the engine's objects; defined where GTK is included

 private:
  std::shared_ptr<Impl> impl_;
  int width_, height_;
};

}  // namespace webengine
