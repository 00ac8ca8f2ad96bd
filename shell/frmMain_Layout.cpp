// The main window's layout rule and its two view states.
#include <cmath>

#include "controls/widgets/KVPicMenue.h"
#include "platform/forms/Screen.h"
#include "platform/win/Window.h"
#include "platform/win/WindowState.h"
#include "shell/ControlHost.h"
#include "shell/frmMain.h"

namespace zimview {

namespace {

using Bar = kevor::KVPicMenue::DispId;
using automation::Variant;

int32_t Whole(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

double HeightOf(const forms::ExtenderRef& c) { return c ? c->Height() : 0; }

void Place(forms::Control& c, double l, double t, double w, double h) { c.Move(l, t, std::max(0.0, w), std::max(0.0, h)); }

}  // namespace

bool frmMain::Minimised() const { return hWnd() && win::IsIconic(hWnd()); }

void frmMain::Minimise() {
  if (hWnd()) win::ShowWindow(hWnd(), win::SW_MINIMIZE);
}

void frmMain::Form_Resize() {
  // Minimised: nothing; otherwise the window fills the screen.
  if (Minimised()) return;
  CarryOn([&] {
    if (Left() != 0 || Top() != 0 || Width() != forms::ScreenWidth() || Height() != forms::ScreenHeight())
      Move(0, 0, forms::ScreenWidth(), forms::ScreenHeight());
  });
  const double SW = ScaleWidth(), SH = ScaleHeight();
  // The header picture across the top; the 3D view and its black frame
  // fill the room between the tool bars and the status bar.
  CarryOn([&] { Place(*Image2, 0, 0, SW, Image2->Height()); });
  const double M = 3;
  const double T = Whole(HeightOf(KVM(10)) + HeightOf(KVM(5)) + Image2->Height() + 2);
  const double H = Whole(SH - T - HeightOf(KVM(7)) - 4);
  if (KV3D) CarryOn([&] { Place(*KV3D, M, T, SW - 2 * M, H); });
  CarryOn([&] { Place(*Shape1, M - 1, T - 1, SW - 2 * M + 2, H + 2); });
  // The bars that end at the window's right edge, and the status bar along
  // its bottom; each bar's title strip as wide as the bar.
  if (const auto& b = KVM(6)) {
    CarryOn([&] { Place(*b, b->Left(), b->Top(), SW - b->Left(), b->Height()); });
    PutPropId(b, Bar::TitleWidth, Variant(Whole(b->Width())));
  }
  if (const auto& b = KVM(7)) {
    CarryOn([&] { Place(*b, 0, SH - b->Height(), SW, b->Height()); });
    PutPropId(b, Bar::TitleWidth, Variant(Whole(SW + 5)));
  }
  if (const auto& b = KVM(10)) {
    CarryOn([&] { Place(*b, b->Left(), b->Top(), SW - b->Left(), b->Height()); });
    PutPropId(b, Bar::TitleWidth, Variant(Whole(b->Width())));
  }
  if (const auto& b = KVM(13)) {
    const double l = KVM(3) ? KVM(3)->Left() : b->Left(), t = KVM(3) ? KVM(3)->Top() : b->Top();
    CarryOn([&] { Place(*b, l, t, SW - l, b->Height()); });
    PutPropId(b, Bar::TitleWidth, Variant(Whole(b->Width())));
  }
  if (const auto& b = KVM(14)) {
    const double l = KVM(11) ? KVM(11)->Left() : b->Left(), t = KVM(11) ? KVM(11)->Top() : b->Top();
    CarryOn([&] { Place(*b, l, t, SW, b->Height()); });
    PutPropId(b, Bar::TitleWidth, Variant(Whole(SW)));
  }
  // The minimise and close pictures at the top right corner.
  CarryOn([&] {
    Image1[1]->Move(SW - Image1[1]->Width() - 2);
    Image1[0]->Move(Image1[1]->Left() - Image1[0]->Width() - 2);
  });
  // On the browser bar: Picture3 at its right end, the translation credit
  // left of it, 6 pixels apart.
  if (KVM(13) && Picture3 && Picture1) CarryOn([&] {
      Picture3->Move(KVM(13)->Width() - Picture3->Width() - 6);
      Picture1->Move(Picture3->Left() - Picture1->Width() - 6);
    });
  // The start picture centred in the view's frame; the browser over the frame.
  CarryOn([&] {
    Picture4->Move(Shape1->Left() + (Shape1->Width() - Picture4->Width()) / 2,
                   Shape1->Top() + (Shape1->Height() - Picture4->Height()) / 2);
  });
  PlaceBrowser();
}

void frmMain::PlaceBrowser() {
  // The strip is as high as the browser draws it (the window's scale is pixels).
  constexpr double kStrip = 24;
  CarryOn([&] {
    Place(*Browser, Shape1->Left(), Shape1->Top(), Shape1->Width(), noticeOnly_ ? kStrip : Shape1->Height());
  });
}

void frmMain::ShowBrowserView() {
  PlaceBrowser();
  if (KV3D) CarryOn([&] { KV3D->SetVisible(false); });
  CarryOn([&] { Picture4->SetVisible(false); });
  for (int n : {13, 14})
    if (KVM(n)) CarryOn([&] { KVM(n)->SetVisible(true); });
  for (int n : {13, 14})
    if (KVM(n)) CarryOn([&] { KVM(n)->ZOrder(0); });
  CarryOn([&] { Browser->ZOrder(0); });
}

void frmMain::Show3DView() {
  CarryOn([&] { Browser->Move(forms::ScreenWidth() / 15, forms::ScreenHeight() / 15); });
  for (int n : {13, 14})
    if (KVM(n)) CarryOn([&] { KVM(n)->SetVisible(false); });
  ProjectViewOpened = 1;
  CarryOn([&] { Picture4->SetVisible(false); });
  if (KV3D) CarryOn([&] {
      KV3D->SetVisible(true);
      KV3D->ZOrder(0);
    });
}

}  // namespace zimview
