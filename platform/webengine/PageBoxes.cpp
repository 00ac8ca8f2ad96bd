/*
 * Shows a page's message, prompt and login boxes as small dialogs. SecretBox is a masked field
 * that keeps typed UTF-8 text and paints one dot per character. FitBoxText bounds a page's text in
 * characters, lines and word length before it reaches a caption or label. PageBoxForm::Design lays
 * its controls out in pixels from top to bottom and sizes the form in twips; ShowPageBox loads the
 * form, places it over the owner, disables the owner and runs a modal loop until the box is
 * answered or dismissed, then reads the answers and unloads the form.
 */
#include "platform/webengine/PageBoxes.h"

#include <algorithm>
#include <cstring>

#include "platform/forms/Font.h"
#include "platform/forms/Scale.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Ansi.h"
#include "platform/win/Input.h"
#include "platform/win/MessageLoop.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/WindowPos.h"
#include "platform/win/Window.h"

namespace webengine {

using namespace win32;

// ---- SecretBox ----

void SecretBox::SetText(std::string t) {
  text_ = std::move(t);
  Invalidate();
}

// The writes go through a volatile pointer so they are not dropped as stores to memory about to be
// freed.
SecretBox::~SecretBox() {
  // What was typed does not linger in freed memory.
  volatile char* p = text_.data();
  for (size_t i = 0; i < text_.size(); ++i) p[i] = 0;
}

LRESULT SecretBox::WndProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case win::WM_CHAR: {
      // A key the parent form takes in its preview is not typed into the box.
      if (forms::Form* f = ParentForm(); f && f->PreviewKey(win::WM_CHAR, wParam)) return 0;
      const auto ch = static_cast<char32_t>(wParam);
      // Control characters and DEL are not added; any other code point is appended as UTF-8.
      if (ch >= 0x20 && ch != 0x7F) {
        text::AppendUtf8(text_, ch);
        Invalidate();
      }
      return 0;
    }
    case win::WM_KEYDOWN:
      // For "aé" (61 C3 A9) the scan steps back from A9 to C3, the lead byte, so erase(1) leaves
      // "a".
      if (wParam == win::VK_BACK && !text_.empty()) {
        // One character back, whatever its length in UTF-8.
        size_t end = text_.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) --end;
        text_.erase(end);
        Invalidate();
      }
      break;
    case win::WM_LBUTTONDOWN: SetFocus(); break;
    case win::WM_SETFOCUS:
    case win::WM_KILLFOCUS: Invalidate(); break;
    default: break;
  }
  // Every message but WM_CHAR also reaches the default procedure.
  return DefaultProc(msg, wParam, lParam);
}

void SecretBox::OnPaint(HDC dc) {
  RECT r{0, 0, PixelRect().width(), PixelRect().height()};
  gdi::FillRect(dc, &r, gdi::GetSysColorBrush(gdi::COLOR_WINDOW));
  gdi::DrawEdge(dc, &r, gdi::EDGE_SUNKEN, gdi::BF_RECT);
  // Counted in code points, so a multi-byte character still shows one dot.
  const int count = static_cast<int>(text::ToU32(text_).size());
  const int d = 6, step = 9, cy = r.bottom / 2;
  const HBRUSH dot = gdi::CreateSolidBrush(RGB(0, 0, 0));
  int x = 5;
  // Dots stop before the right edge: with a width of 100, x runs 5, 14, ... 86, so at most 10 dots
  // show; the caret goes where the next dot would.
  for (int i = 0; i < count && x + d < r.right - 3; ++i, x += step) {
    const RECT box{x, cy - d / 2, x + d, cy - d / 2 + d};
    gdi::FillRect(dc, &box, dot);
  }
  gdi::DeleteObject(dot);
  if (win::GetFocus() == hWnd()) {
    const RECT caret{x, 4, x + 1, r.bottom - 4};
    const HBRUSH black = gdi::CreateSolidBrush(RGB(0, 0, 0));
    gdi::FillRect(dc, &caret, black);
    gdi::DeleteObject(black);
  }
}

// ---- PageBoxForm ----

namespace {

constexpr int kMargin = 12, kButtonW = 88, kButtonH = 24, kGap = 8, kFieldH = 22, kLabelW = 80;
// A page's text is shown to this many characters and lines, its words
// broken past kWordChars, so that any text leaves a box that fits a screen.
constexpr size_t kMaxChars = 1000, kMaxLines = 16, kWordChars = 40, kMaxTitleChars = 80;
// The widest the message text may be, in pixels.
constexpr int kTextW = 520;

// The screen's size in pixels.
int ScreenPixels(int index) { return std::max(win::GetSystemMetrics(index), 320); }

}  // namespace

// Characters are counted as code points; maxChars bounds what is read and maxLines the lines kept,
// and the "shortened" mark is added whenever input was left unread.
std::string FitBoxText(std::string_view text, bool english, size_t maxChars, size_t maxLines) {
  const std::u32string in = text::ToU32(text);
  std::u32string out;
  size_t lines = 1, word = 0, taken = 0;
  for (; taken < in.size() && taken < maxChars; ++taken) {
    char32_t c = in[taken];
    // A line's end of "\r\n" or "\r" is one; other control characters
    // (NUL, tabs) are shown as their marks, never left out unseen.
    if (c == U'\r' && taken + 1 < in.size() && in[taken + 1] == U'\n') continue;
    if (c == U'\r') c = U'\n';
    // Controls become the matching control picture (a tab becomes U+2409), DEL becomes U+2421.
    if ((c < 0x20 && c != U'\n') || c == 0x7F) c = c == 0x7F ? U'\u2421' : U'\u2400' + c;
    if (c == U'\n') {
      // The line past maxLines is not started, so the text ends shortened.
      if (++lines > maxLines) break;
      word = 0;
    } else if (c == U' ') {
      word = 0;
    } else if (++word > kWordChars) {
      out += U' ';
      word = 1;
    }
    out += c;
  }
  while (!out.empty() && (out.back() == U'\n' || out.back() == U' ' || out.back() == U'\r')) out.pop_back();
  std::string fitted = text::FromU32(out);
  if (taken < in.size()) fitted += english ? " \u2026 (shortened)" : " \u2026 (gek\u00fcrzt)";
  return fitted;
}

PageBoxForm::PageBoxForm(PageBoxSpec spec) : spec_(std::move(spec)) {
  SetBorderStyle(forms::vbFixedDialog);
  SetMinButton(false);
  SetMaxButton(false);
  SetShowInTaskbar(false);
  SetScaleMode(forms::vbPixels);
  SetFont(forms::Font::Create("MS Sans Serif", 8.25));
  // The title is cut to one line of at most 80 characters.
  SetCaption(FitBoxText(spec_.title, spec_.english, kMaxTitleChars, 1));
}

void PageBoxForm::Design() {
  const bool en = spec_.english;
  auto text = Add<forms::Label>("Message");
  text->SetBackStyle(0);
  text->SetUseMnemonic(false);
  // Wrapped at a width that fits the screen, as high as its lines (at most
  // half the screen: past it the label cuts what is left).
  const int textW = std::min(kTextW, ScreenPixels(win::SM_CXSCREEN) - 4 * kMargin);
  text->SetWordWrap(true);
  text->Move(kMargin, kMargin, textW, kFieldH);
  // AutoSize is on only to measure the wrapped height; turned off, the label keeps textW and the
  // height clamped to half the screen.
  text->SetAutoSize(true);
  text->SetCaption(FitBoxText(spec_.message, en, kMaxChars, kMaxLines));
  const int textH = std::min(static_cast<int>(text->Height()), ScreenPixels(win::SM_CYSCREEN) / 2);
  text->SetAutoSize(false);
  text->Move(kMargin, kMargin, textW, textH);
  int innerW = textW + 2 * kMargin;
  int y = kMargin + textH + kMargin;
  const auto labelled = [&](const char* name, const std::string& caption) {
    auto l = Add<forms::Label>(name);
    l->SetBackStyle(0);
    l->SetCaption(caption);
    l->Move(kMargin, y + 4, kLabelW, kFieldH);
  };
  // A prompt gets one field filled with the page's text; a login gets a name field and a
  // SecretBox, both behind labels.
  if (spec_.kind == PageBoxSpec::Prompt) {
    field = Add<forms::TextBox>("Field");
    field->SetText(spec_.text);
    field->Move(kMargin, y, innerW - 2 * kMargin, kFieldH);
    y += kFieldH + kMargin;
  } else if (spec_.kind == PageBoxSpec::Login) {
    labelled("NameLabel", en ? "Name:" : "Name:");
    field = Add<forms::TextBox>("Field");
    field->Move(kMargin + kLabelW, y, innerW - 2 * kMargin - kLabelW, kFieldH);
    y += kFieldH + kGap;
    labelled("PasswordLabel", en ? "Password:" : "Kennwort:");
    secret = Add<SecretBox>("Secret");
    secret->Move(kMargin + kLabelW, y, innerW - 2 * kMargin - kLabelW, kFieldH);
    y += kFieldH + kMargin;
  }
  if (spec_.offerStop) {
    stop = Add<forms::CheckBox>("Stop");
    stop->SetCaption(en ? "Show &no more boxes of this page" : "&Keine weiteren Meldungen dieser Seite anzeigen");
    stop->Move(kMargin, y, innerW - 2 * kMargin, 20);
    y += 20 + kMargin;
  }
  // A plain message has only OK; prompts and logins add Cancel.
  const bool two = spec_.kind != PageBoxSpec::Message;
  std::vector<std::pair<std::string, bool>> choices{{"OK", true}};
  if (two) choices.emplace_back(en ? "Cancel" : "Abbrechen", false);
  // Two buttons take 2 * 88 + 8 = 184 pixels; the form widens if that and its margins exceed the
  // text's width.
  const int buttonsW = static_cast<int>(choices.size()) * kButtonW + static_cast<int>(choices.size() - 1) * kGap;
  innerW = std::max(innerW, buttonsW + 2 * kMargin);
  // The buttons are right-aligned.
  int x = innerW - kMargin - buttonsW;
  std::shared_ptr<forms::CommandButton> first, last;
  for (const auto& [caption, ok] : choices) {
    auto b = Add<forms::CommandButton>(ok ? "OkButton" : "CancelButton");
    b->SetCaption(caption);
    b->Move(x, y, kButtonW, kButtonH);
    b->Click.connectForSourceLife([this, ok = ok] { Answer(ok); });
    if (!first) first = b;
    last = b;
    x += kButtonW + kGap;
  }
  SetDefaultButton(first);
  // Escape answers false where there is a Cancel button, and true for a plain message, whose only
  // button is OK.
  SetCancelButton(last, [this, two] { Answer(!two); });
  // The frame is the outer size less the client size at 15 twips a pixel; the form is then moved
  // to the inner size plus that frame.
  const double frameW = Width() - ScaleWidth() * 15, frameH = Height() - ScaleHeight() * 15;
  Move(Left(), Top(), innerW * 15 + frameW, (y + kButtonH + kMargin) * 15 + frameH);
  CenterOnScreen();
  if (field) field->SetTabIndex(0);
}

// Hiding the box is what ends ShowPageBox's modal loop with an answer.
void PageBoxForm::Answer(bool ok) {
  ok_ = ok;
  Hide();
}

std::string PageBoxForm::Text() const { return field ? field->Text() : std::string(); }
std::string PageBoxForm::Password() const { return secret ? secret->Text() : std::string(); }
bool PageBoxForm::StopAsked() const { return stop && stop->Value() == 1; }

PageBoxAnswer ShowPageBox(const PageBoxSpec& spec, HWND owner) {
  auto box = std::make_shared<PageBoxForm>(spec);
  box->Load();
  // Centred on the owner's main window, within the screen.
  RECT main{};
  // The box is centred on the owner's root window, then clamped so that it starts on the screen.
  if (owner && win::GetWindowRect(win::GetAncestor(owner, win::GA_ROOT), &main)) {
    const int w = static_cast<int>(box->Width() / forms::kTwipsPerPixel);
    const int h = static_cast<int>(box->Height() / forms::kTwipsPerPixel);
    const int x = std::clamp((main.left + main.right - w) / 2, 0, std::max(0, ScreenPixels(win::SM_CXSCREEN) - w));
    const int y = std::clamp((main.top + main.bottom - h) / 2, 0, std::max(0, ScreenPixels(win::SM_CYSCREEN) - h));
    box->Move(x * forms::kTwipsPerPixel, y * forms::kTwipsPerPixel);
  }
  if (box->field) box->field->SetFocus();
  // Modal for the page only: the rest of the main window (its close button,
  // menu and bars) still acts, and a click there ends the box as cancelled.
  const HWND root = owner ? win::GetAncestor(owner, win::GA_ROOT) : HWND{};
  // The owner is disabled only if it was enabled, and only then enabled again, so a state set
  // elsewhere is kept.
  const bool pageEnabled = owner && win::IsWindowEnabled(owner);
  if (pageEnabled) win::EnableWindow(owner, FALSE);
  box->Show(0, owner);
  const HWND mine = box->hWnd();
  // Activating the root ends the box only after the box has itself been active, so activation
  // before it first shows does not cancel it.
  bool wasActive = win::GetActiveWindow() == mine;
  win::RunModalLoop(mine, [&] {
    const HWND active = win::GetActiveWindow();
    wasActive = wasActive || active == mine;
    return !box->IsLoaded() || !win::IsWindow(mine) || !win::IsWindowVisible(mine) ||
           (owner && !win::IsWindow(owner)) || (wasActive && root && active == root);
  });
  // A box still shown when the loop ended was not answered, so its answer counts as not OK.
  const bool dismissed = box->IsLoaded() && win::IsWindow(mine) && win::IsWindowVisible(mine);
  if (pageEnabled && win::IsWindow(owner)) win::EnableWindow(owner, TRUE);
  PageBoxAnswer a{box->Ok() && !dismissed, box->Text(), box->Password(), box->StopAsked(), dismissed};
  // Unloaded only after the field, password and check box were read.
  box->Unload();
  return a;
}

}  // namespace webengine
