// The owner-drawn list of the tool panels: a table of floors and rooms with
// row numbers, a header whose column line runs through the rows, group rows,
// check boxes that spread through the tree, tree lines, a selection and a
// scroll bar.
#include <memory>
#include <vector>

#include "controls/panels/KVSFL.h"
#include "tools/gallery/Gallery.h"

namespace gallery {

namespace {

constexpr int32_t kGroup = 0xE0D0C0;  // a row colour that interrupts the column line
constexpr int32_t kLight = 0xF0F0F0;  // one that keeps it and boxes the row

std::vector<std::shared_ptr<kevor::KVSFL>>& Lists() {
  static std::vector<std::shared_ptr<kevor::KVSFL>> lists;
  return lists;
}

void CreateList(HWND parent, const RECT& area) {
  auto list = std::make_shared<kevor::KVSFL>();
  if (!list->CreateWindowIn(parent, area, true)) return;
  list->Start(nullptr);
  list->SetSchriftart(2);  // fixed pitch, so that padded texts form columns
  list->SetBorderStyle(2);
  list->SetNumerierung(true);
  list->SetHeaderEnabled(true);
  list->SetHeaderText("Raum          |Fläche");

  struct Row {
    const char* text;
    int16_t indent;
    bool bold;
    int32_t rowColor;
    uint8_t checked;
  } rows[] = {
      {"Erdgeschoss", 0, true, kGroup, 1},        {"Wohnen           32 m²", 30, false, 0, 1},
      {"Küche            12 m²", 30, false, kLight, 1}, {"Bad               8 m²", 30, false, 0, 0},
      {"Obergeschoss", 0, true, kGroup, 0},       {"Schlafen         18 m²", 30, false, 0, 0},
      {"Kind</B> (neu)       14 m²", 30, true, 0, 0},     {"Dachgeschoss", 0, true, kGroup, 0},
      {"Studio           24 m²", 30, false, 0, 0},  {"Speicher          9 m²", 30, false, 0, 0},
  };
  for (const auto& r : rows)
    list->AddItem(r.text, automation::Variant(r.indent), 0, r.bold, true, nullptr, r.indent, r.rowColor, 1,
                  r.checked);
  list->Refresh();
  list->SetListIndex(1);
  Lists().push_back(std::move(list));
}

const GalleryRegistration kList{Sample{"Owner-drawn list", 300, 160, CreateList, kPageLists}};

}  // namespace

}  // namespace gallery
