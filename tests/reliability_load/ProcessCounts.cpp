/*
 * Measures what the calling process holds at one moment, so that two moments can be compared for
 * growth. The handle, GDI and user counters each ask the system first and fall back to probing
 * candidate handle values one by one. Threads are counted from a snapshot instead. No state is
 * kept between calls, and the four counts are taken in turn, not at one instant.
 */
#include "tests/reliability_load/ProcessCounts.h"

#include <tlhelp32.h>

#include "framework/Handles.h"

namespace reliability {
namespace {

// Wine looks a GDI handle or a menu up by its index alone when the generation part is 0, and hands
// out kernel handles as multiples of 4 from the lowest free slot (a process past the end of this
// range has leaked long before).
constexpr unsigned kGdiIndices = 0x10000;
constexpr unsigned kFirstUserHandle = 0x20;
constexpr unsigned kUserHandleEnd = 0x10000;
constexpr unsigned kKernelHandleEnd = 0x10000;

struct WindowCount {
  DWORD process;
  long windows = 0;
};

BOOL CALLBACK CountWindow(HWND window, LPARAM context) {
  auto* count = reinterpret_cast<WindowCount*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // The enumeration also reports windows of other processes, so the owner decides; it stays 0,
  // matching nothing, if the window has gone meanwhile.
  if (owner == count->process) ++count->windows;
  return TRUE;
}

// A top-level or message-only window and all its descendants.
BOOL CALLBACK CountWindowTree(HWND window, LPARAM context) {
  // EnumChildWindows reports descendants but not the root, so the root is counted here.
  CountWindow(window, context);
  ::EnumChildWindows(window, &CountWindow, context);
  return TRUE;
}

long CountWindows() {
  WindowCount count{::GetCurrentProcessId()};
  ::EnumWindows(&CountWindowTree, reinterpret_cast<LPARAM>(&count));
  // EnumWindows skips message-only windows; this walk passes each one found back in as the place
  // to continue from.
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    CountWindowTree(w, reinterpret_cast<LPARAM>(&count));
  return count.windows;
}

long CountKernelHandles() {
  DWORD count = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) return static_cast<long>(count);
  long live = 0;
  DWORD flags = 0;
  // Tries 4, 8 and so on up to 0xFFFC, 16383 values in all.
  for (unsigned h = 4; h < kKernelHandleEnd; h += 4)
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(h)), &flags)) ++live;
  return live;
}

long CountGdiObjects() {
  if (DWORD count = ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<long>(count);
  long live = 0;
  for (unsigned i = 1; i < kGdiIndices; ++i)
    if (::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(i)))) ++live;
  return live;
}

long CountUserObjects() {
  if (DWORD count = ::GetGuiResources(::GetCurrentProcess(), GR_USEROBJECTS)) return static_cast<long>(count);
  long live = CountWindows();
  // IsMenu rejects window handles, so nothing in CountWindows is counted twice.
  for (unsigned h = kFirstUserHandle; h < kUserHandleEnd; h += 2)
    if (::IsMenu(reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(h)))) ++live;
  return live;
}

}  // namespace

long CountThreads() {
  fw::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  // -1 marks failure: a real count is at least 1, the calling thread.
  if (!snapshot) return -1;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  long threads = 0;
  const DWORD self = ::GetCurrentProcessId();
  // A thread snapshot covers the whole system whatever process id is passed, hence the owner
  // check.
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more; more = ::Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == self) ++threads;
  return threads;
}

std::string GdiKinds() {
  long kinds[16] = {};
  for (unsigned i = 1; i < kGdiIndices; ++i) {
    const DWORD kind = ::GetObjectType(reinterpret_cast<HGDIOBJ>(static_cast<ULONG_PTR>(i)));
    if (kind && kind < 16) ++kinds[kind];
  }
  // Two objects of kind 1 and seven of kind 5 give " 1:2 5:7"; no objects give an empty string.
  std::string out;
  for (int k = 1; k < 16; ++k) {
    if (!kinds[k]) continue;
    out += ' ';
    out += std::to_string(k);
    out += ':';
    out += std::to_string(kinds[k]);
  }
  return out;
}

ProcessCounts CountThisProcess() {
  ProcessCounts counts;
  counts.threads = CountThreads();
  counts.handles = CountKernelHandles();
  counts.gdi = CountGdiObjects();
  counts.user = CountUserObjects();
  return counts;
}

// A drop in one count never offsets a rise in another: handles 100 to 90 with GDI 10 to 11 is
// false.
bool NoneAbove(const ProcessCounts& now, const ProcessCounts& before) {
  return now.handles <= before.handles && now.gdi <= before.gdi && now.user <= before.user &&
         now.threads <= before.threads;
}

}  // namespace reliability
