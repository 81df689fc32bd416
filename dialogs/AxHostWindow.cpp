/*
 * Hosts one in-process ActiveX control, such as the web browser, in a Win32 window. The window
 * procedure creates a container object along with the window and keeps its pointer in the window's
 * user data, where the exported functions find it from the handle. Register the class first, then
 * create a window, then create a control in it. The control calls back into the container for its
 * site and its host-UI questions, and the latter go on to an external handler if one is set.
 * Destroying the window closes the control, then drops the window's reference to the container.
 */
#include "dialogs/AxHostWindow.h"

#include <ole2.h>
#include <docobj.h>
#include <mshtmhst.h>

#include <new>
#include <string>

#include "framework/ComPtr.h"

namespace dialogs {
namespace {

// Nonzero once the class is registered. It also serves as the mark by which ContainerOf recognises
// a host window.
ATOM g_classAtom = 0;
HINSTANCE g_classInstance = nullptr;

// IDocHostUIHandler::EnableModeless has the same signature as IOleInPlaceFrame::EnableModeless; a
// derived class would answer both with one function. The shim gives the host-UI one its own name.
class DocHostUIHandlerShim : public IDocHostUIHandler {
 public:
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) final { return HostUIEnableModeless(enable); }

 protected:
  virtual HRESULT HostUIEnableModeless(BOOL enable) = 0;
};

// The counterpart for the frame. With both shims in place the container overrides two differently
// named functions: the frame's answers S_OK on the spot, the host UI's passes the call to the
// external handler.
class InPlaceFrameShim : public IOleInPlaceFrame {
 public:
  HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) final { return FrameEnableModeless(enable); }

 protected:
  virtual HRESULT FrameEnableModeless(BOOL enable) = 0;
};

// A copy of a wide string in task memory, as the host-UI interface hands out strings.
LPOLESTR TaskString(const wchar_t* s) {
  if (!s) return nullptr;
  // The terminator is counted in: with two-byte characters, "abc" takes (3 + 1) * 2 = 8 bytes. The
  // receiver frees the copy with CoTaskMemFree.
  const size_t bytes = (wcslen(s) + 1) * sizeof(wchar_t);
  auto* copy = static_cast<LPOLESTR>(::CoTaskMemAlloc(bytes));
  if (copy) memcpy(copy, s, bytes);
  return copy;
}

// The container of one host window: client site, in-place site, in-place frame and the host-UI
// handler in one object, as the control expects to find them all through its client site.
class CAxHostContainer final : public IOleClientSite,
                               public IOleInPlaceSite,
                               public InPlaceFrameShim,
                               public DocHostUIHandlerShim {
 public:
  explicit CAxHostContainer(HWND window) : window_(window) {}

  HRESULT CreateControl(const wchar_t* progId, IUnknown** out);
  void SetExternal(IDocHostUIHandlerDispatch* handler) { external_ = fw::ComPtr<IDocHostUIHandlerDispatch>::Share(handler); }
  void FitToWindow();
  // Deactivates, closes and lets go of the control, and of the external handler.
  void CloseControl();
  // The same for the control only.
  void ReleaseControl();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&refs_);
    // The container deletes itself with its last reference, which may be the control's and not the
    // window's. The private destructor keeps other code from deleting it directly.
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of both the in-place site and the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    if (!out) return E_POINTER;
    *out = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                             LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override {
    // The control calls this from inside InPlaceDeactivate too, so the pointer may already be
    // empty when ReleaseControl gets to its own reset.
    inPlace_.reset();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT rect) override {
    // The one rectangle serves as both position and clip, so the control gets what it asked for,
    // unclipped.
    if (inPlace_ && rect) inPlace_->SetObjectRects(rect, rect);
    return S_OK;
  }

  // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool space, no menus of our own.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override {
    // Null widths mean that the control wants no border space, which can be granted; a request for
    // actual space is refused.
    return widths ? INPLACE_E_NOTOOLSPACE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) override {
    activeObject_ = fw::ComPtr<IOleInPlaceActiveObject>::Share(active);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler: the external handler first, the defaults below when it does not answer.
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* hit) override;
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* commandTarget,
                                   IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
  HRESULT STDMETHODCALLTYPE HideUI() override;
  HRESULT STDMETHODCALLTYPE UpdateUI() override;
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) override;
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** out) override;
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD translate, LPWSTR urlIn, LPWSTR* urlOut) override;
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* data, IDataObject** replacement) override;

 protected:
  HRESULT FrameEnableModeless(BOOL) override { return S_OK; }
  HRESULT HostUIEnableModeless(BOOL enable) override;

 private:
  ~CAxHostContainer() = default;

  RECT Client() const {
    RECT r{};
    ::GetClientRect(window_, &r);
    return r;
  }

  HWND window_;
  // The first reference belongs to the window and is released in WM_NCDESTROY. References held by
  // the control come on top, so the container can outlive its window.
  LONG refs_ = 1;
  fw::ComPtr<IUnknown> control_;
  fw::ComPtr<IOleObject> oleObject_;
  // Set from in-place activation to deactivation. While it is empty, size changes are not passed
  // on.
  fw::ComPtr<IOleInPlaceObject> inPlace_;
  fw::ComPtr<IOleInPlaceActiveObject> activeObject_;
  // Independent of the control: it stays when one control replaces another and goes when the
  // window is destroyed.
  fw::ComPtr<IDocHostUIHandlerDispatch> external_;
};

HRESULT CAxHostContainer::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Each interface needs the pointer to its own base, hence the casts. IUnknown is reachable
  // through several bases, but COM compares objects by that pointer, so it must come from the same
  // base for every query; IOleClientSite is the one chosen. IOleWindow is likewise inherited twice
  // and is answered through the in-place site.
  if (iid == IID_IUnknown || iid == IID_IOleClientSite)
    *out = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
    *out = static_cast<IOleInPlaceSite*>(this);
  else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
    *out = static_cast<IOleInPlaceFrame*>(this);
  else if (iid == IID_IDocHostUIHandler)
    *out = static_cast<IDocHostUIHandler*>(this);
  else
    return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CAxHostContainer::CreateControl(const wchar_t* progId, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!progId) return E_INVALIDARG;
  // A host holds one control at a time, so an earlier one is closed first. It is gone even if
  // creating the new one fails below.
  ReleaseControl();
  CLSID clsid;
  HRESULT hr = ::CLSIDFromProgID(progId, &clsid);
  if (FAILED(hr)) return hr;
  fw::ComPtr<IUnknown> control;
  hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.put_void());
  if (FAILED(hr)) return hr;
  auto ole = control.query<IOleObject>(IID_IOleObject);
  if (!ole) return E_NOINTERFACE;

  // The site goes in before initialisation: the browser reads its host's settings from it then.
  hr = ole->SetClientSite(static_cast<IOleClientSite*>(this));
  if (FAILED(hr)) return hr;
  if (auto init = control.query<IPersistStreamInit>(IID_IPersistStreamInit)) init->InitNew();
  // The members must be set before the activation verb: during DoVerb the control calls
  // OnInPlaceActivate, which gets the in-place interface from oleObject_. With that still empty,
  // later resizing would not reach the control.
  control_ = control;
  oleObject_ = ole;
  RECT r = Client();
  // Activation starts with the current client size, so a WM_SIZE that came before there was a
  // control is not lost.
  hr = ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, static_cast<IOleClientSite*>(this), 0, window_, &r);
  if (FAILED(hr)) {
    // The control already knows its site here, so it has to be closed and detached, not merely
    // released.
    ReleaseControl();
    return hr;
  }
  *out = control.release();
  return S_OK;
}

void CAxHostContainer::FitToWindow() {
  if (!inPlace_) return;
  RECT r = Client();
  inPlace_->SetObjectRects(&r, &r);
}

void CAxHostContainer::CloseControl() {
  ReleaseControl();
  external_.reset();
}

// Takes the control down in the reverse order of its creation: deactivate, close, detach from the
// site, release. The object and control references go last, as they keep the control alive while
// its callbacks clear inPlace_. With no control present this does nothing, so CreateControl can
// call it unconditionally.
void CAxHostContainer::ReleaseControl() {
  if (inPlace_) inPlace_->InPlaceDeactivate();
  inPlace_.reset();
  activeObject_.reset();
  if (oleObject_) {
    oleObject_->Close(OLECLOSE_NOSAVE);
    // Container and control refer to each other; taking the site away makes the control give up
    // its side, without which neither count would reach zero.
    oleObject_->SetClientSite(nullptr);
  }
  oleObject_.reset();
  control_.reset();
}

HRESULT CAxHostContainer::OnInPlaceActivate() {
  if (oleObject_) inPlace_ = oleObject_.query<IOleInPlaceObject>(IID_IOleInPlaceObject);
  return S_OK;
}

HRESULT CAxHostContainer::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                           LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (!frame || !document || !position || !clip || !info) return E_POINTER;
  *frame = static_cast<IOleInPlaceFrame*>(this);
  // The caller receives the frame pointer with a reference of its own and releases it.
  AddRef();
  *document = nullptr;  // the frame is the document window too
  *position = Client();
  *clip = *position;
  info->cb = sizeof(*info);
  info->fMDIApp = FALSE;
  info->hwndFrame = window_;
  info->haccel = nullptr;
  info->cAccelEntries = 0;
  return S_OK;
}

HRESULT CAxHostContainer::ShowContextMenu(DWORD id, POINT* point, IUnknown* commandTarget, IDispatch* hit) {
  HRESULT answer = S_FALSE;  // the browser's own menu
  if (external_) {
    // The handler's answer comes back in a parameter, apart from the result of the call itself.
    // Preset to S_FALSE, it stays at the default if the handler succeeds without writing it; if
    // the call fails, it is ignored.
    HRESULT handlerAnswer = S_FALSE;
    // The handler interface takes unsigned coordinates, so a negative one, as on a monitor left of
    // the primary, keeps its bits: -10 arrives as 4294967286.
    const DWORD x = point ? static_cast<DWORD>(point->x) : 0, y = point ? static_cast<DWORD>(point->y) : 0;
    if (SUCCEEDED(external_->ShowContextMenu(id, x, y, commandTarget, hit, &handlerAnswer))) answer = handlerAnswer;
  }
  return answer;
}

HRESULT CAxHostContainer::GetHostInfo(DOCHOSTUIINFO* info) {
  if (!info) return E_POINTER;
  // The defaults are filled in before the handler is asked, so a handler that leaves the values
  // alone, or fails without writing, still yields a complete answer.
  info->dwFlags = 0;
  info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  info->pchHostCss = nullptr;
  info->pchHostNS = nullptr;
  if (external_) external_->GetHostInfo(&info->dwFlags, &info->dwDoubleClick);
  return S_OK;
}

HRESULT CAxHostContainer::ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* commandTarget,
                                 IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) {
  HRESULT answer = S_FALSE;  // the browser shows its own UI
  if (external_) {
    HRESULT handlerAnswer = S_FALSE;
    if (SUCCEEDED(external_->ShowUI(id, active, commandTarget, frame, document, &handlerAnswer))) answer = handlerAnswer;
  }
  return answer;
}

HRESULT CAxHostContainer::HideUI() {
  if (external_) external_->HideUI();
  return S_OK;
}

HRESULT CAxHostContainer::UpdateUI() {
  if (external_) external_->UpdateUI();
  return S_OK;
}

HRESULT CAxHostContainer::HostUIEnableModeless(BOOL enable) {
  // Automation's true is -1, not 1, so a BOOL is converted and not passed through as it is.
  if (external_) external_->EnableModeless(enable ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

HRESULT CAxHostContainer::OnDocWindowActivate(BOOL activate) {
  if (external_) external_->OnDocWindowActivate(activate ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

HRESULT CAxHostContainer::OnFrameWindowActivate(BOOL activate) {
  if (external_) external_->OnFrameWindowActivate(activate ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

HRESULT CAxHostContainer::ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) {
  // The handler interface takes the four edges as separate numbers, so a null rectangle has
  // nothing to forward and the call is dropped.
  if (external_ && border)
    external_->ResizeBorder(border->left, border->top, border->right, border->bottom, window,
                            frameWindow ? VARIANT_TRUE : VARIANT_FALSE);
  return S_OK;
}

HRESULT CAxHostContainer::TranslateAccelerator(LPMSG message, const GUID* group, DWORD command) {
  HRESULT answer = S_FALSE;  // not translated here
  if (external_ && message) {
    // A GUID in text form takes 38 characters and a terminator, which fits into 40.
    wchar_t groupText[40] = L"";
    if (group) ::StringFromGUID2(*group, groupText, 40);
    fw::Bstr groupName(groupText);
    HRESULT handlerAnswer = S_FALSE;
    // The message is passed on in parts; its time and cursor position do not reach the handler. An
    // answer of S_OK tells the browser that the key is dealt with, S_FALSE that it should handle
    // the key itself.
    if (SUCCEEDED(external_->TranslateAccelerator(reinterpret_cast<DWORD_PTR>(message->hwnd), message->message,
                                                  message->wParam, message->lParam, groupName.get(), command,
                                                  &handlerAnswer)))
      answer = handlerAnswer;
  }
  return answer;
}

HRESULT CAxHostContainer::GetOptionKeyPath(LPOLESTR* key, DWORD reserved) {
  if (!key) return E_POINTER;
  *key = nullptr;
  if (!external_) return E_NOTIMPL;
  // The handler returns a BSTR, while the browser expects task memory, so the text is copied and
  // the BSTR freed on return.
  fw::Bstr handlerKey;
  HRESULT hr = external_->GetOptionKeyPath(handlerKey.put(), reserved);
  if (FAILED(hr) || !handlerKey.get()) return E_NOTIMPL;
  *key = TaskString(handlerKey.get());
  return *key ? S_OK : E_OUTOFMEMORY;
}

HRESULT CAxHostContainer::GetDropTarget(IDropTarget* target, IDropTarget** replacement) {
  if (!replacement) return E_POINTER;
  *replacement = nullptr;
  if (!external_) return E_NOTIMPL;
  fw::ComPtr<IUnknown> handlerTarget;
  if (FAILED(external_->GetDropTarget(target, handlerTarget.put())) || !handlerTarget) return E_NOTIMPL;
  // The handler supplies a plain IUnknown. The query gives the browser its own reference to the
  // drop target, and the handler's is released on return. If the object lacks the interface, the
  // browser gets that error.
  return handlerTarget->QueryInterface(IID_IDropTarget, reinterpret_cast<void**>(replacement));
}

HRESULT CAxHostContainer::GetExternal(IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!external_) return E_NOTIMPL;
  // This is the object that scripts in the page reach as window.external.
  return external_->GetExternal(out);
}

HRESULT CAxHostContainer::TranslateUrl(DWORD translate, LPWSTR urlIn, LPWSTR* urlOut) {
  if (!urlOut) return E_POINTER;
  *urlOut = nullptr;
  if (!external_) return S_FALSE;
  fw::Bstr in(urlIn);
  fw::Bstr out;
  // S_FALSE tells the browser to go on with the URL it has. A failed copy ends the same way,
  // unlike in GetOptionKeyPath, which reports it as an error.
  if (FAILED(external_->TranslateUrl(translate, in.get(), out.put())) || !out.get()) return S_FALSE;
  *urlOut = TaskString(out.get());
  return *urlOut ? S_OK : S_FALSE;
}

HRESULT CAxHostContainer::FilterDataObject(IDataObject* data, IDataObject** replacement) {
  if (!replacement) return E_POINTER;
  *replacement = nullptr;
  if (!external_) return S_FALSE;
  fw::ComPtr<IUnknown> handlerData;
  // S_FALSE leaves the original data object in use; with a replacement, the result of the
  // interface query decides.
  if (FAILED(external_->FilterDataObject(data, handlerData.put())) || !handlerData) return S_FALSE;
  return handlerData->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(replacement));
}

CAxHostContainer* ContainerOf(HWND host) {
  // User data means something else in windows of other classes, so the class atom is checked
  // before the value is taken for a container. The result is also null before WM_NCCREATE has
  // stored the pointer and after WM_NCDESTROY has cleared it.
  if (!host || !g_classAtom || ::GetClassWord(host, GCW_ATOM) != g_classAtom) return nullptr;
  return reinterpret_cast<CAxHostContainer*>(::GetWindowLongPtrW(host, GWLP_USERDATA));
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_NCCREATE: {
      auto* container = new (std::nothrow) CAxHostContainer(window);
      // FALSE here makes CreateWindowExW fail and return null, so a host window does not come into
      // being without its container.
      if (!container) return FALSE;
      ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(container));
      break;
    }
    case WM_SIZE:
      if (auto* container = ContainerOf(window)) container->FitToWindow();
      return 0;
    case WM_DESTROY:
      // Child windows still exist at this point, so the control can deactivate and close while its
      // own window is there.
      if (auto* container = ContainerOf(window)) container->CloseControl();
      return 0;
    case WM_NCDESTROY:
      if (auto* container = ContainerOf(window)) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The pointer is cleared first because this release may delete the container, and a later
        // message must not find it.
        container->Release();
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}

}  // namespace

bool RegisterBrowserHostClass(HINSTANCE instance) {
  // A repeated call succeeds without change: the instance given first stays the one that windows
  // are created with.
  if (g_classAtom) return true;
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = &HostWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = kBrowserHostClass;
  g_classAtom = ::RegisterClassExW(&wc);
  if (!g_classAtom) return false;
  g_classInstance = instance;
  return true;
}

HINSTANCE BrowserHostInstance() { return g_classInstance; }

HWND CreateBrowserHostWindow(HWND parent, const RECT& rect, DWORD style, DWORD exStyle) {
  if (!g_classAtom) return nullptr;
  // Takes edges and turns them into a size: a rectangle of 10, 20, 110, 70 gives a window 100 wide
  // and 50 high.
  return ::CreateWindowExW(exStyle, kBrowserHostClass, L"", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, nullptr, g_classInstance, nullptr);
}

HRESULT AxCreateControl(HWND host, const wchar_t* progId, IUnknown** control) {
  // Cleared before the host is checked, so the caller's pointer is null on a bad handle too. On
  // success it carries a reference that the caller must release. A null pointer is refused by
  // CreateControl with E_POINTER.
  if (control) *control = nullptr;
  CAxHostContainer* container = ContainerOf(host);
  if (!container) return E_INVALIDARG;
  return container->CreateControl(progId, control);
}

// Call this before AxCreateControl if the handler's host flags are to count, since the browser
// asks for them while it is being set up. The handler stays set when the control is replaced.
HRESULT AxSetExternalUIHandler(HWND host, IDocHostUIHandlerDispatch* handler) {
  CAxHostContainer* container = ContainerOf(host);
  if (!container) return E_INVALIDARG;
  container->SetExternal(handler);
  return S_OK;
}

IUnknown* AxHostContainer(HWND host) {
  CAxHostContainer* container = ContainerOf(host);
  // The pointer is lent without a reference: a caller that keeps it beyond the life of the window
  // must add one. The cast goes through the same base as the IUnknown query, so the two pointers
  // compare equal.
  return container ? static_cast<IOleClientSite*>(container) : nullptr;
}

}  // namespace dialogs
