/*
 * Binary contract between two separately built modules: calls go by vtable slot, so declaration
 * order is the interface. The host gets an IPageEntry from the exported factory and drives the
 * page through it, while the page reaches back through IPageHost, whose subscriptions deliver
 * commands to an ICmdHandler.
 */
#pragma once
// Host <-> page module: the page entry object, the host's command subscription and the exports.
#include "contracts/Slots.h"

// Has no release slot, so the host cannot end a handler's life through this interface.
struct ICmdHandler {
  virtual int CONTRACT_CALL OnCommand(const wchar_t* name, int value1, int value2) = 0;  // 0
};

struct IPageHost {
  virtual int CONTRACT_CALL Subscribe(const wchar_t* name, ICmdHandler* handler) = 0;    // 0
  virtual int CONTRACT_CALL Unsubscribe(const wchar_t* name, ICmdHandler* handler) = 0;  // 1
};

struct IPageEntry {
  virtual int CONTRACT_CALL Release() = 0;                          // 0
  virtual HWND CONTRACT_CALL GetWindow() = 0;                       // 1
  virtual int CONTRACT_CALL Activate(int, int) = 0;                 // 2
  virtual int CONTRACT_CALL Deactivate(int, int) = 0;               // 3
  virtual int CONTRACT_CALL QueryClose() = 0;                       // 4
  // Holds slot 5; without it Detach would move from 6 to 5.
  virtual int CONTRACT_CALL Reserved1() = 0;                        // 5
  virtual int CONTRACT_CALL Detach() = 0;                           // 6
  // Keep the three parameters: under 32-bit __stdcall the callee pops them, 12 bytes here.
  virtual int CONTRACT_CALL Reserved2(int, int, int) = 0;           // 7
  virtual int CONTRACT_CALL ApplySkin(int) = 0;                     // 8
  virtual void* CONTRACT_CALL Destroy(unsigned flags) = 0;          // 9: bit 0 frees the memory
  virtual HWND CONTRACT_CALL Create(HWND parent, IPageHost* host) = 0;  // 10
};

// Exports of Brambix.dll, resolved by name.
using CreateBrambixPageEntryFn = IPageEntry*(__stdcall*)(HWND parent, IPageHost* host);
using IsSupportedFn = int(__stdcall*)();
using FilterDllMsgFn = int(__stdcall*)(MSG* message);  // nonzero: consumed
using ProcessDllIdleFn = void(__stdcall*)();
