#pragma once
// The picture button of the welcome view: one state of a picture strip (normal, hover, pressed)
// drawn under a caption that the UI kit lays out. The button tracks hover and press itself and
// tells its parent of a click with a command message whose control parameter is 0.
#include <string>

#include "framework/Controls.h"
#include "framework/Handles.h"
#include "uikit/KitImage.h"

class CBitmapButtonEx : public fw::CButton {
 public:
  CBitmapButtonEx();
  ~CBitmapButtonEx() override;

  // Puts a new button in place of an existing dialog control (same parent, id, style, rectangle and
  // text) and destroys the old one. The new window, or null when `control` is no window.
  HWND ReplaceControl(HWND control);
  // Takes the messages of an existing button window.
  bool Subclass(HWND window);
  bool SubclassDlgItem(int id, HWND parent) { return Subclass(::GetDlgItem(parent, id)); }

  void SetCaption(const std::wstring& text);
  // Loads a strip of `states` pictures, each `stateWidth` wide, from an image resource of the
  // current resource module. Without the kit, or when the resource does not load, the button keeps
  // its drawn look.
  void LoadStatePicture(int id, int states, int stateWidth, const wchar_t* type);

  // Paints the client area into any device context.
  void Paint(HDC dc);

  bool IsPressed() const { return pressed_ != 0; }
  bool IsHovered() const { return hovered_ != 0; }
  bool HasStatePicture() const { return background_ && !background_->IsEmpty(); }
  // The state of the strip the next paint draws.
  int StateToDraw() const;
  // The rectangle the caption was last given.
  const RECT& CaptionRect() const { return captionRect_; }
  const std::wstring& LastTip() const { return lastTip_; }

  static constexpr UINT kIgnoredMessage = WM_USER + 1000;  // 2024

 protected:
  bool OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) override;
  void OnFinalDestroy() override { created_ = false; }

 private:
  void OnPaint();
  void OnMouseMove(POINT point);
  void OnButtonDown();
  void OnButtonUp(POINT point);
  void OnKillFocus();
  void UpdateTip(POINT point);
  void AttachCaption();
  bool IsOver(POINT point) const;
  void Repaint();

  fw::Icon icon_;
  std::wstring lastTip_;
  COLORREF backgroundColour_ = RGB(255, 255, 255);
  std::wstring captionText_;
  int pressed_ = 0;
  int hovered_ = 0;
  int captured_ = 0;
  int pictureGap_ = 40;
  KitCaption caption_;
  KitImage background_;
  int stateCount_ = 0;
  KitImage spare_;
  RECT captionRect_{};
  bool created_ = false;  // the window was made by ReplaceControl
};
