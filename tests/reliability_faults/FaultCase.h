#pragma once
// One fault case as the parent run sees it: a suite folder of its own, prepared by the case, and
// the case's child test run there by a host process of its own. The child learns which case it
// runs from the environment.
#include <windows.h>

#include <functional>
#include <string>

#include "tests/page/SuiteLayout.h"

namespace reliability {

// The variable that names the case to the child.
constexpr wchar_t kCaseVariable[] = L"RELIABILITY_CASE";

// Several times what a case takes on a loaded machine of ours; a child still running then hangs.
constexpr DWORD kCaseMs = 180000;

using FolderStep = std::function<bool(const std::wstring& folder)>;

// Builds the layout, lets `afterManifest` change it, runs the child test `child` ("Suite.Test")
// with `caseName` in the environment, then `afterRun` looks at the folder; a gtest failure when the
// child did not pass or a step said false.
void RunCase(const pagetest::LayoutSpec& spec, const std::string& child, const std::wstring& caseName,
             const FolderStep& afterManifest = {}, const FolderStep& afterRun = {});

// The case the parent named, in a child.
std::wstring CaseName();

// The folder of this program's own build output (where the fault modules lie).
std::wstring ProgramFolder();

}  // namespace reliability
