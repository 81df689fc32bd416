#pragma once
// What the stand-in programs of the sysutil tests share: a top-level window of a given class, a
// bounded message loop, and a marker file beside the program that tells the test what it saw.
#include <windows.h>

#include <string>

#include "framework/Handles.h"

namespace helper {

// A stand-in never outlives a failed test by long.
const DWORD kLifetimeMs = 180000;

inline std::wstring ModulePath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

inline std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

// "<folder>\<name>.<pid>.txt" beside the program; written under another name and renamed, so that
// a reader never sees half of it.
inline void WriteMarker(const std::string& content) {
  std::wstring path = ModulePath();
  size_t dot = path.find_last_of(L'.');
  std::wstring base = path.substr(0, dot);
  std::wstring final = base + L"." + std::to_wstring(::GetCurrentProcessId()) + L".txt";
  std::wstring temp = final + L".tmp";
  {
    fw::FileHandle file(::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    DWORD written = 0;
    ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  }
  ::MoveFileExW(temp.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
}

inline LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

inline HWND CreateTopLevel(const wchar_t* className, const wchar_t* title) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  ::RegisterClassW(&wc);
  return ::CreateWindowExW(0, className, title, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

// Serves messages until the window is closed or the lifetime ends.
inline int RunMessageLoop() {
  ::SetTimer(nullptr, 0, kLifetimeMs, nullptr);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) break;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace helper
