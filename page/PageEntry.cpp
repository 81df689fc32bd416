#include "page/PageEntry.h"

#include <cstring>
#include <cwchar>

#include "resources/resource.h"
#include "dialog/PageMessages.h"
#include "services/SuiteServices.h"

namespace page {
namespace {

constexpr wchar_t kExaminationStart[] = L"ExaminScanPluginStart";
constexpr wchar_t kExaminationFinish[] = L"ExaminScanPluginFinish";

bool StartsWith(const wchar_t* text, const wchar_t* prefix) {
  return text && std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

void SetSkin(HWND window, void (*apply)(IKitSkin*)) {
  ISkivra* kit = services::Kit();
  IKitSkin* skin = nullptr;
  if (kit && window && kit->GetSkinObject(window, 10000, &skin) == 0 && skin) apply(skin);
}

}  // namespace

int CPageEntryBase::Release() {
  DestroyPageWindow();
  parent_ = nullptr;
  host_ = nullptr;
  Destroy(1);
  return 0;
}

void CPageEntryBase::DestroyPageWindow() {
  if (page_ && ::IsWindow(page_)) ::DestroyWindow(page_);
  page_ = nullptr;
}

void CPageEntryBase::DestroyMembers() {
  parent_ = nullptr;
  page_ = nullptr;
  host_ = nullptr;
}

void* CPageEntryBase::Destroy(unsigned flags) {
  DestroyMembers();
  if (flags & 1) delete this;
  return this;
}

void CBrambixPageEntry::DestroyPageWindow() {
  CPageEntryBase::DestroyPageWindow();
  // The final stop does not wait; a worker still inside a callback of the dialog must end before
  // the dialog (its callback object) is freed.
  dialog_.FinishJobs();
}

int CBrambixPageEntry::Release() {
  if (!dialog_.InHandOver()) return CPageEntryBase::Release();
  // The host closed the page from inside a worker's hand-over (a question of the clean job is
  // up): that worker ends only after the hand-over returns, so it is waited for, and the entry
  // freed, from the timer once it has.
  CPageEntryBase::DestroyPageWindow();
  parent_ = nullptr;
  host_ = nullptr;
  deferredRelease_ = std::make_unique<DeferredRelease>(this);
  return 0;
}

CBrambixPageEntry::DeferredRelease::DeferredRelease(CBrambixPageEntry* entry) : entry_(entry) {
  // The host may unload the module as soon as Release has returned; the timer's code and the entry
  // must stay until the worker has ended, so the module is kept for the rest of the process.
  HMODULE self = nullptr;
  ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&CBrambixPageEntry::DeferredRelease::Pinned), &self);
  Start(kPollMilliseconds);
}

void CBrambixPageEntry::DeferredRelease::Pinned() {}

void CBrambixPageEntry::DeferredRelease::OnTimer() {
  if (entry_->dialog_.InHandOver()) return;
  Stop();  // the wait below dispatches this thread's messages, timers among them
  entry_->dialog_.FinishJobs();
  entry_->Destroy(1);  // frees this object too
}

void CBrambixPageEntry::DestroyMembers() {
  dialog_.DestroyWindow();
  CPageEntryBase::DestroyMembers();
}

HWND CBrambixPageEntry::Create(HWND parent, IPageHost* host) {
  RECT client;
  if (!::GetClientRect(parent, &client)) return nullptr;
  if (!dialog_.Create(parent)) return nullptr;
  parent_ = parent;
  page_ = dialog_.Hwnd();
  host_ = host;
  if (ISkivra* kit = services::Kit()) kit->RegisterPage(page_);
  if (!host_) return nullptr;
  host_->Subscribe(kExaminationStart, this);
  host_->Subscribe(kExaminationFinish, this);
  return page_;
}

int CBrambixPageEntry::Activate(int, int) {
  if (::IsWindow(page_)) ::SendMessageW(page_, kMsgActivate, 0, 0);
  return 1;
}

int CBrambixPageEntry::Deactivate(int, int) {
  if (::IsWindow(page_)) ::SendMessageW(page_, kMsgDeactivate, 0, 0);
  return 1;
}

int CBrambixPageEntry::QueryClose() { return ::IsWindow(page_) ? dialog_.QueryExit() : 1; }

int CBrambixPageEntry::Detach() {
  if (host_) {
    host_->Unsubscribe(kExaminationStart, this);
    host_->Unsubscribe(kExaminationFinish, this);
  }
  return 1;
}

int CBrambixPageEntry::ApplySkin(int) {
  if (!page_) return 0;
  SetSkin(::GetDlgItem(page_, IDC_PAGE_LIST), [](IKitSkin* s) {
    s->SetFlag(1);
    s->SetColour(0xD8E9EC);
    s->SetMargins(0, 0, 0, 1);
  });
  SetSkin(page_, [](IKitSkin* s) { s->SetValue(0xFCFAF7); });
  SetSkin(::GetDlgItem(page_, IDC_PAGE_PROGRESS), [](IKitSkin* s) { s->SetFlag(0); });
  return 0;
}

int CBrambixPageEntry::OnCommand(const wchar_t* name, int, int) {
  // The page learns of the host's examination from messages 4029 and 4030; the commands only
  // check that the page still exists.
  if (StartsWith(name, kExaminationStart) || StartsWith(name, kExaminationFinish)) ::IsWindow(page_);
  return 0;
}

}  // namespace page
