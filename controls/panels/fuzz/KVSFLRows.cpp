// Row texts reach the list from project files (room and viewpoint names):
// any text, header, row height and tree of indents must paint and take
// presses without harm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "controls/panels/KVSFL.h"
#include "platform/forms/Extender.h"
#include "platform/forms/Form.h"
#include "platform/forms/Framework.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/Picture.h"

namespace {

class Host : public forms::Form {
 public:
  Host() {
    SetBorderStyle(forms::vbBSNone);
    SetScaleMode(forms::vbPixels);
    Move(0, 0, 200 * 15, 120 * 15);
  }
};

struct Fixture {
  Fixture() {
    forms::ResetFramework();
    // A fixed font face keeps text measuring the same on every run.
    forms::Font::SetFaceOverride(gdi::kTestFontFace);
    host = forms::LoadForm<Host>();
    host->Show();
    list = std::make_shared<kevor::KVSFL>();
    forms::PlaceUserControl(*host, list, "FL", 0, 0, 160, 100);
    list->AddUserPic(pictures::Picture::FromImage(pictures::Image(3, 3, 0xFF808080)));
  }
  std::shared_ptr<Host> host;
  std::shared_ptr<kevor::KVSFL> list;
};

// Reads one byte, 0 at the end.
uint8_t Take(std::string_view& in) {
  // Reading past the end yields 0, so the fixed-size reads below never fail on short input.
  if (in.empty()) return 0;
  const auto b = static_cast<uint8_t>(in.front());
  in.remove_prefix(1);
  return b;
}

std::string TakeLine(std::string_view& in) {
  const size_t end = in.find('\n');
  std::string line(in.substr(0, end));
  // A last line without "\n" takes the rest of the input.
  in.remove_prefix(end == std::string_view::npos ? in.size() : end + 1);
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and reused by every input; Clear below empties the list so rows do not pile up from
  // run to run, and the style fields are set anew each time.
  static Fixture f;
  kevor::KVSFL& l = *f.list;
  std::string_view in(reinterpret_cast<const char*>(data), size);

  const uint8_t flags = Take(in);
  l.Clear();
  l.Numerierung = flags & 1;
  l.HeaderEnabled = flags & 2;
  l.CloseTable = flags & 4;
  l.TreeStyle = flags & 8;
  // Example: a scale byte of 128 gives 2.0; without bit 4 the scale is 0.
  l.FontScale = (flags & 16) ? static_cast<float>(Take(in)) / 64.0f : 0.0f;
  l.SetListStyle((flags & 32) ? 1 : 0);
  // The byte is read as signed, so 0xFF gives -1 and negative values are tried too.
  l.Bildinhalt = static_cast<int16_t>(static_cast<int8_t>(Take(in)));
  l.SetSchriftart(Take(in) & 3);
  l.HeaderText = TakeLine(in);
  // At most 200 rows keeps each run short.
  while (!in.empty() && l.ListCount() < 200) {
    const uint8_t indent = Take(in), look = Take(in);
    l.AddItem(TakeLine(in), automation::Variant(), 0, look & 1, true, nullptr, static_cast<int16_t>(indent),
              (look & 2) ? 0xF0F0F0 : ((look & 4) ? 0x00FF00 : 0), (look >> 3) & 3, (look >> 5) & 1);
  }
  l.Refresh();
  // The press lands at x = flags and y = size % 100, inside the 160 x 100 list; key 40 is the down
  // arrow.
  l.UserControl_MouseDown(1, 0, static_cast<float>(flags), static_cast<float>(size % 100));
  l.UserControl_KeyDown(40, 0);
  return 0;
}
