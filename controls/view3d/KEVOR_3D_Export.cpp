// Saving what the view shows as a bitmap file, and hiding the side panels
// before the view is shown whole.
#include "controls/services/Mod_Global.h"
#include "controls/view3d/KEVOR_3D.h"
#include "controls/widgets/APIDialog.h"
#include "controls/widgets/WidgetSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/pictures/PictureFiles.h"
#include "platform/text/Numbers.h"
#include "platform/text/Strings.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Paint.h"

namespace kevor {

using widgets::Try;

namespace {

constexpr int32_t kSaveFlags = 3086;  // overwrite prompt, hide read-only, no folder change, extension, path must exist

// The view's client area as a bitmap picture, copied from the control's own
// surface (windows lying over the control are not part of it).
std::shared_ptr<pictures::Picture> CopyOfSurface(win32::HWND hwnd, int w, int h) {
  if (w <= 0 || h <= 0) return nullptr;
  const win32::HDC screen = win::GetDC(hwnd);
  if (!screen) return nullptr;
  const win32::HDC memory = gdi::CreateCompatibleDC(screen);
  const win32::HBITMAP bitmap = memory ? gdi::CreateCompatibleBitmap(screen, w, h) : 0;
  bool copied = false;
  if (bitmap) {
    const auto old = gdi::SelectObject(memory, bitmap);
    copied = gdi::BitBlt(memory, 0, 0, w, h, screen, 0, 0, gdi::SRCCOPY) != 0;
    gdi::SelectObject(memory, old);
  }
  if (memory) gdi::DeleteDC(memory);
  win::ReleaseDC(hwnd, screen);
  if (!copied) {
    if (bitmap) gdi::DeleteObject(bitmap);
    return nullptr;
  }
  return pictures::Picture::FromBitmap(bitmap);
}

}  // namespace

bool KEVOR_3D::SaveAsPicture(const std::string& FileName) {
  if (!RMViewport) return false;
  std::string name = FileName;
  const bool english = Mod_Global::LanguageCode == 1;
  if (name.empty()) {
    if (LastPath.empty()) LastPath = text::Left(Mod_Global::AppPath, 3);
    APIDialog dlg;
    dlg.SetFileName("");
    dlg.SetFlags(kSaveFlags);
    dlg.SetOwnerHwnd(static_cast<uint32_t>(hWnd()));
    dlg.SetFilter("BMP Windows Bitmap|*.BMP");
    dlg.SetDlgTitle(english ? "Save picture as..." : "Als Bild speichern unter...");
    dlg.SetInitDir(LastPath);
    if (!dlg.ShowSave()) return false;
    name = Mod_Global::StripNull(dlg.FileName());
    if (name.empty()) return false;
  }
  LastPath = Mod_Global::PathFolder(name);
  Try([&] { SaveLastPath(LastPath); });
  if (text::UCase(text::Right(name, 4)) != ".BMP") name += ".BMP";

  HideSidePanels();
  RenderView();
  win::DoEvents();
  const auto w = text::CheckedToI4(ScaleWidth()), h = text::CheckedToI4(ScaleHeight());
  if (!w || !h) return false;
  const auto picture = CopyOfSurface(hWnd(), *w, *h);
  // The file is written under a temporary name beside it and renamed over
  // it, so an existing picture stays until the new one is complete.
  return picture && pictures::SavePicture(*picture, name) == pictures::Status::Ok;
}

void KEVOR_3D::HideSidePanels() {
  for (const auto& panel : {Panel1, ListPanel, KameraList, RaumList, TomTextur, TomObject})
    Try([&] { panel->SetVisible(false); });
}

}  // namespace kevor
