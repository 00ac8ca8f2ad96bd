// A list of 200 x 180 pixels on a shown host form, drawn with the exact test
// face (11-pixel cells, 5-pixel advance at the list's 8-point sizes), with
// the window system on a virtual clock and the list's events recorded.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/KVSFL.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Framework.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/Picture.h"
#include "platform/win/WindowSystem.h"

namespace kevor::test {

using automation::Variant;

struct RaisedEvent {
  int number;
  std::vector<Variant> args;
};

class KVSFLHost : public forms::Form {
 public:
  KVSFLHost() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 320 * 15, 320 * 15);
  }
};

class KVSFLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    forms::ResetFramework();
    win::SetUnexpectedModalHandler([](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    host = forms::LoadForm<KVSFLHost>();
    host->Show();
    Place();
  }
  void TearDown() override {
    ext.reset();
    list.reset();
    if (host) host->Unload();
    host.reset();
    forms::ResetFramework();
    forms::Font::SetFaceOverride("");
  }

  // A new list (or one read from `bag`) in place of the current one.
  void Place(const automation::PropertyBag* bag = nullptr, int width = 200, int height = 180) {
    if (ext) host->Remove(*ext);
    ext.reset();
    events.clear();
    list = std::make_shared<KVSFL>();
    list->advise([this](int number, std::vector<Variant>& args) {
      events.push_back({number, args});
      if (onEvent) onEvent(number, args);
    });
    ext = forms::PlaceUserControl(*host, list, "FL", 0, 0, width, height, bag);
    win::DoEvents();
  }
  void Resize(int width, int height) { ext->Move(0, 0, width, height); }

  // AddItem through dispatch with the given arguments after the text.
  void Add(std::string text, std::vector<Variant> more = {}) {
    more.insert(more.begin(), Variant(std::move(text)));
    list->callId(KVSFL::DispId::AddItem, std::move(more));
  }
  std::vector<int> EventNumbers() const {
    std::vector<int> out;
    for (const auto& e : events) out.push_back(e.number);
    return out;
  }
  int32_t Pixel(int x, int y) const { return list->Surface().Point(x, y); }

  // A solid picture of one colour (0xAARRGGBB).
  static std::shared_ptr<pictures::Picture> Solid(int w, int h, uint32_t argb) {
    return pictures::Picture::FromImage(pictures::Image(w, h, argb));
  }

  std::shared_ptr<KVSFLHost> host;
  std::shared_ptr<KVSFL> list;
  forms::ExtenderRef ext;
  std::vector<RaisedEvent> events;
  std::function<void(int, std::vector<Variant>&)> onEvent;
};

}  // namespace kevor::test
