// The floating list of the viewpoints stored in the open project: one row
// per viewpoint in the order the host adds them, so that a double click
// reports the viewpoint's number in the host's table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "controls/panels/FramedList.h"

namespace kevor {

class KVKameraList : public FramedList {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId Clear = 0x60030000;
    static constexpr automation::DispId Add = 0x60030001;
    static constexpr automation::DispId Redraw = 0x60030002;
    static constexpr automation::DispId SetCaption = 0x60030003;
    static constexpr automation::DispId SetLanguage = 0x68030004;
  };
  static constexpr const char* kProgId = "KEVOR_3DZMX.KVKameraList";
  enum EventNumber { evOnSymbolClick = 1, evOnKameraClick, evOnMove };

  KVKameraList();

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void Clear();
  void Add(const std::string& nText);
  void Redraw();
  void SetCaption(const std::string& nTxt);
  void SetLanguage(int32_t value);

 protected:
  void Design() override;
  void FL_Event(int number, std::vector<automation::Variant>& args) override;

 private:
  std::optional<std::string> caption_;  // set before the frame was built
};

}  // namespace kevor
