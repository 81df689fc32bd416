/*
 * Runs a push button that paints itself from its hover and press flags. OnMessage hands mouse and
 * focus messages to handlers that change these flags and ask for a repaint; Paint then shows the
 * matching picture state, or a rounded rectangle when there is no picture, with the caption on
 * top. A click counts only if the button held the mouse capture, which a mouse move over it must
 * take first. The window is either made by ReplaceControl and destroyed with the object, or taken
 * over by Subclass and left alive.
 */
#include "uikit/BitmapButton.h"

#include "framework/ModuleState.h"
#include "uikit/MemoryDC.h"

namespace {

constexpr int kMaxControlText = 511;
constexpr int kTipCapacity = 256;
constexpr int kCornerSize = 10;
constexpr COLORREF kOutline = RGB(220, 234, 240);
constexpr COLORREF kPressedFill = RGB(128, 255, 255);
constexpr COLORREF kHoverFill = RGB(128, 128, 255);
constexpr COLORREF kNormalFill = RGB(255, 255, 255);

// Coordinates are signed: with the mouse captured, x = -5 arrives as 0xFFFB and would read as
// 65531 without the cast to short.
POINT PointOf(LPARAM l) { return POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))}; }

}  // namespace

CBitmapButtonEx::CBitmapButtonEx() : caption_(KitCaption::Create()), spare_(KitImage::Create()) {}

CBitmapButtonEx::~CBitmapButtonEx() {
  // A window this object made goes with it; one it only took over belongs to its dialog.
  if (created_ && IsWindow()) {
    HWND w = Hwnd();
    // DestroyWindow sends messages before it returns; unsubclassing first keeps them away from an
    // object that is being destroyed.
    Unsubclass();
    ::DestroyWindow(w);
  }
}

HWND CBitmapButtonEx::ReplaceControl(HWND control) {
  if (!control || !::IsWindow(control)) return nullptr;
  fw::CWnd old(control);
  const int id = old.GetDlgCtrlID();
  const DWORD style = old.Style();
  std::wstring text = old.GetText();
  if (text.size() > kMaxControlText) text.resize(kMaxControlText);
  const RECT rect = old.RectInParent();
  HWND parent = old.GetParent();
  ::DestroyWindow(control);

  // The window text stays empty because the caption object draws the text.
  if (!CreateControl(L"BUTTON", L"", style, 0, rect, parent, id)) return nullptr;
  created_ = true;
  AttachCaption();
  SetCaption(text);
  return Hwnd();
}

bool CBitmapButtonEx::Subclass(HWND window) {
  if (!CButton::Subclass(window)) return false;
  // A button taken over after its creation gets its caption object here instead.
  AttachCaption();
  return true;
}

void CBitmapButtonEx::AttachCaption() {
  if (caption_) caption_->Attach(Hwnd());
}

void CBitmapButtonEx::SetCaption(const std::wstring& text) {
  captionText_ = text;
  if (caption_) caption_->SetCaption(captionText_.c_str());
  Repaint();
}

void CBitmapButtonEx::LoadStatePicture(int id, int states, int stateWidth, const wchar_t* type) {
  if (!background_) background_ = KitImage::Create();
  if (background_ && !background_->LoadResource(fw::CurrentResourceModule(), id, type, stateWidth))
    background_.reset();
  stateCount_ = states;
}

int CBitmapButtonEx::StateToDraw() const {
  // States are normal, hover, pressed; a shorter strip shows its last state for the missing ones.
  const int last = stateCount_ - 1;
  // With 2 states last is 1, so a press shows state 1, the same as hover; with 0 states last is -1
  // and the result is 0.
  if (pressed_) return last >= 2 ? 2 : (last > 0 ? last : 0);
  if (hovered_) return last >= 1 ? 1 : 0;
  return 0;
}

void CBitmapButtonEx::Paint(HDC dc) {
  RECT r = ClientRect();
  CMemoryDC memory(dc, r);
  HDC m = memory.get();

  fw::Brush fill(::CreateSolidBrush(backgroundColour_));
  ::FillRect(m, &r, fill.get());

  if (HasStatePicture()) {
    background_->DrawImageState(m, &r, r.left, r.top, StateToDraw());
  } else {
    fw::Pen outline(::CreatePen(PS_SOLID, 1, kOutline));
    fw::Brush face(::CreateSolidBrush(pressed_ ? kPressedFill : hovered_ ? kHoverFill : kNormalFill));
    // Declared after the pen and brush, so both are deselected before they are deleted.
    fw::SelectObjectScope pen(m, outline.get());
    fw::SelectObjectScope brush(m, face.get());
    ::RoundRect(m, r.left, r.top, r.right, r.bottom, kCornerSize, kCornerSize);
    r.left += pictureGap_;
  }

  // With the gap of 40, the caption starts at 40 over a picture and at 80 over the drawn look,
  // where r.left has already moved once.
  captionRect_ = RECT{r.left + pictureGap_, r.top, r.right, r.bottom};
  if (caption_) {
    caption_->SetRect(captionRect_.left, captionRect_.top, captionRect_.right, captionRect_.bottom);
    RECT drawn{};
    caption_->Draw(&drawn, m, 4, 4, 101);
  }
}

void CBitmapButtonEx::Repaint() {
  if (IsWindow()) RedrawNow();
}

bool CBitmapButtonEx::IsOver(POINT point) const {
  RECT r = ClientRect();
  return ::PtInRect(&r, point) != FALSE;
}

bool CBitmapButtonEx::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case WM_CREATE:
      AttachCaption();
      return false;
    case WM_PAINT:
      OnPaint();
      result = 0;
      return true;
    // Paint fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND:
      result = 1;
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(PointOf(l));
      result = 0;
      return true;
    case WM_LBUTTONDOWN:
      OnButtonDown();
      result = 0;
      return true;
    case WM_LBUTTONUP:
      OnButtonUp(PointOf(l));
      result = 0;
      return true;
    case WM_KILLFOCUS:
      OnKillFocus();
      result = 0;
      return true;
    case WM_SETCURSOR:
      ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
      result = TRUE;
      return true;
    case kIgnoredMessage:
    case WM_NOTIFY:
      result = 0;
      return true;
    default:
      return false;
  }
}

void CBitmapButtonEx::OnPaint() {
  fw::PaintDc paint(Hwnd());
  Paint(paint.get());
}

void CBitmapButtonEx::OnMouseMove(POINT point) {
  if (IsOver(point) || pressed_) {
    // Capture brings in the moves outside the window that end the hover, and focus lets a later
    // WM_KILLFOCUS reset the button.
    if (!captured_) {
      ::SetCapture(Hwnd());
      ::SetFocus(Hwnd());
      captured_ = 1;
    }
    if (!hovered_) {
      hovered_ = 1;
      Repaint();
    } else {
      UpdateTip(point);
    }
    return;
  }
  if (captured_) ::ReleaseCapture();
  captured_ = 0;
  hovered_ = 0;
  pressed_ = 0;
  Repaint();
  lastTip_.clear();
}

void CBitmapButtonEx::UpdateTip(POINT point) {
  if (!caption_) return;
  wchar_t tip[kTipCapacity] = {};
  // An empty or missing tip keeps the last one; it is cleared when the hover ends in OnMouseMove.
  if (caption_->TipAt(point.x, point.y, tip, kTipCapacity) && tip[0] && lastTip_ != tip) lastTip_ = tip;
}

void CBitmapButtonEx::OnButtonDown() {
  if (pressed_) return;
  pressed_ = 1;
  Repaint();
}

void CBitmapButtonEx::OnButtonUp(POINT point) {
  // Read before the flag is cleared, since it decides whether this release is a click. A release
  // at x = 300 on a button 195 wide sends no command.
  const bool wasCaptured = captured_ != 0;
  if (wasCaptured) ::ReleaseCapture();
  captured_ = 0;
  if (wasCaptured && IsOver(point))
    ::SendMessageW(GetParent(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
  if (pressed_ || hovered_) {
    pressed_ = 0;
    hovered_ = 0;
    Repaint();
  }
}

void CBitmapButtonEx::OnKillFocus() {
  if (captured_) ::ReleaseCapture();
  captured_ = 0;
  const bool changed = pressed_ || hovered_;
  pressed_ = 0;
  hovered_ = 0;
  if (changed) Repaint();
}
