#pragma once
// The test program as the page's host: the four exports of the module beside it, a host window and
// host interface, the host's message loop, what a user sees of the page's controls and list, and a
// user who answers the UI kit's message boxes.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "contracts/PageEntry.h"

namespace pagetest {

// Controls of the page (template 2001).
enum PageControl : int {
  kTitle = 2001,
  kProgress = 2002,
  kList = 2003,
  kClean = 2005,
  kTrust = 2006,
  kScan = 2007,
  kCancel = 2008,
  kTrustedLink = 2012,
  kCheckRecommended = 2013,
  kRescueLink = 2014,
  kReportLink = 2015,
  kStatusPicture = 2030,
  kStart = 2073,
  kTip = 2074,
};

// Private messages a host or a test sends to the page window.
constexpr UINT kMsgShowAll = 4024;
constexpr UINT kMsgExaminationStarted = 4029;
constexpr UINT kMsgExaminationFinished = 4030;
constexpr UINT kMsgShowStatus = 4101;
constexpr UINT kMsgProgressShownAt = 4103;

// Long enough for anything a test waits for on a machine several times slower or fully loaded.
constexpr DWORD kPatienceMs = 60000;

std::wstring ExeFolder();
std::string Utf8(const std::wstring& text);
std::wstring Environment(const wchar_t* name);

struct Exports {
  HMODULE module = nullptr;
  CreateBrambixPageEntryFn create = nullptr;
  IsSupportedFn isSupported = nullptr;
  FilterDllMsgFn filter = nullptr;
  ProcessDllIdleFn idle = nullptr;
};
// The page module of the suite the program runs in: <own folder>\Brambix\Brambix.dll.
const Exports& Page();

class TestHost : public IPageHost {
 public:
  int CONTRACT_CALL Subscribe(const wchar_t* name, ICmdHandler* handler) override;
  int CONTRACT_CALL Unsubscribe(const wchar_t* name, ICmdHandler* handler) override;
  std::vector<std::wstring> subscribed, unsubscribed;
  std::vector<ICmdHandler*> handlers;  // as subscribed
};

// The host's message loop: each message goes to FilterDllMsg first and is translated and
// dispatched only when the page left it; ProcessDllIdle runs whenever the queue is empty. Runs
// until `done` answers true or the time is up; the last answer of `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds);
void Pump(DWORD milliseconds);

// Activates the page and runs the host's loop until the page's first timer has started its engine
// (Init and the trusted list); false when that did not happen in time.
bool ActivateAndWaitForEngine(IPageEntry* entry, HWND page, DWORD milliseconds = kPatienceMs);

// Points the module's import of `function` from `dll` at `replacement`; false when it has none.
bool PatchImport(HMODULE module, const char* dll, const char* function, void* replacement);

std::wstring TextOf(HWND window);
bool Shown(HWND window);  // the control's own visible style, whatever its parents
bool Enabled(HWND window);

struct Row {
  std::wstring text[5];
  bool ticked = false;
};
std::vector<Row> Rows(HWND list);
int ColumnWidth(HWND list, int column);
std::wstring ColumnTitle(HWND list, int column);
int FindRow(const std::vector<Row>& rows, const std::wstring& title);
// The first row of the list whose first column holds `title` somewhere; -1 when none does.
int RowContaining(HWND list, const std::wstring& title);
// Whether the key exists under HKEY_CURRENT_USER.
bool UserKeyExists(const std::wstring& path);
// A left click at a point of the list. The list view tracks the button while it is down, so the
// button's release is queued before it goes down.
void ClickList(HWND list, POINT point);

// A host window with the page inside it, created through the exports only.
class HostedPage {
 public:
  explicit HostedPage(int width = 880, int height = 600);
  ~HostedPage();
  HostedPage(const HostedPage&) = delete;
  HostedPage& operator=(const HostedPage&) = delete;

  // CreateBrambixPageEntry, the page over the host's client area, shown.
  bool Create();
  // Activate, then the host's loop until the page's engine has started; or, for a page whose
  // engine does not start (a later activation), the host's loop for a moment.
  void Activate(bool engineStarts = true);
  void Release();

  IPageEntry* entry() const { return entry_; }
  HWND parent() const { return parent_; }
  HWND page() const { return page_; }
  HWND Item(int id) const { return ::GetDlgItem(page_, id); }
  std::wstring Text(int id) const { return TextOf(Item(id)); }
  std::wstring Title() const { return Text(kTitle); }
  TestHost& host() { return host_; }

  // A click on a button of the page, as a user's.
  void Click(int id);
  // Runs the host's loop until the page shows its idle look (scan button back, cancel hidden).
  bool WaitForIdle(DWORD milliseconds = kPatienceMs);
  // Runs UpdateStatus(kind, record) through the page's status message.
  void ShowStatus(int kind, const void* record);

 private:
  TestHost host_;
  HWND parent_ = nullptr;
  HWND page_ = nullptr;
  IPageEntry* entry_ = nullptr;
};

// A user in front of the screen: waits, on a thread of its own, for the UI kit's message box that
// the calling (UI) thread shows, reads it and presses the button `answer`.
class MessageBoxUser {
 public:
  explicit MessageBoxUser(int answer, DWORD patienceMs = kPatienceMs);
  ~MessageBoxUser();
  MessageBoxUser(const MessageBoxUser&) = delete;
  MessageBoxUser& operator=(const MessageBoxUser&) = delete;

  // Waits for the user's thread to give up or answer; true when a box was answered.
  bool Done();
  std::wstring text, caption;
  std::vector<int> buttons;

 private:
  void Watch();
  DWORD uiThread_;
  int answer_;
  DWORD patience_;
  std::atomic<bool> answered_{false};
  std::thread thread_;
};

// Records the times of the page window's paints.
class PaintRecorder {
 public:
  explicit PaintRecorder(HWND window);
  ~PaintRecorder();
  PaintRecorder(const PaintRecorder&) = delete;
  PaintRecorder& operator=(const PaintRecorder&) = delete;
  std::vector<DWORD> paints;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND window_;
};

}  // namespace pagetest
