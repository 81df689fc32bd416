/*
 * Shows a modal message box and returns the id of the button that ended it. Run describes the
 * controls in a memory template and hands it to the system, which calls Procedure; WM_INITDIALOG
 * attaches the object to the window and lays everything out in pixels, and later messages find the
 * object there. The text layout made during initialisation is the one painted on each draw
 * request, so it has to come first. The request is held by reference and must outlive the call,
 * which it does because the call blocks until the box closes.
 */
#include "suite/skivra/MessageDialog.h"

#include <algorithm>
#include <cwchar>

#include "contracts/Lexora.h"

#include "suite/skivra/KitFont.h"
#include "suite/skivra/KitPaths.h"
#include "suite/skivra/MarkedText.h"
#include "suite/skivra/Owners.h"

namespace skivra {
namespace {

struct StandardTexts {
  const wchar_t* ok;
  const wchar_t* cancel;
};
constexpr StandardTexts kChineseTexts = {L"确定", L"取消"};
constexpr StandardTexts kEnglishTexts = {L"OK", L"Cancel"};
// Upper limit on the caller's records that are read; further ones are ignored.
constexpr int kMaxButtons = 8;
// A record holds at most 31 characters and their terminator; an unterminated one is read no further.
constexpr size_t kButtonTextMax = sizeof(KitButton::text) / sizeof(wchar_t) - 1;

// Pixel metrics of the box.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kMaxTextWidth = 440;
constexpr int kMinClientWidth = 220;
constexpr int kButtonHeight = 24;
constexpr int kMinButtonWidth = 76;
constexpr int kButtonPadding = 24;
constexpr int kButtonGap = 8;
constexpr int kButtonAreaGap = 16;

// DS_SETFONT obliges the template to carry a point size and a face name after the caption; without
// them the system would misread what follows.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// A dialog template in memory: header, then DWORD-aligned items; the box lays itself out in pixels
// once it exists, so every item starts with an empty rectangle.
class DialogTemplate {
 public:
  // The item count must equal the number of Item calls that follow, because the system reads
  // exactly that many. The size of 200 by 80 dialog units is provisional, since PlaceDialog sets
  // the real one.
  DialogTemplate(const std::wstring& caption, int items) {
    DLGTEMPLATE header{};
    header.style = kDialogStyle;
    header.cdit = static_cast<WORD>(items);
    header.cx = 200;
    header.cy = 80;
    Append(&header, sizeof(header));
    Word(0);  // no menu
    Word(0);  // the standard dialog class
    Text(caption);
    Word(9);  // font size in points
    Text(kFaceName);
  }

  void Item(WORD classAtom, int id, DWORD style, const std::wstring& text) {
    // Each item header must start on a DWORD boundary, and the text before it can end on an odd
    // word.
    Align();
    DLGITEMTEMPLATE item{};
    item.style = style | WS_CHILD | WS_VISIBLE;
    item.id = static_cast<WORD>(id);
    Append(&item, sizeof(item));
    // 0xFFFF announces that the window class is given as an atom and not as a name.
    Word(0xFFFF);
    Word(classAtom);
    Text(text);
    Word(0);  // no creation data
  }

  // The pointer leads into the vector, so it holds only while the template exists and nothing more
  // is appended.
  const DLGTEMPLATE* get() {
    Align();
    return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
  }

 private:
  // The size is in bytes and must be even, as whole words are copied. Both headers are 18 bytes,
  // so 9 words.
  void Append(const void* data, size_t size) {
    auto* p = static_cast<const WORD*>(data);
    bytes_.insert(bytes_.end(), p, p + size / sizeof(WORD));
  }
  void Word(WORD w) { bytes_.push_back(w); }
  void Text(const std::wstring& s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    Word(0);
  }
  // An odd number of words is two bytes short of a DWORD boundary: 9 words are 18 bytes, and one
  // more makes 20.
  void Align() {
    if (bytes_.size() % 2) Word(0);
  }

  std::vector<WORD> bytes_;
};

constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kStaticAtom = 0x0082;

// Null means no icon; Run then leaves out the icon control and OnInit reserves no room for it.
LPCWSTR IconFor(int style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
  }
}

// One box while it is shown: what it shows, and the handlers of its dialog procedure.
class MessageDialog {
 public:
  explicit MessageDialog(const MessageRequest& request)
      : request_(request),
        text_(request.marked ? MarkedText::FromMarkup(request.text) : MarkedText::FromPlain(request.text)),
        icon_(IconFor(request.style)) {}

  int Run() {
    // One item for each button, one for the text, and one more if there is an icon.
    DialogTemplate tmpl(request_.caption, static_cast<int>(request_.buttons.size()) + (icon_ ? 2 : 1));
    std::wstring plain = request_.marked ? StripMarks(request_.text) : request_.text;
    // The control is owner-drawn, so this string is not what is painted; it serves as the window
    // text, readable without marks.
    tmpl.Item(kStaticAtom, kMessageTextId, SS_OWNERDRAW, plain);
    if (icon_) tmpl.Item(kStaticAtom, kMessageIconId, SS_ICON, L"");
    bool first = true;
    for (const MessageButton& b : request_.buttons) {
      tmpl.Item(kButtonAtom, b.id, WS_TABSTOP | (first ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), b.text);
      first = false;
    }
    // A handle that is not a window is replaced by none, so that the box can still open without an
    // owner.
    HWND owner = IsWindow(request_.owner) ? request_.owner : nullptr;
    INT_PTR answer = DialogBoxIndirectParamW(KitModule(), tmpl.get(), owner, &MessageDialog::Procedure,
                                             reinterpret_cast<LPARAM>(this));
    // -1 is the system's report that the box could not be created, and it is answered like a
    // cancel.
    return answer == -1 ? kAnswerCancel : static_cast<int>(answer);
  }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer is stored before it is read back, so initialisation already has its object.
    // Messages sent earlier, such as WM_SETFONT, find null and get default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    auto* self = reinterpret_cast<MessageDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (!self) return FALSE;
    switch (message) {
      case WM_INITDIALOG: return self->OnInit(dialog);
      case WM_DRAWITEM: return self->OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      case WM_COMMAND: return self->OnCommand(dialog, LOWORD(wParam));
      case WM_CLOSE: EndDialog(dialog, kAnswerCancel); return TRUE;
      default: return FALSE;
    }
  }

  BOOL OnInit(HWND dialog) {
    SIZE text{};
    {
      WindowDc dc(dialog);
      text = text_.Layout(dc.get(), kMaxTextWidth);
    }
    // With an icon the text starts at 16 + 32 + 12 = 60, without one at 16.
    int textLeft = kMargin + (icon_ ? kIconSize + kIconGap : 0);
    int contentHeight = std::max<int>(text.cy, icon_ ? kIconSize : 0);

    std::vector<int> widths;
    int buttonsWidth = 0;
    for (const MessageButton& b : request_.buttons) {
      widths.push_back(ButtonWidth(dialog, b));
      // Gaps lie only between buttons: two of width 76 take 76 + 8 + 76 = 160.
      buttonsWidth += widths.back() + (widths.size() > 1 ? kButtonGap : 0);
    }
    // The widest demand wins. Text 200 wide beside an icon needs 60 + 200 + 16 = 276, two minimum
    // buttons need 160 + 32 = 192, and the floor is 220, so the client area is 276 wide.
    int clientWidth = std::max({textLeft + static_cast<int>(text.cx) + kMargin, buttonsWidth + 2 * kMargin, kMinClientWidth});
    int buttonTop = kMargin + contentHeight + kButtonAreaGap;
    int clientHeight = buttonTop + kButtonHeight + kMargin - 4;

    // Text lower than the icon is centred against it: 20 high in a content height of 32 puts its
    // top at 16 + 6 = 22.
    MoveChild(dialog, kMessageTextId, textLeft, kMargin + (contentHeight - text.cy) / 2, text.cx, text.cy);
    if (icon_) {
      MoveChild(dialog, kMessageIconId, kMargin, kMargin, kIconSize, kIconSize);
      SendDlgItemMessageW(dialog, kMessageIconId, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, icon_)), 0);
    }
    // The buttons end at the right margin: in a client width of 276, two of width 76 start at 100
    // and 184, and the second ends at 260.
    int x = clientWidth - kMargin - buttonsWidth;
    for (size_t i = 0; i < request_.buttons.size(); ++i) {
      MoveChild(dialog, request_.buttons[i].id, x, buttonTop, widths[i], kButtonHeight);
      x += widths[i] + kButtonGap;
    }
    PlaceDialog(dialog, clientWidth, clientHeight);
    if (!request_.buttons.empty()) SetFocus(GetDlgItem(dialog, request_.buttons.front().id));
    return FALSE;  // the focus is set
  }

  static int ButtonWidth(HWND dialog, const MessageButton& b) {
    WindowDc dc(dialog);
    // Measured in the dialog's own font, which the button captions use too. The scope is declared
    // after the device context and so ends first, putting the old font back before the release.
    SelectObjectScope font(dc.get(), reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), b.text.c_str(), static_cast<int>(b.text.size()), &size);
    // A caption 40 wide would need 64 and gets the minimum of 76; one 80 wide gets 104.
    return std::max<int>(kMinButtonWidth, size.cx + kButtonPadding);
  }

  static void MoveChild(HWND dialog, int id, int x, int y, int width, int height) {
    SetWindowPos(GetDlgItem(dialog, id), nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // Sizes the box to the client area it needs and centres it over its owner, inside the work area.
  static void PlaceDialog(HWND dialog, int clientWidth, int clientHeight) {
    // The frame grows outwards from the client area, so left and top can turn negative; only the
    // differences are used.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Without a visible owner the box is centred in the work area itself.
    RECT around = area;
    HWND owner = GetWindow(dialog, GW_OWNER);
    if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &around);
    int x = around.left + (around.right - around.left - width) / 2;
    int y = around.top + (around.bottom - around.top - height) / 2;
    // The lower bound is applied last, so a box wider than the work area keeps its left edge
    // visible. In an area from 0 to 1000, a box 300 wide over an owner from 900 to 1100 is centred
    // at 850 and pulled back to 700.
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  BOOL OnDrawItem(const DRAWITEMSTRUCT* item) {
    // FALSE leaves other controls to the default handling.
    if (!item || item->CtlID != static_cast<UINT>(kMessageTextId)) return FALSE;
    SavedDcState saved(item->hDC);
    SetTextColor(item->hDC, GetSysColor(COLOR_WINDOWTEXT));
    text_.Draw(item->hDC, item->rcItem);
    return TRUE;
  }

  BOOL OnCommand(HWND dialog, WORD id) {
    for (const MessageButton& b : request_.buttons) {
      // WM_COMMAND carries only the low 16 bits of an id, so the comparison is cut to them, while
      // the answer is the id as the caller gave it.
      if (static_cast<WORD>(b.id) == id) {
        EndDialog(dialog, b.id);
        return TRUE;
      }
    }
    // Escape arrives as the cancel command whether or not a button has that id.
    if (id == IDCANCEL) {
      EndDialog(dialog, kAnswerCancel);
      return TRUE;
    }
    return FALSE;
  }

  const MessageRequest& request_;
  MarkedText text_;
  LPCWSTR icon_;
};

}  // namespace

// The kit's own button texts are in the suite's language, which its localisation module knows. The
// kit asks that module only when something (the page) has already loaded it: loading a sibling module
// is its loader's business, with the integrity check that goes with it.
const StandardTexts& TextsOfTheSuitesLanguage() {
  HMODULE lexora = GetModuleHandleW(L"Lexora.dll");
  auto create = lexora ? reinterpret_cast<CreateLexoraFn>(GetProcAddress(lexora, "CreateLexora")) : nullptr;
  ILexora* object = nullptr;
  // Chinese is the fallback at each step: module not loaded, export not found, no object, or no
  // language name.
  if (!create || !create(&object) || !object) return kChineseTexts;
  wchar_t name[64] = {};
  if (!object->GetLanguageName(name, 64)) return kChineseTexts;
  return _wcsicmp(name, L"enu") == 0 ? kEnglishTexts : kChineseTexts;
}

std::vector<MessageButton> StandardButtons(int style) {
  const StandardTexts& texts = TextsOfTheSuitesLanguage();
  std::vector<MessageButton> buttons{{IDOK, texts.ok}};
  // Only the type bits count, so icon bits do not disturb the choice: style 0x41 has type 1 and
  // gets both buttons. OK comes first and thus becomes the default button.
  if ((style & MB_TYPEMASK) == MB_OKCANCEL) buttons.push_back({IDCANCEL, texts.cancel});
  return buttons;
}

std::vector<MessageButton> ButtonsFromRecords(int count, const KitButton* records) {
  std::vector<MessageButton> buttons;
  if (records) {
    // A count of 10 reads 8 records; zero or a negative count reads none and leads to the single
    // OK button below.
    for (int i = 0; i < std::min(count, kMaxButtons); ++i)
      buttons.push_back({records[i].id, std::wstring(records[i].text, wcsnlen(records[i].text, kButtonTextMax))});
  }
  if (buttons.empty()) buttons = StandardButtons(MB_OK);
  return buttons;
}

int RunMessageDialog(const MessageRequest& request) { return MessageDialog(request).Run(); }

}  // namespace skivra
