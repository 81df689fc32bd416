#pragma once
// The main window's size and position, kept between runs in the host's settings file
// ([Window] Left, Top, Right, Bottom, Maximized).
#include <windows.h>

#include <string>

// Applies the kept placement to the (hidden) window; false when there is none that fits a monitor,
// and the window keeps its own. *maximized tells how it was left.
bool RestorePlacement(HWND window, const std::wstring& file, bool* maximized);
void SavePlacement(HWND window, const std::wstring& file);
