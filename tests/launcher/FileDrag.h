#pragma once
// A real OLE drag of a file list from this process onto a point of the screen: DoDragDrop runs on
// the calling thread while a helper thread presses, moves and releases the mouse with SendInput.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

namespace unlatcher_test {

struct DragOutcome {
  HRESULT result = E_FAIL;
  DWORD effect = DROPEFFECT_NONE;
};

// Starts at `from`, moves onto `to` and drops there. The caller's thread must have called
// OleInitialize. Bounded: the drag is cancelled after a few seconds whatever happens.
DragOutcome DragFiles(const std::vector<std::wstring>& files, POINT from, POINT to);

}  // namespace unlatcher_test
