// The news ticker in the status bar: the portal's news list, downloaded
// after every completed page, scrolled one character every 125 ms; entries
// with a link change the pointer and open their address on a press.
#include "controls/widgets/KVPicMenue.h"
#include "platform/fs/Files.h"
#include "platform/gdi/Gdi.h"
#include "platform/net/Scheme.h"
#include "platform/shell/ShellExecute.h"
#include "platform/text/Ansi.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/WindowPos.h"
#include "platform/forms/MousePointer.h"
#include "shell/ControlHost.h"
#include "shell/frmMain.h"
#include "shell/modPaths.h"

namespace zimview {

namespace {

using Bar = kevor::KVPicMenue::DispId;
using automation::Variant;

constexpr int kMargin = 25;  // the caption's place in the bar's title

// Text widths in one font, measured on a DC of their own.
class Measure {
 public:
  explicit Measure(const forms::FontRef& font) : dc_(gdi::CreateCompatibleDC(0)) {
    if (font) gdi::SelectObject(dc_, font->Handle());
  }
  ~Measure() { gdi::DeleteDC(dc_); }
  int Width(std::string_view s) const {
    win32::SIZE size{};
    gdi::GetTextExtentPoint32(dc_, s, &size);
    return size.cx;
  }

 private:
  win32::HDC dc_;
};

std::string Trim(std::string s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The news list's lines: each ends with CR or CR LF (a lone LF is part of
// its line); the last line need not end.
std::vector<std::string> ListLines(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t cr = bytes.find('\r', start);
    if (cr == std::string_view::npos) {
      lines.emplace_back(bytes.substr(start));
      break;
    }
    lines.emplace_back(bytes.substr(start, cr - start));
    start = cr + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

bool WebAddress(const std::string& link) {
  const std::string scheme = net::UrlScheme(link);
  return scheme == "http" || scheme == "https";
}

// The news list is a few lines of text.
constexpr int32_t kNewsMaxBytes = 1 << 20;

}  // namespace

void frmMain::ConnectNews() {
  Timer1.SetEnabled(false);
  Timer1.SetInterval(125);
  Timer1.TimerEvent().connectForSourceLife([this] { Timer1_Timer(); });
  if (KVM(7) && KVM(7)->Object())
    KVM(7)->Object()->advise([this](int event, std::vector<Variant>& args) { KVM7_Event(event, args); });
}

void frmMain::LoadNewsTicker() {
  // The timer stops while the news list is downloaded afresh into the per-user folder.
  Timer1.SetEnabled(false);
  // The download pumps the loop, where a page that reloads itself completes
  // again: one download at a time, and a reload meanwhile asks for one more
  // when it ends, whose list is the one shown.
  if (newsLoading_) {
    newsAgain_ = true;
    return;
  }
  const std::string path = AddBackslash(ProgramDataFolder()) + "news.tmp";
  int32_t received = 0;
  newsLoading_ = true;
  do {
    newsAgain_ = false;
    winfs::Kill(path);
    received = 0;
    if (KV3D)
      CarryOn([&] {
        received = KV3D->call("DownloadFile", {Variant(PortalPage("modul=290", nullptr)), Variant(path),
                                               Variant(kNewsMaxBytes)})
                       .toI4();
      });
  } while (newsAgain_);
  newsLoading_ = false;
  // No list: no ticker.
  if (received <= 0) {
    winfs::Kill(path);
    return;
  }
  // Pairs of a text line and a link line; a last text alone is dropped.
  NewsCount = 0;
  NewsItems.assign(1, NewsItem{});
  const auto bytes = winfs::ReadFileBytes(path);
  const std::vector<std::string> lines = bytes ? ListLines(*bytes) : std::vector<std::string>{};
  for (size_t i = 0; i + 1 < lines.size(); i += 2) {
    ++NewsCount;
    NewsItems.resize(NewsCount);
    NewsItems[NewsCount - 1].Text = text::FromAnsi(lines[i]);
    NewsItems[NewsCount - 1].Link = text::FromAnsi(lines[i + 1]);
  }
  winfs::Kill(path);
  // The text, each entry's pixel range measured once.
  const Measure m(GetFont());
  win32::RECT client{};
  win::GetClientRect(hWnd(), &client);
  std::string text;
  while (m.Width(text) < client.right - client.left - kMargin) text += ' ';
  text += "NEWS > > > ";
  for (int32_t i = 1; i <= NewsCount; ++i) {
    NewsItem& item = NewsItems[i - 1];
    if (i > 1) text += "  + + +  ";
    item.StartX = m.Width(text) + kMargin;
    text += Trim(item.Text);
    item.EndX = m.Width(text) + kMargin;
  }
  text += "  < < < ";
  TickerText = text;
  tickerChars_ = text::ToU32(TickerText);
  TickerPos = 0;
  TickerOffset = 0;
}

void frmMain::Timer1_Timer() {
  if (TickerBusy) return;
  TickerBusy = true;
  ScrollNewsTicker();
  TickerBusy = false;
}

void frmMain::ScrollNewsTicker() {
  if (NewsCount == 0) return;
  ++TickerPos;
  std::string shown;
  CarryOn([&] { shown = KVM(7)->getId(Bar::Caption).toString(); });
  const std::u32string shownChars = text::ToU32(shown);
  if (!shownChars.empty()) TickerOffset -= Measure(GetFont()).Width(text::FromU32(shownChars.substr(0, 1)));
  const size_t len = tickerChars_.size();
  const size_t from = static_cast<size_t>(TickerPos) - 1;
  const std::string caption = from < len ? text::FromU32(tickerChars_.substr(from, len - TickerPos)) : std::string();
  PutPropId(KVM(7), Bar::Caption, Variant(caption));
  std::string back;
  bool read = false;
  CarryOn([&] {
    back = KVM(7)->getId(Bar::Caption).toString();
    read = true;
  });
  if (!read || back.empty()) {
    TickerPos = 0;
    TickerOffset = 0;
  }
}

int32_t frmMain::FindNewsLink(float X) const {
  const auto in = [&](int32_t shift) -> int32_t {
    for (int32_t i = 1; i <= NewsCount && i <= static_cast<int32_t>(NewsItems.size()); ++i) {
      const NewsItem& e = NewsItems[i - 1];
      if (shift + e.StartX + TickerOffset <= X && X <= shift + e.EndX + TickerOffset) return i;
    }
    return 0;
  };
  if (const int32_t i = in(0)) return i;
  return in(Measure(GetFont()).Width(TickerText));
}

void frmMain::KVM7_Event(int event, std::vector<Variant>& args) {
  if (event == kevor::KVPicMenue::evClick) {
    HideListsExcept(0, 9);
    return;
  }
  if ((event != kevor::KVPicMenue::evMouseMove && event != kevor::KVPicMenue::evMouseDown) || args.size() < 4) return;
  float x = 0;
  CarryOn([&] { x = static_cast<float>(args[2].toR8()); });
  const int32_t hit = FindNewsLink(x);
  const std::string link = hit ? NewsItems[hit - 1].Link : std::string();
  if (event == kevor::KVPicMenue::evMouseMove) {
    PutPropId(KVM(7), Bar::MousePointer, Variant(int16_t(link.empty() ? 0 : forms::vbCustom)));
    CarryOn([] { win::DoEvents(); });
  } else if (!link.empty() && WebAddress(link)) {
    // Only web addresses: the list is outside text.
    CarryOn([&] { shellapi::ShellExecute(0, "open", link, "", "", 1); });
  }
}

}  // namespace zimview
