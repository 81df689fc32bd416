#pragma once
// The window's texts. The window is a Unicode window, so its texts are UTF-16 and show the same on
// any system code page; only the path written for the companion script goes through the code page.

namespace unlatcher::text {

inline constexpr wchar_t kCaption[] = L"Orv文件解锁";
inline constexpr wchar_t kPrompt[] = L"请输入你要解锁的文件地址，或者把需要解锁的文件拖进来";
inline constexpr wchar_t kPathError[] = L"请输入正确文件路径，不支持文件夹";
// The script reads the path in the system code page; a character it cannot hold would reach the
// script as "?", a wildcard.
inline constexpr wchar_t kPathNotInCodePage[] = L"路径中有系统编码无法表示的字符，不能解锁";
// Without the path in the settings file the script would work on whatever path it held before.
inline constexpr wchar_t kSettingsNotWritten[] = L"无法写入设置文件 C:\\xx.ini，未能解锁";
inline constexpr wchar_t kPathCaption[] = L"路径:";
inline constexpr wchar_t kClear[] = L"清空";
inline constexpr wchar_t kUnlock[] = L"解锁";
inline constexpr wchar_t kFontFace[] = L"宋体";

}  // namespace unlatcher::text
