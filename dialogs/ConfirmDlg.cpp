#include "dialogs/ConfirmDlg.h"

#include <shellapi.h>

#include <algorithm>

#include "dialogs/DialogLook.h"

#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace dialogs {
namespace {

constexpr int kIdDialog = 2023;
constexpr int kIdRepair = 1;
constexpr int kIdMessage = 2069;
constexpr int kIdLink = 2070;
constexpr int kIdTrust = 50;
constexpr int kTextCaption = 40015;  // "插件清理"
// Client height that is not the message's: 30 above it and 50 below for the link and the buttons.
constexpr int kMessageSpace = 80;

}  // namespace

CConfirmDlg::CConfirmDlg(HWND parent) : CDialog(kIdDialog), parent_(parent), caption_(fw::LoadText(kTextCaption)) {}

void CConfirmDlg::SetTexts(const std::wstring& text, const std::wstring& linkCaption,
                           const std::wstring& linkPath) {
  text_ = text;
  linkCaption_ = linkCaption;
  linkPath_ = linkPath;
}

bool CConfirmDlg::OnInitDialog() {
  // Kept out of the task bar.
  ModifyStyleEx(WS_EX_APPWINDOW, WS_EX_TOOLWINDOW);
  if (ISkivra* kit = services::Kit()) {
    kit->SkinWindow(Hwnd(), 0);
    IKitSkin* skin = nullptr;
    if (kit->GetSkinObject(Hwnd(), 10000, &skin) == 0 && skin) skin->SetValue(1);
  }
  Send(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  Send(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetText(caption_);
  ::SetDlgItemTextW(Hwnd(), kIdMessage, text_.c_str());
  LayOut();
  CentreOver(Hwnd(), parent_);
  return true;
}

// The size `text` takes in `control`'s font when it is wrapped at `width` pixels (0: one line).
SIZE TextExtent(HWND control, const std::wstring& text, int width) {
  fw::WindowDc dc(control);
  fw::SelectObjectScope font(dc.get(), reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, width, 0};
  const UINT wrap = width > 0 ? DT_WORDBREAK : DT_SINGLELINE;
  ::DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | wrap);
  return {r.right - r.left, r.bottom - r.top};
}

void CConfirmDlg::LayOut() {
  fw::CWnd message, link, repair, trust;
  message.Attach(GetDlgItem(kIdMessage));
  link.Attach(GetDlgItem(kIdLink));
  repair.Attach(GetDlgItem(kIdRepair));
  trust.Attach(GetDlgItem(kIdTrust));
  // The message wraps in the static's width; the dialog grows until all of its lines fit in the
  // area above the buttons, where the text sits centred.
  RECT m = message.RectInParent();
  const int width = m.right - m.left;
  const int needed = TextExtent(message, text_, width).cy;
  if (const int missing = needed - (ClientRect().bottom - kMessageSpace); missing > 0) {
    RECT w = WindowRect();
    ::SetWindowPos(Hwnd(), nullptr, 0, 0, w.right - w.left, w.bottom - w.top + missing,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const int h = ClientRect().bottom;
  const int area = h - kMessageSpace;
  message.Move(30, 30 + (area - needed) / 2, width, needed);
  message.Show(true);
  if (!linkCaption_.empty()) {
    link.SetText(linkCaption_);
    // Wider than its place when its caption needs it, up to the repair button.
    const int linkWidth = std::min(std::max(100, static_cast<int>(TextExtent(link, linkCaption_, 0).cx) + 4), 150 - 15 - 4);
    link.Move(15, h - 42, linkWidth, 30);
    link.Show(true);
  } else {
    link.Show(false);
  }
  repair.Move(150, h - 35, 70, 23);
  repair.Show(true);
  trust.Move(260, h - 35, 70, 23);
  trust.Show(true);
}

bool CConfirmDlg::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case kIdTrust:
      EndDialog(kIdTrust);
      return true;
    case kIdLink:
      OpenLink();
      return true;
    default:
      return CDialog::OnCommand(id, code, control);  // 1 ends with 1, Escape with 2
  }
}

void CConfirmDlg::OpenLink() const {
  SHELLEXECUTEINFOW info{sizeof(info)};
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = Hwnd();
  info.lpFile = L"notepad.exe";
  info.lpParameters = linkPath_.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info)) fw::Handle process(info.hProcess);
}

bool CConfirmDlg::OnPaint() {
  if (!::IsIconic(Hwnd())) return false;
  fw::PaintDc paint(Hwnd());
  Send(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.get()));
  RECT r = ClientRect();
  const int cx = ::GetSystemMetrics(SM_CXICON), cy = ::GetSystemMetrics(SM_CYICON);
  if (icon_) ::DrawIcon(paint.get(), (r.right - cx + 1) / 2, (r.bottom - cy + 1) / 2, icon_);
  return true;
}

bool CConfirmDlg::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == WM_QUERYDRAGICON) {
    result = reinterpret_cast<LRESULT>(icon_);
    return true;
  }
  return CDialog::OnMessage(message, w, l, result);
}

}  // namespace dialogs
