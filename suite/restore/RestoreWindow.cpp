/*
 * Shows the backups in a modal dialog and restores the selected one. Run hands the object to Proc,
 * which keeps it in the dialog's user slot and turns later commands into method calls. Row n of
 * the list stands for backups_[n], so Fill rebuilds both together and OnRestore can use the
 * selected row as an index.
 */
#include "suite/restore/RestoreWindow.h"

#include <commctrl.h>

#include "suite/restore/resource.h"

namespace {

std::wstring Text(UINT id) {
  wchar_t buffer[256] = {};
  int n = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 256);
  // A missing string gives 0 characters and so an empty text; one longer than 255 characters is
  // cut.
  return std::wstring(buffer, n > 0 ? n : 0);
}

void AddColumn(HWND list, int index, UINT text, int width) {
  std::wstring caption = Text(text);
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH;
  // The structure takes a writable pointer, so the caption sits in a local that lives past the
  // insertion.
  column.pszText = caption.data();
  column.cx = width;
  ListView_InsertColumn(list, index, &column);
}

void SetCell(HWND list, int row, int column, std::wstring text) {
  // Column 0 creates the row and the others only set text in an existing one, so each row must be
  // filled from column 0 first.
  if (column == 0) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = text.data();
    ListView_InsertItem(list, &item);
  } else {
    ListView_SetItemText(list, row, column, text.data());
  }
}

}  // namespace

INT_PTR RestoreWindow::Run(HINSTANCE instance) {
  return DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_RESTORE), nullptr, Proc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK RestoreWindow::Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<RestoreWindow*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // OnInit reaches the title and the controls through dialog_, so it must be set first.
    self->dialog_ = dialog;
    self->OnInit();
    return TRUE;
  }
  auto* self = reinterpret_cast<RestoreWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  // Some messages arrive before WM_INITDIALOG, while the slot is still null; FALSE leaves them to
  // the dialog's default handling.
  if (!self || message != WM_COMMAND) return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_RESTORE:
      self->OnRestore();
      return TRUE;
    // Esc and the title bar's close button arrive as this command too.
    case IDCANCEL:
      EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

void RestoreWindow::OnInit() {
  SetWindowTextW(dialog_, Text(IDS_TITLE).c_str());
  list_ = GetDlgItem(dialog_, IDC_BACKUPS);
  ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT);
  AddColumn(list_, 0, IDS_TIME, 130);
  AddColumn(list_, 1, IDS_PLUGIN, 200);
  AddColumn(list_, 2, IDS_TYPE, 120);
  AddColumn(list_, 3, IDS_STATE, 70);
  Fill();
}

void RestoreWindow::Fill() {
  ListView_DeleteAllItems(list_);
  backups_ = sorvane::machine::ListBackups(folder_);
  for (int row = 0; row < static_cast<int>(backups_.size()); ++row) {
    const auto& b = backups_[row];
    SetCell(list_, row, 0, b.time.empty() ? b.id : b.time);
    SetCell(list_, row, 1, b.title);
    SetCell(list_, row, 2, b.typeName);
    SetCell(list_, row, 3, Text(!b.problem.empty() ? IDS_DAMAGED : b.restored ? IDS_RESTORED : IDS_CAN_RESTORE));
  }
  if (!backups_.empty()) ListView_SetItemState(list_, 0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void RestoreWindow::OnRestore() {
  int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
  // The row is -1 when nothing is selected, which includes an empty list.
  if (row < 0 || row >= static_cast<int>(backups_.size())) {
    Tell(Text(IDS_NONE_SELECTED), MB_ICONINFORMATION);
    return;
  }
  std::wstring message;
  auto result = sorvane::machine::RestoreBackup(folder_, backups_[row].id, &message);
  bool good = result == sorvane::machine::RestoreResult::Restored ||
              result == sorvane::machine::RestoreResult::AlreadyInPlace;
  // The list is refilled before the message box opens, so the new state already shows behind it.
  // Fill selects the first row, hence the row just worked on is selected again.
  Fill();
  ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  Tell(message, good ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void RestoreWindow::Tell(const std::wstring& text, UINT icon) {
  MessageBoxW(dialog_, text.c_str(), Text(IDS_TITLE).c_str(), MB_OK | icon);
}
