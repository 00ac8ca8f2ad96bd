#include "platform/browser/WebBrowser.h"

#include "platform/gdi/Gdi.h"

namespace browser {

void WebBrowser::Navigate(const std::string& url) { go(url, {}, true); }

void WebBrowser::Navigate2(const std::string& url, const std::string& headers) { go(url, headers, true); }

void WebBrowser::GoBack() {
  if (position_ > 1) {
    --position_;
    go(history_[position_ - 1], {}, false);
  }
}

void WebBrowser::GoForward() {
  if (position_ < history_.size()) {
    ++position_;
    go(history_[position_ - 1], {}, false);
  }
}

void WebBrowser::go(const std::string& url, const std::string& headers, bool record) {
  bool cancel = false;
  BeforeNavigate2(url, headers, cancel);
  if (cancel) return;
  location_ = url;
  headers_ = headers;
  if (record) {
    history_.resize(position_);
    history_.push_back(url);
    position_ = history_.size();
  }
  Invalidate();
}

void WebBrowser::OnPaint(HDC dc) {
  const RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  const HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF);
  gdi::FillRect(dc, &r, white);
  gdi::DeleteObject(white);
}

}  // namespace browser
