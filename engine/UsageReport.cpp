/*
 * Builds and sends the removal report. SendUsageReport runs the checks in order, switch, ids,
 * host, then service, and stops at the first that rules a request out. The address is put together
 * from plain text pieces, with no escaping at this level.
 */
#include "engine/UsageReport.h"

#include <shlwapi.h>

#include "engine/EngineProperty.h"
#include "framework/Text.h"
#include "services/SuiteServices.h"

namespace engine {
namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Tessaly\\OrvScan";
constexpr int kIdentityCapacity = 260;
constexpr int kMaxReportedId = 69999;

// One identity text of the common service, through `read` (buffer, capacity).
template <typename Read>
std::wstring ReadIdentity(Read read) {
  wchar_t buffer[kIdentityCapacity] = {};
  if (!read(buffer, kIdentityCapacity)) return {};
  // Ends the text even if the callee filled the whole buffer.
  buffer[kIdentityCapacity - 1] = L'\0';
  return buffer;
}

}  // namespace

bool IsNetCheckOn() {
  DWORD value = 0, size = sizeof(value), type = 0;
  if (::SHGetValueW(HKEY_LOCAL_MACHINE, kSettingsKey, L"netCheck", &type, &value, &size) != ERROR_SUCCESS) return false;
  return value != 0;
}

std::wstring StatsHost() {
  wchar_t host[256] = {};
  DWORD size = sizeof(host);
  // The size is in bytes, 512 here. A value that does not fit, or is not a REG_SZ, fails the call
  // and counts as no host.
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, kSettingsKey, L"StatsHost", RRF_RT_REG_SZ, nullptr, host, &size) != ERROR_SUCCESS)
    return {};
  return host;
}

std::wstring LegacyIdList(const EntryList& entries) {
  std::wstring li;
  for (IAntiPluginEntry* entry : entries) {
    if (!entry) continue;
    const int id = LegacyIdOf(entry);
    // Ids 5, 0, 70000 and 812 give "5|,812|,". The separator also follows the last id, and
    // repeated ids stay repeated.
    if (id >= 1 && id <= kMaxReportedId) li += fw::Format(L"%u|,", static_cast<unsigned>(id));
  }
  return li;
}

std::wstring UsageReportAddress(const std::wstring& host, const std::wstring& li, int uid,
                                const std::wstring& pid, const std::wstring& machine) {
  const std::wstring identity = fw::Format(L"uid=%d&pid=%s&m=%s", uid, pid.c_str(), machine.c_str());
  const std::wstring path = fw::Format(L"/?met=au&li=%s&%s", li.c_str(), identity.c_str());
  return L"http://" + fw::Format(L"%s%s", host.c_str(), path.c_str());
}

int SendUsageReport(const EntryList& entries, ICommonService* (*service)()) {
  if (!IsNetCheckOn()) return 1;
  const std::wstring li = LegacyIdList(entries);
  if (li.empty()) return 0;
  const std::wstring host = StatsHost();
  if (host.empty()) return 0;
  // Asked for only now, so an empty list or a missing host never touches the common service.
  ICommonService* common = (service ? service : &services::CommonService)();
  if (!common) return 0;
  const int uid = common->GetUserNumber();
  const std::wstring pid = ReadIdentity([common](wchar_t* b, int n) { return common->GetProductId(b, n); });
  const std::wstring machine = ReadIdentity([common](wchar_t* b, int n) { return common->GetMachineId(b, n); });
  common->SendReport(UsageReportAddress(host, li, uid, pid, machine).c_str());
  return 0;
}

}  // namespace engine
