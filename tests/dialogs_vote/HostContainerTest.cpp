// The ActiveX host window and its container object, called through each of its interfaces: the
// identity rules, the in-place window context, the host-UI defaults, and the hand-over of host-UI
// questions to an external handler.
#include <gtest/gtest.h>

#include <ole2.h>
#include <docobj.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <servprov.h>

#include "dialogs/AxHostWindow.h"
#include "dialogs/IEWndAx.h"
#include "framework/ComPtr.h"
#include "framework/Handles.h"
#include "tests/dialogs_vote/VoteTestSupport.h"

namespace {

// Creates a host window under a RecordingParent and calls its container object through COM,
// without placing a control in it. SetUp must succeed first, since the tests reach the container
// through container_ and Query. Some tests check the container's own answers; another attaches a
// CIEWndAx and checks that host-UI questions are passed on to it and that its reference comes back
// when the handler or the window goes.
class HostContainerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rectangle is 200 by 150 (205 - 5 and 156 - 6). Without a border style the client area
    // has the same size, which the window context test relies on.
    host_.reset(dialogs::CreateBrowserHostWindow(parent_.hwnd(), RECT{5, 6, 205, 156}, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(host_);
    container_ = dialogs::AxHostContainer(host_.get());
    ASSERT_NE(container_, nullptr);
  }

  // T and iid must name the same interface, as nothing checks that they agree. A failed query is
  // reported but does not stop the test, and the pointer returned is then empty.
  template <typename T>
  fw::ComPtr<T> Query(REFIID iid) {
    fw::ComPtr<T> out;
    EXPECT_EQ(container_->QueryInterface(iid, out.put_void()), S_OK);
    return out;
  }

  votetest::RecordingParent parent_;
  // Declared after parent_, so it is destroyed first, while the parent window still exists.
  fw::Window host_;
  // A plain pointer on which the fixture takes no reference; Query returns counted ones.
  IUnknown* container_ = nullptr;
};

TEST(BrowserHostClass, IsRegisteredOnceUnderItsName) {
  ASSERT_NE(dialogs::BrowserHostInstance(), nullptr);
  EXPECT_TRUE(dialogs::RegisterBrowserHostClass(::GetModuleHandleW(nullptr)));
  WNDCLASSEXW wc{sizeof(wc)};
  // Window classes are looked up per module, so the search has to use the instance the class was
  // registered with.
  EXPECT_TRUE(::GetClassInfoExW(dialogs::BrowserHostInstance(), L"AtlAxWin90", &wc));
  // Windows of other classes are not host windows.
  votetest::RecordingParent other;
  EXPECT_EQ(dialogs::AxHostContainer(other.hwnd()), nullptr);
  EXPECT_EQ(dialogs::AxHostContainer(nullptr), nullptr);
  fw::ComPtr<IUnknown> control;
  // A window without a container is refused as a bad argument, and the output stays empty.
  EXPECT_EQ(dialogs::AxCreateControl(other.hwnd(), L"Shell.Explorer", control.put()), E_INVALIDARG);
  EXPECT_FALSE(control);
}

TEST_F(HostContainerTest, EveryInterfaceAnswersWithItsOwnTable) {
  fw::ComPtr<IUnknown> identity = Query<IUnknown>(IID_IUnknown);
  // Each interface is reached from the others and leads back to the same identity.
  const IID* iids[] = {&IID_IOleClientSite, &IID_IOleWindow, &IID_IOleInPlaceSite, &IID_IOleInPlaceUIWindow,
                       &IID_IOleInPlaceFrame, &IID_IDocHostUIHandler};
  for (const IID* iid : iids) {
    // Held as IUnknown, which works for any COM interface because each begins with the same three
    // methods. The pointers may differ from one interface to the next; only the answer for
    // IID_IUnknown has to be the same.
    fw::ComPtr<IUnknown> face = Query<IUnknown>(*iid);
    ASSERT_TRUE(face);
    fw::ComPtr<IUnknown> back;
    EXPECT_EQ(face->QueryInterface(IID_IUnknown, back.put_void()), S_OK);
    EXPECT_EQ(back.get(), identity.get());
  }

  // Each answers calls of its own interface.
  auto client = Query<IOleClientSite>(IID_IOleClientSite);
  EXPECT_EQ(client->ShowObject(), S_OK);
  IOleContainer* oleContainer = reinterpret_cast<IOleContainer*>(1);
  EXPECT_EQ(client->GetContainer(&oleContainer), E_NOINTERFACE);
  EXPECT_EQ(oleContainer, nullptr);

  auto window = Query<IOleWindow>(IID_IOleWindow);
  HWND hwnd = nullptr;
  EXPECT_EQ(window->GetWindow(&hwnd), S_OK);
  EXPECT_EQ(hwnd, host_.get());

  auto site = Query<IOleInPlaceSite>(IID_IOleInPlaceSite);
  EXPECT_EQ(site->CanInPlaceActivate(), S_OK);
  EXPECT_EQ(site->GetWindow(&hwnd), S_OK);
  EXPECT_EQ(hwnd, host_.get());

  auto uiWindow = Query<IOleInPlaceUIWindow>(IID_IOleInPlaceUIWindow);
  RECT border{};
  // The host offers no room for toolbars around the control, yet accepts a null border request,
  // which asks for none.
  EXPECT_EQ(uiWindow->GetBorder(&border), INPLACE_E_NOTOOLSPACE);
  EXPECT_EQ(uiWindow->SetBorderSpace(nullptr), S_OK);

  auto frame = Query<IOleInPlaceFrame>(IID_IOleInPlaceFrame);
  EXPECT_EQ(frame->SetStatusText(L"status"), S_OK);
  MSG message{};
  // S_FALSE means the keystroke was not used here.
  EXPECT_EQ(frame->TranslateAccelerator(&message, 0), S_FALSE);
  EXPECT_EQ(frame->GetWindow(&hwnd), S_OK);
  EXPECT_EQ(hwnd, host_.get());
  EXPECT_EQ(frame->EnableModeless(TRUE), S_OK);

  auto ui = Query<IDocHostUIHandler>(IID_IDocHostUIHandler);
  DOCHOSTUIINFO info{sizeof(info)};
  EXPECT_EQ(ui->GetHostInfo(&info), S_OK);
  EXPECT_EQ(ui->EnableModeless(TRUE), S_OK);
}

TEST_F(HostContainerTest, AnswersNoOtherInterface) {
  // Near relatives of supported interfaces are refused as well: IOleInPlaceSiteEx although
  // IOleInPlaceSite is answered, and IDocHostUIHandlerDispatch, which belongs to the external
  // handler and not to the container.
  for (const IID* iid : {&IID_IDispatch, &IID_IServiceProvider, &IID_IOleControlSite, &IID_IDocHostUIHandlerDispatch,
                         &DIID_DWebBrowserEvents2, &IID_IOleInPlaceSiteEx, &IID_IOleCommandTarget}) {
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(container_->QueryInterface(*iid, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
}

TEST_F(HostContainerTest, WindowContextIsTheHostsClientAreaWithThisFrame) {
  auto site = Query<IOleInPlaceSite>(IID_IOleInPlaceSite);
  fw::ComPtr<IOleInPlaceFrame> frame;
  fw::ComPtr<IOleInPlaceUIWindow> document;
  RECT position{}, clip{};
  OLEINPLACEFRAMEINFO info{sizeof(info)};
  ASSERT_EQ(site->GetWindowContext(frame.put(), document.put(), &position, &clip, &info), S_OK);
  ASSERT_TRUE(frame);
  // A null document window tells the control that the frame serves as its document window too.
  EXPECT_FALSE(document);
  EXPECT_EQ(frame.get(), Query<IOleInPlaceFrame>(IID_IOleInPlaceFrame).get());
  // The frame handed out is a real frame: a frame-only call works on it.
  EXPECT_EQ(frame->SetMenu(nullptr, nullptr, nullptr), S_OK);
  // The position is in client coordinates, so it starts at 0,0 and not at the 5,6 where the host
  // sits in its parent.
  EXPECT_EQ(position.left, 0);
  EXPECT_EQ(position.top, 0);
  EXPECT_EQ(position.right, 200);
  EXPECT_EQ(position.bottom, 150);
  // Equal rectangles mean that no part of the control is clipped away.
  EXPECT_TRUE(::EqualRect(&position, &clip));
  EXPECT_EQ(info.hwndFrame, host_.get());
  EXPECT_FALSE(info.fMDIApp);
}

TEST_F(HostContainerTest, HostUIDefaultsWithoutAnExternalHandler) {
  auto ui = Query<IDocHostUIHandler>(IID_IDocHostUIHandler);
  POINT at{1, 2};
  EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr), S_FALSE);  // the browser's menu
  DOCHOSTUIINFO info{sizeof(info)};
  // Filled beforehand to show that the container overwrites the flags with 0, unlike CIEWndAx,
  // which adds to them.
  info.dwFlags = 0xFFFF;
  EXPECT_EQ(ui->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, 0u);
  IDispatch* external = reinterpret_cast<IDispatch*>(1);
  EXPECT_EQ(ui->GetExternal(&external), E_NOTIMPL);
  EXPECT_EQ(external, nullptr);
  LPWSTR translated = reinterpret_cast<LPWSTR>(1);
  wchar_t url[] = L"http://x/";
  EXPECT_EQ(ui->TranslateUrl(0, url, &translated), S_FALSE);
  EXPECT_EQ(translated, nullptr);
  EXPECT_EQ(ui->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_FALSE);
  MSG message{};
  EXPECT_EQ(ui->TranslateAccelerator(&message, nullptr, 0), S_FALSE);
}

TEST_F(HostContainerTest, AsksTheExternalHandlerFirst) {
  dialogs::CIEWndAx ax;
  ASSERT_EQ(dialogs::AxSetExternalUIHandler(host_.get(), &ax), S_OK);
  // One from construction, one held by the host and one from this call make 3.
  EXPECT_EQ(ax.AddRef(), 3u) << "the host keeps one reference";
  ax.Release();
  auto ui = Query<IDocHostUIHandler>(IID_IDocHostUIHandler);

  DOCHOSTUIINFO info{sizeof(info)};
  EXPECT_EQ(ui->GetHostInfo(&info), S_OK);
  EXPECT_EQ(info.dwFlags, 0x24009Eu);

  fw::ComPtr<IDispatch> external;
  EXPECT_EQ(ui->GetExternal(external.put()), S_OK);
  EXPECT_EQ(external.get(), static_cast<IDispatch*>(static_cast<IDocHostUIHandlerDispatch*>(&ax)));
  // Gives back the reference from GetExternal; otherwise the counts below would read 3 instead of
  // 2.
  external.reset();

  votetest::FakeElement textBox(L"INPUT", L"text"), link(L"A", L"");
  POINT at{3, 4};
  // The handler's E_NOTIMPL comes out of the container as S_FALSE, while its S_OK is passed on
  // unchanged.
  EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_CONTROL, &at, nullptr, &textBox), S_FALSE);  // the browser's menu
  EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_CONTROL, &at, nullptr, &link), S_OK);        // no menu
  EXPECT_EQ(ui->ShowContextMenu(CONTEXT_MENU_DEFAULT, &at, nullptr, nullptr), S_OK);

  LPWSTR translated = reinterpret_cast<LPWSTR>(1);
  wchar_t url[] = L"http://127.0.0.1/offered";
  // The handler fails this call, and the container turns that into S_FALSE, meaning the address is
  // used as it is. The handler has still seen and stored it.
  EXPECT_EQ(ui->TranslateUrl(0, url, &translated), S_FALSE);
  EXPECT_EQ(translated, nullptr);
  EXPECT_EQ(ax.LastOfferedAddress(), L"http://127.0.0.1/offered");

  // Removing the handler, or the window, gives its reference back.
  ASSERT_EQ(dialogs::AxSetExternalUIHandler(host_.get(), nullptr), S_OK);
  EXPECT_EQ(ax.AddRef(), 2u);
  ax.Release();
  ASSERT_EQ(dialogs::AxSetExternalUIHandler(host_.get(), &ax), S_OK);
  // ui still holds a reference to the container here, so the handler has to be let go when the
  // window is destroyed, not when the container itself finally goes.
  host_.reset();
  EXPECT_EQ(ax.AddRef(), 2u);
  ax.Release();
}

TEST_F(HostContainerTest, AnUnknownProgIdCreatesNothing) {
  fw::ComPtr<IUnknown> control;
  EXPECT_TRUE(FAILED(dialogs::AxCreateControl(host_.get(), L"No.Such.Control", control.put())));
  EXPECT_FALSE(control);
  // The failed attempt must leave no child window behind in the host.
  EXPECT_EQ(::GetWindow(host_.get(), GW_CHILD), nullptr);
}

}  // namespace
