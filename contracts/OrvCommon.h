/*
 * Declares the binary interfaces through which callers reach a separately loaded module. Two
 * exported-function types are the entry points: one returns an instance that leads to the services
 * and the paths, the other a history manager that hands out counters. Virtual calls bind by
 * position, so declaration order must match the module's.
 */
#pragma once
// The suite's common services (OrvCommon.dll). Objects are owned by the module.
#include "contracts/Slots.h"

struct ICommonService {
  virtual int CONTRACT_CALL GetProductId(wchar_t* buffer, int capacity) = 0;  // 0
  virtual int CONTRACT_CALL GetUserNumber() = 0;                              // 1
  virtual int CONTRACT_CALL GetMachineId(wchar_t* buffer, int capacity) = 0;  // 2
  CONTRACT_RESERVED(3);
  // Slot 4 because three methods and one reserved entry precede it; dropping that entry would turn
  // this call into slot 3.
  virtual int CONTRACT_CALL SendReport(const wchar_t* address) = 0;  // 4
  CONTRACT_RESERVED(5);
  CONTRACT_RESERVED(6);
  CONTRACT_RESERVED(7);
  CONTRACT_RESERVED(8);
  CONTRACT_RESERVED(9);
  CONTRACT_RESERVED(10);
  CONTRACT_RESERVED(11);
  virtual int CONTRACT_CALL OpenAddress(const wchar_t* address) = 0;  // 12
  CONTRACT_RESERVED(13);
  virtual int CONTRACT_CALL RestartComputer() = 0;  // 14
};

struct ICommonPaths {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  // Nonzero when the suite knows the file.
  virtual int CONTRACT_CALL FindFile(int zero, const wchar_t* name, wchar_t* buffer, int capacity) = 0;  // 3
};

struct ICommonInstance {
  virtual ICommonService* CONTRACT_CALL Service() = 0;  // 0
  virtual ICommonPaths* CONTRACT_CALL Paths() = 0;      // 1
};

// No virtual destructor is declared: one would take up vtable slots and shift Add from 3.
struct IHistoryCounter {
  CONTRACT_RESERVED(0);
  CONTRACT_RESERVED(1);
  CONTRACT_RESERVED(2);
  virtual int CONTRACT_CALL Add(int number) = 0;  // 3
};

// GetCounter's result needs a null check before Add is called on it.
struct IHistoryManager {
  CONTRACT_RESERVED(0);
  virtual int CONTRACT_CALL Commit(int zero) = 0;  // 1
  CONTRACT_RESERVED(2);
  CONTRACT_RESERVED(3);
  // Null when there is none; owned by the manager.
  virtual IHistoryCounter* CONTRACT_CALL GetCounter(const wchar_t* name, int create) = 0;  // 4
};

using GetOrvCommonInstanceFn = ICommonInstance*(__stdcall*)();
using GetOrvProductHistoryManagerFn = IHistoryManager*(__stdcall*)();
