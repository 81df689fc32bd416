/* A sample plug-in module: it does nothing at all when loaded. Only its version resource matters. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
