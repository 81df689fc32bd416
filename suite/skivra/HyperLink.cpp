/*
 * Implements a window class that paints its text as an underlined link and reports a click to its
 * parent. Each window has one object, created at WM_NCCREATE, kept in the window's extra bytes and
 * deleted at WM_NCDESTROY; the static procedure finds it there and passes messages on. A click is
 * a press followed by a release inside the client area, with the mouse captured in between.
 * Setting a font, text or enabled state invalidates the window, and the paint code then reads the
 * current state afresh.
 */
#include "suite/skivra/HyperLink.h"

#include <new>
#include <string>

#include "suite/skivra/KitFont.h"
#include "suite/skivra/Owners.h"

namespace skivra {
namespace {

constexpr COLORREF kLinkColour = RGB(0, 0x4C, 0xCC);

// One link window: its font and whether a click is in progress.
class HyperLink {
 public:
  explicit HyperLink(HWND window) : window_(window) {}

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The extra bytes start as zero, so messages that arrive before WM_NCCREATE find no object and
    // get the default handling.
    auto* self = reinterpret_cast<HyperLink*>(GetWindowLongPtrW(window, 0));
    if (message == WM_NCCREATE) {
      self = new (std::nothrow) HyperLink(window);
      // Refusing WM_NCCREATE makes the window's creation fail, so no window of this class lives
      // without its object.
      if (!self) return FALSE;
      SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = self->OnMessage(message, wParam, lParam);
    // This is the last message a window gets. The slot is cleared before the object goes, so that
    // nothing can reach it through the window afterwards.
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(window, 0, 0);
      delete self;
    }
    return result;
  }

 private:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_PAINT: return OnPaint();
      case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wParam)); return 0;
      case WM_ERASEBKGND: return 1;  // the paint fills the background
      case WM_SETFONT: return OnSetFont(reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0);
      case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
      case WM_SETTEXT:
      case WM_ENABLE: return Redrawing(message, wParam, lParam);
      case WM_LBUTTONDOWN: return OnButtonDown();
      case WM_LBUTTONUP: return OnButtonUp(lParam);
      // The capture can be taken away in the middle of a click; the press is then forgotten, and a
      // later button release does not count as a click.
      case WM_CAPTURECHANGED: pressed_ = false; return 0;
      case WM_SETCURSOR: return OnSetCursor(wParam, lParam);
      case WM_GETDLGCODE: return DLGC_STATIC;
      default: return DefWindowProcW(window_, message, wParam, lParam);
    }
  }

  // The default handling comes first because it stores the new text, which the repaint then reads.
  LRESULT Redrawing(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
    InvalidateRect(window_, nullptr, TRUE);
    return result;
  }

  LRESULT OnSetFont(HFONT font, bool redraw) {
    // The caller's font is only remembered, for WM_GETFONT. Drawing uses an underlined copy made
    // from its description, and that copy is owned here and replaced with the next font.
    font_ = font;
    LOGFONTW description{};
    if (font && GetObjectW(font, sizeof(description), &description)) {
      description.lfUnderline = TRUE;
      underlined_.reset(CreateFontIndirectW(&description));
    } else {
      underlined_.reset();
    }
    if (redraw) InvalidateRect(window_, nullptr, TRUE);
    return 0;
  }

  // Takes the underlined copy of the dialog's font if there is one; otherwise the kit's standard
  // font, made at first use and kept.
  HFONT DrawingFont() {
    if (underlined_) return underlined_.get();
    if (!standard_) standard_.reset(CreateKitFont(kStandardPixels, false, true));
    return standard_.get();
  }

  // Disabled windows get no mouse input from the system, but messages posted to them still arrive:
  // a disabled link must not act on them.
  LRESULT OnButtonDown() {
    if (!IsWindowEnabled(window_)) return 0;
    pressed_ = true;
    SetCapture(window_);
    return 0;
  }

  LRESULT OnButtonUp(LPARAM lParam) {
    if (!pressed_) return 0;
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED back
    // to this window while this method is still running.
    pressed_ = false;
    if (GetCapture() == window_) ReleaseCapture();
    RECT client{};
    GetClientRect(window_, &client);
    // With the mouse captured, the pointer may be left of or above the window, so the coordinates
    // are signed: x = -5 arrives as 65531, and the cast to short makes it -5 again.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    if (!IsWindowEnabled(window_) || !PtInRect(&client, point)) return 0;
    HWND parent = GetParent(window_);
    int id = GetDlgCtrlID(window_);
    // The parent's handler may destroy this window and with it this object, so no member may be
    // used after this call.
    if (parent) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(window_));
    return 0;
  }

  LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(lParam) == HTCLIENT && IsWindowEnabled(window_)) {
      SetCursor(LoadCursorW(nullptr, IDC_HAND));
      return TRUE;
    }
    return DefWindowProcW(window_, WM_SETCURSOR, wParam, lParam);
  }

  // BeginPaint also validates the window's update region; without it WM_PAINT would keep coming.
  LRESULT OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(window_, &ps);
    if (dc) Paint(dc);
    EndPaint(window_, &ps);
    return 0;
  }

  // Shared by WM_PAINT and WM_PRINTCLIENT, so it draws on whatever device context it is given and
  // relies on no update region.
  void Paint(HDC dc) {
    SavedDcState saved(dc);
    RECT client{};
    GetClientRect(window_, &client);
    // The parent's static background shows through, as it does behind the parent's other texts.
    HWND parent = GetParent(window_);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                  reinterpret_cast<WPARAM>(dc),
                                                                  reinterpret_cast<LPARAM>(window_)))
                          : nullptr;
    // Without a parent, or when the parent answers with no brush, the system's button face colour
    // fills the background.
    FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));

    int length = GetWindowTextLengthW(window_);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The buffer has room for the terminator; the resize cuts the text to the characters really
    // copied, which can be fewer than the length announced.
    text.resize(GetWindowTextW(window_, text.data(), length + 1));
    LONG style = GetWindowLongW(window_, GWL_STYLE);
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
    // The alignment is a number within the type mask, not a bit of its own, so it is compared
    // after masking.
    if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
    if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;

    // Font, background mode and colour are set after WM_CTLCOLORSTATIC, because the parent may
    // change them on the same device context while answering.
    SelectObject(dc, DrawingFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(window_) ? kLinkColour : GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &client, format);
  }

  HWND window_;
  HFONT font_ = nullptr;  // the font its dialog gave it; not owned
  FontOwner underlined_;
  FontOwner standard_;
  bool pressed_ = false;
};

}  // namespace

bool RegisterHyperLinkClass(HINSTANCE module) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  // Makes repeated calls harmless: a class that is already there counts as success.
  if (GetClassInfoExW(module, kHyperLinkClass, &wc)) return true;
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &HyperLink::Procedure;
  // Room for the one pointer that the procedure keeps at offset 0.
  wc.cbWndExtra = sizeof(HyperLink*);
  wc.hInstance = module;
  wc.hCursor = LoadCursorW(nullptr, IDC_HAND);
  wc.lpszClassName = kHyperLinkClass;
  // Another thread may register the class between the check above and this call; that is success
  // too.
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void UnregisterHyperLinkClass(HINSTANCE module) { UnregisterClassW(kHyperLinkClass, module); }

}  // namespace skivra
