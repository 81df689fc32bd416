#pragma once
// The suite's localisation module (Lexora.dll). The object is owned by the module.
#include "contracts/Slots.h"

struct ILexora {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  CONTRACT_RESERVED(3);
  virtual int CONTRACT_CALL GetLanguageId() = 0;  // 4
  CONTRACT_RESERVED(5);
  CONTRACT_RESERVED(6);
  virtual int CONTRACT_CALL GetLanguageName(wchar_t* buffer, int capacity) = 0;  // 7: nonzero ok
  virtual int CONTRACT_CALL SetBaseFolder(const wchar_t* folder) = 0;            // 8
  // Path of the localised resource module of `modulePath`; nonzero ok.
  virtual int CONTRACT_CALL GetResourceModule(const wchar_t* modulePath, int languageId, int kind,
                                              wchar_t* buffer, int capacity) = 0;  // 9
  CONTRACT_RESERVED(10);
  virtual int CONTRACT_CALL GetCodePage() = 0;  // 11
};

// Sets *out (null on failure).
using CreateLexoraFn = int(__stdcall*)(ILexora** out);
