/*
 * Connects dialog windows to CDialog objects. Create and DoModal note the object in g_creating,
 * and the first message to reach DialogProc stores it in the window's DWLP_USER slot, where later
 * messages find it. Dispatch then offers a message to the child control it concerns, next to
 * OnMessage, and turns the outcome into what the dialog manager expects. WM_NCDESTROY undoes the
 * connection.
 */
#include "framework/Dialog.h"

#include "framework/ModuleState.h"

namespace fw {
namespace {

// The dialog being created on this thread: messages that arrive before WM_INITDIALOG (WM_SETFONT,
// WM_MEASUREITEM of owner-drawn controls) find their object through it.
thread_local CDialog* g_creating = nullptr;

// Messages whose result a dialog procedure returns directly instead of through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

}  // namespace

CDialog::~CDialog() {
  if (hwnd_ && ::IsWindow(hwnd_) && !modal_) {
    HWND w = hwnd_;
    // The object is unhooked before its window goes: the derived part is already destroyed, so
    // messages sent during destruction must not reach its handlers.
    UnregisterHandle();
    ::SetWindowLongPtrW(w, DWLP_USER, 0);
    ::DestroyWindow(w);
  }
}

bool CDialog::Create(HWND parent) {
  // Set before the window exists, because handlers already run during creation and may call
  // EndDialog.
  modal_ = false;
  g_creating = this;
  HWND w = ::CreateDialogParamW(CurrentResourceModule(), MAKEINTRESOURCEW(templateId_), parent,
                                &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  g_creating = nullptr;
  return w != nullptr;
}

INT_PTR CDialog::DoModal(HWND parent) {
  modal_ = true;
  g_creating = this;
  INT_PTR r = ::DialogBoxParamW(CurrentResourceModule(), MAKEINTRESOURCEW(templateId_), parent,
                                &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
  g_creating = nullptr;
  return r;
}

void CDialog::EndDialog(INT_PTR result) {
  // Does nothing for a modeless dialog, so there the default OnOK and OnCancel leave the window
  // open although OnCommand reports the command as handled.
  if (modal_ && hwnd_) ::EndDialog(hwnd_, result);
}

void CDialog::DestroyWindow() {
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
}

bool CDialog::PreTranslateMessage(MSG* message) {
  // A modal dialog gets its keyboard handling from the loop inside DialogBoxParam.
  if (modal_ || !hwnd_) return false;
  if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return false;
  return ::IsDialogMessageW(hwnd_, message) != FALSE;
}

bool CDialog::OnCommand(int id, int, HWND) {
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

void CDialog::OnOK() { EndDialog(IDOK); }
void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  switch (message) {
    case WM_INITDIALOG:
      // Must come first, since OnInitDialog may use the bound members.
      BindControls();
      result = OnInitDialog() ? TRUE : FALSE;
      return true;
    case WM_COMMAND:
      return OnCommand(LOWORD(w), HIWORD(w), reinterpret_cast<HWND>(l));
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(l), result);
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(w));
      return true;
    case WM_SIZE:
      OnSize(static_cast<UINT>(w), LOWORD(l), HIWORD(l));
      return true;
    case WM_PAINT:
      return OnPaint();
    case WM_SHOWWINDOW:
      OnShowWindow(w != FALSE, static_cast<UINT>(l));
      // Reported as unhandled so that the default processing still takes place.
      return false;
    case WM_DESTROY:
      OnDestroy();
      return true;
    default:
      return false;
  }
}

INT_PTR CDialog::Dispatch(UINT message, WPARAM w, LPARAM l) {
  CurrentMessage current{message, w, l};
  // Handlers can cause further messages to this dialog before they return. Each level keeps the
  // outer record and puts it back afterwards.
  const CurrentMessage* outer = current_;
  current_ = &current;
  LRESULT result = 0;
  // If the child takes the message, OnMessage does not see it.
  bool handled = ReflectToChild(message, w, l, hwnd_, result) || OnMessage(message, w, l, result);
  current_ = outer;
  if (!handled) return FALSE;
  // For these messages the return value is the answer itself, such as a brush for WM_CTLCOLORDLG;
  // for others TRUE means handled and the answer is in DWLP_MSGRESULT.
  if (ReturnsDirectly(message)) return static_cast<INT_PTR>(result);
  // Reading is local, writing is a window-server round trip under Wine: write only a change.
  if (::GetWindowLongPtrW(hwnd_, DWLP_MSGRESULT) != result) ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  if (!self) {
    // Only WM_INITDIALOG carries the object in its LPARAM; an earlier message has to rely on
    // g_creating.
    self = message == WM_INITDIALOG ? reinterpret_cast<CDialog*>(l) : g_creating;
    if (!self) return FALSE;
    ::SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    self->RegisterHandle(window);
  }
  INT_PTR r = self->Dispatch(message, w, l);
  if (message == WM_NCDESTROY) {
    self->UnregisterHandle();
    ::SetWindowLongPtrW(window, DWLP_USER, 0);
    self->hwnd_ = nullptr;
    // Comes last, when the handle is already cleared; `self` is not used here afterwards.
    self->OnFinalDestroy();
  }
  return r;
}

}  // namespace fw
