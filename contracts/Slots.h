#pragma once
// Conventions of every cross-module interface: pure virtual __stdcall operations, numbered by slot
// in declaration order; slots nobody calls are kept as placeholders so that later slots keep their
// numbers. No virtual destructor (g++ would give it two slots).
#include <windows.h>

#define CONTRACT_CALL __stdcall
// A placeholder slot: takes nothing, returns int.
#define CONTRACT_RESERVED(n) virtual int CONTRACT_CALL Reserved##n() = 0
