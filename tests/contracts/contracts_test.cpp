// Every contract header against its published slot numbers and argument lists: a test
// implementation of each interface is called by raw slot index with the published arguments, so a
// slot in the wrong place, a missing placeholder or a wrong argument count fails here.
#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "contracts/Kelpra.h"
#include "contracts/Lexora.h"
#include "contracts/OrvCommon.h"
#include "contracts/PageEntry.h"
#include "contracts/Skivra.h"
#include "contracts/Sorvane.h"
#include "tests/contracts/Recorder.h"

namespace {

using recorder::Calls;
using recorder::kAnswer;

// One expected call: calling entry `slot` of the vtable (counted from 0) must reach the operation
// recorded as `name` with exactly `args`. The name is the string the test method passes to REC,
// which isn't always the method's own name: ShowMessageBox records "MessageBox" and DrawImageState
// records "DrawState".
struct SlotCase {
  int slot;
  const char* name;
  // Leaves out the object pointer, which CheckSlots puts in front itself. Pointers are given as
  // plain 32-bit words.
  std::vector<std::uint32_t> args;
  // False for operations that return void: EAX is then unspecified after the call, so comparing it
  // with kAnswer would prove nothing.
  bool returnsValue = true;
};

// Goes around the C++ type system on purpose: a call through the interface would follow whatever
// order the header declares, while indexing the raw table pins the order itself. The object must
// have its vtable pointer at offset 0. Made-up addresses are fine as arguments because the test
// methods only record pointer values and never follow them.
void CheckSlots(const void* object, const std::vector<SlotCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " " << c.name);
    // The call list is one static vector shared by all tests in the program, so leftovers from an
    // earlier case would break the size check below.
    Calls().clear();
    // The object goes first because CallWords pushes the first word last, which leaves it on top
    // of the stack where a __stdcall method looks for its object pointer.
    std::vector<std::uint32_t> words{rawcall::Word(object)};
    words.insert(words.end(), c.args.begin(), c.args.end());
    const void* const* vtable = *static_cast<const void* const* const*>(object);
    rawcall::Result r = rawcall::CallWords(vtable[c.slot], words);
    // Zero means the callee popped exactly what was pushed. If slot 14 of the kit held
    // MessageBoxButtons instead of MessageBox, 5 words would be pushed and 7 popped, giving 8.
    EXPECT_EQ(r.stackError, 0) << "argument count differs from the contract";
    // Has to be an ASSERT, since the next lines index element 0. A failure returns from CheckSlots
    // and skips the remaining cases for this object, but the calling test carries on with its next
    // object.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].name, c.name);
    EXPECT_EQ(Calls()[0].args, c.args);
    if (c.returnsValue) {
      // REC returns kAnswer converted to the method's return type. 0x5A000001 is below 0x80000000,
      // so it passes unchanged through int and HRESULT as well as through pointers and handles.
      EXPECT_EQ(r.value, kAnswer);
    }
  }
}

// ---- host and page ----

struct TestPageEntry : IPageEntry {
  // REC contains the return statement, so it must be the last thing in a body. An override takes
  // the slot its base class declared, whatever its position here, so the order of methods in these
  // test structs has no effect on the slots being checked.
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  HWND CONTRACT_CALL GetWindow() override { REC(HWND, "GetWindow"); }
  int CONTRACT_CALL Activate(int a, int b) override { REC(int, "Activate", a, b); }
  int CONTRACT_CALL Deactivate(int a, int b) override { REC(int, "Deactivate", a, b); }
  int CONTRACT_CALL QueryClose() override { REC(int, "QueryClose"); }
  int CONTRACT_CALL Reserved1() override { REC(int, "Reserved1"); }
  int CONTRACT_CALL Detach() override { REC(int, "Detach"); }
  // Written out by hand because RESERVED_IMPL only makes placeholders without arguments. In this
  // interface the number in a placeholder's name isn't its slot either: Reserved1 sits in slot 5
  // and Reserved2 in slot 7.
  int CONTRACT_CALL Reserved2(int a, int b, int c) override { REC(int, "Reserved2", a, b, c); }
  int CONTRACT_CALL ApplySkin(int a) override { REC(int, "ApplySkin", a); }
  // An ordinary recorded call that frees nothing, so the test can run it on an object on the stack
  // and still use that object afterwards.
  void* CONTRACT_CALL Destroy(unsigned flags) override { REC(void*, "Destroy", flags); }
  HWND CONTRACT_CALL Create(HWND parent, IPageHost* host) override { REC(HWND, "Create", parent, host); }
};

struct TestCmdHandler : ICmdHandler {
  // What gets recorded is the address in `name`, not the characters, which is why the test can
  // pass 0xABC0 without a string behind it.
  int CONTRACT_CALL OnCommand(const wchar_t* name, int a, int b) override { REC(int, "OnCommand", name, a, b); }
};

struct TestPageHost : IPageHost {
  int CONTRACT_CALL Subscribe(const wchar_t* name, ICmdHandler* h) override { REC(int, "Subscribe", name, h); }
  int CONTRACT_CALL Unsubscribe(const wchar_t* name, ICmdHandler* h) override { REC(int, "Unsubscribe", name, h); }
};

TEST(Contracts, PageEntryHostAndHandler) {
  TestPageEntry entry;
  // Covers slots 0 to 10 without a gap, placeholders included. Activate and Deactivate have the
  // same shape, so the stack balance can't tell them apart; the recorded name and the different
  // values (11, 22 and 33, 44) do.
  CheckSlots(&entry, {{0, "Release", {}},
                      {1, "GetWindow", {}},
                      {2, "Activate", {11, 22}},
                      {3, "Deactivate", {33, 44}},
                      {4, "QueryClose", {}},
                      {5, "Reserved1", {}},
                      {6, "Detach", {}},
                      {7, "Reserved2", {1, 2, 3}},
                      {8, "ApplySkin", {7}},
                      {9, "Destroy", {1}},
                      {10, "Create", {0x1234, 0x5678}}});
  TestCmdHandler handler;
  CheckSlots(&handler, {{0, "OnCommand", {0xABC0, 5, 6}}});
  TestPageHost host;
  CheckSlots(&host, {{0, "Subscribe", {0x100, 0x200}}, {1, "Unsubscribe", {0x300, 0x400}}});
}

// The check itself: a call with one argument too few or too many shows in the stack balance.
TEST(Contracts, RawCallSeesAWrongArgumentCount) {
  // Uses slot 2, Activate, which takes the object and two ints and so pops 12 bytes. These calls
  // go straight to CallWords and leave their records in Calls(), which does no harm because
  // CheckSlots and CheckFunction clear the list before each call.
  TestPageEntry entry;
  const void* const* vtable = *reinterpret_cast<const void* const* const*>(&entry);
  // Two words are pushed (8 bytes) and 12 are popped, so the stack pointer ends 4 above where it
  // started. The missing second int is read from the scratch space above the pushed words, so its
  // recorded value is arbitrary and isn't compared.
  EXPECT_EQ(rawcall::CallWords(vtable[2], {rawcall::Word(&entry), 11}).stackError, 4);
  // Four words are pushed (16 bytes) and 12 popped, which leaves one word on the stack: -4.
  EXPECT_EQ(rawcall::CallWords(vtable[2], {rawcall::Word(&entry), 11, 22, 33}).stackError, -4);
  EXPECT_EQ(rawcall::CallWords(vtable[2], {rawcall::Word(&entry), 11, 22}).stackError, 0);
}

// ---- UI kit ----

struct TestSkivra : ISkivra {
  // Here the number in each placeholder is its slot, and together with the named operations they
  // fill slots 0 to 30. Because of `override`, a placeholder missing from the header stops the
  // build; one in the wrong place shows up at run time, as its own name is recorded where another
  // operation was expected.
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(3) RESERVED_IMPL(6) RESERVED_IMPL(9) RESERVED_IMPL(10)
  RESERVED_IMPL(11) RESERVED_IMPL(16) RESERVED_IMPL(17) RESERVED_IMPL(18) RESERVED_IMPL(19) RESERVED_IMPL(20)
  RESERVED_IMPL(23) RESERVED_IMPL(24) RESERVED_IMPL(25) RESERVED_IMPL(26) RESERVED_IMPL(28) RESERVED_IMPL(29)
  int CONTRACT_CALL RegisterPage(HWND w) override { REC(int, "RegisterPage", w); }
  int CONTRACT_CALL SkinWindow(HWND w, int k) override { REC(int, "SkinWindow", w, k); }
  int CONTRACT_CALL SetResourceModule(HMODULE m) override { REC(int, "SetResourceModule", m); }
  IKitLayout* CONTRACT_CALL GetLayout(HWND w) override { REC(IKitLayout*, "GetLayout", w); }
  // The output pointer is recorded but never written through, so the caller gets no object back.
  // The other test methods with output parameters or buffers behave the same way.
  int CONTRACT_CALL GetSkinObject(HWND w, int k, IKitSkin** o) override { REC(int, "GetSkinObject", w, k, o); }
  IKitFonts* CONTRACT_CALL GetFonts() override { REC(IKitFonts*, "GetFonts"); }
  IKitPictures* CONTRACT_CALL GetPictures() override { REC(IKitPictures*, "GetPictures"); }
  // Recorded as "MessageBox", the string the case table has to use. The Windows headers define
  // MessageBox as a macro, which would rewrite an identifier but leaves a string literal alone.
  int CONTRACT_CALL ShowMessageBox(HWND o, const wchar_t* t, const wchar_t* c, int s) override {
    REC(int, "MessageBox", o, t, c, s);
  }
  int CONTRACT_CALL MessageBoxButtons(HWND o, const wchar_t* t, const wchar_t* c, int n, const KitButton* b,
                                      int s) override {
    REC(int, "MessageBoxButtons", o, t, c, n, b, s);
  }
  IKitImage* CONTRACT_CALL CreateImage() override { REC(IKitImage*, "CreateImage"); }
  // Returns nothing, so it uses REC_VOID and its case in the table sets returnsValue to false.
  void CONTRACT_CALL ReleaseImage(IKitImage** i) override { REC_VOID("ReleaseImage", i); }
  IKitPackage* CONTRACT_CALL GetPackage() override { REC(IKitPackage*, "GetPackage"); }
  HRESULT CONTRACT_CALL CreateXmlDocument(IXMLDOMDocument** o) override { REC(HRESULT, "CreateXmlDocument", o); }
};

struct TestLayout : IKitLayout {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(3)
  int CONTRACT_CALL Anchor(int id, int flags) override { REC(int, "Anchor", id, flags); }
};

struct TestSkin : IKitSkin {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(4) RESERVED_IMPL(6) RESERVED_IMPL(7)
  RESERVED_IMPL(8) RESERVED_IMPL(9) RESERVED_IMPL(10) RESERVED_IMPL(12) RESERVED_IMPL(14) RESERVED_IMPL(15)
  RESERVED_IMPL(16)
  int CONTRACT_CALL SetValue(int v) override { REC(int, "SetValue", v); }
  int CONTRACT_CALL SetText(const wchar_t* t) override { REC(int, "SetText", t); }
  int CONTRACT_CALL SetFlag(int f) override { REC(int, "SetFlag", f); }
  int CONTRACT_CALL SetColour(COLORREF c) override { REC(int, "SetColour", c); }
  int CONTRACT_CALL SetMargins(int a, int b, int c, int d) override { REC(int, "SetMargins", a, b, c, d); }
};

struct TestFonts : IKitFonts {
  HFONT CONTRACT_CALL GetFont(int bold) override { REC(HFONT, "GetFont", bold); }
};

struct TestPictures : IKitPictures {
  RESERVED_IMPL(0) RESERVED_IMPL(1)
  HBITMAP CONTRACT_CALL Load(const wchar_t* p) override { REC(HBITMAP, "Load", p); }
};

struct TestImage : IKitImage {
  RESERVED_IMPL(2) RESERVED_IMPL(6)
  int CONTRACT_CALL IsEmpty() override { REC(int, "IsEmpty"); }
  int CONTRACT_CALL GetSize(SIZE* s) override { REC(int, "GetSize", s); }
  int CONTRACT_CALL LoadFile(const wchar_t* p, int f) override { REC(int, "LoadFile", p, f); }
  int CONTRACT_CALL DrawImageState(HDC dc, const RECT* r, int x, int y, int s) override {
    REC(int, "DrawState", dc, r, x, y, s);
  }
  // Takes the same argument types as DrawImageState, so if these two slots were swapped the stack
  // would still balance and the arguments would still match. Only the recorded name would give it
  // away.
  int CONTRACT_CALL DrawClipped(HDC dc, const RECT* r, int x, int y, int w) override {
    REC(int, "DrawClipped", dc, r, x, y, w);
  }
  int CONTRACT_CALL LoadResource(HMODULE m, int id, const wchar_t* t, int w) override {
    REC(int, "LoadResource", m, id, t, w);
  }
};

struct TestPackage : IKitPackage {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(3)
  int CONTRACT_CALL GetPackedSize(int z, const wchar_t* p) override { REC(int, "GetPackedSize", z, p); }
  int CONTRACT_CALL ReadPacked(int z, const wchar_t* p, void* b, int s) override { REC(int, "ReadPacked", z, p, b, s); }
};

struct TestCaption : IKitCaption {
  RESERVED_IMPL(3) RESERVED_IMPL(4) RESERVED_IMPL(5) RESERVED_IMPL(7) RESERVED_IMPL(9) RESERVED_IMPL(10)
  RESERVED_IMPL(11) RESERVED_IMPL(12) RESERVED_IMPL(13) RESERVED_IMPL(14) RESERVED_IMPL(15)
  void CONTRACT_CALL Release() override { REC_VOID("Release"); }
  int CONTRACT_CALL Attach(HWND w) override { REC(int, "Attach", w); }
  int CONTRACT_CALL SetRect(int l, int t, int r, int b) override { REC(int, "SetRect", l, t, r, b); }
  int CONTRACT_CALL SetCaption(const wchar_t* t) override { REC(int, "SetCaption", t); }
  int CONTRACT_CALL Draw(RECT* o, HDC dc, int a, int b, int c) override { REC(int, "Draw", o, dc, a, b, c); }
  int CONTRACT_CALL TipAt(int x, int y, wchar_t* b, int c) override { REC(int, "TipAt", x, y, b, c); }
};

struct TestSkivra2 : ISkivra2 {
  // Placeholders fill slots 0 to 32, so CreateCaption is expected at 33. If one of them were
  // declared after CreateCaption, slot 33 would record a Reserved name instead.
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(3) RESERVED_IMPL(4) RESERVED_IMPL(5)
  RESERVED_IMPL(6) RESERVED_IMPL(7) RESERVED_IMPL(8) RESERVED_IMPL(9) RESERVED_IMPL(10) RESERVED_IMPL(11)
  RESERVED_IMPL(12) RESERVED_IMPL(13) RESERVED_IMPL(14) RESERVED_IMPL(15) RESERVED_IMPL(16) RESERVED_IMPL(17)
  RESERVED_IMPL(18) RESERVED_IMPL(19) RESERVED_IMPL(20) RESERVED_IMPL(21) RESERVED_IMPL(22) RESERVED_IMPL(23)
  RESERVED_IMPL(24) RESERVED_IMPL(25) RESERVED_IMPL(26) RESERVED_IMPL(27) RESERVED_IMPL(28) RESERVED_IMPL(29)
  RESERVED_IMPL(30) RESERVED_IMPL(31) RESERVED_IMPL(32)
  IKitCaption* CONTRACT_CALL CreateCaption() override { REC(IKitCaption*, "CreateCaption"); }
};

struct TestSkivra3 : ISkivra3 {
  // Slots 0 to 35 are placeholders and the one named operation is at 36. ISkivra3 is numbered on
  // its own from 0; it doesn't continue the slots of ISkivra2.
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(3) RESERVED_IMPL(4) RESERVED_IMPL(5)
  RESERVED_IMPL(6) RESERVED_IMPL(7) RESERVED_IMPL(8) RESERVED_IMPL(9) RESERVED_IMPL(10) RESERVED_IMPL(11)
  RESERVED_IMPL(12) RESERVED_IMPL(13) RESERVED_IMPL(14) RESERVED_IMPL(15) RESERVED_IMPL(16) RESERVED_IMPL(17)
  RESERVED_IMPL(18) RESERVED_IMPL(19) RESERVED_IMPL(20) RESERVED_IMPL(21) RESERVED_IMPL(22) RESERVED_IMPL(23)
  RESERVED_IMPL(24) RESERVED_IMPL(25) RESERVED_IMPL(26) RESERVED_IMPL(27) RESERVED_IMPL(28) RESERVED_IMPL(29)
  RESERVED_IMPL(30) RESERVED_IMPL(31) RESERVED_IMPL(32) RESERVED_IMPL(33) RESERVED_IMPL(34) RESERVED_IMPL(35)
  int CONTRACT_CALL MessageBoxMarked(HWND o, const wchar_t* t, const wchar_t* c, int n, const KitButton* b,
                                     int s) override {
    REC(int, "MessageBoxMarked", o, t, c, n, b, s);
  }
};

TEST(Contracts, UiKit) {
  TestSkivra kit;
  // Only the named slots are called. The placeholders between them are covered indirectly, since
  // moving one shifts the named operations after it. Slot 22 is the void ReleaseImage, hence the
  // false.
  CheckSlots(&kit, {{2, "RegisterPage", {0x10}},
                    {4, "SkinWindow", {0x10, 0}},
                    {5, "SetResourceModule", {0x400000}},
                    {7, "GetLayout", {0x10}},
                    {8, "GetSkinObject", {0x10, 10000, 0x20}},
                    {12, "GetFonts", {}},
                    {13, "GetPictures", {}},
                    {14, "MessageBox", {0x10, 0x20, 0x30, 0x31}},
                    {15, "MessageBoxButtons", {0x10, 0x20, 0x30, 2, 0x40, 0}},
                    {21, "CreateImage", {}},
                    {22, "ReleaseImage", {0x50}, false},
                    {27, "GetPackage", {}},
                    {30, "CreateXmlDocument", {0x60}}});
  TestLayout layout;
  CheckSlots(&layout, {{4, "Anchor", {2003, 3}}});
  TestSkin skin;
  CheckSlots(&skin, {{3, "SetValue", {0xFCFAF7}},
                     {5, "SetText", {0x70}},
                     {11, "SetFlag", {1}},
                     {13, "SetColour", {0xD8E9EC}},
                     {17, "SetMargins", {0, 0, 0, 1}}});
  TestFonts fonts;
  CheckSlots(&fonts, {{0, "GetFont", {1}}});
  TestPictures pictures;
  CheckSlots(&pictures, {{2, "Load", {0x80}}});
  TestImage image;
  CheckSlots(&image, {{0, "IsEmpty", {}},
                      {1, "GetSize", {0x90}},
                      {3, "LoadFile", {0x91, 0}},
                      {4, "DrawState", {0x92, 0x93, 4, 5, 2}},
                      {5, "DrawClipped", {0x92, 0x93, 4, 5, 60}},
                      {7, "LoadResource", {0x400000, 2030, 0x94, 195}}});
  TestPackage package;
  CheckSlots(&package, {{4, "GetPackedSize", {0, 0xA0}}, {5, "ReadPacked", {0, 0xA0, 0xA1, 77}}});
  TestSkivra2 kit2;
  CheckSlots(&kit2, {{33, "CreateCaption", {}}});
  TestCaption caption;
  // SetRect gets four different values so that a change in argument order would show. Release
  // returns void here, unlike the Release of IPageEntry, so its return value isn't checked.
  CheckSlots(&caption, {{0, "Release", {}, false},
                        {1, "Attach", {0x10}},
                        {2, "SetRect", {1, 2, 3, 4}},
                        {6, "SetCaption", {0xB0}},
                        {8, "Draw", {0xB1, 0xB2, 4, 4, 101}},
                        {16, "TipAt", {7, 8, 0xB3, 260}}});
  TestSkivra3 kit3;
  CheckSlots(&kit3, {{36, "MessageBoxMarked", {0x10, 0x20, 0x30, 3, 0x40, 0}}});
  // A button record: the id at 0, 32 wide characters at 4, the next record at 68.
  EXPECT_EQ(sizeof(KitButton), 68u);
  // Callers pass an array of these records with a count, so the layout is part of the contract: 4
  // bytes of id plus 64 of text make 68, with no padding.
  EXPECT_EQ(offsetof(KitButton, text), 4u);
  // 32 characters of 2 bytes each. With a 4-byte wchar_t the text would take 128 bytes and every
  // record after the first would be found in the wrong place.
  EXPECT_EQ(sizeof(KitButton::text), 64u);
}

// ---- common services and localisation ----

struct TestService : ICommonService {
  RESERVED_IMPL(3) RESERVED_IMPL(5) RESERVED_IMPL(6) RESERVED_IMPL(7) RESERVED_IMPL(8) RESERVED_IMPL(9)
  RESERVED_IMPL(10) RESERVED_IMPL(11) RESERVED_IMPL(13)
  int CONTRACT_CALL GetProductId(wchar_t* b, int c) override { REC(int, "GetProductId", b, c); }
  int CONTRACT_CALL GetUserNumber() override { REC(int, "GetUserNumber"); }
  int CONTRACT_CALL GetMachineId(wchar_t* b, int c) override { REC(int, "GetMachineId", b, c); }
  int CONTRACT_CALL SendReport(const wchar_t* a) override { REC(int, "SendReport", a); }
  int CONTRACT_CALL OpenAddress(const wchar_t* a) override { REC(int, "OpenAddress", a); }
  // Only records the call, so the test can run slot 14 without touching the machine.
  int CONTRACT_CALL RestartComputer() override { REC(int, "RestartComputer"); }
};

struct TestPaths : ICommonPaths {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2)
  int CONTRACT_CALL FindFile(int z, const wchar_t* n, wchar_t* b, int c) override { REC(int, "FindFile", z, n, b, c); }
};

struct TestInstance : ICommonInstance {
  // The pointer handed back is just kAnswer and must not be followed. That's why the service and
  // paths interfaces are tested on objects of their own, not through this one.
  ICommonService* CONTRACT_CALL Service() override { REC(ICommonService*, "Service"); }
  ICommonPaths* CONTRACT_CALL Paths() override { REC(ICommonPaths*, "Paths"); }
};

struct TestHistory : IHistoryManager {
  RESERVED_IMPL(0) RESERVED_IMPL(2) RESERVED_IMPL(3)
  int CONTRACT_CALL Commit(int z) override { REC(int, "Commit", z); }
  IHistoryCounter* CONTRACT_CALL GetCounter(const wchar_t* n, int c) override { REC(IHistoryCounter*, "GetCounter", n, c); }
};

struct TestCounter : IHistoryCounter {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2)
  int CONTRACT_CALL Add(int n) override { REC(int, "Add", n); }
};

struct TestLexora : ILexora {
  RESERVED_IMPL(0) RESERVED_IMPL(1) RESERVED_IMPL(2) RESERVED_IMPL(3) RESERVED_IMPL(5) RESERVED_IMPL(6)
  RESERVED_IMPL(10)
  int CONTRACT_CALL GetLanguageId() override { REC(int, "GetLanguageId"); }
  int CONTRACT_CALL GetLanguageName(wchar_t* b, int c) override { REC(int, "GetLanguageName", b, c); }
  int CONTRACT_CALL SetBaseFolder(const wchar_t* f) override { REC(int, "SetBaseFolder", f); }
  int CONTRACT_CALL GetResourceModule(const wchar_t* p, int id, int k, wchar_t* b, int c) override {
    REC(int, "GetResourceModule", p, id, k, b, c);
  }
  int CONTRACT_CALL GetCodePage() override { REC(int, "GetCodePage"); }
};

TEST(Contracts, CommonServicesAndLocalisation) {
  TestInstance instance;
  // Each interface gets its own object because each has its own table, with slots counted from 0.
  CheckSlots(&instance, {{0, "Service", {}}, {1, "Paths", {}}});
  TestService service;
  CheckSlots(&service, {{0, "GetProductId", {0x10, 260}},
                        {1, "GetUserNumber", {}},
                        {2, "GetMachineId", {0x10, 260}},
                        {4, "SendReport", {0x20}},
                        {12, "OpenAddress", {0x30}},
                        {14, "RestartComputer", {}}});
  TestPaths paths;
  CheckSlots(&paths, {{3, "FindFile", {0, 0x40, 0x41, 1024}}});
  TestHistory history;
  CheckSlots(&history, {{1, "Commit", {0}}, {4, "GetCounter", {0x50, 1}}});
  TestCounter counter;
  CheckSlots(&counter, {{3, "Add", {9}}});
  TestLexora lexora;
  CheckSlots(&lexora, {{4, "GetLanguageId", {}},
                       {7, "GetLanguageName", {0x60, 260}},
                       {8, "SetBaseFolder", {0x61}},
                       {9, "GetResourceModule", {0x62, 2052, 0, 0x63, 1024}},
                       {11, "GetCodePage", {}}});
}

// ---- detection engine ----

struct TestControl : IAntiPluginControl {
  RESERVED_IMPL(6)
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  // Nothing is stored through `o`, so the test can give 0x11 as its address.
  int CONTRACT_CALL QueryNamed(const wchar_t* n, void** o) override { REC(int, "QueryNamed", n, o); }
  int CONTRACT_CALL Initialise() override { REC(int, "Initialise"); }
  int CONTRACT_CALL SetOption(int o) override { REC(int, "SetOption", o); }
  int CONTRACT_CALL TypeCount() override { REC(int, "TypeCount"); }
  int CONTRACT_CALL GetType(int i, IAntiPluginType** o) override { REC(int, "GetType", i, o); }
  int CONTRACT_CALL ResetCache() override { REC(int, "ResetCache"); }
  int CONTRACT_CALL SetRestartMode(int m) override { REC(int, "SetRestartMode", m); }
  int CONTRACT_CALL SendText(const wchar_t* t, int l) override { REC(int, "SendText", t, l); }
  int CONTRACT_CALL Signal() override { REC(int, "Signal"); }
};

struct TestType : IAntiPluginType {
  RESERVED_IMPL(3) RESERVED_IMPL(4) RESERVED_IMPL(5) RESERVED_IMPL(8)
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  int CONTRACT_CALL QueryNamed(const wchar_t* n, void** o) override { REC(int, "QueryNamed", n, o); }
  int CONTRACT_CALL GetProperty(const wchar_t* n, wchar_t* b, int c) override { REC(int, "GetProperty", n, b, c); }
  int CONTRACT_CALL EntryCount() override { REC(int, "EntryCount"); }
  int CONTRACT_CALL GetEntry(int i, IAntiPluginEntry** o) override { REC(int, "GetEntry", i, o); }
  // The callback is recorded as a 32-bit address and never called. Its own argument list is
  // checked in ExportsAndCallbacks.
  int CONTRACT_CALL Enumerate(AntiPluginProgress p, void* c) override { REC(int, "Enumerate", p, c); }
};

struct TestEntry : IAntiPluginEntry {
  RESERVED_IMPL(1) RESERVED_IMPL(7) RESERVED_IMPL(8) RESERVED_IMPL(9)
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  int CONTRACT_CALL GetProperty(const wchar_t* n, wchar_t* b, int c) override { REC(int, "GetProperty", n, b, c); }
  unsigned CONTRACT_CALL Flags() override { REC(unsigned, "Flags"); }
  int CONTRACT_CALL Clean(int z) override { REC(int, "Clean", z); }
  int CONTRACT_CALL Trust() override { REC(int, "Trust"); }
  int CONTRACT_CALL IsTrusted() override { REC(int, "IsTrusted"); }
  int CONTRACT_CALL GetStrings(const char* n, wchar_t* b, int* l, int* c) override { REC(int, "GetStrings", n, b, l, c); }
  int CONTRACT_CALL SetDecision(int d) override { REC(int, "SetDecision", d); }
};

struct TestCollection : IAntiPluginSafeEntryCollection {
  RESERVED_IMPL(1)
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  int CONTRACT_CALL Count() override { REC(int, "Count"); }
  int CONTRACT_CALL Get(int i, IAntiPluginSafeEntry** o) override { REC(int, "Get", i, o); }
};

struct TestSafeEntry : IAntiPluginSafeEntry {
  RESERVED_IMPL(1)
  int CONTRACT_CALL Release() override { REC(int, "Release"); }
  int CONTRACT_CALL GetProperty(const wchar_t* n, wchar_t* b, int c) override { REC(int, "GetProperty", n, b, c); }
  int CONTRACT_CALL GetTime(SYSTEMTIME* t) override { REC(int, "GetTime", t); }
  int CONTRACT_CALL Untrust() override { REC(int, "Untrust"); }
};

struct TestLogUpload : IAntiLogUpload {
  int CONTRACT_CALL Upload(const char* t, int l) override { REC(int, "Upload", t, l); }
};

TEST(Contracts, DetectionEngine) {
  TestControl control;
  // Names such as Release, QueryNamed and GetProperty occur in several of these interfaces. The
  // recorded name doesn't say which interface answered; that follows from the object whose table
  // is read.
  CheckSlots(&control, {{0, "Release", {}},
                        {1, "QueryNamed", {0x10, 0x11}},
                        {2, "Initialise", {}},
                        {3, "SetOption", {88}},
                        {4, "TypeCount", {}},
                        {5, "GetType", {3, 0x12}},
                        {7, "ResetCache", {}},
                        {8, "SetRestartMode", {4}},
                        {9, "SendText", {0x13, 5}},
                        {10, "Signal", {}}});
  TestType type;
  CheckSlots(&type, {{0, "Release", {}},
                     {1, "QueryNamed", {0x20, 0x21}},
                     {2, "GetProperty", {0x22, 0x23, 260}},
                     {6, "EntryCount", {}},
                     {7, "GetEntry", {4, 0x24}},
                     {9, "Enumerate", {0x25, 0x26}}});
  TestEntry entry;
  CheckSlots(&entry, {{0, "Release", {}},
                      {2, "GetProperty", {0x30, 0x31, 5}},
                      {3, "Flags", {}},
                      {4, "Clean", {0}},
                      {5, "Trust", {}},
                      {6, "IsTrusted", {}},
                      {10, "GetStrings", {0x32, 0x33, 0x34, 0x35}},
                      {11, "SetDecision", {3}}});
  TestCollection collection;
  CheckSlots(&collection, {{0, "Release", {}}, {2, "Count", {}}, {3, "Get", {1, 0x40}}});
  TestSafeEntry safe;
  CheckSlots(&safe, {{0, "Release", {}}, {2, "GetProperty", {0x50, 0x51, 260}}, {3, "GetTime", {0x52}}, {4, "Untrust", {}}});
  TestLogUpload upload;
  CheckSlots(&upload, {{0, "Upload", {0x60, 26}}});
}

// ---- exported entry points and callbacks ----

// A __stdcall function of exactly the contract's type, recording its arguments.
template <typename Fn>
struct Probe;
// Takes the return and argument types from the function pointer type, so the generated function
// pops exactly what the declaration says. The primary template has no definition, so a type that
// doesn't match this form fails to compile.
template <typename R, typename... A>
struct Probe<R(__stdcall*)(A...)> {
  // Static, so no object pointer comes before the arguments. An argument wider than 32 bits is
  // rejected at compile time by the static_assert in Word.
  static R __stdcall Call(A... args) {
    recorder::Note("fn", args...);
    // With a void R the return is discarded at compile time; otherwise it wouldn't compile, as
    // As<void> has no value to give.
    if constexpr (!std::is_void_v<R>) return recorder::As<R>(kAnswer);
  }
};

// Checks the declared type of a function, not a real export: the call goes to a Probe built from
// Fn, and no module is loaded. `what` only labels failures. The return value isn't compared, so
// functions returning void need no special case.
template <typename Fn>
void CheckFunction(const char* what, std::vector<std::uint32_t> args) {
  SCOPED_TRACE(what);
  Fn fn = &Probe<Fn>::Call;
  Calls().clear();
  rawcall::Result r = rawcall::CallWords(reinterpret_cast<const void*>(fn), args);
  EXPECT_EQ(r.stackError, 0) << "argument count differs from the contract";
  // Stops here on failure because the next line reads element 0.
  ASSERT_EQ(Calls().size(), 1u);
  EXPECT_EQ(Calls()[0].args, args);
}

TEST(Contracts, ExportsAndCallbacks) {
  // An empty list pushes nothing, and the callee must then pop nothing. If a type listed with {}
  // took one argument, the balance would be 4 and the recorded argument list would not be empty.
  CheckFunction<CreateBrambixPageEntryFn>("CreateBrambixPageEntry", {0x10, 0x20});
  CheckFunction<IsSupportedFn>("IsSupported", {});
  CheckFunction<FilterDllMsgFn>("FilterDllMsg", {0x30});
  CheckFunction<ProcessDllIdleFn>("ProcessDllIdle", {});
  CheckFunction<GetSkivraFn>("GetSkivra", {});
  CheckFunction<GetSkivra2Fn>("GetSkivra2", {});
  CheckFunction<GetSkivra3Fn>("GetSkivra3", {});
  CheckFunction<GetOrvCommonInstanceFn>("GetOrvCommonInstance", {});
  CheckFunction<GetOrvProductHistoryManagerFn>("GetOrvProductHistoryManager", {});
  CheckFunction<CreateLexoraFn>("CreateLexora", {0x40});
  CheckFunction<AntiWare_CreatePluginControlFn>("AntiWare_CreatePluginControl", {});
  // Five arguments, so 20 bytes to pop. This is the callback type that IAntiPluginType::Enumerate
  // takes.
  CheckFunction<AntiPluginProgress>("progress", {0x50, 0, 0x51, 3, 9});
  CheckFunction<EngLib_InitFn>("EngLib_Init", {0x60});
}

TEST(Contracts, DetailEngineTable) {
  // Holds the last byte taken by the entry before. Starting at 0 means an offset of 0 is rejected,
  // so with the alignment check the first entry can be at 4 at the earliest.
  int previous = 0;
  for (int offset : kKelpraTableOffsets) {
    // Entries must rise without overlapping. After an entry at 8, `previous` is 11, so 12 passes
    // while a repeated 8 fails.
    EXPECT_GT(offset, previous);
    EXPECT_EQ(offset % 4, 0);
    // The whole 4-byte entry has to fit: in a table of 16 bytes an offset of 12 passes (12 + 4 =
    // 16) and 16 does not.
    EXPECT_LE(offset + 4, kKelpraTableSize);
    previous = offset + 3;
  }
  // Going through a set counts distinct names, so an export listed twice in place of another would
  // give 12 and fail.
  EXPECT_EQ(std::set<std::string>(std::begin(kKelpraExports), std::end(kKelpraExports)).size(), 13u);
}

}  // namespace
