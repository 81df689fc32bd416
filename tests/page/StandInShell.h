#pragma once
// The shell of a page test: Wine's own shell process must not be ended, so the page's module finds
// no shell to end, and the Windows folder it starts the shell from holds this program as
// "explorer.exe", which only leaves a mark beside itself.
#include <windows.h>

namespace pagetest {

// Before the page exists (its shell restarter looks for shells once, at its construction): the
// stand-in copied into place and the page module's imports pointed at it. False on failure.
bool UseStandInShell();
// A shell was started since UseStandInShell; how many times.
bool ShellStarted();
int ShellStarts();
// Forgets a start seen so far.
void ForgetShellStart();

// True in the program started as the stand-in shell; main() then calls RunAsStandInShell and
// returns its result.
bool IsStandInShell();
int RunAsStandInShell();

}  // namespace pagetest
