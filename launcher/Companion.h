#pragma once
// What the window shares with its companion script: one settings file that carries the path, and
// the script itself. Both live in the "MINI" folder beside the program and are found relative to
// the current directory, as the program is started from its own folder.
#include <string>

namespace unlatcher::companion {

inline constexpr char kSettingsFile[] = "C:\\xx.ini";
inline constexpr char kTemplateFile[] = "MINI\\xx.ini";
inline constexpr char kSection[] = "filelist";
inline constexpr char kPathKey[] = "0";
// MINI\文件解锁.bat, in code page 936 bytes.
inline constexpr char kScript[] = "MINI\\\xce\xc4\xbc\xfe\xbd\xe2\xcb\xf8.bat";

// Starts every run from the template; a missing template leaves the settings file as it was.
void CopyTemplate();
// Stores the path exactly as the user gave it; interpreting it is the script's business.
void RecordPath(const std::string& path);
// Starts the script without waiting for it; a script that cannot be started is not reported.
void StartScript();

}  // namespace unlatcher::companion
