#pragma once
// The suite's detail engine (Kelpra.dll). Only EngLib_Init is called.
#include "contracts/Slots.h"

// The 260-byte library table: on input all zero but the first 32-bit field, which holds 260; on
// output the library has stored function addresses at these byte offsets.
constexpr int kKelpraTableSize = 260;
constexpr int kKelpraTableOffsets[13] = {44, 48, 52, 56, 60, 72, 76, 84, 88, 92, 96, 100, 104};

using EngLib_InitFn = int(__stdcall*)(void* table);  // nonzero ok

// Every export, resolved by name.
constexpr const char* kKelpraExports[13] = {
    "EngInit", "EngLoad",   "EngGetNext",         "EngCount",   "EngRemove",  "EngGetReport",    "EngPost",
    "EngGetGroup", "EngLib_Init", "EngEnable", "EngSetLoadDisabled", "EngDisable", "EngGetUrlHistory"};
