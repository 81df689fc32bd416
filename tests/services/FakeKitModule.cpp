// A UI kit module for the loading tests: the in-process fake kit behind the three entries, and a
// report of the resource module it was handed. Built three times, with all entries and with one
// entry left out (see the .def files).
#include <windows.h>

#include "tests/uikit/FakeKit.h"

namespace {

// The 33 placeholder slots that the kit's second and third entry objects share.
template <typename Entry>
class FakeReserved33 : public Entry {
 public:
  FAKE_SLOT(0) FAKE_SLOT(1) FAKE_SLOT(2) FAKE_SLOT(3) FAKE_SLOT(4) FAKE_SLOT(5) FAKE_SLOT(6) FAKE_SLOT(7) FAKE_SLOT(8) FAKE_SLOT(9) FAKE_SLOT(10) FAKE_SLOT(11) FAKE_SLOT(12) FAKE_SLOT(13) FAKE_SLOT(14) FAKE_SLOT(15) FAKE_SLOT(16) FAKE_SLOT(17) FAKE_SLOT(18) FAKE_SLOT(19) FAKE_SLOT(20) FAKE_SLOT(21) FAKE_SLOT(22) FAKE_SLOT(23) FAKE_SLOT(24) FAKE_SLOT(25) FAKE_SLOT(26) FAKE_SLOT(27) FAKE_SLOT(28) FAKE_SLOT(29) FAKE_SLOT(30) FAKE_SLOT(31) FAKE_SLOT(32)
};

class FakeKit2 : public FakeReserved33<ISkivra2> {
 public:
  IKitCaption* CONTRACT_CALL CreateCaption() override { return nullptr; }
};

class FakeKit3 : public FakeReserved33<ISkivra3> {
 public:
  FAKE_SLOT(33)
  FAKE_SLOT(34)
  FAKE_SLOT(35)
  int CONTRACT_CALL MessageBoxMarked(HWND, const wchar_t*, const wchar_t*, int count, const KitButton* buttons,
                                     int) override {
    return count > 0 && buttons ? buttons[0].id : IDCANCEL;
  }
};

testkit::FakeKit g_kit;
FakeKit2 g_kit2;
FakeKit3 g_kit3;

}  // namespace

extern "C" {
ISkivra* __stdcall GetSkivra() { return &g_kit; }
ISkivra2* __stdcall GetSkivra2() { return &g_kit2; }
ISkivra3* __stdcall GetSkivra3() { return &g_kit3; }
HMODULE __stdcall FakeKitResourceModule() { return g_kit.resourceModule; }
}
