// Stand-in common services of the suite. Report requests, opened addresses and restart requests are
// appended to record files in the state folder (see Settings.h), where the suite's tests read them
// back, and then carried out (Actions.h) unless "OrvCommon.ini" keeps the operation record-only.
#include <windows.h>

#include <new>

#include "contracts/OrvCommon.h"
#include "suite/orvcommon/Actions.h"
#include "suite/orvcommon/History.h"
#include "suite/orvcommon/Settings.h"

namespace orv {
namespace {

int SettingText(const wchar_t* key, wchar_t* buffer, int capacity) {
  std::wstring value;
  if (!ReadSetting(L"Service", key, &value)) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  return CopyOut(value, buffer, capacity);
}

// Records the request, then carries it out unless the operation is record-only.
template <typename Act>
int RecordThenAct(const wchar_t* operation, const wchar_t* file, const wchar_t* text, Act act) {
  if (!text || !*text) return 0;
  if (!AppendRecord(file, text)) return 0;
  if (IsRecordOnly(operation)) return 1;
  return act() ? 1 : 0;
}

class Service final : public ICommonService {
 public:
  int CONTRACT_CALL GetProductId(wchar_t* buffer, int capacity) override {
    return SettingText(L"ProductId", buffer, capacity);
  }
  int CONTRACT_CALL GetUserNumber() override {
    std::wstring value;
    return ReadSetting(L"Service", L"UserNumber", &value) ? _wtoi(value.c_str()) : 0;
  }
  int CONTRACT_CALL GetMachineId(wchar_t* buffer, int capacity) override {
    return SettingText(L"MachineId", buffer, capacity);
  }
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL SendReport(const wchar_t* address) override {
    return RecordThenAct(L"SendReport", L"reports.log", address, [address] { return SendReportRequest(address); });
  }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL Reserved10() override { return 0; }
  int CONTRACT_CALL Reserved11() override { return 0; }
  int CONTRACT_CALL OpenAddress(const wchar_t* address) override {
    return RecordThenAct(L"OpenAddress", L"opened.log", address, [address] { return OpenInBrowser(address); });
  }
  int CONTRACT_CALL Reserved13() override { return 0; }
  int CONTRACT_CALL RestartComputer() override {
    return RecordThenAct(L"RestartComputer", L"restart.log", L"RestartComputer", [] { return RestartSystem(); });
  }
};

// The suite's configuration files live in <module folder>\lang\config\. Only plain file names are
// looked up there: a name with a folder part would let a caller probe anywhere on the disk.
class Paths final : public ICommonPaths {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL FindFile(int, const wchar_t* name, wchar_t* buffer, int capacity) override {
    if (buffer && capacity > 0) buffer[0] = 0;
    if (!name || !*name || wcspbrk(name, L"\\/:") || wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0) return 0;
    std::wstring path = ModuleFolder() + L"\\lang\\config\\" + name;
    if (!FileExists(path)) return 0;
    return CopyOut(path, buffer, capacity);
  }
};

class Instance final : public ICommonInstance {
 public:
  ICommonService* CONTRACT_CALL Service() override { return &service_; }
  ICommonPaths* CONTRACT_CALL Paths() override { return &paths_; }

 private:
  orv::Service service_;
  orv::Paths paths_;
};

// Module-owned objects; they live as long as the module is loaded.
Instance* g_instance = nullptr;
HistoryManager* g_history = nullptr;

}  // namespace
}  // namespace orv

extern "C" ICommonInstance* __stdcall GetOrvCommonInstance() {
  if (!orv::g_instance) orv::g_instance = new (std::nothrow) orv::Instance;
  return orv::g_instance;
}

extern "C" IHistoryManager* __stdcall GetOrvProductHistoryManager() {
  if (!orv::g_history) orv::g_history = new (std::nothrow) orv::HistoryManager;
  return orv::g_history;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    orv::SetModule(instance);
    DisableThreadLibraryCalls(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    delete orv::g_instance;
    delete orv::g_history;
    orv::g_instance = nullptr;
    orv::g_history = nullptr;
  }
  return TRUE;
}
