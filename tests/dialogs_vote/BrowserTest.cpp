// The real browser control in CIEWndAx's host window: created and activated in place, wired to the
// host-UI handler and the event sink, navigating to a loopback server, reporting the top-level
// document's completion, and letting go of everything when destroyed.
#include <gtest/gtest.h>

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmhst.h>

#include "dialogs/AxHostWindow.h"
#include "dialogs/IEWndAx.h"
#include "framework/ComPtr.h"
#include "tests/dialogs_vote/LoopbackServer.h"
#include "tests/dialogs_vote/VoteTestSupport.h"

namespace {

using namespace std::chrono_literals;

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ax_.CreateHost(parent_.hwnd(), RECT{2, 26, 302, 226}));
    ASSERT_TRUE(ax_.CreateBrowser());
    ASSERT_NE(ax_.Browser(), nullptr);
  }

  // The document-complete event as the browser fires it: (window object, address).
  HRESULT FireDocumentComplete(IUnknown* window) {
    VARIANT address;
    ::VariantInit(&address);
    V_VT(&address) = VT_BSTR;
    V_BSTR(&address) = ::SysAllocString(L"http://ignored/");
    VARIANT addressRef;
    ::VariantInit(&addressRef);
    V_VT(&addressRef) = VT_VARIANT | VT_BYREF;
    V_VARIANTREF(&addressRef) = &address;
    VARIANT args[2];
    args[0] = addressRef;
    ::VariantInit(&args[1]);
    V_VT(&args[1]) = VT_DISPATCH;
    V_DISPATCH(&args[1]) = static_cast<IDispatch*>(static_cast<void*>(window));
    DISPPARAMS params{args, nullptr, 2, 0};
    const HRESULT hr = ax_.EventSink()->Invoke(DISPID_DOCUMENTCOMPLETE, IID_NULL, LOCALE_USER_DEFAULT,
                                               DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    ::VariantClear(&address);
    return hr;
  }

  votetest::RecordingParent parent_;
  dialogs::CIEWndAx ax_;
};

TEST_F(BrowserTest, IsActivatedInPlaceInsideTheHostWindow) {
  HWND host = ax_.HostWindow();
  EXPECT_EQ(::GetParent(host), parent_.hwnd());
  wchar_t className[64] = L"";
  ::GetClassNameW(host, className, 64);
  EXPECT_STREQ(className, L"AtlAxWin90");
  const LONG_PTR style = ::GetWindowLongPtrW(host, GWL_STYLE);
  EXPECT_EQ(style & (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
  EXPECT_EQ(::GetWindowLongPtrW(host, GWL_EXSTYLE), 0);
  // The control's own window is a child of the host.
  EXPECT_NE(::GetWindow(host, GW_CHILD), nullptr);
  EXPECT_TRUE(ax_.IsSinkConnected());

  // The host's container hands the browser's host-UI questions to this object.
  auto ui = fw::ComPtr<IUnknown>::Share(dialogs::AxHostContainer(host)).query<IDocHostUIHandler>(IID_IDocHostUIHandler);
  ASSERT_TRUE(ui);
  fw::ComPtr<IDispatch> external;
  EXPECT_EQ(ui->GetExternal(external.put()), S_OK);
  EXPECT_EQ(external.get(), static_cast<IDispatch*>(static_cast<IDocHostUIHandlerDispatch*>(&ax_)));
}

TEST_F(BrowserTest, NavigationReachesTheServer) {
  votetest::LoopbackServer server;
  ASSERT_NE(server.port(), 0);
  const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/vote?name=a+b%26&id=3";
  EXPECT_EQ(ax_.Navigate(address), S_OK);
  ASSERT_TRUE(server.WaitForRequest(60s));
  EXPECT_EQ(server.Requests()[0].rfind("GET /vote?name=a+b%26&id=3 HTTP/1.", 0), 0u) << server.Requests()[0];
  fw::Bstr location;
  ASSERT_EQ(ax_.Browser()->get_LocationURL(location.put()), S_OK);
  EXPECT_EQ(std::wstring(location.c_str()), address);
}

TEST_F(BrowserTest, DocumentCompleteOfTheTopLevelDocumentSendsTheLocation) {
  votetest::LoopbackServer server;
  ASSERT_NE(server.port(), 0);
  const std::wstring address = L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/done";
  ASSERT_EQ(ax_.Navigate(address), S_OK);
  ASSERT_TRUE(server.WaitForRequest(60s));
  fw::Bstr location;
  ASSERT_EQ(ax_.Browser()->get_LocationURL(location.put()), S_OK);
  EXPECT_EQ(std::wstring(location.c_str()), address);

  // A frame's window object is another object: nothing.
  votetest::FakeElement frame(L"IFRAME", L"");
  EXPECT_EQ(FireDocumentComplete(&frame), S_OK);
  EXPECT_EQ(FireDocumentComplete(nullptr), S_OK);
  EXPECT_TRUE(parent_.records.empty());

  // The browser itself, reached through another of its interfaces: same object, so it counts.
  auto browserDispatch = fw::ComPtr<IWebBrowser2>::Share(ax_.Browser()).query<IDispatch>(IID_IDispatch);
  ASSERT_TRUE(browserDispatch);
  EXPECT_EQ(FireDocumentComplete(browserDispatch.get()), S_OK);
  ASSERT_EQ(parent_.records.size(), 1u) << "sent, so it has arrived when the call returns";
  EXPECT_EQ(parent_.records[0].message, 1279u);
  EXPECT_EQ(parent_.records[0].w, 0u);
  EXPECT_EQ(parent_.records[0].text, std::wstring(location.c_str()));

  // A new window is left to the browser.
  DISPPARAMS none{};
  EXPECT_EQ(ax_.EventSink()->Invoke(DISPID_NEWWINDOW2, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr,
                                    nullptr, nullptr),
            S_OK);
  EXPECT_EQ(parent_.records.size(), 1u);
}

TEST_F(BrowserTest, DestroyDisconnectsReleasesAndRemovesTheWindow) {
  HWND host = ax_.HostWindow();
  EXPECT_GT(ax_.AddRef(), 2u) << "the browser holds the sink and the host holds the handler";
  ax_.Release();
  ax_.Destroy();
  EXPECT_FALSE(ax_.IsSinkConnected());
  EXPECT_EQ(ax_.Browser(), nullptr);
  EXPECT_EQ(ax_.HostWindow(), nullptr);
  EXPECT_FALSE(::IsWindow(host));
  // Every reference the browser and the host had is back.
  EXPECT_EQ(ax_.AddRef(), 2u);
  ax_.Release();
  // Navigating without a browser fails quietly; a second Destroy is harmless.
  EXPECT_EQ(ax_.Navigate(L"http://127.0.0.1/"), E_FAIL);
  ax_.Destroy();
}

}  // namespace
