// The floating list of the open project's rooms grouped by floor: heading
// rows (item data 0 or less) and room rows (the room's number as item data).
// A double click on a room row reports the room's number.
#pragma once

#include <cstdint>
#include <string>

#include "controls/panels/FramedList.h"

namespace kevor {

class KVRaumList : public FramedList {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId SetLanguage = 0x68030000;
    static constexpr automation::DispId Add = 0x60030003;
    static constexpr automation::DispId Clear = 0x60030004;
    static constexpr automation::DispId Refresh = 0x60030005;
  };
  enum EventNumber { evOnSymbolClick = 1, evOnRaumClick, evOnMove };

  KVRaumList();

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void Add(const std::string& nText, int32_t nData, bool nBold, int32_t nColor, int32_t nRowColor,
           int16_t nIndent);
  void Clear();
  void Refresh();

 protected:
  void FL_Event(int number, std::vector<automation::Variant>& args) override;
};

}  // namespace kevor
