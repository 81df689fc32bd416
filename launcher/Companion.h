#pragma once
// What the window shares with its companion script: one settings file that carries the path, and
// the script itself. Both live in the "MINI" folder beside the program and are found relative to
// the current directory, as the program is started from its own folder.
#include <string>

namespace unlatcher::companion {

// The settings file is ANSI text in the system code page: that is how the script reads it.
inline constexpr char kSettingsFile[] = "C:\\xx.ini";
inline constexpr char kTemplateFile[] = "MINI\\xx.ini";
inline constexpr char kSection[] = "filelist";
inline constexpr char kPathKey[] = "0";
inline constexpr wchar_t kScript[] = L"MINI\\文件解锁.bat";

enum class Recorded {
  kYes,
  // The system code page cannot hold the path exactly; nothing was written.
  kNotInCodePage,
  // The path holds a wildcard, which no file name can: the script would take it as a pattern and act
  // on every file it matches. Nothing was written.
  kWildcard,
  // The settings file could not be written; it holds what it held before.
  kNotWritten,
};

// Starts every run from the template. False when it could not be copied; the unlock does not depend
// on it, because it rewrites the path before each start of the script.
bool CopyTemplate();
// Stores the path exactly as the user gave it; interpreting it is the script's business. The script
// must not be started unless this answers kYes.
Recorded RecordPath(const std::wstring& path);
// Starts the script without waiting for it. False when it could not be started.
bool StartScript();

}  // namespace unlatcher::companion
