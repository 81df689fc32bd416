// What the browser object CIEWndAx answers when called through its interfaces: its identity, the
// window.external names and methods, the host-UI questions, and the event sink.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include "dialogs/IEWndAx.h"
#include "framework/ComPtr.h"
#include "tests/dialogs_vote/VoteTestSupport.h"

namespace {

using dialogs::CIEWndAx;

// Calls the COM methods of CIEWndAx directly, with no browser created. Each test builds its own
// object on the stack, so its reference count starts at 1 and the counts expected below follow
// from that. Where an effect on the parent window matters, the test also creates the host under a
// RecordingParent and checks what that parent recorded. Script calls take one path:
// ScriptArguments builds the parameters and Call hands them to Invoke by number.
struct Interface {
  const char* name;
  const IID* iid;
};

TEST(IEWndAx, AnswersItsThreeInterfacesWithItselfAndNoOthers) {
  CIEWndAx ax;
  IUnknown* self = static_cast<IDocHostUIHandlerDispatch*>(&ax);
  // One pointer can serve all three, since IDocHostUIHandlerDispatch derives from IDispatch and
  // that from IUnknown.
  for (const Interface& i : {Interface{"IUnknown", &IID_IUnknown}, Interface{"IDispatch", &IID_IDispatch},
                             Interface{"IDocHostUIHandlerDispatch", &IID_IDocHostUIHandlerDispatch}}) {
    void* out = nullptr;
    EXPECT_EQ(ax.QueryInterface(*i.iid, &out), S_OK) << i.name;
    EXPECT_EQ(out, self) << i.name;
    // A successful QueryInterface adds a reference, which is given back here.
    if (out) static_cast<IUnknown*>(out)->Release();
  }
  for (const Interface& i :
       {Interface{"IDocHostUIHandler", &IID_IDocHostUIHandler}, Interface{"DWebBrowserEvents2", &DIID_DWebBrowserEvents2},
        Interface{"IOleClientSite", &IID_IOleClientSite}, Interface{"IConnectionPointContainer", &IID_IConnectionPointContainer},
        Interface{"IPersist", &IID_IPersist}}) {
    // The dummy value makes the null check below meaningful: it passes only if QueryInterface
    // clears the pointer when it refuses.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(ax.QueryInterface(*i.iid, &out), E_NOINTERFACE) << i.name;
    EXPECT_EQ(out, nullptr) << i.name;
  }
  EXPECT_EQ(ax.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

TEST(IEWndAx, EventSinkIsAnInterfacePointerOfItsOwn) {
  CIEWndAx ax;
  IDispatch* sink = ax.EventSink();
  ASSERT_NE(sink, nullptr);
  EXPECT_NE(static_cast<void*>(sink), static_cast<void*>(static_cast<IDocHostUIHandlerDispatch*>(&ax)));
  // The sink answers even IUnknown with its own pointer, so by COM's identity rule it counts as a
  // different object from ax, although the two share one reference count.
  for (const IID* iid : {&IID_IUnknown, &IID_IDispatch, &DIID_DWebBrowserEvents2}) {
    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(*iid, &out), S_OK);
    EXPECT_EQ(out, sink);
    if (out) sink->Release();
  }
  void* out = nullptr;
  // The separation holds both ways: the sink does not lead to the host-UI interface, just as the
  // object itself refuses DWebBrowserEvents2.
  EXPECT_EQ(sink->QueryInterface(IID_IDocHostUIHandlerDispatch, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(IEWndAx, ReferenceCountingNeverFreesTheObject) {
  CIEWndAx ax;
  EXPECT_EQ(ax.AddRef(), 2u);
  EXPECT_EQ(ax.EventSink()->AddRef(), 3u);  // one count for both faces
  EXPECT_EQ(ax.EventSink()->Release(), 2u);
  EXPECT_EQ(ax.Release(), 1u);
  // Reaching 0 would make an ordinary COM object delete itself. This one lives on the stack, so a
  // delete here would corrupt memory; the calls that follow show it still works and counts up from
  // 0 again.
  EXPECT_EQ(ax.Release(), 0u);
  // Still alive and answering.
  DWORD flags = 0, doubleClick = 0;
  EXPECT_EQ(ax.GetHostInfo(&flags, &doubleClick), S_OK);
  EXPECT_EQ(ax.AddRef(), 1u);
}

TEST(IEWndAx, NameLookupIgnoresCaseAlwaysSucceeds) {
  CIEWndAx ax;
  struct Name {
    const wchar_t* name;
    DISPID id;
  };
  // An unknown name gives -1 (DISPID_UNKNOWN) while the call still returns S_OK. The last row
  // shows that a known name followed by an extra letter is no match.
  const Name names[] = {
      {L"ExternalCommand", 501}, {L"registeruserresult", 502}, {L"WOWCALLINTERFACE", 503}, {L"VirusSaveKey", 504},
      {L"PostReport", 505},      {L"executeViruscommand", 506}, {L"GetReportPath", 507},    {L"downantivirus", 508},
      {L"RunProgram", -1},       {L"", -1},                     {L"GetReportPathX", -1},
  };
  for (const Name& n : names) {
    LPOLESTR name = const_cast<LPOLESTR>(n.name);
    // Starts at a value no row expects, so an id that was never written fails the comparison.
    DISPID id = 12345;
    EXPECT_EQ(ax.GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK) << votetest::Utf8(n.name);
    EXPECT_EQ(id, n.id) << votetest::Utf8(n.name);
  }
  // Several names at once: each gets its own answer.
  LPOLESTR several[] = {const_cast<LPOLESTR>(L"downAntiVirus"), const_cast<LPOLESTR>(L"nothing"),
                        const_cast<LPOLESTR>(L"GETREPORTPATH")};
  DISPID ids[3] = {};
  EXPECT_EQ(ax.GetIDsOfNames(IID_NULL, several, 3, LOCALE_USER_DEFAULT, ids), S_OK);
  EXPECT_EQ(ids[0], 508);
  EXPECT_EQ(ids[1], -1);
  EXPECT_EQ(ids[2], 507);
}

// Dispatch parameters in script order (stored last to first, as the dispatch convention has it).
class ScriptArguments {
 public:
  // Appends a null object. The tests here put it first, so the arguments they are about start at
  // the second place.
  ScriptArguments& Object() {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_DISPATCH;
    V_DISPATCH(&v) = nullptr;
    values_.push_back(v);
    return *this;
  }
  ScriptArguments& Int(int n) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_I4;
    V_I4(&v) = n;
    values_.push_back(v);
    return *this;
  }
  // SysAllocString copies the text, and the copy belongs to values_ until the destructor frees it.
  ScriptArguments& Text(const wchar_t* s) {
    VARIANT v;
    ::VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = ::SysAllocString(s);
    values_.push_back(v);
    return *this;
  }
  ~ScriptArguments() {
    // Only values_ is cleared. reversed_ holds bitwise copies of the same VARIANTs, so clearing it
    // too would free each string twice.
    for (VARIANT& v : values_) ::VariantClear(&v);
  }
  // Rebuilds the reversed copy on each call: Object, Int(3), Text gives rgvarg[0] the text,
  // rgvarg[1] the 3 and rgvarg[2] the object. The result points into this builder, so it must not
  // outlive it, and an argument added later shows up only after another call.
  DISPPARAMS* params() {
    reversed_.assign(values_.rbegin(), values_.rend());
    params_.rgvarg = reversed_.empty() ? nullptr : reversed_.data();
    params_.cArgs = static_cast<UINT>(reversed_.size());
    return &params_;
  }

 private:
  std::vector<VARIANT> values_, reversed_;
  DISPPARAMS params_{};
};

// Invokes as a plain method call, without asking for exception details or the index of a bad
// argument. Both params and result may be null, and some tests rely on that.
HRESULT Call(CIEWndAx& ax, DISPID id, DISPPARAMS* params, VARIANT* result) {
  return ax.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, params, result, nullptr, nullptr);
}

TEST(IEWndAx, GetReportPathReturnsAnEmptyString) {
  CIEWndAx ax;
  ScriptArguments args;
  args.Object().Int(3).Text(L"C:\\x");
  fw::Variant result;
  EXPECT_EQ(Call(ax, 507, args.params(), result.get()), S_OK);
  ASSERT_EQ(V_VT(result.get()), VT_BSTR);
  // A null BSTR also counts as an empty string and SysStringLen gives 0 for it, so this check is
  // what proves that a string was really allocated.
  ASSERT_NE(V_BSTR(result.get()), nullptr);
  EXPECT_EQ(::SysStringLen(V_BSTR(result.get())), 0u);
  // Without a place for the result it still succeeds.
  EXPECT_EQ(Call(ax, 507, args.params(), nullptr), S_OK);
}

TEST(IEWndAx, MethodsWithoutEffectAndUnknownIdsSucceedQuietly) {
  votetest::RecordingParent parent;
  CIEWndAx ax;
  ASSERT_TRUE(ax.CreateHost(parent.hwnd(), RECT{0, 0, 100, 100}));
  ScriptArguments args;
  args.Object().Int(1).Int(2);
  // 500 and 509 lie just outside the known range 501 to 508, and -1 is what the name lookup gives
  // for an unknown name. 507 and 508 are left out because they have results of their own, tested
  // separately.
  for (DISPID id : {501, 502, 503, 504, 505, 506, 500, 509, -1, 0, 259}) {
    fw::Variant result;
    EXPECT_EQ(Call(ax, id, args.params(), result.get()), S_OK) << id;
    EXPECT_EQ(V_VT(result.get()), VT_EMPTY) << id;
    // Missing parameters must be tolerated too, so the id has to be handled without reading params
    // first.
    EXPECT_EQ(Call(ax, id, nullptr, nullptr), S_OK) << id;
  }
  // The condition never holds, so the wait runs out its time and gives a wrongly posted message
  // the chance to arrive.
  votetest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_TRUE(parent.records.empty());
}

TEST(IEWndAx, DownAntiVirusPostsItsNumberToTheHostParent) {
  votetest::RecordingParent parent;
  CIEWndAx ax;
  // Without a host window there is nobody to tell.
  {
    ScriptArguments args;
    // This 5 must be dropped, not kept for later: the records checked at the end hold only 7 and
    // 12.
    args.Object().Int(5).Text(L"x");
    EXPECT_EQ(Call(ax, 508, args.params(), nullptr), S_OK);
  }
  ASSERT_TRUE(ax.CreateHost(parent.hwnd(), RECT{0, 0, 100, 100}));
  {
    ScriptArguments args;
    args.Object().Int(7).Text(L"http://example/");
    EXPECT_EQ(Call(ax, 508, args.params(), nullptr), S_OK);
  }
  {
    ScriptArguments args;  // a number the script passed as text
    args.Object().Text(L"12").Text(L"");
    EXPECT_EQ(Call(ax, 508, args.params(), nullptr), S_OK);
  }
  // Text that does not convert must not be posted as 0 either; any such message would raise the
  // final count above two.
  for (auto* bad : {L"not a number", L""}) {  // wrong kinds: nothing, no error
    ScriptArguments args;
    args.Object().Text(bad).Text(L"");
    EXPECT_EQ(Call(ax, 508, args.params(), nullptr), S_OK);
  }
  {
    ScriptArguments args;  // too few arguments
    args.Object();
    EXPECT_EQ(Call(ax, 508, args.params(), nullptr), S_OK);
  }
  // Posted, not sent: nothing has arrived before the messages are pumped.
  EXPECT_TRUE(parent.records.empty());
  // The first wait ends as soon as both expected messages are in; the second leaves time for a
  // surplus one, which the exact count would then catch.
  votetest::PumpUntil([&] { return parent.records.size() >= 2; }, std::chrono::milliseconds(60000));
  votetest::PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  ASSERT_EQ(parent.records.size(), 2u);
  EXPECT_EQ(parent.records[0].message, 1281u);
  EXPECT_EQ(parent.records[0].w, 7u);
  EXPECT_EQ(parent.records[1].message, 1281u);
  EXPECT_EQ(parent.records[1].w, 12u);
}

TEST(IEWndAx, HostInfoAddsItsFlags) {
  CIEWndAx ax;
  // The flags are combined with OR, so bits the caller already set survive: 0x1 becomes 0x24009F
  // and 0x40000000 becomes 0x4024009E.
  for (DWORD given : {0x0u, 0x1u, 0x40000000u}) {
    DWORD flags = given, doubleClick = 7;
    EXPECT_EQ(ax.GetHostInfo(&flags, &doubleClick), S_OK);
    EXPECT_EQ(flags, given | 0x24009Eu);
    EXPECT_EQ(doubleClick, 7u);
  }
  // Ties the number to its named flags: the five low ones add up to 0x9E (2 + 4 + 8 + 0x10 +
  // 0x80), the theme flag adds 0x40000 and the outer border flag 0x200000.
  EXPECT_EQ(0x24009Eu, static_cast<DWORD>(DOCHOSTUIFLAG_DISABLE_HELP_MENU | DOCHOSTUIFLAG_NO3DBORDER |
                                         DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DISABLE_SCRIPT_INACTIVE |
                                         DOCHOSTUIFLAG_FLAT_SCROLLBAR | DOCHOSTUIFLAG_THEME |
                                         DOCHOSTUIFLAG_NO3DOUTERBORDER));
}

TEST(IEWndAx, ContextMenuIsLeftToTheBrowserOnlyInTextBoxes) {
  CIEWndAx ax;
  votetest::FakeElement textBox(L"INPUT", L"text"), upperTextBox(L"input", L"TEXT"), password(L"INPUT", L"password"),
      checkbox(L"INPUT", L"checkbox"), area(L"TEXTAREA", L"textarea"), divWithType(L"DIV", L"text"),
      noType(L"INPUT", L"");
  struct Case {
    const char* name;
    DWORD menu;
    IDispatch* hit;
    bool browserMenu;
  };
  // Both conditions are needed for the browser's menu: the control menu was asked for, and the
  // element hit is an INPUT of type text, in either letter case.
  const Case cases[] = {
      {"text box", CONTEXT_MENU_CONTROL, &textBox, true},
      {"text box, other case", CONTEXT_MENU_CONTROL, &upperTextBox, true},
      {"password box", CONTEXT_MENU_CONTROL, &password, false},
      {"check box", CONTEXT_MENU_CONTROL, &checkbox, false},
      {"text area", CONTEXT_MENU_CONTROL, &area, false},
      {"not an input", CONTEXT_MENU_CONTROL, &divWithType, false},
      {"input without type", CONTEXT_MENU_CONTROL, &noType, false},
      {"nothing hit", CONTEXT_MENU_CONTROL, nullptr, false},
      {"page menu over a text box", CONTEXT_MENU_DEFAULT, &textBox, false},
      {"text selection menu", CONTEXT_MENU_TEXTSELECT, &textBox, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialogs::IsTextBoxContextMenu(c.menu, c.hit), c.browserMenu) << c.name;
    // Starts as a failure so that a handler which returns S_OK without writing its answer is
    // noticed.
    HRESULT answer = E_FAIL;
    // E_NOTIMPL leaves the menu to the browser, while S_OK together with an answer of S_OK
    // suppresses it.
    const HRESULT hr = ax.ShowContextMenu(c.menu, 10, 20, nullptr, c.hit, &answer);
    if (c.browserMenu) {
      EXPECT_EQ(hr, E_NOTIMPL) << c.name;
    } else {
      EXPECT_EQ(hr, S_OK) << c.name;
      EXPECT_EQ(answer, S_OK) << c.name;  // return value 0: no menu
    }
  }
}

TEST(IEWndAx, ExternalIsTheObjectItself) {
  CIEWndAx ax;
  IDispatch* external = nullptr;
  EXPECT_EQ(ax.GetExternal(&external), S_OK);
  EXPECT_EQ(external, static_cast<IDispatch*>(static_cast<IDocHostUIHandlerDispatch*>(&ax)));
  // The count is 1 from construction, 2 after GetExternal and 3 after this AddRef; the two
  // releases below bring it back to 1.
  EXPECT_EQ(ax.AddRef(), 3u) << "GetExternal hands out a reference";
  ax.Release();
  external->Release();
  EXPECT_EQ(ax.GetExternal(nullptr), E_POINTER);
}

TEST(IEWndAx, TranslateUrlRemembersTheAddressAndTranslatesNothing) {
  CIEWndAx ax;
  fw::Bstr in(L"http://127.0.0.1/vote?x=1");
  BSTR out = reinterpret_cast<BSTR>(1);
  EXPECT_TRUE(FAILED(ax.TranslateUrl(0, in.get(), &out)));
  EXPECT_EQ(out, nullptr);
  // The address is stored even though the call itself reports failure.
  EXPECT_EQ(ax.LastOfferedAddress(), L"http://127.0.0.1/vote?x=1");
}

TEST(IEWndAx, TheOtherHostQuestionsAreNotImplemented) {
  CIEWndAx ax;
  HRESULT answer = 0x1234;
  EXPECT_EQ(ax.ShowUI(1, nullptr, nullptr, nullptr, nullptr, &answer), E_NOTIMPL);
  EXPECT_EQ(ax.HideUI(), E_NOTIMPL);
  EXPECT_EQ(ax.UpdateUI(), E_NOTIMPL);
  EXPECT_EQ(ax.EnableModeless(VARIANT_TRUE), E_NOTIMPL);
  EXPECT_EQ(ax.OnDocWindowActivate(VARIANT_TRUE), E_NOTIMPL);
  EXPECT_EQ(ax.OnFrameWindowActivate(VARIANT_TRUE), E_NOTIMPL);
  EXPECT_EQ(ax.ResizeBorder(0, 0, 10, 10, nullptr, VARIANT_TRUE), E_NOTIMPL);
  EXPECT_EQ(ax.TranslateAccelerator(0, WM_KEYDOWN, VK_F5, 0, nullptr, 0, &answer), E_NOTIMPL);
  // Output pointers are cleared even when the method is not implemented, so a caller that frees or
  // releases them regardless does not touch a stale value.
  BSTR key = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(ax.GetOptionKeyPath(&key, 0), E_NOTIMPL);
  EXPECT_EQ(key, nullptr);
  IUnknown* replacement = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(ax.GetDropTarget(nullptr, &replacement), E_NOTIMPL);
  EXPECT_EQ(replacement, nullptr);
  replacement = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(ax.FilterDataObject(nullptr, &replacement), E_NOTIMPL);
  EXPECT_EQ(replacement, nullptr);
  UINT count = 9;
  // A count of 0 says there is no type information, which is why GetTypeInfo fails below.
  EXPECT_EQ(ax.GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_TRUE(FAILED(ax.GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)));
  EXPECT_EQ(info, nullptr);
}

TEST(IEWndAx, DocumentCompleteWithoutABrowserDoesNothing) {
  votetest::RecordingParent parent;
  CIEWndAx ax;
  ASSERT_TRUE(ax.CreateHost(parent.hwnd(), RECT{0, 0, 100, 100}));
  votetest::FakeElement other(L"x", L"y");
  VARIANT args[2];
  ::VariantInit(&args[0]);
  ::VariantInit(&args[1]);
  // Arguments are stored last to first, so args[1] is the event's first parameter, the window
  // object, and args[0], the address, stays empty.
  V_VT(&args[1]) = VT_DISPATCH;
  V_DISPATCH(&args[1]) = &other;
  DISPPARAMS params{args, nullptr, 2, 0};
  EXPECT_EQ(ax.EventSink()->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr,
                                   nullptr),
            S_OK);
  // No pumping is needed: the completion message is sent rather than posted, so it would already
  // be here.
  EXPECT_TRUE(parent.records.empty());
}

}  // namespace
