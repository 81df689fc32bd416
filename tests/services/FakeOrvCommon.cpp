// A common-services module for the loading tests: its path object knows every file as
// <its own folder>\common\<name>.
#include <windows.h>

#include <string>

#include "contracts/OrvCommon.h"

namespace {

// DllMain fills this in at process attach, before an export can be called. FindFile needs it
// because GetModuleFileNameW with a null handle would name the host program and not this DLL.
HMODULE g_self = nullptr;

class Service : public ICommonService {
 public:
  int CONTRACT_CALL GetProductId(wchar_t* buffer, int capacity) override { return Text(L"product", buffer, capacity); }
  int CONTRACT_CALL GetUserNumber() override { return 7; }
  int CONTRACT_CALL GetMachineId(wchar_t* buffer, int capacity) override { return Text(L"machine", buffer, capacity); }
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL SendReport(const wchar_t*) override { return 1; }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL Reserved7() override { return 0; }
  int CONTRACT_CALL Reserved8() override { return 0; }
  int CONTRACT_CALL Reserved9() override { return 0; }
  int CONTRACT_CALL Reserved10() override { return 0; }
  int CONTRACT_CALL Reserved11() override { return 0; }
  int CONTRACT_CALL OpenAddress(const wchar_t*) override { return 1; }
  int CONTRACT_CALL Reserved13() override { return 0; }
  int CONTRACT_CALL RestartComputer() override { return 1; }

  // Also used by Paths::FindFile, so each string this module hands out follows the same buffer
  // rule.
  static int Text(const wchar_t* text, wchar_t* buffer, int capacity) {
    // The comparison leaves room for the terminator: "machine" has 7 characters, so a capacity of
    // 7 returns 0 and 8 succeeds. On refusal the buffer is left as it was.
    if (!buffer || capacity <= static_cast<int>(wcslen(text))) return 0;
    wcscpy(buffer, text);
    return 1;
  }
};

class Paths : public ICommonPaths {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL FindFile(int, const wchar_t* name, wchar_t* buffer, int capacity) override {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(g_self, self, MAX_PATH);
    std::wstring path = self;
    // For a DLL at C:\T\host\OrvCommon.dll, the name Brambix.xml gives
    // C:\T\host\common\Brambix.xml. The number argument plays no part, and the file is not checked
    // for existence.
    path = path.substr(0, path.find_last_of(L'\\')) + L"\\common\\" + name;
    return Service::Text(path.c_str(), buffer, capacity);
  }
};

// Its methods Service() and Paths() hide the classes of the same names inside this class, so the
// fields need the :: prefix. The returned pointers refer to members of g_instance and stay valid
// while the module is loaded.
class Instance : public ICommonInstance {
 public:
  ICommonService* CONTRACT_CALL Service() override { return &service_; }
  ICommonPaths* CONTRACT_CALL Paths() override { return &paths_; }

 private:
  ::Service service_;
  ::Paths paths_;
};

class History : public IHistoryManager {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Commit(int) override { return 1; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL Reserved3() override { return 0; }
  IHistoryCounter* CONTRACT_CALL GetCounter(const wchar_t*, int) override { return nullptr; }
};

Instance g_instance;
History g_history;

}  // namespace

extern "C" ICommonInstance* __stdcall GetOrvCommonInstance() { return &g_instance; }
extern "C" IHistoryManager* __stdcall GetOrvProductHistoryManager() { return &g_history; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_self = instance;
  return TRUE;
}
