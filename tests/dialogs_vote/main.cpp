// The vote dialog's tests run in an OLE apartment, with the browser host window class registered as
// the page's application object registers it.
#include <gtest/gtest.h>

#include <ole2.h>

#include "dialogs/AxHostWindow.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (FAILED(::OleInitialize(nullptr))) return 2;
  if (!dialogs::RegisterBrowserHostClass(::GetModuleHandleW(nullptr))) return 3;
  const int result = RUN_ALL_TESTS();
  ::OleUninitialize();
  return result;
}
