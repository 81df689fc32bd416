// What the common services carry out when they are not record-only: a report reaches a loopback
// HTTP server standing in for the statistics host, an address reaches a fake default browser
// registered in the prefix, and a restart is asked for with the shutdown privilege enabled (the
// system call itself is replaced in the module's import table, as Wine would really restart).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <shellapi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/suite/HostRun.h"

using namespace suitetest;

namespace {


std::wstring SuiteFile(const wchar_t* name) { return std::wstring(TEST_SUITE_DIR) + L"\\" + name; }

template <typename Condition>
bool WaitFor(Condition condition, DWORD ms = kBound) {
  DWORD start = GetTickCount();
  do {
    if (condition()) return true;
    Sleep(20);
  } while (GetTickCount() - start < ms);
  return condition();
}

// A registry value set for one test and put back as it was. `top` is the first key of the path that
// the test may create; when it did not exist, it goes again with everything below it.
class ScopedRegValue {
 public:
  ScopedRegValue(HKEY root, std::wstring key, const wchar_t* name, std::wstring top = L"")
      : root_(root), key_(std::move(key)), name_(name), top_(top.empty() ? key_ : std::move(top)) {
    wchar_t old[2048] = {};
    DWORD size = sizeof old;
    had_ = RegGetValueW(root_, key_.c_str(), name_, RRF_RT_REG_SZ, nullptr, old, &size) == ERROR_SUCCESS;
    old_ = old;
    HKEY k = nullptr;
    keyCreated_ = RegOpenKeyExW(root_, top_.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS;
    if (k) RegCloseKey(k);
  }
  ~ScopedRegValue() {
    if (had_) {
      Set(old_);
    } else if (keyCreated_) {
      RegDeleteTreeW(root_, top_.c_str());
      RegDeleteKeyW(root_, top_.c_str());
    } else {
      RegDeleteKeyValueW(root_, key_.c_str(), name_);
    }
  }
  ScopedRegValue(const ScopedRegValue&) = delete;
  ScopedRegValue& operator=(const ScopedRegValue&) = delete;
  void Set(const std::wstring& value) {
    EXPECT_EQ(RegSetKeyValueW(root_, key_.c_str(), name_, REG_SZ, value.c_str(),
                              static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  void Remove() { RegDeleteKeyValueW(root_, key_.c_str(), name_); }

 private:
  HKEY root_;
  std::wstring key_;
  const wchar_t* name_;
  std::wstring top_;
  bool had_ = false, keyCreated_ = false;
  std::wstring old_;
};

// An HTTP server on 127.0.0.1 and an ephemeral port, on a thread of its own. It records the head of
// every request. It answers a request only once `Release` was called (or never, when told so), and
// notes whether an answer had to wait for the release.
class LoopbackServer {
 public:
  explicit LoopbackServer(bool answers = true) : answers_(answers) {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    released_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no loopback server: " << WSAGetLastError();
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    Release();
    closesocket(listener_);  // ends the accept
    if (thread_.joinable()) thread_.join();
    CloseHandle(released_);
    WSACleanup();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::wstring host() const { return L"127.0.0.1:" + std::to_wstring(port_); }
  void Release() { SetEvent(released_); }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  bool answeredBeforeRelease() const { return answeredBeforeRelease_; }

 private:
  void Serve() {
    for (;;) {
      SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) return;
      std::string head;
      char buffer[1024];
      int n = 0;
      while (head.find("\r\n\r\n") == std::string::npos && (n = recv(client, buffer, sizeof buffer, 0)) > 0)
        head.append(buffer, n);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
      }
      if (WaitForSingleObject(released_, kBound) != WAIT_OBJECT_0) answeredBeforeRelease_ = true;
      if (answers_ && !stopping_) {
        const char answer[] = "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        send(client, answer, sizeof answer - 1, 0);
      } else {
        // Held open without a word until the client gives up.
        while (recv(client, buffer, sizeof buffer, 0) > 0) {
        }
      }
      closesocket(client);
    }
  }

  bool answers_;
  SOCKET listener_ = INVALID_SOCKET;
  int port_ = 0;
  HANDLE released_ = nullptr;
  std::atomic<bool> stopping_{false}, answeredBeforeRelease_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A copy of OrvCommon.dll in a folder of its own, with its settings file, loaded as the page loads it.
class Services : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CopyFileW(SuiteFile(L"OrvCommon.dll").c_str(), modulePath.c_str(), FALSE));
  }
  void TearDown() override { EXPECT_TRUE(Unload()) << "a thread of the module still runs"; }

  void Load(const std::string& settings) {
    ASSERT_TRUE(WriteUtf8(dir / L"OrvCommon.ini", settings));
    module = std::make_unique<Library>(modulePath);
    const void* instance = module->Export("GetOrvCommonInstance");
    ASSERT_TRUE(instance);
    service = reinterpret_cast<void*>(Slot(reinterpret_cast<void*>(Function(instance)), 0));
    ASSERT_TRUE(service);
  }
  // Lets go of the module and waits until it is really gone: a thread of its own that still runs
  // holds it loaded.
  bool Unload() {
    module.reset();
    return WaitFor([&] { return GetModuleHandleW(modulePath.c_str()) == nullptr; });
  }

  TempDir dir;
  std::wstring modulePath = dir / L"OrvCommon.dll";
  std::unique_ptr<Library> module;
  void* service = nullptr;
  ScopedRegValue statsHost{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaly\\OrvScan", L"StatsHost"};
};

// ---- SendReport ----

TEST_F(Services, ReportReachesTheStatisticsHostOnceWithoutWaitingForIt) {
  LoopbackServer server;
  statsHost.Set(server.host());
  Load("[Service]\r\nProductId=P\r\n");
  std::wstring address = L"http://" + server.host() + L"/?met=au&li=1203|,2210|,&uid=4711&pid=TSL&m=ABC";

  EXPECT_EQ(Slot(service, 4, address.c_str()), 1u);
  // The server holds its answer until now: a caller that waited for it would have come back only
  // after the server's own time-out.
  server.Release();
  ASSERT_TRUE(Unload());
  EXPECT_FALSE(server.answeredBeforeRelease()) << "SendReport waited for the statistics host";
  std::vector<std::string> requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  std::string line = requests[0].substr(0, requests[0].find("\r\n"));
  EXPECT_TRUE(line == "GET /?met=au&li=1203|,2210|,&uid=4711&pid=TSL&m=ABC HTTP/1.1" ||
              line == "GET /?met=au&li=1203%7C,2210%7C,&uid=4711&pid=TSL&m=ABC HTTP/1.1")
      << line;
  EXPECT_NE(requests[0].find("\r\nHost: " + ToUtf8(server.host())), std::string::npos) << requests[0];
  EXPECT_EQ(ReadBytes(dir / L"reports.log"), ToUtf8(address) + "\r\n") << "the request is recorded as well";
}

TEST_F(Services, ReportGoesNowhereButTheConfiguredHost) {
  LoopbackServer server;
  server.Release();
  const std::wstring port = std::to_wstring(server.port());
  struct Case {
    const char* what;
    const wchar_t* configured;  // nullptr: no statistics host
    std::wstring address;
    const char* settings;
  } cases[] = {
      {"no statistics host", nullptr, L"http://127.0.0.1:" + port + L"/?met=au", ""},
      {"another host name", L"127.0.0.1:", L"http://localhost:" + port + L"/?met=au", ""},
      {"another port", L"127.0.0.1:1", L"http://127.0.0.1:" + port + L"/?met=au", ""},
      {"a line break in the request", L"127.0.0.1:", L"http://127.0.0.1:" + port + L"/?a=1\r\nX-Evil: 1", ""},
      {"not a web address", L"127.0.0.1:", L"ftp://127.0.0.1:" + port + L"/", ""},
      {"user name in the address", L"127.0.0.1:", L"http://me@127.0.0.1:" + port + L"/", ""},
      {"record-only", L"127.0.0.1:", L"http://127.0.0.1:" + port + L"/?met=au", "[RecordOnly]\r\nSendReport=1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring configured = c.configured ? c.configured : L"";
    if (configured == L"127.0.0.1:") configured += port;
    if (c.configured) {
      statsHost.Set(configured);
    } else {
      statsHost.Remove();
    }
    DeleteFileW((dir / L"reports.log").c_str());
    Load(c.settings);
    Slot(service, 4, c.address.c_str());
    ASSERT_TRUE(Unload());
    EXPECT_EQ(FromUtf8(ReadBytes(dir / L"reports.log")), c.address + L"\r\n") << "recorded all the same";
  }
  EXPECT_EQ(server.requests().size(), 0u) << server.requests()[0];
}

TEST_F(Services, ReportGivesUpOnAHostThatNeverAnswers) {
  LoopbackServer server(false);
  statsHost.Set(server.host());
  Load("[Report]\r\nTimeoutMs=500\r\n");
  EXPECT_EQ(Slot(service, 4, (L"http://" + server.host() + L"/?met=au").c_str()), 1u);
  ASSERT_TRUE(WaitFor([&] { return server.requests().size() == 1; }));
  // The module goes once its thread has given up, while the server still holds the connection.
  EXPECT_TRUE(Unload());
  EXPECT_EQ(server.requests().size(), 1u);
}

// ---- OpenAddress ----

// The fake browser registered as the handler of web addresses. Wine's shell takes it from
// HKCR\http\shell\open\command (where the prefix has winebrowser) and does not look at the user's
// Software\Classes; Windows looks there first. Both are set, and put back afterwards.
class Browser : public Services {
 protected:
  void SetUp() override {
    Services::SetUp();
    std::wstring command = L"\"" + std::wstring(TEST_BINARY_DIR) + L"\\tests\\bin\\fakebrowser.exe\" \"%1\"";
    for (auto& value : handlers) value->Set(command);
  }
  std::vector<std::vector<std::wstring>> Opened() {
    std::vector<std::vector<std::wstring>> all;
    for (const auto& line : Lines(browserLog)) {
      int count = 0;
      wchar_t** args = CommandLineToArgvW(line.c_str(), &count);
      all.emplace_back(args + (count > 0 ? 1 : 0), args + count);
      LocalFree(args);
    }
    return all;
  }

  std::wstring browserLog = dir / L"browser.log";
  ScopedEnv logEnv{L"FAKEBROWSER_LOG", browserLog.c_str()};
  std::unique_ptr<ScopedRegValue> handlers[4] = {
      std::make_unique<ScopedRegValue>(HKEY_CURRENT_USER, L"Software\\Classes\\http\\shell\\open\\command", nullptr,
                                       L"Software\\Classes\\http"),
      std::make_unique<ScopedRegValue>(HKEY_CURRENT_USER, L"Software\\Classes\\https\\shell\\open\\command", nullptr,
                                       L"Software\\Classes\\https"),
      std::make_unique<ScopedRegValue>(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr),
      std::make_unique<ScopedRegValue>(HKEY_CLASSES_ROOT, L"https\\shell\\open\\command", nullptr),
  };
};

TEST_F(Browser, AddressReachesTheDefaultBrowserAsOneArgument) {
  Load("");
  struct Case {
    std::wstring address, received;
  } cases[] = {
      {L"http://www.example/search?wd=%E6%8F%92&lang=chs", L"http://www.example/search?wd=%E6%8F%92&lang=chs"},
      {L"https://www.example/搜索?q=插件", L"https://www.example/搜索?q=插件"},
      {L"HTTP://www.example/a\" \"--new-window file:///c:/x", L"HTTP://www.example/a%22%20%22--new-window%20file:///c:/x"},
      {L"http://www.example/p|q^r<s>t\\u", L"http://www.example/p%7Cq%5Er%3Cs%3Et%5Cu"},
  };
  size_t expected = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.address));
    EXPECT_EQ(Slot(service, 12, c.address.c_str()), 1u);
    ++expected;
    ASSERT_TRUE(WaitFor([&] { return Opened().size() == expected; })) << "the browser was not started";
    std::vector<std::wstring> args = Opened().back();
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(ToUtf8(args[0]), ToUtf8(c.received));
  }
}

TEST_F(Browser, OnlyWebAddressesAreOpened) {
  Load("");
  const wchar_t* refused[] = {L"C:\\windows\\system32\\notepad.exe", L"file:///c:/windows/system32/notepad.exe",
                              L"notepad.exe", L"javascript:alert(1)", L"http://", L"http:///c:/x",
                              L"http://www.example/\r\nnext"};
  for (const wchar_t* address : refused) EXPECT_EQ(Slot(service, 12, address), 0u) << ToUtf8(address);
  EXPECT_EQ(Slot(service, 12, L"http://www.example/last"), 1u);
  ASSERT_TRUE(WaitFor([&] { return !Opened().empty(); }));
  ASSERT_EQ(Opened().size(), 1u) << "only the last address was opened";
  EXPECT_EQ(Opened()[0], std::vector<std::wstring>{L"http://www.example/last"});
  std::string recorded = ReadBytes(dir / L"opened.log");
  EXPECT_EQ(recorded.rfind("C:\\windows\\system32\\notepad.exe\r\n", 0), 0u) << "every request is recorded";
  EXPECT_EQ(Lines(dir / L"opened.log").back(), L"http://www.example/last");
}

TEST_F(Browser, RecordOnlyOpensNothing) {
  Load("[RecordOnly]\r\nOpenAddress=1\r\n");
  EXPECT_EQ(Slot(service, 12, L"http://www.example/recorded"), 1u);
  EXPECT_EQ(ReadBytes(dir / L"opened.log"), "http://www.example/recorded\r\n");
  // Nothing to wait for: a shell start would have happened inside the call.
  Sleep(0);
  EXPECT_TRUE(Opened().empty());
}

// ---- RestartComputer ----

bool PrivilegeEnabled(const wchar_t* name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  LUID luid{};
  LookupPrivilegeValueW(nullptr, name, &luid);
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> data(size);
  bool enabled = false;
  if (GetTokenInformation(token, TokenPrivileges, data.data(), size, &size)) {
    auto* privileges = reinterpret_cast<TOKEN_PRIVILEGES*>(data.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const auto& p = privileges->Privileges[i];
      if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart)
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  CloseHandle(token);
  return enabled;
}

bool SetPrivilege(const wchar_t* name, bool enable) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return false;
  TOKEN_PRIVILEGES p{1, {{{0, 0}, static_cast<DWORD>(enable ? SE_PRIVILEGE_ENABLED : 0)}}};
  LookupPrivilegeValueW(nullptr, name, &p.Privileges[0].Luid);
  bool ok = AdjustTokenPrivileges(token, FALSE, &p, 0, nullptr, nullptr) && GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return ok;
}

// The import table slot through which a module calls `function` of `dll`.
void** ImportSlot(HMODULE module, const char* dll, const char* function) {
  auto* base = reinterpret_cast<BYTE*>(module);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const auto& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<char*>(base + d->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk : d->FirstThunk));
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (strcmp(reinterpret_cast<char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slots->u1.Function);
    }
  }
  return nullptr;
}

struct RestartCall {
  UINT flags;
  bool privilegeEnabled;
};
std::vector<RestartCall> g_restarts;
BOOL g_restartAnswer = TRUE;

BOOL WINAPI RecordRestart(UINT flags, DWORD) {
  g_restarts.push_back({flags, PrivilegeEnabled(SE_SHUTDOWN_NAME)});
  return g_restartAnswer;
}

class Restart : public Services {
 protected:
  // Loads the module and points its call of ExitWindowsEx at the recorder.
  void LoadHooked(const std::string& settings) {
    Load(settings);
    void** slot = ImportSlot(module->get(), "user32.dll", "ExitWindowsEx");
    ASSERT_TRUE(slot) << "the module does not import ExitWindowsEx";
    DWORD old = 0;
    ASSERT_TRUE(VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old));
    *slot = reinterpret_cast<void*>(&RecordRestart);
    VirtualProtect(slot, sizeof *slot, old, &old);
    g_restarts.clear();
    ASSERT_TRUE(SetPrivilege(SE_SHUTDOWN_NAME, false));
    ASSERT_FALSE(PrivilegeEnabled(SE_SHUTDOWN_NAME));
  }
};

TEST_F(Restart, AsksForARestartWithTheShutdownPrivilegeEnabled) {
  LoadHooked("");
  g_restartAnswer = TRUE;
  EXPECT_EQ(Slot(service, 14), 1u);
  ASSERT_EQ(g_restarts.size(), 1u);
  EXPECT_TRUE(g_restarts[0].privilegeEnabled);
  EXPECT_EQ(g_restarts[0].flags & 0xFF, static_cast<UINT>(EWX_REBOOT));
  EXPECT_FALSE(PrivilegeEnabled(SE_SHUTDOWN_NAME)) << "the privilege is put back as it was";
  EXPECT_EQ(ReadBytes(dir / L"restart.log"), "RestartComputer\r\n");

  g_restartAnswer = FALSE;
  EXPECT_EQ(Slot(service, 14), 0u) << "a refused restart is no success";
  EXPECT_EQ(g_restarts.size(), 2u);
}

TEST_F(Restart, RecordOnlyNeverAsks) {
  LoadHooked("[RecordOnly]\r\nRestartComputer=1\r\n");
  EXPECT_EQ(Slot(service, 14), 1u);
  EXPECT_TRUE(g_restarts.empty());
  EXPECT_EQ(ReadBytes(dir / L"restart.log"), "RestartComputer\r\n");
}

}  // namespace
