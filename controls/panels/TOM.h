// The catalogue browser: one folder of a catalogue tree as a grid of tiles
// (a back tile, the sub-folders, the thumbnails with their catalogue files)
// that scrolls by rows. Every mouse action on a tile is passed on with the
// tile's index; a double click on the back tile or a folder tile lists that
// folder, and every listing ends with OnPathChange.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/panels/TOMListing.h"
#include "platform/forms/Extender.h"
#include "platform/forms/ScrollBar.h"
#include "platform/forms/UserControl.h"

namespace kevor {

class TOM : public forms::UserControl {
 public:
  // Member ids of the control.
  struct DispId {
    static constexpr automation::DispId Init = 0x60030009;
    static constexpr automation::DispId Clear = 0x6003000A;
    static constexpr automation::DispId Item = 0x68030008;
    static constexpr automation::DispId ItemData = 0x68030007;
    static constexpr automation::DispId Path = 0x68030006;
    static constexpr automation::DispId TopButton = 0x68030005;
    static constexpr automation::DispId ListCount = 0x6003000B;
    static constexpr automation::DispId Refresh = 0x6003000C;
    static constexpr automation::DispId Border = 0x68030004;
    static constexpr automation::DispId Pattern = 0x68030003;
    static constexpr automation::DispId Enabled = 0x68030002;
    static constexpr automation::DispId hWnd = 0x68030001;
    static constexpr automation::DispId ScrollMax = 0x6003000D;
    static constexpr automation::DispId SelectedItem = 0x68030000;
    static constexpr automation::DispId TomMode = 0x40030005;
  };
  enum EventNumber {
    evKeyDown = 1,
    evKeyPress,
    evKeyUp,
    evClick,
    evDblClick,
    evMouseDown,
    evMouseMove,
    evMouseUp,
    evOnPathChange,
  };

  TOM();
  ~TOM() override;

  const automation::TypeInfo& typeInfo() const override;

  // ---- members of the dispatch interface ----
  void Init(const std::string& nPath, const std::string& InitialDir);
  void Clear();
  std::string Item(int32_t index) const;
  int32_t ItemData(int32_t index) const;
  const std::string& Path() const { return path_; }
  int32_t TopButton() const;
  int32_t ListCount() const { return ItemCount; }
  void Refresh();
  // The "back" tile's caption in a language (1 English, else German).
  void Reword(int32_t languageCode);
  bool Border() const { return borderStyle_ != 0; }
  void SetBorder(int16_t value);
  const std::string& Pattern() const { return pattern_; }
  void SetPattern(const std::string& value);
  void SetEnabledState(bool value);
  void ScrollMax();
  void SetScrollValue(int32_t value);
  int32_t SelectedItem();
  int32_t TomMode = 0;

  // ---- the scroll bar VS: rows scrolled past ----
  forms::ScrollBar* VS() const { return vs_.get(); }

  // ---- state (names as the listing knows them) ----
  int32_t ItemCount = 0;
  std::vector<std::string> ItemPaths{std::string()};  // element 0 unused
  std::vector<int32_t> ItemKinds{0};
  std::string RootFolder;

  // The tiles: element 0 is the hidden template, element i shows item i.
  const std::vector<forms::ExtenderRef>& BN() const { return bn_; }

  win32::LRESULT HandleMessage(win32::HWND hwnd, win32::UINT msg, win32::WPARAM wParam,
                               win32::LPARAM lParam) override;

 protected:
  void Design() override;
  void InitProperties() override;
  void ReadProperties(const automation::PropertyBag& bag) override;
  void WriteProperties(automation::PropertyBag& bag) override;
  void Resize() override;

 private:
  struct Delivery;

  forms::ExtenderRef LoadTile(int32_t index, const std::string& caption, automation::ObjectRef picture);
  void RetireTiles();
  void ConnectTile(int32_t index, automation::Dispatch& tile);
  void OnTileEvent(int32_t index, int number, std::vector<automation::Variant>& args);
  void Select(int32_t index);
  void OpenFolder(int32_t index);
  void VS_Change();
  void ApplyBorder();

  std::string path_;
  std::string pattern_ = TOMListing::kThumbnailPattern;
  int32_t selectedItem_ = 0;
  int16_t borderStyle_ = 0;
  automation::ObjectRef listPic_[2];
  std::vector<forms::ExtenderRef> bn_;  // element 0: the template, once placed
  std::vector<int> bnSinks_;
  // Tiles taken out while one of their own events may still be running; they
  // are let go once no tile event is being delivered.
  std::vector<forms::ExtenderRef> retired_;
  int deliveries_ = 0;
  std::shared_ptr<forms::ScrollBar> vs_;
  // The layout is running: its own changes of the bar start no nested one
  // (the bar stays enabled, so a held arrow keeps repeating).
  bool laying_ = false;
  // Handlers connected to other objects; declared last so they end first.
  forms::Connections links_;
};

}  // namespace kevor
