// A clean job as a user runs it: ticked bad-rated plug-ins, the shell question refused, the
// engine's confirmation answered with "设为信任", and what the page, the engine and the clean log
// show afterwards.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "contracts/PageEntry.h"
#include "tests/page/PageHarness.h"

namespace {

using pagetest::ExeFolder;
using pagetest::Page;
using pagetest::PumpUntil;
using pagetest::TestHost;
using pagetest::TextOf;

// Answers the modal dialogs of this process from another thread, the way a user would: each
// dialog seen is recorded with its caption and text, and its answer comes from `choose`.
class DialogResponder {
 public:
  struct Seen {
    std::wstring caption, text;
  };
  explicit DialogResponder(std::function<int(const Seen&)> choose) : choose_(std::move(choose)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~DialogResponder() {
    stop_ = true;
    thread_.join();
  }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  void Run() {
    while (!stop_) {
      ::EnumWindows(&DialogResponder::Visit, reinterpret_cast<LPARAM>(this));
      ::Sleep(50);
    }
  }
  static BOOL CALLBACK Visit(HWND w, LPARAM self) {
    auto* me = reinterpret_cast<DialogResponder*>(self);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    if (pid != ::GetCurrentProcessId() || std::wstring(cls) != L"#32770" || !::IsWindowVisible(w)) return TRUE;
    if (w == me->last_) return TRUE;
    Seen s{TextOf(w), L""};
    for (int id : {1100, 2069}) {  // the kit's text control; the confirm dialog's message
      if (HWND t = ::GetDlgItem(w, id)) s.text = TextOf(t);
    }
    me->last_ = w;
    {
      std::lock_guard<std::mutex> lock(me->mutex_);
      me->seen_.push_back(s);
    }
    int button = me->choose_(s);
    ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(w, button)));
    return TRUE;
  }

  std::function<int(const Seen&)> choose_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<Seen> seen_;
  HWND last_ = nullptr;
};

constexpr char kPlugins[] =
    "[Type]\n"
    "PluginTypeName=测试类型\n"
    "[Plugin]\nKey=shell\nTitle=壳重启插件\nLegacyID=501\nCleanType=5\nFlags=2\nCompany=甲公司\n"
    "[Plugin]\nKey=confirm\nTitle=确认插件\nLegacyID=502\nCleanType=4\nIsConfirm=TRUE\n"
    "PluginConfirmText=确认文本\nCompany=乙公司\n"
    "[Plugin]\nKey=keep\nTitle=可清理插件\nLegacyID=503\nCleanType=2\nCompany=丙公司\n";

std::wstring WriteScenario() {
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"brambix-page-clean-" + std::to_wstring(::GetCurrentProcessId());
  ::CreateDirectoryW(folder.c_str(), nullptr);
  std::wstring data = folder + L"\\plugins.txt";
  // The engine keeps what it cleaned and trusted beside its data: a folder left by an earlier run
  // of the same process id must not hand that on.
  ::DeleteFileW((data + L".state").c_str());
  ::DeleteFileW((data + L".log").c_str());
  std::ofstream(data.c_str(), std::ios::binary) << kPlugins;
  return data;
}

std::string ReadAll(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::wstring ReadUtf16(const std::wstring& path) {
  std::string bytes = ReadAll(path);
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

TEST(PageClean, TickedPluginsAreCleanedOrTrustedAndTheLogIsWritten) {
  const std::wstring data = WriteScenario();
  ::SetEnvironmentVariableW(L"SORVANE_DATA", data.c_str());
  const std::wstring log = ExeFolder() + L"\\plug.log";
  const size_t logBefore = ReadUtf16(log).size();

  ASSERT_NE(Page().create, nullptr);
  HWND parent = ::CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 640,
                                  nullptr, nullptr, nullptr, nullptr);
  TestHost host;
  IPageEntry* entry = Page().create(parent, &host);
  ASSERT_NE(entry, nullptr);
  HWND w = entry->GetWindow();
  ::MoveWindow(w, 0, 0, 900, 640, TRUE);
  ::ShowWindow(w, SW_SHOW);
  ASSERT_TRUE(pagetest::ActivateAndWaitForEngine(entry, w));

  HWND list = ::GetDlgItem(w, 2003);
  HWND scan = ::GetDlgItem(w, 2007);
  HWND title = ::GetDlgItem(w, 2001);
  ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(2073, BN_CLICKED), 0);
  ASSERT_TRUE(PumpUntil([&] { return ::IsWindowVisible(scan) && TextOf(scan) == L"重新扫描"; }, pagetest::kPatienceMs));
  // Two bad-rated rows under their heading, ticked; the cleanable one under its own, unticked.
  ASSERT_EQ(ListView_GetItemCount(list), 5);
  EXPECT_TRUE(ListView_GetCheckState(list, 1));
  EXPECT_TRUE(ListView_GetCheckState(list, 2));
  EXPECT_FALSE(ListView_GetCheckState(list, 4));

  {
    // The shell question is refused (an ordinary clean); the confirmation trusts the plug-in.
    DialogResponder user([](const DialogResponder::Seen& s) {
      return s.text.find(L"确认文本") != std::wstring::npos ? 50 : IDCANCEL;
    });
    ::SendMessageW(w, WM_COMMAND, MAKEWPARAM(2005, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return ::IsWindowVisible(scan) && ListView_GetItemCount(list) == 2; }, pagetest::kPatienceMs));
    PumpUntil(nullptr, 200);
    std::vector<DialogResponder::Seen> seen = user.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].text.find(L"资源管理器"), std::wstring::npos);  // text 40022
    EXPECT_EQ(seen[1].caption, L"插件清理");
    EXPECT_EQ(seen[1].text, L"确认文本");
  }

  // Only the cleanable plug-in is left; the status reports the one cleaned.
  EXPECT_EQ(ListView_GetItemCount(list), 2);
  EXPECT_EQ(TextOf(title), L"清理完成，已成功清理 1 款插件。");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(w, 2005)));

  const std::string engineLog = ReadAll(data + L".log");
  EXPECT_NE(engineLog.find("Clean shell"), std::string::npos);
  EXPECT_NE(engineLog.find("Trust confirm"), std::string::npos);
  EXPECT_NE(engineLog.find("SetDecision confirm 3"), std::string::npos);
  EXPECT_EQ(engineLog.find("Clean keep"), std::string::npos);

  const std::wstring added = ReadUtf16(log).substr(logBefore);
  EXPECT_NE(added.find(L"清理差评插件 - 壳重启插件 - \r\n"), std::wstring::npos);
  EXPECT_NE(added.find(L"清理差评插件 - 确认插件 - \r\n"), std::wstring::npos);
  EXPECT_EQ(added.find(L"可清理插件"), std::wstring::npos);

  entry->Detach();
  entry->Release();
  ::DestroyWindow(parent);
}

}  // namespace
