/*
 * Decides whether the machine counts as online: an installed check answers alone, otherwise the
 * adapter list is read only when the system's connection state gives no yes.
 */
#include "dialogs/NetworkState.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <wininet.h>

#include <memory>

namespace dialogs {
namespace {

NetworkCheck g_check = nullptr;

constexpr DWORD kConnectedFlags = INTERNET_CONNECTION_MODEM | INTERNET_CONNECTION_LAN | INTERNET_CONNECTION_PROXY;
constexpr ULONG kFirstAdapterBuffer = 648;

bool SystemReportsConnection() {
  DWORD flags = 0;
  // Success alone is not enough: a modem, LAN or proxy flag must be set as well.
  return ::InternetGetConnectedState(&flags, 0) && (flags & kConnectedFlags) != 0;
}

bool AnyAdapterHasGateway() {
  ULONG size = kFirstAdapterBuffer;
  // Eight-byte units: the adapter records hold 64-bit times.
  auto buffer = std::make_unique<ULONGLONG[]>((size + 7) / 8);
  DWORD status = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
  // On overflow the call has put the needed byte count into size, so one retry with a buffer of
  // that size follows; a failure left after it counts as no gateway.
  if (status == ERROR_BUFFER_OVERFLOW) {
    buffer = std::make_unique<ULONGLONG[]>((size + 7) / 8);
    status = ::GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.get()), &size);
  }
  if (status != ERROR_SUCCESS) return false;
  for (auto* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.get()); adapter; adapter = adapter->Next)
    if (adapter->GatewayList.IpAddress.String[0] != '\0') return true;
  return false;
}

}  // namespace

bool IsNetworkAvailable() {
  if (g_check) return g_check();
  return SystemReportsConnection() || AnyAdapterHasGateway();
}

void SetNetworkCheckForTesting(NetworkCheck check) { g_check = check; }

}  // namespace dialogs
