// The usage report goes out on a thread of its own so that the page's clean never waits for the
// network. The thread holds a reference on this module and leaves through FreeLibraryAndExitThread:
// the module cannot be unloaded under it, and it always ends by itself within the time-outs.
#include <windows.h>
#include <winhttp.h>

#include <cwchar>
#include <memory>
#include <new>

#include "suite/orvcommon/Actions.h"
#include "suite/orvcommon/Settings.h"

namespace orv {
namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Tessaly\\OrvScan";
constexpr DWORD kDefaultTimeoutMs = 15000;

class HttpHandle {
 public:
  explicit HttpHandle(HINTERNET h) : h_(h) {}
  ~HttpHandle() {
    if (h_) WinHttpCloseHandle(h_);
  }
  HttpHandle(const HttpHandle&) = delete;
  HttpHandle& operator=(const HttpHandle&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

struct Request {
  std::wstring host;
  INTERNET_PORT port = 0;
  bool secure = false;
  std::wstring target;  // path and query
  DWORD timeoutMs = kDefaultTimeoutMs;
};

// The suite keeps its statistics host beside the report switch: "host" or "host:port".
std::wstring ConfiguredHost() {
  wchar_t host[256] = {};
  DWORD size = sizeof(host);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, kSettingsKey, L"StatsHost", RRF_RT_REG_SZ, nullptr, host, &size) !=
      ERROR_SUCCESS)
    return {};
  return host;
}

bool SplitHost(const std::wstring& configured, INTERNET_PORT defaultPort, std::wstring* host, INTERNET_PORT* port) {
  size_t colon = configured.rfind(L':');
  *host = configured.substr(0, colon);
  *port = defaultPort;
  if (colon == std::wstring::npos) return !host->empty();
  std::wstring digits = configured.substr(colon + 1);
  if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
    return false;
  unsigned long n = wcstoul(digits.c_str(), nullptr, 10);
  if (n == 0 || n > 65535) return false;
  *port = static_cast<INTERNET_PORT>(n);
  return !host->empty();
}

bool HasControlCharacters(const std::wstring& text) {
  for (wchar_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

DWORD TimeoutMs() {
  std::wstring value;
  if (!ReadSetting(L"Report", L"TimeoutMs", &value)) return kDefaultTimeoutMs;
  int ms = _wtoi(value.c_str());
  return ms > 0 ? static_cast<DWORD>(ms) : kDefaultTimeoutMs;
}

// Only the configured statistics host receives the report: the address names the request, not
// where it goes.
bool MakeRequest(const std::wstring& address, Request* request) {
  if (address.empty() || HasControlCharacters(address)) return false;
  std::wstring configured = ConfiguredHost();
  if (configured.empty()) return false;
  URL_COMPONENTS parts{sizeof parts};
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  parts.dwUserNameLength = parts.dwPasswordLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(address.c_str(), static_cast<DWORD>(address.size()), 0, &parts)) return false;
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
  if (parts.dwUserNameLength || parts.dwPasswordLength) return false;
  std::wstring wantedHost;
  INTERNET_PORT wantedPort = 0;
  if (!SplitHost(configured, parts.nScheme == INTERNET_SCHEME_HTTPS ? INTERNET_DEFAULT_HTTPS_PORT
                                                                     : INTERNET_DEFAULT_HTTP_PORT,
                 &wantedHost, &wantedPort))
    return false;
  std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  if (_wcsicmp(host.c_str(), wantedHost.c_str()) != 0 || parts.nPort != wantedPort) return false;
  request->host = host;
  request->port = parts.nPort;
  request->secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  request->target = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                    std::wstring(parts.lpszExtraInfo ? parts.lpszExtraInfo : L"", parts.dwExtraInfoLength);
  if (request->target.empty()) request->target = L"/";
  request->timeoutMs = TimeoutMs();
  return true;
}

void Send(const Request& r) {
  HttpHandle session(WinHttpOpen(L"TessalyOrvCommon/2.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                 WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return;
  const int t = static_cast<int>(r.timeoutMs);
  WinHttpSetTimeouts(session.get(), t, t, t, t);
  HttpHandle connection(WinHttpConnect(session.get(), r.host.c_str(), r.port, 0));
  if (!connection) return;
  HttpHandle request(WinHttpOpenRequest(connection.get(), L"GET", r.target.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES, r.secure ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return;
  // The wait for the answer's head has a time-out of its own, which is not one of the four above.
  DWORD responseTimeout = r.timeoutMs;
  WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &responseTimeout, sizeof responseTimeout);
  if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0)) return;
  if (!WinHttpReceiveResponse(request.get(), nullptr)) return;
  // The answer carries nothing the suite needs; it is read to its end so the exchange completes.
  char sink[512];
  DWORD read = 0;
  while (WinHttpReadData(request.get(), sink, sizeof sink, &read) && read > 0) {
  }
}

struct Job {
  HMODULE self = nullptr;  // the thread's own reference on this module
  Request request;
};

DWORD WINAPI SendThread(void* parameter) {
  HMODULE self = nullptr;
  {
    std::unique_ptr<Job> job(static_cast<Job*>(parameter));
    self = job->self;
    Send(job->request);
  }
  FreeLibraryAndExitThread(self, 0);
}

}  // namespace

bool SendReportRequest(const std::wstring& address) {
  std::unique_ptr<Job> job(new (std::nothrow) Job);
  if (!job || !MakeRequest(address, &job->request)) return false;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&SendThread), &job->self))
    return false;
  standin::File thread(CreateThread(nullptr, 0, &SendThread, job.get(), 0, nullptr));
  if (!thread) {
    FreeLibrary(job->self);
    return false;
  }
  job.release();  // the thread's now
  return true;
}

}  // namespace orv
