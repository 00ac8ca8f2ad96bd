// A list drawn with the exact test face (11-pixel cells, 5-pixel advance at
// the list's 8-point sizes), its events recorded in order.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/panels/KVSFL.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/Picture.h"

namespace kevor::test {

using automation::Variant;

struct RaisedEvent {
  int number;
  std::vector<Variant> args;
};

class KVSFLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KVSFLSurface::SetFaceOverride(gdi::kTestFontFace);
    list = std::make_shared<KVSFL>();
    list->UserControl.SetSizePixels(200, 180);
    list->advise([this](int number, std::vector<Variant>& args) {
      events.push_back({number, args});
      if (onEvent) onEvent(number, args);
    });
  }
  void TearDown() override { KVSFLSurface::SetFaceOverride(""); }

  // AddItem through dispatch with the given arguments after the text.
  void Add(std::string text, std::vector<Variant> more = {}) {
    more.insert(more.begin(), Variant(std::move(text)));
    list->callId(0x6003003E, std::move(more));
  }
  std::vector<int> EventNumbers() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.number);
    return out;
  }
  int32_t Pixel(int x, int y) const { return list->UserControl.Point(x, y); }

  // A solid picture of one colour.
  static std::shared_ptr<pictures::Picture> Solid(int w, int h, uint32_t argb) {
    return pictures::Picture::FromImage(pictures::Image(w, h, argb));
  }

  std::shared_ptr<KVSFL> list;
  std::vector<RaisedEvent> events;
  std::function<void(int, std::vector<Variant>&)> onEvent;
};

}  // namespace kevor::test
