#pragma once
// Test support for the modal dialogs: the test's main thread shows a dialog with DoModal while a
// driver thread plays the user. Everything the driver does to or reads from the dialog runs on the
// dialog's own thread (UiThread::Run), so that windows, lists and the dialog objects are only ever
// touched by the thread that owns them. Every wait is bounded; whatever dialog is still up when a
// script ends is closed, so that a failing test fails instead of hanging in DoModal.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Thread.h"
#include "suite/skivra/SkivraQuery.h"
#include "uikit/UIConfig.h"

namespace dialogtest {

constexpr wchar_t kTrustedCaption[] = L"已信任的插件";
constexpr wchar_t kDetailCaption[] = L"插件详细信息";
constexpr wchar_t kCopiedText[] = L"已复制到剪贴板";
constexpr int kTrustedWidth = 720;
constexpr int kTrustedHeight = 480;
constexpr int kDetailWidth = 640;
constexpr int kDetailHeight = 520;

// A window on the dialog's thread that runs functions handed to it from the driver.
class UiThread {
 public:
  UiThread();
  ~UiThread();
  UiThread(const UiThread&) = delete;
  UiThread& operator=(const UiThread&) = delete;

  DWORD Id() const { return id_; }
  // Runs `fn` on the dialog's thread and waits for it; false when it did not run in time.
  bool Run(const std::function<void()>& fn);
  // Queues `fn` behind everything posted to the thread so far and returns at once (for actions
  // that open a modal box and so do not return while it is up).
  void Post(std::function<void()> fn);
  // Waits until everything posted to the thread so far has been handled.
  bool Flush();

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l);
  HWND window_ = nullptr;
  DWORD id_ = 0;
};

// The bound of every wait here: it only ends a hang, so it holds on a machine many times slower
// than usual or with every core busy.
constexpr int kBoundMs = 60000;

// Waits (bounded) until `done` answers true; polls every 10 ms.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = kBoundMs);

// Visible top-level dialogs (#32770) of a thread, owned by `owner` (null: unowned), titled
// `caption` (empty: any title).
HWND FindDialog(DWORD thread, HWND owner, const std::wstring& caption);
HWND WaitForDialog(DWORD thread, HWND owner, const std::wstring& caption, int milliseconds = kBoundMs);
// Closes every dialog of the thread, boxes first (bounded).
void CloseDialogsOf(DWORD thread);

// Plays the user of the next modal dialog of `ui`'s thread titled `caption` and owned by `owner`
// (null: unowned): once it is up,
// `script` runs on a thread of its own with the dialog's window. The script ends the dialog itself
// (or leaves it to the clean-up, which closes it with WM_CLOSE).
class ModalDriver {
 public:
  ModalDriver(UiThread& ui, std::wstring caption, std::function<void(HWND dialog)> script, HWND owner = nullptr);
  ~ModalDriver() { Join(); }
  // Waits for the script on the dialog's thread, handling that thread's messages meanwhile.
  void Join();
  bool Found() const { return found_; }

 private:
  void Drive();
  UiThread& ui_;
  std::wstring caption_;
  std::function<void(HWND)> script_;
  HWND owner_;
  bool found_ = false;
  fw::WorkerThread thread_;
  bool joined_ = false;
};

// A button press as the dialog gets it from the button (WM_COMMAND BN_CLICKED), sent or posted.
void SendCommand(HWND dialog, int id);
void PostCommand(HWND dialog, int id);
// A key pressed and released on `target`, queued as the keyboard queues it.
void PostKey(HWND target, UINT key);
// The window with the focus on a thread.
HWND FocusOf(DWORD thread);

// What the UI kit was told about a window (the stand-in kit's test export); false without it.
bool QueryKit(HWND window, SkivraWindowRecord* out);

// The configuration the dialogs read (texts, captions, sizes), written to a temporary file and
// loaded once; needs the UI kit (it provides the XML reader).
const UIConfig& SharedConfig();
// An empty configuration, as the page has one when the file is missing.
const UIConfig& EmptyConfig();

// The clipboard's Unicode text, read as another program reads it; false when it cannot be opened.
bool ReadClipboardText(std::wstring& out);

}  // namespace dialogtest
