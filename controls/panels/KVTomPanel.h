// What the texture and the object catalogue panels share: the catalogue
// browser FL in the floating frame, the hand-over of its folder changes, and
// the drag text of a right-button release over a catalogue-file tile. The two
// panels differ in the browser's mode, their texts, the kind word of the drag
// text and which buttons drag the panel by its caption.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "controls/panels/TOM.h"
#include "controls/panels/PanelFrameLanguage.h"
#include "controls/widgets/PanelFrame.h"
#include "platform/forms/Extender.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class KVTomPanel : public forms::UserControl {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId Init = 0x60030001;
    static constexpr automation::DispId SetLanguage = 0x68030000;
  };
  enum EventNumber { evOnSymbolClick = 1, evOnPathChange, evOnStartDrag, evOnMove };

  struct Kind {
    const char* className;
    int32_t tomMode;
    std::string (*payload)(std::string_view path);
    bool anyButtonDragsCaption;  // the texture panel drags on any button
    const char* caption[2];      // German, English
    const char* listToolTip[2];
  };

  ~KVTomPanel() override;
  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void Init(const std::string& nPath, const std::string& nPathI);
  void SetLanguage(int32_t value);

  widgets::PanelFrame& Frame() { return frame_; }
  TOM& FL() { return *tom_; }

 protected:
  explicit KVTomPanel(const Kind& kind);
  void Design() override;
  void Initialize() override;
  void Resize() override;

 private:
  void FL_MouseUp(int32_t index, int16_t button);
  void FL_OnPathChange(const std::string& path);

  const Kind& kind_;
  std::shared_ptr<TOM> tom_;
  forms::ExtenderRef flExtender_;
  int tomSink_ = 0;
  widgets::PanelFrame frame_;
  PanelFrameLanguage language_{frame_};
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace kevor
