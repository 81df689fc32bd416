#pragma once
// The suite's detection engine (Sorvane.dll).
// GetType, GetEntry and QueryNamed for the safe-entry collection hand out one reference that the
// caller releases exactly once, duplicates included; the same type or plug-in is the same object
// while a reference is held (until ResetCache). QueryNamed("IAntiLogUpload") and the collection's Get
// hand out borrowed objects that live as long as the control.
#include "contracts/Slots.h"

// Numeric properties are decimal texts. "CleanType": 1 keep, 2 can be cleaned, 4 and 5 bad-rated.
enum AntiPluginFlags : unsigned {
  kFlagShellRestart = 2,    // the shell must be restarted to clean
  kFlagRebootAfter = 4,     // read after a successful clean: a computer restart completes it
  kFlagBrowserClose = 8,    // the browser must be closed
};

// nonzero: go on.
using AntiPluginProgress = int(__stdcall*)(void* context, int reserved, const wchar_t* text, int current, int total);

struct IAntiLogUpload {
  virtual int CONTRACT_CALL Upload(const char* text, int length) = 0;  // 0
};

struct IAntiPluginEntry {
  virtual int CONTRACT_CALL Release() = 0;  // 0
  CONTRACT_RESERVED(1);
  virtual int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) = 0;  // 2
  virtual unsigned CONTRACT_CALL Flags() = 0;       // 3
  virtual int CONTRACT_CALL Clean(int zero) = 0;    // 4: nonzero ok
  virtual int CONTRACT_CALL Trust() = 0;            // 5: nonzero ok
  virtual int CONTRACT_CALL IsTrusted() = 0;        // 6: nonzero trusted
  CONTRACT_RESERVED(7);
  CONTRACT_RESERVED(8);
  CONTRACT_RESERVED(9);
  // With a null buffer: the length in characters (terminators included) and the count.
  virtual int CONTRACT_CALL GetStrings(const char* name, wchar_t* buffer, int* length, int* count) = 0;  // 10
  // 1 repair, 2 cancelled, 3 trusted at confirmation, 4 trusted from the page.
  virtual int CONTRACT_CALL SetDecision(int decision) = 0;  // 11
};

struct IAntiPluginSafeEntry {
  virtual int CONTRACT_CALL Release() = 0;  // 0: never called by the page
  CONTRACT_RESERVED(1);
  virtual int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) = 0;  // 2
  virtual int CONTRACT_CALL GetTime(SYSTEMTIME* out) = 0;  // 3: local time
  virtual int CONTRACT_CALL Untrust() = 0;                 // 4: nonzero ok
};

struct IAntiPluginSafeEntryCollection {
  virtual int CONTRACT_CALL Release() = 0;  // 0
  CONTRACT_RESERVED(1);
  virtual int CONTRACT_CALL Count() = 0;                                 // 2
  virtual int CONTRACT_CALL Get(int index, IAntiPluginSafeEntry** out) = 0;  // 3: 0 ok; borrowed
};

struct IAntiPluginType {
  virtual int CONTRACT_CALL Release() = 0;                                   // 0
  virtual int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) = 0;  // 1: 0 ok
  virtual int CONTRACT_CALL GetProperty(const wchar_t* name, wchar_t* buffer, int capacity) = 0;  // 2
  CONTRACT_RESERVED(3);
  CONTRACT_RESERVED(4);
  CONTRACT_RESERVED(5);
  virtual int CONTRACT_CALL EntryCount() = 0;                              // 6: valid after Enumerate
  virtual int CONTRACT_CALL GetEntry(int index, IAntiPluginEntry** out) = 0;  // 7: 0 ok
  CONTRACT_RESERVED(8);
  virtual int CONTRACT_CALL Enumerate(AntiPluginProgress progress, void* context) = 0;  // 9: nonzero ok
};

struct IAntiPluginControl {
  virtual int CONTRACT_CALL Release() = 0;                                   // 0
  virtual int CONTRACT_CALL QueryNamed(const wchar_t* name, void** out) = 0;  // 1: 0 ok
  virtual int CONTRACT_CALL Initialise() = 0;                                // 2: nonzero ok
  virtual int CONTRACT_CALL SetOption(int option) = 0;                       // 3
  virtual int CONTRACT_CALL TypeCount() = 0;                                 // 4
  virtual int CONTRACT_CALL GetType(int index, IAntiPluginType** out) = 0;   // 5: 0 ok
  CONTRACT_RESERVED(6);
  virtual int CONTRACT_CALL ResetCache() = 0;                         // 7
  virtual int CONTRACT_CALL SetRestartMode(int mode) = 0;             // 8
  virtual int CONTRACT_CALL SendText(const wchar_t* text, int length) = 0;  // 9: nonzero ok
  virtual int CONTRACT_CALL Signal() = 0;                             // 10
};

// A new control with one reference.
using AntiWare_CreatePluginControlFn = IAntiPluginControl*(__stdcall*)();
