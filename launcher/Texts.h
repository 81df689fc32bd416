#pragma once
// The window's texts as code page 936 bytes. The program draws them through the ANSI functions, so
// they are stored as the bytes a Simplified Chinese Windows expects, whatever the compiler's source
// and execution character sets are. Each line shows the text in a comment.

namespace unlatcher::text {

// Orv文件解锁
inline constexpr char kCaption[] = "Orv\xce\xc4\xbc\xfe\xbd\xe2\xcb\xf8";
// 请输入你要解锁的文件地址，或者把需要解锁的文件拖进来
inline constexpr char kPrompt[] = "\xc7\xeb\xca\xe4\xc8\xeb\xc4\xe3\xd2\xaa\xbd\xe2\xcb\xf8\xb5\xc4\xce\xc4\xbc\xfe\xb5\xd8\xd6\xb7\xa3\xac\xbb\xf2\xd5\xdf\xb0\xd1\xd0\xe8\xd2\xaa\xbd\xe2\xcb\xf8\xb5\xc4\xce\xc4\xbc\xfe\xcd\xcf\xbd\xf8\xc0\xb4";
// 请输入正确文件路径，不支持文件夹
inline constexpr char kPathError[] = "\xc7\xeb\xca\xe4\xc8\xeb\xd5\xfd\xc8\xb7\xce\xc4\xbc\xfe\xc2\xb7\xbe\xb6\xa3\xac\xb2\xbb\xd6\xa7\xb3\xd6\xce\xc4\xbc\xfe\xbc\xd0";
// 路径:
inline constexpr char kPathCaption[] = "\xc2\xb7\xbe\xb6:";
// 清空
inline constexpr char kClear[] = "\xc7\xe5\xbf\xd5";
// 解锁
inline constexpr char kUnlock[] = "\xbd\xe2\xcb\xf8";
// 宋体
inline constexpr char kFontFace[] = "\xcb\xce\xcc\xe5";

}  // namespace unlatcher::text
