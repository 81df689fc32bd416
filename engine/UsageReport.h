#pragma once
// The usage report: one request to the suite's statistics host naming the plug-ins (by legacy id
// below 70000) that the user chose to remove. Switched by "netCheck"; the host is the setting
// "StatsHost", both under HKLM\SOFTWARE\Tessaly\OrvScan.
#include <string>

#include "contracts/OrvCommon.h"
#include "engine/IBrambix.h"

namespace engine {

// true only when "netCheck" reads as a nonzero 4-byte number.
bool IsNetCheckOn();
// The statistics host ("name" or "name:port"); empty when none is set.
std::wstring StatsHost();

// "%u|," for each entry whose "LegacyID" is 1 to 69999, in job order.
std::wstring LegacyIdList(const EntryList& entries);
// "http://<host>/?met=au&li=<li>&uid=<uid>&pid=<pid>&m=<m>"
std::wstring UsageReportAddress(const std::wstring& host, const std::wstring& li, int uid,
                                const std::wstring& pid, const std::wstring& machine);

// 1 when reporting is switched off, else 0 (also when nothing was sent: no ids, no host, no
// common services). `service` supplies the common service, asked only when a request is due.
int SendUsageReport(const EntryList& entries, ICommonService* (*service)() = nullptr);

}  // namespace engine
