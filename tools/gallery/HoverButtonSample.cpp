// The hover buttons of the button library, as the dialogs set them up: a
// caption button in the dialog colours that counts its clicks, a picture
// button with caption below that changes its picture on hover, a close
// symbol, and a disabled one.
#include <memory>
#include <string>
#include <vector>

#include "buttons/HooverButton.h"
#include "platform/automation/PropertyBag.h"
#include "platform/pictures/Picture.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

using automation::PropertyBag;
using automation::Variant;

std::vector<std::shared_ptr<btns::HooverButton>>& Buttons() {
  static std::vector<std::shared_ptr<btns::HooverButton>> buttons;
  return buttons;
}

// A round badge on the light grey the state picture shows through.
std::shared_ptr<pictures::Picture> Badge(uint8_t r, uint8_t g, uint8_t b) {
  pictures::Image img(24, 24, pictures::Argb(192, 192, 192));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int dx = 2 * x - 23, dy = 2 * y - 23;
      if (dx * dx + dy * dy <= 22 * 22) img.set(x, y, pictures::Argb(r, g, b));
    }
  return pictures::Picture::FromImage(img);
}

std::shared_ptr<pictures::Picture> Cross() {
  pictures::Image img(11, 11, pictures::Argb(224, 224, 224));
  for (int i = 1; i < 10; ++i) {
    img.set(i, i, pictures::Argb(0, 0, 0));
    img.set(10 - i, i, pictures::Argb(0, 0, 0));
  }
  return pictures::Picture::FromImage(img);
}

std::shared_ptr<btns::HooverButton> Place(HWND parent, RECT r, const PropertyBag& bag) {
  auto b = std::make_shared<btns::HooverButton>();
  if (!b->CreateWindowIn(parent, r, true)) return nullptr;
  b->Start(&bag);
  Buttons().push_back(b);
  return b;
}

void CreateButtons(HWND parent, const RECT& area) {
  const int x = area.left + 8, y = area.top + 8;

  PropertyBag ok;  // the message box's OK button
  ok.WriteProperty("caption", Variant("OK"));
  ok.WriteProperty("backcolor", Variant(int32_t(0xE0E0E0)));
  ok.WriteProperty("edgecolor", Variant(int32_t(0)));
  ok.WriteProperty("textmode", Variant(int16_t(1)));
  auto counter = Place(parent, RECT{x, y, x + 100, y + 25}, ok);
  if (counter) {
    auto* self = counter.get();
    auto clicks = std::make_shared<int>(0);
    counter->advise([self, clicks](int event, std::vector<Variant>&) {
      if (event == btns::evClick) self->SetCaption("Clicked " + std::to_string(++*clicks) + "x");
    });
  }

  PropertyBag pictured;
  pictured.WriteProperty("caption", Variant("Picture"));
  pictured.WriteProperty("pictureup", Variant(automation::ObjectRef(Badge(0, 128, 0))));
  pictured.WriteProperty("pictureover", Variant(automation::ObjectRef(Badge(0, 192, 0))));
  pictured.WriteProperty("mousepointer", Variant(int16_t(1)));
  Place(parent, RECT{x + 110, y, x + 190, y + 56}, pictured);

  PropertyBag close;  // the caption bar's close button
  close.WriteProperty("backcolor", Variant(int32_t(0xE0E0E0)));
  close.WriteProperty("edgecolor", Variant(int32_t(0)));
  close.WriteProperty("textmode", Variant(int16_t(1)));
  close.WriteProperty("pictureup", Variant(automation::ObjectRef(Cross())));
  Place(parent, RECT{x + 200, y, x + 221, y + 21}, close);

  PropertyBag off;
  off.WriteProperty("caption", Variant("Disabled"));
  off.WriteProperty("enabled", Variant::boolean(false));
  Place(parent, RECT{x, y + 32, x + 100, y + 57}, off);
}

const GalleryRegistration kHoverButtons{Sample{"Hover buttons", 240, 72, CreateButtons, kPageButtons}};

}  // namespace

}  // namespace gallery
