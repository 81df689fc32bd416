#pragma once
// Runs foreign code (a suite module's engine) so that a structured exception raised in it and
// handled by nobody below ends only that call instead of the host process.
#include <windows.h>

#include <functional>

namespace fw {

// Runs `task` on the calling thread. True when it returned; false when a structured exception
// that no handler below took ended it (then `code`, when given, is the exception's code). The
// frames between here and the fault are abandoned without their destructors: what they held stays
// held, which is the price of keeping the process alive after a module broke.
bool RunGuarded(const std::function<void()>& task, DWORD* code = nullptr);

}  // namespace fw
