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
};

// The reasons EngineClient::Failed gives for loads the program's download
// rules ended.
inline constexpr const char* kCutTooLarge = "too large";
inline constexpr const char* kCutOverdue = "not complete in time";
inline constexpr const char* kCutTooSlow = "too slow";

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
  // response, 0 for a failure without one; reason says why in English.
  virtual void Failed(const std::string& /*url*/, int /*status*/, const std::string& /*reason*/) {}
  // A response of a type the engine does not show (it is not downloaded).
  virtual void NotShown(const std::string& /*url*/, const std::string& /*mimeType*/) {}
  virtual void Progress(double /*fraction*/) {}
  // Pixels changed.
  virtual void Damaged() {}
  // The engine's page process ended without being asked to.
  virtual void ProcessGone(const std::string& /*reason*/) {}
  // A message from the page's observer script (see EngineView::ObserverScript).
  virtual void ObserverMessage(const std::string& /*json*/) {}
  // A form sent with POST (any frame), or a link or GET form in a frame, is
  // about to navigate its frame: the address to send it to instead (the
  // same to let it go), or empty to stop it. The body of a POST goes with
  // it, and a frame's navigation stays in that frame.
  virtual std::string Resending(const Navigation& n) { return n.url; }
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
  std::string Url() const;
  std::string Title() const;
  double Progress() const;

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

  struct Impl;  // the engine's objects; defined where GTK is included

 private:
  std::shared_ptr<Impl> impl_;
  int width_, height_;
};

}  // namespace webengine
