/*
 * Attaches skin objects to windows and lets them take over part of the window's painting. For
 * finds or makes the object for a window and kind, and its setters record what they are told in
 * state_ or act on the window. SkinSettings colours list views and tree views by message and other
 * windows with a brush, while RichTitle paints marked text itself. Their OnMessage methods answer
 * the messages they need and hand the rest to Default.
 */
#include "suite/skivra/Skin.h"

#include <commctrl.h>

#include <cwchar>

namespace skivra {
namespace {

// The whole class name must match, without regard to case. If the name cannot be read, actual
// stays empty and matches neither control class.
bool HasClass(HWND window, const wchar_t* name) {
  wchar_t actual[64] = {};
  GetClassNameW(window, actual, static_cast<int>(std::size(actual)));
  return _wcsicmp(actual, name) == 0;
}

}  // namespace

SkinObject* SkinObject::For(HWND window, int kind) {
  auto create = [window, kind]() -> SkinObject* {
    if (kind == kSkinRichTitle) return new RichTitle(window);
    return new SkinSettings(window);
  };
  // Unknown kinds stop here, so the fallback in create is reached just for kSkinSettings.
  if (kind != kSkinSettings && kind != kSkinRichTitle) return nullptr;
  return Attachment::FindOrAttach<SkinObject>(window, static_cast<UINT_PTR>(kind), create);
}

// Unlike For, this does not create an object, so asking about a window leaves it as it was.
const SkinObject* SkinObject::Find(HWND window, int kind) {
  if (kind != kSkinSettings && kind != kSkinRichTitle) return nullptr;
  return Attachment::Find<SkinObject>(window, static_cast<UINT_PTR>(kind));
}

int SkinObject::SetValue(int value) {
  state_.value = value;
  return 1;
}

int SkinObject::SetText(const wchar_t*) { return 0; }

int SkinObject::SetFlag(int flag) {
  state_.flag = flag;
  return 1;
}

int SkinObject::SetColour(COLORREF colour) {
  state_.colour = colour;
  // Colour 0 is black, a real colour, so a separate flag has to tell it from a colour never set.
  state_.hasColour = true;
  return 1;
}

int SkinObject::SetMargins(int a, int b, int c, int d) {
  state_.margins[0] = a;
  state_.margins[1] = b;
  state_.margins[2] = c;
  state_.margins[3] = d;
  state_.hasMargins = true;
  return 1;
}

int SkinSettings::SetColour(COLORREF colour) {
  SkinObject::SetColour(colour);
  if (HasClass(window(), WC_LISTVIEWW)) {
    SendMessageW(window(), LVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour));
    // A list view keeps a separate colour behind its item text. Without this message the text
    // would stand on boxes of the old colour.
    SendMessageW(window(), LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(colour));
  } else if (HasClass(window(), WC_TREEVIEWW)) {
    SendMessageW(window(), TVM_SETBKCOLOR, 0, static_cast<LPARAM>(colour));
  } else {
    // OnMessage uses this brush. List and tree views get none from here, so their erasing stays
    // with the control.
    background_.reset(CreateSolidBrush(colour));
  }
  // TRUE asks for an erase as well, which brings the WM_ERASEBKGND that fills with the new brush.
  InvalidateRect(window(), nullptr, TRUE);
  return 1;
}

LRESULT SkinSettings::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (background_) {
    if (message == WM_ERASEBKGND) {
      RECT client{};
      GetClientRect(window(), &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_.get());
      return 1;
    }
    // A dialog asks for its background brush with this message. The brush stays owned by this
    // object.
    if (message == WM_CTLCOLORDLG) return reinterpret_cast<LRESULT>(background_.get());
  }
  return Default(message, wParam, lParam);
}

void RichTitle::OnAttached() {
  int length = GetWindowTextLengthW(window());
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The reported length can be larger than the text really is, so the string is cut to the count
  // actually copied, which also drops the terminator.
  text.resize(GetWindowTextW(window(), text.data(), length + 1));
  text_ = MarkedText::FromPlain(text);
}

int RichTitle::SetValue(int value) {
  SkinObject::SetValue(value);
  rich_ = value != 0;
  InvalidateRect(window(), nullptr, TRUE);
  return 1;
}

int RichTitle::SetText(const wchar_t* text) {
  std::wstring_view markup = text ? text : L"";
  text_ = MarkedText::FromMarkup(markup);
  // The plain text becomes the window text, for anyone who reads it back; that change must not
  // replace the runs just made.
  settingText_ = true;
  // SetWindowTextW sends WM_SETTEXT to this window and returns after OnMessage has handled it, so
  // the flag needs to be set just around this call. Null text arrives here as an empty string and
  // clears the title.
  SetWindowTextW(window(), StripMarks(markup).c_str());
  settingText_ = false;
  InvalidateRect(window(), nullptr, TRUE);
  return 1;
}

LRESULT RichTitle::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETTEXT: {
      // The control stores the new text first, and its result is what the sender gets back.
      LRESULT result = Default(message, wParam, lParam);
      // A text set directly is shown as written, in the plain look.
      if (!settingText_) text_ = MarkedText::FromPlain(lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"");
      if (rich_) InvalidateRect(window(), nullptr, TRUE);
      return result;
    }
    case WM_ERASEBKGND:
      if (rich_) return 1;  // the paint fills the background itself, without flicker
      break;
    case WM_PAINT:
      if (rich_) {
        PAINTSTRUCT ps{};
        HDC dc = BeginPaint(window(), &ps);
        if (dc) Paint(dc);
        // The BeginPaint and EndPaint pair marks the area as painted. Without it Windows would
        // keep sending WM_PAINT.
        EndPaint(window(), &ps);
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (rich_) {
        // The sender supplies the DC here, so there is no BeginPaint.
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
      }
      break;
  }
  return Default(message, wParam, lParam);
}

void RichTitle::Paint(HDC dc) {
  SavedDcState saved(dc);
  RECT client{};
  GetClientRect(window(), &client);
  // Set before the parent is asked, so that a colour the parent picks replaces this one.
  SetTextColor(dc, GetSysColor(IsWindowEnabled(window()) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // The parent chooses the background and may choose the colour, as for any static of its own.
  HWND parent = GetParent(window());
  HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(window())))
                        : nullptr;
  FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  // Layout comes before Draw and gets the current client width, so a resized title is laid out
  // afresh at each paint.
  text_.Layout(dc, client.right - client.left);
  text_.Draw(dc, client);
}

}  // namespace skivra
