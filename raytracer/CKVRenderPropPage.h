// The renderer's only property page: a placeholder dialog that edits nothing.
#pragma once

#include <string>

#include "platform/automation/Dispatch.h"

namespace kvrender {

// The identifiers that the registration in the .cpp file uses for this page.
inline constexpr const char* kRenderPropPageProgId = "KVRENDER.KVRenderPropPage.1";
inline constexpr const char* kRenderPropPageClsid = "{4702DDA5-CAE5-11D6-BFB4-0002441F6D75}";
inline constexpr const char* kRenderPropPageTypeName = "KVRender Property Page";

// Layout of the page's dialog: its size in dialog units, font, tab caption and single static text,
// kept by value in each page.
struct PropPageDialog {
  int resourceId = 200;
  int widthDlu = 250;
  int heightDlu = 62;
  std::string fontFace = "MS Sans Serif";
  int fontSize = 8;
  std::string caption = "General";
  std::string staticText =
      "ZU ERLEDIGEN: Steuerelemente zum Bearbeiten der Eigenschaften von KVRender Control in dieses Dialogfeld "
      "platzieren.";
};

class CKVRenderPropPage : public automation::Dispatch {
 public:
  const automation::TypeInfo& typeInfo() const override;
  // Read-only access to the dialog layout; the page has no setter, so every page keeps these
  // defaults.
  const PropPageDialog& dialog() const { return dialog_; }

 private:
  PropPageDialog dialog_;
};

}  // namespace kvrender
