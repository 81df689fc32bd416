// A localisation module for the loading tests: language "chs" (2052), code page 54936 so that a test
// sees it was stored, and the resource module of a module at <base folder>\lang\zh\<its file name>.
// Built a second time with FAKE_LEXORA_NO_OBJECT, where CreateLexora hands out no object.
#include <windows.h>

#include <string>

#include "contracts/Lexora.h"

namespace {

int g_creates = 0;

int CopyOut(const std::wstring& text, wchar_t* buffer, int capacity) {
  if (!buffer || capacity <= 0 || text.size() >= static_cast<size_t>(capacity)) return 0;
  text.copy(buffer, text.size());
  buffer[text.size()] = L'\0';
  return 1;
}

class FakeLexora : public ILexora {
 public:
  int CONTRACT_CALL Reserved0() override { return 0; }
  int CONTRACT_CALL Reserved1() override { return 0; }
  int CONTRACT_CALL Reserved2() override { return 0; }
  int CONTRACT_CALL Reserved3() override { return 0; }
  int CONTRACT_CALL GetLanguageId() override { return 2052; }
  int CONTRACT_CALL Reserved5() override { return 0; }
  int CONTRACT_CALL Reserved6() override { return 0; }
  int CONTRACT_CALL GetLanguageName(wchar_t* buffer, int capacity) override { return CopyOut(L"chs", buffer, capacity); }
  int CONTRACT_CALL SetBaseFolder(const wchar_t* folder) override {
    base_ = folder ? folder : L"";
    return 1;
  }
  int CONTRACT_CALL GetResourceModule(const wchar_t* modulePath, int languageId, int kind, wchar_t* buffer,
                                      int capacity) override {
    if (!modulePath || languageId != 2052 || kind != 0 || base_.empty()) return 0;
    std::wstring path = modulePath;
    std::wstring name = path.substr(path.find_last_of(L'\\') + 1);
    return CopyOut(base_ + L"\\lang\\zh\\" + name, buffer, capacity);
  }
  int CONTRACT_CALL Reserved10() override { return 0; }
  int CONTRACT_CALL GetCodePage() override { return 54936; }

 private:
  std::wstring base_;
};

FakeLexora g_lexora;

}  // namespace

extern "C" int __stdcall CreateLexora(ILexora** out) {
  ++g_creates;
#ifdef FAKE_LEXORA_NO_OBJECT
  *out = nullptr;
#else
  *out = &g_lexora;
#endif
  return *out != nullptr;
}

extern "C" int __stdcall FakeLexoraCreateCount() { return g_creates; }
