/*
 * Shows a plug-in's file and registry entries in a tree and copies them as text. SetPlugin stores
 * the raw lists and has to run before the dialog opens, since OnInitDialog fills the tree from
 * them once. The tree and the copied text each trim and count the entries from these stored lists,
 * not from each other. Copying builds the whole text first, then holds the clipboard just long
 * enough to hand over a memory block, and reports only a success.
 */
#include "dialogs/DlgPluginDetailInfo.h"

#include <cstring>

#include "dialogs/DetailEntries.h"
#include "dialogs/DialogLook.h"
#include "dialogs/EntryClassification.h"
#include "framework/Handles.h"
#include "framework/Text.h"
#include "resources/resource.h"
#include "services/SuiteServices.h"

namespace dialogs {
namespace {

constexpr wchar_t kWindowEntry[] = L"PluginDetailInfo";

// Keeps the clipboard open for a scope.
class ClipboardScope {
 public:
  // Opening fails while another window holds the clipboard; the destructor then must not close
  // what this scope never opened.
  explicit ClipboardScope(HWND owner) : open_(::OpenClipboard(owner) != FALSE) {}
  ~ClipboardScope() {
    if (open_) ::CloseClipboard();
  }
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

std::wstring FilesRootText(int directories, int files) {
  return fw::FormatText(IDS_DETAIL_FILES_ROOT, directories, files);
}
std::wstring RegistryRootText(int entries) { return fw::FormatText(IDS_DETAIL_REGISTRY_ROOT, entries); }

}  // namespace

CDlgPluginDetailInfo::CDlgPluginDetailInfo(const UIConfig& config, HWND parent)
    : CDialog(IDD_DETAIL), config_(config), parent_(parent) {}

void CDlgPluginDetailInfo::SetPlugin(const PluginItem& plugin) {
  name_ = plugin.title;
  ReadMultiStringProperty(plugin.entry, "Files", files_);
  ReadMultiStringProperty(plugin.entry, "Registries", registries_);
}

void CDlgPluginDetailInfo::BindControls() {
  Bind(tree_, IDC_DETAIL_TREE);
  Bind(heading_, IDC_DETAIL_HEADING);
  Bind(copy_, IDC_DETAIL_COPY);
  Bind(close_, IDC_DETAIL_CLOSE);
}

bool CDlgPluginDetailInfo::OnInitDialog() {
  keys_.Start(Hwnd());
  AnchorControls(Hwnd(), {{IDC_DETAIL_HEADING, 1}, {IDC_DETAIL_TREE, 3}, {IDC_DETAIL_COPY, 12}, {IDC_DETAIL_CLOSE, 12}});
  ShowHeading();
  FillTree();
  // Comes after the anchors are registered, so that the layout can follow this resize, and before
  // the centring, which measures the window.
  ApplyConfiguredSize(Hwnd(), config_, kWindowEntry);
  SetText(ConfigCaption(config_, kWindowEntry));
  ApplyKitLook();
  // The qualifier is needed because the member CentreOver hides the free function.
  dialogs::CentreOver(Hwnd(), centreOver_ ? centreOver_ : parent_);
  return true;
}

void CDlgPluginDetailInfo::ShowHeading() {
  if (services::Kit()) {
    SkinWithKit(heading_, 1);
    // The name is the engine's text: an ampersand in it is a character, not a mnemonic.
    heading_.ModifyStyle(0, SS_NOPREFIX);
  }
  heading_.SetText(fw::FormatText(IDS_DETAIL_HEADING, name_.c_str()));
}

void CDlgPluginDetailInfo::FillTree() {
  // Without icons the tree stays empty; copying still works, as it reads the lists.
  if (!tree_.InitImageList()) return;
  // The counts are known only after the entries have been examined, so the root starts with zeros
  // and is relabelled below.
  HTREEITEM filesRoot = tree_.InsertEntry(FilesRootText(0, 0), TVI_ROOT, TVI_LAST, kIconOfSystemFolder);
  // The attributes and the icon both come from the view the mark names.
  const FileEntryCounts counts = CountFileEntries(
      files_, [&](const std::wstring& entry) { tree_.InsertEntry(entry, filesRoot, TVI_LAST, kIconOfPath); });
  tree_.SetItemText(filesRoot, FilesRootText(counts.directories, counts.files));

  HTREEITEM registryRoot = tree_.InsertEntry(RegistryRootText(0), TVI_ROOT, TVI_LAST, kIconOfRegistry);
  int registryCount = 0;
  for (const std::wstring& raw : registries_) {
    ++registryCount;
    tree_.InsertEntry(TrimBlanks(raw), registryRoot, TVI_LAST, kIconOfRegistry);
  }
  tree_.SetItemText(registryRoot, RegistryRootText(registryCount));

  tree_.Expand(filesRoot);
  tree_.Expand(registryRoot);
  tree_.EnsureVisible(filesRoot);
}

void CDlgPluginDetailInfo::ApplyKitLook() {
  SkinWithKit(Hwnd(), 0);
  WithKitSettings(tree_, [](IKitSkin* skin) {
    skin->SetFlag(1);
    skin->SetMargins(1, 1, 1, 1);
  });
  WithKitSettings(Hwnd(), [](IKitSkin* skin) { skin->SetValue(1); });
}

std::wstring CDlgPluginDetailInfo::BuildCopyText() const {
  // Examines the paths anew, so the counts reflect the disk at the time of copying and may differ
  // from the tree's.
  const FileEntryCounts counts = CountFileEntries(files_);
  std::wstring text = fw::Format(L"---%s---", FilesRootText(counts.directories, counts.files).c_str()) + L"\n";
  for (const std::wstring& entry : files_) text += TrimBlanks(entry) + L"\n";
  text += L"\n";
  text += fw::Format(L"---%s---", RegistryRootText(static_cast<int>(registries_.size())).c_str()) + L"\n";
  for (const std::wstring& entry : registries_) text += TrimBlanks(entry) + L"\n";
  return text;
}

bool CDlgPluginDetailInfo::PlaceOnClipboard(const std::wstring& text) const {
  ClipboardScope clipboard(Hwnd());
  // EmptyClipboard also makes this dialog the clipboard's owner, which has to happen before data
  // is set.
  if (!clipboard.IsOpen() || !::EmptyClipboard()) return false;
  // The terminating null is copied too, as CF_UNICODETEXT requires it: 10 characters take 11 * 2 =
  // 22 bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData wants a movable block, so it has to be locked to be written and unlocked
  // before it is handed over.
  fw::Global memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) return false;
  void* target = ::GlobalLock(memory.get());
  if (!target) return false;
  std::memcpy(target, text.c_str(), bytes);
  ::GlobalUnlock(memory.get());
  // On failure the system has not taken the block and `memory` still owns it.
  if (!::SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  memory.release();  // the clipboard owns it now
  return true;
}

void CDlgPluginDetailInfo::CopyToClipboard() {
  // The clipboard is closed again before the message box, so that other programs can paste while
  // the box is up; the box only appears when the text is really there.
  if (!PlaceOnClipboard(BuildCopyText())) return;
  services::KitMessageBox(Hwnd(), ConfigText(config_, L"CopyDetailInfoSuccess"), ConfigCaption(config_, kWindowEntry), 0);
}

bool CDlgPluginDetailInfo::OnCommand(int id, int code, HWND control) {
  switch (id) {
    case IDC_DETAIL_COPY:
      CopyToClipboard();
      return true;
    case IDC_DETAIL_CLOSE:
      EndDialog(IDOK);
      return true;
    default:
      return CDialog::OnCommand(id, code, control);  // Escape ends with 2
  }
}

bool CDlgPluginDetailInfo::OnMessage(UINT message, WPARAM w, LPARAM l, LRESULT& result) {
  if (message == WM_CTLCOLORSTATIC) {
    // The brush paints the background of static controls; a stock object needs no clean-up.
    result = reinterpret_cast<LRESULT>(::GetStockObject(WHITE_BRUSH));
    return true;
  }
  return CDialog::OnMessage(message, w, l, result);
}

void CDlgPluginDetailInfo::OnDestroy() { keys_.Stop(); }

}  // namespace dialogs
