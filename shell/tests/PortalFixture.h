// The main program against the loopback portal: the network reader, the
// portal address, pumping until a page is shown, the requests made and the
// links drawn in a page.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "PortalServer.h"
#include "ZimFixture.h"
#include "platform/net/CurlReader.h"
#include "platform/webengine/testing/EngineDisplay.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/WindowPos.h"

namespace zimtest {

class PortalTest : public ZimTest {
 protected:
  void SetUp() override {
    ZimTest::SetUp();
    std::string why;
    if (!webtest::StartEngine(&why)) GTEST_SKIP() << why;
    webtest::PrepareEngine();
    net::SetReader(std::make_shared<net::CurlReader>());
    settings.PortalAddress = portal.base();
    Fake3D::News() = PortalServer::News();
  }
  bool PumpUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      if (!win::DoEvents()) win::WaitForWork();
    }
    return true;
  }
  // Waits until the page of `target` is shown (or has failed) and its pictures are in.
  bool Shown(const std::string& target) {
    return PumpUntil([&] { return form->Browser->LocationURL() == portal.url(target) && !form->Browser->Busy(); });
  }
  // The page's title reaches the engine's view apart from its load's end, at
  // times after it.
  bool Titled(const std::string& title) {
    return PumpUntil([&] { return form->Browser->LocationName() == title; });
  }
  std::vector<std::string> Requested() const {
    std::vector<std::string> r;
    for (const auto& q : portal.log())
      if (q.target.find("/bilder/") == std::string::npos) r.push_back(q.target);
    return r;
  }
  // The lowest point of the page drawn in the link colour.
  std::optional<POINT> LowestLink() {
    const HWND h = form->Browser->PageWindow();
    win::UpdateWindow(h);
    RECT c;
    win::GetClientRect(h, &c);
    auto surface = win::GetWindowSurface(h);
    RECT w;
    win::GetWindowRect(h, &w);
    POINT origin{0, 0};
    win::ClientToScreen(h, &origin);
    for (int y = c.bottom - 1; y >= 0; --y)
      for (int x = 0; x < c.right - 20; ++x)
        if (surface->GetPixel(x + origin.x - w.left, y + origin.y - w.top) == RGB(0, 0, 0xEE)) return POINT{x, y};
    return std::nullopt;
  }

  // What the window shows in the view's frame, where the page stands, row by row.
  std::vector<COLORREF> FramePixels() {
    const HWND h = form->hWnd();
    auto surface = win::ComposeFrame(h);
    RECT w;
    win::GetWindowRect(h, &w);
    POINT origin{0, 0};
    win::ClientToScreen(h, &origin);
    const RECT r = form->Shape1->PixelRect();
    std::vector<COLORREF> pixels;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x)
        pixels.push_back(surface ? surface->GetPixel(x + origin.x - w.left, y + origin.y - w.top) : 0);
    return pixels;
  }
  // The share of pixels that differ between two pictures of the frame.
  static double Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    if (a.size() != b.size() || a.empty()) return 1;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return static_cast<double>(n) / static_cast<double>(a.size());
  }

  // A click on the lowest link of the page, as a person makes it.
  bool ClickLowestLink() {
    std::optional<POINT> link;
    // The engine's picture may arrive after the page's completion.
    if (!PumpUntil([&] { return (link = LowestLink()).has_value(); })) return false;
    POINT p = *link;
    win::ClientToScreen(form->Browser->PageWindow(), &p);
    win::InjectMouseButton(win::MouseButton::Left, true, p);
    win::InjectMouseButton(win::MouseButton::Left, false, p);
    win::DoEvents();
    return true;
  }

  PortalServer portal{"ZUV project bytes"};
};

}  // namespace zimtest
