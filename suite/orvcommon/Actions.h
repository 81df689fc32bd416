#pragma once
// What the common services do beyond recording a request: send a report to the suite's statistics
// host, open an address in the user's browser, restart the computer. Each is skipped when
// "OrvCommon.ini" keeps that operation record-only ([RecordOnly] <operation>=1).
#include <string>

namespace orv {

// True when [RecordOnly] <operation>=1 in "OrvCommon.ini".
bool IsRecordOnly(const wchar_t* operation);

// Hands the report request to a thread of its own and returns at once. Only an http(s) address
// whose host and port are the configured statistics host is sent; false when it is refused or no
// thread could be started.
bool SendReportRequest(const std::wstring& address);

// The address as it may be handed to the shell: an absolute http or https address with the
// characters that could end an argument of the browser's command line escaped; empty when the
// address is not one (a path, another scheme, control characters).
std::wstring BrowserAddress(const std::wstring& address);
// Opens BrowserAddress(address) with the shell's default handler; false when refused or it failed.
bool OpenInBrowser(const std::wstring& address);

// Enables the shutdown privilege for the call and asks the system to restart.
bool RestartSystem();

}  // namespace orv
