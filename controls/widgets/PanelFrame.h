// The frame that the floating tool panels share: the brushed-metal
// background from the library's "METAL" resource, a caption written twice
// for an engraved look, a bevelled border with a separator under the
// caption, a close symbol, dragging of the whole panel by its caption or
// background, and the switch of its texts to English.
//
// A panel builds one frame in its Design, hands it the content the frame
// places (its list `FL` and, in the palette panel, `Combo1`), runs Layout on
// every resize and raises its own numbered events from Close and Moved.
#pragma once

#include <memory>
#include <string>

#include "platform/forms/Control.h"
#include "platform/forms/Event.h"
#include "platform/forms/Image.h"
#include "platform/forms/Label.h"
#include "platform/forms/LineControl.h"
#include "platform/forms/UserControl.h"

namespace kevor::widgets {

struct PanelFrameSpec {
  std::string captionGerman;   // design text
  std::string captionEnglish;  // after SetLanguage(1)
  std::string listTipGerman;   // tooltip of FL, when the panel has one
  std::string listTipEnglish;
  // Names of the separator lines: grey, then white (Line1(11) and Line1(10)
  // in the slider panel, Line1(0) and Line1(1) in the others).
  int separatorGreyIndex = 0;
  int separatorWhiteIndex = 1;
  // The texture panel drags with any button pressed on its captions and
  // background; its bare surface still needs the left one.
  bool anyButtonDrags = false;
};

class PanelFrame {
 public:
  static constexpr uint32_t kGrey = 0x00808080;
  static constexpr uint32_t kWhite = 0x00FFFFFF;
  static constexpr const char* kCloseTipGerman = "Schlie\xC3\x9F" "en";
  static constexpr const char* kCloseTipEnglish = "Close";

  PanelFrame(forms::UserControl& panel, PanelFrameSpec spec);

  // Creates the frame's parts on the panel; they lie under every windowed
  // child the panel adds afterwards.
  void Build();
  // Reads "METAL" and decodes it from memory; a missing or broken resource
  // leaves the background empty.
  void LoadBackground();
  // The parts the frame places on every resize.
  void SetList(std::shared_ptr<forms::Control> fl);
  void SetCombo(std::shared_ptr<forms::Control> combo);
  void Layout();

  void SetLanguage(int32_t code);
  // Both caption labels; the panel widens when the text would run under the close symbol.
  void SetCaption(const std::string& text);
  std::string Caption() const;

  // A press that drags the panel, from any other part the panel wants to
  // drag by (the slider's value label). `button` as the mouse events give it.
  void PressOnCaptionOrBackground(int16_t button);

  forms::Event<> Close;
  forms::Event<int32_t /*X*/, int32_t /*Y*/> Moved;

  forms::Image* Background() const { return WMF.get(); }
  forms::Label* CaptionLabel(int index) const { return Label1[index & 1].get(); }
  forms::Label* CloseSymbol() const { return Label2.get(); }

 private:
  void Drag(int16_t button, bool anyButton);
  void FitCaption();
  std::shared_ptr<forms::LineControl> AddLine(forms::Container& into, const char* name, int index, uint32_t color);

  forms::UserControl& panel_;
  PanelFrameSpec spec_;
  std::shared_ptr<forms::Image> WMF;
  std::shared_ptr<forms::Label> Label1[2];  // (0) black on top, (1) white one pixel lower right
  std::shared_ptr<forms::Label> Label2;
  std::shared_ptr<forms::LineControl> Line2[4];
  std::shared_ptr<forms::LineControl> SeparatorGrey, SeparatorWhite;
  std::shared_ptr<forms::Control> FL, Combo1;
  double flTop_ = 0, comboTop_ = 0;  // their design tops, kept by the layout
  // The panel and its parts outlive the frame, a member of the panel.
  forms::Connections links_;
};

// Registers the library's raw-data resources with the framework (done when
// the library loads; again after a test cleared them).
void RegisterWidgetResources();
inline constexpr const char* kLibraryName = "KEVOR_ZM";

}  // namespace kevor::widgets
