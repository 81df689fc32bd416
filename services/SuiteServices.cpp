#include "services/SuiteServices.h"

#include <algorithm>

#include "integrity/Integrity.h"

namespace services {
namespace {

// Process-wide bindings, set on first use and never reset: the modules stay loaded for the life of
// the process because the objects they hand out are kept by their callers.
struct KitBinding {
  HMODULE module = nullptr;
  GetSkivraFn get = nullptr;
  GetSkivra2Fn get2 = nullptr;
  GetSkivra3Fn get3 = nullptr;
};
KitBinding g_kit;
ISkivra* g_testKit = nullptr;

struct CommonBinding {
  HMODULE module = nullptr;
  GetOrvCommonInstanceFn getInstance = nullptr;
  GetOrvProductHistoryManagerFn getHistory = nullptr;
};
CommonBinding g_common;

std::wstring g_languageName;
int g_codePage = 936;

template <typename Fn>
Fn Resolve(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// The kit is loaded with a plain load: it is the host's own companion and is not checked.
bool LoadKitModule() {
  if (g_kit.module) return true;
  std::wstring path = HostFolder() + L"\\Skivra.dll";
  g_kit.module = ::LoadLibraryW(path.c_str());
  return g_kit.module != nullptr;
}

void UnloadKitModule() {
  ::FreeLibrary(g_kit.module);
  g_kit = KitBinding{};
}

// Binds one kit entry; `Fn` is its type and `slot` the binding's field.
template <typename Fn>
Fn BindKitEntry(Fn KitBinding::*slot, const char* name) {
  if (g_kit.module && g_kit.*slot) return g_kit.*slot;
  if (!LoadKitModule()) return nullptr;
  g_kit.*slot = Resolve<Fn>(g_kit.module, name);
  return g_kit.*slot;
}

bool BindCommon() {
  if (!g_common.module) {
    std::wstring path = HostFolder() + L"\\OrvCommon.dll";
    g_common.module = integrity::LoadSiblingModule(path.c_str());
    if (!g_common.module) return false;
  }
  g_common.getInstance = Resolve<GetOrvCommonInstanceFn>(g_common.module, "GetOrvCommonInstance");
  g_common.getHistory = Resolve<GetOrvProductHistoryManagerFn>(g_common.module, "GetOrvProductHistoryManager");
  return true;
}

}  // namespace

ISkivra* Kit() {
  if (g_testKit) return g_testKit;
  GetSkivraFn get = BindKitEntry(&KitBinding::get, "GetSkivra");
  if (!get) {
    // A kit without its main entry is no kit: let it go so that the next use tries afresh, unless
    // objects of its other entries are already out there.
    if (g_kit.module && !g_kit.get2 && !g_kit.get3) UnloadKitModule();
    return nullptr;
  }
  return get();
}

ISkivra2* Kit2() {
  GetSkivra2Fn get = BindKitEntry(&KitBinding::get2, "GetSkivra2");
  return get ? get() : nullptr;
}

ISkivra3* Kit3() {
  GetSkivra3Fn get = BindKitEntry(&KitBinding::get3, "GetSkivra3");
  return get ? get() : nullptr;
}

void SetKitForTesting(ISkivra* kit) { g_testKit = kit; }

ICommonInstance* CommonInstance() {
  if (!g_common.getInstance && !BindCommon()) return nullptr;
  return g_common.getInstance ? g_common.getInstance() : nullptr;
}

ICommonService* CommonService() {
  ICommonInstance* instance = CommonInstance();
  return instance ? instance->Service() : nullptr;
}

ICommonPaths* CommonPaths() {
  ICommonInstance* instance = CommonInstance();
  return instance ? instance->Paths() : nullptr;
}

IHistoryManager* ProductHistoryManager() {
  if (!g_common.getHistory && !BindCommon()) return nullptr;
  return g_common.getHistory ? g_common.getHistory() : nullptr;
}

const std::wstring& LanguageName() { return g_languageName; }
int LanguageCodePage() { return g_codePage; }
void SetLanguageName(const std::wstring& name) { g_languageName = name; }
void SetLanguageCodePage(int codePage) { g_codePage = codePage; }

int KitMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, int style) {
  ISkivra* kit = Kit();
  return kit ? kit->ShowMessageBox(owner, text.c_str(), caption.c_str(), style) : IDCANCEL;
}

int KitMessageBoxButtons(HWND owner, const std::wstring& text, const std::wstring& caption, int count,
                         const KitButton* buttons, int style) {
  ISkivra* kit = Kit();
  return kit ? kit->MessageBoxButtons(owner, text.c_str(), caption.c_str(), count, buttons, style) : IDCANCEL;
}

int KitMessageBoxMarked(HWND owner, const std::wstring& text, const std::wstring& caption, int count,
                        const KitButton* buttons, int style) {
  ISkivra3* kit = Kit3();
  return kit ? kit->MessageBoxMarked(owner, text.c_str(), caption.c_str(), count, buttons, style) : IDCANCEL;
}

KitButton MakeKitButton(int id, const std::wstring& text) {
  // A longer text is cut so that the terminator still fits in the record.
  constexpr size_t kMaxText = sizeof(KitButton::text) / sizeof(wchar_t) - 1;
  KitButton button{};
  button.id = id;
  size_t n = std::min(text.size(), kMaxText);
  std::copy_n(text.data(), n, button.text);
  button.text[n] = L'\0';
  return button;
}

std::wstring SuiteSetting(const wchar_t* name) {
  wchar_t value[1024] = {};
  DWORD size = sizeof(value);
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Tessaly\\OrvScan", name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
    return {};
  return value;
}

}  // namespace services
